// Quick save and quick load of the demo's game state. The autosave runs on the main thread, so
// each must stay well inside a frame (goal: under 5 ms on the GCC Release build). A quick save
// or autosave costs the main thread the building of its file; the flush to disk runs on the
// save writer's thread (BM_QuickSaveToDisk: both, until the file is on disk). Every save
// differs from the last (a new time stamp), so the file really is written and flushed.
// Shapes: chapter 1 and chapter 2 as they start, and chapter 1 grown by a long game (many
// script globals, the state a late save carries).
// BM_QuickSaveFirst is the first save of a process; run it alone:
//   --benchmark_filter=BM_QuickSaveFirst
#include <benchmark/benchmark.h>
#include <chrono>
#include "gamecomponents/savegames/SaveGameWorld.h"

namespace {

using save_test::SaveGameWorld;

const char* kShapes[] = {"chapter1", "chapter2", "chapter1 grown"};

void StartShape(SaveGameWorld& w, int shape)
{
    w.Saves().StartChapter(shape == 1 ? "chapter2" : "chapter1", 1);
    if (shape == 2)
        w.Run("for i = 1, 400 do _globals['flag_' .. i] = 'state ' .. i end");
}

void BM_QuickSave(benchmark::State& state)
{
    SaveGameWorld w;
    StartShape(w, int(state.range(0)));
    state.SetLabel(kShapes[state.range(0)]);
    for (auto _ : state) {
        ++w.clock.stamp;
        if (!w.Saves().QuickSave())
            state.SkipWithError("the quick save failed");
        state.PauseTiming();
        w.Saves().FinishWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickSave)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickSaveToDisk(benchmark::State& state)
{
    SaveGameWorld w;
    StartShape(w, int(state.range(0)));
    state.SetLabel(kShapes[state.range(0)]);
    for (auto _ : state) {
        ++w.clock.stamp;
        w.Saves().QuickSave();
        w.Saves().FinishWrites();
    }
    if (!w.Saves().CanQuickLoad())
        state.SkipWithError("the quick save failed");
}
BENCHMARK(BM_QuickSaveToDisk)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickLoad(benchmark::State& state)
{
    SaveGameWorld w;
    StartShape(w, int(state.range(0)));
    state.SetLabel(kShapes[state.range(0)]);
    w.Saves().QuickSave();
    w.Saves().FinishWrites();
    for (auto _ : state) {
        if (!w.Saves().QuickLoad())
            state.SkipWithError("the quick load failed");
    }
}
BENCHMARK(BM_QuickLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickSaveFirst(benchmark::State& state)
{
    SaveGameWorld w;
    StartShape(w, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.Saves().QuickSave();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_QuickSaveFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
