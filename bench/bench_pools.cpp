// Pool-manager hot paths: finding an asset by id across the ten pools, and one
// game-clock tick that delivers a thousand delayed events to asset logics.
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "assets/cl_Asset.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_AssetPool.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_SCXMLImporter.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// 1,000 run-time assets in each of the ten pools, named "<pool>_<n>" like the game data.
std::vector<std::string> FillPools(cl_PoolManager& pools, int perPool)
{
    std::vector<std::string> ids;
    for (cl_AssetPool* pool : pools.GetPools()) {
        for (int i = 0; i < perPool; ++i) {
            const std::string id = pool->GetName() + "_" + std::to_string(i);
            // An id is kept only if the pool returned an asset for it, so the list can be shorter
            // than pools times perPool.
            if (pool->CreateTempAsset(id))
                ids.push_back(id);
        }
    }
    return ids;
}

// Looks up every created id in turn, so the time is an average over all pools rather than the cost
// of one of them.
void BM_GetAssetAcrossTenPools(benchmark::State& state)
{
    cl_PoolManager pools;
    std::vector<std::string> ids = FillPools(pools, 1000);
    // Shuffling keeps successive lookups from walking one pool after another; the fixed seed gives
    // the same order in each run.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pools.GetAsset(ids[next]));
        // Wraps by comparison, which keeps a division out of the timed loop.
        if (++next == ids.size())
            next = 0;
    }
    state.counters["assets"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_GetAssetAcrossTenPools);

// The slowest hit: scenes are searched last.
void BM_GetAssetLastPool(benchmark::State& state)
{
    cl_PoolManager pools;
    FillPools(pools, 1000);
    // Within the 0 to 999 that FillPools numbers, so 517 exists in a pool named "scenes".
    const std::string id = "scenes_517";
    for (auto _ : state)
        benchmark::DoNotOptimize(pools.GetAsset(id));
}
BENCHMARK(BM_GetAssetLastPool);

void BM_GetAssetMiss(benchmark::State& state)
{
    cl_PoolManager pools;
    FillPools(pools, 1000);
    // FillPools ends its ids in a number, so this one matches no asset it made.
    const std::string id = "items_missing";
    for (auto _ : state)
        benchmark::DoNotOptimize(pools.GetAsset(id));
}
BENCHMARK(BM_GetAssetMiss);

// Two states that swap on "tick", so a chart has a transition to take whichever state it is in.
const char* kChart = R"(<scxml initialstate="idle">
  <state id="idle"><transition event="tick" target="busy"/></state>
  <state id="busy"><transition event="tick" target="idle"/></state>
</scxml>)";

// One tick delivering 1,000 due events spread over 100 logics with state charts.
void BM_DeliverThousandDelayedEvents(benchmark::State& state)
{
    // Locals are destroyed in reverse order: the pools go first, while the script, chart and game
    // state objects still exist.
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    cl_GameState gameState;
    cl_PoolManager pools;
    std::vector<std::string> receivers;
    for (int i = 0; i < 100; ++i) {
        const std::string id = "tasks_" + std::to_string(i);
        cl_Asset* asset = pools.GetPools()[9]->CreateTempAsset(id);
        TiXmlDocument doc;
        ParseXml(doc, kChart, "bench_pools.cpp");
        asset->SetLogic(new cl_AssetLogic(cl_SCXMLImporter::ParseStateChart(doc.FirstChildElement("scxml")), id));
        receivers.push_back(id);
    }
    TiXmlElement root("gamestate");
    gameState.LoadGameState(&root);

    cl_Argument data;
    data.SetString("payload");
    for (auto _ : state) {
        // Queueing is left out of the time. Receiver 7 gets events 7, 107, up to 907: ten per
        // logic, an even number that brings its chart back to idle.
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            pools.SendToAsset(receivers[i % receivers.size()], "tick", data, 0.5f);
        state.ResumeTiming();
        // The step of 1.0 exceeds the delay of 0.5, so one call makes the whole batch due and
        // leaves none for the next iteration.
        pools.Update(1.0f);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DeliverThousandDelayedEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
