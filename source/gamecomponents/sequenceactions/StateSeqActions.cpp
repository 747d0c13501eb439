/*
 * Sets a character's default eye sweep angle, or the visual state of whatever goes by a given id,
 * as steps of a sequence. Both actions do their whole work in Start and are done when it returns,
 * so they need no Update. A target that cannot be found still ends the action. ToXml writes the
 * same attributes the constructors read.
 */
#include "gamecomponents/sequenceactions/StateSeqActions.h"
#include <tinyxml.h>
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "common/Logger.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/puppet/cl_FocusTargetControl.h"

// ---- eye sweep ----

cl_EyeSweepAction::cl_EyeSweepAction(TiXmlElement* element) : cl_SeqAction(element)
{
    if (!element)
        return;
    if (const char* character = element->Attribute("charref"))
        m_CharRef = character;
    double angle = 0.0;
    // A missing or unreadable angle leaves the member at its initial value.
    if (element->QueryDoubleAttribute("eyesweepangle", &angle) == TIXML_SUCCESS)
        m_Angle = static_cast<float>(angle);
}

void cl_EyeSweepAction::Start()
{
    NotifyOnStart();
    cl_Character* character = GetCharacter(m_CharRef);
    // A missing character and a character without a focus control both end up as null here and
    // skip the change.
    if (cl_FocusTargetControl* focus = character ? character->GetFocusTargetControl() : nullptr)
        focus->SetDefaultSweepAngle(Ogre::Degree(m_Angle));
    SetDone(true);
}

void cl_EyeSweepAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("charref", m_CharRef);
    element->SetDoubleAttribute("eyesweepangle", m_Angle);
}

// ---- visual state ----

cl_VisualStateSeqAction::cl_VisualStateSeqAction(TiXmlElement* element) : cl_SeqAction(element)
{
    if (!element)
        return;
    if (const char* id = element->Attribute("assetid"))
        m_AssetId = id;
    if (const char* state = element->Attribute("visualstate"))
        m_VisualState = state;
}

void cl_VisualStateSeqAction::Start()
{
    NotifyOnStart();
    // Works on a copy, so that m_AssetId keeps the word "avatar" for ToXml and the error message,
    // and each start resolves it to the character current at that time.
    std::string id = m_AssetId;
    if (id == "avatar") {
        cl_GameState* state = cl_GameState::GetSingleton();
        id = state ? state->GetCurrentCharacterId() : std::string();
    }
    bool found = false;
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    // The three lookups do not exclude each other: an id known as asset, scene object and patch
    // item gets the new state in all three places. The error below is logged only if none of them
    // matched.
    if (cl_ItemAsset* asset = pools ? pools->GetItemOrCharacter(id) : nullptr) {
        asset->SetVisualState(m_VisualState);
        found = true;
    }
    if (cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(id)) {
        object->SetVisualState(m_VisualState);
        found = true;
    }
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    if (cl_PatchItem* face = items ? items->GetPatchItem(id) : nullptr) {
        face->SetVisualState(m_VisualState);
        found = true;
    }
    if (!found)
        LOG_ERROR("SetVisualStateAction '%s' could not find an asset, character or item called '%s'!",
                  GetId().c_str(), m_AssetId.c_str());
    SetDone(true);
}

void cl_VisualStateSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("assetid", m_AssetId);
    element->SetAttribute("visualstate", m_VisualState);
}
