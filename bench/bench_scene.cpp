// The mouse-over pick of a scene, once per frame: 20 click objects in front of a backdrop and
// a 5,000-triangle skinned character whose pose changes every frame. Picks at random cursor
// positions over the whole view. The first pick of the process runs alone in its own process.
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>
#include <benchmark/benchmark.h>
#include <OgreBone.h>
#include <OgreCamera.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>
#include <OgreSubMesh.h>
#include "common/Seam.h"
#include "graphics/scene/ISceneNeighbours.h"
#include "graphics/scene/cl_Scene.h"

namespace {

// Raised by PickScene::Pick and never reset, so the first-pick benchmark can tell whether another
// pick ran before it.
int g_ScenePicks = 0;

// Only the entity owners are asked for during a pick.
class BenchNeighbours : public ISceneNeighbours {
public:
    void AddItem(const std::string&, const std::string&) override {}
    void AddItem(const std::string&) override {}
    void RemoveItem(const std::string&) override {}
    void MoveItem(const std::string&, const std::string&) override {}
    void LoadItem(const std::string&) override {}
    bool SetSceneItemLocation(const std::string&, const st_SceneObjectLocation&) override { return false; }
    void GetPersistentAtmoObjects(std::map<std::string, st_SceneObjectLocation>&) override {}
    void LoadSceneIncludes(TiXmlElement*, TiXmlElement*) override {}
    cl_PatchItem* GetPatchItem(const std::string&) override { return nullptr; }
    void AddCharacter(const std::string&, const std::string&) override {}
    void RemoveCharacter(const std::string&) override {}
    void MoveCharacter(const std::string&, const std::string&) override {}
    void ApplyNavmeshToAll(cl_Navmesh*) override {}
    bool GetCharacterPlacement(const std::string&, bool, std::string&, std::string&) override { return false; }
    cl_SceneObject* GetSceneObject(const std::string&) override { return nullptr; }
    Ogre::SceneNode* GetFocusNode(cl_SceneObject*) override { return nullptr; }
    // The name must match the entity PickScene creates for the character. Click objects get an
    // empty string here; they carry their id in their user bindings instead.
    std::string GetSceneObjectIdByEntityName(const std::string& name) override
    {
        return name == "hero_body" ? "char_hero" : "";
    }
    void FadeToScene(const std::string&) override {}
    void ShowExitCursor(bool) override {}
};

// A w x h grid of cells x cells squares facing +z, optionally skinned to one bone.
void MakeGrid(const std::string& name, float w, float h, int cells, bool skinned)
{
    // Vertices run row by row, centred on the origin. For w = 6 and cells = 50, x goes from -3 to
    // 3 in steps of 0.12. The product is a float before it is divided, so no fraction is lost.
    std::vector<float> positions;
    for (int row = 0; row <= cells; ++row)
        for (int column = 0; column <= cells; ++column)
            positions.insert(positions.end(), {-w / 2 + w * column / cells, -h / 2 + h * row / cells, 0.0f});
    std::vector<Ogre::uint32> indices;
    // A row has one more vertex than it has cells.
    const Ogre::uint32 stride = Ogre::uint32(cells + 1);
    for (Ogre::uint32 row = 0; row < Ogre::uint32(cells); ++row)
        for (Ogre::uint32 column = 0; column < Ogre::uint32(cells); ++column) {
            // Lower left corner of the cell. With 50 cells the stride is 51, so row 1, column 2
            // gives a = 53 and the triangles 53, 54, 105 and 53, 105, 104. Both run
            // counter-clockwise seen from +z, which makes that the front.
            const Ogre::uint32 a = row * stride + column;
            indices.insert(indices.end(), {a, a + 1, a + stride + 1, a, a + stride + 1, a + stride});
        }
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
    // Not deleted here: the mesh owns its shared vertex data once it is assigned below.
    auto* data = new Ogre::VertexData();
    data->vertexCount = positions.size() / 3;
    data->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    // The vertex size of 12 bytes is the three floats declared above; the two must change
    // together.
    auto vertices = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        12, data->vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    vertices->writeData(0, vertices->getSizeInBytes(), positions.data(), true);
    data->vertexBufferBinding->setBinding(0, vertices);
    mesh->sharedVertexData = data;
    Ogre::SubMesh* subMesh = mesh->createSubMesh();
    subMesh->useSharedVertices = true;
    // The 32-bit index type has to match the uint32 vector, because its bytes are copied in as
    // they are.
    auto buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    buffer->writeData(0, buffer->getSizeInBytes(), indices.data(), true);
    subMesh->indexData->indexBuffer = buffer;
    subMesh->indexData->indexCount = indices.size();
    // Each vertex hangs on bone 0 with full weight, so moving that bone shifts the whole grid
    // without bending it, yet the mesh still goes through skinning.
    if (skinned) {
        Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create(name + ".skeleton", "General", true);
        skeleton->createBone("root", 0);
        skeleton->setBindingPose();
        skeleton->load();
        mesh->_notifySkeleton(skeleton);
        for (unsigned i = 0; i < data->vertexCount; ++i)
            mesh->addBoneAssignment(Ogre::VertexBoneAssignment{i, 0, 1.0f});
        // Turns the assignments into blend indices and weights in the vertex data, so it has to
        // follow the loop that adds them.
        mesh->_compileBoneAssignments();
    }
    // The box is twice as wide and high as the grid, which leaves room for the sway. The hero's
    // vertices reach x = 3, about 4 when swayed, and the box ends at 6.
    mesh->_setBounds(Ogre::AxisAlignedBox(-w, -h, -1, w, h, 1));
    mesh->_setBoundingSphereRadius(std::max(w, h));
    mesh->load();
}

// Owns a complete OGRE setup without a window, plus the scene under test. Each benchmark makes its
// own, and the fixed seed gives each the same series of cursor positions.
class PickScene {
public:
    PickScene()
    {
        root.reset(new Ogre::Root("", "", ""));
        // Keeps buffers in main memory, since no render system supplies a manager. It must exist
        // before MakeGrid creates buffers.
        buffers.reset(new Ogre::DefaultHardwareBufferManager());
        Ogre::MaterialManager::getSingleton().initialise();
        ogre = root->createSceneManager();
        Ogre::SceneNode* game = ogre->getRootSceneNode()->createChildSceneNode("_game");
        // The camera sits at the origin and looks down -z, so objects are placed at negative z. At
        // 30 units the 60 degree view is about 34.6 high, which holds the whole 5 x 4 grid of
        // click objects.
        camera = ogre->createCamera("LocationCam");
        camera->setFOVy(Ogre::Degree(60.0f));
        camera->setAspectRatio(16.0f / 9.0f);
        camera->setNearClipDistance(1.0f);
        game->attachObject(camera);
        MakeGrid("clickquad.mesh", 2.0f, 2.0f, 1, false);
        MakeGrid("hero.mesh", 6.0f, 12.0f, 50, true);  // 50 x 50 cells: 5,000 triangles
        scene.reset(new cl_Scene());
        scene->SetOgreSceneManager(ogre);
        scene->SetCamera(camera);
        // Click objects in a 5 x 4 grid, some in front of the character.
        for (int i = 0; i < 20; ++i) {
            Ogre::Entity* entity = ogre->createEntity("co_item" + std::to_string(i), "clickquad.mesh");
            scene->AddLayoutEntity(entity);
            // Column i % 5, row i / 5: item 7 lands at x = 0, y = -2. The depth of -30 is nearer
            // than the character's -40.
            game->createChildSceneNode(Ogre::Vector3(-12.0f + 6.0f * (i % 5), -6.0f + 4.0f * (i / 5), -30.0f))
                ->attachObject(entity);
            entity->getUserObjectBindings().setUserAny(Ogre::Any(std::string("items_") + std::to_string(i)));
        }
        hero = ogre->createEntity("hero_body", "hero.mesh");
        // The same value is the mask given to HitTest in BM_ScenePickItemPerFrame, which counts
        // hits on the character.
        hero->setQueryFlags(2);
        game->createChildSceneNode(Ogre::Vector3(0.0f, 0.0f, -40.0f))->attachObject(hero);
        bone = hero->getSkeleton()->getBone("root");
        // A manually controlled bone keeps the position set by NextFrame; otherwise the skeleton
        // could reset it to the binding pose when it applies animation.
        bone->setManuallyControlled(true);
        // No frame is rendered here, so the nodes' world transforms have to be worked out by hand
        // before rays are cast.
        ogre->getRootSceneNode()->_update(true, false);
        cl_Seam<ISceneNeighbours>::Install(&neighbours);
    }
    ~PickScene()
    {
        // Teardown order matters. The scene goes before the scene manager and camera it was given,
        // the meshes before the manager of their buffers, and the root last because it owns the
        // OGRE managers used until then.
        cl_Seam<ISceneNeighbours>::Uninstall(&neighbours);
        scene.reset();
        root->destroySceneManager(ogre);
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
        buffers.reset();
        root.reset();
    }
    // The next frame: the character sways, the cursor is somewhere over the view.
    void NextFrame(float& x, float& y)
    {
        // Grows by 0.05 a frame until it passes 1, then jumps back to -1, so no two successive
        // frames share a pose.
        sway = sway > 1.0f ? -1.0f : sway + 0.05f;
        bone->setPosition(sway, 0.0f, 0.0f);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        x = u(rng);
        y = u(rng);
    }
    void Pick(float x, float y)
    {
        // Keeps the compiler from dropping a pick whose result goes unused.
        benchmark::DoNotOptimize(scene->PickItem(x, y));
        ++g_ScenePicks;
    }

    std::unique_ptr<Ogre::Root> root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
    // This pointer and those to the camera, hero and bone are not owned here; their objects end
    // with the scene manager.
    Ogre::SceneManager* ogre = nullptr;
    Ogre::Camera* camera = nullptr;
    std::unique_ptr<cl_Scene> scene;
    Ogre::Entity* hero = nullptr;
    Ogre::Bone* bone = nullptr;
    BenchNeighbours neighbours;
    float sway = 0.0f;
    std::mt19937 rng{11};
};

// The first pick of the process: every tree is built here. Run it alone
// (--benchmark_filter=BM_ScenePickItemFirstInProcess).
void BM_ScenePickItemFirstInProcess(benchmark::State& state)
{
    // Checked before the world is built. A repeated run in the same process stops here too, since
    // the count is no longer zero.
    if (g_ScenePicks != 0) {
        state.SkipWithError("not the first scene pick of the process; run this benchmark alone");
        return;
    }
    PickScene world;
    for (auto _ : state) {
        float x, y;
        // Called for the new pose only: x and y are ignored and the pick goes through the centre
        // of the view.
        world.NextFrame(x, y);
        const auto start = std::chrono::steady_clock::now();
        world.Pick(0.5f, 0.5f);
        // Manual timing counts just this span, so building the world and moving the bone stay out
        // of the result.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ScenePickItemFirstInProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// One pick per frame after the first.
void BM_ScenePickItemPerFrame(benchmark::State& state)
{
    PickScene world;
    // An untimed pick takes the one-off work of the first pick out of the loop below.
    world.Pick(0.5f, 0.5f);
    int characterHits = 0;
    for (auto _ : state) {
        float x, y;
        // Moving the bone and drawing random numbers are not part of a pick, so the clock stands
        // still for them.
        state.PauseTiming();
        world.NextFrame(x, y);
        state.ResumeTiming();
        world.Pick(x, y);
    }
    // How often the cursor lay over the character's box (so the skinned test ran).
    for (int i = 0; i < 1000; ++i) {
        // This sample runs after the timed loop and calls HitTest directly, so it adds neither to
        // the time nor to the pick count.
        float x, y;
        world.NextFrame(x, y);
        // A new list each round, so its size counts this ray's hits alone.
        std::list<st_RayEntityIntersection> hits;
        world.scene->HitTest(x, y, 2, hits);
        characterHits += int(hits.size());
    }
    state.counters["character_hits_per_1000"] = characterHits;
}
BENCHMARK(BM_ScenePickItemPerFrame)->Unit(benchmark::kMicrosecond);

// The cursor resting on the character every frame: the skinned test runs every time.
void BM_ScenePickItemOnTheCharacter(benchmark::State& state)
{
    PickScene world;
    world.Pick(0.5f, 0.5f);
    for (auto _ : state) {
        float x, y;
        state.PauseTiming();
        world.NextFrame(x, y);
        state.ResumeTiming();
        // A fixed point replaces the random cursor. The character is 6 units wide and sways about
        // 1 to either side, so the middle of the view stays over it in each pose.
        world.Pick(0.5f, 0.45f);
    }
}
BENCHMARK(BM_ScenePickItemOnTheCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
