#pragma once
#include <memory>
#include <string>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Interfaces/ISingleton.h"
#include "graphics/cl_SceneLoader.h"

namespace Ogre {
class Camera;
class SceneManager;
}
class cl_Scene;
class cl_SceneVisualStateWorld;

// Owner of all scenes; shows the current one.
class cl_SceneManager : public ISingleton<cl_SceneManager>, public ICommandReceiver,
                        public IRuvodataParser, public cl_GameStateListenerBase {
public:
    cl_SceneManager();
    virtual ~cl_SceneManager();

    void Init(Ogre::SceneManager* sceneManager, Ogre::Camera* camera);
    cl_Scene* GetCurrentScene() const { return m_CurrentScene; }
    bool MayInteract() const;
    // A new level reloads the scene shown at that level.
    void SetQualityThreshold(int level);
    int GetQualityThreshold() const { return m_Quality; }
    // Unloads the scene shown.
    void ReleaseCurrentScene();
    void NotifyOnLeavingSceneSoon(float seconds) { m_Loader.NotifyOnLeavingSceneSoon(seconds); }
    cl_SceneLoader& GetSceneLoader() { return m_Loader; }
    // Makes a loaded scene the one shown (the scene loader's last step).
    void SetCurrentScene(cl_Scene* scene) { m_CurrentScene = scene; }
    Ogre::SceneManager* GetOgreSceneManager() const { return m_OgreSceneManager; }

    bool ExecuteCmd(cl_Command* command) override;
    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;
    // The camera's shot in the game state's "scenemanager" section.
    void NotifyGameStateSaving(cl_GameState* state) override;
    void NotifyNewGameState(cl_GameState* state) override;

private:
    Ogre::SceneManager* m_OgreSceneManager = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    cl_Scene* m_CurrentScene = nullptr;
    int m_Quality = 0;
    cl_SceneLoader m_Loader;
    std::unique_ptr<cl_SceneVisualStateWorld> m_VisualStateWorld;
};
