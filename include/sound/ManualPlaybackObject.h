#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include "sound/PlaybackObject.h"

// Plays PCM samples that the caller pushes in (movie sound), through queued buffers.
class cl_ManualPlaybackObject : public cl_PlaybackObject {
public:
    static const int BLOCK_VALUES = 4096;

    cl_ManualPlaybackObject(int channels, int rate);
    ~cl_ManualPlaybackObject() override;

    void Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback) override;
    void Update(float dt) override;
    void ReleaseChannel(bool detach) override;

    // channelData[c][frame], values in -1..1 (others are clamped); one array per played
    // channel is read.
    virtual void AddSamples(float** channelData, int frames);

    // One sample as 16-bit PCM; out-of-range input is clamped, NaN is silence.
    static int16_t ToPcm16(float sample);
    // Channels played of a stream with this many: mono for one, else stereo from the
    // first two (the others are left out).
    static int PlayedChannels(int channels) { return channels >= 2 ? 2 : 1; }

    int GetChannelCount() const { return m_Channels; }
    int GetRate() const { return m_Rate; }
    // Frames handed to OpenAL in whole blocks since the last Play.
    long GetQueuedFrames() const { return m_QueuedFrames; }

private:
    void QueueBlock();

    std::vector<ALuint> m_FreeBuffers;  // back: most recently freed
    std::array<int16_t, BLOCK_VALUES> m_Block = {};
    int m_BlockFill = 0;
    long m_QueuedFrames = 0;
    int m_Channels;
    int m_Rate;
    bool m_WarnedNoSource = false;
};
