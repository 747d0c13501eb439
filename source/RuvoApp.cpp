/*
 * Builds, runs and takes down the game application. The constructor settles the paths, creates the
 * long-lived singletons and installs the interfaces other code reaches through cl_Seam; go() then
 * runs setup and the frame loop. The overridden hooks build on each other: createRoot makes the
 * overlay system that initialize attaches, setupResources names the folders that loadResources
 * loads, and createScene opens the menu on the loaded data. The destructor undoes this in a fixed
 * order, since the singletons use one another. A debug link, when a port is given, is told of
 * chapter, scene and pause changes.
 */
#include "RuvoApp.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <Ogre.h>
#include <OgreOverlaySystem.h>
#include <tinyxml.h>

#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/menu/cl_MainMenu.h"
#include "EngineChapterEnvironment.h"
#include "EngineSceneNeighbours.h"
#include "RuvoLog.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/LuaCommandReceiver.h"
#include "common/OgreGameTime.h"
#include "common/ScriptSystem.h"
#include "common/SyncManager.h"
#include "common/ValueSourceManager.h"
#include "common/cl_Config.h"
#include "common/cl_ControllerManager.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"
#include "common/logIngame.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/effects/cl_EntityEmitterFactory.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/sceneloading/cl_LoadingScreen.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "minigames/cl_MinigameManager.h"
#include "net/NetDebug.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"
#include "statechart/cl_StateChartSystem.h"

// When set, receives "+name" after a singleton is built and "-name" after it is destroyed, so the
// real order can be followed.
std::function<void(const std::string&)> RuvoApp::s_LifecycleTrace;

namespace {
// True when the folder holds at least one file somewhere below it.
bool HasGameData(const std::string& folder)
{
    namespace fs = std::filesystem;
    // With the error code a missing or unreadable folder ends the search and counts as no data,
    // where the plain overloads would throw. Folders without files do not count either.
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            return true;
    }
    return false;
}
}  // namespace

// Shared by CreateSingletons and DestroySingletons, so that each listener added is also removed.
static const char* const kWatchedPreferences[] = {"resolution", "quality", "FSAA", "subtitle"};

RuvoApp::RuvoApp()
{
    Construct(st_RuvoPaths());
}

RuvoApp::RuvoApp(const st_RuvoPaths& paths)
{
    Construct(paths);
}

// The order matters: the singletons take the directories from InitPaths, and the seams, the script
// receiver and the preferences need the singletons.
void RuvoApp::Construct(const st_RuvoPaths& paths)
{
    InitPaths(paths);
    m_State = RUVOSTATE_NONE;
    m_QuitRequested = false;
    CreateSingletons();
    InstallSeams();
    // Reported again here because InitPaths runs before the logger exists and can write just to
    // stderr.
    if (!m_UserDataDirOk)
        LOG_ERROR("The user data directory '%s' cannot be created; preferences, saves and the log cannot be written",
                  m_UserDataDir.c_str());
    // The result is remembered so that the destructor unregisters only a receiver that was really
    // registered.
    m_ReceiverRegistered = m_ScriptSystem->RegisterCmdReceiver(this, "ruvo");
    m_Config->Load("config.xml");

    // The system's language wins at every start when the game offers it.
    if (m_PreferredLanguage.empty() && !paths.preferredLanguage)
        m_PreferredLanguage = Platform::GetPreferredLanguage(m_Config->GetGameDataPath() + "lang");
    // Comes after Load, or config.xml would overwrite it. A language passed in the paths, even an
    // empty one, prevents the system lookup; an empty one leaves the value from config.xml in
    // force.
    if (!m_PreferredLanguage.empty())
        m_Config->SetValue("language", m_PreferredLanguage);

    m_ScriptSystem->LoadLuaFile(m_Config->GetRuvpDataPath() + "Functions.lua");
    m_Paused = false;
    m_PendingClockTime = 0.0f;
    m_LastMouseX = m_LastMouseY = 0.0f;
    m_IdleTime = 0.0f;
    m_RememberedCamera = nullptr;
    TiXmlBase::SetCondenseWhiteSpace(false);
}

// Empty paths fall back to the platform's folders. Files the program writes go under the user's
// data directory, while plugins.cfg and resources.cfg are read from the application directory.
void RuvoApp::InitPaths(const st_RuvoPaths& paths)
{
    std::string home = paths.home.empty() ? Platform::GetHomeFolder() : paths.home;
    // standardisePath also gives the trailing slash that the plain joining of file names below
    // relies on.
    m_UserDataDir = Ogre::StringUtil::standardisePath(home + "/Library/Application Support/Quenfold Demo");
    m_UserDataDirOk = EnsureDirectoryExists(m_UserDataDir);
    if (!m_UserDataDirOk)
        std::fprintf(stderr, "Cannot create the user data directory '%s'\n", m_UserDataDir.c_str());
    m_AppDir = paths.applicationDirectory.empty() ? Platform::GetApplicationDirectory()
                                                  : Ogre::StringUtil::standardisePath(paths.applicationDirectory);
    m_DataBaseDir = m_AppDir;
    m_PreferredLanguage = paths.preferredLanguage ? *paths.preferredLanguage : std::string();

    mPluginsFile = m_AppDir + "plugins.cfg";
    mOgreConfigFile = m_UserDataDir + "ogre.cfg";
    mOgreLogFile = m_UserDataDir + "yorv.log";
    mResourcesFile = m_AppDir + "resources.cfg";
}

// The trace follows the constructor, so singletons created inside another one's constructor would
// be reported before it.
template <class T, class... Args>
void RuvoApp::Create(std::unique_ptr<T>& singleton, const char* name, Args&&... args)
{
    singleton = std::make_unique<T>(std::forward<Args>(args)...);
    if (s_LifecycleTrace)
        s_LifecycleTrace(std::string("+") + name);
}

// The sequence is part of the design: the config gets the directories, the script system must
// stand before its Lua file is loaded, and constructors may rely on singletons made above them.
// Put a new one after those it uses, and add it to DestroySingletons as well.
void RuvoApp::CreateSingletons()
{
    Create(m_RuvodataLoader, "cl_RuvodataLoader");
    Create(m_Log, "cl_RuvoLog");
    m_Log->DisableLog(LOGTYPE_DISABLED16);
    Create(m_Config, "cl_Config", m_UserDataDir, m_AppDir, m_DataBaseDir);
    Create(m_ScriptSystem, "cl_LuaScriptSystem");
    m_ScriptSystem->LoadLuaFile(m_AppDir + "ExportedFunctions.lua");
    Create(m_GameTime, "cl_OgreGameTime");
    Create(m_ValueSources, "cl_ValueSourceManager");
    Create(m_Controllers, "cl_ControllerManager");
    Create(m_GameState, "cl_GameState");
    Create(m_LogIngame, "cl_logIngame");
    Create(m_TriggerManager, "cl_TriggerManager");
    Create(m_GameComponents, "cl_GameComponents");
    Create(m_PoolManager, "cl_PoolManager");
    Create(m_GUISystem, "cl_GUISystem");
    Create(m_SceneManager, "cl_SceneManager");
    Create(m_CharacterManager, "cl_CharacterManager");
    Create(m_ItemManager, "cl_ItemManager");
    Create(m_GameCamera, "cl_Camera");
    Create(m_StateChartSystem, "cl_StateChartSystem");
    Create(m_Sound, "cl_Sound");
    Create(m_SyncManager, "cl_SyncManager");
    Create(m_MinigameManager, "cl_MinigameManager");
    Create(m_Localizer, "cl_Localizer");
    Create(m_EffectManager, "cl_EffectManager");
    // The config keeps a pointer to this object from here on, which DestroySingletons must take
    // back.
    for (const char* key : kWatchedPreferences)
        m_Config->AddListener(key, this);
}

// A singleton that was never created is skipped without a trace line.
template <class T>
void RuvoApp::Destroy(std::unique_ptr<T>& singleton, const char* name)
{
    if (!singleton)
        return;
    singleton.reset();
    if (s_LifecycleTrace)
        s_LifecycleTrace(std::string("-") + name);
}

// Not the plain reverse of creation: cl_logIngame, for example, is created ninth but goes first.
// The logger and the data loader, created first, go last, so the destructors before them can still
// use both.
void RuvoApp::DestroySingletons()
{
    // Done while the config is still alive, so that it keeps no pointer to this object.
    if (m_Config) {
        for (const char* key : kWatchedPreferences)
            m_Config->RemoveListener(key, this);
    }
    // The story stops first: otherwise the characters' actions that end as the scene goes
    // would start the next steps of sequences on characters already gone.
    if (m_GameComponents)
        m_GameComponents->Reset();
    // The fixed order: users before what they use.
    Destroy(m_LogIngame, "cl_logIngame");
    Destroy(m_Localizer, "cl_Localizer");
    Destroy(m_SyncManager, "cl_SyncManager");
    Destroy(m_MinigameManager, "cl_MinigameManager");
    Destroy(m_SceneManager, "cl_SceneManager");
    Destroy(m_EffectManager, "cl_EffectManager");
    Destroy(m_GameCamera, "cl_Camera");
    Destroy(m_ItemManager, "cl_ItemManager");
    Destroy(m_CharacterManager, "cl_CharacterManager");
    Destroy(m_GUISystem, "cl_GUISystem");
    Destroy(m_GameComponents, "cl_GameComponents");
    Destroy(m_PoolManager, "cl_PoolManager");
    Destroy(m_TriggerManager, "cl_TriggerManager");
    Destroy(m_ValueSources, "cl_ValueSourceManager");
    Destroy(m_Sound, "cl_Sound");
    Destroy(m_GameTime, "cl_OgreGameTime");
    Destroy(m_StateChartSystem, "cl_StateChartSystem");
    Destroy(m_ScriptSystem, "cl_LuaScriptSystem");
    Destroy(m_GameState, "cl_GameState");
    Destroy(m_Controllers, "cl_ControllerManager");
    Destroy(m_Config, "cl_Config");
    Destroy(m_Log, "cl_RuvoLog");
    Destroy(m_RuvodataLoader, "cl_RuvodataLoader");
}

// The seams are given plain pointers while the objects belong to this class, so each object is
// built before it is installed.
void RuvoApp::InstallSeams()
{
    m_ChapterEnvironment.reset(new cl_EngineChapterEnvironment());
    cl_Seam<IChapterEnvironment>::Install(m_ChapterEnvironment.get());
    m_SceneObjects = std::make_unique<cl_SceneObjectManager>();
    m_SceneNeighbours = std::make_unique<cl_EngineSceneNeighbours>();
    cl_Seam<ISceneNeighbours>::Install(m_SceneNeighbours.get());
    cl_Seam<IGameApplication>::Install(this);
    cl_Seam<INetGameControl>::Install(this);
}

// Reverses InstallSeams. Each seam is cleared before its object is destroyed, so none is left
// pointing at freed memory.
void RuvoApp::UninstallSeams()
{
    cl_Seam<INetGameControl>::Uninstall(this);
    cl_Seam<IGameApplication>::Uninstall(this);
    cl_Seam<ISceneNeighbours>::Uninstall(m_SceneNeighbours.get());
    m_SceneNeighbours.reset();
    m_SceneObjects.reset();
    cl_Seam<IChapterEnvironment>::Uninstall(m_ChapterEnvironment.get());
    m_ChapterEnvironment.reset();
}

// Outer users go first: the script command, the root receiver and the loading screen, then the
// debug link, the seams and the singletons they rest on.
RuvoApp::~RuvoApp()
{
    if (m_ReceiverRegistered && m_ScriptSystem)
        m_ScriptSystem->UnRegisterCmdReceiver("ruvo");
    m_RootReceiver.reset();
    m_LoadingScreen.reset();
    // The link listens to the logger, the clock and the sequence player: it goes first.
    m_NetDebug.reset();
    UninstallSeams();
    DestroySingletons();
    // The overlay system must go before the root that owns the scene managers it listens to.
    if (m_OverlaySystem) {
        if (mSceneMgr)
            mSceneMgr->removeRenderQueueListener(m_OverlaySystem.get());
        m_OverlaySystem.reset();
    }
}

// Returns false when setup fails, before preferences are saved or the frame loop starts.
bool RuvoApp::go()
{
    OgreBites::WindowEventUtilities::messagePump();
    if (!setup())
        return false;
    // A default is written just when the preference is missing, so a value chosen by the user
    // stays. Save then puts it in the file.
    if (m_Config->GetValue("fpscap").empty())
        m_Config->SetValue("fpscap", "100");
    m_Config->Save();
    StartDebugLink();
    RunFrameLoop();
    return true;
}

// Gives -1 when no port is asked for. Later arguments replace earlier ones, even with a bad value:
// "--debug-link=5000 --debug-link=70000" ends with -1.
int RuvoApp::DebugLinkPortFromArguments(int argc, char** argv)
{
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (argument == "--debug-link") {
            port = kDefaultDebugLinkPort;
        } else if (argument.rfind("--debug-link=", 0) == 0) {
            int value = 0;
            // 13 is the length of "--debug-link=", so parsing starts right behind the equals sign.
            // Port 0 is refused like a value that is no number.
            port = ParseFiniteInt(argument.c_str() + 13, value) && value > 0 && value <= 65535 ? value : -1;
            if (port < 0)
                std::fprintf(stderr, "Ignoring '%s': the debug link needs a port from 1 to 65535\n", argument.c_str());
        }
    }
    return port;
}

// The port from m_DebugLinkPort wins; the preference is read as a port only when that is negative.
// If neither gives one, the link stays off.
void RuvoApp::StartDebugLink()
{
    int port = m_DebugLinkPort;
    const std::string preference = m_Config->GetValue("debuglinkport");
    if (port < 0 && !preference.empty()) {
        int value = 0;
        if (ParseFiniteInt(preference.c_str(), value) && value > 0 && value <= 65535)
            port = value;
        else
            LOG_WARNING("The preference debuglinkport '%s' is no port from 1 to 65535; the debug link stays off.",
                        preference.c_str());
    }
    if (port < 0)
        return;
    m_NetDebug = std::make_unique<cl_NetDebug>();
    // A link that fails to start is dropped again. The game runs on, as the other users of
    // m_NetDebug check it for null.
    if (!m_NetDebug->Init(port))
        m_NetDebug.reset();
}

// Compares names with those last seen instead of listening for events. An empty name is remembered
// but not sent, so going from scene "a" to none and back to "a" reports "a" twice.
void RuvoApp::ReportToDebugLink()
{
    if (!m_NetDebug)
        return;
    const std::string chapter = m_RuvodataLoader->GetCurrentChapter();
    if (chapter != m_ReportedChapter) {
        m_ReportedChapter = chapter;
        if (!chapter.empty())
            m_NetDebug->OnChapterLoaded(chapter);
    }
    const std::string scene = m_SceneManager->GetCurrentSceneName();
    if (scene != m_ReportedScene) {
        m_ReportedScene = scene;
        if (!scene.empty())
            m_NetDebug->OnSceneChanged(scene);
    }
}

void RuvoApp::SetPaused(bool paused)
{
    // Repeated calls with the same value stop here, so the debug link hears of real changes only.
    if (paused == m_Paused)
        return;
    m_Paused = paused;
    if (m_NetDebug)
        m_NetDebug->OnPaused(paused);
}

// The base class comes first: the overlay system registers with managers that exist only once
// OGRE's root does.
void RuvoApp::createRoot()
{
    BaseApplication::createRoot();
    m_Log->WriteEarlyLines();
    m_Config->SetRenderSettingsFile(mOgreConfigFile);
    // The overlay system must exist before any overlay script is parsed.
    m_OverlaySystem = std::make_unique<Ogre::OverlaySystem>();
}

// Declares where resources lie, without loading them. The base class handles its own locations
// first, then the game's groups are added.
void RuvoApp::setupResources()
{
    BaseApplication::setupResources();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    std::string language = m_Config->GetValue("language");
    // Applies to the folder names below and is not written back to the config.
    if (language.empty())
        language = "de";
    const std::string g = m_Config->GetGameDataPath();
    // Checked before the game's locations are added. The exception ends setup with a readable
    // message in place of errors about single resources later.
    if (!HasGameData(g)) {
        // Without it the window would only stay black.
        const std::string message = "The game data folder '" + g + "' is missing or empty; the game cannot start.";
        LOG_ERROR("%s", message.c_str());
        OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, message, "RuvoApp::setupResources");
    }

    // OGRE 1.12 asks for its shadow-volume programs in every frame with shadows.
    groups.addResourceLocation(std::string(RUVO_OGRE_MEDIA_DIR) + "/ShadowVolume", "FileSystem", Ogre::RGN_INTERNAL);

    // The second argument puts the group in OGRE's global pool, so its resources are found by name
    // from other groups too. The same holds for GAMEDATA.
    groups.createResourceGroup("INTERFACEDATA", true);
    groups.addResourceLocation(g + "interface", "FileSystem", "INTERFACEDATA");
    groups.addResourceLocation(g + "interface/materials", "FileSystem", "INTERFACEDATA");
    groups.addResourceLocation(g + "interface/textures", "FileSystem", "INTERFACEDATA");
    groups.addResourceLocation(g + "interface/fonts", "FileSystem", "INTERFACEDATA");

    groups.createResourceGroup("GAMEDATA", true);
    groups.addResourceLocation(g, "FileSystem", "GAMEDATA");
    groups.addResourceLocation(g + "common", "FileSystem", "GAMEDATA");
    groups.addResourceLocation(g + "common/effects", "FileSystem", "GAMEDATA");
    // The bodies of the characters that common/characters.rvd defines.
    groups.addResourceLocation(g + "common/meshes", "FileSystem", "GAMEDATA");
    groups.addResourceLocation(g + "common/materials", "FileSystem", "GAMEDATA");
    // The minigames' materials and pictures; apart, since their textures need a render system.
    groups.addResourceLocation(g + "common/minigames", "FileSystem", "GAMEDATA");
    // The character files that scene descriptions include, and the scenes' layouts, meshes
    // and pictures.
    groups.addResourceLocation(g + "common/characters", "FileSystem", "GAMEDATA");
    groups.addResourceLocation(g + "common/scenes", "FileSystem", "GAMEDATA");
    groups.addResourceLocation(g + "sound", "FileSystem", "GAMEDATA");
    groups.addResourceLocation(g + "video", "FileSystem", "GAMEDATA");

    std::vector<std::string> archives;
    GetFilenames(archives, g + "sound/", ".rvz");
    GetFilenames(archives, g + "sound/", ".zip");
    // Files ending in .rvz are opened as Zip archives too, so the type is named here. The
    // recursive flag also takes in folders inside an archive.
    for (const std::string& archive : archives)
        groups.addResourceLocation(archive, "Zip", "GAMEDATA", true);

    groups.addResourceLocation(g + "screensaver", "FileSystem", "GAMEDATA");
    // For "de" these are lang/de, lang/de/movies and lang/de/interface; the last joins the
    // interface group, so it is loaded together with the other interface resources.
    groups.addResourceLocation(g + "lang/" + language, "FileSystem", "GAMEDATA");
    groups.addResourceLocation(g + "lang/" + language + "/movies", "FileSystem", "GAMEDATA");
    groups.addResourceLocation(g + "lang/" + language + "/interface", "FileSystem", "INTERFACEDATA");
}

// The camera hangs on a scene node, which stands at z = 1 and looks at the origin, along negative
// z. Move the node to move the view.
void RuvoApp::createCamera()
{
    mCamera = mSceneMgr->createCamera("LocationCam");
    mCamera->setFOVy(Ogre::Degree(33.75f));
    Ogre::SceneNode* node = mSceneMgr->getRootSceneNode()->createChildSceneNode();
    node->attachObject(mCamera);
    node->setPosition(0, 0, 1);
    node->lookAt(Ogre::Vector3(0, 0, 0), Ogre::Node::TS_PARENT);
    mCamera->setNearClipDistance(5);
}

void RuvoApp::createViewports()
{
    // Clearing first lets the method run again without a second viewport at the same z order,
    // which OGRE refuses.
    mWindow->removeAllViewports();
    m_Viewport = mWindow->addViewport(mCamera, 0, 0, 0, 1, 1);
    m_Viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    // The height is raised to at least 1, since a window without height would divide by zero. 1600
    // x 900 gives an aspect of about 1.78.
    mCamera->setAspectRatio(Ogre::Real(m_Viewport->getActualWidth()) /
                            Ogre::Real(std::max(1, m_Viewport->getActualHeight())));
}

// Gives the singletons what their constructors could not have: the scene manager, the camera and
// the resource locations all come from earlier hooks.
void RuvoApp::initialize()
{
    m_Log->SetOgreLogEnabled(false);
    m_Log->SetCacheEnabled(false);

    Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_ANISOTROPIC);
    Ogre::MaterialManager::getSingleton().setDefaultAnisotropy(8);
    // Waiting for the vertical blank is the render-system option "VSync", set before the window exists.
    mSceneMgr->setShadowTextureSize(1024);
    // Overlays are drawn through this listener, so a scene manager without it shows none;
    // createScene adds it to the menu's scene manager too.
    mSceneMgr->addRenderQueueListener(m_OverlaySystem.get());

    m_RuvodataLoader->Init();
    m_RootReceiver = std::make_unique<cl_LuaCommandReceiver>("root");

    Ogre::LogManager::getSingleton().logMessage("Set the timeflow");
    m_GameTime->SetTimeFlow("default", 1.0f);
    m_GameTime->SetTimeMaxCap("default", 1.0f);
    m_GameTime->SetTimeFlow("gui", 1.0f);
    m_GameTime->SetTimeMaxCap("gui", 0.1f);
    m_GameTime->SetTimeFlow("fx", 1.0f);
    m_GameTime->SetTimeMaxCap("fx", 0.2f);

    Ogre::LogManager::getSingleton().logMessage("Init sound");
    m_Sound->Init();
    TiXmlDocument sounds;
    // If the document cannot be loaded, startup goes on without the sound pool's entries. A
    // document with the wrong root element is logged and likewise skipped.
    if (LoadXmlDoc(sounds, "sounds.xml")) {
        TiXmlElement* root = sounds.FirstChildElement("sounds");
        if (root)
            m_Sound->GetSoundPool()->LoadFromXml(root);
        else
            LOG_ERROR("sounds.xml has no 'sounds' element");
    }

    Ogre::LogManager::getSingleton().logMessage("Load savegames");
    cl_SaveGameManager* saves = m_GameComponents->GetSaveGameManager();
    saves->Init();
    // Repeated at each start and placed after Init, so the first chapter does not depend on what
    // the saves contain.
    saves->UnlockChapter("chapter1");

    Ogre::LogManager::getSingleton().logMessage("Init scene manager");
    m_SceneManager->Init(mSceneMgr, mCamera);
    Ogre::LogManager::getSingleton().logMessage("Init character manager");
    m_CharacterManager->Init(mSceneMgr);
    Ogre::LogManager::getSingleton().logMessage("Init item manager");
    m_ItemManager->Init(mSceneMgr);

    // Registered before the particle scripts are parsed. OGRE's particle systems use it until
    // the root is gone, so it lives until the program ends.
    static cl_EntityEmitterFactory entityEmitters;
    ParticleKit::ParticleSystemManager::getSingleton().addEmitterFactory(&entityEmitters);
}

// Shows the loading screen for as long as the groups are initialised and loaded, then removes it.
// The state stays RUVOSTATE_LOADING until createScene changes it.
void RuvoApp::loadResources()
{
    Ogre::LogManager::getSingleton().logMessage("load resources");
    m_LoadingScreen = std::make_unique<cl_GameLoadingScreen>();
    m_State = RUVOSTATE_LOADING;
    m_LoadingScreen->Start(mWindow, 7, 3, 0.0f, 0);

    // In include mode just the listed queues are drawn. With the overlay queue alone on the list,
    // the loading screen appears without the scene behind it.
    mSceneMgr->clearSpecialCaseRenderQueues();
    mSceneMgr->addSpecialCaseRenderQueue(Ogre::RENDER_QUEUE_OVERLAY);
    mSceneMgr->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_INCLUDE);

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Parses the scripts of the groups, so materials, fonts and overlays are defined before the
    // loading below asks for them.
    groups.initialiseAllResourceGroups();
    const std::string world = groups.getWorldResourceGroupName();
    Ogre::LogManager::getSingleton().logMessage("load group " + world);
    // The flags leave out the group's ordinary resources and load its world geometry alone.
    groups.loadResourceGroup(world, false, true);
    groups.loadResourceGroup("INTERFACEDATA");
    groups.loadResourceGroup("GAMEDATA");

    // Excluding an empty list draws everything again. Without both calls the scene would stay
    // hidden, since include mode would still let just the overlays through.
    mSceneMgr->clearSpecialCaseRenderQueues();
    mSceneMgr->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_EXCLUDE);

    m_LoadingScreen->Finish();
    m_LoadingScreen.reset();
}

// Runs after loading because the menu and the GUI use the loaded resources. The GUI system is
// initialised before its main menu and its ingame menu are touched.
void RuvoApp::createScene()
{
    Ogre::SceneNode* game = mSceneMgr->getRootSceneNode()->createChildSceneNode("_game");
    game->setPosition(Ogre::Vector3::ZERO);
    game->setOrientation(Ogre::Quaternion::IDENTITY);

    m_GUISystem->Init(mSceneMgr, mWindow, m_ScriptSystem->GetLuaVM());
    // The menu gets a scene manager of its own, so its objects stay apart from those of the game
    // scene in mSceneMgr.
    Ogre::SceneManager* menuScene = mRoot->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "sm_menu");
    menuScene->addRenderQueueListener(m_OverlaySystem.get());
    m_GUISystem->GetMainMenu()->Init(menuScene);

    m_GameComponents->SetHandItem(nullptr);
    m_GameComponents->SetMouseOverItem(nullptr);

    m_State = RUVOSTATE_MAINMENU;
    m_GUISystem->GetMainMenu()->Show("");

    cl_IngameMenu* hud = m_GUISystem->GetIngameMenu();
    hud->Hide();
    hud->SetFontSize(0.03375f);
    // An empty or unreadable "hwcursor" preference counts as false.
    hud->EnableHWCursor(Ogre::StringConverter::parseBool(m_Config->GetValue("hwcursor"), false));

    // The main menu is already set up and shown by now; the splash comes first only if such a
    // minigame is defined.
    GoToState(m_MinigameManager->HasMinigame("startsplash") ? RUVOSTATE_STARTSPLASH : RUVOSTATE_MAINMENU);
    m_Sound->GetSoundMixer()->PlayMusic("artefaktthema", 1.0f, true, false);
}

// Adds nothing of its own: the singletons outlive this hook and go in the destructor.
void RuvoApp::destroyScene()
{
    BaseApplication::destroyScene();
}
