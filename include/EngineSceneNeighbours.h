#pragma once
#include <map>
#include <string>
#include "graphics/scene/ISceneNeighbours.h"

// What a scene asks of its neighbours in the running game: the item and character managers,
// the scene-object lookup and the scene manager's fades. Each of them may be missing (tools and
// tests run without the whole application); the scene then goes without. The application
// installs it through cl_Seam<ISceneNeighbours>.
class cl_EngineSceneNeighbours : public ISceneNeighbours {
public:
    void AddItem(const std::string& itemId, const std::string& locationId) override;
    void AddItem(const std::string& itemId) override;
    void RemoveItem(const std::string& itemId) override;
    void MoveItem(const std::string& itemId, const std::string& locationId) override;
    void LoadItem(const std::string& itemId) override;
    bool SetSceneItemLocation(const std::string& itemId, const st_SceneObjectLocation& location) override;
    void GetPersistentAtmoObjects(std::map<std::string, st_SceneObjectLocation>& objects) override;
    void LoadSceneIncludes(TiXmlElement* characters, TiXmlElement* items) override;
    cl_PatchItem* GetPatchItem(const std::string& itemId) override;

    void AddCharacter(const std::string& characterId, const std::string& locationId) override;
    void RemoveCharacter(const std::string& characterId) override;
    void MoveCharacter(const std::string& characterId, const std::string& locationId) override;
    void ApplyNavmeshToAll(cl_Navmesh* navmesh) override;
    bool GetCharacterPlacement(const std::string& characterId, bool avatarAlias, std::string& customOffPosition,
                               std::string& visualState) override;

    cl_SceneObject* GetSceneObject(const std::string& id) override;
    Ogre::SceneNode* GetFocusNode(cl_SceneObject* object) override;
    std::string GetSceneObjectIdByEntityName(const std::string& entityName) override;

    void FadeToScene(const std::string& sceneId) override;
    // The HUD has no exit cursor yet: the exit border works without it.
    void ShowExitCursor(bool) override {}
};
