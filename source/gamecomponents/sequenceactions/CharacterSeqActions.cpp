/*
 * Sequence steps that make a character show an emotion, look at something, stop looking or turn.
 * Emotion and unfocus hand over their request and are done within Start. Focus and turn resolve a
 * target, pass themselves to the character as listener and stay open until OnDone arrives. Their
 * m_Waiting flag decides whether a notice still counts: it is set before the request and cleared
 * by the first OnDone, by Reset or by a sequence stop. A character or target that can't be
 * resolved is logged and the step completes, so the sequence isn't held up.
 */
#include "gamecomponents/sequenceactions/CharacterSeqActions.h"
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "assets/AssetXml.h"
#include "assets/cl_SceneAsset.h"
#include "common/Logger.h"
#include "gamecomponents/sequenceactions/MoveToSeqActions.h"
#include "gamecomponents/sequenceactions/SeqActionWorld.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/puppet/cl_FaceControl.h"

using AssetXml::Attr;

namespace {

// The fallback is loaded first because the query leaves the value untouched when the attribute is
// missing or not a number. A strength of "abc" thus gives 1.0, the fallback its constructor
// passes.
float ReadFloat(TiXmlElement* element, const char* name, float fallback)
{
    double value = fallback;
    if (element)
        element->QueryDoubleAttribute(name, &value);
    return static_cast<float>(value);
}

// Only the exact text "true" counts; "1", "True" or a missing attribute reads as false.
bool ReadFlag(TiXmlElement* element, const char* name)
{
    return Attr(element, name) == "true";
}

const char* FlagText(bool flag)
{
    return flag ? "true" : "false";
}

}  // namespace

// ---- emotion ----

cl_EmotionSeqAction::cl_EmotionSeqAction(TiXmlElement* element)
    : cl_SeqAction(element), m_CharacterId(Attr(element, "charref")), m_Emotion(Attr(element, "emotion")),
      m_Strength(ReadFloat(element, "strength", 1.0f)), m_FadeIn(ReadFloat(element, "fadein", 0.5f)),
      m_Temporary(ReadFlag(element, "temp")), m_FadeOut(ReadFloat(element, "fadeout", 0.5f)),
      m_Duration(ReadFloat(element, "duration", 0.0f))
{
}

// The duration and fade-out matter only for a temporary emotion; a lasting one takes just strength
// and fade-in. The action is done as soon as the request is made and does not wait for the fade.
void cl_EmotionSeqAction::Start()
{
    NotifyOnStart();
    cl_Character* character = FindSeqCharacter(m_CharacterId);
    cl_FaceControl* face = character ? character->GetFaceControl() : nullptr;
    if (!face)
        LOG_ERROR("EmotionAction '%s' failed to make '%s' seem '%s'!", GetId().c_str(), m_CharacterId.c_str(),
                  m_Emotion.c_str());
    else if (m_Temporary)
        face->ActivateEmotionTemporary(m_Emotion, m_Duration, m_Strength, m_FadeIn, m_FadeOut);
    else
        face->ActivateEmotion(m_Emotion, m_Strength, m_FadeIn);
    SetDone(true);
}

void cl_EmotionSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("charref", m_CharacterId);
    element->SetAttribute("emotion", m_Emotion);
    element->SetAttribute("temp", FlagText(m_Temporary));
    element->SetDoubleAttribute("fadein", m_FadeIn);
    element->SetDoubleAttribute("fadeout", m_FadeOut);
    element->SetDoubleAttribute("duration", m_Duration);
    element->SetDoubleAttribute("strength", m_Strength);
}

// ---- focus ----

cl_FocusSeqAction::cl_FocusSeqAction(TiXmlElement* element)
    : cl_NonInstantSeqAction(element), m_CharacterId(Attr(element, "charref")), m_TargetId(Attr(element, "targetref")),
      m_Turn(ReadFlag(element, "turn")), m_TurnTolerance(ReadFloat(element, "turntolerance", 0.0f)),
      m_SweepAngle(ReadFloat(element, "sweepangle", 0.0f))
{
    m_KeepsInteractive = true;
}

// Both flags must go before a rerun: a stale m_FocusHeld would let an abort take back a look this
// run never made.
void cl_FocusSeqAction::Reset()
{
    cl_NonInstantSeqAction::Reset();
    m_FocusHeld = false;
    m_Waiting = false;
}

// The flags are set before the call, since OnDone drops a notice while m_Waiting is false; one
// arriving inside Focus would otherwise be lost and the action would never end.
void cl_FocusSeqAction::FocusOn(cl_Character* character, const Ogre::Vector3& point)
{
    m_FocusHeld = true;
    m_Waiting = true;
    m_Holder.Set(m_CharacterId, character->GetId());
    character->Focus(point, m_Turn, Ogre::Degree(m_TurnTolerance), Ogre::Degree(m_SweepAngle), this);
}

// Tries the target as the camera, then a scene object, then a location of the scene asset, then a
// plain scene node, and the first match wins. If the camera position can't be had, "camera" is
// looked up like any other name.
void cl_FocusSeqAction::Start()
{
    NotifyOnStart();
    if (cl_Character* character = FindSeqCharacter(m_CharacterId)) {
        Ogre::Vector3 point;
        if (m_TargetId == "camera" && GetSeqCameraPosition(point)) {
            FocusOn(character, point);
            return;
        }
        // The object itself is passed on here, not a point, so FocusOn can't be used and its
        // bookkeeping is repeated.
        if (cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(m_TargetId)) {
            m_FocusHeld = true;
            m_Waiting = true;
            m_Holder.Set(m_CharacterId, character->GetId());
            character->Focus(object, m_Turn, Ogre::Degree(m_TurnTolerance), Ogre::Degree(m_SweepAngle), this);
            return;
        }
        if (cl_SceneAsset* asset = GetSeqSceneAsset()) {
            if (Ogre::SceneNode* node = FindSeqSceneNode(asset->GetLocation(m_TargetId))) {
                FocusOn(character, GetSeqNodePosition(node));
                return;
            }
        }
        if (Ogre::SceneNode* node = FindSeqSceneNode(m_TargetId)) {
            FocusOn(character, GetSeqNodePosition(node));
            return;
        }
    }
    LOG_ERROR("FocusAction '%s' failed to make '%s' focus '%s'!", GetId().c_str(), m_CharacterId.c_str(),
              m_TargetId.c_str());
    SetDone(true);
}

void cl_FocusSeqAction::OnStart()
{
    if (m_Waiting)
        NotifyOnStart();
}

// After a look that settles, m_FocusHeld stays true although the action is done, so an abort later
// in the sequence can still undo it.
void cl_FocusSeqAction::OnDone(en_ActionResult result)
{
    if (!m_Waiting)
        return;
    m_Waiting = false;
    // Replaced by another look or an unfocus: the look is no longer this action's to take back.
    if (result == ACTIONRESULT_INTERRUPTED)
        m_FocusHeld = false;
    // Looks are replaced all the time; only a look that could not settle is worth a line.
    if (result == ACTIONRESULT_FAILED)
        LogSeqEngineActionCut(this, result);
    SetDone(true);
}

// Only an abort takes the look back; a normal end leaves the character looking. For example, a
// settled look is released on abort, while one that was interrupted has already lost m_FocusHeld
// and is left alone.
void cl_FocusSeqAction::OnSequenceStop(bool aborted)
{
    cl_NonInstantSeqAction::OnSequenceStop(aborted);
    m_Waiting = false;
    // The flag is copied and both are cleared before UnFocus, so a notice caused by that call
    // finds m_Waiting false and changes nothing.
    const bool held = m_FocusHeld;
    m_FocusHeld = false;
    if (!aborted || !held)
        return;
    if (cl_Character* character = FindSeqCharacter(m_CharacterId))
        character->UnFocus();
}

void cl_FocusSeqAction::ToXml(TiXmlElement* element)
{
    cl_NonInstantSeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("charref", m_CharacterId);
    element->SetAttribute("targetref", m_TargetId);
    element->SetAttribute("turn", FlagText(m_Turn));
    element->SetDoubleAttribute("turntolerance", m_TurnTolerance);
    element->SetDoubleAttribute("sweepangle", m_SweepAngle);
}

// ---- unfocus ----

cl_UnFocusSeqAction::cl_UnFocusSeqAction(TiXmlElement* element)
    : cl_SeqAction(element), m_CharacterId(Attr(element, "charref"))
{
}

void cl_UnFocusSeqAction::Start()
{
    NotifyOnStart();
    if (cl_Character* character = FindSeqCharacter(m_CharacterId))
        character->UnFocus();
    else
        LOG_ERROR("UnFocusAction '%s' failed to unfocus '%s'!", GetId().c_str(), m_CharacterId.c_str());
    SetDone(true);
}

void cl_UnFocusSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (element)
        element->SetAttribute("charref", m_CharacterId);
}

// ---- turn ----

cl_TurnToSeqAction::cl_TurnToSeqAction(TiXmlElement* element)
    : cl_NonInstantSeqAction(element), m_CharacterId(Attr(element, "charref")), m_TargetId(Attr(element, "targetref")),
      m_TurnTolerance(ReadFloat(element, "turntolerance", 0.0f))
{
}

void cl_TurnToSeqAction::Reset()
{
    cl_NonInstantSeqAction::Reset();
    m_Waiting = false;
}

// Looks for the target as the camera, then a scene object's focus node, then a scene node by name.
// Unlike the focus action it does not try the scene asset's locations. The point may be used only
// once found is true.
void cl_TurnToSeqAction::Start()
{
    cl_Character* character = FindSeqCharacter(m_CharacterId);
    if (!character) {
        LOG_ERROR("TurnToAction '%s' failed to make '%s' turn towards '%s' because the character couldn't be resolved!",
                  GetId().c_str(), m_CharacterId.c_str(), m_TargetId.c_str());
        // The turn is never requested on this path, so no OnStart will come from the character and
        // the start has to be announced here.
        NotifyOnStart();
        SetDone(true);
        return;
    }
    Ogre::Vector3 point;
    bool found = m_TargetId == "camera" && GetSeqCameraPosition(point);
    if (!found) {
        cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(m_TargetId);
        // An object without a focus node doesn't end the search; the same id is still tried as a
        // scene node below.
        if (Ogre::SceneNode* node = object ? object->GetFocusNode() : nullptr) {
            point = GetSeqNodePosition(node);
            found = true;
        }
    }
    if (!found) {
        if (Ogre::SceneNode* node = FindSeqSceneNode(m_TargetId)) {
            point = GetSeqNodePosition(node);
            found = true;
        }
    }
    if (!found) {
        LOG_ERROR("TurnToAction '%s' failed to make '%s' turn towards '%s' because the target couldn't be resolved!",
                  GetId().c_str(), m_CharacterId.c_str(), m_TargetId.c_str());
        NotifyOnStart();
        SetDone(true);
        return;
    }
    m_Waiting = true;
    m_Holder.Set(m_CharacterId, character->GetId());
    character->TurnTo(point, Ogre::Degree(m_TurnTolerance), this);
}

void cl_TurnToSeqAction::OnStart()
{
    if (m_Waiting)
        NotifyOnStart();
}

// Whatever the result, the first notice ends the action, and later ones are dropped because
// m_Waiting is already false.
void cl_TurnToSeqAction::OnDone(en_ActionResult result)
{
    if (!m_Waiting)
        return;
    m_Waiting = false;
    if (result == ACTIONRESULT_FAILED)
        LOG_ERROR("TurnToAction '%s' failed because '%s' could not turn towards '%s'!", GetId().c_str(),
                  m_CharacterId.c_str(), m_TargetId.c_str());
    LogSeqEngineActionCut(this, result);
    SetDone(true);
}

// m_Waiting is cleared before the character is told to stop, so an OnDone raised by the stop is
// ignored. The stop is sent even if the turn has already ended.
void cl_TurnToSeqAction::OnSequenceStop(bool aborted)
{
    cl_NonInstantSeqAction::OnSequenceStop(aborted);
    m_Waiting = false;
    if (cl_Character* character = FindSeqCharacter(m_CharacterId))
        character->StopMyAction(this, false);
}

// The tolerance is stored as the plain number that was read; it becomes an Ogre::Degree only when
// the turn is requested.
void cl_TurnToSeqAction::ToXml(TiXmlElement* element)
{
    cl_NonInstantSeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("charref", m_CharacterId);
    element->SetAttribute("targetref", m_TargetId);
    element->SetDoubleAttribute("turntolerance", m_TurnTolerance);
}
