/*
 * Drives a running sound system through its mixer and checks effects, music, speech and sound fed
 * from worker threads. The fixture writes short sine files, starts the system on the game clock
 * and loads a small catalogue, so a test asks the mixer for a playback by catalogue id and then
 * advances time frame by frame. Results are read back from playback ids, channel volumes, source
 * gains, recorded end callbacks and the log. The catalogue must be loaded before the first
 * request, and requests made on another thread take effect when the main thread updates.
 */
#include <atomic>
#include <thread>
#include <tinyxml.h>
#include <gtest/gtest.h>
#include "SoundTestSupport.h"
#include "assets/cl_SpokentextAsset.h"
#include "sound/ManualPlaybackObject.h"
#include "sound/MultiFilePlaybackObject.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"
#include "sound/SpokentextPlaybackObject.h"
#include "sound/StreamedPlaybackObject.h"

using namespace soundtest;

namespace {

// Both speech ids share one file, so tests can run two separate lines from the same samples. The
// "streamed" entry is present even when its Ogg file could not be made, so a test that plays it
// has to check m_HaveOgg first.
const char* const CATALOGUE = R"(
<sounds>
  <sound id="musicA" src="long.wav"/>
  <sound id="musicB" src="long2.wav"/>
  <sound id="streamed" src="music.ogg" streamed="true"/>
  <sound id="blip" src="blip.wav"/>
  <sound id="line_anna" src="speech.wav"/>
  <sound id="line_bert" src="speech.wav"/>
  <sound id="ambience" loopcount="true"><src>long.wav</src><src>long2.wav</src></sound>
</sounds>)";

// The order in SetUp matters: the base fixture comes first, then the files, then the sound system,
// and last the catalogue, which is loaded into that system's pool.
class SoundMixerTest : public cl_SoundSystemFixture {
protected:
    void SetUp() override
    {
        cl_SoundSystemFixture::SetUp();
        WriteSineWav(m_Folder.File("long.wav"), 3.0f);
        WriteSineWav(m_Folder.File("long2.wav"), 3.0f);
        WriteSineWav(m_Folder.File("blip.wav"), 0.03f);
        WriteSineWav(m_Folder.File("speech.wav"), 6.0f);
        // Without sox the right-hand side is not evaluated and the flag stays false. Tests then
        // skip the streamed parts instead of failing.
        m_HaveOgg = HaveSox() && WriteSineOgg(m_Folder.File("music.ogg"), 2.0f);
        // On the game clock, playbacks advance by the time passed to Update, so a test can cover
        // minutes of silence without waiting for them.
        StartSound(cl_Sound::SOUNDCLOCK_GAME);
        TiXmlDocument doc;
        doc.Parse(CATALOGUE);
        // A fatal failure in SetUp keeps the test body from running, so no test uses m_Mixer while
        // it is still null.
        ASSERT_TRUE(m_Sound->GetSoundPool()->LoadFromXml(doc.RootElement()));
        m_Mixer = m_Sound->GetSoundMixer();
    }
    // This is the volume of the whole channel. The gain of a single OpenAL source is read
    // separately through Gain, and the fade tests compare both.
    float MusicVolume() { return Channel(CHANNEL_MUSIC)->GetVolume(); }
    // The step size matters as well as the total: fades and damping move once per Update, and the
    // expected values below are worked out for the given dt.
    void Tick(float dt, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            m_Sound->Update(dt);
    }
    // The fixture owns the asset and the caller gets a borrowed pointer. It stays valid when
    // m_Lines grows, because only the unique_ptr moves, and it lasts until the fixture object is
    // destroyed after TearDown.
    cl_SpokentextAsset* Line(const std::string& id, const std::string& speaker)
    {
        m_Lines.emplace_back(new cl_SpokentextAsset(id));
        m_Lines.back()->SetSpeaker(speaker);
        return m_Lines.back().get();
    }

    // Borrowed from m_Sound and not deleted here.
    cl_SoundMixer* m_Mixer = nullptr;
    bool m_HaveOgg = false;
    std::vector<std::unique_ptr<cl_SpokentextAsset>> m_Lines;
};

} // namespace

TEST_F(SoundMixerTest, PlaybackIdsCallbacksAndAliases)
{
    cl_RecordingMixerCallback callback;
    EXPECT_EQ(m_Mixer->PlaySoundEffect("blip", &callback, CHANNEL_EFFECTS, 1.0f), 1);
    // A failed start returns 0 and uses up no id: the next successful start gets 2, not 3.
    EXPECT_EQ(m_Mixer->PlaySoundEffect("nothing", &callback, CHANNEL_EFFECTS, 1.0f), 0);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Sound Definition 'nothing' not found."), 1);
    int positioned = m_Mixer->PlaySoundEffect("blip", Ogre::Vector3(3, 0, 4), &callback, CHANNEL_EFFECTS, 0.5f);
    EXPECT_EQ(positioned, 2);
    EXPECT_TRUE(m_Mixer->GetPlaybackObject(2)->IsPositioned());
    int silent = m_Mixer->PlaySoundEffect("blip", nullptr, CHANNEL_MENU, 1.0f);
    EXPECT_EQ(silent, 3);

    // Three sounds were started, but the third has no callback, so two end reports are expected.
    // The wait after this one covers the silent sound.
    ASSERT_TRUE(RunUntil([&] { return callback.m_Ends.size() == 2; }));
    RunUntil([&] { return m_Mixer->GetPlaybackCount() == 0; }, 2.0f);
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    EXPECT_EQ(m_Sound->GetSoundPool()->GetPlaybackCount(), 0u);
    // Ids keep rising after playbacks end.
    EXPECT_EQ(m_Mixer->PlaySoundEffect("blip", nullptr, CHANNEL_EFFECTS, 1.0f), 4);

    // Id 1 was valid but has ended, so stopping it returns false, just as for an id that was not
    // handed out.
    EXPECT_FALSE(m_Mixer->StopSoundEffect(1));
    EXPECT_FALSE(m_Mixer->SoftStopSoundEffect(99, 1.0f, FADE_CROSS_TO_END, false));
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "There is no playback with id '99'"), 1);

    int ambience = m_Mixer->PlaySoundEffect("ambience", &callback, CHANNEL_EFFECTS, 1.0f);
    cl_RecordingMixerCallback other;
    // Replacing the callback redirects the end report: at the end of the test the old callback
    // still holds its two earlier reports, and the new one holds the single report for the
    // ambience.
    m_Mixer->SetSoundCallback(ambience, &other);
    // An id without a playback is tolerated here.
    m_Mixer->SetSoundCallback(12345, &other);
    m_Mixer->SetPlaybackAlias("amb", ambience);
    EXPECT_TRUE(m_Mixer->HasPlaybackAlias("amb"));
    EXPECT_EQ(m_Mixer->ResolvePlaybackAlias("amb"), ambience);
    EXPECT_EQ(m_Mixer->ResolvePlaybackAlias("none"), -1);
    // A soft stop without a fade lets the sound run out, so the end is reported as finished, not
    // as stopped. The source files last 3 s, well inside the 6 s limit of the wait.
    EXPECT_TRUE(m_Mixer->SoftStopSoundEffect(ambience, 0.0f, FADE_NONE, false));
    EXPECT_TRUE(RunUntil([&] { return !other.m_Ends.empty(); }, 6.0f));
    EXPECT_EQ(other.m_Ends, (std::vector<std::pair<int, en_PlaybackResult>>{{ambience, PLAYBACK_FINISHED}}));
    EXPECT_EQ(callback.m_Ends.size(), 2u);
}

TEST_F(SoundMixerTest, CallbacksMayStartAndStopPlaybacksInsideAnEndReport)
{
    // Fill the menu channel (four sources) so new sounds must steal, which ends others
    // from inside the end report that is running.
    cl_RecordingMixerCallback callback;
    std::vector<int> started;
    // Bounds the chain. Each report starts two sounds and stops one, which causes further reports,
    // so without a limit it would not settle. The body runs for counter values 0 to 40, that is 41
    // times, and later reports return at once.
    int reentered = 0;
    callback.m_OnFinished = [&](int id, en_PlaybackResult) {
        if (reentered++ > 40)
            return;
        // The mixer call finishes before push_back runs. If starting this sound steals a source
        // and ends another, the nested report adds its own ids first, so the list is not in id
        // order.
        started.push_back(m_Mixer->PlaySoundEffect("ambience", &callback, CHANNEL_MENU, 1.0f));
        started.push_back(m_Mixer->PlaySoundEffect("blip", &callback, CHANNEL_MENU, 1.0f));
        // The front element does not change once the list is filled, so this stop can hit a living
        // playback once at most. Later rounds ask for an id that has already ended.
        if (!started.empty())
            m_Mixer->StopSoundEffect(started.front());
        m_Mixer->StopSoundEffect(id);  // already gone: logged, nothing else
    };
    for (int i = 0; i < 4; ++i)
        started.push_back(m_Mixer->PlaySoundEffect("ambience", &callback, CHANNEL_MENU, 1.0f));
    // This single stop sets off the whole chain of nested reports.
    m_Mixer->StopSoundEffect(started[1]);
    RunUntil([&] { return reentered > 40; }, 3.0f);
    Tick(0.01f, 3);
    EXPECT_GT(reentered, 40);
    // Every started sound either still plays or has reported its end exactly once.
    std::map<int, int> ends;
    for (const auto& e : callback.m_Ends)
        ++ends[e.first];
    for (const auto& e : ends)
        EXPECT_EQ(e.second, 1) << e.first;
    // Accounts for every start: an id is either among the ended ones or still playing. A start
    // that failed with 0, or a playback lost without a report, would break the sum.
    EXPECT_EQ(ends.size() + m_Mixer->GetPlaybackCount(), started.size());
    EXPECT_LE(m_Mixer->GetPlaybackCount(), 4u);
}

TEST_F(SoundMixerTest, MusicFadesOutBeforeASwitchAndLoopingMusicFadesIn)
{
    // The arguments after the name are the fade time in seconds, whether speech may duck the
    // music, and whether it loops.
    m_Mixer->PlayMusic("musicA", 0.0f, true, false);
    cl_PlaybackObject* first = m_Mixer->GetMusicPlayback();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetSource(), 0u);
    // The same name again changes nothing.
    m_Mixer->PlayMusic("musicA", 2.0f, true, false);
    EXPECT_EQ(m_Mixer->GetMusicPlayback(), first);
    Tick(0.1f);
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);

    m_Mixer->PlayMusic("musicB", 2.0f, true, true);
    // The name changes as soon as the request is made, although the old piece is still playing and
    // fading out.
    EXPECT_EQ(m_Mixer->GetCurrentMusicName(), "musicB");
    // A 2 s fade in steps of 0.5 s loses 0.25 per frame. The old playback object stays in place
    // through these three frames.
    const float out[] = {0.75f, 0.5f, 0.25f};
    for (float expected : out) {
        Tick(0.5f);
        EXPECT_NEAR(MusicVolume(), expected, 1e-4);
        EXPECT_EQ(m_Mixer->GetMusicPlayback(), first);
    }
    // The fourth step brings the volume to zero, and the switch happens within that same frame.
    Tick(0.5f);
    cl_PlaybackObject* second = m_Mixer->GetMusicPlayback();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetSource(), 0u);
    EXPECT_TRUE(second->IsLooping());
    // The fade-in takes the same 2 s, starting from zero: the first frame after the switch already
    // gives 0.25 and the fourth reaches full volume.
    const float in[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float expected : in) {
        Tick(0.5f);
        EXPECT_NEAR(MusicVolume(), expected, 1e-4);
    }
    // The music's own gain follows the channel, not only a streamed one's.
    EXPECT_NEAR(Gain(second->GetSource()), 1.0f, 1e-4);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(SoundMixerTest, MusicRestartsWhenLoopingAndAfterTwoMinutesOfSilence)
{
    m_Mixer->PlayMusic("musicA", 0.0f, true, true);
    cl_PlaybackObject* music = m_Mixer->GetMusicPlayback();
    ASSERT_NE(music, nullptr);
    music->Stop();  // a looping music that ends starts again at once
    // The playback is fetched again because the restart happened inside Stop. The pointer taken
    // before it belongs to the ended playback and is not used any more.
    ASSERT_NE(m_Mixer->GetMusicPlayback(), nullptr);
    EXPECT_NE(m_Mixer->GetMusicPlayback()->GetSource(), 0u);

    // The piece is already current, yet the cleared loop flag still takes effect: the Stop that
    // follows leaves no music instead of restarting it.
    m_Mixer->PlayMusic("musicA", 0.0f, true, false);
    m_Mixer->GetMusicPlayback()->Stop();
    EXPECT_EQ(m_Mixer->GetMusicPlayback(), nullptr);
    // 1199 frames of 0.1 s make 119.9 s, just short of the two minutes. Two more frames give 120.1
    // s, which leaves room for rounding in the summed float steps.
    Tick(0.1f, 1199);
    EXPECT_EQ(m_Mixer->GetMusicPlayback(), nullptr);
    Tick(0.1f, 2);
    ASSERT_NE(m_Mixer->GetMusicPlayback(), nullptr);
    EXPECT_EQ(m_Mixer->GetCurrentMusicName(), "musicA");

    // An empty name stops the music for good.
    m_Mixer->PlayMusic("", 0.0f, true, false);
    EXPECT_EQ(m_Mixer->GetMusicPlayback(), nullptr);
    // 130 s is longer than the two-minute wait, so a restart would show here.
    Tick(0.1f, 1300);
    EXPECT_EQ(m_Mixer->GetMusicPlayback(), nullptr);
}

TEST_F(SoundMixerTest, UndefinedMusicIsReportedOnceNotRetriedForEver)
{
    m_Mixer->PlayMusic("artefaktthema_missing", 0.0f, true, true);
    EXPECT_EQ(m_Mixer->GetMusicPlayback(), nullptr);
    // Five minutes of frames cover both ways of retrying: the immediate restart of looping music
    // and the one after two minutes of silence. Neither may log a second error.
    Tick(0.1f, 3000);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Sound Definition 'artefaktthema_missing' not found."), 1);
    EXPECT_EQ(m_Mixer->GetCurrentMusicName(), "artefaktthema_missing");
    // Another piece still plays, and the missing one is not asked for again.
    m_Mixer->PlayMusic("musicA", 0.0f, true, false);
    EXPECT_NE(m_Mixer->GetMusicPlayback(), nullptr);
    // The mixer still knows the name is undefined although another piece has been played since, so
    // the total stays at one error.
    m_Mixer->PlayMusic("artefaktthema_missing", 0.0f, true, false);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 1);
}

TEST_F(SoundMixerTest, StreamedMusicFollowsTheFadeFrameByFrame)
{
    if (!m_HaveOgg)
        GTEST_SKIP() << "sox is needed to make Ogg files";
    m_Mixer->PlayMusic("streamed", 0.0f, true, true);
    auto* stream = dynamic_cast<cl_StreamedPlaybackObject*>(m_Mixer->GetMusicPlayback());
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->IsInitialised());
    m_Mixer->PlayMusic("musicA", 1.0f, true, false);
    // The fade lasts 1 s, so each quarter second takes off 0.25. The gain is read from the
    // stream's own source, which shows that the channel volume reaches it in every frame.
    for (float expected : {0.75f, 0.5f, 0.25f}) {
        Tick(0.25f);
        EXPECT_NEAR(Gain(stream->GetSource()), expected, 1e-4);
    }
    Tick(0.25f);
    // The stream may be gone after the switch, so the old pointer is compared but not
    // dereferenced.
    EXPECT_NE(m_Mixer->GetMusicPlayback(), stream);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(SoundMixerTest, SpeechDucksTheMusicAndEndsPerSpeaker)
{
    m_Mixer->PlayMusic("musicA", 0.0f, true, false);
    cl_RecordingMixerCallback first, second;
    ASSERT_TRUE(m_Mixer->PlaySpokenText(Line("line_anna", "anna"), &first));
    EXPECT_EQ(m_Mixer->GetActiveSpeechLines(), 1);
    // Damping falls by 0.6 per second while someone speaks, so half a second takes the factor from
    // 1.0 to 0.7.
    Tick(0.5f);
    EXPECT_NEAR(m_Mixer->GetCurrentSpeachDampFactor(), 0.7f, 1e-4);
    EXPECT_NEAR(MusicVolume(), 0.7f, 1e-4);

    // A second line of the same speaker ends the first as stopped; the music stays ducked.
    ASSERT_TRUE(m_Mixer->PlaySpokenText(Line("line_bert", "anna"), &second));
    // Speech reports its end with -1 in place of a playback id. The report has arrived by the time
    // the new line's call returns.
    EXPECT_EQ(first.m_Ends, (std::vector<std::pair<int, en_PlaybackResult>>{{-1, PLAYBACK_STOPPED}}));
    EXPECT_EQ(m_Mixer->GetActiveSpeechLines(), 1);
    Tick(0.5f);
    EXPECT_NEAR(m_Mixer->GetCurrentSpeachDampFactor(), 0.4f, 1e-4);
    Tick(0.5f);
    EXPECT_NEAR(m_Mixer->GetCurrentSpeachDampFactor(), 0.3f, 1e-4);  // 0.1 would overshoot
    EXPECT_NEAR(MusicVolume(), 0.3f, 1e-4);

    m_Mixer->StopSpokenText("anna");
    EXPECT_EQ(second.m_Ends, (std::vector<std::pair<int, en_PlaybackResult>>{{-1, PLAYBACK_STOPPED}}));
    EXPECT_EQ(m_Mixer->GetActiveSpeechLines(), 0);
    // The music recovers at 0.3 per second, half the speed at which it was lowered. Each half
    // second adds 0.15, and the last step, 1.05, is capped at 1.0.
    const float up[] = {0.45f, 0.6f, 0.75f, 0.9f, 1.0f};
    for (float expected : up) {
        Tick(0.5f);
        EXPECT_NEAR(m_Mixer->GetCurrentSpeachDampFactor(), expected, 1e-4);
    }
    // Two speakers: the music rises only after the last line ends, even one without callback.
    ASSERT_TRUE(m_Mixer->PlaySpokenText(Line("line_anna", "anna"), nullptr));
    ASSERT_TRUE(m_Mixer->PlaySpokenText(Line("line_bert", "bert"), &first));
    EXPECT_EQ(m_Mixer->GetActiveSpeechLines(), 2);
    EXPECT_NE(m_Mixer->GetSpeechPlayback("anna"), m_Mixer->GetSpeechPlayback("bert"));
    // Two steps of 1 s give 0.4 and then the floor of 0.3. Anna's line lasts 6 s, so it is still
    // running when Bert's is stopped and the factor must not rise yet.
    Tick(1.0f, 2);
    m_Mixer->StopSpokenText("bert");
    Tick(1.0f);
    EXPECT_NEAR(m_Mixer->GetCurrentSpeachDampFactor(), 0.3f, 1e-4);
    m_Mixer->StopSpokenText("anna");
    Tick(1.0f);
    EXPECT_NEAR(m_Mixer->GetCurrentSpeachDampFactor(), 0.6f, 1e-4);
    // Stopping a speaker who has no line is not an error, as the check after it confirms.
    m_Mixer->StopSpokenText("nobody");
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(SoundMixerTest, SpeechWithoutFileOrWithSpeechMuted)
{
    cl_RecordingMixerCallback callback;
    EXPECT_FALSE(m_Mixer->PlaySpokenText(Line("no_such_line", "anna"), &callback));
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "No Speach file 'no_such_line' found"), 1);
    cl_SpokentextAsset* leaf = Line("line_anna", "anna");
    // A leaf id takes precedence over the asset's own id: "line_anna" is in the catalogue, but the
    // lookup uses "anna_0815" and fails.
    leaf->SetLeafId("anna_0815");
    EXPECT_FALSE(m_Mixer->PlaySpokenText(leaf, &callback));
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "No Speach file 'anna_0815' found"), 1);
    EXPECT_EQ(m_Mixer->GetActiveSpeechLines(), 0);

    // With speech volume at zero the line still starts and returns true, but the music keeps its
    // full volume, since lowering it for an inaudible line would leave a gap. One second of frames
    // would otherwise bring the factor down to 0.4.
    m_Config->SetValue("speach", "0");
    m_Mixer->PlayMusic("musicA", 0.0f, true, false);
    ASSERT_TRUE(m_Mixer->PlaySpokenText(Line("line_anna", "anna"), &callback));
    Tick(0.5f, 2);
    EXPECT_FLOAT_EQ(m_Mixer->GetCurrentSpeachDampFactor(), 1.0f);
    EXPECT_FLOAT_EQ(Channel(CHANNEL_SPEECH)->GetVolume(), 0.0f);
    // Music that may not be ducked is not ducked either.
    m_Config->SetValue("speach", "100");
    // The third argument is false here, so an audible line leaves the factor at 1.0.
    m_Mixer->PlayMusic("musicB", 0.0f, false, false);
    ASSERT_TRUE(m_Mixer->PlaySpokenText(Line("line_bert", "bert"), &callback));
    Tick(0.5f, 2);
    EXPECT_FLOAT_EQ(m_Mixer->GetCurrentSpeachDampFactor(), 1.0f);
}

TEST_F(SoundMixerTest, MovieSoundFedFromAWorkerThread)
{
    // The worker does what a movie's audio interface does: start a stream on its first
    // samples, feed it as it decodes, stop it at the end. The main thread meanwhile runs
    // the frame loop and steals speech sources now and then.
    // Every frame sent must reach the OpenAL queue: the worker stops the stream only once the
    // main thread has looked at the queue in a few frames after the last samples were sent.
    // The threads hand over on flags; the yields only vary how they interleave.
    const long SENT = 400 * 1024;
    // Also an upper limit on waiting: if some samples do not arrive, the main thread releases the
    // worker after this many frames and the count check fails instead of the test hanging.
    const int FRAMES_TO_QUEUE = 5;  // every request sent is handled in the next frame
    std::atomic<int> streamId{0};
    std::atomic<bool> fed{false};
    std::atomic<bool> checked{false};
    std::atomic<bool> done{false};
    std::atomic<int> stopped{-1};
    std::atomic<long> queuedFrames{0};
    // The lambda refers to locals of this test, so the thread has to be joined before they go. No
    // fatal assertion stands between here and the join, because an early return would destroy a
    // joinable thread and terminate the program.
    std::thread worker([&] {
        std::vector<float> left(1024), right(1024);
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = std::sin(i * 0.05f);
            right[i] = -left[i];
        }
        // Samples are passed as one array per channel, not interleaved.
        float* data[2] = {left.data(), right.data()};
        // The id is returned at once on this thread, so feeding can begin before the main thread
        // has created the playback.
        int id = m_Mixer->PlayAudioStream(2, 48000, CHANNEL_SPEECH, 1.0f);
        streamId = id;
        for (int block = 0; block < 400; ++block) {
            m_Mixer->FillAudioStream(id, data, 1024);
            if (block % 50 == 0)
                std::this_thread::yield();
        }
        // Set after the last block is handed over, so a frame that begins with this flag seen
        // handles all the samples.
        fed = true;
        while (!checked)
            std::this_thread::yield();
        stopped = m_Mixer->StopAudioStream(id) ? 1 : 0;
        done = true;
    });
    int frames = 0;
    int framesSinceFed = 0;
    while (!done || frames < 3) {
        // Read before the frame, not after it. Otherwise the flag could be set between the update
        // and the check, and a frame that had not seen the last samples would be counted.
        const bool wasFed = fed;
        Tick(0.01f);
        if (streamId > 0 && m_Mixer->GetPlaybackCount() == 1) {
            if (auto* stream = dynamic_cast<cl_ManualPlaybackObject*>(m_Mixer->GetPlaybackObject(streamId)))
                queuedFrames = stream->GetQueuedFrames();
        }
        // The frame counter moves only once feeding is over and the queue is still short of the
        // full amount, because the conditions are evaluated from left to right.
        if (wasFed && (queuedFrames == SENT || ++framesSinceFed >= FRAMES_TO_QUEUE))
            checked = true;
        if (++frames % 20 == 0)
            m_Mixer->PlaySpokenText(Line("line_anna", "anna"), nullptr);
        std::this_thread::yield();
    }
    worker.join();
    // One more frame carries out the worker's stop request before the playback count is checked.
    Tick(0.01f);
    EXPECT_GT(streamId.load(), 0);
    EXPECT_EQ(stopped.load(), 1);
    EXPECT_EQ(queuedFrames.load(), SENT);
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
    EXPECT_FALSE(m_Mixer->StopAudioStream(streamId));
}

TEST_F(SoundMixerTest, MovieSoundOfAStolenStreamIsDroppedWithAWarning)
{
    int id = 0;
    // Joining at once makes the plain int safe to read here, as the thread's write is complete by
    // then.
    std::thread([&] { id = m_Mixer->PlayAudioStream(1, 22050, CHANNEL_MUSIC, 1.0f); }).join();
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);  // carried out by the main thread's next frame
    Tick(0.01f);
    ASSERT_EQ(m_Mixer->GetPlaybackCount(), 1u);
    auto* stream = dynamic_cast<cl_ManualPlaybackObject*>(m_Mixer->GetPlaybackObject(id));
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->GetSource(), 0u);

    m_Mixer->PlayMusic("musicA", 0.0f, true, false);  // the music channel's one source is stolen
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    std::vector<float> samples(4096, 0.25f);
    std::thread([&] {
        float* data[1] = {samples.data()};
        // The stream is already gone, so these samples have nowhere to go. The late feed and the
        // late stop together leave one warning and one error in the log after the next frame.
        m_Mixer->FillAudioStream(id, data, 4096);
        EXPECT_FALSE(m_Mixer->StopAudioStream(id));
    }).join();
    Tick(0.01f);
    EXPECT_EQ(m_Log.Count(LOGTYPE_WARNING, "Stream " + std::to_string(id) + " has stopped unintentionally!"), 1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "There is no playback with id '" + std::to_string(id) + "'"), 1);
}

// The demo game's catalogue and the files the build made: the menu music streams, and
// every effect, the ambience and the spoken lines play without an error.
TEST_F(SoundMixerTest, DemoSoundsPlayWithoutErrors)
{
    const std::string soundDir = std::string(RUVO_BUNDLE_DIR) + "/gamedata/sound";
    if (!std::filesystem::exists(soundDir + "/artefaktthema.ogg"))
        GTEST_SKIP() << "the bundle's sounds were not made";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(soundDir, "FileSystem", "GAMEDATA");
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(std::string(RUVO_SOURCE_DIR) + "/data/gamedata/sounds.xml"));
    ASSERT_TRUE(m_Sound->GetSoundPool()->LoadFromXml(doc.RootElement()));

    m_Mixer->PlayMusic("artefaktthema", 1.0f, true, false);  // as the application starts it
    // 1.5 s of frames is longer than the requested fade of 1 s.
    Tick(0.5f, 3);
    auto* music = dynamic_cast<cl_StreamedPlaybackObject*>(m_Mixer->GetMusicPlayback());
    // Logged errors are printed before the fatal check below, so a missing music playback comes
    // with its cause.
    for (const auto& m : m_Log.lines)
        if (m.second == LOGTYPE_ERROR)
            ADD_FAILURE() << m.first;
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsInitialised());
    cl_RecordingMixerCallback callback;
    const char* effects[] = {"common\\menue_klick_ok", "common\\menue_klick_back", "effects\\door_open",
                             "effects\\pickup", "effects\\candle", "steps\\wood\\left", "steps\\wood\\right",
                             "ambience_drip"};
    for (const char* id : effects)
        EXPECT_GT(m_Mixer->PlaySoundEffect(id, &callback, CHANNEL_EFFECTS, 1.0f), 0) << id;
    int tavern = m_Mixer->PlaySoundEffect("effects\\tavern", &callback, CHANNEL_EFFECTS, 1.0f);
    EXPECT_TRUE(dynamic_cast<cl_MultiFilePlaybackObject*>(m_Mixer->GetPlaybackObject(tavern)));
    cl_SpokentextAsset* line = Line("spokentexts_innkeeper_room", "characters_innkeeper");
    EXPECT_TRUE(m_Mixer->PlaySpokenText(line, &callback));
    Tick(0.05f, 10);
    // The tavern ambience is brought to an end here so that it can report like the others.
    EXPECT_TRUE(m_Mixer->SoftStopSoundEffect(tavern, 0.5f, FADE_CROSS_TO_END, false));
    RunUntil([&] { return callback.m_Ends.size() >= 10; }, 6.0f);
    // Eight effects, the tavern and the spoken line make ten reports.
    EXPECT_EQ(callback.m_Ends.size(), 10u);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
    for (const auto& m : m_Log.lines)
        if (m.second == LOGTYPE_ERROR)
            ADD_FAILURE() << m.first;
    groups.removeResourceLocation(soundDir, "GAMEDATA");
}

// However fast or slow the frames come, a sound ends after its own length of game time: a
// file, a speech line and streamed music.
TEST_F(SoundMixerTest, SoundsEndAfterTheirLengthOfGameTime)
{
    ASSERT_TRUE(m_Sound->IsOnGameClock());
    const float frame = 0.05f;
    // Plays through all frames but the last two of its length and ends within three more.
    auto LastsFor = [&](float seconds, const std::function<bool()>& playing, const char* what) {
        float played = 0.0f;
        for (; played < seconds - 2 * frame; played += frame) {
            Tick(frame);
            ASSERT_TRUE(playing()) << what << " ended after " << played << " s";
        }
        for (; played < seconds + 3 * frame && playing(); played += frame)
            Tick(frame);
        EXPECT_FALSE(playing()) << what << " still plays after " << played << " s";
    };
    const int file = m_Mixer->PlaySoundEffect("musicA", nullptr, CHANNEL_EFFECTS, 1.0f);
    ASSERT_GT(file, 0);
    LastsFor(3.0f, [&] { return m_Mixer->HasPlayback(file); }, "a file");
    ASSERT_TRUE(m_Mixer->PlaySpokenText(Line("line_anna", "anna"), nullptr));
    LastsFor(6.0f, [&] { return m_Mixer->GetActiveSpeechLines() > 0; }, "a speech line");
    if (m_HaveOgg) {
        // Not looping, so the end of the piece leaves no music playback. The restart after two
        // minutes of silence is far outside the time measured.
        m_Mixer->PlayMusic("streamed", 0.0f, true, false);
        ASSERT_NE(m_Mixer->GetMusicPlayback(), nullptr);
        LastsFor(2.0f, [&] { return m_Mixer->GetMusicPlayback() != nullptr; }, "streamed music");
    }
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}
