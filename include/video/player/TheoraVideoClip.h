#pragma once
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "video/player/TheoraVideoFrame.h"

class TheoraDataSource;
class TheoraAudioInterface;
class TheoraStreamDecoder;
class TheoraVideoManager;

// One movie: its decoder, a bounded queue of decoded frames with presentation
// times and its own clock. Made and destroyed only by TheoraVideoManager; its
// public calls belong to the thread that drives the manager, the decoding is
// done on the manager's worker thread.
class TheoraVideoClip {
public:
    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }
    // Pixels per row of every frame.
    int getStride() const { return m_Stride; }
    float getFPS() const { return m_FPS; }
    std::string getName() const { return m_Name; }
    int getNumPrecachedFrames() const { return m_NumPrecached; }

    // Length in seconds. A stream that ends before its announced length (cut
    // off or damaged) shortens it to what could be decoded.
    float getDuration();
    // The clip's clock, from 0 to getDuration().
    float getTimePosition();
    // True when the stream is decoded to its end and the clock has reached it.
    bool isDone();
    bool isPlaying();

    // The oldest decoded frame when the clock has reached its time, else null.
    // Frames the clock has already passed over are dropped.
    TheoraVideoFrame* getNextFrame();
    // Releases the frame getNextFrame returned.
    void popFrame();
    int getNumReadyFrames();

    // Starts the clock (and the decoding).
    void play();
    // Back to the first frame at time 0; the playing state is kept.
    void restart();

    TheoraAudioInterface* getAudioInterface() const { return m_Audio; }

private:
    friend class TheoraVideoManager;

    TheoraVideoClip(TheoraVideoManager* manager, TheoraDataSource* source, int numPrecached, bool power2Stride);
    ~TheoraVideoClip();
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    bool open(std::string& error);
    void update(float dt);

    // Worker side.
    bool needsDecoding();
    void decodeStep();

    struct st_PendingLog {
        int type;
        std::string message;
    };
    void queueLog(int type, const std::string& message);
    std::vector<st_PendingLog> takeLogs();
    float durationLocked() const;
    void dropFrontLocked();

    TheoraVideoManager* m_Manager;
    std::unique_ptr<TheoraDataSource> m_Source;
    std::unique_ptr<TheoraStreamDecoder> m_Decoder;
    TheoraAudioInterface* m_Audio = nullptr;
    std::string m_Name;
    int m_Width = 0;
    int m_Height = 0;
    int m_Stride = 0;
    float m_FPS = 0.0f;
    int m_NumPrecached;
    bool m_Power2Stride;

    // Guarded by m_Mutex.
    std::mutex m_Mutex;
    std::deque<std::unique_ptr<TheoraVideoFrame>> m_Ready;
    std::vector<std::unique_ptr<TheoraVideoFrame>> m_Free;
    int m_FramesAllocated = 0;
    float m_Time = 0.0f;
    float m_ScannedDuration = -1.0f; // -1: not known from the file
    float m_DecodedEnd = -1.0f;      // set when decoding reached the end
    bool m_Playing = false;
    bool m_AtStart = true;
    bool m_RestartPending = true;
    bool m_EndOfStream = false;
    unsigned m_Generation = 0;
    std::vector<st_PendingLog> m_Logs;

    // Guarded by the manager's mutex: a worker is decoding this clip.
    bool m_Assigned = false;
    // Set when the clip or the manager goes away; the decoder checks it between packets.
    std::atomic<bool> m_Cancel{false};
};
