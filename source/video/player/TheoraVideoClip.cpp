/*
 * Plays one movie as a queue of decoded frames measured against a clock. Worker threads call
 * decodeStep() to fill m_Ready, while the playing side advances m_Time with update(), takes the
 * due picture with getNextFrame() and releases it with popFrame(). Used frames move to m_Free, so
 * their buffers are recycled instead of allocated anew. m_Mutex guards the queues, the clock and
 * the flags, but is not held during decoding. A restart is therefore only requested here and
 * carried out by the next decodeStep(), with m_Generation exposing frames from before it.
 */
#include "video/player/TheoraVideoClip.h"

#include <limits>

#include "common/Logger.h"
#include "video/player/TheoraAudioInterface.h"
#include "video/player/TheoraDataSource.h"
#include "video/player/TheoraStreamDecoder.h"
#include "video/player/TheoraVideoManager.h"

namespace {

const int DEFAULT_PRECACHED_FRAMES = 8;

// Returns the smallest power of two that is not below value: 640 gives 1024, 512 stays 512, and
// zero or less gives 1.
int NextPowerOfTwo(int value)
{
    int p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

} // namespace

TheoraVideoClip::TheoraVideoClip(TheoraVideoManager* manager, TheoraDataSource* source, int numPrecached,
                                 bool power2Stride)
    : m_Manager(manager),
      m_Source(source),
      m_NumPrecached(numPrecached > 0 ? numPrecached : DEFAULT_PRECACHED_FRAMES),
      m_Power2Stride(power2Stride)
{
    m_Name = m_Source ? m_Source->repr() : std::string();
}

TheoraVideoClip::~TheoraVideoClip()
{
    if (m_Audio) {
        m_Audio->destroy();
        delete m_Audio;
        m_Audio = nullptr;
    }
    // The decoder holds a raw pointer to the source, so it has to go first.
    m_Decoder.reset();
    m_Source.reset();
}

bool TheoraVideoClip::open(std::string& error)
{
    if (!m_Source) {
        error = "no data source";
        return false;
    }
    m_Decoder = std::make_unique<TheoraStreamDecoder>(m_Source.get());
    bool ok = m_Decoder->open(error);
    // Problems are queued before the result is checked, so that the manager can log them for a
    // refused movie too.
    for (const std::string& p : m_Decoder->takeProblems())
        queueLog(LOGTYPE_WARNING, p);
    if (!ok)
        return false;
    m_Width = m_Decoder->getWidth();
    m_Height = m_Decoder->getHeight();
    m_Stride = m_Power2Stride ? NextPowerOfTwo(m_Width) : m_Width;
    m_FPS = static_cast<float>(m_Decoder->getFPS());
    m_ScannedDuration = static_cast<float>(m_Decoder->scanDuration());
    return true;
}

// The caller must hold m_Mutex. The decoded end counts only when it is known and earlier than the
// scanned length: a scan of 10.0 s with decoding ending at 8.5 s gives 8.5, but an end at 10.2 s
// still gives 10.0.
float TheoraVideoClip::durationLocked() const
{
    if (m_DecodedEnd >= 0.0f && (m_ScannedDuration < 0.0f || m_DecodedEnd < m_ScannedDuration))
        return m_DecodedEnd;
    if (m_ScannedDuration >= 0.0f)
        return m_ScannedDuration;
    // Not known until the decoding gets to the end.
    return std::numeric_limits<float>::max();
}

float TheoraVideoClip::getDuration()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return durationLocked();
}

float TheoraVideoClip::getTimePosition()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Time;
}

bool TheoraVideoClip::isDone()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Time >= durationLocked();
}

bool TheoraVideoClip::isPlaying()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Playing;
}

int TheoraVideoClip::getNumReadyFrames()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return static_cast<int>(m_Ready.size());
}

// The caller must hold m_Mutex and have checked that m_Ready is not empty. Clearing m_AtStart
// makes a following restart() do real work.
void TheoraVideoClip::dropFrontLocked()
{
    m_Free.push_back(std::move(m_Ready.front()));
    m_Ready.pop_front();
    m_AtStart = false;
}

// Returns the frame due at the current time, or null if none is. The clip keeps ownership, and the
// same frame comes back until it is popped or overtaken, after which its buffer may be decoded
// into again.
TheoraVideoFrame* TheoraVideoClip::getNextFrame()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    bool dropped = false;
    // Skip frames whose successor is already due: the clock is past them.
    while (m_Ready.size() >= 2 && m_Ready[1]->m_TimeToDisplay <= m_Time) {
        dropFrontLocked();
        dropped = true;
    }
    if (dropped)
        m_Manager->wakeWorkers();
    if (m_Ready.empty() || m_Ready.front()->m_TimeToDisplay > m_Time)
        return nullptr;
    return m_Ready.front().get();
}

void TheoraVideoClip::popFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Ready.empty())
            return;
        dropFrontLocked();
    }
    m_Manager->wakeWorkers();
}

void TheoraVideoClip::play()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Playing = true;
    }
    m_Manager->wakeWorkers();
}

void TheoraVideoClip::restart()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Nothing shown or consumed yet: the decoded frames are the right ones.
        if (m_AtStart)
            return;
        // A worker may be inside decodeStep() at this moment. The new generation makes it discard
        // its frame, and the pending flag makes the next step rewind the decoder.
        ++m_Generation;
        m_RestartPending = true;
        m_Time = 0.0f;
        m_AtStart = true;
        while (!m_Ready.empty()) {
            m_Free.push_back(std::move(m_Ready.front()));
            m_Ready.pop_front();
        }
    }
    m_Manager->wakeWorkers();
}

void TheoraVideoClip::update(float dt)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Playing || dt <= 0.0f)
        return;
    // The clock stops at the duration, which is what lets isDone() become true.
    m_Time = std::min(m_Time + dt, durationLocked());
    m_AtStart = false;
}

bool TheoraVideoClip::needsDecoding()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Playing || m_Cancel.load())
        return false;
    // A pending restart needs a step even if the old run had reached its end.
    return m_RestartPending || (!m_EndOfStream && static_cast<int>(m_Ready.size()) < m_NumPrecached);
}

// Decodes one frame in three phases: take the state under the lock, decode without it, publish
// under it again. The decoder itself has no lock, so two threads must not run this for the same
// clip; workerLoop() ensures that with m_Assigned.
void TheoraVideoClip::decodeStep()
{
    bool reset;
    unsigned generation;
    std::unique_ptr<TheoraVideoFrame> frame;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        reset = m_RestartPending;
        m_RestartPending = false;
        if (reset) {
            // The old run's end is forgotten, or decoding would stay stopped and the duration
            // could remain shortened.
            m_EndOfStream = false;
            m_DecodedEnd = -1.0f;
        }
        generation = m_Generation;
        if (!m_Free.empty()) {
            frame = std::move(m_Free.back());
            m_Free.pop_back();
        }
    }
    if (!frame)
        frame = std::make_unique<TheoraVideoFrame>(m_Width, m_Height, m_Stride);
    if (reset)
        m_Decoder->reset();

    long frameNumber = 0;
    bool decoded = m_Decoder->decodeFrame(reinterpret_cast<uint32_t*>(frame->getBuffer()), m_Stride, frameNumber,
                                          m_Audio, m_Cancel);
    std::vector<std::string> problems = m_Decoder->takeProblems();

    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const std::string& p : problems)
        m_Logs.push_back({LOGTYPE_WARNING, "movie \"" + m_Name + "\": " + p});
    if (generation != m_Generation || m_Cancel.load()) {
        // Restarted or destroyed meanwhile: this frame belongs to the old run.
        m_Free.push_back(std::move(frame));
        return;
    }
    if (decoded) {
        frame->m_FrameNumber = frameNumber;
        // At 25 frames per second, frame 50 is due at 2.0 s.
        frame->m_TimeToDisplay = static_cast<float>(frameNumber / static_cast<double>(m_FPS));
        m_Ready.push_back(std::move(frame));
        return;
    }
    m_Free.push_back(std::move(frame));
    m_EndOfStream = true;
    // The end is one period after the last frame starts: with last frame 249 at 25 frames per
    // second it is 250 / 25 = 10.0 s.
    m_DecodedEnd = static_cast<float>((m_Decoder->getLastFrameNumber() + 1) / static_cast<double>(m_FPS));
    // The duration may just have become shorter than the time already reached, so the clock is
    // pulled back to it.
    m_Time = std::min(m_Time, durationLocked());
    // The margin of a millisecond keeps float rounding from being reported as an early end.
    if (m_ScannedDuration >= 0.0f && m_DecodedEnd + 0.001f < m_ScannedDuration)
        m_Logs.push_back({LOGTYPE_WARNING, string_format("movie \"%s\" ends early, at %.2f s of %.2f s", m_Name.c_str(),
                                                         m_DecodedEnd, m_ScannedDuration)});
}

void TheoraVideoClip::queueLog(int type, const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Logs.push_back({type, "movie \"" + m_Name + "\": " + message});
}

// Swapping empties the queue in one short locked step, and the caller can then log without holding
// the clip's mutex.
std::vector<TheoraVideoClip::st_PendingLog> TheoraVideoClip::takeLogs()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<st_PendingLog> logs;
    logs.swap(m_Logs);
    return logs;
}
