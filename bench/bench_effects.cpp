#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreParticleSystemManager.h>
#include <OgreScriptCompiler.h>
#include "graphics/effects/cl_EntityEmitterFactory.h"
#include "graphics/particlekit/ParticleKit.h"

namespace {

// An OGRE root without a render system, ParticleFX loaded, one scene.
class cl_EffectsBenchWorld {
public:
    cl_EffectsBenchWorld()
    {
        m_Logs.reset(new Ogre::LogManager());
        m_Logs->createLog("bench_effects.log", true, false, true);
        m_Root.reset(new Ogre::Root("", "", ""));
        m_Root->loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
        m_Buffers.reset(new Ogre::DefaultHardwareBufferManager());
        Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ParticleSystemManager::getSingleton()._initialise();
        if (!Ogre::ControllerManager::getSingletonPtr())
            m_Controllers.reset(new Ogre::ControllerManager());
        m_Scene = m_Root->createSceneManager();
        static cl_EntityEmitterFactory* factory = new cl_EntityEmitterFactory(); // OGRE keeps it for good
        ParticleKit::ParticleSystemManager::getSingleton().addEmitterFactory(factory);
    }
    ~cl_EffectsBenchWorld()
    {
        m_Root->destroySceneManager(m_Scene);
        m_Controllers.reset();
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
        m_Buffers.reset();
        m_Root.reset();
        m_Logs.reset();
    }
    Ogre::SceneManager* Scene() const { return m_Scene; }
    // What rendering a frame does for animation: OGRE blends an entity's bones at most once per
    // frame number, so a new pose shows only in the next frame.
    void NextFrame() { m_Root->_fireFrameRenderingQueued(); }

private:
    std::unique_ptr<Ogre::LogManager> m_Logs;
    std::unique_ptr<Ogre::Root> m_Root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_Buffers;
    std::unique_ptr<Ogre::ControllerManager> m_Controllers;
    Ogre::SceneManager* m_Scene = nullptr;
};

// A 50 x 50 grid of quads (5,000 triangles) skinned to two bones; the animation "bend"
// turns the second bone.
Ogre::MeshPtr MakeSkinnedGrid(const std::string& name)
{
    Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create(name + ".skeleton", Ogre::RGN_DEFAULT, true);
    Ogre::Bone* base = skeleton->createBone("base", 0);
    Ogre::Bone* tip = base->createChild(1, Ogre::Vector3(25, 0, 0));
    skeleton->setBindingPose();
    Ogre::Animation* bend = skeleton->createAnimation("bend", 2.0f);
    Ogre::NodeAnimationTrack* track = bend->createNodeTrack(1, tip);
    track->createNodeKeyFrame(0.0f)->setRotation(Ogre::Quaternion::IDENTITY);
    track->createNodeKeyFrame(1.0f)->setRotation(Ogre::Quaternion(Ogre::Degree(40), Ogre::Vector3::UNIT_Z));
    track->createNodeKeyFrame(2.0f)->setRotation(Ogre::Quaternion::IDENTITY);

    const int cells = 50, side = cells + 1;
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, Ogre::RGN_DEFAULT);
    mesh->sharedVertexData = new Ogre::VertexData();
    mesh->sharedVertexData->vertexCount = side * side;
    mesh->sharedVertexData->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    std::vector<float> positions;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            positions.insert(positions.end(), {float(x), float(y), 0.0f});
    auto vbuf = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        sizeof(float) * 3, side * side, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    vbuf->writeData(0, vbuf->getSizeInBytes(), positions.data(), true);
    mesh->sharedVertexData->vertexBufferBinding->setBinding(0, vbuf);
    std::vector<Ogre::uint32> indices;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const Ogre::uint32 a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = true;
    auto ibuf = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    ibuf->writeData(0, ibuf->getSizeInBytes(), indices.data(), true);
    sub->indexData->indexBuffer = ibuf;
    sub->indexData->indexCount = indices.size();
    mesh->_notifySkeleton(skeleton);
    for (int v = 0; v < side * side; ++v) {
        const float x = float(v % side) / cells;
        Ogre::VertexBoneAssignment first, second;
        first.vertexIndex = second.vertexIndex = v;
        first.boneIndex = 0;
        second.boneIndex = 1;
        first.weight = 1.0f - x;
        second.weight = x;
        mesh->addBoneAssignment(first);
        mesh->addBoneAssignment(second);
    }
    mesh->_compileBoneAssignments();
    mesh->_setBounds(Ogre::AxisAlignedBox(-60, -60, -60, 60, 60, 60));
    mesh->_setBoundingSphereRadius(100);
    mesh->load();
    return mesh;
}

// A system whose Entity emitter sends 500 particles a second from the skinned grid; its frames
// play the grid's animation (so its pose changes every frame) or let it stand still.
class cl_DustOnGrid {
public:
    // With edgeListAtLoad the mesh's edge list is built at set-up, as a scene that loads or
    // renders the object first would have it; otherwise OGRE builds it on the first skinning.
    explicit cl_DustOnGrid(const std::string& distribution, bool edgeListAtLoad = false)
    {
        Ogre::MeshPtr mesh = MakeSkinnedGrid("grid.mesh");
        if (edgeListAtLoad)
            mesh->buildEdgeList();
        Ogre::Entity* entity = m_World.Scene()->createEntity("body", "grid.mesh");
        m_World.Scene()->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
        m_Bend = entity->getAnimationState("bend");
        m_Bend->setEnabled(true);
        const std::string script = std::string("particle_system Bench/Dust\n{\n quota 2000\n emitter Entity\n {\n"
                                               "  entity_name body\n  entity_distribution ") +
                                   distribution + "\n  emission_rate 500\n  time_to_live 2\n }\n}\n";
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("bench.particle", (void*)script.data(), script.size()));
        Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
        m_System = ParticleKit::ParticleSystemManager::getSingleton().createParticleSystem("dust", "Bench/Dust",
                                                                                          m_World.Scene());
        m_World.Scene()->getRootSceneNode()->createChildSceneNode()->attachObject(m_System);
    }
    ~cl_DustOnGrid() { ParticleKit::ParticleSystemManager::getSingleton().destroyParticleSystem(m_System, m_World.Scene()); }

    void Frame(bool animate)
    {
        if (animate)
            m_Bend->addTime(kFrame);
        m_World.NextFrame();
        m_System->_update(kFrame);
    }
    cl_EntityEmitter* Emitter() const { return dynamic_cast<cl_EntityEmitter*>(m_System->getEmitter(0)); }

    static constexpr float kFrame = 1.0f / 60.0f;

private:
    cl_EffectsBenchWorld m_World;
    Ogre::AnimationState* m_Bend = nullptr;
    Ogre::ParticleSystem* m_System = nullptr;
};

// Later frames: the particle count has reached its steady state.
void RunEntityEmitterFrames(benchmark::State& state, bool animate, const std::string& distribution)
{
    cl_DustOnGrid dust(distribution);
    const int warmFrames = 120;
    for (int i = 0; i < warmFrames; ++i)
        dust.Frame(animate);
    const unsigned rebuildsBefore = dust.Emitter() ? dust.Emitter()->getRebuildCount() : 0;
    for (auto _ : state)
        dust.Frame(animate);
    cl_EntityEmitter* emitter = dust.Emitter();
    state.counters["triangles"] = emitter ? double(emitter->getTriangleCount()) : 0.0;
    state.counters["rebuilds_per_frame"] =
        emitter ? double(emitter->getRebuildCount() - rebuildsBefore) / double(state.iterations()) : 0.0;
}

// Uniform over the triangles.
void BM_EntityEmitterSkinnedFrame(benchmark::State& state)
{
    RunEntityEmitterFrames(state, true, "heterogeneous_2");
}
BENCHMARK(BM_EntityEmitterSkinnedFrame)->Unit(benchmark::kMicrosecond);

// The area-sorted distribution, which orders the triangles anew at every rebuild.
void BM_EntityEmitterSkinnedFrameSorted(benchmark::State& state)
{
    RunEntityEmitterFrames(state, true, "homogeneous");
}
BENCHMARK(BM_EntityEmitterSkinnedFrameSorted)->Unit(benchmark::kMicrosecond);

void BM_EntityEmitterStillFrame(benchmark::State& state)
{
    RunEntityEmitterFrames(state, false, "heterogeneous_2");
}
BENCHMARK(BM_EntityEmitterStillFrame)->Unit(benchmark::kMicrosecond);

// ---- The first frame of a process ----

// A first frame pays for what later ones find ready: code paged in, the mesh's indices read,
// the skinning buffers and particles made. Each timed run starts this program anew with only
// the child below selected; the child sets the scene up, times its first two frames and hands
// the times back through a file.
const char* const kFirstFrameChildEnv = "RUVO_EFFECTS_FIRST_FRAME_CHILD"; // "<distribution> <0|1> <result file>"

[[maybe_unused]] const bool kFirstFrameChildRegistered = [] {
    const char* request = std::getenv(kFirstFrameChildEnv);
    char distribution[64] = {}, file[512] = {};
    int edgeListAtLoad = 0;
    if (!request || std::sscanf(request, "%63s %d %511s", distribution, &edgeListAtLoad, file) != 3)
        return false;
    const std::string word(distribution), resultFile(file);
    benchmark::RegisterBenchmark("EffectsFirstFrameChild", [word, edgeListAtLoad, resultFile](benchmark::State& state) {
        double first = 0.0, second = 0.0;
        for (auto _ : state) {
            cl_DustOnGrid dust(word, edgeListAtLoad != 0);
            using Clock = std::chrono::steady_clock;
            Clock::time_point begin = Clock::now();
            dust.Frame(true);
            first = std::chrono::duration<double>(Clock::now() - begin).count();
            begin = Clock::now();
            dust.Frame(true);
            second = std::chrono::duration<double>(Clock::now() - begin).count();
        }
        std::ofstream(resultFile) << first << " " << second << "\n";
    })->Iterations(1);
    return true;
}();

// Runs this program as a first-frame child; false when it failed.
bool RunFirstFrameChild(const std::string& distribution, bool edgeListAtLoad, const std::string& resultFile,
                        double& first, double& second)
{
    std::remove(resultFile.c_str());
    const std::string prefix = std::string(kFirstFrameChildEnv) + "=";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0)
            env.emplace_back(*e);
    }
    env.push_back(prefix + distribution + (edgeListAtLoad ? " 1 " : " 0 ") + resultFile);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filter = "--benchmark_filter=^EffectsFirstFrameChild/";
    char* argv[] = {&exe[0], &filter[0], nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    std::ifstream in(resultFile);
    return static_cast<bool>(in >> first >> second);
}

// The first frame of the emitter in a fresh process (the pose changing, as above); the second
// frame of the same process is given beside it. OGRE builds the mesh's edge list on an entity's
// first skinning, for stencil shadows; the rows "edge_list_at_load" have it built at set-up.
void BM_EntityEmitterFirstFrameInProcess(benchmark::State& state, const std::string& distribution, bool edgeListAtLoad)
{
    const std::string resultFile = "/tmp/ruvo_effects_first_frame_" + std::to_string(getpid()) + ".txt";
    double second = 0.0;
    for (auto _ : state) {
        double first = 0.0;
        if (!RunFirstFrameChild(distribution, edgeListAtLoad, resultFile, first, second)) {
            state.SkipWithError("the first-frame child failed");
            break;
        }
        state.SetIterationTime(first);
    }
    std::remove(resultFile.c_str());
    state.counters["second_frame_us"] = second * 1e6;
}
#define RUVO_FIRST_FRAME_BENCHMARK(name, distribution, edgeListAtLoad)                                        \
    BENCHMARK_CAPTURE(BM_EntityEmitterFirstFrameInProcess, name, std::string(distribution), edgeListAtLoad) \
        ->UseManualTime()                                                                                    \
        ->Iterations(1)                                                                                      \
        ->Repetitions(9)                                                                                     \
        ->ReportAggregatesOnly(true)                                                                         \
        ->Unit(benchmark::kMicrosecond)
RUVO_FIRST_FRAME_BENCHMARK(uniform, "heterogeneous_2", false);
RUVO_FIRST_FRAME_BENCHMARK(sorted, "homogeneous", false);
RUVO_FIRST_FRAME_BENCHMARK(uniform_edge_list_at_load, "heterogeneous_2", true);
RUVO_FIRST_FRAME_BENCHMARK(sorted_edge_list_at_load, "homogeneous", true);

} // namespace
