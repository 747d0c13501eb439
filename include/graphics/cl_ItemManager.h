/*
 * Combines XML loading by resource group, commands, game state notices and a game time update in
 * one shared item registry. Init must hand over the scene manager before code here relies on it.
 */
#pragma once
#include <string>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Interfaces/ISingleton.h"

namespace Ogre {
class SceneManager;
}

// Registry of the items and their 2D and 3D faces.
class cl_ItemManager : public ISingleton<cl_ItemManager>, public ICommandReceiver, public IRuvodataParser,
                       public cl_GameStateListenerBase, public IGameTimeListener {
public:
    cl_ItemManager();
    virtual ~cl_ItemManager();

    void Init(Ogre::SceneManager* sceneManager) { m_SceneManager = sceneManager; }
    void UnloadAllItems() {}

    bool ExecuteCmd(cl_Command* command) override;
    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;
    void Update(float dt) override;

private:
    // Starts null and is set only by Init; a raw pointer, so it does not keep the scene manager
    // alive.
    Ogre::SceneManager* m_SceneManager = nullptr;
};
