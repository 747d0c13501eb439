/*
 * Finds scene objects by id and gathers the active ones, asking the character and item managers
 * afresh on each call. The id lookup is the base for loading, for tag points and for puppet
 * access, while the entity queries start from the set of active objects. A manager that does not
 * exist is skipped, so the result is then null, empty or smaller.
 */
#include "graphics/scene/cl_SceneObjectManager.h"
#include <list>
#include <OgreEntity.h>
#include "assets/IGameComponentsHub.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/puppet/cl_Puppet.h"

cl_SceneObjectManager::cl_SceneObjectManager() : m_TagPointsSeam(this), m_PuppetsSeam(this) {}

cl_SceneObjectManager::~cl_SceneObjectManager() = default;

// An empty id means the avatar, just like "avatar", and the search ends there even if no avatar is
// found. Characters are asked before items, so a character wins if both have the id.
cl_SceneObject* cl_SceneObjectManager::GetSceneObject(const std::string& id)
{
    if (id.empty() || id == "avatar") {
        IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
        return components ? components->GetAvatar() : nullptr;
    }
    if (cl_CharacterManager* characters = cl_CharacterManager::GetSingleton())
        if (cl_Character* character = characters->GetCharacter(id))
            return character;
    if (cl_ItemManager* items = cl_ItemManager::GetSingleton())
        if (cl_SceneItem* item = items->GetSceneItem(id))
            return item;
    return nullptr;
}

// An object that already exists is returned as it is. Only items are loaded on demand; an unknown
// character id is tried as an item.
cl_SceneObject* cl_SceneObjectManager::LoadSceneObject(const std::string& id)
{
    if (cl_SceneObject* object = GetSceneObject(id))
        return object;
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    return items ? items->LoadSceneItem(id) : nullptr;
}

int cl_SceneObjectManager::GetActiveSceneObjects(std::set<cl_SceneObject*>& objects)
{
    objects.clear();
    if (cl_CharacterManager* characters = cl_CharacterManager::GetSingleton()) {
        std::list<cl_Character*> active;
        characters->GetActiveCharacters(active);
        objects.insert(active.begin(), active.end());
    }
    if (cl_ItemManager* items = cl_ItemManager::GetSingleton()) {
        std::list<cl_SceneItem*> active;
        items->GetActiveSceneItems(active);
        objects.insert(active.begin(), active.end());
    }
    return static_cast<int>(objects.size());
}

// The set counts an entity once, even if two objects share the puppet it belongs to.
int cl_SceneObjectManager::GetActiveSceneObjectEntities(std::set<Ogre::Entity*>& entities)
{
    entities.clear();
    std::set<cl_SceneObject*> objects;
    GetActiveSceneObjects(objects);
    for (cl_SceneObject* object : objects) {
        cl_Puppet* puppet = object->GetPuppet();
        if (!puppet)
            continue;
        std::list<st_SubMesh> subMeshes;
        puppet->GetSubMeshList(subMeshes);
        for (const st_SubMesh& subMesh : subMeshes)
            if (subMesh.entity)
                entities.insert(subMesh.entity);
        std::list<st_SlaveObject> slaves;
        puppet->GetSlaveObjectList(slaves);
        for (const st_SlaveObject& slave : slaves)
            if (slave.entity)
                entities.insert(slave.entity);
    }
    return static_cast<int>(entities.size());
}

// Searches active objects only and returns an empty string if none matches.
std::string cl_SceneObjectManager::GetSceneObjectIdByEntityName(const std::string& entity)
{
    std::set<cl_SceneObject*> objects;
    GetActiveSceneObjects(objects);
    for (cl_SceneObject* object : objects) {
        cl_Puppet* puppet = object->GetPuppet();
        // An object with a borrowed puppet is passed over, so the entity is not credited to the
        // borrower.
        if (!puppet || object->SharesPuppet())
            continue;
        const st_SubMesh subMesh = puppet->GetSubMesh(entity);
        // The reference "parent" stands for the object itself. On object "anna", a sub-mesh with
        // "parent" gives "anna", and one with "coat" gives "coat".
        if (subMesh.entity)
            return subMesh.assetRef == "parent" ? object->GetId() : subMesh.assetRef;
        std::list<st_SlaveObject> slaves;
        puppet->GetSlaveObjectList(slaves);
        for (const st_SlaveObject& slave : slaves)
            if (slave.entity && slave.entity->getName() == entity)
                return object->GetId();
    }
    return std::string();
}

// True means that a puppet was found and asked, not that it has the bone. An empty slave id
// selects the puppet's own bones.
bool cl_SceneObjectManager::ApplyTagPoint(const std::string& sceneObjectId, const std::string& slaveId,
                                          const std::string& bone, Ogre::SceneNode* node)
{
    cl_SceneObject* object = GetSceneObject(sceneObjectId);
    cl_Puppet* puppet = object ? object->GetPuppet() : nullptr;
    if (!puppet)
        return false;
    if (slaveId.empty())
        puppet->ApplyTagPointToSceneNode(bone, node);
    else
        puppet->ApplyTagPointToSceneNode(bone, slaveId, node);
    return true;
}

cl_Puppet* cl_SceneObjectManager::GetScenePuppet(const std::string& sceneObjectId)
{
    cl_SceneObject* object = GetSceneObject(sceneObjectId);
    return object ? object->GetPuppet() : nullptr;
}
