// Scene changes of the real game: the program's application object runs in this process on a
// copy of the bundle with the test bundle "room" laid over it (tests/data/bundle_room: chapter 1
// starts by itself), with its GL window (software GL under xvfb-run; skipped without an X
// display). Timed: from the scene manager's FadeToScene to the end of the new scene's first
// frame, "room" -> "hall" and "hall" -> "room". The curtain's fades are left out: it is black
// before the call, so the change runs inside it as it does once the fade down has ended, and
// the fade up runs untimed afterwards. Goal: under 0.5 s per change.
// The first visit of the hall (meshes, textures and shaders loaded for the first time) is a
// benchmark of its own; run it in a process apart: --benchmark_filter=BM_SceneChangeFirstVisit
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <Ogre.h>
#include <OgreWindowEventUtilities.h>
#include "RuvoApp.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class SceneChangeApp : public RuvoApp {
public:
    using RuvoApp::RuvoApp;
    using RuvoApp::setup;
    bool Frame()
    {
        OgreBites::WindowEventUtilities::messagePump();
        return mRoot->renderOneFrame();
    }
};

// The game set up and showing "room" with its curtain up.
class cl_RunningGame {
public:
    cl_RunningGame()
    {
        m_Folder = fs::temp_directory_path() / ("ruvo_bench_scenechange_" + std::to_string(::getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        fs::copy(RUVO_BUNDLE_DIR, m_Folder / "app", fs::copy_options::recursive);
        fs::copy(std::string(RUVO_TEST_DATA_DIR) + "/bundle_room/ruvpdata", m_Folder / "app/ruvpdata",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        st_RuvoPaths paths;
        paths.home = (m_Folder / "home").string();
        paths.applicationDirectory = (m_Folder / "app").string() + "/";
        paths.preferredLanguage = std::string();
        m_App.reset(new SceneChangeApp(paths));
        if (!m_App->setup())
            return;
        m_Scenes = cl_SceneManager::GetSingleton();
        // The chapter starts on one of the first ticks.
        for (int i = 0; i < 2000 && !Shows("room"); ++i)
            m_App->Frame();
        m_Ready = Shows("room");
    }
    ~cl_RunningGame()
    {
        m_App.reset();
        std::error_code ec;
        fs::remove_all(m_Folder, ec);
    }

    bool IsReady() const { return m_Ready; }

    // The scene is shown and the curtain is fully up.
    bool Shows(const std::string& id) const
    {
        cl_Curtain* curtain = m_Scenes ? m_Scenes->GetCurtain() : nullptr;
        return m_Scenes && m_Scenes->GetCurrentSceneName() == id && curtain && curtain->IsUp() &&
               !curtain->IsFading();
    }

    // Black at once, as at the end of the curtain's fall.
    void CurtainDown() { m_Scenes->FadeToBlack(0.0f); }

    // The change itself and the new scene's first frame: the time the player waits in the dark.
    double Change(const std::string& id)
    {
        const Clock::time_point start = Clock::now();
        m_Scenes->FadeToScene(id);
        m_App->Frame();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Lets the curtain rise.
    bool Settle(const std::string& id)
    {
        for (int i = 0; i < 2000 && !Shows(id); ++i)
            m_App->Frame();
        return Shows(id);
    }

private:
    fs::path m_Folder;
    std::unique_ptr<SceneChangeApp> m_App;
    cl_SceneManager* m_Scenes = nullptr;
    bool m_Ready = false;
};

// room -> hall -> room per iteration; the time is that of one change (the pair's half).
void BM_SceneChange(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    cl_RunningGame game;
    if (!game.IsReady()) {
        state.SkipWithError("the game did not show 'room'");
        return;
    }
    // Both scenes seen once: the first visit is measured by BM_SceneChangeFirstVisit.
    game.CurtainDown();
    game.Change("hall");
    game.Settle("hall");
    game.CurtainDown();
    game.Change("room");
    game.Settle("room");
    double toHall = 0.0, toRoom = 0.0;
    for (auto _ : state) {
        game.CurtainDown();
        const double a = game.Change("hall");
        if (!game.Settle("hall")) {
            state.SkipWithError("the hall was not shown");
            break;
        }
        game.CurtainDown();
        const double b = game.Change("room");
        if (!game.Settle("room")) {
            state.SkipWithError("the room was not shown");
            break;
        }
        toHall += a;
        toRoom += b;
        state.SetIterationTime((a + b) / 2.0);
    }
    const double n = double(state.iterations());
    state.counters["to_hall_ms"] = n > 0 ? toHall / n * 1e3 : 0.0;
    state.counters["to_room_ms"] = n > 0 ? toRoom / n * 1e3 : 0.0;
}
BENCHMARK(BM_SceneChange)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The hall's first visit after the start in the room.
void BM_SceneChangeFirstVisit(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<cl_RunningGame> game(new cl_RunningGame());
        if (!game->IsReady()) {
            state.SkipWithError("the game did not show 'room'");
            break;
        }
        game->CurtainDown();
        const double seconds = game->Change("hall");
        const bool shown = game->Settle("hall");
        game.reset();
        state.ResumeTiming();
        state.SetIterationTime(seconds);
        if (!shown)
            state.SkipWithError("the hall was not shown");
    }
}
BENCHMARK(BM_SceneChangeFirstVisit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
