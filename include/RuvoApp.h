#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "BaseApplication.h"
#include "common/Interfaces/IActionInitiator.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IPreferenceListener.h"
#include "common/IGameApplication.h"
#include "net/INetGameControl.h"

namespace Ogre {
class OverlaySystem;
}
class TiXmlElement;
class cl_RuvodataLoader;
class cl_RuvoLog;
class cl_Config;
class cl_LuaScriptSystem;
class cl_OgreGameTime;
class cl_ValueSourceManager;
class cl_ControllerManager;
class cl_GameState;
class cl_logIngame;
class cl_TriggerManager;
class cl_GameComponents;
class cl_PoolManager;
class cl_GUISystem;
class cl_SceneManager;
class cl_CharacterManager;
class cl_ItemManager;
class cl_SceneObjectManager;
class cl_Camera;
class cl_StateChartSystem;
class cl_Sound;
class cl_SyncManager;
class cl_MinigameManager;
class cl_Localizer;
class cl_EffectManager;
class cl_GameLoadingScreen;
class cl_LuaCommandReceiver;
class cl_EngineChapterEnvironment;
class cl_EngineSceneNeighbours;
class cl_NetDebug;


// Where the application finds its files. The defaults come from the platform;
// tests point them elsewhere.
struct st_RuvoPaths {
    std::string home;                 // user's home folder
    std::string applicationDirectory; // with trailing slash
    // Unset: asked from the system; set: used as given ("" = none).
    std::optional<std::string> preferredLanguage;
};

// The game's application object: owns the engine singletons, sets OGRE up and runs the frame loop.
class RuvoApp : public BaseApplication,
                public ICommandReceiver,
                public IPreferenceListener,
                public ISyncedActionInitiator,
                public IGameApplication,
                public INetGameControl {
public:
    RuvoApp();
    explicit RuvoApp(const st_RuvoPaths& paths);
    ~RuvoApp() override;

    static RuvoApp* GetApp() { return static_cast<RuvoApp*>(BaseApplication::getSingletonPtr()); }

    bool go() override;

    void Quit() override;
    void GoToState(en_RuvoState state) override;
    en_RuvoState GetState() const override { return m_State; }
    void SetCamera(Ogre::Camera* camera) override;
    void RestoreCamera() override;
    bool IsDebugSwitchOn() const override { return m_NetDebug != nullptr; }
    void SetPaused(bool paused) override;
    void IncGameTimeDelta(float seconds) override { m_PendingClockTime += seconds; }
    // The debug link's port from the command line: "--debug-link" gives the default port,
    // "--debug-link=PORT" that one; -1 when the switch is absent or its port is no port.
    static int DebugLinkPortFromArguments(int argc, char** argv);
    // Turns the debug link on at the next go() (-1: only the preference "debuglinkport" may).
    void SetDebugLinkPort(int port) { m_DebugLinkPort = port; }
    cl_NetDebug* GetDebugLink() const { return m_NetDebug.get(); }
    bool IsQuitRequested() const { return m_QuitRequested; }
    void CurrentPickStateToXml(TiXmlElement* element) override;
    bool SaveScreenshot(const std::string& prefix) override;

    // The HUD draws its own cursor; these stay empty.
    void showHWCursor() {}
    void hideHWCursor() {}
    void updateHWCursor() {}
    void removeCursors() {}
    void setHWCursor(const std::string& name) {}

    void OnDone(en_ActionResult result) override;
    void OnStart() override {}
    void TimeOut(float seconds) override {}
    void windowFocusChange(Ogre::RenderWindow* rw) override;
    void OnPreferenceChanged(const std::string& key, const std::string& value, bool immediate) override;
    bool ExecuteCmd(cl_Command* command) override;

    const std::string& GetUserDataDirectory() const { return m_UserDataDir; }
    const std::string& GetApplicationDirectory() const { return m_AppDir; }
    const std::string& GetPreferredLanguage() const { return m_PreferredLanguage; }
    Ogre::Viewport* GetViewport() const { return m_Viewport; }
    bool HasUserDataDirectory() const { return m_UserDataDirOk; }

    // Frame cap from the preference text: 0 = none, else clamped to 10..1000.
    static int FrameCapFromPreference(const std::string& value);
    // Milliseconds left of a frame's budget (whole milliseconds, 0 when none).
    static int FrameSleepMilliseconds(int cap, int elapsedMs);

    // Called with "+name" when a singleton is made and "-name" when it is deleted.
    static std::function<void(const std::string&)> s_LifecycleTrace;

protected:
    bool frameStarted(const Ogre::FrameEvent& evt) override;
    bool frameEnded(const Ogre::FrameEvent& evt) override;
    void createRoot() override;
    void createCamera() override;
    void createScene() override;
    void destroyScene() override;
    void createViewports() override;
    void initialize() override;
    void setupResources() override;
    void loadResources() override;

    bool keyPressed(const OIS::KeyEvent& arg) override;
    bool keyReleased(const OIS::KeyEvent& arg) override;
    bool mouseMoved(const OIS::MouseEvent& arg) override;
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;

    bool gameLoop(float dt);
    void SetCursorPostition(float x, float y);
    // A left click that nothing else took: the scene's exits, else a walk on its floor.
    void WalkTo(float x, float y);

private:
    void Construct(const st_RuvoPaths& paths);
    void InitPaths(const st_RuvoPaths& paths);
    void CreateSingletons();
    void DestroySingletons();
    // The application's implementations of the lower layers' seams.
    void InstallSeams();
    void UninstallSeams();
    template <class T, class... Args>
    static void Create(std::unique_ptr<T>& singleton, const char* name, Args&&... args);
    template <class T>
    static void Destroy(std::unique_ptr<T>& singleton, const char* name);
    void RunFrameLoop();
    // Starts the debug link when the switch or the preference asks for it.
    void StartDebugLink();
    // Tells the debug link of a scene or chapter that changed since the last frame.
    void ReportToDebugLink();

    std::string m_UserDataDir;
    std::string m_AppDir;
    std::string m_DataBaseDir;
    std::string m_PreferredLanguage;
    bool m_QuitRequested = false;
    bool m_Paused = false;
    float m_PendingClockTime = 0.0f;
    en_RuvoState m_State = RUVOSTATE_NONE;
    Ogre::Camera* m_RememberedCamera = nullptr;
    Ogre::Viewport* m_Viewport = nullptr;

    // The engine's singletons, made and deleted only by CreateSingletons and DestroySingletons.
    std::unique_ptr<cl_RuvodataLoader> m_RuvodataLoader;
    std::unique_ptr<cl_RuvoLog> m_Log;
    std::unique_ptr<cl_Config> m_Config;
    std::unique_ptr<cl_LuaScriptSystem> m_ScriptSystem;
    std::unique_ptr<cl_OgreGameTime> m_GameTime;
    std::unique_ptr<cl_ValueSourceManager> m_ValueSources;
    std::unique_ptr<cl_ControllerManager> m_Controllers;
    std::unique_ptr<cl_GameState> m_GameState;
    std::unique_ptr<cl_logIngame> m_LogIngame;
    std::unique_ptr<cl_TriggerManager> m_TriggerManager;
    std::unique_ptr<cl_GameComponents> m_GameComponents;
    std::unique_ptr<cl_PoolManager> m_PoolManager;
    std::unique_ptr<cl_GUISystem> m_GUISystem;
    std::unique_ptr<cl_SceneManager> m_SceneManager;
    std::unique_ptr<cl_CharacterManager> m_CharacterManager;
    std::unique_ptr<cl_ItemManager> m_ItemManager;
    // Answers the lower layers' questions about scene objects while installed.
    std::unique_ptr<cl_SceneObjectManager> m_SceneObjects;
    std::unique_ptr<cl_Camera> m_GameCamera;
    std::unique_ptr<cl_StateChartSystem> m_StateChartSystem;
    std::unique_ptr<cl_Sound> m_Sound;
    std::unique_ptr<cl_SyncManager> m_SyncManager;
    std::unique_ptr<cl_MinigameManager> m_MinigameManager;
    std::unique_ptr<cl_Localizer> m_Localizer;
    std::unique_ptr<cl_EffectManager> m_EffectManager;

    float m_LastMouseX = 0.0f;
    float m_LastMouseY = 0.0f;
    float m_IdleTime = 0.0f;
    std::unique_ptr<cl_GameLoadingScreen> m_LoadingScreen;
    std::unique_ptr<Ogre::OverlaySystem> m_OverlaySystem;
    // Scripts may reach "root" for as long as the script system lives.
    std::unique_ptr<cl_LuaCommandReceiver> m_RootReceiver;
    bool m_UserDataDirOk = false;
    bool m_ReceiverRegistered = false;
    std::unique_ptr<cl_EngineChapterEnvironment> m_ChapterEnvironment;
    // What scenes ask of the managers around them.
    std::unique_ptr<cl_EngineSceneNeighbours> m_SceneNeighbours;
    // Off unless turned on; loopback only.
    int m_DebugLinkPort = -1;
    std::unique_ptr<cl_NetDebug> m_NetDebug;
    std::string m_ReportedScene;
    std::string m_ReportedChapter;
};
