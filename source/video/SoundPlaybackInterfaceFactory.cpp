/*
 * Builds a SoundPlaybackInterface for a movie clip and returns it as a TheoraAudioInterface.
 */
#include "video/SoundPlaybackInterfaceFactory.h"
#include "video/SoundPlaybackInterface.h"

TheoraAudioInterface* SoundPlaybackInterfaceFactory::createInstance(TheoraVideoClip* owner, int nChannels, int freq)
{
    return new SoundPlaybackInterface(owner, nChannels, freq);
}
