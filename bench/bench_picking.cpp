// Per-triangle picking of one 10,000-triangle entity, as the mouse does over a scene object:
// the first pick in the process, the first pick of a new entity, later picks of the same
// entity, and picks of an entity that moves between rays.
#include <chrono>
#include <memory>
#include <random>
#include <vector>
#include <benchmark/benchmark.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>
#include "graphics/scene/MeshPicking.h"

namespace {

const int kColumns = 100;
const int kRows = 50;  // 100 x 50 cells of two triangles: 10,000 triangles

int g_Picks = 0;  // picks made in this process so far

// An OGRE root without a render system, a scene and the grid mesh "pickgrid.mesh":
// cells of one unit in the z = 0 plane, from (0, 0) to (100, 50). One per benchmark, so
// that other benchmarks can make their own root.
class PickWorld {
public:
    PickWorld()
    {
        root.reset(new Ogre::Root("", "", ""));
        buffers.reset(new Ogre::DefaultHardwareBufferManager());
        Ogre::MaterialManager::getSingleton().initialise();
        scene = root->createSceneManager();
        MakeGrid();
        query = scene->createRayQuery(Ogre::Ray());
        query->setSortByDistance(true);
    }
    ~PickWorld()
    {
        scene->destroyQuery(query);
        root->destroySceneManager(scene);
        Ogre::MeshManager::getSingleton().removeAll();
        buffers.reset();
        root.reset();
    }

    Ogre::Entity* NewEntity(const Ogre::Vector3& position)
    {
        Ogre::Entity* entity = scene->createEntity("pickgrid.mesh");
        scene->getRootSceneNode()->createChildSceneNode(position)->attachObject(entity);
        scene->getRootSceneNode()->_update(true, false);
        return entity;
    }
    void DestroyEntity(Ogre::Entity* entity)
    {
        Ogre::SceneNode* node = entity->getParentSceneNode();
        scene->destroyEntity(entity);
        scene->destroySceneNode(node);
    }
    // A ray straight down onto the grid at a random cell.
    Ogre::RaySceneQuery* RandomRay()
    {
        std::uniform_real_distribution<float> x(0.0f, float(kColumns)), y(0.0f, float(kRows));
        query->setRay(Ogre::Ray(Ogre::Vector3(x(rng), y(rng), 10.0f), Ogre::Vector3::NEGATIVE_UNIT_Z));
        return query;
    }

    Ogre::SceneManager* scene = nullptr;

private:

    void MakeGrid()
    {
        std::vector<float> positions;
        for (int row = 0; row <= kRows; ++row)
            for (int column = 0; column <= kColumns; ++column)
                positions.insert(positions.end(), {float(column), float(row), 0.0f});
        std::vector<Ogre::uint32> indices;
        const Ogre::uint32 stride = kColumns + 1;
        for (Ogre::uint32 row = 0; row < kRows; ++row) {
            for (Ogre::uint32 column = 0; column < kColumns; ++column) {
                const Ogre::uint32 a = row * stride + column;
                indices.insert(indices.end(), {a, a + 1, a + stride + 1, a, a + stride + 1, a + stride});
            }
        }
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual("pickgrid.mesh", "General");
        auto* data = new Ogre::VertexData();
        data->vertexCount = positions.size() / 3;
        data->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
        auto vertexBuffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
            12, data->vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        vertexBuffer->writeData(0, vertexBuffer->getSizeInBytes(), positions.data(), true);
        data->vertexBufferBinding->setBinding(0, vertexBuffer);
        mesh->sharedVertexData = data;
        Ogre::SubMesh* subMesh = mesh->createSubMesh();
        subMesh->useSharedVertices = true;
        auto indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
            Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        indexBuffer->writeData(0, indexBuffer->getSizeInBytes(), indices.data(), true);
        subMesh->indexData->indexBuffer = indexBuffer;
        subMesh->indexData->indexCount = indices.size();
        mesh->_setBounds(Ogre::AxisAlignedBox(0, 0, -1, kColumns, kRows, 1));
        mesh->_setBoundingSphereRadius(float(kColumns));
        mesh->load();
    }

    std::unique_ptr<Ogre::Root> root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
    Ogre::RaySceneQuery* query = nullptr;
    std::mt19937 rng{7};
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Pick(benchmark::State& state, Ogre::RaySceneQuery* query)
{
    st_HitResult hit = PerTriangleHitTest(query, false);
    ++g_Picks;
    if (!hit.hit)
        state.SkipWithError("a ray missed the grid");
    benchmark::DoNotOptimize(hit);
}

// The very first pick of the process (registered first, so it runs before any other pick).
void BM_PickFirstInProcess(benchmark::State& state)
{
    if (g_Picks != 0) {
        state.SkipWithError("not the first pick of the process; run this benchmark alone");
        return;
    }
    PickWorld world;
    Ogre::Entity* entity = world.NewEntity(Ogre::Vector3::ZERO);
    for (auto _ : state) {
        Ogre::RaySceneQuery* query = world.RandomRay();
        const Clock::time_point start = Clock::now();
        Pick(state, query);
        state.SetIterationTime(Seconds(start));
    }
    world.DestroyEntity(entity);
    state.counters["triangles"] = kColumns * kRows * 2;
}
BENCHMARK(BM_PickFirstInProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// The first pick of a newly made entity: its triangles are read from the mesh buffers.
void BM_PickFirstOfAnEntity(benchmark::State& state)
{
    PickWorld world;
    for (auto _ : state) {
        Ogre::Entity* entity = world.NewEntity(Ogre::Vector3::ZERO);
        Ogre::RaySceneQuery* query = world.RandomRay();
        const Clock::time_point start = Clock::now();
        Pick(state, query);
        state.SetIterationTime(Seconds(start));
        world.DestroyEntity(entity);
    }
    state.counters["triangles"] = kColumns * kRows * 2;
}
BENCHMARK(BM_PickFirstOfAnEntity)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Later picks of the same entity standing still: the mouse moving over it.
void BM_PickAgain(benchmark::State& state)
{
    PickWorld world;
    Ogre::Entity* entity = world.NewEntity(Ogre::Vector3::ZERO);
    Pick(state, world.RandomRay());  // its first pick is measured above
    for (auto _ : state)
        Pick(state, world.RandomRay());
    world.DestroyEntity(entity);
    state.counters["triangles"] = kColumns * kRows * 2;
}
BENCHMARK(BM_PickAgain)->Unit(benchmark::kMicrosecond);

// Later picks of an entity that moved since the last ray: world positions are worked out again.
void BM_PickAgainAfterAMove(benchmark::State& state)
{
    PickWorld world;
    Ogre::Entity* entity = world.NewEntity(Ogre::Vector3::ZERO);
    Ogre::SceneNode* node = entity->getParentSceneNode();
    Pick(state, world.RandomRay());
    float z = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        z = z == 0.0f ? -1.0f : 0.0f;
        node->setPosition(0.0f, 0.0f, z);
        world.scene->getRootSceneNode()->_update(true, false);
        Ogre::RaySceneQuery* query = world.RandomRay();
        state.ResumeTiming();
        Pick(state, query);
    }
    world.DestroyEntity(entity);
    state.counters["triangles"] = kColumns * kRows * 2;
}
BENCHMARK(BM_PickAgainAfterAMove)->Unit(benchmark::kMicrosecond);

}  // namespace
