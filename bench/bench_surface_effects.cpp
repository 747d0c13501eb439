// Frame time of a hall-like scene built in code (floor, box, stone, striped wall) with the
// demo's mirror floor, window light and glass switched on, against the same scene with them
// switched off, rendered with the GL render system (software GL under xvfb-run; skipped
// without an X display). The counter "vs_off" is the ratio of the two frame times.
// The first frame after loading (shader compilation, first texture uploads) is a benchmark of
// its own; run it in a process apart: --benchmark_filter=BM_SurfaceEffectsFirstFrame
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "graphics/effects/EffectsTestScene.h"
#include "support/GLTestWorld.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/effects/cl_EffectManager.h"

namespace {

using Clock = std::chrono::steady_clock;

enum en_Effects { EFFECTS_MIRROR = 1, EFFECTS_SHAFT = 2, EFFECTS_GLASS = 4 };

// A quiet OGRE log, the window, the hall-like scene and the chosen effects, loaded.
class cl_SurfaceEffectsBench {
public:
    explicit cl_SurfaceEffectsBench(int effects) : m_Effects(effects)
    {
        m_Logs.reset(new Ogre::LogManager());
        m_Logs->createLog("bench_surface_effects.log", true, false, true);
        m_World.reset(new GLTestWorld(false));
        effects_scene::AddEffectResources(*m_World->root);
        m_Scene = m_World->CreateScene("hall");
        Ogre::Camera* camera = m_Scene->getCamera("loadingscreencam");
        effects_scene::Build(m_Scene, camera, m_World->window->getViewport(0));
        m_GameCamera.reset(new cl_Camera());
        m_GameCamera->Init(camera);
        m_Manager.reset(new cl_EffectManager());
        if (effects & (EFFECTS_MIRROR | EFFECTS_SHAFT))
            Load("hall.effects.xml");
        if (effects & EFFECTS_GLASS)
            Load("room.effects.xml");
        // The hall brings both of its effects; the one not chosen stays off throughout.
        if (!(effects & EFFECTS_MIRROR))
            m_Manager->SetActiveByType(false, "reflection");
        if (!(effects & EFFECTS_SHAFT))
            m_Manager->SetActiveByType(false, "lightshaft");
    }
    ~cl_SurfaceEffectsBench()
    {
        m_Manager.reset();
        m_GameCamera.reset();
        m_World->DestroyScene(m_Scene);
        m_World.reset();
        m_Logs.reset();
    }
    void Frame() { Ogre::Root::getSingleton().renderOneFrame(); }
    // Switches the chosen effects.
    void Switch(bool on)
    {
        if (m_Effects & EFFECTS_MIRROR)
            m_Manager->SetActiveByType(on, "reflection");
        if (m_Effects & EFFECTS_SHAFT)
            m_Manager->SetActiveByType(on, "lightshaft");
        if (m_Effects & EFFECTS_GLASS)
            m_Manager->SetActiveByType(on, "refraction");
    }
    double SecondsPerFrame(int frames)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < frames; ++i)
            Frame();
        return std::chrono::duration<double>(Clock::now() - start).count() / frames;
    }

private:
    void Load(const std::string& file)
    {
        m_Definitions.push_back(effects_scene::LoadDefinition(file));
        m_Manager->LoadFromXml(m_Definitions.back().get(), m_Scene, nullptr);
    }

    int m_Effects;
    std::unique_ptr<Ogre::LogManager> m_Logs;
    std::unique_ptr<GLTestWorld> m_World;
    Ogre::SceneManager* m_Scene = nullptr;
    std::unique_ptr<cl_Camera> m_GameCamera;
    std::unique_ptr<cl_EffectManager> m_Manager;
    std::vector<std::unique_ptr<TiXmlElement>> m_Definitions;
};

// One frame with the effects of the argument on; after timing, the same number of frames with
// them off gives the ratio.
void BM_HallFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    cl_SurfaceEffectsBench bench(static_cast<int>(state.range(0)));
    // Shaders compiled, textures uploaded, render targets made before timing.
    for (int i = 0; i < 5; ++i)
        bench.Frame();
    for (auto _ : state)
        bench.Frame();
    // Untimed by the library: the same frames with the effects off, then on again, for the ratio.
    const int frames = static_cast<int>(std::min<benchmark::IterationCount>(state.iterations(), 200));
    bench.Switch(false);
    bench.Frame();
    const double off = bench.SecondsPerFrame(frames);
    bench.Switch(true);
    bench.Frame();
    const double on = bench.SecondsPerFrame(frames);
    state.counters["off_ms"] = off * 1e3;
    state.counters["on_ms"] = on * 1e3;
    state.counters["vs_off"] = off > 0 ? on / off : 0.0;
}
BENCHMARK(BM_HallFrame)
    ->ArgName("effects")
    ->Arg(0)
    ->Arg(EFFECTS_MIRROR)
    ->Arg(EFFECTS_SHAFT)
    ->Arg(EFFECTS_GLASS)
    ->Arg(EFFECTS_MIRROR | EFFECTS_SHAFT | EFFECTS_GLASS)
    ->Unit(benchmark::kMillisecond);

// The first frame after the demo's effects are loaded and switched on.
void BM_SurfaceEffectsFirstFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<cl_SurfaceEffectsBench> bench(
            new cl_SurfaceEffectsBench(EFFECTS_MIRROR | EFFECTS_SHAFT | EFFECTS_GLASS));
        state.ResumeTiming();
        bench->Frame();
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SurfaceEffectsFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
