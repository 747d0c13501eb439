// Feeds arbitrary bytes to the movie decoder through a memory data source:
// header parsing, duration scan, demultiplexing, Theora and Vorbis decoding and
// the worker hand-over must survive any input and always end.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "video/player/TheoraAudioInterface.h"
#include "video/player/TheoraDataSource.h"
#include "video/player/TheoraStreamDecoder.h"
#include "video/player/TheoraVideoClip.h"
#include "video/player/TheoraVideoManager.h"

namespace {

class NullAudio : public TheoraAudioInterface {
public:
    using TheoraAudioInterface::TheoraAudioInterface;
    void insertData(float** data, int nSamples) override
    {
        // Touch the first and last sample of every channel.
        volatile float sink = 0.0f;
        for (int c = 0; c < m_NumChannels && nSamples > 0; ++c)
            sink = sink + data[c][0] + data[c][nSamples - 1];
    }
};

class NullAudioFactory : public TheoraAudioInterfaceFactory {
public:
    TheoraAudioInterface* createInstance(TheoraVideoClip* owner, int nChannels, int freq) override
    {
        return new NullAudio(owner, nChannels, freq);
    }
};

void Quiet(const std::string&) {}

} // namespace

// The decoder on its own, synchronously: every picture and sound packet.
void DecodeAll(const uint8_t* data, size_t size)
{
    TheoraMemoryDataSource source(data, size, "fuzz.ogv");
    TheoraStreamDecoder decoder(&source);
    std::string error;
    if (!decoder.open(error))
        return;
    decoder.scanDuration();
    NullAudio audio(nullptr, decoder.getAudioChannels(), decoder.getAudioRate());
    TheoraAudioInterface* sound = decoder.hasAudio() ? &audio : nullptr;
    const int stride = decoder.getWidth() + 3;
    std::vector<uint32_t> pixels(static_cast<size_t>(stride) * decoder.getHeight());
    std::atomic<bool> cancel{false};
    for (int pass = 0; pass < 2; ++pass) {
        decoder.reset();
        long frame = 0;
        for (int i = 0; i < 500 && decoder.decodeFrame(pixels.data(), stride, frame, sound, cancel); ++i) {
        }
        decoder.takeProblems();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodeAll(data, size);

    // The same bytes through the manager and its worker thread.
    static NullAudioFactory factory;
    TheoraVideoManager::setLogFunction(&Quiet);
    TheoraVideoManager manager(1);
    manager.setAudioInterfaceFactory(&factory);
    TheoraVideoClip* clip = manager.createVideoClip(new TheoraMemoryDataSource(data, size, "fuzz.ogv"), TH_XRGB, 2, true);
    if (!clip)
        return 0;
    clip->play();
    // Big clock steps, so the decoder runs through the whole input; bounded in
    // wall time so a slow input cannot stall the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!clip->isDone() && std::chrono::steady_clock::now() < deadline) {
        manager.update(0.5f);
        if (TheoraVideoFrame* frame = clip->getNextFrame()) {
            volatile unsigned char sink = frame->getBuffer()[0];
            (void)sink;
            clip->popFrame();
        }
        std::this_thread::yield();
    }
    if (size % 2)
        clip->restart();
    manager.destroyVideoClip(clip);
    return 0;
}
