#include <memory>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreParticleSystemManager.h>
#include <OgreScriptCompiler.h>
#include "graphics/cl_EntityEmitterFactory.h"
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

// One frame of a system whose Entity emitter sends 500 particles a second from the skinned
// grid, while the grid's animation plays (so its pose changes every frame) or stands still.
void RunEntityEmitterFrames(benchmark::State& state, bool animate, const std::string& distribution)
{
    cl_EffectsBenchWorld world;
    MakeSkinnedGrid("grid.mesh");
    Ogre::Entity* entity = world.Scene()->createEntity("body", "grid.mesh");
    world.Scene()->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
    Ogre::AnimationState* bend = entity->getAnimationState("bend");
    bend->setEnabled(true);
    const std::string script = std::string("particle_system Bench/Dust\n{\n quota 2000\n emitter Entity\n {\n"
                               "  entity_name body\n  entity_distribution ") + distribution + "\n  emission_rate 500\n"
                               "  time_to_live 2\n }\n}\n";
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("bench.particle", (void*)script.data(), script.size()));
    Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
    Ogre::ParticleSystem* system =
        ParticleKit::ParticleSystemManager::getSingleton().createParticleSystem("dust", "Bench/Dust", world.Scene());
    world.Scene()->getRootSceneNode()->createChildSceneNode()->attachObject(system);
    const float frame = 1.0f / 60.0f;
    for (int i = 0; i < 120; ++i) // reach the steady particle count first
        system->_update(frame);
    for (auto _ : state) {
        if (animate)
            bend->addTime(frame);
        system->_update(frame);
    }
    auto* emitter = dynamic_cast<cl_EntityEmitter*>(system->getEmitter(0));
    state.counters["triangles"] = emitter ? double(emitter->getTriangleCount()) : 0.0;
    state.counters["rebuilds_per_frame"] =
        emitter ? double(emitter->getRebuildCount()) / double(state.iterations() + 120) : 0.0;
    ParticleKit::ParticleSystemManager::getSingleton().destroyParticleSystem(system, world.Scene());
}

void BM_EntityEmitterSkinnedFrame(benchmark::State& state)
{
    RunEntityEmitterFrames(state, true, "heterogeneous_2");
}
BENCHMARK(BM_EntityEmitterSkinnedFrame)->Unit(benchmark::kMicrosecond);

// The same with the area-sorted distribution, which sorts the triangles at every rebuild.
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

} // namespace
