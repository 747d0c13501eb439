// The game clock's per-frame dispatch: what one registered listener costs each frame.
// Goal: at most 5 ns per listener, whatever the length of the group names.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>
#include "common/GameTime.h"

namespace {

class BenchClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
};

class SummingListener : public IGameTimeListener {
public:
    void Update(float dt) override { total += dt; }
    float total = 0.0f;
};

// The groups the program configures; the long form makes every name longer than 15 characters,
// past the short-string buffer of std::string.
const char* const kGroups[] = {"default", "gui", "fx", "gamecomponents", "minigame", "sound", "sequences"};

void RunDispatch(benchmark::State& state, bool longNames)
{
    const int count = static_cast<int>(state.range(0));
    BenchClock clock;
    std::vector<std::string> names;
    for (const char* group : kGroups)
        names.push_back(longNames ? std::string(group) + "-with-a-long-name" : std::string(group));
    clock.SetTimeMaxCap(names[0], 1.0f);
    clock.SetTimeMaxCap(names[1], 0.1f);
    clock.SetTimeMaxCap(names[2], 0.2f);
    clock.SetTimeFlow(names[5], 0.5f);
    std::vector<std::unique_ptr<SummingListener>> listeners;
    for (int i = 0; i < count; ++i) {
        listeners.emplace_back(new SummingListener);
        clock.RegisterListener(listeners.back().get(), names[i % names.size()], i % 3);
    }
    for (auto _ : state)
        clock.TriggerUpdates(0.016f);
    benchmark::DoNotOptimize(listeners.front()->total);
    state.counters["per_listener"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ClockDispatch(benchmark::State& state) { RunDispatch(state, false); }
BENCHMARK(BM_ClockDispatch)->Arg(16)->Arg(256);

void BM_ClockDispatchLongGroupNames(benchmark::State& state) { RunDispatch(state, true); }
BENCHMARK(BM_ClockDispatchLongGroupNames)->Arg(16)->Arg(256);

} // namespace
