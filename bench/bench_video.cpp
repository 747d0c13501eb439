// Movies: Theora decoding of a 640x360 clip with stereo sound (the decoder alone, and the
// whole clip path with its worker thread, frame queue and a copy of each frame as the
// game makes into its texture), the YUV to XRGB conversion of one frame, and the game's
// movie player in a GL window.
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>
#include "MovieEncoder.h"
#include "../tests/video/ReferenceYuvConverter.h"
#include "video/player/TheoraAudioInterface.h"
#include "video/player/TheoraDataSource.h"
#include "video/player/TheoraStreamDecoder.h"
#include "video/player/TheoraVideoClip.h"
#include "video/player/TheoraVideoFrame.h"
#include "video/player/TheoraVideoManager.h"
#include "video/player/TheoraYuvConverter.h"

namespace {

const int WIDTH = 640;
const int HEIGHT = 360;
const int STRIDE = 1024;  // the power-of-two stride the game asks for
const int FRAMES = 50;    // two seconds at 25 frames a second

// Two seconds of 640x360 at 25 fps with a 44.1 kHz stereo tone: a moving textured
// picture, so that the decoder has real blocks to decode, not just skips.
const std::vector<unsigned char>& Clip640x360()
{
    static const std::vector<unsigned char> bytes = [] {
        st_MovieParams params;
        params.width = WIDTH;
        params.height = HEIGHT;
        params.frames = FRAMES;
        params.quality = 40;
        params.audioChannels = 2;
        params.audioRate = 44100;
        params.pixel = [](int frame, int x, int y, unsigned char rgb[3]) {
            rgb[0] = static_cast<unsigned char>(x + 3 * frame);
            rgb[1] = static_cast<unsigned char>(2 * y + 5 * frame);
            rgb[2] = static_cast<unsigned char>(((x ^ y) & 0x3F) * 3 + 7 * frame);
        };
        std::vector<unsigned char> out;
        EncodeMovie(params, out);
        return out;
    }();
    return bytes;
}

// Takes the decoded sound and drops it, as a silent game would.
class cl_DiscardingAudio : public TheoraAudioInterface {
public:
    using TheoraAudioInterface::TheoraAudioInterface;
    void insertData(float**, int nSamples) override { m_Samples += nSamples; }
    long m_Samples = 0;
};

class cl_DiscardingAudioFactory : public TheoraAudioInterfaceFactory {
public:
    TheoraAudioInterface* createInstance(TheoraVideoClip* owner, int nChannels, int freq) override
    {
        return new cl_DiscardingAudio(owner, nChannels, freq);
    }
};

} // namespace

// Goal: well above the movie's 25 frames a second. Decoder alone: demultiplexing, Theora
// and Vorbis decoding and the conversion into the frame's rows, on the calling thread.
static void BM_TheoraDecode640x360_Decoder(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = Clip640x360();
    if (bytes.empty()) {
        state.SkipWithError("the clip could not be encoded");
        return;
    }
    TheoraMemoryDataSource source(bytes, "bench.ogv");
    TheoraStreamDecoder decoder(&source);
    std::string error;
    if (!decoder.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    cl_DiscardingAudio audio(nullptr, 2, 44100);
    std::vector<uint32_t> frame(static_cast<size_t>(STRIDE) * HEIGHT);
    std::atomic<bool> cancel{false};
    decoder.reset();
    long frames = 0;
    for (auto _ : state) {
        long number = 0;
        if (!decoder.decodeFrame(frame.data(), STRIDE, number, &audio, cancel)) {
            state.PauseTiming();
            decoder.reset();
            state.ResumeTiming();
            continue;
        }
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TheoraDecode640x360_Decoder)->Unit(benchmark::kMillisecond);

// Whole clip path, one iteration per play-through: the worker decodes ahead into the
// frame queue while this thread takes each due frame, copies it as into the texture,
// releases it and advances the clip's clock.
static void BM_TheoraDecode640x360_ClipPath(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = Clip640x360();
    if (bytes.empty()) {
        state.SkipWithError("the clip could not be encoded");
        return;
    }
    cl_DiscardingAudioFactory audio;
    TheoraVideoManager manager(1);
    manager.setAudioInterfaceFactory(&audio);
    TheoraVideoClip* clip =
        manager.createVideoClip(new TheoraMemoryDataSource(bytes, "bench.ogv"), TH_XRGB, 0, true);
    if (!clip) {
        state.SkipWithError("the clip was refused");
        return;
    }
    std::vector<unsigned char> texture(static_cast<size_t>(STRIDE) * HEIGHT * 4);
    const float frameTime = 1.0f / clip->getFPS();
    long frames = 0;
    bool first = true;
    for (auto _ : state) {
        if (!first) {
            state.PauseTiming();
            clip->restart();
            state.ResumeTiming();
        }
        first = false;
        clip->play();
        for (int shown = 0; shown < FRAMES;) {
            if (TheoraVideoFrame* frame = clip->getNextFrame()) {
                std::memcpy(texture.data(), frame->getBuffer(),
                            static_cast<size_t>(frame->getStride()) * frame->getHeight() * 4);
                clip->popFrame();
                ++shown;
                ++frames;
                continue;
            }
            if (clip->isDone())
                break;
            // The clock moves on only while decoded frames wait, so nothing is skipped
            // and the worker's pace is what is measured.
            if (clip->getNumReadyFrames() > 0)
                manager.update(frameTime);
            else
                std::this_thread::yield();
        }
    }
    manager.destroyVideoClip(clip);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TheoraDecode640x360_ClipPath)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// One 4:2:0 picture of random planes, as the decoder hands them over (bottom-up).
struct st_YuvFrame {
    std::vector<unsigned char> planes[3];
    th_ycbcr_buffer buffer;
    std::vector<uint32_t> out = std::vector<uint32_t>(static_cast<size_t>(STRIDE) * HEIGHT);

    st_YuvFrame()
    {
        std::mt19937 random(42);
        for (int p = 0; p < 3; ++p) {
            const int w = p ? WIDTH / 2 : WIDTH;
            const int h = p ? HEIGHT / 2 : HEIGHT;
            planes[p].resize(static_cast<size_t>(w) * h);
            for (unsigned char& b : planes[p])
                b = static_cast<unsigned char>(random());
            buffer[p].width = w;
            buffer[p].height = h;
            buffer[p].stride = -w;
            buffer[p].data = planes[p].data() + static_cast<size_t>(w) * (h - 1);
        }
    }
};

} // namespace

// Goal: at most 0.2 ms per 640x360 frame (the per-pixel converter took about 1.6 ms).
static void BM_YuvToXrgb640x360(benchmark::State& state)
{
    st_YuvFrame frame;
    const bool reference = state.range(0) == 0;
    for (auto _ : state) {
        if (reference)
            ReferenceYCbCrToXRGB(frame.buffer, 1, 1, 0, 0, WIDTH, HEIGHT, frame.out.data(), STRIDE);
        else
            ConvertYCbCrToXRGB(frame.buffer, 1, 1, 0, 0, WIDTH, HEIGHT, frame.out.data(), STRIDE);
        benchmark::DoNotOptimize(frame.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WIDTH * HEIGHT * 4);
    state.SetLabel(reference ? "per-pixel (before)" : "row-wise");
}
BENCHMARK(BM_YuvToXrgb640x360)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------
// The movie player in the game: a GL window (run under xvfb-run, each benchmark in a process of
// its own: --benchmark_filter=BM_MoviePlayer640x360_Update, then ..._Pace).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <OgreRoot.h>
#include "gamecomponents/cl_VideoPlayer.h"
#include "support/GLTestWorld.h"

namespace {

// The GL window, the bundle's materials, the 640x360 clip as a file in a resource group and
// the player; null (with the reason) when it cannot be had.
struct st_MoviePlayerBench {
    explicit st_MoviePlayerBench(std::string& why)
    {
        if (!GLTestWorld::HasDisplay()) {
            why = "no X display; run under xvfb-run";
            return;
        }
        if (Ogre::Root::getSingletonPtr()) {
            why = "OGRE is in use by another benchmark; run this one alone";
            return;
        }
        char pattern[] = "/tmp/ruvo_bench_movie_XXXXXX";
        folder = ::mkdtemp(pattern);
        const std::vector<unsigned char>& bytes = Clip640x360();
        std::ofstream(folder + "/bench.ogv", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        gl.reset(new GLTestWorld(true));
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("GAMEDATA");
        groups.addResourceLocation(folder, "FileSystem", "GAMEDATA");
        groups.initialiseResourceGroup("GAMEDATA");
        player.reset(new cl_VideoPlayer());
    }
    ~st_MoviePlayerBench()
    {
        player.reset();
        gl.reset();
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    bool Play()
    {
        player->PlayMovie("bench.ogv");
        return player->isPlaying();
    }
    // Waits until the decoder has the next frame or the movie is at its end.
    void WaitForFrame(float frameTime)
    {
        TheoraVideoClip* clip = player->GetClip();
        while (clip && clip->getNumReadyFrames() == 0 && clip->getTimePosition() + frameTime < clip->getDuration())
            std::this_thread::yield();
    }

    std::string folder;
    std::unique_ptr<GLTestWorld> gl;
    std::unique_ptr<cl_VideoPlayer> player;
};

} // namespace

// Goal: under 1 ms of the main thread per shown frame: the player's Update with the copy into
// the texture and its upload. The waits for the decoder are not timed.
static void BM_MoviePlayer640x360_Update(benchmark::State& state)
{
    std::string why;
    st_MoviePlayerBench bench(why);
    if (!why.empty() || !bench.Play()) {
        state.SkipWithError(why.empty() ? "the movie did not play" : why.c_str());
        return;
    }
    const float frameTime = 1.0f / 25.0f;
    long shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!bench.player->isPlaying())
            bench.Play();
        bench.WaitForFrame(frameTime);
        const long before = bench.player->GetFramesShown();
        state.ResumeTiming();
        bench.player->Update(frameTime);
        state.PauseTiming();
        if (bench.player->GetFramesShown() > before)
            ++shown;
        state.ResumeTiming();
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_MoviePlayer640x360_Update)->Unit(benchmark::kMicrosecond)->Iterations(500);

// Goal: the decoder keeps at least 4x real time inside the game: whole play-throughs in which
// the clock moves on as soon as the next frame is decoded; "x_realtime" is movie seconds per
// second of wall time.
static void BM_MoviePlayer640x360_Pace(benchmark::State& state)
{
    std::string why;
    st_MoviePlayerBench bench(why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const float frameTime = 1.0f / 25.0f;
    double movieSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool playing = bench.Play();
        state.ResumeTiming();
        if (!playing) {
            state.SkipWithError("the movie did not play");
            return;
        }
        movieSeconds += bench.player->GetClip()->getDuration();
        while (bench.player->isPlaying()) {
            bench.WaitForFrame(frameTime);
            bench.player->Update(frameTime);
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(movieSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoviePlayer640x360_Pace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
