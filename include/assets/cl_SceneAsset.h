#pragma once
#include <list>
#include <string>
#include "assets/ISceneStateListener.h"
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"
#include "common/cl_ListenerList.h"

// A scene's story side: which items and characters stand where, its ambient objects'
// saved state and its active navmesh, all in the scene's "scene" entry of the game state.
// Without such an entry every read is empty and every write does nothing.
class cl_SceneAsset : public cl_Asset {
public:
    cl_SceneAsset() = default;
    explicit cl_SceneAsset(const std::string& id) : cl_Asset(id) {}

    std::string GetAssetType() const override { return "scene"; }
    void NotifyGameStateSaving(cl_GameState* state) override;
    void NotifyNewGamestate(cl_GameState* state) override;

    const std::string& GetParentSceneId() const { return m_ParentSceneId; }
    void SetParentSceneId(const std::string& id) { m_ParentSceneId = id; }
    TiXmlElement* GetSceneState() const { return m_SceneState; }
    void DropGameState() { m_SceneState = nullptr; }

    void AddListener(ISceneStateListener* listener);
    void RemoveListener(ISceneStateListener* listener);

    void GetSceneObjects(std::list<TiXmlElement*>& elements);
    void GetPuppets(std::list<TiXmlElement*>& elements);
    void GetAtmoObjects(std::list<TiXmlElement*>& elements);
    std::string GetLocation(const std::string& id);

    void AddSceneObject(const std::string& itemId, const std::string& locationId, bool notify);
    void AddPuppet(const std::string& characterId, const std::string& locationId, bool notify);
    void SetLocationOfItem(const std::string& itemId, const std::string& locationId, bool notify);
    void SetLocationOfCharacter(const std::string& characterId, const std::string& locationId, bool notify);
    void RemoveSceneObject(const std::string& itemId, bool notify);
    void RemovePuppet(const std::string& characterId, bool notify);

    TiXmlElement* GetAtmoObject(const std::string& itemId);
    void ClearAtmoObjects();
    std::string GetNavmeshId();
    void SetNavmeshId(const std::string& id);

private:
    void Collect(const char* childName, std::list<TiXmlElement*>& elements);
    template <class Call>
    void TellListeners(Call call)
    {
        m_Listeners.Notify(call);
    }

    std::string m_ParentSceneId;
    TiXmlElement* m_SceneState = nullptr;
    cl_ListenerList<ISceneStateListener> m_Listeners;
};

// Pool "scenes": reads the parent scene.
class cl_ScenePool : public cl_AssetPool {
public:
    explicit cl_ScenePool(const std::string& name = "scenes") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement* element) override;
    void UpdateAsset(cl_Asset*, TiXmlElement*) override {}
};
