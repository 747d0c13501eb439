// Navmesh queries on a large generated floor: drops run every frame for every character (shadows,
// steps, examine checks), path searches on every click.
#include <cmath>
#include <random>
#include <benchmark/benchmark.h>
#include "../tools/navmesh/NavGridMesh.h"
#include "graphics/navmesh/cl_Navmesh.h"

namespace {

const float kCell = 25.0f;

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

void Build(cl_Navmesh& nav, const st_GridMesh& grid)
{
    std::vector<Ogre::Vector3> positions;
    for (size_t i = 0; i < grid.VertexCount(); ++i)
        positions.emplace_back(grid.positions[3 * i], grid.positions[3 * i + 1], grid.positions[3 * i + 2]);
    nav.BuildFromArrays(positions, grid.indices, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                        Ogre::Vector3::UNIT_SCALE, 0);
}

cl_Navmesh& LargeNavmesh(int cells)
{
    static std::map<int, std::unique_ptr<cl_Navmesh>> built;
    auto& nav = built[cells];
    if (!nav) {
        nav.reset(new cl_Navmesh());
        Build(*nav, MakeFloor(cells));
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

void BM_NavmeshBuild(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    st_GridMesh grid = MakeFloor(cells);
    for (auto _ : state) {
        cl_Navmesh nav;
        Build(nav, grid);
        benchmark::DoNotOptimize(nav.GetEdges().data());
    }
    state.counters["triangles"] = static_cast<double>(grid.indices.size() / 3);
}
BENCHMARK(BM_NavmeshBuild)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_NavmeshDrop)->Arg(100)->Arg(300);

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
BENCHMARK(BM_NavmeshForceDrop)->Arg(100)->Arg(300);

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
BENCHMARK(BM_NavmeshForceDropBesideTheFloor)->Arg(100)->Arg(300);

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
BENCHMARK(BM_NavmeshIsExaminableFrom)->Arg(300);

// A click: corner to corner across the whole floor, and a short walk.
void BM_NavmeshFindPath(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    const float span = static_cast<float>(state.range(1)) / 100.0f * cells * kCell;
    cl_Navmesh& nav = LargeNavmesh(cells);
    std::list<PathNode> path;
    const Ogre::Vector3 start(10.0f, 100.0f, 12.0f);
    const Ogre::Vector3 end(start.x + span * 0.97f, 100.0f, start.z + span * 0.93f);
    for (auto _ : state) {
        nav.FindPath(start, end, path);
        benchmark::DoNotOptimize(path.size());
    }
    state.counters["points"] = static_cast<double>(path.size());
    state.counters["edges"] = static_cast<double>(nav.GetEdges().size());
}
BENCHMARK(BM_NavmeshFindPath)->Args({100, 10})->Args({100, 100})->Args({300, 100})->Unit(benchmark::kMillisecond);

}  // namespace
