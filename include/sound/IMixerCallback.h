#pragma once
#include "sound/SoundTypes.h"

// Told once when a sound started through the mixer ends (also when it was stopped).
// The id is the one PlaySoundEffect or PlayAudioStream returned, -1 for a speech line.
class IMixerCallback {
public:
    virtual ~IMixerCallback() = default;
    virtual void PlaybackFinished(int playbackId, en_PlaybackResult result) = 0;
};
