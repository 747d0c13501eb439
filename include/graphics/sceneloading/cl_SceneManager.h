#pragma once
#include <map>
#include <memory>
#include <string>
#include <OgreRenderObjectListener.h>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/IActionInitiator.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Interfaces/ISingleton.h"
#include "graphics/scene/ICurtainListener.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneLoader.h"

namespace Ogre {
class Camera;
class SceneManager;
}
class cl_Character;
class cl_Curtain;
class cl_SceneVisualStateWorld;
class ISceneLoaderSteps;

// Owner of all scenes; shows the current one and changes scenes behind the curtain, switches the
// avatar between party members, and says whether the player may interact.
class cl_SceneManager : public ISingleton<cl_SceneManager>, public Ogre::RenderObjectListener,
                        public ICommandReceiver, public ICurtainListener, public cl_GameStateListenerBase,
                        public IRuvodataParser, public ISyncedActionInitiator {
public:
    cl_SceneManager();
    virtual ~cl_SceneManager();

    void Init(Ogre::SceneManager* sceneManager, Ogre::Camera* camera);

    // ---- Scenes ----
    cl_Scene* GetCurrentScene() const { return m_CurrentScene; }
    // "" while a change is under way.
    std::string GetCurrentSceneName() const;
    cl_Scene* GetScene(const std::string& id) const;
    bool MayInteract() const;

    // ---- Scene changes ----
    void FadeToScene(const std::string& id);
    void LeaveToScene(const std::string& id);
    void VisualizeNextSceneChangeAsLeave(bool leave, const std::string& visualisation);
    bool IsLeaveRequested() const { return m_LeaveRequested; }
    void LoadScene(const std::string& id, const std::string& backdrop, bool sendEvents);
    void GoToScene(const std::string& id, const std::string& backdrop, bool sendEvents, bool place);
    // Unloads the scene shown.
    void ReleaseCurrentScene();
    // The next change leaves the avatar where it is.
    void SetKeepAvatar(bool keep) { m_KeepAvatar = keep; }
    bool IsKeepingAvatar() const { return m_KeepAvatar; }
    void FadeToBlack(float seconds);
    void FadeFromBlack(float seconds);
    void NotifyOnLeavingSceneSoon(float seconds);
    // A click cuts a leave walk or an avatar-switch walk short.
    void OnClick();
    // While set, the player may not interact.
    void SetScriptBlock(bool block) { m_ScriptBlock = block; }
    cl_Curtain* GetCurtain() const { return m_Curtain.get(); }

    // ---- Avatar switch ----
    void SwitchAvatar(const std::string& characterId);
    void ImmediateSwitch();
    void FadeToSwitch();

    // ---- Quality and shadows ----
    // A new level reloads the scene shown at that level.
    void SetQualityThreshold(int level);
    int GetQualityThreshold() const { return m_Quality; }
    void SetShadowType(en_ShadowType type);
    en_ShadowType GetShadowType() const { return m_ShadowType; }

    // ---- Registry ----
    // Deletes the scenes named by the element's "scene" children ("assetref").
    void UnloadSceneNode(TiXmlElement* element);
    void UnloadAll();

    cl_SceneLoader& GetSceneLoader() { return m_Loader; }
    // Scene changes load and unload through these steps instead of the own loader; null
    // goes back to the own loader.
    void SetLoaderSteps(ISceneLoaderSteps* steps) { m_LoaderSteps = steps; }
    bool IsChanging() const { return m_Changing; }
    // A change or a load asked for while another one unloads and loads waits for that one's end.
    bool HasQueuedChange() const { return m_HasQueuedChange || m_HasQueuedLoad; }
    bool IsSwitching() const { return m_Switching; }
    const std::string& GetTargetSceneId() const { return m_TargetSceneId; }
    const std::string& GetPendingAvatarId() const { return m_PendingAvatarId; }
    const std::string& GetLeaveVisualisation() const { return m_LeaveVisualisation; }
    // Makes a loaded scene the one shown (the scene loader's last step).
    void SetCurrentScene(cl_Scene* scene) { m_CurrentScene = scene; }
    Ogre::SceneManager* GetOgreSceneManager() const { return m_OgreSceneManager; }
    Ogre::Camera* GetOgreCamera() const { return m_Camera; }

    // ---- Notifications ----
    void notifyRenderSingleObject(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                                  const Ogre::AutoParamDataSource* source, const Ogre::LightList* lights,
                                  bool suppressRenderStateChanges) override;
    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;
    bool ExecuteCmd(cl_Command* command) override;
    void OnCurtainDown() override;
    void OnCurtainUp() override;
    void NotifyNewChapter() override;
    // The camera's shot in the game state's "scenemanager" section.
    void NotifyGameStateSaving(cl_GameState* state) override;
    void NotifyNewGameState(cl_GameState* state) override;
    void NotifyPreNewGameState() override;
    void OnDone(en_ActionResult result) override;
    void OnStart() override {}
    void TimeOut(float seconds) override {}

private:
    // Looks after the curtain every frame, for the moves that come without a notice.
    class cl_CurtainWatch : public IGameTimeListener {
    public:
        explicit cl_CurtainWatch(cl_SceneManager& manager) : m_Manager(manager) {}
        void Update(float) override { m_Manager.WatchCurtain(); }

    private:
        cl_SceneManager& m_Manager;
    };

    ISceneLoaderSteps& Steps();
    // A change that waits for the curtain goes on (or ends) whatever moved the curtain.
    void WatchCurtain();
    // Lets the curtain fall for the change to the target; the switch follows when it is down.
    void StartChange();
    // Remembers a change asked for during a load; the latest wins.
    void QueueChange(const std::string& id, bool leave);
    void StartQueuedChange();
    // Runs the load (a loaded game, a new chapter) asked for during a load.
    void StartQueuedLoad();
    // The switch that rode on the change ends with it.
    void EndSwitchWithChange();
    // A scene FadeToScene goes to: registered and not an overlay scene.
    bool MayFadeTo(const std::string& id) const;
    // The curtain's moves; without a curtain (before Init) they end at once.
    void CurtainDown(float seconds);
    void CurtainUp(float seconds);
    // The shadow type on a scene; `loaded`: the loader has just set the scene's shadows up.
    void ApplyShadowType(cl_Scene* scene, bool loaded);
    // Reloads the scene shown; the avatar keeps its visual state.
    void ReloadCurrentScene(TiXmlElement* description);
    // The avatar walks to its off position; the pending character takes its place.
    void CompleteSwitchWalk();

    std::unique_ptr<cl_Curtain> m_Curtain;
    ISceneLoaderSteps* m_LoaderSteps = nullptr;
    std::string m_TargetSceneId;
    std::map<std::string, std::unique_ptr<cl_Scene>> m_Scenes;
    std::string m_CurrentSceneId;
    cl_Scene* m_CurrentScene = nullptr;
    Ogre::SceneManager* m_OgreSceneManager = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    cl_SceneLoader m_Loader;
    en_ShadowType m_ShadowType = SHADOWTYPE_TEXTURE;
    bool m_Changing = false;
    // GoToScene is unloading and loading; scripts it runs may ask for changes.
    bool m_Loading = false;
    // The change waits for the curtain to be down.
    bool m_AwaitingCurtain = false;
    bool m_HasQueuedChange = false;
    std::string m_QueuedSceneId;
    bool m_QueuedLeave = false;
    bool m_QueuedKeepAvatar = false;
    // LoadScene asked for during a load; it shares the queued scene id, replacing any change.
    bool m_HasQueuedLoad = false;
    std::string m_QueuedLoadBackdrop;
    bool m_QueuedLoadEvents = false;
    // FadeToSwitch waits for the curtain to be down.
    bool m_SwitchAwaitingCurtain = false;
    cl_CurtainWatch m_CurtainWatch{*this};
    bool m_LeaveRequested = false;
    // Defined from the start: the level of any preference value but "mid" and "high".
    int m_Quality = 0;
    bool m_Switching = false;
    bool m_KeepAvatar = false;
    bool m_TransitionBlock = false;
    bool m_ScriptBlock = false;
    std::string m_PendingAvatarId;
    std::string m_LeaveVisualisation = "undefined";
    std::unique_ptr<cl_SceneVisualStateWorld> m_VisualStateWorld;
};
