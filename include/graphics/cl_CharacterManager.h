/*
 * Joins command handling, XML loading by resource group and game state notices in one shared
 * registry, which works on the scene manager passed to Init.
 */
#pragma once
#include <string>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Interfaces/ISingleton.h"

namespace Ogre {
class SceneManager;
}

// Registry of the characters.
class cl_CharacterManager : public ISingleton<cl_CharacterManager>, public ICommandReceiver,
                            public IRuvodataParser, public cl_GameStateListenerBase {
public:
    cl_CharacterManager();
    virtual ~cl_CharacterManager();

    void Init(Ogre::SceneManager* sceneManager) { m_SceneManager = sceneManager; }
    void LoadAllCharacters() {}
    void UnloadAllCharacters() {}

    bool ExecuteCmd(cl_Command* command) override;
    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;

private:
    // Null until Init runs and held as a raw pointer, so the scene manager must outlive its use
    // here.
    Ogre::SceneManager* m_SceneManager = nullptr;
};
