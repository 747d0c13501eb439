/*
 * Builds small navmeshes from arrays of positions and indices and checks what comes out: which
 * vertices weld, how triangles and edges refer to each other, and which edges and vertices form
 * the rim. The later tests cover placement, refusal of bad input and rebuilding over an existing
 * mesh. Expected values follow from the input by hand. A refused build must leave the earlier
 * navmesh usable, so those tests build a good one first and query it again afterwards.
 */
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include "graphics/navmesh/NavmeshTestSupport.h"

namespace {

class NavmeshBuild : public ::testing::Test {
protected:
    // Declared before nav, so it exists before the navmesh and outlives it. Each test gets a new
    // fixture, so error counts start from an empty log.
    cl_CapturingLogger log;
    cl_Navmesh nav;
};

// Two triangles given as a soup of six vertices; equal positions weld into four.
TEST_F(NavmeshBuild, WeldsEqualPositionsAndSharesTheirEdge)
{
    st_NavArrays a;
    a.positions = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    a.indices = {0, 1, 2, 3, 4, 5};
    // Welding numbers vertices by first appearance: positions 0, 1, 2 and 5 become vertices 0 to
    // 3, while 3 and 4 fall onto 2 and 1. Triangle 1 therefore turns from 3, 4, 5 into 2, 1, 3.
    ASSERT_TRUE(BuildPlain(nav, a));

    ASSERT_EQ(nav.GetVertices().size(), 4u);
    ASSERT_EQ(nav.GetTriangles().size(), 2u);
    ASSERT_EQ(nav.GetEdges().size(), 5u);
    const NavTriangle& t1 = nav.GetTriangles()[1];
    EXPECT_EQ(t1.corners[0], 2);
    EXPECT_EQ(t1.corners[1], 1);
    EXPECT_EQ(t1.corners[2], 3);
    EXPECT_EQ(t1.normal, Ogre::Vector3(0, 1, 0));
    EXPECT_TRUE(nav.GetTriangles()[0].centre.positionEquals(Ogre::Vector3(10.0f / 3, 0, 10.0f / 3), 1e-5f));

    // The diagonal is edge 1 of triangle 0 (corner 1 -> corner 2) and edge 0 of triangle 1.
    int shared = nav.GetTriangles()[0].edges[1];
    EXPECT_EQ(t1.edges[0], shared);
    const NavEdge& e = nav.GetEdges()[shared];
    EXPECT_EQ(e.vertexA, 1);
    EXPECT_EQ(e.vertexB, 2);
    EXPECT_EQ(e.triangles[1], 0);  // first user
    EXPECT_EQ(e.triangles[0], 1);  // second user
    EXPECT_EQ(e.midpoint, Ogre::Vector3(5, 0, 5));
    EXPECT_FALSE(e.IsRim());
    for (size_t i = 0; i < nav.GetEdges().size(); ++i)
        EXPECT_EQ(nav.GetEdges()[i].IsRim(), static_cast<int>(i) != shared) << i;
    // The ends of the diagonal also end outer edges, so all four vertices are on the rim although
    // the diagonal is not.
    EXPECT_EQ(nav.GetRimVertices(), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(NavmeshBuild, PositionsThatDifferByOneUlpStayApart)
{
    st_NavArrays a;
    float nudged = std::nextafter(10.0f, 11.0f);
    a.positions = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {nudged, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    a.indices = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(BuildPlain(nav, a));
    // The nudged corner is a vertex of its own, so the triangles have just one vertex in common
    // and no side: 5 vertices and 2 * 3 = 6 edges.
    EXPECT_EQ(nav.GetVertices().size(), 5u);
    EXPECT_EQ(nav.GetEdges().size(), 6u);
    for (const NavEdge& e : nav.GetEdges())
        EXPECT_TRUE(e.IsRim());

    // Minus zero equals zero and welds with it.
    a.positions[3] = {10, -0.0f, 0};
    ASSERT_TRUE(BuildPlain(nav, a));
    EXPECT_EQ(nav.GetVertices().size(), 4u);
}

TEST_F(NavmeshBuild, ThirdTriangleOnAnEdgeOverwritesTheSecondSlot)
{
    st_NavArrays a;
    a.positions = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {-10, 0, 5}, {5, 10, 5}};
    // All three use the side 0-1.
    a.indices = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    ASSERT_TRUE(BuildPlain(nav, a));
    int e = nav.GetTriangles()[0].edges[0];
    // Triangle 1 lists the side as 1, 0, so the match ignores direction.
    EXPECT_EQ(nav.GetTriangles()[1].edges[0], e);
    EXPECT_EQ(nav.GetTriangles()[2].edges[0], e);
    EXPECT_EQ(nav.GetEdges()[e].triangles[1], 0);
    // Slot 0 held triangle 1 until triangle 2 replaced it. Triangle 1 still refers to the edge,
    // but the edge no longer names it.
    EXPECT_EQ(nav.GetEdges()[e].triangles[0], 2);
}

TEST_F(NavmeshBuild, RimOfAGridIsItsBorder)
{
    st_GridMesh grid;
    AppendGrid(grid, 3, 3, 10.0f, 0, 0, nullptr);
    ASSERT_TRUE(BuildPlain(nav, ToArrays(grid)));
    EXPECT_EQ(nav.GetVertices().size(), 16u);
    EXPECT_EQ(nav.GetTriangles().size(), 18u);
    EXPECT_EQ(nav.GetEdges().size(), 33u);  // 12 + 12 grid lines, 9 diagonals
    std::set<int> interior;
    for (int v = 0; v < 16; ++v) {
        const Ogre::Vector3& p = nav.GetVertices()[v];
        bool border = p.x == 0 || p.x == 30 || p.z == 0 || p.z == 30;
        EXPECT_EQ(nav.IsRimVertex(v), border) << v;
        EXPECT_EQ(nav.GetRimVertices().count(v) == 1, border) << v;
    }
    int rimEdges = 0;
    for (const NavEdge& e : nav.GetEdges())
        rimEdges += e.IsRim() ? 1 : 0;
    EXPECT_EQ(rimEdges, 12);
}

TEST_F(NavmeshBuild, PlacementRotatesThenScalesThenMoves)
{
    st_NavArrays a;
    a.positions = {{1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    a.indices = {0, 1, 2};
    Ogre::Quaternion quarter(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    // The uneven scale makes the order visible: scaling first would take (1,0,0) to (2,0,0) and
    // then to (0,0,-2), not to z = -3.
    ASSERT_TRUE(nav.BuildFromArrays(a.positions, a.indices, Ogre::Vector3(100, 5, 0), quarter,
                                    Ogre::Vector3(2, 1, 3), 7));
    // (1,0,0) turns to (0,0,-1), scales to (0,0,-3): scaling after rotation.
    EXPECT_TRUE(nav.GetVertices()[0].positionEquals(Ogre::Vector3(100, 5, -3), 1e-4f));
    // (0,0,1) turns to (1,0,0), scales to (2,0,0).
    EXPECT_TRUE(nav.GetVertices()[1].positionEquals(Ogre::Vector3(102, 5, 0), 1e-4f));
    EXPECT_EQ(nav.GetDefaultSurfaceId(), 7);
    EXPECT_EQ(nav.GetPosition(), Ogre::Vector3(100, 5, 0));
    EXPECT_EQ(nav.GetScale(), Ogre::Vector3(2, 1, 3));
}

TEST_F(NavmeshBuild, IndicesOutOfRangeAreRefusedAndKeepTheOldMesh)
{
    st_GridMesh grid;
    AppendGrid(grid, 2, 2, 10.0f, 0, 0, nullptr);
    ASSERT_TRUE(BuildPlain(nav, ToArrays(grid), 3));
    const size_t triangles = nav.GetTriangles().size();

    st_NavArrays bad;
    bad.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    bad.indices = {0, 1, 3};
    // Placement and surface id differ from the old ones, so the checks below would show either
    // being taken over before the refusal.
    EXPECT_FALSE(nav.BuildFromArrays(bad.positions, bad.indices, Ogre::Vector3(1, 2, 3), Ogre::Quaternion::IDENTITY,
                                     Ogre::Vector3::UNIT_SCALE, 9));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 1);
    EXPECT_EQ(nav.GetTriangles().size(), triangles);
    EXPECT_EQ(nav.GetDefaultSurfaceId(), 3);
    EXPECT_EQ(nav.GetPosition(), Ogre::Vector3::ZERO);
    EXPECT_GE(nav.Drop(Ogre::Vector3(5, 10, 5), Ogre::Vector3::NEGATIVE_UNIT_Y).triangle, 0);

    // Trailing indices that make no whole triangle are ignored, not read.
    bad.indices = {0, 1, 2, 7};
    // Index 7 is out of range too, but it comes after the one whole triangle and so does not cause
    // a refusal.
    EXPECT_TRUE(BuildPlain(nav, bad));
    EXPECT_EQ(nav.GetTriangles().size(), 1u);
}

TEST_F(NavmeshBuild, NonFinitePositionsAreRefused)
{
    st_NavArrays good{{{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, {0, 1, 2}};
    ASSERT_TRUE(BuildPlain(nav, good));
    st_NavArrays nan = good;
    nan.positions[1].y = std::nanf("");
    EXPECT_FALSE(BuildPlain(nav, nan));
    // Finite in the file, infinite once scaled into the scene.
    st_NavArrays huge = good;
    // 3e38 still fits a float, whose largest value is about 3.4e38; the x scale of 10 takes it
    // past that.
    huge.positions[2].x = 3e38f;
    EXPECT_FALSE(nav.BuildFromArrays(huge.positions, huge.indices, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                     Ogre::Vector3(10, 1, 1), 0));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 2);
    EXPECT_EQ(nav.GetVertices()[1], Ogre::Vector3(0, 0, 10));

    // Rays that are not finite meet nothing.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(nav.Drop(Ogre::Vector3(2, std::nanf(""), 2), Ogre::Vector3::NEGATIVE_UNIT_Y).triangle, -1);
    EXPECT_EQ(nav.ForceDrop(Ogre::Vector3(2, 5, 2), Ogre::Vector3(0, -inf, 0)).triangle, -1);
    EXPECT_EQ(nav.ForceDrop(Ogre::Vector3(2, 5, 2), Ogre::Vector3::NEGATIVE_UNIT_Y).triangle, 0);
}

TEST_F(NavmeshBuild, RebuildKeepsTheTagTableButDropsTagsAndLocalSurfaces)
{
    st_GridMesh grid;
    AppendGrid(grid, 2, 1, 10.0f, 0, 0, nullptr);
    st_NavArrays a = ToArrays(grid);
    ASSERT_TRUE(BuildPlain(nav, a));
    ASSERT_TRUE(nav.AddExamineTag(1, "door"));
    nav.SetLocalSurfaceId(4, Ogre::Vector3(0, 0, 0), Ogre::Vector3(100, 100, 100));
    ASSERT_TRUE(BuildPlain(nav, a));
    // The name stays in the table while triangle 1 loses its own tag, so a table entry does not
    // mean that some triangle carries it.
    EXPECT_EQ(nav.GetExamineTagTable().count("door"), 1u);
    EXPECT_TRUE(nav.GetTriangles()[1].examineTags.empty());
    EXPECT_EQ(nav.GetSurfaceId(1), 0);
}

}  // namespace
