/*
 * Holds a set of OpenAL sources and notes which playback uses which. PlaySoundObject finds a free
 * source, or takes one from a running playback when allowed, and hands it to the new playback. The
 * reservation map ties the two: ReserveChannel fills it, ReleaseChannel empties it, and Update and
 * Stop reach the playbacks through it alone. Playbacks may change the map during those calls, so
 * both loops work on a copy of the ids.
 */
#include "sound/SoundChannel.h"
#include <algorithm>
#include <AL/alc.h>
#include "common/Logger.h"
#include "sound/PlaybackObject.h"
#include "sound/Sound.h"

cl_SoundChannel::cl_SoundChannel(int sourceCount)
{
    for (int i = 0; i < sourceCount; ++i) {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        // A source that cannot be made is skipped, so the channel may hold fewer than asked for,
        // or none.
        if (cl_Sound::CheckForError("") || source == 0)
            continue;
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
        // With the clamped inverse model a source has full gain up to distance 10 and 10 / (10 +
        // 10) = 0.5 at distance 20.
        alSourcef(source, AL_REFERENCE_DISTANCE, 10.0f);
        alSourcef(source, AL_MAX_DISTANCE, 10000.0f);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_PITCH, 1.0f);
        alSourcef(source, AL_GAIN, 1.0f);
        cl_Sound::CheckForError("");
        m_Sources.push_back(source);
    }
    Stop();
}

cl_SoundChannel::~cl_SoundChannel()
{
    ReleaseSources();
}

void cl_SoundChannel::ReleaseSources()
{
    Stop();
    if (!m_Sources.empty() && alcGetCurrentContext()) {
        alDeleteSources(static_cast<ALsizei>(m_Sources.size()), m_Sources.data());
        cl_Sound::CheckForError("");
    }
    m_Sources.clear();
    m_Reservations.clear();
    m_StealPosition = -1;
}

void cl_SoundChannel::Clear(const std::string&)
{
}

void cl_SoundChannel::PlaySoundObject(cl_PlaybackObject* playback, bool steal, ISoundPlaybackCallback* callback)
{
    if (!playback)
        return;
    alGetError();
    ALuint source = GetFreeSubChannel(steal);
    if (source != 0)
        playback->Play(source, this, callback);
}

// Returns 0 if nothing is free and stealing is off or fails. Stealing goes round in a circle so
// that the same source is not hit each time: with 3 sources, a m_StealPosition of -1 leads to 0,
// 1, 2 and then 0 again. A source held by spare is passed over. The result is not reserved yet.
ALuint cl_SoundChannel::GetFreeSubChannel(bool steal, const cl_PlaybackObject* spare)
{
    for (ALuint source : m_Sources) {
        if (GetReservation(source) == nullptr)
            return source;
    }
    if (!steal || m_Sources.empty())
        return 0;
    const int count = static_cast<int>(m_Sources.size());
    for (int attempt = 0; attempt < count; ++attempt) {
        int position = ++m_StealPosition;
        if (position >= count)
            position = 0;
        if (m_StealPosition >= count - 1)
            m_StealPosition = -1;
        ALuint source = m_Sources[position];
        cl_PlaybackObject* holder = GetReservation(source);
        if (spare && holder == spare)
            continue;
        if (holder)
            holder->Stop();
        LOG_WARNING("A sound channel needed to be stopped.");
        // The stopped playback's end report may have started another sound on this very
        // source; two playbacks must never share one, so try the next.
        if (GetReservation(source) != nullptr)
            continue;
        return source;
    }
    return 0;
}

cl_PlaybackObject* cl_SoundChannel::GetReservation(ALuint source) const
{
    auto it = m_Reservations.find(source);
    return it == m_Reservations.end() ? nullptr : it->second;
}

void cl_SoundChannel::ReserveChannel(ALuint source, cl_PlaybackObject* playback)
{
    m_Reservations[source] = playback;
}

void cl_SoundChannel::ReleaseChannel(ALuint source, cl_PlaybackObject*)
{
    // The key stays with a null value, which GetReservation reports just like a missing key.
    m_Reservations[source] = nullptr;
}

void cl_SoundChannel::Update(float dt)
{
    // Playbacks may end, be deleted or start others from inside Update, so walk a copy.
    // A playback holding a second source of this channel is ticked once.
    std::vector<ALuint> sources;
    for (const auto& entry : m_Reservations)
        sources.push_back(entry.first);
    std::vector<cl_PlaybackObject*> updated;
    for (ALuint source : sources) {
        // Looked up anew, since an earlier Update in this loop may have ended this playback.
        cl_PlaybackObject* playback = GetReservation(source);
        if (!playback || std::find(updated.begin(), updated.end(), playback) != updated.end())
            continue;
        updated.push_back(playback);
        playback->Update(dt);
    }
}

void cl_SoundChannel::Stop()
{
    std::vector<ALuint> sources;
    for (const auto& entry : m_Reservations)
        sources.push_back(entry.first);
    for (ALuint source : sources) {
        if (cl_PlaybackObject* playback = GetReservation(source))
            playback->Stop();
    }
}

void cl_SoundChannel::Pause()
{
    for (ALuint source : m_Sources)
        alSourcePause(source);
}

void cl_SoundChannel::Resume()
{
    for (ALuint source : m_Sources)
        alSourcePlay(source);
}

// m_Volume is kept while the gains are at 0, so Unmute can restore it.
void cl_SoundChannel::Mute()
{
    if (m_Muted)
        return;
    m_Muted = true;
    for (ALuint source : m_Sources)
        alSourcef(source, AL_GAIN, 0.0f);
}

void cl_SoundChannel::Unmute()
{
    if (!m_Muted)
        return;
    m_Muted = false;
    for (ALuint source : m_Sources)
        alSourcef(source, AL_GAIN, m_Volume);
}

// Only stores the value; the sources' gain is not touched here, and while muted GetVolume goes on
// answering 0.
void cl_SoundChannel::SetVolume(float volume)
{
    m_Volume = volume;
}

float cl_SoundChannel::GetVolume()
{
    return m_Muted ? 0.0f : m_Volume;
}
