#pragma once
#include <map>
#include <string>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/scene/SceneObjectLocation.h"

namespace Ogre {
class SceneNode;
}
class TiXmlElement;
class cl_Navmesh;
class cl_SceneObject;
class cl_PatchItem;

// What a scene asks of the item and character managers, the scene objects, the scene
// manager's fades and the HUD. Those live higher up or are made later; their provider
// installs this through cl_Seam<ISceneNeighbours>, and the scene skips what it cannot reach.
class ISceneNeighbours {
public:
    // Item manager.
    virtual void AddItem(const std::string& itemId, const std::string& locationId) = 0;
    // Places a 3D item at the current scene's root.
    virtual void AddItem(const std::string& itemId) = 0;
    virtual void RemoveItem(const std::string& itemId) = 0;
    virtual void MoveItem(const std::string& itemId, const std::string& locationId) = 0;
    virtual void LoadItem(const std::string& itemId) = 0;
    // Moves the item's scene item; false when it has none.
    virtual bool SetSceneItemLocation(const std::string& itemId, const st_SceneObjectLocation& location) = 0;
    // Item id to current location of every active, persistent, temporary atmo item.
    virtual void GetPersistentAtmoObjects(std::map<std::string, st_SceneObjectLocation>& objects) = 0;
    virtual void LoadSceneIncludes(TiXmlElement* characters, TiXmlElement* items) = 0;
    // The 2D face of the loaded item, or null.
    virtual cl_PatchItem* GetPatchItem(const std::string& itemId) = 0;

    // Character manager.
    virtual void AddCharacter(const std::string& characterId, const std::string& locationId) = 0;
    virtual void RemoveCharacter(const std::string& characterId) = 0;
    virtual void MoveCharacter(const std::string& characterId, const std::string& locationId) = 0;
    virtual void ApplyNavmeshToAll(cl_Navmesh* navmesh) = 0;
    // The character's custom off-position name and current visual state; false when no such
    // character is loaded. With avatarAlias, "" and "avatar" name the avatar.
    virtual bool GetCharacterPlacement(const std::string& characterId, bool avatarAlias, std::string& customOffPosition,
                                       std::string& visualState) = 0;

    // Scene objects.
    virtual cl_SceneObject* GetSceneObject(const std::string& id) = 0;
    virtual Ogre::SceneNode* GetFocusNode(cl_SceneObject* object) = 0;
    virtual std::string GetSceneObjectIdByEntityName(const std::string& entityName) = 0;

    // Scene manager and HUD.
    virtual void FadeToScene(const std::string& sceneId) = 0;
    virtual void ShowExitCursor(bool show) = 0;

protected:
    ~ISceneNeighbours() = default;
};
