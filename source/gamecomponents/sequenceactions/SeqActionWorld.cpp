/*
 * Gives sequence actions shared access to characters, the current scene, nodes, the camera and the
 * inventory, and lets an action be withdrawn from whatever still holds it as initiator. The
 * lookups go through singletons and answer null or false while a manager, scene or camera is
 * missing, so they can be called with no scene loaded, but their results must be checked.
 * GetSeqNodePosition differs: it needs a valid node.
 */
#include "gamecomponents/sequenceactions/SeqActionWorld.h"
#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "assets/cl_GameState.h"
#include "assets/cl_SeqAction.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"

// An explicit id is tried with the character manager first. An empty id, "avatar" and any id not
// found there go to cl_SeqAction::GetCharacter, which has the last word.
cl_Character* FindSeqCharacter(const std::string& id)
{
    if (!id.empty() && id != "avatar") {
        if (cl_CharacterManager* characters = cl_CharacterManager::GetSingleton())
            if (cl_Character* character = characters->GetCharacter(id))
                return character;
    }
    return cl_SeqAction::GetCharacter(id);
}

cl_Scene* GetSeqCurrentScene()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurrentScene() : nullptr;
}

cl_SceneAsset* GetSeqSceneAsset()
{
    cl_Scene* scene = GetSeqCurrentScene();
    return scene ? scene->GetSceneAsset() : nullptr;
}

Ogre::SceneNode* FindSeqSceneNode(const std::string& name)
{
    if (name.empty())
        return nullptr;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    Ogre::SceneManager* ogre = scenes ? scenes->GetOgreSceneManager() : nullptr;
    // The current scene's Ogre manager is only the fallback for when the scene manager has none.
    if (!ogre) {
        cl_Scene* scene = GetSeqCurrentScene();
        ogre = scene ? scene->GetOgreSceneManager() : nullptr;
    }
    // Asked first because Ogre's getSceneNode throws for an unknown name instead of returning
    // null.
    return ogre && ogre->hasSceneNode(name) ? ogre->getSceneNode(name) : nullptr;
}

// Prefers the camera of the cl_Camera singleton to the scene's own. The result is in world space,
// and position is left unchanged when false is returned.
bool GetSeqCameraPosition(Ogre::Vector3& position)
{
    Ogre::Camera* camera = nullptr;
    if (cl_Camera* driver = cl_Camera::GetSingleton())
        camera = driver->GetOgreCamera();
    if (!camera) {
        cl_Scene* scene = GetSeqCurrentScene();
        camera = scene ? scene->GetCamera() : nullptr;
    }
    if (!camera)
        return false;
    position = camera->getDerivedPosition();
    return true;
}

Ogre::Vector3 GetSeqNodePosition(Ogre::SceneNode* node)
{
    // Brings itself up to date from its parents when they moved.
    return node->_getDerivedPosition();
}

// Reads the inventory from the state tree, where character elements hold item elements. An item
// listed under another character does not count: with "b" as the current character, an item found
// only under "a" gives false.
bool IsCarriedByCurrentCharacter(const std::string& itemId)
{
    cl_GameState* state = cl_GameState::GetSingleton();
    TiXmlElement* tree = state ? state->GetStateTree() : nullptr;
    TiXmlElement* inventory = tree ? tree->FirstChildElement("inventory") : nullptr;
    if (!inventory)
        return false;
    // The state cannot be null here, since the inventory was reached through it.
    const std::string current = state->GetCurrentCharacterId();
    for (TiXmlElement* owner = inventory->FirstChildElement("character"); owner;
         owner = owner->NextSiblingElement("character")) {
        const char* id = owner->Attribute("characterid");
        if (!id || current != id)
            continue;
        for (TiXmlElement* item = owner->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
            const char* carried = item->Attribute("itemid");
            if (carried && itemId == carried)
                return true;
        }
    }
    return false;
}

// Keeps ids instead of pointers, so a holder destroyed in the meantime is simply not found later.
// A second call replaces the first pair.
void cl_SeqInitiatorHolder::Set(const std::string& lookupId, const std::string& ownId)
{
    m_Held = true;
    m_LookupId = lookupId;
    m_OwnId = ownId;
}

void cl_SeqInitiatorHolder::Forget()
{
    if (!m_Held)
        return;
    // Cleared before the calls below, so a repeated Forget does nothing until Set is called again.
    m_Held = false;
    // Asked again by the name the action used ("avatar" may be somebody else by now) and by the
    // holder's own id; forgetting is a no-op where the initiator is not held.
    for (const std::string* id : {&m_LookupId, &m_OwnId}) {
        if (cl_Character* character = FindSeqCharacter(*id))
            character->ForgetInitiator(m_Action);
        // An empty id stands for the avatar in the character lookup above, but names no scene
        // object or patch.
        if (id->empty())
            continue;
        if (cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(*id))
            object->ForgetInitiator(m_Action);
        if (cl_ItemManager* items = cl_ItemManager::GetSingleton())
            if (cl_PatchItem* patch = items->GetPatchItem(*id))
                patch->ForgetInitiator(m_Action);
    }
}
