#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Interfaces/ISingleton.h"

class TiXmlElement;
class cl_Item;
class cl_PatchItem;
class cl_SceneItem;
namespace Ogre {
class SceneManager;
}

// Registry of the items: their definitions from the game data, the bodies made from them on
// first request, their placement in the scene and the saved state of the 3D bodies.
class cl_ItemManager : public ISingleton<cl_ItemManager>, public ICommandReceiver, public IRuvodataParser,
                       public IGameStateListener, public IGameTimeListener {
public:
    cl_ItemManager();
    ~cl_ItemManager();

    void Init(Ogre::SceneManager* sceneManager) { m_SceneManager = sceneManager; }

    bool ExecuteCmd(cl_Command* command) override;
    void LoadFromXml(TiXmlElement* element, const std::string& group, bool reload) override;
    void UnloadGroup(const std::string& group) override;
    void NotifyInvalidGameState() override { m_StateSection = nullptr; }
    void NotifyNewChapter() override {}
    void NotifyPreNewGameState() override {}
    void NotifyNewGameState(cl_GameState* state) override;
    void NotifyGameStateSaving(cl_GameState* state) override;
    void Update(float seconds) override;

    // Lookups never load.
    cl_Item* GetItem(const std::string& id) const;
    cl_SceneItem* GetSceneItem(const std::string& id) const;
    cl_PatchItem* GetPatchItem(const std::string& id) const;

    cl_Item* LoadItem(const std::string& id);
    cl_SceneItem* LoadSceneItem(const std::string& id);
    cl_PatchItem* LoadPatchItem(const std::string& id);
    void ReloadItem(const std::string& id);
    bool UnloadItem(const std::string& id);
    void UnloadAllItems();

    void AddItem(const std::string& id, const std::string& location);
    // A 3D item goes to the current scene's root; a 2D one is only loaded.
    void AddItem(const std::string& id);
    void MoveItem(const std::string& id, const std::string& location);
    void RemoveItem(const std::string& id);
    void RemoveAll();

    // A body placed under two ids is listed twice.
    int GetActiveSceneItems(std::list<cl_SceneItem*>& items);
    int GetPersistentAtmoObjects(std::map<std::string, cl_SceneItem*>& objects);
    void SetItemPickFlag(const std::string& id, int flags);
    std::string GetIconMaterialName(const std::string& itemId, const std::string& prefix);
    void LoadSceneIncludes(TiXmlElement* items);
    void AddThings(TiXmlElement* element) const;

    bool HasDefinition(const std::string& id) const { return m_Definitions.count(id) != 0; }
    TiXmlElement* GetStateSection() const { return m_StateSection; }

private:
    Ogre::SceneManager* m_SceneManager = nullptr;
    // An item's own id and its alias ids share one record; it goes when its last id goes.
    std::map<std::string, std::shared_ptr<cl_Item>> m_Items;
    std::map<std::string, std::unique_ptr<TiXmlElement>> m_Definitions;
    std::map<std::string, std::string> m_DefinitionGroups;
    TiXmlElement* m_StateSection = nullptr;
};
