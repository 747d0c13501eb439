/*
 * Plays one named animation on an item or character and keeps the sequence waiting until it ends.
 * Start hands this action to a scene object or, failing that, to a patch item, which report back
 * through OnStart and OnDone. m_Waiting records whose report is still expected; once it is
 * PLAYING_NONE, late reports are ignored. A skip can come before the animation has begun, so it is
 * remembered and carried out by CheckSkip when both conditions are met.
 */
#include "gamecomponents/sequenceactions/cl_PlayAnimationAction.h"
#include <cstdio>
#include <tinyxml.h>
#include "assets/AssetXml.h"
#include "common/Logger.h"
#include "common/CommonIncludes.h"
#include "gamecomponents/sequenceactions/MoveToSeqActions.h"
#include "gamecomponents/sequenceactions/SeqActionWorld.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/scene/cl_SceneObjectManager.h"

using AssetXml::Attr;

namespace {

// Three numbers separated by blanks; anything else gives zero.
Ogre::Vector3 ReadVector(const TiXmlElement* element)
{
    const std::string text = AssetXml::Text(element);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    char rest = 0;
    // The trailing %c catches leftovers: "1 2 3" reads 3 values and is accepted, "1 2 3 4" reads 4
    // and "1 2" reads 2, so both give zero. Blanks at the end do no harm, as the space before %c
    // skips them.
    const int read = std::sscanf(text.c_str(), "%f %f %f %c", &x, &y, &z, &rest);
    return read == 3 ? Ogre::Vector3(x, y, z) : Ogre::Vector3::ZERO;
}

std::string VectorText(const Ogre::Vector3& v)
{
    // Keeps six significant digits: 1234567 becomes 1.23457e+06, a form ReadVector can read back.
    return string_format("%g %g %g", v.x, v.y, v.z);
}

cl_PatchItem* LoadPatch(const std::string& id)
{
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    return items ? items->LoadPatchItem(id) : nullptr;
}

}  // namespace

cl_PlayAnimationAction::cl_PlayAnimationAction(TiXmlElement* element) : cl_NonInstantSeqAction(element)
{
    if (!element)
        return;
    // Only the exact word "true" allows skipping, so an animation without the attribute cannot be
    // skipped.
    m_Skippable = Attr(element, "skip") == "true";
    m_AnimationName = Attr(element, "animationname");
    // If both attributes are present, item wins and character is not read.
    if (const char* item = element->Attribute("item")) {
        m_TargetId = item;
        m_TargetKind = TARGET_ITEM;
    } else if (const char* character = element->Attribute("character")) {
        m_TargetId = character;
    }
    m_ParentNodeName = Attr(element, "parent");
    if (TiXmlElement* offset = element->FirstChildElement("offset"))
        m_Offset = ReadVector(offset);
    if (TiXmlElement* rotation = element->FirstChildElement("rotation")) {
        // Stays 0 when the attribute is missing or unreadable, which leaves the rotation
        // untouched.
        double angle = 0.0;
        rotation->QueryDoubleAttribute("angle", &angle);
        Ogre::Vector3 axis = ReadVector(rotation);
        // A turn about no axis is no turn; an axis of any length names its direction.
        if (axis.squaredLength() > 0.0f && angle != 0.0) {
            // FromAngleAxis expects an axis of length one. For angle 90 and axis "0 0 2" this
            // gives (0, 0, 1), a quarter turn about z.
            axis.normalise();
            m_Rotation.FromAngleAxis(Ogre::Degree(static_cast<float>(angle)), axis);
        }
    }
}

void cl_PlayAnimationAction::Reset()
{
    cl_NonInstantSeqAction::Reset();
    m_Started = false;
    m_SkipRequested = false;
    m_Waiting = PLAYING_NONE;
}

void cl_PlayAnimationAction::Start()
{
    // A skip requested before the start is forgotten here; one that comes later is kept until
    // OnStart.
    m_Started = false;
    m_SkipRequested = false;
    cl_SceneObject* object = cl_SceneObjectManager::LoadSceneObject(m_TargetId);
    cl_PatchItem* patch = LoadPatch(m_TargetId);
    if (object && !m_AnimationName.empty()) {
        // Set before PlayAnimation, because OnStart and OnDone drop any report that arrives while
        // this is PLAYING_NONE. The same holds for the patch below.
        m_Waiting = PLAYING_SCENEOBJECT;
        m_Holder.Set(m_TargetId, object->GetId());
        if (!m_ParentNodeName.empty())
            object->PlayAnimation(m_AnimationName, m_ParentNodeName, m_Offset, m_Rotation, this);
        else
            object->PlayAnimation(m_AnimationName, this);
    } else if (patch && !m_AnimationName.empty()) {
        m_Waiting = PLAYING_PATCH;
        m_Holder.Set(m_TargetId, m_TargetId);
        patch->PlayAnimation(m_AnimationName, this);
    } else {
        LOG_ERROR("PlayAnimationAction '%s' failed to make '%s' play '%s'!", GetId().c_str(), m_TargetId.c_str(),
                  m_AnimationName.c_str());
        // With no target or no animation name no report would ever come, so the action ends here
        // and does not hold up the sequence.
        SetDone(true);
    }
}

void cl_PlayAnimationAction::OnStart()
{
    if (m_Waiting == PLAYING_NONE)
        return;
    LOG_INFO("Animation %s started", m_AnimationName.c_str());
    // Told here and not in Start, so the action counts as started only when the animation really
    // begins.
    NotifyOnStart();
    m_Started = true;
    // Carries out a skip that was requested between Start and this report.
    CheckSkip();
}

void cl_PlayAnimationAction::Skip()
{
    m_SkipRequested = true;
    CheckSkip();
}

// Called from both Skip and OnStart, since either the request or the start may come last. Until
// the action is skippable, requested and started, it changes nothing.
void cl_PlayAnimationAction::CheckSkip()
{
    if (!m_Skippable || !m_SkipRequested || !m_Started)
        return;
    cl_SceneObject* object = cl_SceneObjectManager::LoadSceneObject(m_TargetId);
    if (!object)
        return;
    // Only an animation still running for this action is stopped; one that already ended may
    // have made way for another action's.
    if (m_Waiting == PLAYING_SCENEOBJECT)
        object->StopAnimation();
    // A report that the stop sends later is not waited for.
    m_Waiting = PLAYING_NONE;
    // Also reached when the animation has already ended, in which case nothing is stopped and only
    // the mark is set.
    SetSkipped(true);
}

void cl_PlayAnimationAction::OnDone(en_ActionResult result)
{
    if (m_Waiting == PLAYING_NONE)
        return;
    // Cleared first, so that a second report for the same animation is ignored.
    m_Waiting = PLAYING_NONE;
    // After a skip request an interruption is expected and is not logged as an error.
    if (!m_SkipRequested) {
        if (result == ACTIONRESULT_FAILED)
            LOG_ERROR("PlayAnimationAction '%s' failed to make '%s' play '%s'!", GetId().c_str(), m_TargetId.c_str(),
                      m_AnimationName.c_str());
        else if (result == ACTIONRESULT_INTERRUPTED)
            LOG_ERROR("Canceled '%s' playing '%s'!", m_TargetId.c_str(), m_AnimationName.c_str());
        LogSeqEngineActionCut(this, result);
    }
    // A failed or interrupted animation completes the action as well, so the sequence can go on.
    SetDone(true);
}

void cl_PlayAnimationAction::OnSequenceStop(bool aborted)
{
    cl_NonInstantSeqAction::OnSequenceStop(aborted);
    // Remembered before m_Waiting is cleared: the clearing makes OnDone ignore the report of the
    // stop, while the copy still tells which kind of target to stop.
    const en_Playing playing = m_Waiting;
    m_Waiting = PLAYING_NONE;
    if (cl_Character* character = FindSeqCharacter(m_TargetId)) {
        character->StopMyAction(this, false);
        return;
    }
    // Items hold the action until their animation ends: an animation still running for this
    // action stops with the sequence, and its report is not waited for.
    if (playing == PLAYING_SCENEOBJECT) {
        if (cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(m_TargetId))
            object->StopAnimation();
    } else if (playing == PLAYING_PATCH) {
        cl_ItemManager* items = cl_ItemManager::GetSingleton();
        if (cl_PatchItem* patch = items ? items->GetPatchItem(m_TargetId) : nullptr)
            patch->StopAnimation();
    }
}

void cl_PlayAnimationAction::ToXml(TiXmlElement* element)
{
    cl_NonInstantSeqAction::ToXml(element);
    if (!element)
        return;
    if (m_TargetKind == TARGET_ITEM) {
        element->SetAttribute("type", "PlayItemAnimationAction");
        element->SetAttribute("item", m_TargetId);
    } else {
        element->SetAttribute("type", "PlayCharacterAnimationAction");
        element->SetAttribute("character", m_TargetId);
    }
    element->SetAttribute("skip", m_Skippable ? "true" : "false");
    element->SetAttribute("animationname", m_AnimationName);
    if (!m_ParentNodeName.empty())
        element->SetAttribute("parent", m_ParentNodeName);
    if (m_Offset != Ogre::Vector3::ZERO) {
        TiXmlElement offset("offset");
        offset.InsertEndChild(TiXmlText(VectorText(m_Offset)));
        element->InsertEndChild(offset);
    }
    if (m_Rotation != Ogre::Quaternion::IDENTITY) {
        Ogre::Degree angle;
        Ogre::Vector3 axis;
        // The result is the same turn but not always the same numbers: -90 about "0 0 1" is saved
        // as 90 about the opposite axis, and the axis always has length one.
        m_Rotation.ToAngleAxis(angle, axis);
        TiXmlElement rotation("rotation");
        rotation.SetAttribute("angle", string_format("%.6g", angle.valueDegrees()));
        rotation.InsertEndChild(TiXmlText(VectorText(axis)));
        // InsertEndChild stores a copy, so the local element may go out of scope.
        element->InsertEndChild(rotation);
    }
}
