#pragma once
#include <atomic>
#include "video/player/TheoraAudioInterface.h"

class cl_SoundMixer;

// Plays a movie's sound through an audio stream of the sound mixer on the speech channel.
// insertData comes from the decoder's worker thread; the mixer queues what arrives there for
// its own thread, so nothing here touches the mixer's playbacks directly.
class SoundPlaybackInterface : public TheoraAudioInterface {
public:
    // The mixer is looked up here, on the thread that creates the clip; without the sound
    // system the sound is dropped.
    SoundPlaybackInterface(TheoraVideoClip* owner, int nChannels, int freq);
    ~SoundPlaybackInterface() override;

    // Starts the mixer stream with the first block, then appends every block to it.
    void insertData(float** data, int nSamples) override;
    // Stops the mixer stream.
    void destroy() override;

    // -1 while no mixer stream exists.
    int GetStreamId() const { return streamId.load(); }

private:
    cl_SoundMixer* mixer;
    std::atomic<int> streamId{-1};
    int channels;
    int sampleRate;
};
