// Navmeshes built from OGRE meshes and the debug view, on an OGRE root without a render system.
#include <cstring>
#include <memory>
#include <Ogre.h>
#include <gtest/gtest.h>
#include "graphics/navmesh/cl_NavDebugView.h"
#include "graphics/navmesh/NavmeshTestSupport.h"
#include "support/HeadlessOgre.h"

namespace {

const Ogre::Vector3 kDown = Ogre::Vector3::NEGATIVE_UNIT_Y;

// Starts OGRE once for the whole test program, since its root and managers are singletons.
// GoogleTest owns the registered object, runs SetUp before the first test and TearDown after the
// last one.
class OgreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_Ogre = std::make_unique<cl_HeadlessOgre>();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/meshes", "FileSystem", "NavDemo");
        groups.initialiseResourceGroup("NavDemo");
    }
    void TearDown() override
    {
        // Meshes go while OGRE still runs, because they hold buffers that come from its managers.
        Ogre::MeshManager::getSingleton().removeAll();
        m_Ogre.reset();
    }

private:
    std::unique_ptr<cl_HeadlessOgre> m_Ogre;
};

::testing::Environment* const g_OgreEnvironment = ::testing::AddGlobalTestEnvironment(new OgreEnvironment);

// Describes a mesh for MakeMesh. The defaults give one the navmesh accepts, so a test changes a
// single field to get a given refusal.
struct st_MeshSetup {
    st_NavArrays arrays;
    int submeshes = 1;
    bool sharedVertices = false;
    bool indices32 = false;
};

// Positions sit behind a normal in each vertex, so reading has to honour offset and stride.
Ogre::MeshPtr MakeMesh(const std::string& name, const st_MeshSetup& setup)
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    // createManual throws on a name already in use, and tests reuse names, such as grid.mesh for
    // both index widths.
    if (meshes.resourceExists(name, Ogre::RGN_DEFAULT))
        meshes.remove(name, Ogre::RGN_DEFAULT);
    Ogre::MeshPtr mesh = meshes.createManual(name, Ogre::RGN_DEFAULT);
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    const auto& positions = setup.arrays.positions;
    const auto& indices = setup.arrays.indices;
    for (int s = 0; s < setup.submeshes; ++s) {
        Ogre::SubMesh* sub = mesh->createSubMesh();
        Ogre::VertexData* data = new Ogre::VertexData();
        // Just the first submesh goes over to the mesh's shared vertices; later ones keep their
        // own. The new VertexData belongs to the mesh in the one case and to the submesh in the
        // other.
        if (setup.sharedVertices && s == 0) {
            mesh->sharedVertexData = data;
            sub->useSharedVertices = true;
        } else {
            sub->useSharedVertices = false;
            sub->vertexData = data;
        }
        data->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
        // The normal takes three floats of 4 bytes, so the position starts at byte 12 and a whole
        // vertex is 24 bytes, the size given to the buffer below.
        data->vertexDeclaration->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
        data->vertexCount = positions.size();
        if (!positions.empty()) {
            // The last argument asks for a shadow copy in memory, which lets a write-only buffer
            // be read back.
            Ogre::HardwareVertexBufferSharedPtr vb =
                buffers.createVertexBuffer(24, positions.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
            std::vector<float> raw;
            for (const Ogre::Vector3& p : positions)
                raw.insert(raw.end(), {0.0f, 1.0f, 0.0f, p.x, p.y, p.z});
            vb->writeData(0, raw.size() * sizeof(float), raw.data());
            data->vertexBufferBinding->setBinding(0, vb);
        }
        if (!indices.empty()) {
            Ogre::HardwareIndexBufferSharedPtr ib = buffers.createIndexBuffer(
                setup.indices32 ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT,
                indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
            if (setup.indices32) {
                ib->writeData(0, indices.size() * 4, indices.data());
            } else {
                // Values are cut to 16 bits, so an index above 65535 would wrap; the grids here
                // stay far below.
                std::vector<uint16_t> shorts(indices.begin(), indices.end());
                ib->writeData(0, shorts.size() * 2, shorts.data());
            }
            sub->indexData->indexBuffer = ib;
            sub->indexData->indexCount = indices.size();
        }
    }
    mesh->_setBounds(Ogre::AxisAlignedBox(-1e4, -1e4, -1e4, 1e4, 1e4, 1e4));
    mesh->load();
    return mesh;
}

// 3 x 2 cells give 4 * 3 = 12 vertices and 12 triangles; the out-of-range case below counts on the
// 12 vertices.
st_NavArrays SmallGrid()
{
    st_GridMesh grid;
    AppendGrid(grid, 3, 2, 10.0f, 0, 0, nullptr);
    return ToArrays(grid);
}

class NavmeshOgre : public ::testing::Test {
protected:
    cl_CapturingLogger log;
    cl_Navmesh nav;
};

TEST_F(NavmeshOgre, BuildFromMeshReadsTheBuffersLikeTheArrays)
{
    const Ogre::Quaternion turn(Ogre::Degree(30), Ogre::Vector3::UNIT_Y);
    for (bool wide : {false, true}) {
        st_MeshSetup setup;
        setup.arrays = SmallGrid();
        setup.indices32 = wide;
        MakeMesh("grid.mesh", setup);
        ASSERT_TRUE(nav.BuildFromMesh("grid.mesh", Ogre::Vector3(5, 1, 2), turn, Ogre::Vector3(2, 1, 2), 4));
        cl_Navmesh ref;
        ASSERT_TRUE(ref.BuildFromArrays(setup.arrays.positions, setup.arrays.indices, Ogre::Vector3(5, 1, 2), turn,
                                        Ogre::Vector3(2, 1, 2), 4));
        // Compared exactly: both ways have to apply the placement with the same arithmetic to the
        // same floats.
        EXPECT_EQ(nav.GetVertices(), ref.GetVertices());
        ASSERT_EQ(nav.GetTriangles().size(), ref.GetTriangles().size());
        for (size_t i = 0; i < ref.GetTriangles().size(); ++i)
            EXPECT_EQ(nav.GetTriangles()[i].centre, ref.GetTriangles()[i].centre);
        EXPECT_EQ(nav.GetEdges().size(), ref.GetEdges().size());
        EXPECT_EQ(nav.GetDefaultSurfaceId(), 4);
    }
    // The short form keeps the placement and uses surface id 0.
    ASSERT_TRUE(nav.BuildFromMesh("grid.mesh"));
    // Placement (5, 1, 2) survives from the last pass of the loop, while its surface id 4 does
    // not.
    EXPECT_EQ(nav.GetPosition(), Ogre::Vector3(5, 1, 2));
    EXPECT_EQ(nav.GetDefaultSurfaceId(), 0);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 0);
}

TEST_F(NavmeshOgre, MalformedMeshesAreRefusedAndTheOldNavmeshStays)
{
    st_MeshSetup good;
    good.arrays = SmallGrid();
    MakeMesh("good.mesh", good);
    ASSERT_TRUE(nav.BuildFromMesh("good.mesh", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                  Ogre::Vector3::UNIT_SCALE, 3));
    const size_t triangles = nav.GetTriangles().size();

    struct Case {
        const char* name;
        st_MeshSetup setup;
        const char* message;
    };
    // Each bad mesh is a copy of the good one with one change, so its message can come from that
    // change alone.
    st_MeshSetup two = good;
    two.submeshes = 2;
    st_MeshSetup shared = good;
    shared.sharedVertices = true;
    st_MeshSetup outOfRange = good;
    outOfRange.arrays.indices[4] = 12;  // the grid has 12 vertices
    st_MeshSetup none = good;
    none.submeshes = 0;
    std::vector<Case> cases = {
        {"two.mesh", two, "Multiple SubSeshes are not supported."},
        {"shared.mesh", shared, "Shared vertices are not supported."},
        {"range.mesh", outOfRange, "lies outside its 12 vertices"},
        {"none.mesh", none, "No SubMeshes available."},
    };
    for (const Case& c : cases) {
        // Without this a message from an earlier case could satisfy the check. Both calls below
        // run before it, so it tells that the reason was logged, not by which of them.
        log.lines.clear();
        Ogre::MeshPtr mesh = MakeMesh(c.name, c.setup);
        EXPECT_FALSE(nav.Validate(mesh)) << c.name;
        EXPECT_FALSE(nav.BuildFromMesh(c.name, Ogre::Vector3(9, 9, 9), Ogre::Quaternion::IDENTITY,
                                       Ogre::Vector3::UNIT_SCALE, 8))
            << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
        EXPECT_EQ(nav.GetTriangles().size(), triangles) << c.name;
        EXPECT_EQ(nav.GetDefaultSurfaceId(), 3) << c.name;
        EXPECT_EQ(nav.GetPosition(), Ogre::Vector3::ZERO) << c.name;
    }

    log.lines.clear();
    EXPECT_FALSE(nav.Validate(Ogre::MeshPtr()));
    EXPECT_TRUE(log.Contains("mesh pointer is NULL."));
    // OGRE throws for a file it cannot find; the call has to turn that into false and a log line
    // with the name.
    EXPECT_FALSE(nav.BuildFromMesh("no_such_file.mesh"));
    EXPECT_TRUE(log.Contains("no_such_file.mesh"));
    EXPECT_EQ(nav.GetTriangles().size(), triangles);
}

TEST_F(NavmeshOgre, ExamineMeshesTagCoveredTriangles)
{
    st_MeshSetup floor;
    floor.arrays = SmallGrid();
    MakeMesh("floor.mesh", floor);
    // The navmesh now covers x 100 to 130 and z 0 to 20, so cell (1, 0) is x 110 to 120, z 0 to
    // 10.
    ASSERT_TRUE(nav.BuildFromMesh("floor.mesh", Ogre::Vector3(100, 0, 0), Ogre::Quaternion::IDENTITY,
                                  Ogre::Vector3::UNIT_SCALE, 0));

    // One cell, placed onto the navmesh's cell (1, 0) by its own placement; a second submesh
    // does not matter for an examine mesh.
    st_GridMesh cell;
    AppendGrid(cell, 1, 1, 10.0f, 0, 0, nullptr);
    st_MeshSetup em;
    em.arrays = ToArrays(cell);
    em.submeshes = 2;
    MakeMesh("em_shelf.mesh", em);
    ASSERT_TRUE(nav.AddExamineMesh("em_shelf.mesh", "shelf", Ogre::Vector3(110, 0, 0), Ogre::Quaternion::IDENTITY,
                                   Ogre::Vector3::UNIT_SCALE));
    // The tag decides here, not the second point: true above the tagged cell with that point far
    // away, false one cell over with it close by.
    EXPECT_TRUE(nav.IsExaminableFrom(Ogre::Vector3(115, 20, 5), Ogre::Vector3(9999, 0, 0), "shelf"));
    EXPECT_FALSE(nav.IsExaminableFrom(Ogre::Vector3(105, 20, 5), Ogre::Vector3(105, 0, 5), "shelf"));

    // Without a placement it lies at the origin, away from the navmesh: nothing is tagged.
    ASSERT_TRUE(nav.AddExamineMesh("em_shelf.mesh", "elsewhere"));
    // The cell spans x 0 to 10 and misses the navmesh, yet the call succeeds: its result does not
    // tell whether a triangle was tagged, and an unused tag gets no table entry.
    EXPECT_EQ(nav.GetExamineTagTable().count("elsewhere"), 0u);

    st_MeshSetup shared = em;
    shared.sharedVertices = true;
    MakeMesh("em_shared.mesh", shared);
    EXPECT_FALSE(nav.AddExamineMesh("em_shared.mesh", "bad"));
    EXPECT_TRUE(log.Contains("Shared vertices are not supported."));
}

// Gives each test a scene of its own with the grid navmesh built. The view hangs its node below
// _game, so SetUp has to create that node before a view is enabled.
class NavDebugViewTest : public NavmeshOgre {
protected:
    void SetUp() override
    {
        scene = Ogre::Root::getSingleton().createSceneManager();
        scene->getRootSceneNode()->createChildSceneNode("_game");
        ASSERT_TRUE(BuildPlain(nav, ToArrays(HoleAndIslandGrid())));
    }
    void TearDown() override
    {
        // nav outlives TearDown, so its view has to leave the scene before the scene is destroyed;
        // otherwise it would keep pointing to objects that are gone.
        nav.DisableDebugView();
        Ogre::Root::getSingleton().destroySceneManager(scene);
    }
    Ogre::SceneManager* scene = nullptr;
};

TEST_F(NavDebugViewTest, DrawsTheMeshAndCanBeShownAgain)
{
    nav.SetLocalSurfaceId(1, Ogre::Vector3(25, 0, 25), Ogre::Vector3(30, 1, 30));
    nav.EnableDebugView(scene);
    ASSERT_TRUE(nav.IsDebugViewShown());
    ASSERT_TRUE(scene->hasSceneNode("navDebugView_SceneNode"));
    EXPECT_EQ(scene->getSceneNode("navDebugView_SceneNode")->getParentSceneNode()->getName(), "_game");
    Ogre::ManualObject* mesh = scene->getManualObject("navDebugView_MeshObject");
    // Scene queries match their mask against these flags, so zero keeps the view out of masked
    // queries such as mouse picking.
    EXPECT_EQ(mesh->getQueryFlags(), 0u);
    EXPECT_FALSE(mesh->getCastShadows());
    ASSERT_GE(mesh->getSections().size(), 1u);
    EXPECT_EQ(mesh->getSections()[0]->getRenderOperation()->vertexData->vertexCount, 2 * nav.GetEdges().size());
    EXPECT_EQ(mesh->getSections()[0]->getRenderOperation()->operationType, Ogre::RenderOperation::OT_LINE_LIST);

    // Off, on, toggled twice: the shared material already exists and must not make OGRE throw.
    EXPECT_NO_THROW({
        nav.DisableDebugView();
        EXPECT_FALSE(scene->hasSceneNode("navDebugView_SceneNode"));
        nav.EnableDebugView(scene);
        nav.ToggleDebugView(scene);
        EXPECT_FALSE(nav.IsDebugViewShown());
        nav.ToggleDebugView(scene);
        EXPECT_TRUE(nav.IsDebugViewShown());
    });

    // A second navmesh showing its view at the same time.
    cl_Navmesh other;
    // OGRE refuses a second object of the same name in a scene, so this view has to cope with the
    // names the first one holds. The second navmesh is gone before TearDown destroys the scene.
    ASSERT_TRUE(BuildPlain(other, SmallGrid()));
    EXPECT_NO_THROW(other.EnableDebugView(scene));
    EXPECT_TRUE(other.IsDebugViewShown());
}

TEST_F(NavDebugViewTest, PathSearchesDrawTheirStepsAndClearTheOldOnes)
{
    nav.EnableDebugView(scene);
    std::list<PathNode> path;
    nav.FindPath(Ogre::Vector3(150, 0, 150), Ogre::Vector3(350, 0, 150), path);
    // Kept across the searches below: they have to clear and refill this object, since replacing
    // it would leave the pointer dangling.
    Ogre::ManualObject* drawn = scene->getManualObject("navDebugView_PathObject");
    // Flood transitions, edge chain, path.
    EXPECT_EQ(drawn->getSections().size(), 3u);
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName("ChainMaterial0", cl_NavDebugView::MATERIAL_GROUP));
    EXPECT_NO_THROW(nav.FindPath(Ogre::Vector3(150, 0, 150), Ogre::Vector3(350, 0, 150), path));
    // 3 again and not 6: the second search cleared the first one's drawing.
    EXPECT_EQ(drawn->getSections().size(), 3u);
    // A material number 3 would mean that numbering ran on from the first search instead of
    // starting over.
    EXPECT_FALSE(
        Ogre::MaterialManager::getSingleton().getByName("ChainMaterial3", cl_NavDebugView::MATERIAL_GROUP));

    std::list<int> chain;
    ASSERT_TRUE(nav.BuildTriChain(0, 10, chain));
    nav.CullTriChain(chain);
    // Building and culling a triangle chain add to the drawing instead of starting a new one, so
    // at least two sections join the three.
    EXPECT_GE(drawn->getSections().size(), 5u);
}

// The generated demo floor of the start room: a pit in the middle and an unreachable island.
TEST_F(NavmeshOgre, DemoStartRoomFloorHasAPitAndAnIsland)
{
    ASSERT_TRUE(nav.BuildFromMesh("startroom_navmesh.mesh", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                  Ogre::Vector3::UNIT_SCALE, 0));
    EXPECT_EQ(nav.GetTriangles().size(), 578u);
    EXPECT_EQ(nav.Drop(Ogre::Vector3(0, 50, 0), kDown).triangle, -1);       // pit
    EXPECT_GE(nav.Drop(Ogre::Vector3(-300, 50, 10), kDown).triangle, 0);    // floor
    EXPECT_GE(nav.Drop(Ogre::Vector3(820, 50, 10), kDown).triangle, 0);     // island
    EXPECT_EQ(nav.Drop(Ogre::Vector3(700, 50, 10), kDown).triangle, -1);    // gap

    std::list<PathNode> path;
    Ogre::Vector3 end(220, 0, 10);
    nav.FindPath(Ogre::Vector3(-220, 0, 10), end, path);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.back().position, end);
    nav.FindPath(Ogre::Vector3(-220, 0, 10), Ogre::Vector3(820, 0, 10), path);
    // The island cannot be reached, so the path stops short of the end. That counts as a normal
    // result, and the error count below stays 0.
    EXPECT_NE(path.back().position, Ogre::Vector3(820, 0, 10));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 0);
}

}  // namespace
