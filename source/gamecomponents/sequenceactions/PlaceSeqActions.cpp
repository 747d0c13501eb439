/*
 * Places an item, a character or another scene object at a named spot, at the avatar, nowhere, or
 * at the origin of one of its animations. Both actions do all their work in Start and mark
 * themselves done there even when the placing fails, so a bad reference does not stall the
 * sequence. cl_PlaceAction tries its id as an item first and as a character second.
 */
#include "gamecomponents/sequenceactions/PlaceSeqActions.h"
#include <tinyxml.h>
#include "assets/AssetXml.h"
#include "common/Logger.h"
#include "gamecomponents/sequenceactions/SeqActionWorld.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_Item.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/puppet/cl_Puppet.h"

using AssetXml::Attr;

namespace {

// Both spellings ask for the thing to be taken out of the scene rather than put somewhere.
bool IsNowhere(const std::string& place)
{
    return place.empty() || place == "void";
}

// The scene node of the avatar's body, or null.
Ogre::SceneNode* AvatarNode()
{
    cl_Character* avatar = cl_SeqAction::GetCharacter("");
    cl_Puppet* puppet = avatar ? avatar->GetPuppet() : nullptr;
    return puppet ? puppet->GetSceneNode() : nullptr;
}

}  // namespace

cl_PlaceAction::cl_PlaceAction(TiXmlElement* element)
    : cl_SeqAction(element), m_ObjectId(Attr(element, "objref")), m_PositionHelper(Attr(element, "poshelper"))
{
}

void cl_PlaceAction::Start()
{
    NotifyOnStart();
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    cl_Item* item = items ? items->LoadItem(m_ObjectId) : nullptr;
    // An item that is not a scene item falls through to the character lookup. An id that matches
    // neither completes without a log entry.
    if (item && item->IsSceneItem()) {
        // The order of the cases matters: "avatar" without a body is caught before the node is
        // used, and only what is left is treated as the name of a place.
        if (IsNowhere(m_PositionHelper))
            item->Remove(m_ObjectId);
        else if (m_PositionHelper == "avatar" && !AvatarNode())
            LogUnresolved();
        else if (m_PositionHelper == "avatar")
            item->Place(m_ObjectId, AvatarNode());
        else
            item->Place(m_ObjectId, m_PositionHelper);
        SetDone(true);
        return;
    }
    // By id only: "avatar" names no character here.
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    cl_Character* character = characters ? characters->GetCharacter(m_ObjectId) : nullptr;
    if (character) {
        if (IsNowhere(m_PositionHelper)) {
            // The character itself stays known to its manager; it gets a default location and is
            // switched off.
            character->SetLocation(st_SceneObjectLocation());
            character->SetActive(false);
        } else if (m_PositionHelper == "avatar" && !AvatarNode()) {
            LogUnresolved();
        } else if (m_PositionHelper == "avatar") {
            // The cast selects the overload that takes a const node. SetLocation is also called
            // here with a location struct and with a name.
            character->SetLocation(static_cast<const Ogre::SceneNode*>(AvatarNode()));
            character->SetActive(true);
        } else if (character->SetLocation(m_PositionHelper)) {
            character->SetActive(true);
        } else {
            // A name that cannot be resolved hides the character, whereas a missing avatar body
            // above leaves it as it was.
            character->SetActive(false);
            LogUnresolved();
        }
    }
    SetDone(true);
}

void cl_PlaceAction::LogUnresolved()
{
    LOG_ERROR("PlaceAction '%s' failed to place '%s' at '%s' because '%s' could not be resolved!", GetId().c_str(),
              m_ObjectId.c_str(), m_PositionHelper.c_str(), m_PositionHelper.c_str());
}

void cl_PlaceAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("objref", m_ObjectId);
    element->SetAttribute("poshelper", m_PositionHelper);
}

cl_PlaceAtAnimoAction::cl_PlaceAtAnimoAction(TiXmlElement* element)
    : cl_SeqAction(element), m_ObjectId(Attr(element, "charref")), m_AnimationName(Attr(element, "animationname"))
{
}

void cl_PlaceAtAnimoAction::Start()
{
    NotifyOnStart();
    // The id comes from "charref" but is looked up among the scene objects, not through the
    // character manager as in cl_PlaceAction.
    cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(m_ObjectId);
    Ogre::SceneNode* origin = object ? object->GetAnimOrigin(m_AnimationName) : nullptr;
    // A non-null origin implies that the object was found, so the object needs no check of its
    // own.
    if (origin) {
        object->SetLocation(static_cast<const Ogre::SceneNode*>(origin));
        object->SetActive(true);
    } else {
        LOG_ERROR("PlaceAtAnimoAction '%s' failed to place '%s' at '%s'!", GetId().c_str(), m_ObjectId.c_str(),
                  m_AnimationName.c_str());
    }
    SetDone(true);
}

void cl_PlaceAtAnimoAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("charref", m_ObjectId);
    element->SetAttribute("animationname", m_AnimationName);
}
