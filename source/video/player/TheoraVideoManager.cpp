/*
 * Owns the movie clips and the threads that decode them. createVideoClip() opens a clip and adds
 * it to m_Clips, where the workers look for one that needs a frame, mark it with m_Assigned and
 * decode it outside the manager's lock. update() advances the clocks and writes out the messages
 * that the clips have queued. A clip may be deleted only once no worker has it assigned, so
 * destruction sets its cancel flag and then waits.
 */
#include "video/player/TheoraVideoManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "common/Logger.h"
#include "video/player/TheoraAudioInterface.h"
#include "video/player/TheoraDataSource.h"
#include "video/player/TheoraStreamDecoder.h"
#include "video/player/TheoraVideoClip.h"

namespace {

void DefaultLog(const std::string& message)
{
    RuvoLogMessage(LOGTYPE_INFO, __FILE__, __LINE__, "TheoraVideoManager", message);
}

// Atomic, so the function can be replaced while another thread is logging.
std::atomic<TheoraLogFunction> g_LogFunction{&DefaultLog};

} // namespace

// Null restores the default function, so log() has a valid target to call.
void TheoraVideoManager::setLogFunction(TheoraLogFunction function)
{
    g_LogFunction.store(function ? function : &DefaultLog);
}

void TheoraVideoManager::log(const std::string& message)
{
    g_LogFunction.load()(message);
}

// Zero or a negative count still starts one worker, since without any no frame would ever be
// decoded.
TheoraVideoManager::TheoraVideoManager(int numWorkerThreads)
{
    const int count = numWorkerThreads > 0 ? numWorkerThreads : 1;
    for (int i = 0; i < count; ++i)
        m_Workers.emplace_back(&TheoraVideoManager::workerLoop, this);
}

TheoraVideoManager::~TheoraVideoManager()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
        // A worker deep in decodeFrame() sees this flag at its next packet, which keeps the joins
        // below short.
        for (TheoraVideoClip* clip : m_Clips)
            clip->m_Cancel = true;
    }
    m_WorkAvailable.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
    // The clips are deleted after the joins, because until then a worker could still be decoding
    // one of them.
    for (TheoraVideoClip* clip : m_Clips) {
        flushLogs(clip);
        delete clip;
    }
    m_Clips.clear();
}

TheoraVideoClip* TheoraVideoManager::createVideoClip(TheoraDataSource* source, TheoraOutputMode outputMode,
                                                     int numPrecachedOverride, bool usePower2Stride)
{
    if (!source) {
        LOG_ERROR("cannot create a movie clip without a data source");
        return nullptr;
    }
    const std::string name = source->repr();
    // The clip owns the source from here on, also when it is refused.
    TheoraVideoClip* clip = new TheoraVideoClip(this, source, numPrecachedOverride, usePower2Stride);
    if (outputMode != TH_XRGB) {
        LOG_ERROR("cannot play the movie \"%s\": unsupported output mode %i", name.c_str(),
                  static_cast<int>(outputMode));
        delete clip;
        return nullptr;
    }
    std::string error;
    if (!clip->open(error)) {
        // The messages live in the clip, so they must be written out before it is deleted.
        flushLogs(clip);
        LOG_ERROR("cannot play the movie \"%s\": %s", name.c_str(), error.c_str());
        delete clip;
        return nullptr;
    }
    flushLogs(clip);
    // The audio interface is attached before the clip enters m_Clips, so no worker can be reading
    // m_Audio while it is set. The clip's destructor deletes it.
    if (clip->m_Decoder->hasAudio() && m_AudioFactory)
        clip->m_Audio = m_AudioFactory->createInstance(clip, clip->m_Decoder->getAudioChannels(),
                                                       clip->m_Decoder->getAudioRate());
    log(string_format("movie \"%s\": %ix%i at %.3f frames per second, %s", name.c_str(), clip->getWidth(),
                      clip->getHeight(), clip->getFPS(),
                      clip->m_Decoder->hasAudio() ? "with sound" : "without sound"));
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // From here on workers can pick the clip, so its setup has to be complete.
        m_Clips.push_back(clip);
    }
    wakeWorkers();
    return clip;
}

void TheoraVideoManager::destroyVideoClip(TheoraVideoClip* clip)
{
    if (!clip)
        return;
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        auto it = std::find(m_Clips.begin(), m_Clips.end(), clip);
        if (it == m_Clips.end()) {
            LOG_ERROR("destroyVideoClip: the clip does not belong to this manager");
            return;
        }
        // Once the clip is off the list no worker can choose it anew, which leaves at most the one
        // that already has it. The wait below gives up the mutex, as that worker needs it to clear
        // m_Assigned.
        m_Clips.erase(it);
        clip->m_Cancel = true;
        // The worker may be decoding this clip right now; it checks the
        // cancel flag between packets.
        m_ClipReleased.wait(lock, [clip] { return !clip->m_Assigned; });
    }
    flushLogs(clip);
    delete clip;
}

void TheoraVideoManager::update(float dt)
{
    std::vector<TheoraVideoClip*> clips;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Working on a copy keeps the manager's mutex free for the workers while the clips are
        // updated and their messages logged.
        clips = m_Clips;
    }
    // Clips are destroyed only on this thread, so the copy stays valid.
    for (TheoraVideoClip* clip : clips) {
        clip->update(dt);
        flushLogs(clip);
    }
    wakeWorkers();
}

// Information goes through the replaceable log function, while other types go straight to the
// logger with their own severity.
void TheoraVideoManager::flushLogs(TheoraVideoClip* clip)
{
    for (const TheoraVideoClip::st_PendingLog& entry : clip->takeLogs()) {
        if (entry.type == LOGTYPE_INFO)
            log(entry.message);
        else
            RuvoLogMessage(entry.type, __FILE__, __LINE__, "TheoraVideoClip", entry.message);
    }
}

// The mutex is held while choosing a clip and released while waiting or decoding.
void TheoraVideoManager::workerLoop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stop) {
        TheoraVideoClip* chosen = nullptr;
        const size_t count = m_Clips.size();
        // Round robin, so one clip cannot starve the others.
        for (size_t i = 0; i < count && !chosen; ++i) {
            // With three clips and m_NextClip at 2, the order is 2, 0, 1. If clip 0 is chosen, i
            // is 1 and the next search starts at (2 + 1 + 1) % 3 = 1. An empty list skips the
            // loop, so there is no division by zero.
            TheoraVideoClip* clip = m_Clips[(m_NextClip + i) % count];
            if (!clip->m_Assigned && clip->needsDecoding()) {
                chosen = clip;
                m_NextClip = (m_NextClip + i + 1) % count;
            }
        }
        if (!chosen) {
            // Woken by new work; the timeout only guards against a missed wake-up.
            m_WorkAvailable.wait_for(lock, std::chrono::milliseconds(20));
            continue;
        }
        // Set before the mutex is released, so that other workers pass the clip over and
        // destroyVideoClip() waits for it.
        chosen->m_Assigned = true;
        lock.unlock();
        chosen->decodeStep();
        lock.lock();
        chosen->m_Assigned = false;
        // Wakes a destroyVideoClip() call that may be waiting for this clip.
        m_ClipReleased.notify_all();
    }
}
