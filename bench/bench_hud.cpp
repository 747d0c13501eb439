// One frame of the in-game HUD as the game runs it: the mouse moves, the GUI system ticks the
// HUD (cursor rules, markers, panels) and OGRE updates and queues the HUD's overlays, with the
// cursor, a mouse-over line and two subtitles on screen. Shapes: texts standing, a new
// mouse-over line every frame (it is wrapped and measured again), and ten pulsing hot-spot
// markers while SPACE is held. The first frame of the process is reported on its own.
#include <chrono>
#include <memory>
#include <benchmark/benchmark.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/IMinigameInput.h"
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "graphics/scene/cl_Scene.h"
#include "support/GLTestWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

class cl_Markers : public IMinigameInput {
public:
    cl_Markers()
    {
        for (int i = 0; i < 10; ++i) {
            st_HotSpotEntry e;
            e.id = "spot" + std::to_string(i);
            e.position = Ogre::Vector2(0.05f + 0.09f * i, 0.3f + 0.04f * i);
            e.interactionMode = i % 2 ? "examine" : "take";
            spots.push_back(e);
        }
        cl_Seam<IMinigameInput>::Install(this);
    }
    ~cl_Markers() { cl_Seam<IMinigameInput>::Uninstall(this); }
    bool IsGameActive() const override { return true; }
    void FillHotSpots(std::vector<st_HotSpotEntry>& h) override { h.insert(h.end(), spots.begin(), spots.end()); }
    void MouseMoved(float, float) override {}
    void MouseDown(float, float, int) override {}
    std::vector<st_HotSpotEntry> spots;
};

// The GL world, the interface data and the HUD with its texts, made once per process.
struct st_HudBench {
    st_HudBench() : gl(true)
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("HUDBENCH", true);
        groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/interface/fonts", "FileSystem",
                                   "HUDBENCH");
        groups.initialiseResourceGroup("HUDBENCH");
        scene = gl.CreateScene("hudbench");
        gui.reset(new cl_GUISystem());
        gui->Init(nullptr, nullptr, nullptr);
        cl_IngameMenu& hud = *gui->GetIngameMenu();
        hud.SetFontSize(0.03375f);
        hud.SetMouseOverText("Ein alter Kerzenständer");
        hud.ShowSpokenText("Guten Abend, Wanderer! Setzt Euch ans Feuer, die Nacht wird kalt.", "characters_hero");
        hud.ShowSpokenText("Habt Dank. Einen Krug Bier, wenn's beliebt.", "characters_innkeeper");
        gl.root->renderOneFrame();
        viewport = gl.window->getViewport(0);
    }
    ~st_HudBench()
    {
        gui.reset();
        gl.DestroyScene(scene);
    }
    // The HUD's part of a frame: input, the tick, and OGRE's overlay update and queueing.
    void Frame(int frame)
    {
        const float x = 0.2f + 0.001f * float(frame % 500);
        gui->GetIngameMenu()->MouseMoved(x, 0.5f);
        gui->Update(1.0f / 60.0f);
        Ogre::RenderQueue* queue = scene->getRenderQueue();
        Ogre::OverlayManager::getSingleton()._queueOverlaysForRendering(viewport->getCamera(), queue, viewport);
        queue->clear();
    }

    GLTestWorld gl;
    Ogre::SceneManager* scene = nullptr;
    Ogre::Viewport* viewport = nullptr;
    std::unique_ptr<cl_GUISystem> gui;
};

st_HudBench* World()
{
    if (!GLTestWorld::HasDisplay())
        return nullptr;
    static st_HudBench world;
    return &world;
}

void BM_HudFrameFirstInProcess(benchmark::State& state)
{
    st_HudBench* world = World();
    if (!world) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        world->Frame(0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_HudFrameFirstInProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// shape 0: the texts stand; 1: a new mouse-over line each frame; 2: ten markers while SPACE is held.
void BM_HudFrame(benchmark::State& state)
{
    st_HudBench* world = World();
    if (!world) {
        state.SkipWithError("no X display");
        return;
    }
    cl_IngameMenu& hud = *world->gui->GetIngameMenu();
    const int shape = int(state.range(0));
    std::unique_ptr<cl_Markers> markers;
    if (shape == 2) {
        markers.reset(new cl_Markers);
        hud.KeyPressed(57);
    }
    const char* const lines[2] = {"Ein alter Kerzenständer", "Die Tür zum Schankraum"};
    int frame = 0;
    for (auto _ : state) {
        if (shape == 1)
            hud.SetMouseOverText(lines[frame % 2]);
        world->Frame(frame++);
    }
    if (shape == 2)
        hud.KeyReleased(57);
}
BENCHMARK(BM_HudFrame)->ArgName("shape")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
