#pragma once
#include <string>
#include <Ogre.h>
#include <OgreWindowEventUtilities.h>
#include <OIS.h>

// The application frame: fixes the order of the OGRE set-up steps and owns the
// OGRE root, the render window and the OIS input objects.
class BaseApplication : public Ogre::FrameListener,
                        public OgreBites::WindowEventListener,
                        public OIS::KeyListener,
                        public OIS::MouseListener {
public:
    BaseApplication();
    virtual ~BaseApplication();

    static BaseApplication& getSingleton();
    static BaseApplication* getSingletonPtr();

    bool frameStarted(const Ogre::FrameEvent& evt) override;
    bool frameRenderingQueued(const Ogre::FrameEvent& evt) override { return true; }
    bool frameEnded(const Ogre::FrameEvent& evt) override;

    virtual bool go();

    Ogre::Root* GetRoot() const { return mRoot; }
    Ogre::RenderWindow* GetWindow() const { return mWindow; }
    Ogre::SceneManager* GetSceneManager() const { return mSceneMgr; }
    Ogre::Camera* GetCamera() const { return mCamera; }

protected:
    virtual bool setup();
    virtual bool configure();
    virtual void chooseSceneManager();
    virtual void createRoot();
    virtual void createCamera();
    virtual void createFrameListener();
    virtual void createScene() = 0;
    virtual void destroyScene() {}
    virtual void createViewports();
    virtual void initialize() = 0;
    virtual void setupResources();
    virtual void createResourceListener() {}
    virtual void loadResources();

    bool keyPressed(const OIS::KeyEvent& arg) override { return true; }
    bool keyReleased(const OIS::KeyEvent& arg) override { return true; }
    bool mouseMoved(const OIS::MouseEvent& arg) override { return true; }
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override { return true; }
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override { return true; }

    void windowResized(Ogre::RenderWindow* rw) override;
    void windowClosed(Ogre::RenderWindow* rw) override;

    // Desktop size as a "Video Mode" string; the port asks X11.
    virtual std::string DesktopModeString() const;

    static BaseApplication* msSingleton;

    Ogre::Root* mRoot = nullptr;
    Ogre::Camera* mCamera = nullptr;
    Ogre::SceneManager* mSceneMgr = nullptr;
    Ogre::RenderWindow* mWindow = nullptr;
    std::string mWindowTitle;
    OIS::InputManager* mInputManager = nullptr;
    OIS::Mouse* mMouse = nullptr;
    OIS::Keyboard* mKeyboard = nullptr;
    bool mKeyboardBuffered = false;
    bool mMouseBuffered = false;
    // Paths the base steps need; the game fills them before go().
    std::string mPluginsFile = "plugins.cfg";
    std::string mOgreConfigFile = "ogre.cfg";
    std::string mOgreLogFile = "ogre.log";
    std::string mResourcesFile = "resources.cfg";
    bool mWindowRegistered = false;
};

// Picks the "Video Mode" the game starts with: the restored mode when the render
// system offers it, else the desktop mode when offered, else "800 x 600".
std::string ChooseVideoMode(bool restored, const std::string& restoredMode, const std::string& desktopMode,
                            const std::vector<std::string>& possibleModes);
