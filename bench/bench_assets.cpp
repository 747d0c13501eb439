// Chapter loading reads thousands of small asset files on the main thread;
// events reach asset logics on every click and every script step.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "assets/cl_Asset.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_AssetPool.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_TextAsset.h"
#include "common/Argument.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_SCXMLImporter.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// Creates bare assets and ignores their XML element on update, so the load benchmark measures the
// base pool's file reading and bookkeeping without the cost of any specialised asset type.
class cl_PlainPool : public cl_AssetPool {
public:
    using cl_AssetPool::cl_AssetPool;
    cl_Asset* CreateAsset(TiXmlElement*) override { return new cl_Asset(); }
    void UpdateAsset(cl_Asset*, TiXmlElement*) override {}
};

// A chapter folder of 10 pools with 500 assets each: 450 in 45 asset files
// of 10 assets, 50 in the pool file.
class cl_GeneratedChapter {
public:
    static const int kPools = 10;

    cl_GeneratedChapter()
    {
        m_Root = (std::filesystem::temp_directory_path() / ("ruvo_bench_assets_" + std::to_string(getpid()))).string();
        // Clears what an earlier run with the same process id may have left, since stray files
        // would add to the assets loaded.
        std::filesystem::remove_all(m_Root);
        // The id runs on across pools, which keeps every asset id distinct: each pool uses 500
        // numbers, so the first asset of pool3 is "pool3_1500".
        int id = 0;
        for (int p = 0; p < kPools; ++p) {
            const std::string pool = PoolName(p);
            std::filesystem::create_directories(m_Root + "/" + pool + "/sub");
            for (int f = 0; f < 45; ++f) {
                // Every third file goes into the sub folder: files 0, 3, ... 42, which is 15 of
                // the 45, while the other 30 lie directly in the pool's folder. The load therefore
                // has to descend into subfolders to reach all the assets.
                std::ofstream file(m_Root + "/" + pool + (f % 3 ? "/" : "/sub/") + std::to_string(f) + ".xml");
                file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
                // The ten assets stand side by side without an enclosing element, unlike the pool
                // file below, which wraps its assets in one assetpool element.
                for (int a = 0; a < 10; ++a)
                    file << Asset(pool, id++);
            }
            // Shares the pool folder's name plus ".xml" and lies beside that folder. Both streams
            // close at the end of their loop bodies, so everything is on disk before the
            // constructor returns.
            std::ofstream packed(m_Root + "/" + pool + ".xml");
            packed << "<assetpool>\n";
            for (int a = 0; a < 50; ++a)
                packed << Asset(pool, id++);
            packed << "</assetpool>\n";
        }
    }
    ~cl_GeneratedChapter() { std::filesystem::remove_all(m_Root); }

    std::string Folder() const { return m_Root + "/"; }
    static std::string PoolName(int p) { return "pool" + std::to_string(p); }

private:
    static std::string Asset(const std::string& pool, int id)
    {
        return "  <asset id=\"" + pool + "_" + std::to_string(id) + "\" name=\"Asset " + std::to_string(id) +
               "\">\n    <tags>bench generated</tags>\n    <content>Some text of the asset.</content>\n  </asset>\n";
    }
    std::string m_Root;
};

// The folder is generated before the loop and is not timed. Each round builds its pools anew, so
// no round finds assets from the one before, and the time includes destroying the pools.
void BM_LoadChapterAssetsFromDisk(benchmark::State& state)
{
    cl_GeneratedChapter chapter;
    size_t loaded = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<cl_PlainPool>> pools;
        for (int p = 0; p < cl_GeneratedChapter::kPools; ++p) {
            pools.push_back(std::make_unique<cl_PlainPool>(cl_GeneratedChapter::PoolName(p)));
            pools.back()->LoadAssets(chapter.Folder());
        }
        // Reset in each round so that the counter reports one load rather than the sum of all
        // rounds; with everything read it is 10 * 500 = 5000.
        loaded = 0;
        for (const auto& pool : pools)
            loaded += pool->GetAssetCount();
    }
    state.counters["assets"] = static_cast<double>(loaded);
}
BENCHMARK(BM_LoadChapterAssetsFromDisk)->Unit(benchmark::kMillisecond);

// Each "ping" takes one transition guarded by one Lua condition.
const char* kPingChart = R"(<scxml initialstate="A">
  <state id="A"><transition event="ping" cond="eventdata ~= 'stop'" target="B"/></state>
  <state id="B"><transition event="ping" cond="eventdata ~= 'stop'" target="A"/></state>
</scxml>)";

// The event data is "go", so the condition eventdata ~= 'stop' holds each time and the logic swaps
// between A and B. Every Send thus costs one condition and one transition.
void BM_SendWithOneLuaCondition(benchmark::State& state)
{
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    cl_GameState gameState;
    // An empty element is enough here: the logic needs a game state to be bound to, but the chart
    // uses nothing from it.
    TiXmlElement root("gamestate");
    gameState.LoadGameState(&root);

    TiXmlDocument document;
    ParseXml(document, kPingChart, "bench_assets.cpp");
    cl_AssetLogic logic(cl_SCXMLImporter::ParseStateChart(document.RootElement(), "ping"), "items_bench");
    // The logic gets its game state before Start, so it is already bound when it enters its first
    // state.
    logic.NotifyNewGamestate(&gameState);
    logic.Start();

    cl_Argument data;
    data.SetString("go");
    const std::string event = "ping";
    for (auto _ : state)
        logic.Send(event, &data);
    // Checked after the timing: a logic that is in neither state no longer takes transitions, and
    // its times would look better than the real cost.
    if (!logic.InState("A") && !logic.InState("B"))
        state.SkipWithError("the logic lost its state");
}
BENCHMARK(BM_SendWithOneLuaCondition)->Unit(benchmark::kMicrosecond);

// The demo's chapter as the bundle carries it: every pool cleared and read again from the
// chapter and common folders (the pool manager serves the game state itself), then a new
// game started from the chapter's game state (logics bound, started and sent "game.Started").
void LoadDemoChapter(benchmark::State& state, const char* chapter)
{
    const std::string root = std::string(RUVO_SOURCE_DIR) + "/data/ruvpdata/";
    const std::string chapterFolder = root + chapter + "/";
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    cl_GameState gameState;
    cl_PoolManager pools;
    gameState.LoadChapter(root + "common/", chapterFolder, nullptr);
    TiXmlDocument start;
    // Parsed once before the loop, so every round starts its new game from the same document and
    // this parse is not timed.
    if (!ParseXmlFile(start, chapterFolder + "gamestate.xml")) {
        state.SkipWithError("the chapter has no game state");
        return;
    }
    for (auto _ : state) {
        pools.LoadChapter(root + "common/", chapterFolder, nullptr);
        gameState.LoadGameState(start.RootElement());
    }
}

void BM_LoadDemoChapter1(benchmark::State& state) { LoadDemoChapter(state, "chapter1"); }
BENCHMARK(BM_LoadDemoChapter1)->Unit(benchmark::kMillisecond);

void BM_LoadDemoChapter2(benchmark::State& state) { LoadDemoChapter(state, "chapter2"); }
BENCHMARK(BM_LoadDemoChapter2)->Unit(benchmark::kMillisecond);

}  // namespace
