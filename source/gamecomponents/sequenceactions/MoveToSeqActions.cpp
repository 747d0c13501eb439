/*
 * Walks a character to an item, a node, another character, the interaction target or the origin of
 * an animation, and completes the sequence step when the walk ends. Each Start resolves its
 * destination and hands the character an engine action with the step itself as listener; OnStart
 * and OnDone are the callbacks. m_Waiting is set just before that hand-over and cleared by the
 * end, a reset or a stop, and callbacks that arrive while it is clear are ignored. m_Holder notes
 * which character was given the listener, under both the id used for the lookup and the
 * character's own id.
 */
#include "gamecomponents/sequenceactions/MoveToSeqActions.h"
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "assets/AssetXml.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_SceneAsset.h"
#include "assets/cl_SequenceAsset.h"
#include "common/Logger.h"
#include "gamecomponents/sequenceactions/SeqActionWorld.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/scene/cl_SceneObjectManager.h"

using AssetXml::Attr;

namespace {

const char* const NO_CHARACTER = "BaseMoveToAction couldn't retrieve the character!";

cl_SceneItem* FindSceneItem(const std::string& id)
{
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    return items ? items->GetSceneItem(id) : nullptr;
}

// Empty and "avatar" both name the avatar and are not written back.
void WriteCharacterRef(TiXmlElement* element, const char* name, const std::string& id)
{
    // Removed first, so that an element which already carries the attribute does not keep an old
    // id when the avatar is meant.
    element->RemoveAttribute(name);
    if (!id.empty() && id != "avatar")
        element->SetAttribute(name, id);
}

}  // namespace

// Stays silent for results other than failed and interrupted. It only logs; the OnDone methods
// that call it complete the step afterwards whatever the result, so a blocked walk does not hold
// up the sequence.
void LogSeqEngineActionCut(cl_SeqAction* action, en_ActionResult result)
{
    if (result != ACTIONRESULT_FAILED && result != ACTIONRESULT_INTERRUPTED)
        return;
    LOG_WARNING("%s '%s' completes although its engine action %s; the sequence goes on.", action->GetType().c_str(),
                action->GetId().c_str(), result == ACTIONRESULT_FAILED ? "failed" : "was superseded");
}

// ---- the walk base ----

cl_BaseMoveToSeqAction::cl_BaseMoveToSeqAction(TiXmlElement* element)
    : cl_NonInstantSeqAction(element), m_MovingCharacterId(Attr(element, "movingcharacter"))
{
    m_KeepsInteractive = true;
}

// Clearing m_Waiting makes OnDone ignore a late callback from the previous run.
void cl_BaseMoveToSeqAction::Reset()
{
    cl_NonInstantSeqAction::Reset();
    m_Waiting = false;
}

// "op" is a reserved name for the moving character's off-position in the current scene; every
// other name is taken as that of a scene node. Returns null when there is no current scene for
// "op" or no node of that name.
Ogre::SceneNode* cl_BaseMoveToSeqAction::GetTarget(const std::string& name)
{
    if (name == "op") {
        cl_Scene* scene = GetSeqCurrentScene();
        if (!scene)
            return nullptr;
        // The avatar's off-position is named after its own id, not after "avatar".
        cl_Character* mover = FindSeqCharacter(m_MovingCharacterId);
        // If the mover cannot be found, the configured id is tried as it stands.
        return scene->GetCharacterOffPosition(mover ? mover->GetId() : m_MovingCharacterId);
    }
    return FindSeqSceneNode(name);
}

// Hands the walk over only when both the character and the node are found. A missing character
// alone logs one error, a missing node alone logs the other, and with both missing both are
// logged. Each of these failures marks the step done at once, so no callback is needed to finish
// it.
void cl_BaseMoveToSeqAction::MoveTo(const std::string& target, float positionTolerance, float rotationTolerance)
{
    cl_Character* character = FindSeqCharacter(m_MovingCharacterId);
    Ogre::SceneNode* node = GetTarget(target);
    if (!character) {
        LOG_ERROR("%s", NO_CHARACTER);
        if (node) {
            SetDone(true);
            return;
        }
    } else if (node) {
        // The flag and the holder have to be set before the call below. If the character reports
        // back from inside it, OnDone would drop the report while m_Waiting is false, and the step
        // would stay open.
        m_Waiting = true;
        m_Holder.Set(m_MovingCharacterId, character->GetId());
        character->MoveToSceneNode(node, positionTolerance, Ogre::Degree(rotationTolerance), this);
        return;
    }
    LOG_ERROR("BaseMoveToAction couldn't find the target '%s'!", target.c_str());
    SetDone(true);
}

// Follows the same steps and failure rules as MoveTo, but asks for an examine walk: the character
// also gets the id of the thing examined and a distance instead of tolerances.
void cl_BaseMoveToSeqAction::Examine(const std::string& target, const std::string& targetId, float distance)
{
    cl_Character* character = FindSeqCharacter(m_MovingCharacterId);
    Ogre::SceneNode* node = GetTarget(target);
    if (!character) {
        LOG_ERROR("%s", NO_CHARACTER);
        if (node) {
            SetDone(true);
            return;
        }
    } else if (node) {
        m_Waiting = true;
        m_Holder.Set(m_MovingCharacterId, character->GetId());
        character->ExamineSceneNode(node, targetId, distance, this);
        return;
    }
    LOG_ERROR("BaseMoveToAction couldn't find the target '%s'!", target.c_str());
    SetDone(true);
}

// For callers that already hold the node, so only the character is looked up here and no target
// error is logged.
void cl_BaseMoveToSeqAction::Examine(Ogre::SceneNode* node, const std::string& targetId, float distance)
{
    cl_Character* character = FindSeqCharacter(m_MovingCharacterId);
    if (!character) {
        LOG_ERROR("%s", NO_CHARACTER);
        SetDone(true);
        return;
    }
    m_Waiting = true;
    m_Holder.Set(m_MovingCharacterId, character->GetId());
    character->ExamineSceneNode(node, targetId, distance, this);
}

// The start is reported when the character calls back, not when Start hands the walk over.
void cl_BaseMoveToSeqAction::OnStart()
{
    if (m_Waiting)
        NotifyOnStart();
}

void cl_BaseMoveToSeqAction::OnDone(en_ActionResult result)
{
    if (!m_Waiting)
        return;
    // Cleared before anything else, so a second report for the same walk returns above and cannot
    // complete the step twice.
    m_Waiting = false;
    // A failed walk logs the subclass's own error and then the general warning below; an
    // interrupted one logs only the warning.
    if (result == ACTIONRESULT_FAILED)
        LogWalkFailed();
    LogSeqEngineActionCut(this, result);
    SetDone(true);
}

void cl_BaseMoveToSeqAction::OnSequenceStop(bool aborted)
{
    cl_NonInstantSeqAction::OnSequenceStop(aborted);
    // Must come before StopMyAction: an OnDone caused by that stop is then ignored instead of
    // marking the stopped step done.
    m_Waiting = false;
    // The character is looked up again rather than kept as a pointer, so one that has gone since
    // the start is simply skipped.
    if (cl_Character* character = FindSeqCharacter(m_MovingCharacterId))
        character->StopMyAction(this, false);
}

void cl_BaseMoveToSeqAction::ToXml(TiXmlElement* element)
{
    cl_NonInstantSeqAction::ToXml(element);
    if (element)
        WriteCharacterRef(element, "movingcharacter", m_MovingCharacterId);
}

// ---- to an item ----

cl_MoveToSeqAction::cl_MoveToSeqAction(TiXmlElement* element)
    : cl_BaseMoveToSeqAction(element), m_ItemId(Attr(element, "itemref"))
{
}

void cl_MoveToSeqAction::Start()
{
    // The scene asset is only a precondition here: without a current scene that has one, the walk
    // fails before the item is looked up.
    cl_SceneItem* item = GetSeqSceneAsset() ? FindSceneItem(m_ItemId) : nullptr;
    if (!item) {
        LogWalkFailed();
        SetDone(true);
        return;
    }
    // The item supplies both the node to walk to and the distance to keep from it.
    Examine(item->GetFocusNode(), m_ItemId, static_cast<float>(item->GetExamineDistance()));
}

void cl_MoveToSeqAction::LogWalkFailed()
{
    LOG_ERROR("MoveToAction '%s' failed to make the avatar go to '%s'!", GetId().c_str(), m_ItemId.c_str());
}

void cl_MoveToSeqAction::ToXml(TiXmlElement* element)
{
    cl_BaseMoveToSeqAction::ToXml(element);
    if (element)
        element->SetAttribute("itemref", m_ItemId);
}

// ---- to a node ----

cl_MoveToPositionSeqAction::cl_MoveToPositionSeqAction(TiXmlElement* element)
    : cl_BaseMoveToSeqAction(element), m_LocationId(Attr(element, "locationref"))
{
    if (!element)
        return;
    // The exact flags choose a coarse default, and a readable number overrides it. For example,
    // exactrot "false" alone gives 360 degrees, while exactrot "false" with rottol "15" gives 15.
    // Position works the same way with 50 and postol. When neither attribute is given, the
    // tolerance is 0.
    m_RotationTolerance = Attr(element, "exactrot") == "false" ? 360.0f : 0.0f;
    double value = 0.0;
    if (element->QueryDoubleAttribute("rottol", &value) == TIXML_SUCCESS)
        m_RotationTolerance = static_cast<float>(value);
    m_PositionTolerance = Attr(element, "exactpos") == "false" ? 50.0f : 0.0f;
    if (element->QueryDoubleAttribute("postol", &value) == TIXML_SUCCESS)
        m_PositionTolerance = static_cast<float>(value);
}

void cl_MoveToPositionSeqAction::Start()
{
    // MoveTo resolves the location by itself, so the scene asset is checked only to fail early
    // with this action's own message.
    if (!GetSeqSceneAsset()) {
        LogWalkFailed();
        SetDone(true);
        return;
    }
    MoveTo(m_LocationId, m_PositionTolerance, m_RotationTolerance);
}

void cl_MoveToPositionSeqAction::LogWalkFailed()
{
    LOG_ERROR("MoveToPositionAction '%s' failed to make the avatar go to '%s'!", GetId().c_str(),
              m_LocationId.c_str());
}

void cl_MoveToPositionSeqAction::ToXml(TiXmlElement* element)
{
    cl_BaseMoveToSeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("locationref", m_LocationId);
    // Only the numbers are written. They win over exactrot and exactpos when the element is read
    // again, so the flags are not needed to restore the tolerances.
    element->SetDoubleAttribute("rottol", m_RotationTolerance);
    element->SetDoubleAttribute("postol", m_PositionTolerance);
}

// ---- to a character ----

cl_MoveToCharacterSeqAction::cl_MoveToCharacterSeqAction(TiXmlElement* element)
    : cl_BaseMoveToSeqAction(element), m_CharacterId(Attr(element, "characterref"))
{
}

void cl_MoveToCharacterSeqAction::Start()
{
    cl_SceneAsset* asset = GetSeqSceneAsset();
    // The lookup accepts an empty id or "avatar", so the location below is asked for by the id of
    // the character found, not by m_CharacterId.
    cl_Character* target = asset ? FindSeqCharacter(m_CharacterId) : nullptr;
    if (!target) {
        LogWalkFailed();
        SetDone(true);
        return;
    }
    // Where the scene description puts the character, not where it stands now.
    Examine(asset->GetLocation(target->GetId()), m_CharacterId, target->GetExamineDistance());
}

void cl_MoveToCharacterSeqAction::LogWalkFailed()
{
    LOG_ERROR("MoveToCharacterAction '%s' failed to make the avatar go to '%s'!", GetId().c_str(),
              m_CharacterId.c_str());
}

void cl_MoveToCharacterSeqAction::ToXml(TiXmlElement* element)
{
    cl_BaseMoveToSeqAction::ToXml(element);
    if (element)
        element->SetAttribute("characterref", m_CharacterId);
}

// ---- to the clicked thing ----

cl_MoveToInteractionTargetSeqAction::cl_MoveToInteractionTargetSeqAction(TiXmlElement* element)
    : cl_BaseMoveToSeqAction(element)
{
}

// Resolves the target only now, because it belongs to the owning sequence and not to this action's
// XML. Having no target, or one already in the inventory, counts as nothing to do: the step
// reports its start and completes with a warning.
void cl_MoveToInteractionTargetSeqAction::Start()
{
    cl_ItemAsset* target = GetOwner() ? GetOwner()->GetInteractionTarget() : nullptr;
    if (!target) {
        LOG_WARNING("MoveToInteractionTargetAction does nothing because no InteractionTarget is set!");
        NotifyOnStart();
        SetDone(true);
        return;
    }
    const std::string id = target->GetId();
    if (IsCarriedByCurrentCharacter(id)) {
        LOG_WARNING("MoveToInteractionTargetAction does nothing because the InteractionTarget is in the inventory!");
        NotifyOnStart();
        SetDone(true);
        return;
    }
    cl_SceneAsset* asset = GetSeqSceneAsset();
    if (!asset) {
        LogWalkFailed();
        SetDone(true);
        return;
    }
    // Looked up ahead of time but used only if no scene item has this id. The order is scene item,
    // then scene object, then the location in the scene asset. Only the item brings its own
    // examine distance; the other two pass -1.
    cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(id);
    if (cl_SceneItem* item = FindSceneItem(id))
        Examine(item->GetFocusNode(), id, static_cast<float>(item->GetExamineDistance()));
    else if (object)
        Examine(object->GetFocusNode(), id, -1.0f);
    else
        Examine(asset->GetLocation(id), id, -1.0f);
}

void cl_MoveToInteractionTargetSeqAction::LogWalkFailed()
{
    LOG_ERROR("MoveToInteractionTargetAction failed to positon the avatar!");
}

// ---- to an animation's origin ----

cl_MoveToAnimoSeqAction::cl_MoveToAnimoSeqAction(TiXmlElement* element)
    : cl_NonInstantSeqAction(element), m_AnimationName(Attr(element, "animationname")),
      m_MovingCharacterId(Attr(element, "movingchar")), m_ExactMatch(Attr(element, "exactMatch") != "false")
{
    m_KeepsInteractive = true;
}

void cl_MoveToAnimoSeqAction::Reset()
{
    cl_NonInstantSeqAction::Reset();
    m_Waiting = false;
}

// Follows the same hand-over protocol as cl_BaseMoveToSeqAction without deriving from it. The
// character finds the origin from the animation name, so no node is resolved here.
void cl_MoveToAnimoSeqAction::Start()
{
    cl_Character* character = FindSeqCharacter(m_MovingCharacterId);
    if (!character) {
        LOG_ERROR("MoveToAnimo '%s' failed to move to origin of '%s'!", GetId().c_str(), m_AnimationName.c_str());
        SetDone(true);
        return;
    }
    // Set before the call, so that a report made from inside MoveToAnimOrigin is not dropped by
    // OnDone.
    m_Waiting = true;
    m_Holder.Set(m_MovingCharacterId, character->GetId());
    character->MoveToAnimOrigin(m_AnimationName, m_ExactMatch, this);
}

void cl_MoveToAnimoSeqAction::OnStart()
{
    if (m_Waiting)
        NotifyOnStart();
}

void cl_MoveToAnimoSeqAction::OnDone(en_ActionResult result)
{
    if (!m_Waiting)
        return;
    m_Waiting = false;
    if (result == ACTIONRESULT_FAILED)
        LOG_ERROR("MoveToAnimo '%s' failed to move to origin of '%s'!", GetId().c_str(), m_AnimationName.c_str());
    LogSeqEngineActionCut(this, result);
    SetDone(true);
}

void cl_MoveToAnimoSeqAction::OnSequenceStop(bool aborted)
{
    cl_NonInstantSeqAction::OnSequenceStop(aborted);
    // Cleared before the stop, so the OnDone it may cause does not complete the step.
    m_Waiting = false;
    if (cl_Character* character = FindSeqCharacter(m_MovingCharacterId))
        character->StopMyAction(this, false);
}

void cl_MoveToAnimoSeqAction::ToXml(TiXmlElement* element)
{
    cl_NonInstantSeqAction::ToXml(element);
    if (!element)
        return;
    WriteCharacterRef(element, "movingchar", m_MovingCharacterId);
    if (!m_AnimationName.empty())
        element->SetAttribute("animationname", m_AnimationName);
    // Written in both cases, although a missing attribute also reads as true: only the exact text
    // "false" turns the match off.
    element->SetAttribute("exactMatch", m_ExactMatch ? "true" : "false");
}
