#include "BaseApplication.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include "common/Interfaces/ISingleton.h"
#include "common/UserFile.h"
#include "platform/Platform.h"

// One application per process; registered in the constructor's body, where the
// object is already a BaseApplication.
BaseApplication* BaseApplication::msSingleton = nullptr;

BaseApplication& BaseApplication::getSingleton()
{
    assert(msSingleton);
    return *msSingleton;
}

BaseApplication* BaseApplication::getSingletonPtr()
{
    return msSingleton;
}

BaseApplication::BaseApplication()
{
    if (msSingleton)
        StopOnSecondSingleton(typeid(BaseApplication).name());
    msSingleton = this;
}

BaseApplication::~BaseApplication()
{
    if (mWindow && mWindowRegistered) {
        OgreBites::WindowEventUtilities::removeWindowEventListener(mWindow, this);
        OgreBites::WindowEventUtilities::_removeRenderWindow(mWindow);
    }
    windowClosed(mWindow);
    if (mRoot) {
        mRoot->removeFrameListener(this);
        delete mRoot;
        mRoot = nullptr;
    }
    if (msSingleton == this)
        msSingleton = nullptr;
}

bool BaseApplication::go()
{
    if (!setup())
        return false;
    mRoot->startRendering();
    destroyScene();
    return true;
}

bool BaseApplication::setup()
{
    createRoot();
    Ogre::LogManager::getSingleton().logMessage("Setup Resources:");
    setupResources();
    Ogre::LogManager::getSingleton().logMessage("Configure:");
    if (!configure())
        return false;
    Ogre::LogManager::getSingleton().logMessage("Init Ogre:");
    chooseSceneManager();
    createCamera();
    createViewports();
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    initialize();
    createFrameListener();
    createResourceListener();
    Ogre::LogManager::getSingleton().logMessage("Load Resources:");
    loadResources();
    createScene();
    return true;
}

void BaseApplication::createRoot()
{
    // Without a display the GL plug-in throws while it loads and is unloaded before its
    // exception arrives, leaving an exception object whose code is gone; ask first.
    if (!Platform::PrepareWindowCloseProtocol())
        OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "Couldn't open the X display", "BaseApplication::createRoot");
    mRoot = new Ogre::Root(mPluginsFile, mOgreConfigFile, mOgreLogFile);
}

void BaseApplication::setupResources()
{
    Ogre::ConfigFile cf;
    cf.load(mResourcesFile, "\t:=", true);
    // Locations are relative to the folder of resources.cfg (the application directory), not to
    // the working directory the program was started from.
    const std::string::size_type slash = mResourcesFile.find_last_of('/');
    const std::string base = slash == std::string::npos ? std::string() : mResourcesFile.substr(0, slash + 1);
    for (auto& section : cf.getSettingsBySection()) {
        for (auto& setting : section.second) {
            const std::string& path = setting.second;
            const std::string location = !path.empty() && path[0] == '/' ? path : base + path;
            Ogre::ResourceGroupManager::getSingleton().addResourceLocation(location, setting.first, section.first);
        }
    }
}

namespace {
bool NamesRenderSystem(const std::string& file, const std::string& name)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "Render System=" + name)
            return true;
    }
    return false;
}
}  // namespace

std::string ChooseVideoMode(bool restored, const std::string& restoredMode, const std::string& desktopMode,
                            const std::vector<std::string>& possibleModes)
{
    auto offered = [&](const std::string& mode) {
        return std::find(possibleModes.begin(), possibleModes.end(), mode) != possibleModes.end();
    };
    if (restored && offered(restoredMode))
        return restoredMode;
    if (offered(desktopMode))
        return desktopMode;
    return "800 x 600";
}

std::string BaseApplication::DesktopModeString() const
{
    int width = 0, height = 0;
    if (!Platform::GetMainDisplaySize(width, height))
        return std::string();
    return Ogre::StringUtil::format("%i x %i", width, height);
}

bool BaseApplication::configure()
{
    Ogre::RenderSystem* rs = mRoot->getRenderSystemByName("OpenGL Rendering Subsystem");
    if (!rs)
        return false;
    std::string desktopMode = DesktopModeString();
    mRoot->setRenderSystem(rs);
    bool restored = false;
    std::string problem = "OGRE cannot restore the render settings from it";
    try {
        restored = mRoot->restoreConfig() && mRoot->getRenderSystem() == rs;
    } catch (const Ogre::Exception& e) {
        problem = e.getDescription();
    }
    // A file that does not even name the render system (empty after a crash, or garbage) is
    // kept aside before the defaults are saved over it. One merely holding a video mode that
    // this display lacks is a settings file all the same, and is updated as usual.
    std::error_code ec;
    if (!restored && std::filesystem::is_regular_file(mOgreConfigFile, ec) &&
        !NamesRenderSystem(mOgreConfigFile, rs->getName()))
        KeepDamagedUserFile(mOgreConfigFile, problem);
    if (mRoot->getRenderSystem() != rs)
        mRoot->setRenderSystem(rs);
    const Ogre::ConfigOptionMap& options = rs->getConfigOptions();
    std::string restoredMode;
    std::vector<std::string> possible;
    auto it = options.find("Video Mode");
    if (it != options.end()) {
        restoredMode = it->second.currentValue;
        possible.assign(it->second.possibleValues.begin(), it->second.possibleValues.end());
    }
    rs->setConfigOption("Full Screen", "Yes");
    if (options.count("VSync"))
        rs->setConfigOption("VSync", "Yes");
    rs->setConfigOption("Video Mode", ChooseVideoMode(restored, restoredMode, desktopMode, possible));
    // Through a temporary file; a folder that cannot be written is reported and the game plays on.
    SaveOgreSettings(*mRoot, mOgreConfigFile);
    mWindowTitle = "Quenfold";
    mWindow = mRoot->initialise(true, mWindowTitle);
    return mWindow != nullptr;
}

void BaseApplication::chooseSceneManager()
{
    mSceneMgr = mRoot->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "sm_game");
}

void BaseApplication::createCamera()
{
    mCamera = mSceneMgr->createCamera("PlayerCam");
}

void BaseApplication::createViewports()
{
    mWindow->removeAllViewports();
    Ogre::Viewport* vp = mWindow->addViewport(mCamera);
    vp->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
}

void BaseApplication::createFrameListener()
{
    Ogre::LogManager::getSingletonPtr()->logMessage("*** Initializing OIS ***");
    OIS::ParamList params;
    size_t windowHandle = 0;
    mWindow->getCustomAttribute("WINDOW", &windowHandle);
    std::ostringstream handle;
    handle << windowHandle;
    params.insert(std::make_pair(std::string("WINDOW"), handle.str()));
    // The game draws its own cursor and must not take the whole desktop's input.
    params.insert(std::make_pair(std::string("x11_mouse_grab"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_mouse_hide"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_keyboard_grab"), std::string("false")));
    params.insert(std::make_pair(std::string("XAutoRepeatOn"), std::string("true")));

    mInputManager = OIS::InputManager::createInputSystem(params);
    mKeyboardBuffered = true;
    mMouseBuffered = true;
    mKeyboard = static_cast<OIS::Keyboard*>(mInputManager->createInputObject(OIS::OISKeyboard, true));
    mMouse = static_cast<OIS::Mouse*>(mInputManager->createInputObject(OIS::OISMouse, true));
    mMouse->setEventCallback(this);
    mKeyboard->setEventCallback(this);
#if defined(__linux__)
    // OIS's X11 mouse puts the pointer at (6, 6) of the window when it starts but counts its
    // position from (0, 0) there and only adds moves since: the game would see the pointer 6
    // pixels above and left of where it is, and never reach the window's last rows, where the
    // inventory bar opens.
    OIS::MouseState& start = const_cast<OIS::MouseState&>(mMouse->getMouseState());
    start.X.abs = 6;
    start.Y.abs = 6;
#endif

    windowResized(mWindow);
    OgreBites::WindowEventUtilities::_addRenderWindow(mWindow);
    OgreBites::WindowEventUtilities::addWindowEventListener(mWindow, this);
    mWindowRegistered = true;
    mRoot->addFrameListener(this);
}

void BaseApplication::loadResources()
{
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
}

bool BaseApplication::frameStarted(const Ogre::FrameEvent& evt)
{
    if (!mWindow || mWindow->isClosed())
        return false;
    if (mKeyboard)
        mKeyboard->capture();
    if (mMouse)
        mMouse->capture();
    return true;
}

bool BaseApplication::frameEnded(const Ogre::FrameEvent& evt)
{
    return true;
}

void BaseApplication::windowResized(Ogre::RenderWindow* rw)
{
    if (!rw || !mMouse)
        return;
    unsigned int width, height, depth;
    int left, top;
    rw->getMetrics(width, height, depth, left, top);
    const OIS::MouseState& ms = mMouse->getMouseState();
    ms.width = int(width);
    ms.height = int(height);
}

void BaseApplication::windowClosed(Ogre::RenderWindow* rw)
{
    if (rw != mWindow || !mInputManager)
        return;
    mInputManager->destroyInputObject(mMouse);
    mInputManager->destroyInputObject(mKeyboard);
    OIS::InputManager::destroyInputSystem(mInputManager);
    mInputManager = nullptr;
    mMouse = nullptr;
    mKeyboard = nullptr;
}
