/*
 * Plays a footstep when a puppet reports one of the registered animation events, choosing the
 * sound by the surface type that a callback supplies at that moment.
 */
#include "graphics/characters/cl_StepSound.h"
#include <utility>
#include "graphics/puppet/cl_Puppet.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

cl_StepSound::cl_StepSound(cl_Puppet* puppet, std::function<int()> surfaceType)
    : m_Puppet(puppet), m_SurfaceType(std::move(surfaceType))
{
}

cl_StepSound::~cl_StepSound()
{
    // The puppet was given this object as a listener and must let go of it before it is destroyed.
    RemoveAllListeners();
    m_Puppet = nullptr;
}

void cl_StepSound::SetSound(const std::string& soundId, const int& surfaceType) { m_Sounds[surfaceType] = soundId; }

void cl_StepSound::AddEvent(const std::string& event)
{
    m_Events.push_back(event);
    if (m_Puppet)
        m_Puppet->AddEventListener(this, event);
}

void cl_StepSound::RemoveAllListeners()
{
    if (m_Puppet)
        for (const std::string& event : m_Events)
            m_Puppet->RemoveEventListener(this, event);
}

std::string cl_StepSound::GetSoundFor(int surfaceType) const
{
    // A surface without a sound of its own uses that of surface 0; if that is missing too, the id
    // is empty.
    auto it = m_Sounds.find(surfaceType);
    if (it == m_Sounds.end())
        it = m_Sounds.find(0);
    return it == m_Sounds.end() ? std::string() : it->second;
}

void cl_StepSound::NotifyPuppetAnimationEvent(const std::string&)
{
    PlaySound(GetSoundFor(m_SurfaceType ? m_SurfaceType() : 0));
}

int cl_StepSound::PlaySound(const std::string& soundId)
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    cl_SoundMixer* mixer = sound ? sound->GetSoundMixer() : nullptr;
    return mixer ? mixer->PlaySoundEffect(soundId, nullptr, CHANNEL_EFFECTS, 1.0f) : 0;
}
