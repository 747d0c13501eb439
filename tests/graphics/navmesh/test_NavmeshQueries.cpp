#include <cmath>
#include <limits>
#include <random>
#include <gtest/gtest.h>
#include "graphics/navmesh/NavmeshTestSupport.h"

namespace {

const Ogre::Vector3 kDown = Ogre::Vector3::NEGATIVE_UNIT_Y;

class NavmeshQueries : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BuildPlain(nav, ToArrays(HoleAndIslandGrid()), 5)); }
    cl_CapturingLogger log;
    cl_Navmesh nav;
};

TEST_F(NavmeshQueries, DropFindsFloorAndIslandButNotTheHole)
{
    struct Case {
        Ogre::Vector3 origin;
        bool hit;
    } cases[] = {
        {{50, 100, 50}, true},     // floor
        {{250, 100, 150}, false},  // hole
        {{850, 100, 150}, true},   // island
        {{600, 100, 150}, false},  // between floor and island
        {{-10, 100, 10}, false},   // beside the floor
    };
    for (const Case& c : cases) {
        st_NavmeshHit hit = nav.Drop(c.origin, kDown);
        EXPECT_EQ(hit.triangle >= 0, c.hit) << c.origin;
        if (c.hit)
            EXPECT_EQ(hit.point, Ogre::Vector3(c.origin.x, 0, c.origin.z));
        else
            EXPECT_EQ(hit.point, c.origin);
        EXPECT_EQ(nav.ForceDrop(c.origin, kDown).triangle >= 0, true) << "every ray meets some plane";
    }
}

TEST_F(NavmeshQueries, DropFromJustBelowTheSurfaceUsesTheReversedRay)
{
    st_NavmeshHit hit = nav.Drop(Ogre::Vector3(60, -0.5f, 70), kDown);
    ASSERT_GE(hit.triangle, 0);
    EXPECT_EQ(hit.point, Ogre::Vector3(60, 0, 70));
}

TEST_F(NavmeshQueries, PointOnASharedEdgeIsInsideBothAndTheEarlierTriangleWins)
{
    // Cell (0,0) is triangles 0 and 1; their shared diagonal runs from (0,0,50) to (50,0,0).
    Ogre::Vector3 onDiagonal(25, 0, 25);
    EXPECT_TRUE(nav.IsInsideTri(0, onDiagonal));
    EXPECT_TRUE(nav.IsInsideTri(1, onDiagonal));
    EXPECT_EQ(nav.Drop(Ogre::Vector3(25, 40, 25), kDown).triangle, 0);
    EXPECT_FALSE(nav.IsInsideTri(0, Ogre::Vector3(40, 0, 40)));
    EXPECT_TRUE(nav.IsInsideTri(1, Ogre::Vector3(40, 0, 40)));
}

TEST_F(NavmeshQueries, ForceDropOutsideGivesTheBestCentreAndTheOffsetToThePlanePoint)
{
    Ogre::Vector3 origin(250, 100, 150);
    st_NavmeshForcedHit hit = nav.ForceDrop(origin, kDown);
    st_NavmeshForcedHit ref = RefForceDrop(nav, origin, kDown);
    ASSERT_GE(hit.triangle, 0);
    EXPECT_EQ(hit.triangle, ref.triangle);
    EXPECT_EQ(hit.point, nav.GetTriangles()[hit.triangle].centre);
    EXPECT_TRUE((hit.point + hit.offset).positionEquals(Ogre::Vector3(250, 0, 150), 1e-3f));
    EXPECT_NE(hit.offset, Ogre::Vector3::ZERO);
}

TEST(NavmeshForceDrop, OneTriangleHitInsideHasNoOffset)
{
    cl_Navmesh nav;
    st_NavArrays a{{{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, {0, 1, 2}};
    ASSERT_TRUE(BuildPlain(nav, a));
    st_NavmeshForcedHit hit = nav.ForceDrop(Ogre::Vector3(2, 5, 2), kDown);
    EXPECT_EQ(hit.triangle, 0);
    EXPECT_EQ(hit.point, Ogre::Vector3(2, 0, 2));
    EXPECT_EQ(hit.offset, Ogre::Vector3::ZERO);
}

TEST(NavmeshForceDrop, GrazedUpperStoreyBeatsTheFloorHitInside)
{
    cl_Navmesh nav;
    st_NavArrays a;
    a.positions = {{-500, 0, -500}, {-500, 0, 1500}, {1500, 0, -500},  // floor, facing up
                   {0, 100, 0},     {0, 100, 10},   {10, 100, 0}};   // small upper triangle
    a.indices = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(BuildPlain(nav, a));
    // Just outside the upper triangle's long side: the floor is hit inside at distance 200, the
    // upper plane 100 away, 4 units from the upper centre.
    Ogre::Vector3 origin(6, 200, 6);
    st_NavmeshForcedHit hit = nav.ForceDrop(origin, kDown);
    EXPECT_EQ(hit.triangle, 1);
    EXPECT_EQ(hit.point, nav.GetTriangles()[1].centre);
    EXPECT_EQ(nav.Drop(origin, kDown).triangle, 0);
}

TEST(NavmeshForceDrop, TriangleFacingAwayIsNeverHit)
{
    cl_Navmesh nav;
    st_NavArrays a{{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, {0, 1, 2}};  // normal points down
    ASSERT_TRUE(BuildPlain(nav, a));
    EXPECT_EQ(nav.Drop(Ogre::Vector3(2, 5, 2), kDown).triangle, -1);
    EXPECT_EQ(nav.Drop(Ogre::Vector3(2, -5, 2), kDown).triangle, -1);
    st_NavmeshForcedHit none = nav.ForceDrop(Ogre::Vector3(2, 5, 2), kDown);
    EXPECT_EQ(none.triangle, -1);
    EXPECT_EQ(none.point, Ogre::Vector3::ZERO);
    EXPECT_EQ(nav.Drop(Ogre::Vector3(2, -5, 2), Ogre::Vector3::UNIT_Y).triangle, 0);
}

// The indexed drops must give exactly what a scan of every triangle gives, ties included.
TEST(NavmeshDropIndex, MatchesAFullScanOnABumpyMeshWithHoles)
{
    cl_Navmesh nav;
    st_GridMesh grid;
    auto bumps = [](float x, float z) { return 20.0f * std::sin(x / 70.0f) * std::cos(z / 90.0f); };
    AppendGrid(grid, 30, 20, 25.0f, 0, 0, [](int x, int z) { return (x * 7 + z * 3) % 11 != 0; }, bumps);
    AppendGrid(grid, 4, 4, 25.0f, 900, 100, nullptr, bumps);
    AppendGrid(grid, 6, 6, 25.0f, 100, 100, nullptr, [](float, float) { return 60.0f; });  // upper storey
    ASSERT_TRUE(BuildPlain(nav, ToArrays(grid)));

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(-50, 1050), uz(-50, 550), uy(-30, 200), slope(-0.6f, 0.6f);
    for (int i = 0; i < 3000; ++i) {
        Ogre::Vector3 origin(ux(rng), uy(rng), uz(rng));
        if (i % 3 == 0) {  // on grid lines and vertices: the tie cases
            origin.x = std::round(origin.x / 25.0f) * 25.0f;
            if (i % 2 == 0)
                origin.z = std::round(origin.z / 25.0f) * 25.0f;
        }
        Ogre::Vector3 dir = kDown;
        if (i % 4 == 1)
            dir = Ogre::Vector3(slope(rng), -1, slope(rng));
        else if (i % 4 == 2)
            dir = Ogre::Vector3(slope(rng), slope(rng), slope(rng));
        st_NavmeshHit a = nav.Drop(origin, dir), b = RefDrop(nav, origin, dir);
        ASSERT_EQ(a.triangle, b.triangle) << i << " " << origin << dir;
        ASSERT_EQ(a.point, b.point) << i;
        st_NavmeshForcedHit fa = nav.ForceDrop(origin, dir), fb = RefForceDrop(nav, origin, dir);
        ASSERT_EQ(fa.triangle, fb.triangle) << i << " " << origin << dir;
        ASSERT_EQ(fa.point, fb.point) << i;
        ASSERT_EQ(fa.offset, fb.offset) << i;
    }
}

// Nearly vertical walls met by rays almost parallel to them: the hit points carry large rounding
// errors along the ray, which the index must not turn into missed triangles.
TEST(NavmeshDropIndex, MatchesAFullScanOnGrazingWalls)
{
    cl_Navmesh nav;
    st_NavArrays a;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> tilt(-1e-3f, 1e-3f), tiny(-2e-4f, 2e-4f), u(0.0f, 1.0f);
    for (int k = 0; k < 200; ++k) {
        float x = k * 5.0f, t = (k % 4 == 0) ? 0.0f : tilt(rng);
        uint32_t base = static_cast<uint32_t>(a.positions.size());
        a.positions.insert(a.positions.end(), {{x, 0, 0}, {x + t * 100, 100, 0}, {x, 0, 100}, {x + t * 100, 100, 100}});
        if (k % 2)
            a.indices.insert(a.indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
        else
            a.indices.insert(a.indices.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
    ASSERT_TRUE(BuildPlain(nav, a));
    for (int i = 0; i < 3000; ++i) {
        Ogre::Vector3 origin(u(rng) * 1000.0f, u(rng) * 300.0f - 100.0f, u(rng) * 100.0f);
        Ogre::Vector3 dir;
        switch (i % 3) {
        case 0: dir = Ogre::Vector3(tiny(rng), -1, tiny(rng)); break;
        case 1: dir = Ogre::Vector3(tiny(rng), u(rng) - 0.5f, 1); break;
        default: dir = Ogre::Vector3(0, -1, 0); break;
        }
        st_NavmeshHit h = nav.Drop(origin, dir), rh = RefDrop(nav, origin, dir);
        ASSERT_EQ(h.triangle, rh.triangle) << i << " " << origin << dir;
        ASSERT_EQ(h.point, rh.point) << i;
        st_NavmeshForcedHit f = nav.ForceDrop(origin, dir), rf = RefForceDrop(nav, origin, dir);
        ASSERT_EQ(f.triangle, rf.triangle) << i << " " << origin << dir;
        ASSERT_EQ(f.offset, rf.offset) << i;
    }
}

TEST_F(NavmeshQueries, SurfaceIdsFallBackToTheDefault)
{
    const int count = static_cast<int>(nav.GetTriangles().size());
    EXPECT_EQ(nav.GetSurfaceId(-1), 5);
    EXPECT_EQ(nav.GetSurfaceId(count), 5);
    EXPECT_EQ(nav.GetSurfaceId(0), 5);
    // Triangle 0's centre is (50/3, 0, 50/3); a box whose face passes exactly through it counts.
    Ogre::Vector3 c = nav.GetTriangles()[0].centre;
    Ogre::Vector3 boxCentre = c + Ogre::Vector3(3, 0, 0);
    nav.SetLocalSurfaceId(2, boxCentre, Ogre::Vector3(std::fabs(c.x - boxCentre.x), 1, 1));
    EXPECT_EQ(nav.GetSurfaceId(0), 2);
    EXPECT_EQ(nav.GetSurfaceId(1), 5);
    nav.SetLocalSurfaceId(-1, c, Ogre::Vector3(1, 1, 1));
    EXPECT_EQ(nav.GetSurfaceId(0), 5);
}

TEST_F(NavmeshQueries, ExamineTagsGetIdsInOrderOfFirstUse)
{
    EXPECT_FALSE(nav.AddExamineTag(-1, "never"));
    EXPECT_FALSE(nav.AddExamineTag(100000, "never"));
    EXPECT_TRUE(nav.GetExamineTagTable().empty());
    EXPECT_TRUE(nav.AddExamineTag(3, "chest"));
    EXPECT_TRUE(nav.AddExamineTag(4, "door"));
    EXPECT_TRUE(nav.AddExamineTag(5, "chest"));
    EXPECT_EQ(nav.GetExamineTagTable().at("chest"), 0);
    EXPECT_EQ(nav.GetExamineTagTable().at("door"), 1);
    EXPECT_EQ(nav.GetTriangles()[5].examineTags, (std::set<int>{0}));
}

TEST_F(NavmeshQueries, ExaminingByDistanceIgnoresHeightAndByTagIgnoresDistance)
{
    Ogre::Vector3 standing(60, 150, 60);  // drops to (60, 0, 60)
    // Unknown tag: strictly closer than the maximum in x and z; the target's height is ignored.
    EXPECT_TRUE(nav.IsExaminableFrom(standing, Ogre::Vector3(60, 900, 279), "x"));
    EXPECT_FALSE(nav.IsExaminableFrom(standing, Ogre::Vector3(60, 0, 280), "x"));
    EXPECT_TRUE(nav.IsExaminableFrom(standing, Ogre::Vector3(60, 0, 109), "x", 50));
    EXPECT_FALSE(nav.IsExaminableFrom(standing, Ogre::Vector3(60, 0, 110), "x", 50));

    // Tag the floor cell (1,1) from an examine mesh with the same corners.
    st_GridMesh cell;
    AppendGrid(cell, 1, 1, 50.0f, 50.0f, 50.0f, nullptr);
    st_NavArrays em = ToArrays(cell);
    ASSERT_TRUE(nav.AddExamineArrays(em.positions, em.indices, "desk", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                     Ogre::Vector3::UNIT_SCALE));
    EXPECT_TRUE(nav.IsExaminableFrom(Ogre::Vector3(70, 10, 80), Ogre::Vector3(5000, 0, 5000), "desk"));
    EXPECT_FALSE(nav.IsExaminableFrom(Ogre::Vector3(20, 10, 20), Ogre::Vector3(20, 0, 21), "desk"));

    // A mesh that matches nothing registers nothing: that tag still goes by distance.
    AppendGrid(cell, 1, 1, 50.0f, 5000.0f, 5000.0f, nullptr);
    cell.indices.erase(cell.indices.begin(), cell.indices.begin() + 6);
    em = ToArrays(cell);
    ASSERT_TRUE(nav.AddExamineArrays(em.positions, em.indices, "far", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                     Ogre::Vector3::UNIT_SCALE));
    EXPECT_EQ(nav.GetExamineTagTable().count("far"), 0u);
    EXPECT_TRUE(nav.IsExaminableFrom(standing, Ogre::Vector3(60, 0, 100), "far"));

    // Nothing below at all.
    cl_Navmesh empty;
    EXPECT_FALSE(empty.IsExaminableFrom(standing, standing, "x"));
}

TEST_F(NavmeshQueries, MatchingTriangleNeedsEveryCornerWithinOneUnit)
{
    // Triangle 0 of cell (0,0): (0,0,0) (0,0,50) (50,0,0).
    EXPECT_EQ(nav.FindMatchingTri({50, 0, 0.9f}, {0, 0.5f, 50}, {0, 0, 0}), 0);
    EXPECT_EQ(nav.FindMatchingTri({50, 0, 1.0f}, {0, 0, 50}, {0, 0, 0}), -1);
    EXPECT_EQ(nav.FindMatchingTri({-5, 0, 0}, {0, 0, 50}, {50, 0, 0}), -1);
    int v = -1;
    EXPECT_TRUE(nav.GetSharedVertex(0, 1, v));
    EXPECT_EQ(v, nav.GetTriangles()[0].corners[1]);
    EXPECT_FALSE(nav.GetSharedVertex(0, static_cast<int>(nav.GetTriangles().size()) - 1, v));
}

}  // namespace

namespace {

// The line-against-box test of the triangle tree without its margins.
bool PlainLineMeetsBox(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const Ogre::Vector3& lo,
                       const Ogre::Vector3& hi)
{
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (direction[a] == 0.0f) {
            if (origin[a] < lo[a] || origin[a] > hi[a])
                return false;
            continue;
        }
        float t1 = (lo[a] - origin[a]) / direction[a];
        float t2 = (hi[a] - origin[a]) / direction[a];
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (!(tmin <= tmax))
            return false;
    }
    return true;
}

// Rays that cross a flat triangle right on its edge along the box's side only touch its
// bounding box. In float, the entry and exit distances of the touching line round apart often
// enough that a box without margins loses the triangle; the tree's margins must keep every
// such hit that the exact test accepts.
TEST(NavmeshTriangleTree, RaysTouchingTheBoxAtATriangleEdgeStillHit)
{
    cl_Navmesh nav;
    ASSERT_TRUE(BuildPlain(nav, st_NavArrays{{{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, {0, 1, 2}}));
    const Ogre::Vector3 lo(0, 0, 0), hi(10, 0, 10);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> along(0.0f, 10.0f), slope(-3.0f, 3.0f), far(1.0f, 400.0f);
    int hits = 0, plainMisses = 0;
    for (int i = 0; i < 4000; ++i) {
        // Through a point of the edge z = 0 (or x = 0), downwards and across that side.
        const float s = along(rng);
        const Ogre::Vector3 onEdge = i % 2 ? Ogre::Vector3(s, 0, 0) : Ogre::Vector3(0, 0, s);
        const float dx = slope(rng);
        const Ogre::Vector3 dir(dx, -1.0f, slope(rng));
        const Ogre::Vector3 origin = onEdge - dir * far(rng);
        const st_NavmeshHit expected = RefDrop(nav, origin, dir);
        if (expected.triangle != 0)
            continue;
        ++hits;
        plainMisses += PlainLineMeetsBox(origin, dir, lo, hi) ? 0 : 1;
        const st_NavmeshHit hit = nav.Drop(origin, dir);
        ASSERT_EQ(hit.triangle, 0) << i << " " << origin << " " << dir;
        ASSERT_EQ(hit.point, expected.point) << i;
        ASSERT_EQ(nav.ForceDrop(origin, dir).triangle, 0) << i;
    }
    EXPECT_GT(hits, 500);
    // The case is real: without the margins a good share of these hits would be lost.
    EXPECT_GT(plainMisses, 20) << "of " << hits;
}

}  // namespace
