#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TheoraAudioInterfaceFactory;
class TheoraDataSource;
class TheoraVideoClip;

// The only output mode: 32-bit 0xXXRRGGBB pixels (Ogre PF_X8R8G8B8). The value
// is the one callers pass.
enum TheoraOutputMode {
    TH_XRGB = 5,
};

typedef void (*TheoraLogFunction)(const std::string& message);

// Owns the clips and the worker threads that decode them. All calls belong to
// one thread (the game's main thread); update also hands on the messages the
// workers collected, so logging stays on that thread.
class TheoraVideoManager {
public:
    explicit TheoraVideoManager(int numWorkerThreads = 1);
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // Not owned; applies to clips created afterwards.
    void setAudioInterfaceFactory(TheoraAudioInterfaceFactory* factory) { m_AudioFactory = factory; }
    TheoraAudioInterfaceFactory* getAudioInterfaceFactory() const { return m_AudioFactory; }

    // Receiver of the manager's informational messages (default: the engine
    // log). Errors about unusable movies always go to the engine log.
    static void setLogFunction(TheoraLogFunction function);
    static void log(const std::string& message);

    // Takes ownership of source in every case. Returns null (with a logged
    // error) when the source holds no playable Theora stream. numPrecachedOverride
    // bounds the frame queue (0: the default of 8); usePower2Stride rounds the
    // row length up to a power of two.
    TheoraVideoClip* createVideoClip(TheoraDataSource* source, TheoraOutputMode outputMode = TH_XRGB,
                                     int numPrecachedOverride = 0, bool usePower2Stride = false);
    // Stops the clip's decoding, waits for the worker to let go of it and
    // deletes it with its source and audio interface.
    void destroyVideoClip(TheoraVideoClip* clip);

    // Advances every clip's clock by dt seconds.
    void update(float dt);

    int getNumWorkerThreads() const { return static_cast<int>(m_Workers.size()); }

private:
    friend class TheoraVideoClip;
    void workerLoop();
    void wakeWorkers() { m_WorkAvailable.notify_all(); }
    void flushLogs(TheoraVideoClip* clip);

    TheoraAudioInterfaceFactory* m_AudioFactory = nullptr;
    std::vector<std::thread> m_Workers;

    // Guards m_Clips, m_Stop and each clip's m_Assigned.
    std::mutex m_Mutex;
    std::condition_variable m_WorkAvailable;
    std::condition_variable m_ClipReleased;
    std::vector<TheoraVideoClip*> m_Clips;
    size_t m_NextClip = 0;
    bool m_Stop = false;
};
