/*
 * Plays generated movies through the clip interface and checks what a caller sees: colours, row
 * stride, frame timing, restart, duration and sound. A movie is encoded from parameters and made
 * into a clip, whose frames a worker decodes ahead of time while manager updates advance the
 * clock. Since the two run independently, tests wait for ready frames before they rely on one, and
 * pop frames after use to make room for more. Loops that play to the end have a bounded number of
 * updates. The last test plays the intro movie from the bundle instead of a generated one.
 */
#include "MovieTestSupport.h"

using namespace movietest;

namespace {

// Four flat quadrants, so chroma subsampling cannot blur the sampled points.
const unsigned char QUADRANT[4][3] = {
    {200, 40, 40},   // top left
    {40, 180, 60},   // top right
    {50, 60, 210},   // bottom left
    {230, 230, 230}, // bottom right
};

// Describes a movie whose frames all show the same four flat colours, so a sampled point has a
// known value whatever the frame.
st_MovieParams QuadrantParams(en_MoviePixelFormat format)
{
    st_MovieParams params;
    params.width = 100; // not a multiple of 16: the picture is cropped from a larger frame
    params.height = 60;
    params.frames = 3;
    // The highest Theora quality keeps the coding loss small enough for the colour tolerances in
    // the test.
    params.quality = 63;
    params.pixelFormat = format;
    params.pixel = [](int, int x, int y, unsigned char rgb[3]) {
        // The right half adds 1 and the lower half adds 2, which matches the order of QUADRANT:
        // (90, 8) gives 1, (10, 52) gives 2 and (90, 52) gives 3.
        int q = (x >= 50 ? 1 : 0) + (y >= 30 ? 2 : 0);
        std::copy(QUADRANT[q], QUADRANT[q] + 3, rgb);
    };
    return params;
}

class MovieClipTest : public ::testing::Test {
protected:
    // Stands before the manager so that it is built first and destroyed last; messages logged
    // while the manager starts or shuts down are then captured too.
    cl_CapturingLogger logger;
    TheoraVideoManager manager{1};
};

struct FormatCase {
    en_MoviePixelFormat format;
    // Shown in failure messages and also used for the test name, which picks the characters at 0,
    // 2 and 4; a new entry must keep the form of "4:2:0".
    const char* name;
};

class PixelFormatTest : public MovieClipTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PixelFormatTest, DecodesKnownColoursIntoXrgbRows)
{
    TheoraVideoClip* clip = CreateClip(manager, Encode(QuadrantParams(GetParam().format)));
    ASSERT_NE(clip, nullptr) << logger.All();
    EXPECT_EQ(clip->getWidth(), 100);
    EXPECT_EQ(clip->getHeight(), 60);
    // The width of 100 is rounded up to the next power of two, while the width itself stays 100.
    EXPECT_EQ(clip->getStride(), 128);

    clip->play();
    // Frame 0 is due at time 0, so no update is needed, only the worker's first result.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() > 0; }));
    TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 0);
    EXPECT_EQ(frame->getStride(), 128);
    EXPECT_EQ(frame->getHeight(), 60);

    // One point well inside each quadrant, in the order of QUADRANT and away from the borders at x
    // 50 and y 30, where neighbouring colours could mix.
    const int points[4][2] = {{10, 8}, {90, 8}, {10, 52}, {90, 52}};
    for (int q = 0; q < 4; ++q) {
        Rgb c = PixelAt(frame, points[q][0], points[q][1]);
        EXPECT_NEAR(c.r, QUADRANT[q][0], 10) << GetParam().name << " quadrant " << q;
        EXPECT_NEAR(c.g, QUADRANT[q][1], 10) << GetParam().name << " quadrant " << q;
        EXPECT_NEAR(c.b, QUADRANT[q][2], 10) << GetParam().name << " quadrant " << q;
    }
    // The corners prove orientation and cropping; the unused X byte is opaque.
    Rgb topLeft = PixelAt(frame, 0, 0), bottomRight = PixelAt(frame, 99, 59);
    EXPECT_NEAR(topLeft.r, QUADRANT[0][0], 16);
    EXPECT_NEAR(bottomRight.b, QUADRANT[3][2], 16);
    EXPECT_EQ(frame->getPixels()[0] >> 24, 0xFFu);
    clip->popFrame();
    manager.destroyVideoClip(clip);
    EXPECT_EQ(logger.Count(LOGTYPE_ERROR), 0) << logger.All();
}

// GoogleTest allows no colons in test names, so the generator keeps just the digits: "4:2:0"
// becomes PF420.
INSTANTIATE_TEST_SUITE_P(Formats, PixelFormatTest,
                         ::testing::Values(FormatCase{MOVIE_PF_420, "4:2:0"}, FormatCase{MOVIE_PF_422, "4:2:2"},
                                           FormatCase{MOVIE_PF_444, "4:4:4"}),
                         [](const auto& info) { return std::string("PF") + info.param.name[0] + info.param.name[2] + info.param.name[4]; });

TEST_F(MovieClipTest, StrideIsTheWidthUnlessPowerOfTwoIsAsked)
{
    // The same movie has a stride of 128 when a power of two is asked for; here the rows are
    // packed without padding.
    TheoraVideoClip* clip = CreateClip(manager, Encode(QuadrantParams(MOVIE_PF_420)), 0, false);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getStride(), 100);
    manager.destroyVideoClip(clip);
}

TEST_F(MovieClipTest, FramesAreReturnedOnlyWhenDue)
{
    st_MovieParams params;
    params.fpsNumerator = 10;
    params.frames = 10;
    TheoraVideoClip* clip = CreateClip(manager, Encode(params));
    ASSERT_NE(clip, nullptr);
    // 10 frames at 10 per second, so frame n is due at n / 10 s; the steps below count on this.
    EXPECT_FLOAT_EQ(clip->getDuration(), 1.0f);

    // Nothing is due before the clip plays... and the clock stands still.
    manager.update(0.5f);
    EXPECT_FLOAT_EQ(clip->getTimePosition(), 0.0f);

    clip->play();
    // Six ready frames cover numbers 0 to 5. The jump to frame 4 below then depends on the clock
    // alone and not on the worker's speed.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() >= 6; }));
    TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 0);
    clip->popFrame();

    manager.update(0.05f); // frame 1 is due at 0.1 s
    EXPECT_EQ(clip->getNextFrame(), nullptr);
    manager.update(0.05f);
    frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 1);
    EXPECT_FLOAT_EQ(frame->getTimeToDisplay(), 0.1f);
    clip->popFrame();

    // A late caller gets the latest due frame; the ones passed over are dropped.
    manager.update(0.35f);
    // The clock stands at 0.1 + 0.35 = 0.45 s: frame 4 was due at 0.4 and frame 5 is not due until
    // 0.5, so frames 2 and 3 are passed over.
    frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 4);
    clip->popFrame();

    // The clock stops at the end.
    for (int i = 0; i < 20; ++i)
        manager.update(0.1f);
    // The loop added 2 s to a clock at 0.45 s, so a position equal to the duration of 1 s shows
    // that it was held at the end.
    EXPECT_FLOAT_EQ(clip->getTimePosition(), clip->getDuration());
    EXPECT_TRUE(clip->isDone());
    manager.destroyVideoClip(clip);
}

TEST_F(MovieClipTest, RestartGoesBackToTheFirstFrame)
{
    st_MovieParams params;
    params.fpsNumerator = 10;
    params.frames = 8;
    TheoraVideoClip* clip = CreateClip(manager, Encode(params), 3);
    ASSERT_NE(clip, nullptr);
    clip->play();
    // Play to the end, consuming frames as they come.
    for (int i = 0; i < 2000 && !clip->isDone(); ++i) {
        manager.update(0.01f);
        if (clip->getNextFrame())
            clip->popFrame();
        std::this_thread::yield();
    }
    ASSERT_TRUE(clip->isDone());

    // Restarting clears the finished state and the clip goes on playing without another call to
    // play().
    clip->restart();
    EXPECT_FLOAT_EQ(clip->getTimePosition(), 0.0f);
    EXPECT_FALSE(clip->isDone());
    EXPECT_TRUE(clip->isPlaying());
    // Frames decoded before the restart must not count here: number 0 with display time 0 can only
    // come from a new pass over the movie.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() > 0; }));
    TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 0);
    EXPECT_FLOAT_EQ(frame->getTimeToDisplay(), 0.0f);
    clip->popFrame();
    // Waits for frame 1 before moving the clock, or the request after the update could find
    // nothing decoded yet.
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() > 0; }));
    // The clip was created with a queue of three frames, and a restart must not let it grow.
    EXPECT_EQ(clip->getNumReadyFrames() <= 3, true);
    manager.update(0.1f);
    frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 1);
    manager.destroyVideoClip(clip);
}

TEST_F(MovieClipTest, DurationFollowsFrameCountAndRate)
{
    // The expected length is frames * fpsDen / fpsNum: 60 * 1001 / 30000 = 2.002 s. A single frame
    // at 25 per second still lasts 0.04 s, so the last frame's own display time is counted.
    struct Case {
        int fpsNum, fpsDen, frames;
        float seconds;
    } cases[] = {{25, 1, 30, 1.2f}, {10, 1, 7, 0.7f}, {30000, 1001, 60, 2.002f}, {25, 1, 1, 0.04f}};
    for (const Case& c : cases) {
        st_MovieParams params;
        params.width = 32;
        params.height = 32;
        params.fpsNumerator = c.fpsNum;
        params.fpsDenominator = c.fpsDen;
        params.frames = c.frames;
        TheoraVideoClip* clip = CreateClip(manager, Encode(params));
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->getDuration(), c.seconds, 1e-4) << c.frames << " frames at " << c.fpsNum;
        EXPECT_NEAR(clip->getFPS(), static_cast<double>(c.fpsNum) / c.fpsDen, 1e-3);
        manager.destroyVideoClip(clip);
    }
}

struct AudioCase {
    int channels;
    int rate;
};

class MovieAudioTest : public MovieClipTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(MovieAudioTest, EverySampleReachesTheAudioInterface)
{
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    st_MovieParams params;
    params.frames = 20;
    params.audioChannels = GetParam().channels;
    params.audioRate = GetParam().rate;
    TheoraVideoClip* clip = CreateClip(manager, Encode(params));
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(factory.records.size(), 1u);
    AudioRecord& record = *factory.records[0];
    EXPECT_EQ(record.channels, GetParam().channels);
    EXPECT_EQ(record.rate, GetParam().rate);
    // The interface has to lead back to the very clip it was made for.
    EXPECT_EQ(clip->getAudioInterface()->getClip(), clip);

    clip->play();
    for (int i = 0; i < 4000 && !clip->isDone(); ++i) {
        manager.update(0.01f);
        if (clip->getNextFrame())
            clip->popFrame();
        std::this_thread::yield();
    }
    ASSERT_TRUE(clip->isDone());
    // The last sound pages follow the last pictures: keep taking frames so the
    // worker reads on to the end of the file.
    const long expected = MovieAudioSamples(params);
    EXPECT_TRUE(WaitFor([&] {
        if (clip->getNextFrame())
            clip->popFrame();
        // The worker may be adding samples at this moment, so the count is read under the record's
        // lock.
        std::lock_guard<std::mutex> lock(record.mutex);
        return record.samples >= expected;
    }));
    // Destroying the clip first ends the delivery of sound, so the record can then be read without
    // its lock.
    manager.destroyVideoClip(clip);
    // The wait above accepts any count from expected upwards; this exact check catches samples
    // delivered twice.
    EXPECT_EQ(record.samples, expected);
    EXPECT_GT(record.blocks, 1);
    EXPECT_FALSE(record.badBlock);
    EXPECT_EQ(record.destroyed, 1);
    EXPECT_EQ(record.insertsAfterDestroy, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MovieAudioTest,
                         ::testing::Values(AudioCase{1, 22050}, AudioCase{2, 44100}, AudioCase{4, 48000}));

TEST_F(MovieClipTest, MovieWithoutSoundMakesNoAudioInterface)
{
    // A factory is set on purpose: its empty record list shows that it is not even asked when the
    // movie has no sound stream.
    RecordingAudioFactory factory;
    manager.setAudioInterfaceFactory(&factory);
    TheoraVideoClip* clip = CreateClip(manager, Encode(st_MovieParams()));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(factory.records.empty());
    EXPECT_EQ(clip->getAudioInterface(), nullptr);
    manager.destroyVideoClip(clip);
}

TEST_F(MovieClipTest, SoundIsDecodedWithoutAFactoryButGoesNowhere)
{
    st_MovieParams params;
    params.audioChannels = 2;
    params.frames = 5;
    TheoraVideoClip* clip = CreateClip(manager, Encode(params));
    ASSERT_NE(clip, nullptr);
    clip->play();
    // Nobody receives the sound here, yet it must not hold up the pictures: the clip still has to
    // reach its end.
    for (int i = 0; i < 4000 && !clip->isDone(); ++i) {
        manager.update(0.01f);
        if (clip->getNextFrame())
            clip->popFrame();
        std::this_thread::yield();
    }
    EXPECT_TRUE(clip->isDone());
    manager.destroyVideoClip(clip);
}

TEST_F(MovieClipTest, OneWorkerServesSeveralClips)
{
    st_MovieParams params;
    params.fpsNumerator = 10;
    params.frames = 6;
    // Each queue holds two of the six frames, so the worker cannot finish one clip before it turns
    // to the other.
    TheoraVideoClip* a = CreateClip(manager, Encode(params), 2);
    TheoraVideoClip* b = CreateClip(manager, Encode(params), 2);
    ASSERT_TRUE(a && b);
    a->play();
    b->play();
    // -1 stands for no frame seen, since frame numbers start at 0.
    long seenA = -1, seenB = -1;
    // Takes at most one due frame from each clip and notes its number; both the loop and the final
    // wait use it, so the queues keep moving.
    auto take = [&] {
        if (TheoraVideoFrame* f = a->getNextFrame()) {
            seenA = f->getFrameNumber();
            a->popFrame();
        }
        if (TheoraVideoFrame* f = b->getNextFrame()) {
            seenB = f->getFrameNumber();
            b->popFrame();
        }
    };
    // The clips' clock reaches their ends in a known number of updates; the worker may be
    // behind then, and the last frames are taken as it delivers them.
    for (int i = 0; i < 4000 && !(a->isDone() && b->isDone()); ++i) {
        manager.update(0.005f);
        take();
        std::this_thread::yield();
    }
    EXPECT_TRUE(a->isDone() && b->isDone());
    EXPECT_TRUE(WaitFor([&] {
        take();
        // The last of six frames is number 5, and both clips must deliver theirs.
        return seenA == 5 && seenB == 5;
    })) << seenA << " " << seenB;
    manager.destroyVideoClip(a);
    manager.destroyVideoClip(b);
}

} // namespace

namespace {

// The demo movie the build puts into the bundle's game data.
TEST(DemoMovie, IntroInTheBundlePlaysWithSound)
{
    // There is no fixture here, so the order of these locals matters: the manager is destroyed
    // first, while the factory and the logger still exist.
    cl_CapturingLogger logger;
    RecordingAudioFactory factory;
    TheoraVideoManager manager(1);
    manager.setAudioInterfaceFactory(&factory);
    TheoraVideoClip* clip = manager.createVideoClip(
        new TheoraFileDataSource(std::string(RUVO_BUNDLE_DIR) + "/gamedata/video/intro.ogv"), TH_XRGB, 0, true);
    ASSERT_NE(clip, nullptr) << logger.All();
    EXPECT_EQ(clip->getWidth(), 320);
    EXPECT_EQ(clip->getHeight(), 180);
    // 320 is rounded up to the next power of two, as asked for by the last argument.
    EXPECT_EQ(clip->getStride(), 512);
    EXPECT_NEAR(clip->getDuration(), 4.0f, 1e-4);
    ASSERT_EQ(factory.records.size(), 1u);
    EXPECT_EQ(factory.records[0]->channels, 2);
    EXPECT_EQ(factory.records[0]->rate, 44100);
    clip->play();
    ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() > 0; }));
    TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    // Colour bars: grey at the left edge, blue at the right.
    Rgb left = PixelAt(frame, 20, 90), right = PixelAt(frame, 300, 90);
    // Near-equal red and blue stand for grey; the tolerance leaves room for coding loss.
    EXPECT_NEAR(left.r, 192, 16);
    EXPECT_NEAR(left.b, 192, 16);
    EXPECT_LT(right.r, 40);
    EXPECT_GT(right.b, 150);
    manager.destroyVideoClip(clip);
}

} // namespace
