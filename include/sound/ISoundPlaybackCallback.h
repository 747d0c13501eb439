#pragma once
#include "sound/SoundTypes.h"

class cl_SoundChannel;
class cl_PlaybackObject;

// Hears the end of a playback object. A playback releases its source before it
// reports, so the channel is always null; the object identifies the playback.
class ISoundPlaybackCallback {
public:
    virtual ~ISoundPlaybackCallback() = default;
    virtual void PlaybackFinished(cl_SoundChannel* channel, cl_PlaybackObject* playback,
                                  en_PlaybackResult result) = 0;
};
