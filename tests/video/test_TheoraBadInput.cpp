/*
 * Feeds broken, truncated and unsupported movies to the player and checks that it either refuses
 * them or plays what is there and still ends. Many inputs are derived from a good encoded movie by
 * cutting its bytes, scrambling them or rewriting single Ogg pages, so they differ from a playable
 * file in a known way. Refusal shows as a null clip, while damaged but playable clips are driven
 * by a bounded loop of clock updates. The remaining tests end clips and managers while the worker
 * is decoding or idle.
 */
#include <random>

#include "MovieTestSupport.h"

using namespace movietest;

namespace {

const int AUDIO_SERIAL = 0x52560002; // the generator's Vorbis stream

class MovieBadInputTest : public ::testing::Test {
protected:
    cl_CapturingLogger logger;

    static std::vector<unsigned char> GoodMovie()
    {
        st_MovieParams params;
        params.frames = 40;
        params.audioChannels = 2;
        return Encode(params);
    }

    // Plays a clip with a bounded number of updates; true when it reported its end.
    static bool PlaysToItsEnd(TheoraVideoManager& manager, TheoraVideoClip* clip)
    {
        clip->play();
        // The bound allows 80 s of movie time, against about 2 s for the longest movie played
        // here, so running out of updates means the clip never reported its end.
        for (int i = 0; i < 4000 && !clip->isDone(); ++i) {
            manager.update(0.02f);
            // Taking frames makes room in the clip's queue, so the worker can go on decoding.
            if (clip->getNextFrame())
                clip->popFrame();
            std::this_thread::yield();
        }
        return clip->isDone();
    }
};

TEST_F(MovieBadInputTest, UnplayableSourcesAreRefusedWithAnError)
{
    const std::vector<unsigned char> good = GoodMovie();
    // The fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<unsigned char> garbage(20000);
    for (unsigned char& b : garbage)
        b = static_cast<unsigned char>(random());

    // Each source is built by a function, so it comes into being only when its case runs. The
    // lambdas hold references to good and garbage, which must outlive the loop below.
    struct Case {
        const char* name;
        std::function<TheoraDataSource*()> source;
    } cases[] = {
        {"missing file", [] { return new TheoraFileDataSource("/nonexistent/ruvo/intro.ogv"); }},
        {"empty", [] { return new TheoraMemoryDataSource(nullptr, 0); }},
        {"not ogg", [&] { return new TheoraMemoryDataSource(garbage); }},
        {"cut inside the headers",
         [&] { return new TheoraMemoryDataSource(std::vector<unsigned char>(good.begin(), good.begin() + 300)); }},
        {"sound only",
         [&] {
             return new TheoraMemoryDataSource(
                 RewritePages(good, [](ogg_page& p) { return ogg_page_serialno(&p) == AUDIO_SERIAL; }));
         }},
        {"reserved pixel format",
         [&] {
             // The mask clears both format bits and 1 << 3 writes the value 1, which Theora
             // reserves: a byte of 0xD8 becomes 0xC8. The checks before it leave the sound stream
             // and the later pages alone.
             return new TheoraMemoryDataSource(RewritePages(good, [](ogg_page& p) {
                 // Identification header: the pixel format is bits 4..3 of byte 41.
                 if (ogg_page_bos(&p) && p.body_len > 41 && p.body[0] == 0x80)
                     p.body[41] = static_cast<unsigned char>((p.body[41] & ~0x18) | (1 << 3));
                 return true;
             }));
         }},
    };
    for (const Case& c : cases) {
        TheoraVideoManager manager(1);
        // The logger is shared by all cases, so each one compares with the count before it rather
        // than with zero.
        const int errorsBefore = logger.Count(LOGTYPE_ERROR);
        TheoraVideoClip* clip = manager.createVideoClip(c.source(), TH_XRGB, 0, true);
        EXPECT_EQ(clip, nullptr) << c.name;
        EXPECT_GT(logger.Count(LOGTYPE_ERROR), errorsBefore) << c.name;
        if (clip)
            manager.destroyVideoClip(clip);
    }
}

TEST_F(MovieBadInputTest, RefusalsSayWhy)
{
    const std::vector<unsigned char> good = GoodMovie();
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
    } cases[] = {
        {"reserved pixel format", RewritePages(good, [](ogg_page& p) {
             // Identification header: the pixel format is bits 4..3 of byte 41.
             if (ogg_page_bos(&p) && p.body_len > 41 && p.body[0] == 0x80)
                 p.body[41] = static_cast<unsigned char>((p.body[41] & ~0x18) | (1 << 3));
             return true;
         }), "unsupported pixel format"},
        {"sound only", RewritePages(good, [](ogg_page& p) { return ogg_page_serialno(&p) == AUDIO_SERIAL; }),
         "no Theora video stream"},
        {"empty", {}, "empty"},
        {"cut inside the headers", std::vector<unsigned char>(good.begin(), good.begin() + 3000),
         "ends inside the Theora headers"},
    };
    for (const Case& c : cases) {
        TheoraVideoManager manager(1);
        EXPECT_EQ(CreateClip(manager, c.bytes), nullptr) << c.name;
        EXPECT_NE(logger.All().find(c.reason), std::string::npos) << c.name << "\n" << logger.All();
    }
}

TEST_F(MovieBadInputTest, UnknownOutputModeIsRefused)
{
    TheoraVideoManager manager(1);
    // The value 1 is cast in because it has to be a mode the player does not accept; the movie
    // itself is good, so the mode is the only reason for refusal.
    TheoraVideoClip* clip = manager.createVideoClip(new TheoraMemoryDataSource(GoodMovie()),
                                                    static_cast<TheoraOutputMode>(1), 0, true);
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(logger.Count(LOGTYPE_ERROR), 1);
    // Comes after the error count is checked, so whatever a null source logs does not matter to
    // it.
    EXPECT_EQ(manager.createVideoClip(nullptr), nullptr);
}

TEST_F(MovieBadInputTest, DamagedDataEndsTheClipEarly)
{
    const std::vector<unsigned char> good = GoodMovie();
    std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
    // The first third stays intact so that a clip can still be created; after it one byte in 97 is
    // replaced. With 30000 bytes the hits fall at 10000, 10097, 10194 and so on.
    std::vector<unsigned char> scrambled = good;
    std::mt19937 random(3);
    for (size_t i = scrambled.size() / 3; i < scrambled.size(); i += 97)
        scrambled[i] = static_cast<unsigned char>(random());
    // Valid pages whose video packets are noise.
    int page = 0;
    // The counter runs over the pages of both streams together. The first six pass unchanged,
    // which keeps the start of the movie readable; after them only pages outside the sound stream
    // get a noise body, of the same length as before.
    std::vector<unsigned char> noisyPackets = RewritePages(good, [&page, &random](ogg_page& p) {
        if (++page > 6 && ogg_page_serialno(&p) != AUDIO_SERIAL)
            for (long i = 0; i < p.body_len; ++i)
                p.body[i] = static_cast<unsigned char>(random());
        return true;
    });

    struct Case {
        const char* name;
        const std::vector<unsigned char>* bytes;
    } cases[] = {{"truncated", &truncated}, {"scrambled", &scrambled}, {"noisy packets", &noisyPackets}};
    for (const Case& c : cases) {
        // Declared before the manager so that it is destroyed after it, as the manager holds a
        // pointer to the factory.
        RecordingAudioFactory factory;
        TheoraVideoManager manager(1);
        manager.setAudioInterfaceFactory(&factory);
        TheoraVideoClip* clip = CreateClip(manager, *c.bytes);
        ASSERT_NE(clip, nullptr) << c.name << "\n" << logger.All();
        // The undamaged movie has 40 frames and lasts 1.6 s; damage may shorten that but not
        // lengthen it.
        EXPECT_LE(clip->getDuration(), 1.6f + 1e-4f) << c.name;
        EXPECT_TRUE(PlaysToItsEnd(manager, clip)) << c.name;
        EXPECT_GE(clip->getTimePosition(), clip->getDuration()) << c.name;
        manager.destroyVideoClip(clip);
        // Damaged sound headers drop the sound; an interface that was made is destroyed.
        for (const auto& record : factory.records)
            EXPECT_EQ(record->destroyed, 1) << c.name;
    }
    // Counted over the three cases together, so no single case has to warn.
    EXPECT_GT(logger.Count(LOGTYPE_WARNING), 0) << logger.All();
}

TEST_F(MovieBadInputTest, TruncatedMovieReportsTheShorterLength)
{
    st_MovieParams params;
    params.width = 160;
    params.height = 120;
    params.frames = 50;
    params.fpsNumerator = 25;
    params.quality = 63;
    std::vector<unsigned char> good = Encode(params);
    // Drop the last pages of the video: the file still looks whole, but ends early.
    std::vector<unsigned char> cut(good.begin(), good.begin() + good.size() * 2 / 3);
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = CreateClip(manager, cut);
    ASSERT_NE(clip, nullptr);
    // Read before playing, because the length may still shrink when decoding meets the real end of
    // the data.
    const float announced = clip->getDuration();
    EXPECT_GT(announced, 0.0f);
    // The whole movie would last 50 / 25 = 2 s.
    EXPECT_LT(announced, 2.0f);
    ASSERT_TRUE(PlaysToItsEnd(manager, clip));
    EXPECT_LE(clip->getDuration(), announced);
    EXPECT_GT(clip->getDuration(), 0.0f);
    manager.destroyVideoClip(clip);
}

TEST_F(MovieBadInputTest, DestroyingWhileDecodingStopsTheWorkerPromptly)
{
    // A long, large movie keeps the worker busy; destruction must not wait for it.
    st_MovieParams params;
    params.width = 320;
    params.height = 240;
    params.frames = 100;
    params.audioChannels = 2;
    const std::vector<unsigned char> bytes = Encode(params);

    RecordingAudioFactory factory;
    {
        // The inner scope ends the manager before the records are checked, while the factory
        // outside it lives on.
        TheoraVideoManager manager(1);
        manager.setAudioInterfaceFactory(&factory);
        TheoraVideoClip* clip = CreateClip(manager, bytes, 64);
        ASSERT_NE(clip, nullptr);
        clip->play();
        // A ready frame proves that the worker has begun on this clip, so the destruction really
        // comes in the middle of its work: the queue is asked to hold 64 frames and the movie has
        // 100.
        ASSERT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() > 0; }));
        manager.destroyVideoClip(clip);
        // The interface must be gone as soon as the call returns, not at some later update.
        EXPECT_EQ(factory.records[0]->destroyed, 1);

        // The manager's destructor ends its worker and deletes clips still alive.
        TheoraVideoClip* second = CreateClip(manager, bytes, 64);
        ASSERT_NE(second, nullptr);
        second->play();
        ASSERT_TRUE(WaitFor([&] { return second->getNumReadyFrames() > 0; }));
    }
    // The worker has ended with the manager, so the records are read without their lock.
    ASSERT_EQ(factory.records.size(), 2u);
    EXPECT_EQ(factory.records[1]->destroyed, 1);
    EXPECT_EQ(factory.records[1]->insertsAfterDestroy, 0);
}

TEST_F(MovieBadInputTest, ManagerWithoutClipsEndsItsWorkers)
{
    // Without clips the workers have nothing to do, so the destructor at the end of each pass has
    // to stop idle threads, and the update has to cope with an empty clip list.
    for (int threads : {1, 3}) {
        TheoraVideoManager manager(threads);
        EXPECT_EQ(manager.getNumWorkerThreads(), threads);
        manager.update(0.1f);
    }
}

} // namespace
