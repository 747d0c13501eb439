/*
 * Forwards requests about items, characters, scene objects and scene changes to the managers that
 * do the work. The item, character and scene managers are looked up again on every call and no
 * pointer is kept, so the managers may come and go between calls. While one of them is absent, its
 * commands do nothing and its queries report false, null or an empty map. Scene objects are
 * reached through static functions instead, with no such check here.
 */
#include "EngineSceneNeighbours.h"
#include "assets/IGameComponentsHub.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"

namespace {

// Callers test this for null each time, because the singleton is not assumed to exist.
cl_ItemManager* Items()
{
    return cl_ItemManager::GetSingleton();
}

cl_CharacterManager* Characters()
{
    return cl_CharacterManager::GetSingleton();
}

} // namespace

void cl_EngineSceneNeighbours::AddItem(const std::string& itemId, const std::string& locationId)
{
    if (cl_ItemManager* items = Items())
        items->AddItem(itemId, locationId);
}

void cl_EngineSceneNeighbours::AddItem(const std::string& itemId)
{
    if (cl_ItemManager* items = Items())
        items->AddItem(itemId);
}

void cl_EngineSceneNeighbours::RemoveItem(const std::string& itemId)
{
    if (cl_ItemManager* items = Items())
        items->RemoveItem(itemId);
}

void cl_EngineSceneNeighbours::MoveItem(const std::string& itemId, const std::string& locationId)
{
    if (cl_ItemManager* items = Items())
        items->MoveItem(itemId, locationId);
}

void cl_EngineSceneNeighbours::LoadItem(const std::string& itemId)
{
    if (cl_ItemManager* items = Items())
        items->LoadItem(itemId);
}

// False covers both a missing item manager and an id for which it returns no scene item; the
// location is applied only when true is returned.
bool cl_EngineSceneNeighbours::SetSceneItemLocation(const std::string& itemId, const st_SceneObjectLocation& location)
{
    cl_ItemManager* items = Items();
    cl_SceneItem* item = items ? items->GetSceneItem(itemId) : nullptr;
    if (!item)
        return false;
    item->SetLocation(location);
    return true;
}

void cl_EngineSceneNeighbours::GetPersistentAtmoObjects(std::map<std::string, st_SceneObjectLocation>& objects)
{
    // Cleared before the manager is looked up, so the caller never sees entries from an earlier
    // call, even when there is no manager.
    objects.clear();
    std::map<std::string, cl_SceneItem*> items;
    if (cl_ItemManager* manager = Items())
        manager->GetPersistentAtmoObjects(items);
    // Entries with a null item are left out, so an id in the result has a real location behind it.
    for (const auto& item : items)
        if (item.second)
            objects[item.first] = item.second->GetLocation();
}

// Characters are loaded before items. The two steps are independent: if one manager is absent, the
// other still gets its element.
void cl_EngineSceneNeighbours::LoadSceneIncludes(TiXmlElement* characters, TiXmlElement* items)
{
    if (cl_CharacterManager* manager = Characters())
        manager->LoadSceneIncludes(characters);
    if (cl_ItemManager* manager = Items())
        manager->LoadSceneIncludes(items);
}

cl_PatchItem* cl_EngineSceneNeighbours::GetPatchItem(const std::string& itemId)
{
    cl_ItemManager* items = Items();
    return items ? items->GetPatchItem(itemId) : nullptr;
}

void cl_EngineSceneNeighbours::AddCharacter(const std::string& characterId, const std::string& locationId)
{
    if (cl_CharacterManager* characters = Characters())
        characters->AddCharacter(characterId, locationId);
}

void cl_EngineSceneNeighbours::RemoveCharacter(const std::string& characterId)
{
    if (cl_CharacterManager* characters = Characters())
        characters->RemoveCharacter(characterId);
}

void cl_EngineSceneNeighbours::MoveCharacter(const std::string& characterId, const std::string& locationId)
{
    if (cl_CharacterManager* characters = Characters())
        characters->MoveCharacter(characterId, locationId);
}

void cl_EngineSceneNeighbours::ApplyNavmeshToAll(cl_Navmesh* navmesh)
{
    if (cl_CharacterManager* characters = Characters())
        characters->ApplyNavmeshToAll(navmesh);
}

// Both output strings are left untouched when false is returned, so callers must check the result
// before reading them.
bool cl_EngineSceneNeighbours::GetCharacterPlacement(const std::string& characterId, bool avatarAlias,
                                                     std::string& customOffPosition, std::string& visualState)
{
    cl_Character* character = nullptr;
    // With avatarAlias set, an empty id or "avatar" means the hub's avatar. Without it, "avatar"
    // is looked up like any other id. If the alias applies but there is no hub, the result is
    // false; the character manager is not tried as a second choice.
    if (avatarAlias && (characterId.empty() || characterId == "avatar")) {
        IGameComponentsHub* hub = cl_Seam<IGameComponentsHub>::Get();
        character = hub ? hub->GetAvatar() : nullptr;
    } else if (cl_CharacterManager* characters = Characters()) {
        character = characters->GetCharacter(characterId);
    }
    if (!character)
        return false;
    customOffPosition = character->GetCustomOffpositionName();
    visualState = character->GetVisualState();
    return true;
}

cl_SceneObject* cl_EngineSceneNeighbours::GetSceneObject(const std::string& id)
{
    return cl_SceneObjectManager::GetSceneObject(id);
}

// Accepts null, so the result of GetSceneObject can be passed in without a check.
Ogre::SceneNode* cl_EngineSceneNeighbours::GetFocusNode(cl_SceneObject* object)
{
    return object ? object->GetFocusNode() : nullptr;
}

std::string cl_EngineSceneNeighbours::GetSceneObjectIdByEntityName(const std::string& entityName)
{
    return cl_SceneObjectManager::GetSceneObjectIdByEntityName(entityName);
}

void cl_EngineSceneNeighbours::FadeToScene(const std::string& sceneId)
{
    if (cl_SceneManager* scenes = cl_SceneManager::GetSingleton())
        scenes->FadeToScene(sceneId);
}
