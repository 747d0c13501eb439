/*
 * Gives movie tests their input and a way to see what playback produced. Encode makes a movie in
 * memory, RewritePages can damage or drop its Ogg pages, and CreateClip hands the bytes to a video
 * manager. Sound that reaches a clip is counted in an AudioRecord, which the factory keeps after
 * the interface is gone, while WaitFor and PixelAt serve to check progress and pictures.
 */
#pragma once
// Shared helpers of the movie tests: encoded movies, a log recorder and an
// audio interface that records what reaches it.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include "MovieEncoder.h"
#include "common/Logger.h"
#include "support/CapturingLogger.h"
#include "video/player/TheoraAudioInterface.h"
#include "video/player/TheoraDataSource.h"
#include "video/player/TheoraVideoClip.h"
#include "video/player/TheoraVideoManager.h"

namespace movietest {

// What one clip's audio interface received; outlives the interface.
struct AudioRecord {
    // Guards the counters while an interface writes them; a test that reads them during playback
    // has to hold it too.
    std::mutex mutex;
    int channels = 0;
    int rate = 0;
    long samples = 0;
    int blocks = 0;
    bool badBlock = false;
    int destroyed = 0;
    long insertsAfterDestroy = 0;
};

class RecordingAudio : public TheoraAudioInterface {
public:
    RecordingAudio(TheoraVideoClip* clip, int channels, int rate, AudioRecord* record)
        : TheoraAudioInterface(clip, channels, rate), m_Record(record)
    {
    }
    void insertData(float** data, int nSamples) override
    {
        std::lock_guard<std::mutex> lock(m_Record->mutex);
        if (m_Record->destroyed)
            ++m_Record->insertsAfterDestroy;
        ++m_Record->blocks;
        // Counts samples per channel: a stereo block of 100 adds 100, not 200.
        m_Record->samples += nSamples;
        for (int c = 0; c < m_NumChannels; ++c)
            for (int i = 0; i < nSamples; ++i)
                if (!(data[c][i] >= -1.01f && data[c][i] <= 1.01f))
                    m_Record->badBlock = true;
    }
    void destroy() override
    {
        std::lock_guard<std::mutex> lock(m_Record->mutex);
        ++m_Record->destroyed;
    }

private:
    AudioRecord* m_Record;
};

class RecordingAudioFactory : public TheoraAudioInterfaceFactory {
public:
    TheoraAudioInterface* createInstance(TheoraVideoClip* owner, int nChannels, int freq) override
    {
        // Each record has its own allocation, so the pointer given to the interface stays valid
        // when the vector grows. The factory must outlive the interfaces it made.
        records.emplace_back(new AudioRecord);
        AudioRecord* r = records.back().get();
        r->channels = nChannels;
        r->rate = freq;
        return new RecordingAudio(owner, nChannels, freq, r);
    }
    std::vector<std::unique_ptr<AudioRecord>> records;
};

inline std::vector<unsigned char> Encode(const st_MovieParams& params)
{
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_TRUE(EncodeMovie(params, bytes, &error)) << error;
    return bytes;
}

// Rewrites an Ogg file page by page; edit may change a page's body (the
// checksum is renewed) and returns false to leave the page out.
inline std::vector<unsigned char> RewritePages(const std::vector<unsigned char>& in,
                                               const std::function<bool(ogg_page&)>& edit)
{
    std::vector<unsigned char> out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(in.size()));
    std::copy(in.begin(), in.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(in.size()));
    ogg_page page;
    // The whole input is already in the buffer, so 0 means the end. A negative result, bytes that
    // form no page, ends the loop as well.
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!edit(page))
            continue;
        ogg_page_checksum_set(&page);
        // The page points into the sync state's memory, which the next pageout may reuse, so it is
        // copied now.
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_sync_clear(&sync);
    return out;
}

inline TheoraVideoClip* CreateClip(TheoraVideoManager& manager, const std::vector<unsigned char>& bytes,
                                   int precached = 0, bool power2 = true)
{
    return manager.createVideoClip(new TheoraMemoryDataSource(bytes, "test.ogv"), TH_XRGB, precached, power2);
}

// Waits (bounded) until cond holds.
inline bool WaitFor(const std::function<bool()>& cond, double seconds = 10.0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so it runs at least once and a success during
    // the last sleep still counts.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Unpacks 0xXXRRGGBB.
struct Rgb {
    int r, g, b;
};
inline Rgb PixelAt(const TheoraVideoFrame* frame, int x, int y)
{
    // Rows are a stride apart, which can be more than the picture's width. The word 0x00FF8000
    // unpacks to 255, 128, 0.
    uint32_t p = frame->getPixels()[y * frame->getStride() + x];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

} // namespace movietest
