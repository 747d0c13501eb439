#pragma once
// The main menu's book as the game shows it: the GUI system on a GL root (Xvfb) with the
// bundle's interface data (the book's meshes, pictures, fonts), the menu's own scene manager,
// the demo's menu pages and the managers of the flicker. A stand-in application shows the menu
// camera in a viewport of the window with the aspect of the end-to-end tests' 1280 x 1024 window.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tinyxml.h>
#include <Ogre.h>
#include "GUI/menu/cl_MainMenu.h"
#include "common/IGameApplication.h"
#include "common/ValueSourceManager.h"
#include "common/cl_ControllerManager.h"
#include "support/HudWorld.h"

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
    MenuBookWorld() : app(hud.gl.window), appSeam(&app)
    {
        scene = hud.gl.root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "sm_menu");
        scene->addRenderQueueListener(hud.gl.overlays.get());
        LoadDemoPages();
        Menu().Init(scene);
    }
    ~MenuBookWorld()
    {
        Menu().Hide();
        Menu().DeInit();
        hud.gl.window->removeAllViewports();
        scene->removeRenderQueueListener(hud.gl.overlays.get());
        hud.gl.root->destroySceneManager(scene);
    }

    cl_MainMenu& Menu() { return *hud.gui->GetMainMenu(); }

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

    // Brings every running zoom and page animation to its end.
    void Settle()
    {
        for (int i = 0; i < 40; ++i)
            Menu().Update(0.05f);
        scene->getRootSceneNode()->_update(true, false);
    }

    HudWorld hud;
    cl_ValueSourceManager sources;
    cl_ControllerManager controllers;
    cl_MenuViewApp app;
    cl_SeamGuard<IGameApplication> appSeam;
    Ogre::SceneManager* scene = nullptr;
    std::string pagesFile;
};
