#include "sound/SoundMixer.h"
#include "common/Logger.h"
#include "sound/ManualPlaybackObject.h"
#include "sound/PlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundPool.h"

// Sound effects and audio streams are played; music and speech lines are not yet.

cl_SoundMixer::cl_SoundMixer(cl_Sound* sound)
    : m_Sound(sound)
{
}

cl_SoundMixer::~cl_SoundMixer()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Destroying = true;
    cl_SoundPool* pool = m_Sound ? m_Sound->GetSoundPool() : nullptr;
    for (auto& entry : m_Playbacks) {
        if (pool)
            pool->DestroyPlaybackObject(entry.second.playback);
        else
            delete entry.second.playback;
    }
    m_Playbacks.clear();
}

void cl_SoundMixer::PlaybackFinished(cl_SoundChannel*, cl_PlaybackObject* playback, en_PlaybackResult result)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Destroying)
        return;
    for (auto it = m_Playbacks.begin(); it != m_Playbacks.end();) {
        if (it->second.playback != playback) {
            ++it;
            continue;
        }
        int id = it->first;
        IMixerCallback* callback = it->second.callback;
        it = m_Playbacks.erase(it);
        if (callback)
            callback->PlaybackFinished(id, result);
        if (!m_Sound->GetSoundPool()->DestroyPlaybackObject(playback))
            LOG_ERROR("could not destroy playbackobject");
        break;
    }
}

int cl_SoundMixer::PlaySoundEffect(const std::string& soundId, IMixerCallback* callback, en_Channel channel,
                                   float volume)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    cl_PlaybackObject* playback = m_Sound->GetSoundPool()->CreatePlaybackObject(soundId);
    if (!playback)
        return 0;
    int id = ++m_LastPlaybackId;
    m_Playbacks[id] = st_SoundPlayback{playback, callback};
    playback->SetVolume(volume);
    if (cl_SoundChannel* target = m_Sound->GetChannel(channel))
        target->PlaySoundObject(playback, true, this);
    return id;
}

int cl_SoundMixer::PlaySoundEffect(const std::string& soundId, float x, float y, float z, IMixerCallback* callback,
                                   en_Channel channel, float volume)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    int id = PlaySoundEffect(soundId, callback, channel, volume);
    if (id != 0) {
        auto it = m_Playbacks.find(id);
        if (it != m_Playbacks.end())
            it->second.playback->SetPosition(x, y, z);
    }
    return id;
}

int cl_SoundMixer::PlaySoundEffect(const std::string& soundId, const Ogre::Vector3& position,
                                   IMixerCallback* callback, en_Channel channel, float volume)
{
    return PlaySoundEffect(soundId, position.x, position.y, position.z, callback, channel, volume);
}

bool cl_SoundMixer::StopSoundEffect(int id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    cl_PlaybackObject* playback = GetPlaybackObject(id);
    if (!playback)
        return false;
    playback->Stop();
    return true;
}

bool cl_SoundMixer::SoftStopSoundEffect(int id, float time, en_FadeType type, bool keepQueued)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    cl_PlaybackObject* playback = GetPlaybackObject(id);
    if (!playback)
        return false;
    playback->SoftStop(time, type, keepQueued);
    return true;
}

void cl_SoundMixer::SetSoundCallback(int id, IMixerCallback* callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto it = m_Playbacks.find(id);
    if (it != m_Playbacks.end())
        it->second.callback = callback;
}

cl_PlaybackObject* cl_SoundMixer::GetPlaybackObject(int id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto it = m_Playbacks.find(id);
    if (it == m_Playbacks.end()) {
        LOG_ERROR("There is no playback with id '%i'", id);
        return nullptr;
    }
    return it->second.playback;
}

void cl_SoundMixer::SetPlaybackAlias(const std::string& name, int id)
{
    m_Aliases[name] = id;
}

int cl_SoundMixer::ResolvePlaybackAlias(const std::string& name)
{
    auto it = m_Aliases.find(name);
    return it == m_Aliases.end() ? -1 : it->second;
}

bool cl_SoundMixer::HasPlaybackAlias(const std::string& name)
{
    return m_Aliases.count(name) != 0;
}

void cl_SoundMixer::PlayMusic(const std::string& soundId, float, bool, bool)
{
    m_CurrentMusicName = soundId;
    LOG_WARNING("Music '%s' is not played: music playback is not available yet.", soundId.c_str());
}

std::string cl_SoundMixer::GetCurrentMusicName()
{
    return m_CurrentMusicName;
}

void cl_SoundMixer::SetBaseMusicVolume(float volume)
{
    m_BaseMusicVolume = volume;
    if (cl_SoundChannel* music = m_Sound->GetChannel(CHANNEL_MUSIC))
        music->SetVolume(m_DuckFactor * m_BaseMusicVolume);
}

void cl_SoundMixer::ClearMusic()
{
}

bool cl_SoundMixer::PlaySpokenText(cl_SpokentextAsset*, IMixerCallback*)
{
    LOG_ERROR("Speech lines cannot be played yet.");
    return false;
}

void cl_SoundMixer::StopSpokenText(const std::string&)
{
}

void cl_SoundMixer::SetSpeachMuted(bool muted)
{
    m_SpeechMuted = muted;
}

float cl_SoundMixer::GetCurrentSpeachDampFactor()
{
    return m_DuckFactor;
}

int cl_SoundMixer::PlayAudioStream(int channels, int rate, en_Channel channel, float volume)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    cl_ManualPlaybackObject* playback = m_Sound->GetSoundPool()->CreateManualPlaybackObject(channels, rate);
    int id = ++m_LastPlaybackId;
    m_Playbacks[id] = st_SoundPlayback{playback, nullptr};
    playback->SetVolume(volume);
    if (cl_SoundChannel* target = m_Sound->GetChannel(channel))
        target->PlaySoundObject(playback, true, this);
    return id;
}

void cl_SoundMixer::FillAudioStream(int id, float** channelData, int frames)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    cl_ManualPlaybackObject* stream = dynamic_cast<cl_ManualPlaybackObject*>(GetPlaybackObject(id));
    if (stream)
        stream->AddSamples(channelData, frames);
    else
        LOG_WARNING("Stream %i has stopped unintentionally!", id);
}

bool cl_SoundMixer::StopAudioStream(int id)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto it = m_Playbacks.find(id);
    cl_ManualPlaybackObject* stream =
        it == m_Playbacks.end() ? nullptr : dynamic_cast<cl_ManualPlaybackObject*>(it->second.playback);
    if (!stream)
        return false;
    stream->Stop();
    return true;
}

void cl_SoundMixer::Update(float)
{
}
