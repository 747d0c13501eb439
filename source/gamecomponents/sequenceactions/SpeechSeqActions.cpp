/*
 * Shows the spoken lines and plain texts of a sequence, sets a character's speech offset, and
 * saves these actions to XML. A spoken line waits until its speaker is free, then puts up a
 * subtitle and asks the mixer for a voice; when the voice ends, PlaybackFinished takes the line
 * down and Update counts the closing delay. Without a voice, Update alone times the line by its
 * length. Subtitles are removed by speaker id and plain texts by one shared key, so an action must
 * remove only what it still shows itself.
 */
#include "gamecomponents/sequenceactions/SpeechSeqActions.h"
#include <algorithm>
#include <tinyxml.h>
#include "GUI/IHudTexts.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SpokentextAsset.h"
#include "assets/cl_TextAsset.h"
#include "common/Logger.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

cl_SoundMixer* Mixer()
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    return sound ? sound->GetSoundMixer() : nullptr;
}

cl_SpokentextPool* SpokenTexts()
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools ? pools->GetSpokentextPool() : nullptr;
}

cl_TextPool* Texts()
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools ? pools->GetTextPool() : nullptr;
}

// Without an installed HUD nothing appears, but the action that asked still runs for its full
// time.
void ShowSpokenText(const std::string& text, const std::string& speakerId)
{
    if (IHudTexts* hud = cl_Seam<IHudTexts>::Get())
        hud->ShowSpokenText(text, speakerId);
}

void ShowText(const std::string& text, const std::string& key)
{
    if (IHudTexts* hud = cl_Seam<IHudTexts>::Get())
        hud->ShowText(text, key);
}

void RemoveText(const std::string& key)
{
    if (IHudTexts* hud = cl_Seam<IHudTexts>::Get())
        hud->RemoveText(key);
}

// A null element and a missing attribute both give the fallback, so a constructor may pass its
// element unchecked.
std::string Attribute(TiXmlElement* element, const char* name, const std::string& fallback)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : fallback;
}

// AddThing is reached only when the pool returns an asset for the id; an unresolved reference adds
// nothing.
void AddTextThing(cl_AssetPool* pool, TiXmlElement* element, const std::string& id)
{
    if (!pool || !element)
        return;
    if (cl_Asset* asset = pool->GetAsset(id))
        pool->AddThing(element, id, asset);
}

} // namespace

// The size counts bytes, not letters, so a character stored in two bytes adds twice the time of a
// one-byte letter. Short texts get kMinUnvoicedTime.
float TextDisplayTime(const std::string& text)
{
    return std::max(cl_SpeachSeqAction::kMinUnvoicedTime,
                    cl_SpeachSeqAction::kUnvoicedTimePerByte * static_cast<float>(text.size()));
}

// ---- speech ----

cl_SpeachSeqAction::cl_SpeachSeqAction(TiXmlElement* element) : cl_SeqAction(element)
{
    if (!element)
        return;
    m_TextRef = Attribute(element, "textref", "");
    double delay = 0.0;
    // A missing or unreadable delay leaves the member at its initial value.
    if (element->QueryDoubleAttribute("delay", &delay) == TIXML_SUCCESS)
        m_Delay = static_cast<float>(delay);
    // Only the exact word "false" forbids skipping: a missing attribute, or skip="no", leaves the
    // line skippable.
    m_Skippable = Attribute(element, "skip", "") != "false";
}

cl_SpeachSeqAction::~cl_SpeachSeqAction()
{
    // The mixer must not report a voice to an action that is gone.
    if (m_VoicePlaying && !IsDone())
        EndLine();
}

// Looks the speaker up by id at each use instead of keeping a pointer, so callers have to handle
// null even after the line has started.
cl_Character* cl_SpeachSeqAction::Speaker() const
{
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    return characters ? characters->GetSpeaker(m_SpeakerId) : nullptr;
}

// Has three outcomes: done without a line when the text or the speaker is missing, not started
// while the speaker is talking, or started with the line shown. Start tries once, and Update tries
// again each frame as long as the speaker is busy.
void cl_SpeachSeqAction::TryStart()
{
    if (m_Started || IsDone())
        return;
    cl_SpokentextPool* pool = SpokenTexts();
    // An asset of another type fails the cast and counts as unresolved, just like a missing one.
    cl_SpokentextAsset* spoken = pool ? dynamic_cast<cl_SpokentextAsset*>(pool->GetAsset(m_TextRef)) : nullptr;
    if (!spoken) {
        LOG_WARNING("SpeachAction does nothing because the SpokenText couldn't be resolved!");
        LOG_INFO("The SpeachAction '%s' (text '%s') completes without a line.", GetId().c_str(), m_TextRef.c_str());
        SetDone(true);
        return;
    }
    m_Text = pool->GetTextById(m_TextRef);
    // Must be set before the talking test below, because the waiting message in Start prints it.
    m_SpeakerId = spoken->GetSpeaker();
    cl_Character* speaker = Speaker();
    if (!speaker) {
        LOG_WARNING("SpeachAction does nothing because the Speaker couldn't be resolved!");
        LOG_INFO("The SpeachAction '%s' (speaker '%s') completes without a line.", GetId().c_str(),
                 m_SpeakerId.c_str());
        SetDone(true);
        return;
    }
    if (speaker->IsTalking())
        return;

    m_Started = true;
    NotifyOnStart();
    speaker->StartTalking();
    ShowSpokenText(m_Text, m_SpeakerId);
    m_LineShown = true;
    // With a voice this is the pause after it, since Update leaves it alone while m_VoicePlaying
    // is set. With a delay of 0.5 and a voice lasting 3, the subtitle goes at 3 and the action is
    // done at about 3.5.
    m_TimeLeft = m_Delay;
    // Skip is ignored until Update has counted this down, so a skip arriving right after the start
    // does not end the line.
    m_SkipLock = kSkipLock;
    cl_SoundMixer* mixer = Mixer();
    if (mixer && mixer->PlaySpokenText(spoken, this)) {
        m_VoicePlaying = true;
        return;
    }
    // No voice: the line is timed by its length and the mouth moves at full level throughout.
    m_VoicePlaying = false;
    // Replaces the delay set above: an unvoiced line gets its reading time and no extra pause.
    m_TimeLeft = TextDisplayTime(m_Text);
    speaker->SetTalkLevel(1.0f);
}

void cl_SpeachSeqAction::Start()
{
    TryStart();
    if (!m_Started && !IsDone())
        LOG_WARNING("The SpeachAction with the Id '%s' found '%s' allready talking. Waiting...", GetId().c_str(),
                    m_SpeakerId.c_str());
}

void cl_SpeachSeqAction::Update(float dt)
{
    if (IsDone())
        return;
    if (!m_Started) {
        TryStart();
        return;
    }
    // The lock has to run down during a voice too, so this stays ahead of the return below.
    if (m_SkipLock > 0.0f)
        m_SkipLock -= dt;
    if (m_VoicePlaying)
        return;
    m_TimeLeft -= dt;
    if (m_TimeLeft <= 0.0f) {
        // Takes down an unvoiced line. After a voice the line is hidden already and the call does
        // nothing.
        HideLine();
        SetDone(true);
    }
}

void cl_SpeachSeqAction::HideLine()
{
    // After a voice the subtitle and the mouth are gone already, and the speaker may be saying
    // the next line by now: that one must keep them.
    if (!m_LineShown)
        return;
    m_LineShown = false;
    if (cl_Character* speaker = Speaker())
        speaker->StopTalking();
    RemoveText(m_SpeakerId);
}

// Ends the subtitle and the mouth movement but not the action, which Update completes once
// m_TimeLeft has run out. The result is not looked at, so a voice that was cut counts like one
// that played to its end.
void cl_SpeachSeqAction::PlaybackFinished(int, en_PlaybackResult)
{
    if (IsDone() || !m_VoicePlaying)
        return;
    m_VoicePlaying = false;
    HideLine();
}

void cl_SpeachSeqAction::EndLine()
{
    if (m_VoicePlaying) {
        // The mixer reports the stop back at once, which hides the line.
        if (cl_SoundMixer* mixer = Mixer())
            mixer->StopSpokenText(m_SpeakerId);
        m_VoicePlaying = false;
    }
    // Needed when there was no voice or no mixer to report back; otherwise m_LineShown is already
    // false and this has no effect.
    HideLine();
}

void cl_SpeachSeqAction::Skip()
{
    if (!m_Started || !m_Skippable || m_SkipLock > 0.0f)
        return;
    // A line that is done has nothing left on screen, so only the skipped mark is set.
    if (!IsDone())
        EndLine();
    SetSkipped(true);
}

void cl_SpeachSeqAction::OnSequenceStop(bool)
{
    // A line that never began has nothing to end; its speaker may be talking for another action.
    if (IsDone() || !m_Started)
        return;
    EndLine();
}

void cl_SpeachSeqAction::Reset()
{
    // Clears flags only and stops neither voice nor subtitle; OnSequenceStop does that. The two
    // timers are left alone because TryStart sets them at each start.
    cl_SeqAction::Reset();
    m_VoicePlaying = false;
    m_Started = false;
    m_LineShown = false;
}

void cl_SpeachSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("textref", m_TextRef);
    element->SetDoubleAttribute("delay", m_Delay);
    element->SetAttribute("skip", m_Skippable ? "true" : "false");
}

void cl_SpeachSeqAction::AddThings(TiXmlElement* element)
{
    AddTextThing(SpokenTexts(), element, m_TextRef);
}

// ---- speech position ----

cl_SpeachPositionAction::cl_SpeachPositionAction(TiXmlElement* element) : cl_SeqAction(element)
{
    if (!element)
        return;
    m_CharRef = Attribute(element, "charref", m_CharRef);
    m_OffsetType = Attribute(element, "offsettype", "");
    double value = 0.0;
    // On a failed read the member keeps its initial value, so one local can serve both offsets.
    if (element->QueryDoubleAttribute("offsetX", &value) == TIXML_SUCCESS)
        m_OffsetX = static_cast<float>(value);
    if (element->QueryDoubleAttribute("offsetY", &value) == TIXML_SUCCESS)
        m_OffsetY = static_cast<float>(value);
}

void cl_SpeachPositionAction::Start()
{
    NotifyOnStart();
    // A missing or unknown offsettype stays at NONE, and the offsets are still handed over with
    // it.
    cl_Character::en_SpeachOffsetType type = cl_Character::SPEACHOFFSET_NONE;
    if (m_OffsetType == "relative")
        type = cl_Character::SPEACHOFFSET_RELATIVE;
    else if (m_OffsetType == "absolute")
        type = cl_Character::SPEACHOFFSET_ABSOLUTE;
    if (cl_Character* character = GetCharacter(m_CharRef))
        character->SetSpeachOffset(type, Ogre::Vector2(m_OffsetX, m_OffsetY));
    // The action is done at once, even when the character was not found.
    SetDone(true);
}

void cl_SpeachPositionAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("charref", m_CharRef);
    element->SetAttribute("offsettype", m_OffsetType);
    element->SetDoubleAttribute("offsetX", m_OffsetX);
    element->SetDoubleAttribute("offsetY", m_OffsetY);
}

// ---- on-screen text ----

cl_OnScreenTextSeqAction::cl_OnScreenTextSeqAction(TiXmlElement* element) : cl_SeqAction(element)
{
    m_TextRef = Attribute(element, "textref", "");
}

void cl_OnScreenTextSeqAction::Start()
{
    NotifyOnStart();
    cl_TextPool* pool = Texts();
    if (!pool || !pool->GetAsset(m_TextRef)) {
        LOG_WARNING("OnScreenTextAction does nothing because the Text couldn't be resolved!");
        LOG_INFO("The OnScreenTextAction '%s' (text '%s') completes without a text.", GetId().c_str(),
                 m_TextRef.c_str());
        SetDone(true);
        return;
    }
    m_Text = pool->GetTextById(m_TextRef);
    // Plain texts have no voice, so their length alone decides how long they stay.
    m_TimeLeft = TextDisplayTime(m_Text);
    ShowText(m_Text, kKey);
}

void cl_OnScreenTextSeqAction::Update(float dt)
{
    if (IsDone())
        return;
    m_TimeLeft -= dt;
    // The test is strict: a remainder of exactly 0 keeps the text for one more frame, whereas a
    // spoken line ends at 0.
    if (m_TimeLeft < 0.0f) {
        RemoveText(kKey);
        SetDone(true);
    }
}

void cl_OnScreenTextSeqAction::Skip()
{
    // A text that has ended already may have been replaced by another one's.
    if (!IsDone())
        RemoveText(kKey);
    SetSkipped(true);
}

void cl_OnScreenTextSeqAction::OnSequenceStop(bool)
{
    // Only a text this action shows: one never activated would take another's text away.
    if (!IsDone() && IsActivated())
        RemoveText(kKey);
}

void cl_OnScreenTextSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (element)
        element->SetAttribute("textref", m_TextRef);
}

void cl_OnScreenTextSeqAction::AddThings(TiXmlElement* element)
{
    AddTextThing(Texts(), element, m_TextRef);
}
