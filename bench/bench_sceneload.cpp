// Loading and unloading the demo's "room" through the scene loader, as a scene switch does, on a
// GL scene (software GL under xvfb-run; skipped without an X display). Only the load is timed;
// each load is followed by one rendered frame and the unload (their times are counters).
// Counters tell whether anything piles up from load to load: OGRE's textures, materials,
// meshes, scene nodes and entities left after each unload, and the process's resident memory.
// The first load of the process (meshes, pictures, shaders read for the first time) is a
// benchmark of its own; run it in a process apart: --benchmark_filter=BM_SceneLoadRoomFirst
// Every load is listed on stderr with its counts.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <malloc.h>
#include <unistd.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreTextureManager.h>
#include "graphics/scene/DemoRoomWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_RoomLoads = 0;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Resident memory after the allocator gave back what it could: what the process still holds.
double ResidentKb()
{
    ::malloc_trim(0);
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0.0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

double Resources(Ogre::ResourceManager& manager)
{
    double n = 0;
    for (auto it = manager.getResourceIterator(); it.hasMoreElements(); it.moveNext())
        ++n;
    return n;
}

// What OGRE holds at one moment.
struct st_Counts {
    double textures = 0, materials = 0, meshes = 0, nodes = 0, entities = 0, rssKb = 0;

    static st_Counts Now(Ogre::SceneManager* scene)
    {
        st_Counts counts;
        counts.textures = Resources(Ogre::TextureManager::getSingleton());
        counts.materials = Resources(Ogre::MaterialManager::getSingleton());
        counts.meshes = Resources(Ogre::MeshManager::getSingleton());
        std::function<double(Ogre::Node*)> count = [&](Ogre::Node* node) {
            double n = 1;
            for (Ogre::Node* child : node->getChildren())
                n += count(child);
            return n;
        };
        counts.nodes = count(scene->getRootSceneNode());
        counts.entities = double(scene->getMovableObjects("Entity").size());
        counts.rssKb = ResidentKb();
        return counts;
    }
};

// A quiet OGRE log and the room, ready to load.
class cl_RoomBench {
public:
    cl_RoomBench()
    {
        m_Logs.reset(new Ogre::LogManager());
        m_Logs->createLog("bench_sceneload.log", true, false, true);
        m_World.reset(new demo_room::DemoRoomWorld(320, 240));
    }
    ~cl_RoomBench()
    {
        m_World.reset();
        m_Logs.reset();
    }
    bool Ready() const { return m_World->Ready(); }

    // One visit: the load (timed), one frame and the unload.
    struct st_Visit {
        double loadMs = 0, frameMs = 0, unloadMs = 0;
        st_Counts loaded, after;
    };
    st_Visit Visit()
    {
        st_Visit visit;
        Clock::time_point start = Clock::now();
        m_World->Load();
        visit.loadMs = Milliseconds(start);
        ++g_RoomLoads;
        start = Clock::now();
        m_World->Frame();
        visit.frameMs = Milliseconds(start);
        visit.loaded = st_Counts::Now(m_World->OgreScene());
        start = Clock::now();
        m_World->Unload();
        visit.unloadMs = Milliseconds(start);
        visit.after = st_Counts::Now(m_World->OgreScene());
        return visit;
    }

private:
    std::unique_ptr<Ogre::LogManager> m_Logs;
    std::unique_ptr<demo_room::DemoRoomWorld> m_World;
};

void Report(benchmark::State& state, const cl_RoomBench::st_Visit& visit, const std::string& prefix)
{
    state.counters[prefix + "frame_ms"] = visit.frameMs;
    state.counters[prefix + "unload_ms"] = visit.unloadMs;
    state.counters[prefix + "textures"] = visit.after.textures;
    state.counters[prefix + "materials"] = visit.after.materials;
    state.counters[prefix + "meshes"] = visit.after.meshes;
    state.counters[prefix + "nodes"] = visit.after.nodes;
    state.counters[prefix + "entities"] = visit.after.entities;
    state.counters[prefix + "rss_kb"] = visit.after.rssKb;
}

void PrintVisit(int number, const cl_RoomBench::st_Visit& v)
{
    std::fprintf(stderr,
                 "room load %2d: load %7.2f ms, frame %7.2f ms, unload %6.2f ms | loaded: textures %3.0f materials "
                 "%3.0f meshes %3.0f nodes %3.0f entities %3.0f | after unload: textures %3.0f materials %3.0f "
                 "meshes %3.0f nodes %3.0f entities %3.0f rss %8.0f kB\n",
                 number, v.loadMs, v.frameMs, v.unloadMs, v.loaded.textures, v.loaded.materials, v.loaded.meshes,
                 v.loaded.nodes, v.loaded.entities, v.after.textures, v.after.materials, v.after.meshes,
                 v.after.nodes, v.after.entities, v.after.rssKb);
}

// The first load of the process: every mesh, picture and shader comes from disk here. Run it
// alone (--benchmark_filter=BM_SceneLoadRoomFirst).
void BM_SceneLoadRoomFirst(benchmark::State& state)
{
    if (!GLTestWorld::HasDisplay()) {
        state.SkipWithError("no X display; run under xvfb-run");
        return;
    }
    if (g_RoomLoads != 0) {
        state.SkipWithError("not the first room load of the process; run this benchmark alone");
        return;
    }
    cl_RoomBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("the room could not be set up");
        return;
    }
    cl_RoomBench::st_Visit visit;
    for (auto _ : state) {
        visit = bench.Visit();
        state.SetIterationTime(visit.loadMs / 1000.0);
    }
    Report(state, visit, "");
    PrintVisit(1, visit);
}
BENCHMARK(BM_SceneLoadRoomFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten loads after a first one (made before the timing starts). The counters are those after
// the last unload, with their growth since the first timed unload, which must be 0 for OGRE's
// resources.
void BM_SceneLoadRoomAgain(benchmark::State& state)
{
    if (!GLTestWorld::HasDisplay()) {
        state.SkipWithError("no X display; run under xvfb-run");
        return;
    }
    cl_RoomBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("the room could not be set up");
        return;
    }
    PrintVisit(1, bench.Visit());
    cl_RoomBench::st_Visit first, last;
    int number = 1;
    for (auto _ : state) {
        last = bench.Visit();
        state.SetIterationTime(last.loadMs / 1000.0);
        if (++number == 2)
            first = last;
        PrintVisit(number, last);
    }
    Report(state, last, "");
    state.counters["textures_growth"] = last.after.textures - first.after.textures;
    state.counters["materials_growth"] = last.after.materials - first.after.materials;
    state.counters["meshes_growth"] = last.after.meshes - first.after.meshes;
    state.counters["nodes_growth"] = last.after.nodes - first.after.nodes;
    state.counters["entities_growth"] = last.after.entities - first.after.entities;
    state.counters["rss_growth_kb"] = last.after.rssKb - first.after.rssKb;
}
BENCHMARK(BM_SceneLoadRoomAgain)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
