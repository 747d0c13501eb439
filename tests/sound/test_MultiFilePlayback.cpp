/*
 * Plays sounds made of several files on OpenAL sources and checks which file is current, how the
 * gain fades and how the playback ends. The fixture writes wave files of known length and starts
 * the sound system on the game clock. A test then builds a definition, usually hands the playback
 * to a channel, and advances it with RunUntil or with explicit time steps. What happened is read
 * back from the recording callback, the source reservations and the captured log. SoftStop leads
 * from the loop files to the outro: at once, through a fade out and in, or by a cross fade on a
 * second source.
 */
#include <gtest/gtest.h>
#include "SoundTestSupport.h"
#include "sound/MultiFilePlaybackObject.h"

using namespace soundtest;

namespace {

// With intro set, the first file is played once at the start; with outro set, the last one is kept
// for the end, and the files between them form the loop. A loopCount of -1 keeps the loop going
// until a soft stop.
SoundDefinition Definition(std::vector<std::string> files, int loopCount, bool intro, bool outro,
                           const char* choose = "sequential")
{
    SoundDefinition definition;
    definition.files = std::move(files);
    definition.loopCount = loopCount;
    definition.params["choose"] = choose;
    definition.params["start"] = intro ? "true" : "false";
    definition.params["end"] = outro ? "true" : "false";
    return definition;
}

class MultiFilePlaybackTest : public cl_SoundSystemFixture {
protected:
    void SetUp() override
    {
        cl_SoundSystemFixture::SetUp();
        // Distinct lengths show which files were queued. The loop files last long enough
        // that a test thread starved on a busy machine still sees each one play.
        WriteSineWav(m_Folder.File("intro.wav"), 0.05f);
        WriteSineWav(m_Folder.File("a.wav"), 0.4f);
        WriteSineWav(m_Folder.File("b.wav"), 0.45f);
        WriteSineWav(m_Folder.File("outro.wav"), 0.2f);
        WriteSineWav(m_Folder.File("longa.wav"), 3.0f);
        WriteSineWav(m_Folder.File("longb.wav"), 3.0f);
        StartSound(cl_Sound::SOUNDCLOCK_GAME);
    }
    cl_SoundChannel* Effects() { return Channel(CHANNEL_EFFECTS); }
    // Plays to the end in real time, recording each file queued.
    std::vector<int> PlayThrough(cl_MultiFilePlaybackObject& playback, cl_RecordingCallback& callback)
    {
        Effects()->PlaySoundObject(&playback, true, &callback);
        // Recording starts after Play, so a sound with an intro and loop files begins at 1, not 0.
        // An index is added only when it differs from the last one, so a file queued twice in a
        // row appears once.
        std::vector<int> order{playback.GetCurrentIndex()};
        RunUntil([&] {
            if (playback.GetCurrentIndex() != order.back())
                order.push_back(playback.GetCurrentIndex());
            return !callback.m_Results.empty();
        });
        return order;
    }
};

} // namespace

TEST_F(MultiFilePlaybackTest, IntroLoopsAndOutroInOrderThenFinished)
{
    // The loop count counts files, not rounds: 2 gives a.wav and b.wav once each, so the length is
    // 0.05 + 0.4 + 0.45 + 0.2 = 1.1 seconds. Two full rounds would give 1.95.
    cl_MultiFilePlaybackObject playback(Definition({"intro.wav", "a.wav", "b.wav", "outro.wav"}, 2, true, true));
    cl_RecordingCallback callback;
    std::vector<int> order = PlayThrough(playback, callback);
    // Play queues the intro and the first loop file at once.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(playback.GetLength(), 1.1f, 0.01f);
    EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_FINISHED});
    EXPECT_EQ(playback.GetSource(), 0u);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(MultiFilePlaybackTest, ChoiceOfTheNextFile)
{
    // The flags take the first and last index out of the loop: four files with both flags
    // alternate between 1 and 2, three files without flags run 0, 1, 2 and start over. The random
    // row has a single loop file, index 1, so its result is fixed. An empty list gives -1.
    struct {
        std::vector<std::string> files;
        bool intro, outro;
        const char* choose;
        std::vector<int> expected;  // indices chosen by successive calls
    } cases[] = {
        {{"intro.wav", "a.wav", "b.wav", "outro.wav"}, true, true, "sequential", {0, 1, 2, 1, 2}},
        {{"a.wav", "b.wav", "longa.wav"}, false, false, "sequential", {0, 1, 2, 0, 1}},
        {{"intro.wav", "a.wav", "outro.wav"}, true, true, "random", {0, 1, 1, 1}},
        // No loop file at all: only the last file can follow, nothing divides by zero.
        {{"intro.wav", "outro.wav"}, true, true, "random", {0, 1, 1}},
        {{"intro.wav"}, true, true, "sequential", {0, 0}},
        {{}, true, true, "sequential", {-1, -1}},
    };
    for (const auto& c : cases) {
        cl_MultiFilePlaybackObject playback(Definition(c.files, -1, c.intro, c.outro, c.choose));
        std::vector<int> chosen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            playback.QueueNextSound();  // without a source only the choice is made
            chosen.push_back(playback.GetCurrentIndex());
        }
        EXPECT_EQ(chosen, c.expected) << c.files.size() << " files, " << c.choose;
    }
}

TEST_F(MultiFilePlaybackTest, SoundsWithoutLoopFilesEndInsteadOfRepeating)
{
    // The loop count is -1 in all rows, yet the sound must end when no loop file can be played.
    // Intro and outro alone last 0.05 + 0.2 = 0.25 seconds, and files that cannot be found add
    // nothing to the length.
    struct { std::vector<std::string> files; bool intro, outro; float length; } cases[] = {
        {{"intro.wav", "outro.wav"}, true, true, 0.25f},
        {{"intro.wav"}, true, false, 0.05f},
        {{"outro.wav"}, false, true, 0.2f},
        {{}, false, false, 0.0f},
        {{"nothere.wav", "alsonot.wav"}, false, false, 0.0f},
    };
    for (const auto& c : cases) {
        cl_MultiFilePlaybackObject playback(Definition(c.files, -1, c.intro, c.outro));
        cl_RecordingCallback callback;
        PlayThrough(playback, callback);
        EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_FINISHED}) << c.files.size();
        EXPECT_NEAR(playback.GetLength(), c.length, 0.01f) << c.files.size();
    }
}

TEST_F(MultiFilePlaybackTest, SoftStopWithoutFadeGoesToTheOutroAtOnce)
{
    // A fade needs both a time above zero and a fade type. Each row lacks at least one of them, so
    // all three must behave alike.
    struct { float time; en_FadeType type; } cases[] = {{0.0f, FADE_NONE}, {2.0f, FADE_NONE}, {0.0f, FADE_CROSS_TO_END}};
    for (const auto& c : cases) {
        cl_MultiFilePlaybackObject playback(Definition({"intro.wav", "longa.wav", "longb.wav", "outro.wav"}, -1, true, true));
        cl_RecordingCallback callback;
        Effects()->PlaySoundObject(&playback, true, &callback);
        ALuint source = playback.GetSource();
        Effects()->Update(0.01f);
        playback.SoftStop(c.time, c.type, false);
        EXPECT_EQ(playback.GetCurrentIndex(), 3);
        // Play had queued the intro and longa.wav; both are gone and just the outro is left, on
        // the same source.
        EXPECT_EQ(Queued(source), 1);
        EXPECT_EQ(State(source), AL_PLAYING);
        EXPECT_EQ(playback.GetExtraSource(), 0u);
        // The outro lasts 0.2 seconds and longa.wav 3, so an end within one second shows that the
        // loop file was cut off.
        ASSERT_TRUE(RunUntil([&] { return !callback.m_Results.empty(); }, 1.0f));
        EXPECT_EQ(callback.m_Results[0], PLAYBACK_FINISHED);
    }
}

TEST_F(MultiFilePlaybackTest, FadeOutThenOutroFadesIn)
{
    cl_MultiFilePlaybackObject playback(Definition({"intro.wav", "longa.wav", "longb.wav", "outro.wav"}, -1, true, true));
    cl_RecordingCallback callback;
    Effects()->PlaySoundObject(&playback, true, &callback);
    // The two seconds are split in halves: the factor falls from 1 to 0 in the first and rises
    // back to 1 in the second. Each step of 0.25 seconds changes it by 0.25, and the file changes
    // after the fourth step, when the old sound is silent.
    playback.SoftStop(2.0f, FADE_OUT_THEN_END, false);
    EXPECT_EQ(playback.GetRemaining(), 2);
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int step = 0; step < 8; ++step) {
        playback.UpdateFading(0.25f);
        EXPECT_NEAR(playback.GetFadeFactor(), expected[step], 1e-5) << step;
        if (step == 3) {
            EXPECT_EQ(playback.GetCurrentIndex(), 3) << "the outro starts at the middle";
        }
    }
    EXPECT_EQ(playback.GetFadeTime(), 0.0f);
    // The gain follows the factor at the next update.
    playback.Update(0.0f);
    EXPECT_NEAR(Gain(playback.GetSource()), 1.0f, 1e-5);
}

TEST_F(MultiFilePlaybackTest, CrossFadeToTheOutroOnASecondSource)
{
    cl_MultiFilePlaybackObject playback(Definition({"intro.wav", "longa.wav", "longb.wav", "outro.wav"}, -1, true, true));
    cl_RecordingCallback callback;
    Effects()->PlaySoundObject(&playback, true, &callback);
    ALuint main = playback.GetSource();
    // The second source has to be reserved for the same playback, or the channel could give it to
    // another sound during the fade. It starts at gain 0 while the main source goes on.
    playback.SoftStop(3.0f, FADE_CROSS_TO_END, false);
    ALuint extra = playback.GetExtraSource();
    ASSERT_NE(extra, 0u);
    EXPECT_NE(extra, main);
    EXPECT_EQ(Effects()->GetReservation(extra), &playback);
    EXPECT_EQ(State(extra), AL_PLAYING);
    EXPECT_EQ(Gain(extra), 0.0f);

    Effects()->Update(1.5f);  // one tick though the object holds two sources
    // The factor falls from 1 to 0 over three seconds and the extra source gets 1 minus the
    // factor, so both stand at 0.5 after half the time. Had the tick been counted once per source,
    // the factor would already be 0.
    EXPECT_NEAR(playback.GetFadeFactor(), 0.5f, 1e-5);
    EXPECT_NEAR(Gain(extra), 0.5f, 1e-5);
    Effects()->Update(1.5f);
    EXPECT_NEAR(playback.GetFadeFactor(), 0.0f, 1e-5);
    EXPECT_NEAR(Gain(extra), 1.0f, 1e-5);

    // The playback ends only when both sources have stopped.
    alSourceStop(main);
    Effects()->Update(0.01f);
    EXPECT_TRUE(callback.m_Results.empty());
    alSourceStop(extra);
    Effects()->Update(0.01f);
    EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_FINISHED});
    EXPECT_EQ(Effects()->GetReservation(extra), nullptr);
    EXPECT_EQ(Effects()->GetReservation(main), nullptr);
}

TEST_F(MultiFilePlaybackTest, CrossFadeInAOneSourceChannelKeepsItsOwnSource)
{
    // With a single source, the only one a cross fade could take is the one the playback is using.
    // Stealing it would stop the very sound that asked, so the request becomes a fade out followed
    // by the outro.
    cl_SoundChannel single(1);
    cl_MultiFilePlaybackObject playback(Definition({"intro.wav", "longa.wav", "longb.wav", "outro.wav"}, -1, true, true));
    cl_RecordingCallback callback;
    single.PlaySoundObject(&playback, true, &callback);
    ALuint source = playback.GetSource();
    ASSERT_NE(source, 0u);
    playback.SoftStop(2.0f, FADE_CROSS_TO_END, false);
    EXPECT_EQ(playback.GetSource(), source);
    EXPECT_EQ(playback.GetExtraSource(), 0u);
    EXPECT_TRUE(callback.m_Results.empty());
    EXPECT_EQ(playback.GetFadeType(), FADE_OUT_THEN_END);
    // Four steps of 0.5 make up the two seconds: the outro starts after the second and is at full
    // level after the fourth.
    for (int i = 0; i < 4; ++i)
        single.Update(0.5f);
    EXPECT_EQ(playback.GetCurrentIndex(), 3);
    EXPECT_NEAR(playback.GetFadeFactor(), 1.0f, 1e-5);
    EXPECT_EQ(m_Log.Count(LOGTYPE_WARNING, "A sound channel needed to be stopped."), 0);
}

TEST_F(MultiFilePlaybackTest, StopReleasesBothSourcesAndReportsStopped)
{
    cl_MultiFilePlaybackObject playback(Definition({"intro.wav", "longa.wav", "longb.wav", "outro.wav"}, -1, true, true));
    cl_RecordingCallback callback;
    Effects()->PlaySoundObject(&playback, true, &callback);
    // Both ids are kept here because Stop gives the sources back, and the checks below still need
    // them.
    ALuint main = playback.GetSource();
    playback.SoftStop(3.0f, FADE_CROSS_TO_END, false);
    ALuint extra = playback.GetExtraSource();
    playback.Stop();
    // The playback reports one result as a whole, not one for each source it held.
    EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_STOPPED});
    EXPECT_EQ(Effects()->GetReservation(main), nullptr);
    EXPECT_EQ(Effects()->GetReservation(extra), nullptr);
    EXPECT_EQ(Queued(main), 0);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}
