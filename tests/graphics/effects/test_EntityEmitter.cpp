/*
 * Checks where the entity emitter puts particles: on the triangles of an entity's mesh, chosen by
 * the distribution word in the particle script. SetUp registers the emitter factory and builds a
 * mesh of nine triangles whose x position tells their size, MakeSystem compiles a script and hands
 * back the system's live emitter, and SizeAt turns an emitted point back into the triangle it came
 * from. Tests that draw positions by hand first call _getEmissionCount, which takes the triangles;
 * others let the system's _update do it. After moving or scaling a node they call Refresh, so the
 * derived transforms are current.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "ParticleTestWorld.h"
#include "TestMeshes.h"
#include "support/CapturingLogger.h"
#include "graphics/effects/cl_EntityEmitterFactory.h"
#include "graphics/particlekit/ParticleKit.h"

namespace {

// A seeded random source for OGRE's random numbers, so the statistics repeat.
class SeededRandom : public Ogre::Math::RandomValueProvider {
public:
    explicit SeededRandom(unsigned seed) : engine(seed) {}
    Ogre::Real getRandomUnit() override { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine); }
    std::mt19937 engine;
};

// Nine right triangles in the z = 0 plane, ten units apart along x, legs growing with the index,
// in a shuffled order so that the sorts have work to do.
const int kSizes[] = {5, 2, 9, 1, 7, 3, 8, 4, 6};
// Must equal the number of entries in kSizes, since Corners and the uniform test index the array
// up to it.
const int kCount = 9;

// Builds three corners per triangle in kSizes order, but places them by size: size 5 comes first
// in the mesh and spans x = 100 to 105. The longest leg is 9 and the places are 20 apart, so
// triangles cannot overlap and x alone identifies one.
std::vector<Ogre::Vector3> Corners()
{
    std::vector<Ogre::Vector3> corners;
    for (int i = 0; i < kCount; ++i) {
        const float x = 20.0f * kSizes[i];
        const float leg = static_cast<float>(kSizes[i]);
        corners.insert(corners.end(), {Ogre::Vector3(x, 0, 0), Ogre::Vector3(x + leg, 0, 0), Ogre::Vector3(x, leg, 0)});
    }
    return corners;
}

// Which triangle (by its size) holds the point; 0 for none.
int SizeAt(const Ogre::Vector3& p)
{
    // The 0.01 keeps a corner whose x came out slightly low in its own triangle: 99.999 / 20 +
    // 0.01 still floors to 5. The point (102, 1) gives 5.11, so size 5.
    const int size = static_cast<int>(std::floor(p.x / 20.0f + 0.01f));
    const float x = p.x - 20.0f * size, y = p.y;
    // Inside means right of one leg, above the other and below the hypotenuse, each with a
    // tolerance of 0.001. For (102, 1) the local point is (2, 1) and 3 <= 5 holds; (104, 3) gives
    // 7 > 5 and returns 0. Points off the z = 0 plane also return 0, so callers must undo any
    // lift, move or scale first.
    if (size < 1 || size > 9 || x < -1e-3f || y < -1e-3f || x + y > size + 1e-3f || std::fabs(p.z) > 1e-3f)
        return 0;
    return size;
}

class EntityEmitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OGRE keeps just this pointer, so the provider has to stay alive until TearDown takes it
        // out again.
        Ogre::Math::SetRandomValueProvider(&random);
        // The function-local static gives one factory for the whole test process, while the check
        // below registers it only where the manager does not know "Entity" yet.
        static cl_EntityEmitterFactory* factory = new cl_EntityEmitterFactory(); // OGRE keeps it for good
        ParticleKit::ParticleSystemManager& kit = ParticleKit::ParticleSystemManager::getSingleton();
        if (!kit.hasEmitterFactory("Entity")) {
            ASSERT_TRUE(kit.addEmitterFactory(factory));
        }
        MakeTriangleMesh("steps.mesh", Corners());
        entity = world.scene->createEntity("steps", "steps.mesh");
        entityNode = world.scene->getRootSceneNode()->createChildSceneNode("steps_node");
        entityNode->attachObject(entity);
    }
    // Runs before the fixture's members are destroyed; without it OGRE would be left pointing at a
    // dead random source.
    void TearDown() override { Ogre::Math::SetRandomValueProvider(nullptr); }

    // The name serves both as template name and as system name, so a test that builds several
    // systems passes a different one each time. The given properties land inside the emitter block
    // after the common ones. The returned emitter belongs to the system; null means that the
    // system was not created or that its first emitter is of another type, and callers assert on
    // it.
    cl_EntityEmitter* MakeSystem(const std::string& properties, const std::string& name = "dust")
    {
        world.Compile("particle_system Test/" + name +
                      "\n{\n quota 5000\n emitter Entity\n {\n  emission_rate 100\n  time_to_live 100\n"
                      "  velocity 1\n" +
                      properties + " }\n}\n");
        system = ParticleKit::ParticleSystemManager::getSingleton().createParticleSystem(name, "Test/" + name,
                                                                                        world.scene);
        if (!system)
            return nullptr;
        systemNode = world.scene->getRootSceneNode()->createChildSceneNode();
        systemNode->attachObject(system);
        return dynamic_cast<cl_EntityEmitter*>(system->getEmitter(0));
    }
    // Brings the derived transforms of the whole node tree up to date without rendering a frame.
    void Refresh() { world.scene->getRootSceneNode()->_update(true, false); }
    // Lets OGRE count a new frame without drawing one. Work that OGRE does once per frame number,
    // such as blending bones, is done again afterwards.
    void NextFrame()
    {
        world.root->_fireFrameStarted();
        world.root->_fireFrameRenderingQueued();
        world.root->_fireFrameEnded();
    }

    // Share of samples per triangle size.
    std::map<int, double> Sample(cl_EntityEmitter* emitter, int samples)
    {
        emitter->_getEmissionCount(1.0f); // the per-update call: triangles are taken afresh
        // A size gets a key once a sample lands on it, so a missing key means a share of zero. Key
        // 0 gathers points that lie on no triangle.
        std::map<int, double> share;
        for (int i = 0; i < samples; ++i)
            share[SizeAt(emitter->getRandomPositionAndNormal().first)] += 1.0 / samples;
        return share;
    }

    // Declared before the world so that it is constructed first and destroyed last.
    SeededRandom random{1234};
    ParticleTestWorld world;
    Ogre::Entity* entity = nullptr;
    Ogre::SceneNode* entityNode = nullptr;
    // This pointer and systemNode describe the latest MakeSystem call; earlier systems live on in
    // the scene.
    Ogre::ParticleSystem* system = nullptr;
    Ogre::SceneNode* systemNode = nullptr;
};

// Sorted by falling area the sizes are 9, 8, 7, 6, 5, 4, 3, 2, 1, so the five ranks pick 9, 7, 5,
// 3 and 1; sorted the other way they pick 1, 3, 5, 7 and 9. The table lists the first four, the
// fifth being too rare to measure.
TEST_F(EntityEmitterTest, SortedDistributionsFavourFiveRanksOfTheSortedTriangles)
{
    // With nine triangles the ranks are 0, 2, 4, 6 and 8 of the sorted list.
    struct Case {
        const char* word;
        std::map<int, double> expected; // size -> share
    };
    const Case cases[] = {
        {"homogeneous", {{9, 0.683}, {7, 0.272}, {5, 0.043}, {3, 0.0026}}},
        {"heterogeneous_1", {{1, 0.683}, {3, 0.272}, {5, 0.043}, {7, 0.0026}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        cl_EntityEmitter* emitter = MakeSystem(std::string("  entity_name steps\n  entity_distribution ") + c.word +
                                                   "\n",
                                               "sorted" + std::to_string(n++));
        ASSERT_TRUE(emitter) << c.word;
        const std::map<int, double> share = Sample(emitter, 20000);
        for (const auto& entry : share) {
            const auto it = c.expected.find(entry.first);
            // A size outside the table, which includes 0 for a miss, may turn up in fewer than 10
            // of the 20000 samples. That leaves room for the fifth rank.
            ASSERT_TRUE(it != c.expected.end() || entry.second < 0.0005) << c.word << ": size " << entry.first;
            if (it != c.expected.end()) {
                // The tolerance of 0.015 is 300 samples out of 20000, several times the random
                // scatter of the largest share.
                EXPECT_NEAR(entry.second, it->second, 0.015) << c.word << ": size " << entry.first;
            }
        }
    }
}

TEST_F(EntityEmitterTest, SortedPlacesHoldWhatAFullSortPutsThere)
{
    // Right triangles with random legs (or all alike: ties keep the mesh order), each at its own
    // x; the five places the choice reads must hold the triangles a full stable sort by area would
    // put there.
    std::mt19937 engine(99);
    std::uniform_real_distribution<float> leg(0.5f, 8.0f);
    int n = 0;
    // The final 0 is no real count: it selects the run with identical triangles, which then uses
    // 101 of them. The small counts make places coincide, the large ones spread them out.
    for (size_t count : {2u, 5u, 6u, 101u, 1000u, 0u}) {
        const bool alike = count == 0;
        if (alike)
            count = 101;
        std::vector<Ogre::Vector3> corners;
        std::vector<std::pair<float, size_t>> areas;
        for (size_t i = 0; i < count; ++i) {
            const float a = alike ? 2.0f : leg(engine), b = alike ? 3.0f : leg(engine), x = 10.0f * i;
            corners.insert(corners.end(), {Ogre::Vector3(x, 0, 0), Ogre::Vector3(x + a, 0, 0), Ogre::Vector3(x, b, 0)});
            // At x = 9990 a float has fewer digits left for the leg, so x + a is rounded.
            // Subtracting x again gives the leg the mesh really has; using a itself could order
            // two nearly equal triangles differently from the emitter.
            const float product = ((x + a) - x) * b; // the leg as the corners hold it
            // Legs a and b give a cross product of length a * b, twice the area. Its square sorts
            // in the same order as the area because lengths are not negative. The second member
            // remembers the mesh index.
            areas.emplace_back(product * product, i);
        }
        const std::string name = "random" + std::to_string(n++);
        MakeTriangleMesh(name + ".mesh", corners);
        world.scene->getRootSceneNode()->createChildSceneNode()->attachObject(
            world.scene->createEntity(name, name + ".mesh"));
        Refresh();
        for (const char* word : {"homogeneous", "heterogeneous_1"}) {
            cl_EntityEmitter* emitter =
                MakeSystem("  entity_name " + name + "\n  entity_distribution " + word + "\n", name + word);
            ASSERT_TRUE(emitter);
            emitter->_getEmissionCount(1.0f);
            ASSERT_EQ(emitter->getTriangleCount(), count);
            std::vector<std::pair<float, size_t>> sorted = areas;
            // Only the areas are compared, so the stable sort leaves equal ones in mesh order.
            // Comparing whole pairs would reverse nothing in the rising case but would hide what
            // the tie rule is.
            std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& p, const auto& q) {
                return std::string(word) == "homogeneous" ? p.first > q.first : p.first < q.first;
            });
            // Integer division gives the places: 101 triangles read 0, 25, 50, 75 and 100, six
            // read 0, 1, 2, 3 and 5, and two read 0 four times and then 1.
            for (size_t place : {size_t(0), (count - 1) / 4, (count - 1) / 2, 3 * (count - 1) / 4, count - 1}) {
                // Mesh triangle i starts at x = 10 * i, so index 7 is expected at 70.
                EXPECT_FLOAT_EQ(emitter->getTriangle(place).K.x, 10.0f * sorted[place].second)
                    << word << ", " << count << " triangles, place " << place;
            }
        }
    }
}

TEST_F(EntityEmitterTest, UniformDistributionsSpreadOverAllButTheLastTriangle)
{
    cl_EntityEmitter* emitter = MakeSystem("  entity_name steps\n  entity_distribution heterogeneous_2\n");
    ASSERT_TRUE(emitter);
    // Eight triangles share 16000 samples, about 2000 each, and the tolerance of 0.015 allows 240
    // either way.
    const std::map<int, double> share = Sample(emitter, 16000);
    // Mesh order: the last triangle (size 6) only on an exact draw of n - 1.
    for (int i = 0; i < kCount - 1; ++i)
        EXPECT_NEAR(share.count(kSizes[i]) ? share.at(kSizes[i]) : 0.0, 1.0 / 8, 0.015) << kSizes[i];
    // No key 0 means that not one sample fell off the mesh.
    EXPECT_EQ(share.count(0), 0u);
}

TEST_F(EntityEmitterTest, VertexAndEdgePlacement)
{
    cl_EntityEmitter* emitter = MakeSystem("  entity_name steps\n  entity_distribution vertex\n");
    ASSERT_TRUE(emitter);
    emitter->_getEmissionCount(1.0f);
    const std::vector<Ogre::Vector3> corners = Corners();
    for (int i = 0; i < 200; ++i) {
        const PositionAndNormal placed = emitter->getRandomPositionAndNormal();
        EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                                [&](const Ogre::Vector3& c) { return c.positionEquals(placed.first, 1e-4f); }))
            << placed.first;
        // The corners run from the origin along x and then to y, which is counter-clockwise seen
        // from +z, so the cross product of the sides points to +z.
        EXPECT_TRUE(placed.second.positionEquals(Ogre::Vector3::UNIT_Z, 1e-4f)) << placed.second;
    }
    // The same emitter is switched over, and the per-update call is repeated before drawing so
    // that the new distribution works on triangles prepared for it.
    emitter->setDistribution(ESD_EDGE);
    emitter->_getEmissionCount(1.0f);
    for (int i = 0; i < 200; ++i) {
        const PositionAndNormal placed = emitter->getRandomPositionAndNormal();
        const int size = SizeAt(placed.first);
        ASSERT_GT(size, 0) << placed.first;
        // Local coordinates make the edge test simple: (102, 3) on size 5 becomes (2, 3), and 2 +
        // 3 = 5 puts it on the hypotenuse. The assertion above keeps size 0 from reaching this
        // step.
        const float x = placed.first.x - 20.0f * size, y = placed.first.y;
        // On a leg or on the hypotenuse.
        const bool onEdge = std::fabs(x) < 1e-3f || std::fabs(y) < 1e-3f || std::fabs(x + y - size) < 1e-3f;
        EXPECT_TRUE(onEdge) << placed.first;
    }
}

TEST_F(EntityEmitterTest, ParticlesStartOnTheSurfaceInWorldSpaceAlongTheNormal)
{
    // The configured direction is +x and the spread is zero, so a particle flying along +z can
    // only have taken it from the triangle's normal.
    cl_EntityEmitter* emitter =
        MakeSystem("  entity_name steps\n  entity_distribution heterogeneous_2\n  auto_direction true\n"
                   "  angle 0\n  direction 1 0 0\n");
    ASSERT_TRUE(emitter);
    // Neither the system's nor the emitter's place matters; the entity's does.
    systemNode->setPosition(5, 6, 7);
    systemNode->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    entityNode->setPosition(0, 0, 3);
    Refresh();
    // Half a second at 100 particles a second gives about 50, well above the 20 demanded below.
    system->_update(0.5f);
    ASSERT_GT(system->getNumParticles(), 20u);
    const Ogre::Affine3& toWorld = systemNode->_getFullTransform();
    for (size_t i = 0; i < system->getNumParticles(); ++i) {
        Ogre::Particle* p = system->getParticle(i);
        // Particles live in world space once emitted; the emitter undid the node's placement. They
        // have since moved along the normal for at most the update's half second.
        EXPECT_GT(SizeAt(Ogre::Vector3(p->mPosition.x, p->mPosition.y, 0)), 0) << p->mPosition << " node " << toWorld;
        // The entity stands at z = 3 and the speed is 1, so half a second carries a particle to
        // 3.5 at most. Motion along z leaves x and y alone, which is why the check above can drop
        // z.
        EXPECT_TRUE(p->mPosition.z >= 3.0f - 1e-3f && p->mPosition.z <= 3.5f + 1e-3f) << p->mPosition;
        EXPECT_TRUE(p->mDirection.normalisedCopy().positionEquals(Ogre::Vector3::UNIT_Z, 1e-3f)) << p->mDirection;
    }
}

TEST_F(EntityEmitterTest, WithoutAutoDirectionTheConfiguredDirectionHolds)
{
    cl_EntityEmitter* emitter = MakeSystem("  entity_name steps\n  angle 0\n  direction 1 0 0\n");
    ASSERT_TRUE(emitter);
    system->_update(0.5f);
    ASSERT_GT(system->getNumParticles(), 0u);
    // The comparison needs no normalising because the script's velocity is 1, which makes the
    // direction vector a unit vector.
    EXPECT_TRUE(system->getParticle(0)->mDirection.positionEquals(Ogre::Vector3::UNIT_X, 1e-3f))
        << system->getParticle(0)->mDirection;
}

TEST_F(EntityEmitterTest, RebuildsOnlyWhenTheObjectMoved)
{
    cl_EntityEmitter* emitter = MakeSystem("  entity_name steps\n");
    ASSERT_TRUE(emitter);
    // Five updates with the entity at rest must share one rebuild. The move below adds the second,
    // and the extra update after it adds none, so the count follows changes and not updates.
    for (int i = 0; i < 5; ++i)
        system->_update(0.1f);
    EXPECT_EQ(emitter->getRebuildCount(), 1u);
    entityNode->setPosition(1, 0, 0);
    Refresh();
    system->_update(0.1f);
    system->_update(0.1f);
    EXPECT_EQ(emitter->getRebuildCount(), 2u);
}

TEST_F(EntityEmitterTest, SortedAreasAreTakenWithTheNodeScale)
{
    // A lies in the xy plane (area 2), B in the yz plane at x = 50 (area 4.5): scaling x grows A
    // only, scaling y or z grows both. With two triangles nearly every particle takes place 0.
    MakeTriangleMesh("planes.mesh", {Ogre::Vector3(0, 0, 0), Ogre::Vector3(2, 0, 0), Ogre::Vector3(0, 2, 0),
                                     Ogre::Vector3(50, 0, 0), Ogre::Vector3(50, 3, 0), Ogre::Vector3(50, 0, 3)});
    Ogre::SceneNode* node = world.scene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(world.scene->createEntity("planes", "planes.mesh"));
    struct Case {
        const char* word;
        Ogre::Vector3 scale;
        char expected;
    };
    // Scale (10, 1, 1) takes A from 2 to 20 and leaves B at 4.5, so A becomes the largest; (1, 10,
    // 1) gives 20 against 45, so B stays ahead. A z scale of 0.1 shrinks B to 0.45 and leaves A at
    // 2, which makes B the smallest. The negative scale mirrors A but its area is still 20.
    const Case cases[] = {
        {"homogeneous", {1, 1, 1}, 'B'},     {"homogeneous", {10, 1, 1}, 'A'},
        {"homogeneous", {-10, 1, 1}, 'A'},   {"homogeneous", {1, 10, 1}, 'B'},
        {"homogeneous", {1, 1, 10}, 'B'},    {"heterogeneous_1", {1, 1, 1}, 'A'},
        {"heterogeneous_1", {10, 1, 1}, 'B'}, {"heterogeneous_1", {1, 1, 0.1f}, 'B'},
    };
    int n = 0;
    for (const Case& c : cases) {
        node->setScale(c.scale);
        Refresh();
        cl_EntityEmitter* emitter = MakeSystem(std::string("  entity_name planes\n  entity_distribution ") + c.word +
                                                   "\n",
                                               "planes" + std::to_string(n++));
        ASSERT_TRUE(emitter);
        emitter->_getEmissionCount(1.0f);
        int onExpected = 0;
        for (int i = 0; i < 300; ++i) {
            // A reaches at most x = 20 when stretched tenfold, while B lies at 50 or 500, so 30
            // separates them. The absolute value covers the mirrored case, where both lie at
            // negative x.
            const float x = std::fabs(emitter->getRandomPositionAndNormal().first.x);
            onExpected += (x < 30.0f ? 'A' : 'B') == c.expected;
        }
        EXPECT_GE(onExpected, 295) << c.word << " at scale " << c.scale;
    }
}

// A character's body hangs below its puppet node, which carries the character's scale:
// particles start on the body as it is drawn, scaled with every parent.
TEST_F(EntityEmitterTest, AParentsScaleCountsToo)
{
    Ogre::SceneNode* puppet = world.scene->getRootSceneNode()->createChildSceneNode();
    // The scale sits one level above the entity's own node, so a rebuild that read only that
    // node's local scale would miss it. Size 5 then spans x = 200 to 210, and halving the point
    // brings it back into SizeAt's range.
    puppet->setScale(2, 2, 2);
    puppet->createChildSceneNode()->attachObject(world.scene->createEntity("scaled_steps", "steps.mesh"));
    Refresh();
    cl_EntityEmitter* emitter = MakeSystem("  entity_name scaled_steps\n  entity_distribution heterogeneous_2\n");
    ASSERT_TRUE(emitter);
    emitter->_getEmissionCount(1.0f);
    int onSteps = 0;
    for (int i = 0; i < 200; ++i)
        onSteps += SizeAt(emitter->getRandomPositionAndNormal().first / 2.0f) > 0;
    EXPECT_EQ(200, onSteps);
    // Scaling the parent later takes the triangles afresh.
    puppet->setScale(1, 1, 1);
    Refresh();
    emitter->_getEmissionCount(1.0f);
    EXPECT_GT(SizeAt(emitter->getRandomPositionAndNormal().first), 0);
}

TEST_F(EntityEmitterTest, ParticlesFollowTheObjectsLaterPlacesAndPoses)
{
    // A moved object, a skinned pose that changed, and a mesh whose triangles were replaced: the
    // next emission stands on the object as it is now.
    MakeLiftedTriangleMesh("lifted.mesh", Corners());
    Ogre::Entity* lifted = world.scene->createEntity("lifted", "lifted.mesh");
    world.scene->getRootSceneNode()->createChildSceneNode()->attachObject(lifted);
    Ogre::AnimationState* lift = lifted->getAnimationState("lift");
    lift->setEnabled(true);
    Refresh();
    int n = 0;
    for (const char* word : {"homogeneous", "heterogeneous_2", "edge"}) {
        // An ASSERT inside the lambda leaves the lambda alone, so after a failure the test goes on
        // with the next place or pose.
        const auto emitsAt = [&](cl_EntityEmitter* emitter, float z, const std::string& when) {
            emitter->_getEmissionCount(1.0f);
            for (int i = 0; i < 100; ++i) {
                const Ogre::Vector3 p = emitter->getRandomPositionAndNormal().first;
                ASSERT_GT(SizeAt(Ogre::Vector3(p.x, p.y, 0)), 0) << word << " " << when << p;
                ASSERT_NEAR(p.z, z, 1e-3f) << word << " " << when;
            }
        };
        const std::string suffix = std::string("\n  entity_distribution ") + word + "\n";
        cl_EntityEmitter* moved = MakeSystem("  entity_name steps" + suffix, "moved" + std::to_string(n));
        ASSERT_TRUE(moved);
        // The previous round left the entity at z = 4, so it goes back before the first check.
        entityNode->setPosition(0, 0, 0);
        Refresh();
        emitsAt(moved, 0.0f, "in place");
        entityNode->setPosition(0, 0, 4);
        Refresh();
        emitsAt(moved, 4.0f, "moved");

        cl_EntityEmitter* skinned = MakeSystem("  entity_name lifted" + suffix, "skinned" + std::to_string(n++));
        ASSERT_TRUE(skinned);
        // OGRE blends the bones at most once a frame.
        lift->setTimePosition(0.25f);
        // Without a new frame the second pose would be read from bones already blended for the
        // first. The lift is linear here: time 0.25 stands at z = 2.5 and 0.75 at 7.5.
        NextFrame();
        emitsAt(skinned, 2.5f, "first pose");
        lift->setTimePosition(0.75f);
        NextFrame();
        emitsAt(skinned, 7.5f, "later pose");
    }

    // New triangles in the same mesh: only the first of the nine (size 5) is left.
    cl_EntityEmitter* emitter = MakeSystem("  entity_name steps\n  entity_distribution heterogeneous_2\n", "swapped");
    ASSERT_TRUE(emitter);
    emitter->_getEmissionCount(1.0f);
    ASSERT_EQ(emitter->getTriangleCount(), 9u);
    Ogre::IndexData* indexData = entity->getMesh()->getSubMesh(0)->indexData;
    const Ogre::uint32 first[] = {0, 1, 2};
    indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, 3, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    indexData->indexBuffer->writeData(0, sizeof(first), first, true);
    // The count has to shrink with the buffer, or a reader would take 27 indices from a buffer
    // that holds three.
    indexData->indexCount = 3;
    // The move makes the emitter take its triangles again, and that pass reads the replaced index
    // data.
    entityNode->setPosition(0, 0, 1);
    Refresh();
    emitter->_getEmissionCount(1.0f);
    EXPECT_EQ(emitter->getTriangleCount(), 1u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(SizeAt(emitter->getRandomPositionAndNormal().first - Ogre::Vector3(0, 0, 1)), 5);
}

TEST_F(EntityEmitterTest, UnresolvedNameEmitsNothingWithOneError)
{
    // Installed before the system is made, so an error raised at any point from the script to the
    // last update is counted.
    cl_CapturingLogger log;
    cl_EntityEmitter* emitter = MakeSystem("  entity_name nobody.body\n");
    ASSERT_TRUE(emitter);
    for (int i = 0; i < 5; ++i)
        system->_update(0.1f);
    EXPECT_EQ(system->getNumParticles(), 0u);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Entity emitter: 'nobody.body' names no entity with triangles; it emits nothing"),
              1);
}

// With n = 1 the five sorted ranks all fall on index 0, and a uniform draw over n - 1 = 0 has
// nowhere else to go.
TEST_F(EntityEmitterTest, SingleTriangleMeshFeedsEveryDistribution)
{
    MakeTriangleMesh("one.mesh", {Ogre::Vector3(0, 0, 0), Ogre::Vector3(2, 0, 0), Ogre::Vector3(0, 2, 0)});
    world.scene->getRootSceneNode()->createChildSceneNode()->attachObject(world.scene->createEntity("one", "one.mesh"));
    Refresh();
    int n = 0;
    for (const char* word : {"homogeneous", "heterogeneous_1", "heterogeneous_2", "vertex", "edge"}) {
        cl_EntityEmitter* emitter =
            MakeSystem(std::string("  entity_name one\n  entity_distribution ") + word + "\n", "one" + std::to_string(n++));
        ASSERT_TRUE(emitter);
        emitter->_getEmissionCount(1.0f);
        ASSERT_EQ(emitter->getTriangleCount(), 1u) << word;
        for (int i = 0; i < 50; ++i) {
            const Ogre::Vector3 p = emitter->getRandomPositionAndNormal().first;
            // This triangle lies at the origin, where SizeAt would answer 0, so its bounds are
            // spelled out: both legs are 2 and x + y stays within 2.
            EXPECT_TRUE(p.x >= -1e-4f && p.y >= -1e-4f && p.x + p.y <= 2.0001f && std::fabs(p.z) < 1e-4f) << word << p;
        }
    }
}

TEST_F(EntityEmitterTest, PropertiesAndClones)
{
    // The two distribution lines are applied in order: "vertex" is taken, then "spiral" is
    // refused.
    cl_EntityEmitter* emitter =
        MakeSystem("  entity_name steps\n  entity_distribution vertex\n  entity_distribution spiral\n"
                   "  entity_scale 1 2 3\n");
    ASSERT_TRUE(emitter);
    // The system's emitter is a clone of the template's.
    EXPECT_EQ(emitter->getEntityName(), "steps");
    EXPECT_EQ(emitter->getDistribution(), ESD_VERTEX) << "an unknown word leaves the distribution";
    EXPECT_EQ(emitter->getScale(), Ogre::Vector3(1, 2, 3));
    // The name of an OGRE entity wins; "steps.x" would name a scene object's sub-mesh.
    EXPECT_EQ(emitter->ResolveEntity("steps"), entity);
    EXPECT_EQ(emitter->ResolveEntity("steps.x"), nullptr);
}

} // namespace
