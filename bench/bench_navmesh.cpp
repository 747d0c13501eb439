// Navmesh queries on large generated floors: drops run every frame for every character (shadows,
// steps, examine checks), path searches on every click, builds on every scene load.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include "../tools/navmesh/NavFloorShapes.h"
#include "../tools/navmesh/NavGridMesh.h"
#include "graphics/navmesh/cl_Navmesh.h"

extern char** environ;

namespace {

const float kCell = 25.0f;
// Floors of 68 x 68 and 215 x 215 cells: 8,994 and 89,948 triangles.
const int kSmallFloor = 68;
const int kLargeFloor = 215;

// cells x cells squares of 25 units (two triangles each), gently rolling, with a scatter of
// missing cells for holes.
st_GridMesh MakeFloor(int cells)
{
    st_GridMesh grid;
    AppendGrid(
        grid, cells, cells, kCell, 0.0f, 0.0f, [](int x, int z) { return (x * 131 + z * 71) % 37 != 0; },
        [](float x, float z) { return 15.0f * std::sin(x / 300.0f) * std::cos(z / 250.0f); });
    return grid;
}

std::vector<Ogre::Vector3> Positions(const st_GridMesh& grid)
{
    std::vector<Ogre::Vector3> positions;
    for (size_t i = 0; i < grid.VertexCount(); ++i)
        positions.emplace_back(grid.positions[3 * i], grid.positions[3 * i + 1], grid.positions[3 * i + 2]);
    return positions;
}

void Build(cl_Navmesh& nav, const std::vector<Ogre::Vector3>& positions, const std::vector<uint32_t>& indices)
{
    nav.BuildFromArrays(positions, indices, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                        Ogre::Vector3::UNIT_SCALE, 0);
}

cl_Navmesh& LargeNavmesh(int cells)
{
    static std::map<int, std::unique_ptr<cl_Navmesh>> built;
    auto& nav = built[cells];
    if (!nav) {
        nav.reset(new cl_Navmesh());
        st_GridMesh grid = MakeFloor(cells);
        Build(*nav, Positions(grid), grid.indices);
    }
    return *nav;
}

std::vector<Ogre::Vector3> RandomPoints(int cells, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, cells * kCell);
    std::vector<Ogre::Vector3> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(u(rng), 100.0f, u(rng));
    return points;
}

// ---- Builds ----

// A build in a fresh process pays for what later builds find ready: code paged in, symbols
// bound, the heap grown. A benchmark process has already run other benchmarks (and other
// builds), so every timed run of the first build starts this program anew with only the child
// below selected; the child builds once and hands back its time through a file.
const char* const kBuildChildEnv = "RUVO_NAVMESH_BUILD_CHILD";  // "<cells> <result file>"

void BM_NavmeshBuildChild(benchmark::State& state, int cells, const std::string& resultFile)
{
    st_GridMesh grid = MakeFloor(cells);
    std::vector<Ogre::Vector3> positions = Positions(grid);
    double seconds = 0.0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        {
            cl_Navmesh nav;
            Build(nav, positions, grid.indices);
            benchmark::DoNotOptimize(nav.GetEdges().data());
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    std::ofstream(resultFile) << seconds << "\n";
}

[[maybe_unused]] const bool kBuildChildRegistered = [] {
    const char* request = std::getenv(kBuildChildEnv);
    int cells = 0;
    char file[512] = {};
    if (!request || std::sscanf(request, "%d %511s", &cells, file) != 2)
        return false;
    std::string resultFile(file);
    benchmark::RegisterBenchmark("NavmeshBuildChild", [cells, resultFile](benchmark::State& state) {
        BM_NavmeshBuildChild(state, cells, resultFile);
    })->Iterations(1);
    return true;
}();

// Runs this program as a build child; the child's build time in seconds, or a negative value.
double RunBuildChild(int cells, const std::string& resultFile)
{
    std::remove(resultFile.c_str());
    const std::string prefix = std::string(kBuildChildEnv) + "=";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0)
            env.emplace_back(*e);
    }
    env.push_back(prefix + std::to_string(cells) + " " + resultFile);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filter = "--benchmark_filter=^NavmeshBuildChild/";
    char* argv[] = {&exe[0], &filter[0], nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1.0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    double seconds = -1.0;
    std::ifstream in(resultFile);
    if (!(in >> seconds))
        return -1.0;
    return seconds;
}

// The first navmesh build of a process (a scene load right after start-up).
void BM_NavmeshBuildFirstInProcess(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    const std::string resultFile =
        "/tmp/ruvo_navmesh_build_" + std::to_string(getpid()) + "_" + std::to_string(cells) + ".txt";
    for (auto _ : state) {
        double seconds = RunBuildChild(cells, resultFile);
        if (seconds < 0.0) {
            state.SkipWithError("the build child failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::remove(resultFile.c_str());
    state.counters["triangles"] = static_cast<double>(LargeNavmesh(cells).GetTriangles().size());
}
BENCHMARK(BM_NavmeshBuildFirstInProcess)
    ->Arg(kSmallFloor)
    ->Arg(kLargeFloor)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Later builds in the same process: one untimed build first, so none of the timed ones is the first.
void BM_NavmeshBuildLaterInProcess(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    st_GridMesh grid = MakeFloor(cells);
    std::vector<Ogre::Vector3> positions = Positions(grid);
    {
        cl_Navmesh warm;
        Build(warm, positions, grid.indices);
    }
    for (auto _ : state) {
        cl_Navmesh nav;
        Build(nav, positions, grid.indices);
        benchmark::DoNotOptimize(nav.GetEdges().data());
    }
    state.counters["triangles"] = static_cast<double>(grid.indices.size() / 3);
}
BENCHMARK(BM_NavmeshBuildLaterInProcess)->Arg(kSmallFloor)->Arg(kLargeFloor)->Unit(benchmark::kMillisecond);

// ---- Drops ----

void BM_NavmeshDrop(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    cl_Navmesh& nav = LargeNavmesh(cells);
    std::vector<Ogre::Vector3> points = RandomPoints(cells, 1024, 1);
    size_t i = 0;
    for (auto _ : state) {
        st_NavmeshHit hit = nav.Drop(points[i++ & 1023], Ogre::Vector3::NEGATIVE_UNIT_Y);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["triangles"] = static_cast<double>(nav.GetTriangles().size());
}
BENCHMARK(BM_NavmeshDrop)->Arg(kSmallFloor)->Arg(kLargeFloor);

void BM_NavmeshForceDrop(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    cl_Navmesh& nav = LargeNavmesh(cells);
    std::vector<Ogre::Vector3> points = RandomPoints(cells, 1024, 2);
    size_t i = 0;
    for (auto _ : state) {
        st_NavmeshForcedHit hit = nav.ForceDrop(points[i++ & 1023], Ogre::Vector3::NEGATIVE_UNIT_Y);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_NavmeshForceDrop)->Arg(kSmallFloor)->Arg(kLargeFloor);

// Off the floor: every triangle's plane is met outside it, the worst case of the forced drop.
void BM_NavmeshForceDropBesideTheFloor(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    cl_Navmesh& nav = LargeNavmesh(cells);
    for (auto _ : state) {
        st_NavmeshForcedHit hit = nav.ForceDrop(Ogre::Vector3(-500.0f, 100.0f, cells * kCell / 2),
                                                Ogre::Vector3::NEGATIVE_UNIT_Y);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_NavmeshForceDropBesideTheFloor)->Arg(kSmallFloor)->Arg(kLargeFloor);

void BM_NavmeshIsExaminableFrom(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    cl_Navmesh& nav = LargeNavmesh(cells);
    std::vector<Ogre::Vector3> points = RandomPoints(cells, 1024, 3);
    size_t i = 0;
    for (auto _ : state) {
        bool ok = nav.IsExaminableFrom(points[i & 1023], points[(i + 1) & 1023], "none");
        ++i;
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_NavmeshIsExaminableFrom)->Arg(kLargeFloor);

// ---- Path search ----

// Walks of one length on a square floor of that side: percent 100 runs corner to corner (both
// diagonals, both ways); a smaller percent is a walk whose box spans that share of each side (10:
// a tenth of each side, so 1% of the floor), from spread-out starts.
std::vector<std::pair<Ogre::Vector3, Ogre::Vector3>> Walks(float side, int percent)
{
    const float lo = 10.0f, hi = side - 10.0f;
    std::vector<std::pair<Ogre::Vector3, Ogre::Vector3>> walks;
    if (percent >= 100) {
        Ogre::Vector3 a(lo, 100, lo), b(hi, 100, hi), c(lo, 100, hi), d(hi, 100, lo);
        walks = {{a, b}, {b, a}, {c, d}, {d, c}};
        return walks;
    }
    const float span = side * percent / 100.0f;
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(lo, hi - span);
    for (int i = 0; i < 16; ++i) {
        Ogre::Vector3 start(u(rng), 100, u(rng));
        Ogre::Vector3 end = start + Ogre::Vector3(span, 0, span);
        if (i % 2)
            std::swap(start.x, end.x);  // both diagonal directions
        walks.emplace_back(start, end);
    }
    return walks;
}

template <bool Flood>
void FindPaths(benchmark::State& state, cl_Navmesh& nav, float side, int percent)
{
    const auto walks = Walks(side, percent);
    std::list<PathNode> path;
    auto find = [&](const std::pair<Ogre::Vector3, Ogre::Vector3>& walk) {
        if (Flood)
            nav.FindPathByFlood(walk.first, walk.second, path);
        else
            nav.FindPath(walk.first, walk.second, path);
    };
    size_t i = 0, points = 0;
    for (auto _ : state) {
        find(walks[i++ % walks.size()]);
        points += path.size();
        benchmark::DoNotOptimize(path.size());
    }
    // How much of the mesh a search touches, outside the timed part.
    size_t reached = 0;
    for (const auto& walk : walks) {
        find(walk);
        for (const NavFloodNode& n : nav.GetFloodScratch())
            reached += n.cost >= 0.0f ? 1 : 0;
    }
    state.counters["edges_reached"] = static_cast<double>(reached) / walks.size();
    state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = static_cast<double>(nav.GetTriangles().size());
}

// A click: corner to corner across the floor, and a short walk.
void BM_NavmeshFindPath(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    FindPaths<false>(state, LargeNavmesh(cells), cells * kCell, static_cast<int>(state.range(1)));
}
// The same walks by flooding the whole mesh, as every search did before.
void BM_NavmeshFindPathByFlood(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    FindPaths<true>(state, LargeNavmesh(cells), cells * kCell, static_cast<int>(state.range(1)));
}
#define NAVMESH_PATH_ROWS                          \
    ArgNames({"cells", "percent"})                 \
        ->Args({kSmallFloor, 100})                 \
        ->Args({kLargeFloor, 100})                 \
        ->Args({kSmallFloor, 10})                  \
        ->Args({kLargeFloor, 10})                  \
        ->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_NavmeshFindPath)->NAVMESH_PATH_ROWS;
BENCHMARK(BM_NavmeshFindPathByFlood)->NAVMESH_PATH_ROWS;

// ---- Path search on flat floors of other shapes ----

// The floor of that shape with about that many triangles, built once.
struct st_ShapedFloor {
    cl_Navmesh nav;
    float side = 0.0f;
};

st_ShapedFloor& ShapedFloor(en_FloorShape shape, int triangles)
{
    static std::map<std::pair<int, int>, std::unique_ptr<st_ShapedFloor>> built;
    auto& floor = built[std::make_pair(static_cast<int>(shape), triangles)];
    if (!floor) {
        floor.reset(new st_ShapedFloor());
        const st_CellFloor cells = MakeFloorShape(shape, FloorShapeSizeFor(shape, static_cast<size_t>(triangles)));
        st_GridMesh grid;
        AppendCellFloor(grid, cells, kCell);
        Build(floor->nav, Positions(grid), grid.indices);
        floor->side = cells.side * kCell;
    }
    return *floor;
}

template <bool Flood>
void FindPathsOnShape(benchmark::State& state)
{
    const auto shape = static_cast<en_FloorShape>(state.range(0));
    st_ShapedFloor& floor = ShapedFloor(shape, static_cast<int>(state.range(1)));
    state.SetLabel(FloorShapeName(shape));
    FindPaths<Flood>(state, floor.nav, floor.side, static_cast<int>(state.range(2)));
}

// Goals, corner to corner: 100 us at 9,000 triangles, 1 ms at 90,000, on every shape.
void BM_NavmeshFindPathOnShape(benchmark::State& state)
{
    FindPathsOnShape<false>(state);
}
void BM_NavmeshFindPathOnShapeByFlood(benchmark::State& state)
{
    FindPathsOnShape<true>(state);
}
void ShapeRows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"shape", "triangles", "percent"});
    for (en_FloorShape shape : {FLOOR_HOLES_IN_ROWS, FLOOR_MAZE, FLOOR_ROOMS, FLOOR_DETOUR}) {
        for (int percent : {100, 10}) {
            for (int triangles : {9000, 90000})
                b->Args({shape, triangles, percent});
        }
    }
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_NavmeshFindPathOnShape)->Apply(ShapeRows);
BENCHMARK(BM_NavmeshFindPathOnShapeByFlood)->Apply(ShapeRows);

}  // namespace
