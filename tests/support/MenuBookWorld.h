#pragma once
// The main menu's book as the game shows it: a GL root (Xvfb) with the overlay system, the
// game's text element and the bundle's interface data (the book's meshes, pictures, fonts), the
// menu's own scene manager, the demo's menu pages and the managers of the flicker. A stand-in application shows the menu
// camera in a viewport of the window with the aspect of the end-to-end tests' 1280 x 1024 window.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tinyxml.h>
#include <Ogre.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/menu/cl_MainMenu.h"
#include "common/IGameApplication.h"
#include "common/ValueSourceManager.h"
#include "common/cl_ControllerManager.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "support/GLTestWorld.h"

class cl_MenuViewApp : public IGameApplication {
public:
    explicit cl_MenuViewApp(Ogre::RenderWindow* window) : m_Window(window) {}
    void Quit() override { ++quits; }
    void GoToState(en_RuvoState state) override { states.push_back(state); }
    en_RuvoState GetState() const override { return RUVOSTATE_MAINMENU; }
    void CurrentPickStateToXml(TiXmlElement*) override {}
    bool SaveScreenshot(const std::string&) override { return false; }
    void SetCamera(Ogre::Camera* camera) override
    {
        m_Window->removeAllViewports();
        // 5:4 as the game's window under the end-to-end tests' X server.
        const float width = 1.25f * float(m_Window->getHeight()) / float(m_Window->getWidth());
        Ogre::Viewport* viewport = m_Window->addViewport(camera, 0, 0, 0, width, 1);
        camera->setAspectRatio(float(viewport->getActualWidth()) / float(viewport->getActualHeight()));
        ++cameraSets;
    }
    void RestoreCamera() override
    {
        m_Window->removeAllViewports();
        ++cameraRestores;
    }

    int quits = 0;
    int cameraSets = 0;
    int cameraRestores = 0;
    std::vector<en_RuvoState> states;

private:
    Ogre::RenderWindow* m_Window;
};

struct MenuBookWorld {
    MenuBookWorld() : gl(true), app(gl.window), appSeam(&app)
    {
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        if (!overlays.getOverlayElementFactoryMap().count("RuvoTextArea"))
            overlays.addOverlayElementFactory(new cl_RuvoTextAreaOverlayElementFactory);
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("MENUFONTS", true);
        groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/interface/fonts", "FileSystem", "MENUFONTS");
        groups.initialiseResourceGroup("MENUFONTS");
        scene = gl.root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "sm_menu");
        scene->addRenderQueueListener(gl.overlays.get());
        menu = std::make_unique<cl_MainMenu>();
        LoadDemoPages();
        menu->Init(scene);
    }
    ~MenuBookWorld()
    {
        menu->Hide();
        menu->DeInit();
        menu.reset();
        gl.window->removeAllViewports();
        scene->removeRenderQueueListener(gl.overlays.get());
        gl.root->destroySceneManager(scene);
    }

    cl_MainMenu& Menu() { return *menu; }

    // Reads the demo's "mainmenu" element (from whichever game-data file of the bundle holds it).
    void LoadDemoPages()
    {
        namespace fs = std::filesystem;
        for (const auto& file : fs::recursive_directory_iterator(std::string(RUVO_BUNDLE_DIR) + "/gamedata")) {
            if (file.path().extension() != ".rvd")
                continue;
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find("<mainmenu") == std::string::npos)
                continue;
            TiXmlDocument doc;
            doc.Parse(text.str().c_str());
            TiXmlElement* root = doc.RootElement();
            for (TiXmlElement* e = root ? root->FirstChildElement("mainmenu") : nullptr; e;
                 e = e->NextSiblingElement("mainmenu"))
                Menu().LoadFromXml(e, "GAMEDATA", false);
            pagesFile = file.path().string();
        }
    }

    // Brings every running zoom and page animation to its end, and renders a frame: entities
    // skin a new pose (for picking too) once per frame.
    void Settle()
    {
        for (int i = 0; i < 40; ++i)
            Menu().Update(0.05f);
        gl.root->renderOneFrame();
    }

    GLTestWorld gl;
    cl_ValueSourceManager sources;
    cl_ControllerManager controllers;
    cl_MenuViewApp app;
    cl_SeamGuard<IGameApplication> appSeam;
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<cl_MainMenu> menu;
    std::string pagesFile;
};

// The entry the mouse highlights on the shown spread, if any.
inline const st_PageEntry* HighlightedEntry(cl_MainMenu& menu)
{
    for (const std::string& id : menu.GetVisiblePages())
        for (const st_PageEntry& entry : menu.GetPage(id))
            if (entry.isHighlighted)
                return &entry;
    return nullptr;
}
