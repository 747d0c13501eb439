/*
 * Starts a sound effect, or stops one by the name of its virtual channel, as a sequence step. Both
 * actions register with the mixer as the callback of a playback and complete in PlaybackFinished.
 * The playing action files its playback under the channel name; the stopping action resolves that
 * name and takes the callback over, after which the playing action learns of the end only by
 * polling in Update. The destructors withdraw the callback, so that the mixer does not report to a
 * destroyed action.
 */
#include "gamecomponents/sequenceactions/SoundSeqActions.h"
#include <tinyxml.h>
#include "sound/Sound.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"

namespace {

cl_SoundMixer* Mixer()
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    return sound ? sound->GetSoundMixer() : nullptr;
}

// Writes the words that the cl_StopSoundAction constructor reads, so a saved fade type loads back
// as the same value.
const char* FadeTypeName(en_FadeType type)
{
    switch (type) {
    case FADE_CROSS_TO_END:
        return "cross";
    case FADE_OUT_THEN_END:
        return "outin";
    default:
        return "none";
    }
}

} // namespace

// ---- play ----

cl_PlaySoundAction::cl_PlaySoundAction(TiXmlElement* element) : cl_SeqAction(element)
{
    if (!element)
        return;
    if (const char* id = element->Attribute("soundid"))
        m_SoundId = id;
    if (const char* channel = element->Attribute("virtualchannel"))
        m_VirtualChannel = channel;
    double volume = 1.0;
    // Clamps to the range 0 to 1: 1.5 becomes 1, -0.2 becomes 0 and 0.4 stays. An unreadable
    // volume keeps the default.
    if (element->QueryDoubleAttribute("volume", &volume) == TIXML_SUCCESS)
        m_Volume = volume > 1.0 ? 1.0f : (volume > 0.0 ? static_cast<float>(volume) : 0.0f);
}

cl_PlaySoundAction::~cl_PlaySoundAction()
{
    if (m_PlaybackId == -1)
        return;
    const int id = m_PlaybackId;
    m_PlaybackId = -1;
    cl_SoundMixer* mixer = Mixer();
    // Another sequence may have stopped the sound already; its end must not be reported to
    // listeners that may be gone with this one.
    if (mixer && mixer->HasPlayback(id)) {
        // Has to come before the stop, which could otherwise report the end to this object while
        // it is being destroyed.
        mixer->SetSoundCallback(id, nullptr);
        mixer->StopSoundEffect(id);
    }
}

void cl_PlaySoundAction::Start()
{
    NotifyOnStart();
    cl_SoundMixer* mixer = Mixer();
    const int id = mixer ? mixer->PlaySoundEffect(m_SoundId, this, CHANNEL_EFFECTS, m_Volume) : 0;
    // The mixer's 0 means that nothing was started, and a missing mixer is treated alike. The
    // action's own mark for no playback is -1, so the value is translated here.
    if (id == 0) {
        m_PlaybackId = -1;
        SetDone(true);
        return;
    }
    m_PlaybackId = id;
    // The singleton needs no check, because the mixer that returned a valid id came from it.
    cl_SoundPool* pool = cl_Sound::GetSingleton()->GetSoundPool();
    // An endless sound gets no end callback. The step then stays open until Update finds the
    // playback gone.
    if (pool && pool->IsSoundInfinite(m_SoundId))
        mixer->SetSoundCallback(id, nullptr);
    if (!m_VirtualChannel.empty())
        mixer->SetPlaybackAlias(m_VirtualChannel, id);
}

// Catches ends that are not reported here: those of endless sounds, and those whose callback a
// cl_StopSoundAction has taken over.
void cl_PlaySoundAction::Update(float)
{
    if (m_PlaybackId == -1 || IsDone())
        return;
    cl_SoundMixer* mixer = Mixer();
    if (mixer && mixer->HasPlayback(m_PlaybackId))
        return;
    m_PlaybackId = -1;
    SetDone(true);
}

void cl_PlaySoundAction::PlaybackFinished(int, en_PlaybackResult)
{
    m_PlaybackId = -1;
    SetDone(true);
}

void cl_PlaySoundAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("soundid", m_SoundId);
    element->SetDoubleAttribute("volume", m_Volume);
    if (!m_VirtualChannel.empty())
        element->SetAttribute("virtualchannel", m_VirtualChannel);
}

// ---- stop ----

cl_StopSoundAction::cl_StopSoundAction(TiXmlElement* element) : cl_SeqAction(element)
{
    if (!element)
        return;
    if (const char* channel = element->Attribute("virtualchannel"))
        m_VirtualChannel = channel;
    double fade = 0.0;
    if (element->QueryDoubleAttribute("fadetime", &fade) == TIXML_SUCCESS)
        m_FadeTime = static_cast<float>(fade);
    const char* type = element->Attribute("fadetype");
    const std::string fadeType = type ? type : "";
    // Any word other than "cross" and "outin", or none at all, means no fade.
    m_FadeType = fadeType == "cross" ? FADE_CROSS_TO_END : fadeType == "outin" ? FADE_OUT_THEN_END : FADE_NONE;
    const char* preserve = element->Attribute("preserveCurrent");
    m_PreserveCurrent = preserve && std::string(preserve) == "true";
}

// Only the callback is withdrawn; a fade already under way is left to the mixer.
cl_StopSoundAction::~cl_StopSoundAction()
{
    if (m_Waiting == -1)
        return;
    if (cl_SoundMixer* mixer = Mixer())
        mixer->SetSoundCallback(m_Waiting, nullptr);
}

void cl_StopSoundAction::Start()
{
    NotifyOnStart();
    m_Waiting = -1;
    cl_SoundMixer* mixer = Mixer();
    if (mixer && !m_VirtualChannel.empty() && mixer->HasPlaybackAlias(m_VirtualChannel)) {
        const int id = mixer->ResolvePlaybackAlias(m_VirtualChannel);
        // From now on this action hears the end, not the one that started the sound.
        mixer->SetSoundCallback(id, this);
        // Set before the soft stop, because the end may be reported inside that call and
        // PlaybackFinished must be able to clear it again.
        m_Waiting = id;
        // True means that the end will come later through the callback, so the step stays open.
        if (mixer->SoftStopSoundEffect(id, m_FadeTime, m_FadeType, m_PreserveCurrent))
            return;
        // Gone already (or ended inside the call, which completed this action).
        mixer->SetSoundCallback(id, nullptr);
        m_Waiting = -1;
    }
    // Also reached without a mixer, a channel name or a known alias, where there is nothing to
    // wait for. The check avoids completing twice when PlaybackFinished already ran inside the
    // soft stop.
    if (!IsDone())
        SetDone(true);
}

void cl_StopSoundAction::PlaybackFinished(int, en_PlaybackResult)
{
    m_Waiting = -1;
    if (!IsDone())
        SetDone(true);
}

void cl_StopSoundAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    if (!m_VirtualChannel.empty())
        element->SetAttribute("virtualchannel", m_VirtualChannel);
    element->SetDoubleAttribute("fadetime", m_FadeTime);
    element->SetAttribute("fadetype", FadeTypeName(m_FadeType));
    element->SetAttribute("preserveCurrent", m_PreserveCurrent ? "true" : "false");
}
