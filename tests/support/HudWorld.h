#pragma once
// The GUI system with its HUD on a GL root (Xvfb) with the overlay system and the bundle's
// interface data (fonts, materials, textures): overlay elements place themselves only with a
// render system. The script system answers the difficulty and the preferences are at hand.
// Stand-ins for the game components and the running minigame.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include "GUI/IMinigameInput.h"
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "assets/IGameComponentsHub.h"
#include "common/ScriptSystem.h"
#include "common/cl_Config.h"
#include "graphics/scene/cl_Scene.h"
#include "support/GLTestWorld.h"

class cl_HudHub : public IGameComponentsHub {
public:
    cl_HudHub() { cl_Seam<IGameComponentsHub>::Install(this); }
    ~cl_HudHub() { cl_Seam<IGameComponentsHub>::Uninstall(this); }
    cl_Character* GetAvatar() const override { return nullptr; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    bool MayInteract() const override { return mayInteract; }
    void AddListener(IGameComponentListener* l) override { listeners.push_back(l); }
    void RemoveListener(IGameComponentListener*) override { listeners.clear(); }
    bool mayInteract = true;
    std::vector<IGameComponentListener*> listeners;
};

class cl_FakeMinigame : public IMinigameInput {
public:
    cl_FakeMinigame() { cl_Seam<IMinigameInput>::Install(this); }
    ~cl_FakeMinigame() { cl_Seam<IMinigameInput>::Uninstall(this); }
    bool IsGameActive() const override { return active; }
    void FillHotSpots(std::vector<st_HotSpotEntry>& h) override { h.insert(h.end(), spots.begin(), spots.end()); }
    void MouseMoved(float x, float y) override { moves.push_back(x); }
    void MouseDown(float x, float y, int button) override { presses.push_back(button); }
    void AddSpot(const std::string& id, float x, float y, const std::string& mode = "examine")
    {
        st_HotSpotEntry e;
        e.id = id;
        e.position = Ogre::Vector2(x, y);
        e.interactionMode = mode;
        spots.push_back(e);
    }
    bool active = true;
    std::vector<st_HotSpotEntry> spots;
    std::vector<float> moves;
    std::vector<int> presses;
};

struct HudWorld {
    explicit HudWorld(int ogreWorkerThreads = -1) : gl(true, ogreWorkerThreads), config(Dir(), Dir(), Dir())
    {
        gui.reset(new cl_GUISystem());
        gui->Init(nullptr, nullptr, nullptr);
    }
    ~HudWorld() { gui.reset(); }
    static std::string Dir()
    {
        static const std::string dir = [] {
            char pattern[] = "/tmp/ruvo_hud_XXXXXX";
            const char* made = ::mkdtemp(pattern);
            return std::string(made ? made : "/tmp");
        }();
        return dir;
    }
    void SetDifficulty(int difficulty)
    {
        scripts.ExecuteString("_globals = { difficulty = " + std::to_string(difficulty) + " }");
    }
    cl_IngameMenu& Hud() { return *gui->GetIngameMenu(); }

    GLTestWorld gl;
    cl_LuaScriptSystem scripts;
    cl_Config config;
    cl_HudHub hub;
    std::unique_ptr<cl_GUISystem> gui;
};

// Tests of the HUD need the X display (Xvfb under CTest).
class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GLTestWorld::HasDisplay())
            GTEST_SKIP() << "no X display";
    }
};
