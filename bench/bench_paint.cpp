// The painting game on the demo's canvas (1024 x 1024 render textures, the demo's brush, colour
// and canvas materials from the bundle), rendered with the GL render system (software GL under
// xvfb-run; skipped without an X display):
// - BM_PaintStroke: one stroke as the mouse makes it, paint (the stamp added, the live layer
//   reprinted: every pending stroke and the colour) with the commit of the eleventh pending
//   stroke (background and live layer printed into the buffer, copied into the background)
//   where it falls: a drag across the canvas, one stroke an iteration;
// - BM_PaintCheckResult: the judging of the committed painting, the buffer and the solution
//   read back and compared;
// - BM_PaintScore: the comparison alone, over two pictures in memory.
// Times: the manual time is the wall time until GL has finished (glFinish). The first stroke
// and the first judging of the process (shaders, buffers and the solution's upload made) are
// benchmarks of their own; run them in a process apart:
// --benchmark_filter=BM_Paint.*FirstInProcess
#include <chrono>
#include <dlfcn.h>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include "minigames/paint/PaintRules.h"
#include "support/PaintGLWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

struct st_PaintBench {
    st_PaintBench() : world(true), game(world.scene)
    {
        TiXmlDocument doc;
        doc.Parse("<minigame><accuracy>0.9</accuracy><brush>0.12</brush></minigame>");
        game.FromXml(doc.RootElement());
        game.Start("mg_paint", nullptr);
        void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
        finish = gl ? reinterpret_cast<void (*)()>(dlsym(gl, "glFinish")) : nullptr;
    }
    ~st_PaintBench() { game.Abort(); }
    void Finish()
    {
        if (finish)
            finish();
    }

    st_PaintGLWorld world;
    cl_GLPaint game;
    void (*finish)() = nullptr;
    float u = 0.0f;
};

st_PaintBench* Bench()
{
    if (!GLTestWorld::HasDisplay())
        return nullptr;
    static st_PaintBench bench;
    return bench.game.IsReady() ? &bench : nullptr;
}

void Stroke(benchmark::State& state)
{
    st_PaintBench* bench = Bench();
    if (!bench) {
        state.SkipWithError("no X display or no paint data in the bundle");
        return;
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        bench->game.paint(Ogre::Vector2(bench->u, 0.5f));
        bench->Finish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        bench->u = bench->u >= 1.0f ? 0.0f : bench->u + 0.01f;
    }
}

void Judge(benchmark::State& state)
{
    st_PaintBench* bench = Bench();
    if (!bench) {
        state.SkipWithError("no X display or no paint data in the bundle");
        return;
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(bench->game.checkResult());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void BM_PaintStrokeFirstInProcess(benchmark::State& state)
{
    Stroke(state);
}
BENCHMARK(BM_PaintStrokeFirstInProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PaintCheckResultFirstInProcess(benchmark::State& state)
{
    Judge(state);
}
BENCHMARK(BM_PaintCheckResultFirstInProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PaintStroke(benchmark::State& state)
{
    Stroke(state);
}
BENCHMARK(BM_PaintStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PaintCheckResult(benchmark::State& state)
{
    Judge(state);
}
BENCHMARK(BM_PaintCheckResult)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PaintScore(benchmark::State& state)
{
    const int size = cl_MGPaint::kTextureSize;
    std::vector<std::uint32_t> painting(size_t(size) * size_t(size), 0xffe8e0c8u);
    std::vector<std::uint32_t> solution(painting);
    for (size_t i = 0; i < solution.size(); i += 3)
        solution[i] = 0xffc82828u;
    for (auto _ : state)
        benchmark::DoNotOptimize(PaintRules::ScorePainting(painting.data(), solution.data(), size, size, size));
}
BENCHMARK(BM_PaintScore)->Unit(benchmark::kMillisecond);

}  // namespace
