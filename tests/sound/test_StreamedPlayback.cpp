/*
 * Plays real Ogg files through the music channel and checks the streaming object against OpenAL
 * itself: queue length, source state, gain and whether buffer ids still exist. Each test starts a
 * stream with PlaySoundObject, which gives it a source and the first queue fill, and then either
 * stops the source by hand or lets time pass. Channel updates refill the queue, and the callback
 * records how playback ended. Where an end result matters, the tests look for exactly one result
 * per playback, and for none while a stream still has sound to play or has failed to open.
 */
#include <gtest/gtest.h>
#include "SoundTestSupport.h"
#include "sound/StreamedPlaybackObject.h"

using namespace soundtest;

namespace {

class StreamedPlaybackTest : public cl_SoundSystemFixture {
protected:
    // The base fixture has to run first because its folder receives the files. GTEST_SKIP returns
    // from SetUp and gtest then leaves out the test body, so without sox neither the files nor the
    // sound system are set up.
    void SetUp() override
    {
        cl_SoundSystemFixture::SetUp();
        if (!HaveSox())
            GTEST_SKIP() << "sox is needed to make Ogg files";
        // 1 s of stereo 44.1 kHz is 176,400 bytes: two buffer fills. 30 s fill the queue four times.
        ASSERT_TRUE(WriteSineOgg(m_Folder.File("short.ogg"), 1.0f));
        ASSERT_TRUE(WriteSineOgg(m_Folder.File("long.ogg"), 30.0f));
        ASSERT_TRUE(WriteSineOgg(m_Folder.File("mid.ogg"), 9.0f));
        // This file exists but has no Ogg header, so opening it fails in the decoder, while
        // gone.ogg fails earlier at the file lookup.
        WriteBytes(m_Folder.File("broken.ogg"), std::vector<char>(5000, 'x'));
        StartSound(cl_Sound::SOUNDCLOCK_GAME);
    }
    cl_SoundChannel* Music() { return Channel(CHANNEL_MUSIC); }
};

} // namespace

TEST_F(StreamedPlaybackTest, ShortStreamQueuesWhatItHasAndEndsAfterDraining)
{
    cl_StreamedPlaybackObject stream("short.ogg");
    cl_RecordingCallback callback;
    Music()->PlaySoundObject(&stream, true, &callback);
    // The id is kept in a local because the stream gives 0 once it has ended, and the reservation
    // check below still needs the old id.
    ALuint source = stream.GetSource();
    ASSERT_NE(source, 0u);
    EXPECT_TRUE(stream.IsInitialised());
    EXPECT_EQ(Queued(source), 2);
    EXPECT_EQ(State(source), AL_PLAYING);
    EXPECT_EQ(m_Log.Count(LOGTYPE_INFO, "Playing ogg stream short.ogg"), 1);

    // A second init while playing is refused and changes nothing.
    EXPECT_FALSE(stream.InitStream());
    EXPECT_EQ(m_Log.Count(LOGTYPE_WARNING, "Tried to init a stream that already is playing."), 1);
    EXPECT_EQ(Queued(source), 2);

    // The limit of 4 leaves ample room for one second of sound.
    ASSERT_TRUE(RunUntil([&] { return !callback.m_Results.empty(); }, 4.0f));
    EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_FINISHED});
    EXPECT_EQ(stream.GetSource(), 0u);
    EXPECT_FALSE(stream.HasDecoder());
    EXPECT_EQ(Music()->GetReservation(source), nullptr);
    EXPECT_EQ(m_Log.Count(LOGTYPE_INFO, "Plaback of stream 'short.ogg' finished"), 1);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(StreamedPlaybackTest, StarvedSourceRestartsAndLoopingWrapsWithoutEnd)
{
    struct { const char* file; bool loop; } cases[] = {{"long.ogg", false}, {"short.ogg", true}};
    for (const auto& c : cases) {
        cl_StreamedPlaybackObject stream(c.file);
        // Looping is set before play, so the first fill can already wrap round to the start of the
        // file.
        stream.SetLooping(c.loop);
        cl_RecordingCallback callback;
        Music()->PlaySoundObject(&stream, true, &callback);
        ALuint source = stream.GetSource();
        ASSERT_NE(source, 0u) << c.file;
        // The looping short file wraps to fill every buffer; the long one fills them too.
        EXPECT_EQ(Queued(source), cl_StreamedPlaybackObject::BUFFER_COUNT) << c.file;
        // Starting from AL_TRUE makes the check fail if the query writes nothing. The source's own
        // looping must stay off: OpenAL doesn't mark the queued buffers of a looping source as
        // processed, so they could not be refilled. The stream loops by decoding from the start
        // again.
        ALint looping = AL_TRUE;
        alGetSourcei(source, AL_LOOPING, &looping);
        EXPECT_EQ(looping, AL_FALSE) << c.file;

        // Starve it: a stopped source has processed every buffer.
        for (int round = 0; round < 3; ++round) {
            // Queuing new buffers does not restart a stopped source, so Update must both refill
            // and play again. The first fill and these three rounds use the four queue fills
            // counted in SetUp for the 30 s file.
            alSourceStop(source);
            Music()->Update(0.016f);
            EXPECT_EQ(State(source), AL_PLAYING) << c.file << " round " << round;
            EXPECT_EQ(Queued(source), cl_StreamedPlaybackObject::BUFFER_COUNT) << c.file << " round " << round;
        }
        EXPECT_TRUE(callback.m_Results.empty()) << c.file;
        stream.Stop();
        EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_STOPPED}) << c.file;
    }
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(StreamedPlaybackTest, StarvedAtTheEndOfTheDataStillPlaysItsLastBuffers)
{
    // 9 s: the first refill after starving reaches the end of the data part of the way.
    cl_StreamedPlaybackObject stream("mid.ogg");
    cl_RecordingCallback callback;
    Music()->PlaySoundObject(&stream, true, &callback);
    ALuint source = stream.GetSource();
    ASSERT_NE(source, 0u);
    // By the count in SetUp a full queue is at most about 7.5 s (30 / 4), so at least about 1.5 s
    // of the 9 s is left for this refill, which is too little to fill every buffer again.
    alSourceStop(source);
    Music()->Update(0.016f);
    // Reaching the end of the data is not the end of playback: the finish may be reported only
    // after the queued buffers have played out.
    EXPECT_TRUE(callback.m_Results.empty());
    EXPECT_GT(Queued(source), 0);
    EXPECT_LT(Queued(source), cl_StreamedPlaybackObject::BUFFER_COUNT);
    EXPECT_EQ(State(source), AL_PLAYING);
    stream.Stop();
    EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_STOPPED});
}

TEST_F(StreamedPlaybackTest, StopFreesEverythingAndPlayStartsOver)
{
    cl_StreamedPlaybackObject stream("long.ogg");
    cl_RecordingCallback callback;
    Music()->PlaySoundObject(&stream, true, &callback);
    ALuint source = stream.GetSource();
    ASSERT_NE(source, 0u);
    // The ids are copied before Stop so that OpenAL can be asked about them after the stream has
    // let them go.
    std::vector<ALuint> buffers(stream.GetBuffers(), stream.GetBuffers() + cl_StreamedPlaybackObject::BUFFER_COUNT);
    for (ALuint b : buffers)
        EXPECT_TRUE(alIsBuffer(b));

    stream.Stop();
    EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_STOPPED});
    EXPECT_FALSE(stream.IsInitialised());
    EXPECT_FALSE(stream.HasDecoder());
    // OpenAL refuses to delete a buffer that is still queued on a source, so the queue must be
    // emptied before the buffers are freed.
    EXPECT_EQ(Queued(source), 0);
    for (ALuint b : buffers)
        EXPECT_FALSE(alIsBuffer(b));

    Music()->PlaySoundObject(&stream, true, &callback);
    EXPECT_TRUE(stream.IsInitialised());
    EXPECT_EQ(Queued(stream.GetSource()), cl_StreamedPlaybackObject::BUFFER_COUNT);
    EXPECT_EQ(m_Log.Count(LOGTYPE_INFO, "Playing ogg stream long.ogg"), 2);

    // A stolen source ends the stream as stopped, with its buffers freed.
    cl_StreamedPlaybackObject thief("short.ogg");
    Music()->PlaySoundObject(&thief, true, nullptr);
    // One result comes from the Stop above and one from the theft, as the same callback served
    // both playbacks.
    EXPECT_EQ(callback.m_Results.size(), 2u);
    EXPECT_FALSE(stream.HasDecoder());
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(StreamedPlaybackTest, GainFollowsTheChannelEveryFrame)
{
    cl_StreamedPlaybackObject stream("long.ogg");
    Music()->PlaySoundObject(&stream, true, nullptr);
    stream.SetVolume(0.5f);
    for (float volume : {1.0f, 0.6f, 0.2f}) {
        Music()->SetVolume(volume);
        Music()->Update(0.016f);
        // The gain is the object's volume times the channel's, for example 0.5 * 0.6 = 0.3. It is
        // read after an Update.
        EXPECT_NEAR(Gain(stream.GetSource()), 0.5f * volume, 1e-5);
    }
}

TEST_F(StreamedPlaybackTest, MissingOrDamagedFileStaysSilentUntilStopped)
{
    struct { const char* file; const char* error; } cases[] = {
        {"gone.ogg", "Unable to open file 'gone.ogg'. File not found."},
        {"broken.ogg", "Could not open Ogg stream. "}};
    for (const auto& c : cases) {
        cl_StreamedPlaybackObject stream(c.file);
        cl_RecordingCallback callback;
        EXPECT_NO_THROW(Music()->PlaySoundObject(&stream, true, &callback));
        // The log runs on through both cases, but each text belongs to one file only, so the count
        // stays at 1.
        EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, c.error), 1) << c.file;
        // A failed open still leaves the object holding a source, and it gives no result during
        // updates. The caller gets its one result from Stop.
        EXPECT_NE(stream.GetSource(), 0u) << c.file;
        EXPECT_FALSE(stream.IsInitialised()) << c.file;
        for (int i = 0; i < 5; ++i)
            Music()->Update(0.016f);
        EXPECT_TRUE(callback.m_Results.empty()) << c.file;
        stream.Stop();
        EXPECT_EQ(callback.m_Results, std::vector<en_PlaybackResult>{PLAYBACK_STOPPED}) << c.file;
    }
}
