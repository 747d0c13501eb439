/*
 * Runs the sound system against a null device, or on the game clock where a sound has to end, and
 * checks its start-up, volumes, channels, file and streamed playback, script commands and
 * shutdown. The fixture provides logger, clock and preferences, but a test starts the sound
 * itself, so that it can set preferences or register sound folders first. From there playbacks go
 * to a channel, which reserves a source for them, and Update carries volumes and endings forward.
 * Expected failures are checked by the text in the captured log, and many tests finish by
 * requiring that no other error was written.
 */
#include <array>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include "SoundTestSupport.h"
#include "common/Command.h"
#include "common/cl_Config.h"
#include "sound/ManualPlaybackObject.h"
#include "sound/PlaybackObject.h"
#include "sound/SingleFilePlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundLoader.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"
#include "sound/SpokentextPlaybackObject.h"

using namespace soundtest;

namespace {

// Logger, clock, preferences and an initialised sound singleton on the null device, or on the
// game clock for tests that wait for a sound to end.
class SoundSystemTest : public ::testing::Test {
protected:
    // Only the preferences are created here, in an empty directory of their own, so values left by
    // another run cannot change a result. The pattern has to be a writable array because mkdtemp
    // replaces the X characters in place.
    void SetUp() override
    {
        char pattern[] = "/tmp/ruvo_sound_cfg_XXXXXX";
        m_ConfigDir = mkdtemp(pattern);
        m_Config = new cl_Config(m_ConfigDir, m_ConfigDir, m_ConfigDir);
    }
    // Preferences that matter at start-up must be set before this call. A test that starts the
    // sound twice deletes the first object and clears m_Sound itself, since the pointer is simply
    // overwritten here.
    void StartSound(cl_Sound::en_SoundClock clock = cl_Sound::SOUNDCLOCK_DEVICE)
    {
        m_Sound = new cl_Sound();
        m_Sound->Init(clock);
        ASSERT_TRUE(m_Sound->HasDevice());
    }
    // The sound goes before the preferences because changed preference values act on its channels.
    // Deleting a null m_Sound does nothing, which covers tests that have already deleted it. The
    // error code keeps a failed directory removal from throwing.
    void TearDown() override
    {
        delete m_Sound;
        delete m_Config;
        std::error_code ignored;
        std::filesystem::remove_all(m_ConfigDir, ignored);
    }
    size_t SourceCount(en_Channel channel) { return m_Sound->GetChannel(channel)->GetSources().size(); }

    // The logger and the clock are plain members, so they are still alive while TearDown deletes
    // the sound, which logs and unregisters itself from the clock.
    cl_CapturingLogger m_Log;
    cl_TestClock m_Clock;
    std::string m_ConfigDir;
    cl_Config* m_Config = nullptr;
    cl_Sound* m_Sound = nullptr;
};

} // namespace

TEST(SoundSources, ChannelCountsFromPreferenceAndProbe)
{
    // A number is held to the range 10 to 32: 8 becomes 10 and 50 becomes 32. Empty text, text
    // that is no number, and zero all ask for the full 32.
    struct { const char* preference; int requested; } requests[] = {
        {"8", 10}, {"50", 32}, {"", 32}, {"20", 20}, {"0", 32}, {"abc", 32}, {"31", 31}, {"1", 10}};
    for (const auto& r : requests)
        EXPECT_EQ(cl_Sound::RequestedSourceCount(r.preference), r.requested) << r.preference;

    // The counts stand for music, speech, effects and menu in that order. Each row with sources
    // leaves one of them unassigned: 1 + 5 + 21 + 4 is 31 of 32, and 1 + 2 is 3 of 4. When sources
    // are short, music and speech come first: with 8, speech still has five while effects get
    // none.
    struct { int available; int counts[4]; } splits[] = {
        {32, {1, 5, 21, 4}}, {12, {1, 5, 4, 1}}, {16, {1, 5, 5, 4}}, {8, {1, 5, 0, 1}}, {0, {0, 0, 0, 0}},
        {4, {1, 2, 0, 0}}};
    for (const auto& s : splits) {
        const std::array<int, 4> counts = cl_Sound::SplitSources(s.available);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(counts[i], s.counts[i]) << s.available << " sources, channel " << i;
    }
}

TEST_F(SoundSystemTest, InitOpensDeviceSplitsSourcesAndRegistersWithClock)
{
    StartSound();
    EXPECT_EQ(SourceCount(CHANNEL_MUSIC), 1u);
    EXPECT_EQ(SourceCount(CHANNEL_SPEECH), 5u);
    EXPECT_EQ(SourceCount(CHANNEL_EFFECTS), 21u);
    EXPECT_EQ(SourceCount(CHANNEL_MENU), 4u);
    EXPECT_TRUE(m_Clock.IsRegistered(m_Sound));
    EXPECT_FLOAT_EQ(m_Clock.GetTimeMaxCap("sound"), 0.1f);
    m_Clock.TriggerCriticalUpdates();
    m_Clock.TriggerUpdates(0.5f);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);

    // The address is kept so that the clock can be asked about the sound after it has been
    // deleted.
    cl_Sound* old = m_Sound;
    delete m_Sound;
    m_Sound = nullptr;
    EXPECT_FALSE(m_Clock.IsRegistered(old));
    m_Clock.TriggerCriticalUpdates();  // no dangling critical listener
}

TEST_F(SoundSystemTest, PreferredDeviceOrDefault)
{
    // A device that is not in the list is not tried; the default one opens.
    m_Config->SetValue("sounddevice", "No Such Sound Card");
    StartSound();
    delete m_Sound;
    m_Sound = nullptr;

    std::vector<std::string> devices;
    {
        // Listing the devices works without Init. The block ends the probe before the next
        // StartSound, so there is just one cl_Sound at a time.
        cl_Sound probe;
        probe.GetDeviceList(devices);
    }
    ASSERT_FALSE(devices.empty());
    m_Config->SetValue("sounddevice", devices.front());
    StartSound();
    // The log covers both starts, so this also shows that the unknown device name was passed over
    // without an error.
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(SoundSystemTest, FewerSourcesRequestedByPreference)
{
    // The split of 12 sources is the one in the table above: 1, 5, 4 and 1, with one left over.
    m_Config->SetValue("maxsoundchannels", "12");
    StartSound();
    EXPECT_EQ(SourceCount(CHANNEL_MUSIC), 1u);
    EXPECT_EQ(SourceCount(CHANNEL_SPEECH), 5u);
    EXPECT_EQ(SourceCount(CHANNEL_EFFECTS), 4u);
    EXPECT_EQ(SourceCount(CHANNEL_MENU), 1u);
}

TEST_F(SoundSystemTest, VolumePreferences)
{
    // The key "sound" governs both effects and menu, while "speach" and "music" have one channel
    // each. The spelling of the keys is part of the preferences and must match.
    m_Config->SetValue("sound", "80");
    m_Config->SetValue("speach", "0");
    StartSound();
    cl_SoundChannel* effects = m_Sound->GetChannel(CHANNEL_EFFECTS);
    cl_SoundChannel* menu = m_Sound->GetChannel(CHANNEL_MENU);
    cl_SoundChannel* speech = m_Sound->GetChannel(CHANNEL_SPEECH);
    cl_SoundChannel* music = m_Sound->GetChannel(CHANNEL_MUSIC);
    // Read at start-up; a missing "music" key leaves full volume.
    EXPECT_FLOAT_EQ(effects->GetVolume(), 0.8f);
    EXPECT_FLOAT_EQ(menu->GetVolume(), 0.8f);
    EXPECT_FLOAT_EQ(speech->GetVolume(), 0.0f);
    EXPECT_FLOAT_EQ(music->GetVolume(), 1.0f);

    // The rows run in order on the same channels, so a row can depend on the one before: "abc" is
    // ignored and leaves the 0.5 set by "50". Values take effect at once, without an update.
    struct { const char* key; const char* value; cl_SoundChannel* channel; float expected; } changes[] = {
        {"sound", "50", effects, 0.5f}, {"sound", "abc", effects, 0.5f}, {"sound", "0", menu, 0.0f},
        {"speach", "75", speech, 0.75f}, {"music", "40", music, 0.4f}, {"music", "250", music, 1.0f},
        {"music", "-20", music, 0.0f}};
    for (const auto& c : changes) {
        m_Config->SetValue(c.key, c.value);
        EXPECT_FLOAT_EQ(c.channel->GetVolume(), c.expected) << c.key << "=" << c.value;
    }
    // The row that set "sound" to 0 was checked on the menu channel; effects must have followed.
    EXPECT_FLOAT_EQ(effects->GetVolume(), 0.0f);

    // Percentages outside 0..100 are held to the gains OpenAL can play: a negative gain is
    // refused with an error (and the source keeps its old, audible gain), and a channel
    // above 1 would lift every sound in it past the volume it was asked to play at.
    m_Config->SetValue("sound", "-20");
    cl_PlaybackObject playback;
    effects->PlaySoundObject(&playback, true, nullptr);
    ASSERT_NE(playback.GetSource(), 0u);
    EXPECT_FLOAT_EQ(Gain(playback.GetSource()), 0.0f);
    m_Config->SetValue("sound", "300");
    // The 300 percent count as 1, so the gain is 1 * 0.5 = 0.5. Without the upper limit it would
    // be 1.5.
    playback.SetVolume(0.5f);
    playback.Update(0.01f);
    EXPECT_FLOAT_EQ(Gain(playback.GetSource()), 0.5f);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "OpenAL error"), 0);
}

TEST_F(SoundSystemTest, OpenAlErrorsNameTheCodeThatChecked)
{
    StartSound();
    // The caller's own check: its file and line.
    alSourcePlay(0xDEADBEEFu);  // no such source
    // This line must stay directly above the check, since the expected log entry names the line of
    // that call. Even a comment put between them would make the number wrong.
    const int line = __LINE__ + 1;
    EXPECT_TRUE(cl_Sound::CheckForError("Probe: "));
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Probe: AL_INVALID_NAME -> "), 1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "test_Sound.cpp(" + std::to_string(line) + ")"), 1);

    // A check inside the sound code names that code, not the checker: a gain OpenAL
    // refuses is reported by the playback's gain computation.
    cl_PlaybackObject playback;
    m_Sound->GetChannel(CHANNEL_EFFECTS)->PlaySoundObject(&playback, true, nullptr);
    ASSERT_NE(playback.GetSource(), 0u);
    // The negative volume gives a negative gain, which OpenAL refuses with AL_INVALID_VALUE. The
    // error is raised in Update, where the gain is set, not here.
    playback.SetVolume(-1.0f);
    playback.Update(0.01f);
    ASSERT_EQ(m_Log.Count(LOGTYPE_ERROR, "OpenAL error was raised: AL_INVALID_VALUE -> "), 1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "PlaybackObject.cpp("), 1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "<UpdateVolume>"), 1);
    // The leading slash matters: the first check has already logged "test_Sound.cpp(", which a
    // search for "Sound.cpp(" alone would also find.
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "/Sound.cpp("), 0);
}

TEST_F(SoundSystemTest, ChannelReservesFreeSourcesAndStealsInRotation)
{
    StartSound();
    cl_SoundChannel channel(4);
    ASSERT_EQ(channel.GetSources().size(), 4u);
    // Both vectors get their full size at once and never grow, because the channel holds pointers
    // to their elements.
    std::vector<cl_PlaybackObject> playbacks(9);
    std::vector<cl_RecordingCallback> callbacks(9);
    for (int i = 0; i < 4; ++i) {
        channel.PlaySoundObject(&playbacks[i], false, &callbacks[i]);
        EXPECT_EQ(playbacks[i].GetSource(), channel.GetSources()[i]);
        EXPECT_EQ(channel.GetReservation(channel.GetSources()[i]), &playbacks[i]);
    }
    // Full and no stealing: the playback does not start.
    channel.PlaySoundObject(&playbacks[4], false, &callbacks[4]);
    EXPECT_EQ(playbacks[4].GetSource(), 0u);

    // Stealing reports "stopped" to the old playback before the new one holds the source.
    bool newOneHeldSource = true;
    callbacks[0].m_OnFinished = [&](cl_PlaybackObject*) { newOneHeldSource = playbacks[4].GetSource() != 0; };
    // Playbacks 4 to 8 take sources 0, 1, 2, 3 and then 0 again. Playback 4 was refused above and
    // now gets in by stealing; playback 8 takes its source away again. Its callback therefore
    // holds exactly one result, which also shows that the refused start reported nothing.
    for (int i = 4; i < 9; ++i) {
        channel.PlaySoundObject(&playbacks[i], true, &callbacks[i]);
        EXPECT_EQ(playbacks[i].GetSource(), channel.GetSources()[(i - 4) % 4]) << "steal " << i - 4;
    }
    EXPECT_FALSE(newOneHeldSource);
    ASSERT_EQ(callbacks[0].m_Results.size(), 1u);
    EXPECT_EQ(callbacks[0].m_Results[0], PLAYBACK_STOPPED);
    EXPECT_EQ(callbacks[0].m_Channels[0], nullptr);
    EXPECT_EQ(callbacks[4].m_Results.size(), 1u);  // stolen by the fifth steal
    EXPECT_EQ(m_Log.Count(LOGTYPE_WARNING, "A sound channel needed to be stopped."), 5);

    // With no source to rotate over, permission to steal does not help and the playback stays
    // without one.
    cl_SoundChannel empty(0);
    cl_PlaybackObject lonely;
    empty.PlaySoundObject(&lonely, true, nullptr);
    EXPECT_EQ(lonely.GetSource(), 0u);
}

TEST_F(SoundSystemTest, MissingOrUnreadableFilePlaybackReportsItsEndWithoutSound)
{
    cl_SoundFolder folder;
    WriteBytes(folder.File("broken.wav"), std::vector<char>(300, 'z'));
    WriteBytes(folder.File("broken.ogg"), std::vector<char>(300, 'z'));
    WriteBytes(folder.File("empty.wav"), {});
    folder.Register();
    StartSound();
    cl_SoundChannel* effects = m_Sound->GetChannel(CHANNEL_EFFECTS);
    // Each message names its file, so the counts stay apart although all rows share one log.
    struct { const char* file; const char* error; } cases[] = {
        {"sounds/nothere.wav", "Unable to buffer sound 'sounds/nothere.wav'. File not found."},
        {"broken.wav", "Unable to buffer sound 'broken.wav'. Not a readable WAV file"},
        {"empty.wav", "Unable to buffer sound 'empty.wav'. Not a readable WAV file"},
        {"broken.ogg", "Unable to buffer sound 'broken.ogg'. Could not open Ogg stream. "}};
    for (const auto& c : cases) {
        cl_SingleFilePlaybackObject playback(c.file);
        cl_RecordingCallback callback;
        effects->PlaySoundObject(&playback, true, &callback);
        // The playback gets a source even though its file cannot be loaded. That lets the next
        // update end it in the ordinary way, as finished, and code waiting for the end of the
        // sound is not left hanging. The second update must not report the end again.
        ASSERT_NE(playback.GetSource(), 0u) << c.file;
        effects->Update(0.016f);
        ASSERT_EQ(callback.m_Results.size(), 1u) << c.file;
        EXPECT_EQ(callback.m_Results[0], PLAYBACK_FINISHED) << c.file;
        EXPECT_EQ(playback.GetSource(), 0u) << c.file;
        EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, c.error), 1) << c.file;
        effects->Update(0.016f);
        EXPECT_EQ(callback.m_Results.size(), 1u) << c.file;
    }
}

TEST_F(SoundSystemTest, SingleFileRestartVolumeAndLooping)
{
    cl_SoundFolder folder;
    WriteSineWav(folder.File("beep.wav"), 0.2f);
    folder.Register();
    StartSound(cl_Sound::SOUNDCLOCK_GAME);
    cl_SoundChannel* effects = m_Sound->GetChannel(CHANNEL_EFFECTS);
    effects->SetVolume(0.5f);

    cl_SingleFilePlaybackObject playback("beep.wav");
    cl_RecordingCallback callback;
    effects->PlaySoundObject(&playback, true, &callback);
    ALuint source = playback.GetSource();
    ASSERT_NE(source, 0u);
    EXPECT_EQ(State(source), AL_PLAYING);
    EXPECT_NEAR(playback.GetLength(), 0.2f, 0.001f);

    // Playing again reports the first start as stopped.
    effects->PlaySoundObject(&playback, true, &callback);
    ASSERT_EQ(callback.m_Results.size(), 1u);
    EXPECT_EQ(callback.m_Results[0], PLAYBACK_STOPPED);
    EXPECT_EQ(State(playback.GetSource()), AL_PLAYING);

    // A new volume reaches the source at the next update only.
    playback.SetVolume(0.4f);
    EXPECT_NEAR(Gain(playback.GetSource()), 0.5f, 1e-5);
    // The gain is the product of channel and playback volume: 0.5 * 0.4 = 0.2.
    effects->Update(0.01f);
    EXPECT_NEAR(Gain(playback.GetSource()), 0.2f, 1e-5);

    // Mute, pause and resume act on every source of the channel.
    effects->Mute();
    EXPECT_EQ(effects->GetVolume(), 0.0f);
    EXPECT_EQ(Gain(playback.GetSource()), 0.0f);
    effects->Unmute();
    EXPECT_NEAR(Gain(playback.GetSource()), 0.5f, 1e-5);
    effects->Pause();
    EXPECT_EQ(State(playback.GetSource()), AL_PAUSED);
    effects->Resume();
    EXPECT_EQ(State(playback.GetSource()), AL_PLAYING);
    // The last source of the channel has nothing to play. Resume goes over all sources but must
    // not set this one going.
    ALuint idle = effects->GetSources().back();
    EXPECT_NE(State(idle), AL_PLAYING);

    // Looping: never ends, the elapsed time runs past the length.
    playback.SetLooping(true);
    // Forty steps of 0.01 add up to 0.4 seconds, twice the length of the file, so an elapsed time
    // above 0.3 is possible only if it is not reset at each round.
    for (int i = 0; i < 40; ++i)
        effects->Update(0.01f);
    EXPECT_GT(playback.GetElapsed(), 0.3f);
    EXPECT_EQ(callback.m_Results.size(), 1u);

    // Not looping: ends by itself and reports "finished".
    playback.SetLooping(false);
    // The limit of 300 steps makes a sound that never ends fail the next check instead of hanging
    // the test.
    for (int i = 0; i < 300 && callback.m_Results.size() < 2; ++i)
        m_Sound->Update(0.01f);
    ASSERT_EQ(callback.m_Results.size(), 2u);
    EXPECT_EQ(callback.m_Results[1], PLAYBACK_FINISHED);
    EXPECT_EQ(effects->GetReservation(source), nullptr);
}

TEST_F(SoundSystemTest, SpeechPassesTalkLevelAndEndsAtZero)
{
    cl_SoundFolder speech("SPEACHDATA");
    WriteSineWav(speech.File("hello.wav"), 0.1f, 20000);
    speech.Register();
    StartSound(cl_Sound::SOUNDCLOCK_GAME);

    std::vector<std::pair<std::string, float>> levels;
    // The handler is shared by all spoken lines and holds a reference to the local vector. It must
    // be removed before this test returns, or a later line would write into a vector that no
    // longer exists.
    cl_SpokentextPlaybackObject::SetTalkLevelHandler(
        [&](const std::string& speaker, float level) { levels.emplace_back(speaker, level); });
    cl_SpokentextPlaybackObject line("anna");
    line.SetLeafId("hello");
    EXPECT_EQ(line.GetFileId(), "hello.wav");
    cl_RecordingCallback callback;
    m_Sound->GetChannel(CHANNEL_SPEECH)->PlaySoundObject(&line, true, &callback);
    ASSERT_NE(line.GetSource(), 0u);
    m_Sound->GetChannel(CHANNEL_SPEECH)->Update(0.02f);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].first, "anna");
    // The mean absolute value of a sine is 2 / pi times its peak. With a peak of 20000 that is
    // about 12732, or 0.389 of full scale, and the factor 20 turns it into a level of about 7.8.
    EXPECT_NEAR(levels[0].second, 20.0 * 2.0 * 20000 / M_PI / 32767.0, 0.5);
    for (int i = 0; i < 300 && callback.m_Results.empty(); ++i)
        m_Sound->Update(0.01f);
    ASSERT_EQ(callback.m_Results.size(), 1u);
    // The last level sent is zero, so the receiver does not keep the level of the final sound.
    EXPECT_EQ(levels.back().second, 0.0f);
    size_t sent = levels.size();
    m_Sound->GetChannel(CHANNEL_SPEECH)->Update(0.01f);
    EXPECT_EQ(levels.size(), sent);  // an ended line sends nothing more
    cl_SpokentextPlaybackObject::SetTalkLevelHandler(nullptr);
}

TEST(ManualSamples, ClampedTo16Bits)
{
    // Samples are scaled by 32767 and cut towards zero: 0.5 gives 16383.5 and so 16383. Limiting
    // has to come before the conversion, because turning a float outside the integer's range, or a
    // NaN, into an integer is undefined in C++. NaN becomes silence.
    struct { float in; int16_t out; } cases[] = {
        {0.0f, 0}, {1.0f, 32767}, {-1.0f, -32767}, {0.5f, 16383}, {2.0f, 32767}, {-3.0f, -32767},
        {std::nanf(""), 0}, {1e30f, 32767}, {-1e30f, -32767}};
    for (const auto& c : cases)
        EXPECT_EQ(cl_ManualPlaybackObject::ToPcm16(c.in), c.out) << c.in;
}

TEST_F(SoundSystemTest, ManualPlaybackQueuesOneBufferPerBlock)
{
    StartSound();
    cl_SoundMixer* mixer = m_Sound->GetSoundMixer();
    int stereoId = mixer->PlayAudioStream(2, 22050, CHANNEL_SPEECH, 1.0f);
    int monoId = mixer->PlayAudioStream(1, 22050, CHANNEL_SPEECH, 1.0f);
    // Ids count up from 1, which leaves 0 free to mean that nothing was started.
    EXPECT_EQ(stereoId, 1);
    EXPECT_EQ(monoId, 2);
    ALuint stereoSource = mixer->GetPlaybackObject(stereoId)->GetSource();
    ALuint monoSource = mixer->GetPlaybackObject(monoId)->GetSource();
    ASSERT_NE(stereoSource, 0u);
    ASSERT_NE(monoSource, 0u);

    std::vector<float> left(2048, 3.0f), right(2048, -0.25f);
    float* stereo[2] = {left.data(), right.data()};
    // A buffer is queued only when 4096 values have been collected. Stereo has two values per
    // frame, so 2047 frames give 4094 and nothing is queued; one more frame completes the block
    // and starts the source.
    mixer->FillAudioStream(stereoId, stereo, 2047);
    ALint queued = 0;
    alGetSourcei(stereoSource, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 0);
    mixer->FillAudioStream(stereoId, stereo, 1);
    alGetSourcei(stereoSource, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(State(stereoSource), AL_PLAYING);

    float* mono[1] = {left.data()};
    // Mono needs 4096 frames for the same block. The first 2048 are kept until the second call
    // adds the rest, so the two calls give one buffer.
    mixer->FillAudioStream(monoId, mono, 2048);
    mixer->FillAudioStream(monoId, mono, 2048);
    alGetSourcei(monoSource, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 1);

    EXPECT_TRUE(mixer->StopAudioStream(stereoId));
    EXPECT_FALSE(mixer->StopAudioStream(999));
    // Filling a stream that has been stopped is reported in the log and otherwise does nothing; no
    // OpenAL error follows.
    mixer->FillAudioStream(stereoId, stereo, 10);
    EXPECT_EQ(m_Log.Count(LOGTYPE_WARNING, "Stream 1 has stopped unintentionally!"), 1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "There is no playback with id '1'"), 1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "OpenAL error"), 0);
}

TEST_F(SoundSystemTest, MovieSoundOfMoreThanTwoChannelsPlaysTheFirstTwoAsStereo)
{
    StartSound();
    cl_SoundMixer* mixer = m_Sound->GetSoundMixer();
    std::vector<std::vector<float>> samples(6, std::vector<float>(4096));
    float* arrays[6];
    for (int c = 0; c < 6; ++c) {
        std::fill(samples[c].begin(), samples[c].end(), 0.1f * (c + 1));
        arrays[c] = samples[c].data();
    }
    // One block of 4096 values is one buffer: 4096 mono frames or 2048 stereo ones.
    struct { int channels; int played; int framesPerBuffer; } cases[] = {
        {1, 1, 4096}, {2, 2, 2048}, {3, 2, 2048}, {6, 2, 2048}};
    for (const auto& c : cases) {
        // A stream can be started and filled on another thread. Its work is then picked up by the
        // next Update on the main thread, for which a time of zero is enough. The join comes
        // first, so id is set before it is read.
        for (bool fromWorker : {false, true}) {
            SCOPED_TRACE(std::to_string(c.channels) + " channels" + (fromWorker ? " from a worker" : ""));
            int id = 0;
            auto start = [&] {
                id = mixer->PlayAudioStream(c.channels, 22050, CHANNEL_SPEECH, 1.0f);
                mixer->FillAudioStream(id, arrays, c.framesPerBuffer);
            };
            if (fromWorker) {
                std::thread(start).join();
                m_Sound->Update(0.0f);
            } else {
                start();
            }
            auto* stream = dynamic_cast<cl_ManualPlaybackObject*>(mixer->GetPlaybackObject(id));
            ASSERT_NE(stream, nullptr);
            // Channels past the second are dropped, not mixed in: three or six channels still give
            // stereo frames, 2048 to a buffer.
            EXPECT_EQ(stream->GetChannelCount(), c.played);
            EXPECT_EQ(stream->GetQueuedFrames(), c.framesPerBuffer);
            ALuint source = stream->GetSource();
            ASSERT_NE(source, 0u);
            EXPECT_EQ(Queued(source), 1);
            // The loops start eight streams while the speech channel has five sources. Stopping
            // each one keeps the channel from filling up, which would spoil the check for warnings
            // at the end.
            EXPECT_TRUE(mixer->StopAudioStream(id));
        }
    }
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_WARNING), 0);
}

TEST_F(SoundSystemTest, ScriptCommands)
{
    StartSound();
    // One, two, four or five arguments return a value; none, three or six do not. The command
    // counts as handled in all cases. The value is 0 here because no such sound file exists.
    struct { int args; int outs; } cases[] = {{1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}, {0, 0}};
    for (const auto& c : cases) {
        cl_Command command("PlaySound");
        // An index of -1 adds a new argument, so the order of these calls is the order of the
        // arguments.
        for (int i = 0; i < c.args; ++i) {
            if (i == 0)
                command.GetInArg(-1)->SetString("common\\nothing");
            else
                command.GetInArg(-1)->SetDouble(0.5);
        }
        EXPECT_TRUE(m_Sound->ExecuteCmd(&command)) << c.args;
        ASSERT_EQ(command.GetOutArgs().GetCount(), c.outs) << c.args;
        if (c.outs) {
            EXPECT_EQ(command.GetOutArg(0)->GetInt(), 0);
        }
    }
    cl_Command music("PlayMusic");
    music.GetInArg(-1)->SetString("artefaktthema");
    music.GetInArg(-1)->SetInt(2);
    music.GetInArg(-1)->SetBool(true);
    music.GetInArg(-1)->SetBool(false);
    EXPECT_FALSE(m_Sound->ExecuteCmd(&music));
    // The name is set although the call returned false, so a false result alone does not mean that
    // PlayMusic had no effect.
    EXPECT_EQ(m_Sound->GetSoundMixer()->GetCurrentMusicName(), "artefaktthema");
    cl_Command other("Nonsense");
    EXPECT_FALSE(m_Sound->ExecuteCmd(&other));
}

TEST_F(SoundSystemTest, ShutdownWhilePlayingReleasesEverythingCleanly)
{
    cl_SoundFolder folder;
    WriteSineWav(folder.File("long.wav"), 1.0f);
    folder.Register();
    StartSound();
    // The effect belongs to the test and outlives the sound system, so it can be asked after
    // shutdown whether it still holds a source. Channels do not delete the playbacks given to
    // them.
    cl_SingleFilePlaybackObject* effect = new cl_SingleFilePlaybackObject("long.wav");
    cl_RecordingCallback callback;
    m_Sound->GetChannel(CHANNEL_EFFECTS)->PlaySoundObject(effect, true, &callback);
    int stream = m_Sound->GetSoundMixer()->PlayAudioStream(1, 22050, CHANNEL_SPEECH, 1.0f);
    std::vector<float> samples(8192, 0.1f);
    float* data[1] = {samples.data()};
    // The 8192 mono frames fill two buffers of 4096, so shutdown finds buffers still queued on the
    // stream.
    m_Sound->GetSoundMixer()->FillAudioStream(stream, data, 8192);
    m_Sound->Update(0.01f);
    delete m_Sound;
    m_Sound = nullptr;
    // Deleting the sound must take the source away from the running effect and report its end
    // once; otherwise the object would keep the id of a source that is gone.
    EXPECT_EQ(effect->GetSource(), 0u);
    EXPECT_EQ(callback.m_Results.size(), 1u);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
    delete effect;
}

// Without any audio device the game goes on silent, with one error in the log.
TEST(SoundWithoutDevice, StartsSilentWithOneError)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style runs the block in a freshly started process, so the changed environment
    // variable and the missing device do not touch other tests. Each failed condition adds one to
    // the exit code, and 0 means success. The sound lives in an inner block so that errors from
    // its shutdown are in the log before the count. Starting a stream must still return an id
    // other than 0, so callers need no special case for silence.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            cl_CapturingLogger log;
            cl_TestClock clock;
            int failures = 0;
            {
                cl_Sound sound;
                sound.Init();
                failures += sound.HasDevice();
                for (int c = 0; c < 4; ++c)
                    failures += !sound.GetChannel(static_cast<en_Channel>(c))->GetSources().empty();
                cl_SingleFilePlaybackObject playback("a.wav");
                sound.GetChannel(CHANNEL_EFFECTS)->PlaySoundObject(&playback, true, nullptr);
                failures += playback.GetSource() != 0;
                failures += sound.GetSoundMixer()->PlayAudioStream(2, 44100, CHANNEL_SPEECH, 1.0f) == 0;
                clock.TriggerUpdates(0.1f);
                clock.TriggerCriticalUpdates();
                sound.MuteAllChannels();
                sound.PauseAllChannels();
                sound.ResumeAllChannels();
            }
            failures += log.CountType(LOGTYPE_ERROR) != 1;
            failures += log.Count(LOGTYPE_ERROR, "Couldn't initialize OpenAL Device.") != 1;
            for (const auto& m : log.lines)
                if (m.second == LOGTYPE_ERROR)
                    fprintf(stderr, "%s\n", m.first.c_str());
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}
