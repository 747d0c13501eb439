/*
 * Feeds the sound of a video clip to the mixer as one speech stream. The first insertData opens
 * the stream and stores its id, with -1 meaning none, and destroy stops it. Without a mixer the
 * blocks are dropped.
 */
#include "video/SoundPlaybackInterface.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

SoundPlaybackInterface::SoundPlaybackInterface(TheoraVideoClip* owner, int nChannels, int freq)
    : TheoraAudioInterface(owner, nChannels, freq), mixer(nullptr), channels(nChannels), sampleRate(freq)
{
    if (cl_Sound* sound = cl_Sound::GetSingleton())
        mixer = sound->GetSoundMixer();
}

SoundPlaybackInterface::~SoundPlaybackInterface() = default;

void SoundPlaybackInterface::insertData(float** data, int nSamples)
{
    if (!mixer)
        return;
    // Only the worker thread writes the id, so the first block alone starts a stream.
    int id = streamId.load();
    if (id == -1) {
        id = mixer->PlayAudioStream(channels, sampleRate, CHANNEL_SPEECH, 1.0f);
        streamId.store(id);
    }
    mixer->FillAudioStream(id, data, nSamples);
}

void SoundPlaybackInterface::destroy()
{
    // Taking the id and resetting it is one atomic step, so a second destroy finds -1 and does not
    // stop the stream again.
    const int id = streamId.exchange(-1);
    if (mixer && id != -1)
        mixer->StopAudioStream(id);
}
