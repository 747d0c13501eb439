#include "gamecomponents/sequenceactions/SeqActionWorld.h"
#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "assets/cl_GameState.h"
#include "assets/cl_SeqAction.h"
#include "graphics/cl_Camera.h"
#include "graphics/cl_CharacterManager.h"
#include "graphics/cl_Scene.h"
#include "graphics/cl_SceneManager.h"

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
    if (!ogre) {
        cl_Scene* scene = GetSeqCurrentScene();
        ogre = scene ? scene->GetOgreSceneManager() : nullptr;
    }
    return ogre && ogre->hasSceneNode(name) ? ogre->getSceneNode(name) : nullptr;
}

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

bool IsCarriedByCurrentCharacter(const std::string& itemId)
{
    cl_GameState* state = cl_GameState::GetSingleton();
    TiXmlElement* tree = state ? state->GetStateTree() : nullptr;
    TiXmlElement* inventory = tree ? tree->FirstChildElement("inventory") : nullptr;
    if (!inventory)
        return false;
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
