/*
 * Tests picking, that is, finding the nearest mesh triangle a ray meets in an Ogre scene. The
 * fixture builds a small mesh by hand, places entities of it and aims one reusable ray query,
 * which the hit tests turn into a result with entity and position. Further cases look at the
 * extracted vertex and index arrays, at texture coordinates, and at picks repeated after moves,
 * buffer changes and bone movements. No frame is rendered, so the node tree has to be updated by
 * hand after each move before the next ray is cast.
 */
#include <memory>
#include <gtest/gtest.h>
#include <functional>
#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreKeyFrame.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>
#include <OgreSubMesh.h>
#include "graphics/scene/MeshPicking.h"
#include "support/HeadlessOgre.h"

namespace {

// Copied into the vertex buffer byte for byte, so the order of the five floats has to match the
// declaration built in MakeVertexData.
struct Vertex {
    float x, y, z, u, v;
};

// Builds one interleaved buffer with position and texture coordinates. The caller gets a new
// object and hands it to a mesh or submesh, which then owns it.
Ogre::VertexData* MakeVertexData(const std::vector<Vertex>& vertices)
{
    auto* data = new Ogre::VertexData();
    data->vertexCount = vertices.size();
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    size_t offset = 0;
    // The position takes 12 bytes, so the coordinates start at offset 12 and a vertex is 20 bytes
    // long.
    offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
    decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    auto buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        decl->getVertexSize(0), vertices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    buffer->writeData(0, buffer->getSizeInBytes(), vertices.data(), true);
    data->vertexBufferBinding->setBinding(0, buffer);
    return data;
}

template <class T>
void SetIndices(Ogre::SubMesh* subMesh, const std::vector<T>& indices)
{
    // The element size picks the index width, so T has to be a 2-byte or 4-byte integer.
    const auto type = sizeof(T) == 4 ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT;
    auto buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        type, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    buffer->writeData(0, buffer->getSizeInBytes(), indices.data(), true);
    subMesh->indexData->indexBuffer = buffer;
    subMesh->indexData->indexStart = 0;
    subMesh->indexData->indexCount = indices.size();
}

// Each test gets its own Ogre and scene, so meshes and skeletons can reuse the same names from
// test to test.
class PickingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ogre = std::make_unique<cl_HeadlessOgre>();
        scene = ogre->Root().createSceneManager();
    }
    void TearDown() override
    {
        // The order matters: the query belongs to the scene, the scene's entities use the meshes
        // and skeletons, and all of them need Ogre, which therefore goes last.
        if (query)
            scene->destroyQuery(query);
        ogre->Root().destroySceneManager(scene);
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
        ogre.reset();
    }

    // Submesh 0: a unit quad on shared vertices in the z = 0 plane, 16-bit indices, facing +z.
    // Submesh 1: its own triangle at z = -1 to the right, 32-bit indices with a stray index.
    Ogre::MeshPtr MakeMesh(const std::string& name)
    {
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
        mesh->sharedVertexData = MakeVertexData({{-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {-1, 1, 0, 0, 0}});
        Ogre::SubMesh* quad = mesh->createSubMesh();
        quad->useSharedVertices = true;
        // Both triangles run counterclockwise seen from +z, which makes that side the front.
        SetIndices<Ogre::uint16>(quad, {0, 1, 2, 0, 2, 3});

        Ogre::SubMesh* tri = mesh->createSubMesh();
        tri->useSharedVertices = false;
        tri->vertexData = MakeVertexData({{2, -1, -1, 0, 0}, {4, -1, -1, 1, 0}, {2, 1, -1, 0, 1}});
        // Four indices make one whole triangle; the fourth is left over on purpose.
        SetIndices<Ogre::uint32>(tri, {0, 1, 2, 1});
        // Bounds of a hand-made mesh are not derived from its buffers, and the ray query finds
        // entities by them. The farthest corner (4,1,-1) is about 4.24 from the origin, inside the
        // radius of 5.
        mesh->_setBounds(Ogre::AxisAlignedBox(-1, -1, -1, 4, 1, 0));
        mesh->_setBoundingSphereRadius(5);
        mesh->load();
        return mesh;
    }

    Ogre::Entity* Place(const std::string& meshName, const Ogre::Vector3& position, const Ogre::Vector3& scale)
    {
        Ogre::Entity* entity = scene->createEntity(meshName);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(position);
        node->setScale(scale);
        node->attachObject(entity);
        // Brings the derived transforms up to date at once, which rendering a frame would
        // otherwise do.
        scene->getRootSceneNode()->_update(true, false);
        return entity;
    }

    // The test mesh on a one-bone skeleton, placed 5 in front of the camera; the bone is moved
    // by hand, which changes the pose at once (animation states change it once a frame).
    Ogre::Bone* PlaceSkinned(const std::string& name)
    {
        Ogre::SkeletonPtr skeleton =
            Ogre::SkeletonManager::getSingleton().create(name + ".skeleton", "General", true);
        skeleton->createBone("root", 0);
        // Fixes the present bone position as the rest pose, against which later movements are
        // measured.
        skeleton->setBindingPose();
        skeleton->load();  // marked loaded, so unloading at the end frees its bone
        Ogre::MeshPtr mesh = MakeMesh(name + ".mesh");
        mesh->_notifySkeleton(skeleton);
        // Shared vertices are assigned through the mesh and the second submesh's own vertices
        // through that submesh. Full weight on the one bone makes each vertex follow it exactly.
        for (unsigned i = 0; i < 4; ++i)
            mesh->addBoneAssignment(Ogre::VertexBoneAssignment{i, 0, 1.0f});
        for (unsigned i = 0; i < 3; ++i)
            mesh->getSubMesh(1)->addBoneAssignment(Ogre::VertexBoneAssignment{i, 0, 1.0f});
        // Has to follow the assignments, which it turns into blend data in the vertex buffers.
        mesh->_compileBoneAssignments();
        // Wide bounds, so the ray query reports the entity in every pose.
        mesh->_setBounds(Ogre::AxisAlignedBox(-10, -10, -10, 10, 10, 10));
        Ogre::Entity* entity = Place(name + ".mesh", Ogre::Vector3(0, 0, -5), Ogre::Vector3::UNIT_SCALE);
        // An entity has its own instance of the skeleton; moving the bone of the shared skeleton
        // would not pose this entity.
        Ogre::Bone* bone = entity->getSkeleton()->getBone("root");
        // Under manual control the position set by a test is not reset by animation.
        bone->setManuallyControlled(true);
        return bone;
    }

    // Creates the query on first use and re-aims it afterwards, so each call changes the query
    // that earlier calls returned. The fixture keeps ownership.
    Ogre::RaySceneQuery* Query(const Ogre::Vector3& origin, const Ogre::Vector3& direction)
    {
        // With a direction of length 1, distances along the ray are in world units.
        const Ogre::Ray ray(origin, direction.normalisedCopy());
        if (!query)
            query = scene->createRayQuery(ray);
        query->setRay(ray);
        // Puts the entity with the nearest bounds first in the results.
        query->setSortByDistance(true);
        return query;
    }

    std::unique_ptr<cl_HeadlessOgre> ogre;
    Ogre::SceneManager* scene = nullptr;
    Ogre::RaySceneQuery* query = nullptr;
};

TEST_F(PickingTest, MeshInformationTransformsSharedAndOwnVertices)
{
    MakeMesh("pick.mesh");
    Ogre::Entity* entity = scene->createEntity("pick.mesh");
    size_t vertexCount = 0, indexCount = 0;
    Ogre::Vector3* vertices = nullptr;
    Ogre::Vector2* coords = nullptr;
    Ogre::uint32* indices = nullptr;
    const Ogre::Quaternion turn(Ogre::Degree(90), Ogre::Vector3::UNIT_Z);
    // The entity is not attached to a node; position, turn and scale are passed in instead. The
    // three arrays are allocated by the call and belong to the caller, who frees them with
    // delete[] below.
    GetMeshInformationWithCoords(entity, vertexCount, vertices, coords, indexCount, indices,
                                 Ogre::Vector3(10, 0, 0), turn, Ogre::Vector3(2, 1, 1), false);
    // 4 shared vertices and 3 of the triangle's own; likewise 6 indices of the quad and 3 of the
    // triangle.
    ASSERT_EQ(vertexCount, 7u);
    ASSERT_EQ(indexCount, 9u);  // the stray fourth index of the triangle is dropped
    // Shared vertex 1 (1,-1,0): scaled (2,-1,0), turned (1,2,0), moved (11,2,0).
    EXPECT_TRUE(vertices[1].positionEquals(Ogre::Vector3(11, 2, 0), 1e-4f)) << vertices[1];
    EXPECT_EQ(coords[1], Ogre::Vector2(1, 1));
    // The triangle's vertices follow the shared ones and its indices are offset.
    EXPECT_EQ(indices[6], 4u);
    // Local index 2 plus the 4 shared vertices in front gives 6.
    EXPECT_EQ(indices[8], 6u);
    // Local vertex (4,-1,-1) is scaled to (8,-1,-1), turned to (1,8,-1) and moved to (11,8,-1).
    EXPECT_TRUE(vertices[5].positionEquals(Ogre::Vector3(11, 8, -1), 1e-4f)) << vertices[5];
    EXPECT_EQ(coords[6], Ogre::Vector2(0, 1));
    delete[] vertices;
    delete[] coords;
    delete[] indices;
}

TEST_F(PickingTest, NearestTriangleHitOnEitherFace)
{
    MakeMesh("pick.mesh");
    Ogre::Entity* nearEntity = Place("pick.mesh", Ogre::Vector3(0, 0, -5), Ogre::Vector3::UNIT_SCALE);
    Place("pick.mesh", Ogre::Vector3(0, 0, -10), Ogre::Vector3::UNIT_SCALE);

    // The ray passes through both quads, at z = -5 and z = -10, and the first one has to win.
    // Asking for the animated pose makes no difference to a mesh without a skeleton.
    st_HitResult front = PerTriangleHitTest(Query(Ogre::Vector3(0.5f, 0.5f, 0), -Ogre::Vector3::UNIT_Z), true);
    EXPECT_TRUE(front.hit);
    EXPECT_EQ(front.entity, nearEntity);
    EXPECT_TRUE(front.position.positionEquals(Ogre::Vector3(0.5f, 0.5f, -5), 1e-4f)) << front.position;

    // From behind both quads: the back face counts, the far entity is now the nearer one.
    st_HitResult back = PerTriangleHitTest(Query(Ogre::Vector3(0.5f, 0.5f, -20), Ogre::Vector3::UNIT_Z), false);
    EXPECT_TRUE(back.hit);
    EXPECT_NE(back.entity, nearEntity);
    EXPECT_TRUE(back.position.positionEquals(Ogre::Vector3(0.5f, 0.5f, -10), 1e-4f)) << back.position;

    // The second submesh (own vertices, 32-bit indices) is hit too.
    st_HitResult side = PerTriangleHitTest(Query(Ogre::Vector3(2.5f, -0.5f, 0), -Ogre::Vector3::UNIT_Z), false);
    EXPECT_TRUE(side.hit);
    // The entity stands at z = -5 and the triangle lies 1 behind its origin, which gives -6.
    EXPECT_TRUE(side.position.positionEquals(Ogre::Vector3(2.5f, -0.5f, -6), 1e-4f)) << side.position;
}

TEST_F(PickingTest, BoundingBoxHitButNoTriangleGivesEmptyResult)
{
    MakeMesh("pick.mesh");
    Place("pick.mesh", Ogre::Vector3(0, 0, -5), Ogre::Vector3::UNIT_SCALE);
    // Inside the bounds, right of the quad and above the triangle's hypotenuse.
    st_HitResult miss = PerTriangleHitTest(Query(Ogre::Vector3(3.8f, 0.9f, 0), -Ogre::Vector3::UNIT_Z), false);
    // The hypotenuse is where (x - 2) / 2 + (y + 1) / 2 = 1; here the sum is 0.9 + 0.95 = 1.85,
    // well outside.
    EXPECT_FALSE(miss.hit);
    EXPECT_EQ(miss.entity, nullptr);
    EXPECT_EQ(miss.position, Ogre::Vector3::ZERO);
    // A null query is answered with an empty result.
    EXPECT_FALSE(PerTriangleHitTest(nullptr, false).hit);
}

TEST_F(PickingTest, CoordinatesOnFrontFacesOnly)
{
    MakeMesh("pick.mesh");
    Ogre::Entity* entity = Place("pick.mesh", Ogre::Vector3(0, 0, -5), Ogre::Vector3(2, 2, 2));
    // Starts outside the mesh's range of 0 to 1, so a written value can be told from an untouched
    // one.
    Ogre::Vector2 coord(-1, -1);
    st_HitResult hit =
        PerTriangleHitTestWithCoords(Query(Ogre::Vector3(1, -1, 0), -Ogre::Vector3::UNIT_Z), coord, false);
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.entity, entity);
    // (1,-1) on the quad scaled by 2 is local (0.5,-0.5): u 0.75, v 0.75.
    EXPECT_NEAR(coord.x, 0.75f, 1e-4f);
    // u grows with x as (0.5 + 1) / 2, while v falls with y as (1 + 0.5) / 2; both give 0.75.
    EXPECT_NEAR(coord.y, 0.75f, 1e-4f);

    Ogre::Vector2 untouched(-1, -1);
    // From behind, the ray meets back faces only. Unlike PerTriangleHitTest, this variant passes
    // them over and leaves the coordinates alone.
    st_HitResult behind =
        PerTriangleHitTestWithCoords(Query(Ogre::Vector3(1, -1, -20), Ogre::Vector3::UNIT_Z), untouched, false);
    EXPECT_FALSE(behind.hit);
    EXPECT_EQ(untouched, Ogre::Vector2(-1, -1));

    // Mirrored along x, its triangles turn round and face -z: seen from behind they are front faces.
    entity->getParentSceneNode()->setScale(-2, 2, 2);
    scene->getRootSceneNode()->_update(true, false);
    EXPECT_FALSE(PerTriangleHitTestWithCoords(Query(Ogre::Vector3(1, -1, 0), -Ogre::Vector3::UNIT_Z), coord, false).hit);
    const st_HitResult mirrored =
        PerTriangleHitTestWithCoords(Query(Ogre::Vector3(1, -1, -20), Ogre::Vector3::UNIT_Z), coord, false);
    EXPECT_TRUE(mirrored.hit);
    // The ray meets the mirrored quad at local (-0.5,-0.5), still in the plane z = -5.
    EXPECT_NEAR(mirrored.position.z, -5.0f, 1e-4f);
    // Flattened to nothing, nothing is hit.
    entity->getParentSceneNode()->setScale(2, 0, 2);
    scene->getRootSceneNode()->_update(true, false);
    // A y scale of 0 squeezes the triangles into lines at y = 0. The ray runs straight through
    // such a line, which has no area to hit.
    EXPECT_FALSE(PerTriangleHitTest(Query(Ogre::Vector3(1, 0, 0), -Ogre::Vector3::UNIT_Z), false).hit);
}

TEST_F(PickingTest, SoftwareSkinnedPose)
{
    Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create("pick.skeleton", "General", true);
    skeleton->load();  // a skeleton frees its bones and animations only when it was loaded
    Ogre::Bone* bone = skeleton->createBone("root", 0);
    skeleton->setBindingPose();
    Ogre::Animation* animation = skeleton->createAnimation("slide", 1.0f);
    Ogre::NodeAnimationTrack* track = animation->createNodeTrack(0, bone);
    track->createNodeKeyFrame(0.0f)->setTranslate(Ogre::Vector3::ZERO);
    // The bone slides 5 along x within one second, so the end of the animation shifts each vertex
    // by exactly 5.
    track->createNodeKeyFrame(1.0f)->setTranslate(Ogre::Vector3(5, 0, 0));

    Ogre::MeshPtr mesh = MakeMesh("skinned.mesh");
    mesh->_notifySkeleton(skeleton);
    for (unsigned i = 0; i < 4; ++i)
        mesh->addBoneAssignment(Ogre::VertexBoneAssignment{i, 0, 1.0f});
    for (unsigned i = 0; i < 3; ++i)
        mesh->getSubMesh(1)->addBoneAssignment(Ogre::VertexBoneAssignment{i, 0, 1.0f});
    mesh->_compileBoneAssignments();

    Ogre::Entity* entity = Place("skinned.mesh", Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_SCALE);
    Ogre::AnimationState* state = entity->getAnimationState("slide");
    state->setEnabled(true);
    state->setLoop(false);  // a looping state would wrap the end time back to 0
    state->setTimePosition(1.0f);

    // Without the flag the mesh's stored positions come back although the animation is enabled;
    // with it they are shifted by 5.
    for (bool animated : {false, true}) {
        size_t vertexCount = 0, indexCount = 0;
        Ogre::Vector3* vertices = nullptr;
        Ogre::uint32* indices = nullptr;
        // Identity transforms leave the vertices in mesh space, so the skinning shift is the only
        // difference.
        GetMeshInformation(entity, vertexCount, vertices, indexCount, indices, Ogre::Vector3::ZERO,
                           Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE, animated);
        ASSERT_EQ(vertexCount, 7u);
        const float shift = animated ? 5.0f : 0.0f;
        EXPECT_TRUE(vertices[0].positionEquals(Ogre::Vector3(-1 + shift, -1, 0), 1e-4f)) << animated << vertices[0];
        EXPECT_TRUE(vertices[4].positionEquals(Ogre::Vector3(2 + shift, -1, -1), 1e-4f)) << animated << vertices[4];
        delete[] vertices;
        delete[] indices;
    }
    // Software skinning is requested for the read and must be released again, or the entity would
    // go on being skinned in software.
    EXPECT_EQ(entity->getSoftwareAnimationRequests(), 0);
}

// Picking keeps an entity's triangles between rays: what it answers must follow the
// entity's moves, a changed mesh and, for software-skinned picks, the current pose.
TEST_F(PickingTest, RepeatedPicksFollowMovesAndMeshChanges)
{
    Ogre::MeshPtr mesh = MakeMesh("pick.mesh");
    Ogre::Entity* entity = Place("pick.mesh", Ogre::Vector3(0, 0, -5), Ogre::Vector3::UNIT_SCALE);
    Ogre::SceneNode* node = entity->getParentSceneNode();
    // Casts from the plane z = 0 along -z, so a hit's z is that of the nearest surface at x, y.
    auto pickAt = [&](float x, float y) {
        return PerTriangleHitTest(Query(Ogre::Vector3(x, y, 0), -Ogre::Vector3::UNIT_Z), false);
    };

    const st_HitResult first = pickAt(0.5f, 0.5f);
    // The second pick has to repeat the first bit for bit, hence the comparison below without
    // tolerance.
    const st_HitResult again = pickAt(0.5f, 0.5f);
    ASSERT_TRUE(first.hit);
    EXPECT_EQ(again.entity, first.entity);
    EXPECT_EQ(again.position, first.position);  // exactly the same numbers

    // The steps build on each other, so their order counts: "scaled" still stands at z = -7, and
    // "turned" keeps the scale of 3. In that step, world (0.5,7) goes back to local (2.33,-0.17),
    // a point on the triangle, and z is -7 - 1 = -8.
    struct Step {
        const char* what;
        std::function<void()> change;
        float x, y;
        bool hit;
        Ogre::Vector3 position;
    } steps[] = {
        {"moved back", [&] { node->setPosition(0, 0, -7); }, 0.5f, 0.5f, true, {0.5f, 0.5f, -7}},
        {"scaled", [&] { node->setScale(3, 3, 1); }, 2.5f, 2.5f, true, {2.5f, 2.5f, -7}},
        // The triangle (local x 2..4) turns up above the quad.
        {"turned", [&] { node->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z)); },
         0.5f, 7.0f, true, {0.5f, 7.0f, -8}},
        {"back home", [&] {
             // Undoes all three earlier changes, so the buffer steps start from the plain
             // placement.
             node->setOrientation(Ogre::Quaternion::IDENTITY);
             node->setScale(1, 1, 1);
             node->setPosition(0, 0, -5);
         }, 0.5f, 0.5f, true, {0.5f, 0.5f, -5}},
        // The triangle's vertices rewritten in place and the mesh marked changed.
        {"mesh changed", [&] {
             Ogre::VertexData* data = mesh->getSubMesh(1)->vertexData;
             // Same x, y and coordinates as before, with z lowered from -1 to -2; the hit moves to
             // -5 - 2 = -7.
             const float moved[] = {2, -1, -2, 0, 0, 4, -1, -2, 1, 0, 2, 1, -2, 0, 1};
             data->vertexBufferBinding->getBuffer(0)->writeData(0, sizeof(moved), moved, true);
             // The buffer object stays the same when it is overwritten, so this call is what marks
             // the mesh as changed.
             mesh->_dirtyState();
         }, 2.5f, -0.5f, true, {2.5f, -0.5f, -7}},
        // The triangle given a new buffer that is half as far off.
        {"buffer replaced", [&] {
             Ogre::VertexData* data = mesh->getSubMesh(1)->vertexData;
             auto buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
                 data->vertexDeclaration->getVertexSize(0), 3, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
             // z is -0.5 now, so the hit comes at -5.5. This step does not mark the mesh as
             // changed: the new buffer alone has to be noticed.
             const float nearer[] = {2, -1, -0.5f, 0, 0, 4, -1, -0.5f, 1, 0, 2, 1, -0.5f, 0, 1};
             buffer->writeData(0, sizeof(nearer), nearer, true);
             data->vertexBufferBinding->setBinding(0, buffer);
         }, 2.5f, -0.5f, true, {2.5f, -0.5f, -5.5f}},
    };
    for (const Step& step : steps) {
        step.change();
        scene->getRootSceneNode()->_update(true, false);
        // The first pick follows the change directly and the second comes with nothing changed
        // since; both must give the new answer.
        for (int repeat = 0; repeat < 2; ++repeat) {
            const st_HitResult hit = pickAt(step.x, step.y);
            EXPECT_EQ(hit.hit, step.hit) << step.what << " " << repeat;
            EXPECT_TRUE(hit.position.positionEquals(step.position, 1e-4f))
                << step.what << " " << repeat << ": " << hit.position;
        }
    }
}

TEST_F(PickingTest, SkinnedPicksSeeTheCurrentPose)
{
    Ogre::Bone* bone = PlaceSkinned("pose");

    // The order is deliberate: shift and pose change between neighbouring rows, so an answer left
    // over from the row before would fail. The quad covers x from -1 to 1 and moves with the bone.
    // At shift 5 a ray at 5.5 meets it at local 0.5, while one at 0.5 would be at local -4.5 and
    // misses.
    struct Case {
        float shift;  // of the bone along x
        bool animated;
        float x;
        bool hit;
    } cases[] = {
        {0.0f, true, 0.5f, true},  {0.0f, true, 5.5f, false}, {5.0f, true, 0.5f, false},
        {5.0f, true, 5.5f, true},  {0.0f, true, 0.5f, true},  {5.0f, false, 0.5f, true},
        {5.0f, false, 5.5f, false}, {5.0f, true, 5.5f, true},
        // A plain pick right after a skinned one sees the mesh's own positions again.
        {5.0f, false, 0.5f, true},  {5.0f, false, 5.5f, false},
    };
    for (const Case& c : cases) {
        // Sets the position outright, so shifts do not add up from row to row.
        bone->setPosition(c.shift, 0, 0);
        const st_HitResult hit =
            PerTriangleHitTest(Query(Ogre::Vector3(c.x, 0.5f, 0), -Ogre::Vector3::UNIT_Z), c.animated);
        EXPECT_EQ(hit.hit, c.hit) << "shift " << c.shift << " animated " << c.animated << " x " << c.x;
        if (c.hit) {
            // The bone moves along x only, so the hit stays in the quad's plane at z = -5.
            EXPECT_TRUE(hit.position.positionEquals(Ogre::Vector3(c.x, 0.5f, -5), 1e-4f)) << hit.position;
        }
    }
}

TEST_F(PickingTest, SkinnedPicksKeepTheTextureCoordinates)
{
    // Positions and coordinates share one buffer: the skinned copy of it holds new positions only.
    Ogre::Bone* bone = PlaceSkinned("uv");
    // The ray moves along with the bone and meets the same spot on the quad, local (0.5,0.5), in
    // both rounds.
    for (float shift : {0.0f, 5.0f}) {
        bone->setPosition(shift, 0, 0);
        Ogre::Vector2 coord(-1, -1);
        const st_HitResult hit = PerTriangleHitTestWithCoords(
            Query(Ogre::Vector3(shift + 0.5f, 0.5f, 0), -Ogre::Vector3::UNIT_Z), coord, true);
        // Ends the test on a miss, since the coordinates would then still hold their starting
        // values.
        ASSERT_TRUE(hit.hit) << shift;
        // u is (0.5 + 1) / 2 = 0.75 and v is (1 - 0.5) / 2 = 0.25, whatever the shift.
        EXPECT_NEAR(coord.x, 0.75f, 1e-4f) << shift;
        EXPECT_NEAR(coord.y, 0.25f, 1e-4f) << shift;
    }
}

}  // namespace
