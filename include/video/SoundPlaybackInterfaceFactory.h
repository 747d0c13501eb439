#pragma once
#include "video/player/TheoraAudioInterface.h"

// Gives every clip with sound its own SoundPlaybackInterface.
class SoundPlaybackInterfaceFactory : public TheoraAudioInterfaceFactory {
public:
    TheoraAudioInterface* createInstance(TheoraVideoClip* owner, int nChannels, int freq) override;
};
