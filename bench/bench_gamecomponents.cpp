// Cost of the hub's click routing, per click, on the paths a player takes every few frames.
// Goal: under 2 µs (with the sequence player's tick, see bench_sequenceplayer.cpp).
#include <benchmark/benchmark.h>
#include <chrono>
#include "gamecomponents/hub/HubTestSupport.h"

namespace {

using hub_test::HubWorld;

// The hub in a small chapter; the player controls a character without a logic, so the routing
// itself is measured and not a state chart's script.
struct st_ClickWorld {
    st_ClickWorld()
    {
        w.world.state.SetCurrentCharacterId("char_nobody");
        w.world.log.DisableLog(~0);
    }
    HubWorld w;
};

int g_Clicks = 0;

// The first click of the process on an item: its interaction sequence is queued and started.
// Run it alone (--benchmark_filter=FirstInProcess): later ones find warm caches.
void BM_ClickFirstInProcess(benchmark::State& state)
{
    if (g_Clicks++ != 0) {
        state.SkipWithError("not the first click of the process; run this benchmark alone");
        return;
    }
    st_ClickWorld world;
    world.w.hub.SetMouseOverItem(world.w.Item("items_lamp"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.w.hub.Click();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (world.w.Queue(-1) != "seq_lamp_look* ")
        state.SkipWithError("the lamp's interaction does not run");
}
BENCHMARK(BM_ClickFirstInProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// Nothing under the mouse: the click goes on to the scene.
void BM_ClickOnNothing(benchmark::State& state)
{
    st_ClickWorld world;
    ++g_Clicks;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.w.hub.Click());
}
BENCHMARK(BM_ClickOnNothing);

// Clicking again on the item whose interaction runs: the abort mark is set and cleared, the
// sequence goes on.
void BM_ClickOnItemWhoseInteractionRuns(benchmark::State& state)
{
    st_ClickWorld world;
    world.w.hub.SetMouseOverItem(world.w.Item("items_lamp"));
    world.w.hub.Click();
    ++g_Clicks;
    if (world.w.Queue(-1) != "seq_lamp_look* ")
        state.SkipWithError("the lamp's interaction does not run");
    for (auto _ : state)
        benchmark::DoNotOptimize(world.w.hub.Click());
    if (world.w.Queue(-1) != "seq_lamp_look* ")
        state.SkipWithError("the lamp's interaction was replaced");
}
BENCHMARK(BM_ClickOnItemWhoseInteractionRuns);

} // namespace
