/*
 * Common base for sounds that play on an OpenAL source borrowed from a sound channel. Play
 * reserves the source and sets volume and position, Update applies volume changes and counts time,
 * and Stop or ReleaseChannel gives the source back. m_Source is 0 while the object is idle, and
 * most calls then do nothing. The callback passed to Play is told at most once how that playback
 * ended.
 */
#include "sound/PlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"

cl_PlaybackObject::cl_PlaybackObject() = default;

cl_PlaybackObject::~cl_PlaybackObject()
{
    ReleaseForDestruction();
}

// While a destructor runs, virtual calls reach no class further derived, so a class with its own
// ReleaseChannel has to release in its own destructor too.
void cl_PlaybackObject::ReleaseForDestruction()
{
    // An object that goes away reports nothing: its owner is deleting it already.
    m_Callback = nullptr;
    ReleaseChannel(true);
}

void cl_PlaybackObject::Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback)
{
    // Stop reports to the previous callback, so it must run before the new one is stored. That
    // callback may itself have started this object again; the release that follows frees such a
    // source.
    Stop();
    ReleaseChannel(true);
    if (source == 0 || !channel)
        return;
    m_Source = source;
    m_Callback = callback;
    m_Channel = channel;
    m_Channel->ReserveChannel(source, this);
    m_Elapsed = 0.0f;
    m_Length = 0.0f;
    // Needs m_Source and m_Channel, and therefore follows their assignment.
    UpdateVolume();
    DisablePositioning();
}

void cl_PlaybackObject::Stop()
{
    if (m_Source == 0)
        return;
    // Released before reporting, so the callback sees an idle object.
    ReleaseChannel(true);
    PlaybackFinished(PLAYBACK_STOPPED);
}

void cl_PlaybackObject::SoftStop(float, en_FadeType, bool)
{
    Stop();
}

void cl_PlaybackObject::SetLooping(bool looping)
{
    m_Looping = looping;
}

void cl_PlaybackObject::Update(float dt)
{
    if (m_Source == 0)
        return;
    if (m_VolumeDirty)
        UpdateVolume();
    // A length of 0 means that none was set, and no time is counted.
    if (m_Length > 0.0f)
        m_Elapsed += dt;
}

void cl_PlaybackObject::SetPosition(float x, float y, float z)
{
    if (m_Source == 0)
        return;
    // The first position switches the source from listener-relative to world coordinates.
    if (!m_Positioned) {
        m_Positioned = true;
        alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_FALSE);
    }
    alSource3f(m_Source, AL_POSITION, x, y, z);
}

void cl_PlaybackObject::ReleaseChannel(bool detach)
{
    if (m_Source == 0)
        return;
    // OpenAL does not allow the buffer of a playing source to be changed, so the stop comes before
    // the detach. Setting buffer 0 also empties the queue.
    alSourceStop(m_Source);
    if (detach)
        alSourcei(m_Source, AL_BUFFER, 0);
    if (m_Channel)
        m_Channel->ReleaseChannel(m_Source, this);
    m_Channel = nullptr;
    m_Source = 0;
}

// Empties the queue but keeps the source. Buffers are collected only if a list is given; its owner
// then has to reuse or delete them.
void cl_PlaybackObject::StopAndUnqueueAll(std::vector<ALuint>* unqueued)
{
    if (m_Source == 0)
        return;
    // A stopped source has processed all its buffers, so every one can be unqueued.
    alSourceStop(m_Source);
    cl_Sound::CheckForError("");
    ALint queued = 0;
    alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
    cl_Sound::CheckForError("");
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        if (cl_Sound::CheckForError(""))
            break;
        if (unqueued && buffer != 0)
            unqueued->push_back(buffer);
    }
}

// Takes effect on the source with the next Update.
void cl_PlaybackObject::SetVolume(float volume)
{
    m_Volume = volume;
    m_VolumeDirty = true;
}

void cl_PlaybackObject::UpdateVolume()
{
    cl_Sound::CheckForError("");
    m_VolumeDirty = false;
    if (m_Source == 0 || !m_Channel)
        return;
    // The three factors multiply: volume 0.8, half faded, on a channel at 0.5 gives a gain of 0.2.
    alSourcef(m_Source, AL_GAIN, m_Volume * m_FadeFactor * m_Channel->GetVolume());
    cl_Sound::CheckForError("");
}

void cl_PlaybackObject::PlaybackFinished(en_PlaybackResult result)
{
    ISoundPlaybackCallback* callback = m_Callback;
    // Cleared before the call, so a second report cannot happen and a new callback set by Play
    // during the call is not overwritten.
    m_Callback = nullptr;
    if (callback)
        callback->PlaybackFinished(nullptr, this, result);
}

void cl_PlaybackObject::EnablePositioning()
{
    if (m_Source == 0 || m_Positioned)
        return;
    m_Positioned = true;
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_FALSE);
}

void cl_PlaybackObject::DisablePositioning()
{
    if (m_Source == 0)
        return;
    m_Positioned = false;
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Relative to the listener, the origin is the listener's own place, so the sound has no
    // direction. The falloff returns to its defaults as well; since Play comes through here, other
    // values must be set after Play.
    alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    SetFalloff(10.0f, 1.0f);
}

void cl_PlaybackObject::SetFalloff(float referenceDistance, float rolloffFactor)
{
    if (m_Source == 0)
        return;
    alSourcef(m_Source, AL_REFERENCE_DISTANCE, referenceDistance);
    alSourcef(m_Source, AL_ROLLOFF_FACTOR, rolloffFactor);
}

// Borrows a further source of the same channel, or returns 0 if there is none. It has to go back
// through ReleaseAdditionalChannel while m_Channel is still set, as that call does nothing
// afterwards.
ALuint cl_PlaybackObject::RetrieveAdditionalChannel(bool steal)
{
    if (!m_Channel)
        return 0;
    ALuint source = m_Channel->GetFreeSubChannel(steal, this);
    if (source != 0)
        m_Channel->ReserveChannel(source, this);
    return source;
}

void cl_PlaybackObject::ReleaseAdditionalChannel(ALuint source)
{
    if (source == 0 || !m_Channel)
        return;
    m_Channel->ReleaseChannel(source, this);
}
