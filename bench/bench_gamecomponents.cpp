// Cost of the hub's click routing, per click, on the paths a player takes every few frames.
// Goal: under 2 µs (with the sequence player's tick, see bench_sequenceplayer.cpp).
#include <benchmark/benchmark.h>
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

// Nothing under the mouse: the click goes on to the scene.
void BM_ClickOnNothing(benchmark::State& state)
{
    st_ClickWorld world;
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
    if (world.w.Queue(-1) != "seq_lamp_look* ")
        state.SkipWithError("the lamp's interaction does not run");
    for (auto _ : state)
        benchmark::DoNotOptimize(world.w.hub.Click());
    if (world.w.Queue(-1) != "seq_lamp_look* ")
        state.SkipWithError("the lamp's interaction was replaced");
}
BENCHMARK(BM_ClickOnItemWhoseInteractionRuns);

} // namespace
