/*
 * Plays a single file on one OpenAL source. Play lets the base class take the source, fetches the
 * file's buffer from the loader and starts it; Update polls the source and ends the playback once
 * it has stopped. m_Source is 0 while no source is held, and these methods then leave OpenAL
 * alone.
 */
#include "sound/SingleFilePlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundLoader.h"
#include "sound/SoundPool.h"

cl_SingleFilePlaybackObject::cl_SingleFilePlaybackObject(const std::string& fileId)
    : m_FileId(fileId)
{
}

cl_SingleFilePlaybackObject::~cl_SingleFilePlaybackObject() = default;

void cl_SingleFilePlaybackObject::SetSoundId(const std::string& id)
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    if (sound && sound->GetSoundPool())
        sound->GetSoundPool()->UpdatePlaybackObject(id, this);
}

// A running source keeps its old buffer; the new name counts from the next Play.
void cl_SingleFilePlaybackObject::SetFileId(const std::string& file)
{
    m_FileId = file;
}

void cl_SingleFilePlaybackObject::Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback)
{
    cl_PlaybackObject::Play(source, channel, callback);
    if (m_Source == 0)
        return;
    cl_Sound* sound = cl_Sound::GetSingleton();
    cl_SoundLoader* loader = sound ? sound->GetSoundLoader() : nullptr;
    if (!loader)
        return;
    int buffer = loader->GetBufferIdForSound(m_FileId, m_BuildEnvelope);
    if (buffer == -1)
        return;  // stays silent; the next Update reports the end
    // Asked only after buffering, because the loader answers -1 for a file it has not cached.
    m_Length = loader->GetSoundLength(m_FileId);
    alSourcei(m_Source, AL_LOOPING, m_Looping ? AL_TRUE : AL_FALSE);
    cl_Sound::CheckForError("");
    alSourcei(m_Source, AL_BUFFER, buffer);
    cl_Sound::CheckForError("");
    alSourcePlay(m_Source);
    cl_Sound::CheckForError("");
    m_VolumeDirty = true;
}

void cl_SingleFilePlaybackObject::SetLooping(bool looping)
{
    m_Looping = looping;
    if (m_Source != 0)
        alSourcei(m_Source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

bool cl_SingleFilePlaybackObject::SourceHasEnded()
{
    if (m_Source == 0)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    // AL_INITIAL counts too: a source that Play never started must still come to an end.
    return state == AL_STOPPED || state == AL_INITIAL;
}

void cl_SingleFilePlaybackObject::Finish()
{
    // The source is given back first, so a sound started from the end report can use it.
    ReleaseChannel(true);
    PlaybackFinished(PLAYBACK_FINISHED);
}

void cl_SingleFilePlaybackObject::Update(float dt)
{
    cl_PlaybackObject::Update(dt);
    if (SourceHasEnded())
        Finish();
}
