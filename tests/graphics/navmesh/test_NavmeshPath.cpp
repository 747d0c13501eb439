#include <cmath>
#include <random>
#include <gtest/gtest.h>
#include "graphics/navmesh/NavmeshTestSupport.h"

namespace {

const Ogre::Vector3 kDown = Ogre::Vector3::NEGATIVE_UNIT_Y;

std::vector<Ogre::Vector3> Positions(const std::list<PathNode>& path)
{
    std::vector<Ogre::Vector3> out;
    for (const PathNode& n : path)
        out.push_back(n.position);
    return out;
}

class NavmeshPath : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BuildPlain(nav, ToArrays(HoleAndIslandGrid()))); }
    cl_CapturingLogger log;
    cl_Navmesh nav;
    std::list<PathNode> path;
};

TEST_F(NavmeshPath, StartAndEndInOneTriangle)
{
    // Both in triangle 1 of cell (0,0), 18 units apart: the end is thinned away.
    nav.FindPath(Ogre::Vector3(30, 0, 35), Ogre::Vector3(45, 0, 45), path);
    EXPECT_EQ(Positions(path), (std::vector<Ogre::Vector3>{{30, 0, 35}}));
    EXPECT_EQ(path.front().normal, Ogre::Vector3::UNIT_Y);

    cl_Navmesh one;
    ASSERT_TRUE(BuildPlain(one, st_NavArrays{{{0, 0, 0}, {0, 0, 500}, {500, 0, 0}}, {0, 1, 2}}));
    one.FindPath(Ogre::Vector3(10, 0, 10), Ogre::Vector3(200, 0, 100), path);
    EXPECT_EQ(Positions(path), (std::vector<Ogre::Vector3>{{10, 0, 10}, {200, 0, 100}}));
    std::list<int> chain{42};
    EXPECT_TRUE(one.BuildEdgeChain(0, 0, chain));
    EXPECT_TRUE(chain.empty());
}

TEST_F(NavmeshPath, NeighbouringTrianglesGoStraight)
{
    // The given points are used, not the dropped ones.
    nav.FindPath(Ogre::Vector3(5, 30, 5), Ogre::Vector3(45, 10, 40), path);
    EXPECT_EQ(Positions(path), (std::vector<Ogre::Vector3>{{5, 30, 5}, {45, 10, 40}}));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 0);
}

TEST_F(NavmeshPath, AroundTheHole)
{
    Ogre::Vector3 start(150, 0, 150), end(350, 0, 150);
    nav.FindPath(start, end, path);
    std::vector<Ogre::Vector3> points = Positions(path);
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front(), start);
    EXPECT_EQ(points.back(), end);
    float length = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        length += points[i].distance(points[i + 1]);
        EXPECT_GE(points[i].distance(points[i + 1]), 20.0f);
        // Every leg stays on the walkable floor.
        for (int s = 0; s <= 10; ++s) {
            Ogre::Vector3 p = points[i] + (points[i + 1] - points[i]) * (s / 10.0f);
            EXPECT_GE(nav.Drop(p + Ogre::Vector3(0, 50, 0), kDown).triangle, 0) << p;
        }
    }
    // The detour around the 100-unit hole is longer than the straight 200 units.
    EXPECT_GT(length, 230.0f);
    EXPECT_LT(length, 400.0f);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 0);
}

TEST_F(NavmeshPath, ToTheIslandStopsAtTheNearestReachedEdgeWithoutComplaint)
{
    Ogre::Vector3 end(840, 0, 140);
    nav.FindPath(Ogre::Vector3(50, 0, 50), end, path);
    ASSERT_GE(path.size(), 2u);
    EXPECT_NE(path.back().position, end);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 0);
    // Rim edges are never entered: the last crossing is a diagonal of the floor's last column.
    EXPECT_GT(path.back().position.x, 450.0f);
    EXPECT_LT(path.back().position.x, 500.0f);

    // The end triangle's edges were never reached.
    std::list<int> chain;
    int island = nav.ForceDrop(end, kDown).triangle;
    EXPECT_FALSE(nav.BuildEdgeChain(0, island, chain));
    EXPECT_FALSE(chain.empty());
}

TEST(NavmeshPathIsolated, NoReachableEdgeLogsAndKeepsOnlyTheStart)
{
    cl_CapturingLogger log;
    cl_Navmesh nav;
    st_GridMesh grid;
    AppendGrid(grid, 2, 2, 50, 0, 0, nullptr);
    st_NavArrays a = ToArrays(grid);
    uint32_t base = static_cast<uint32_t>(a.positions.size());
    a.positions.insert(a.positions.end(), {{500, 0, 0}, {500, 0, 50}, {550, 0, 0}});
    a.indices.insert(a.indices.end(), {base, base + 1, base + 2});
    ASSERT_TRUE(BuildPlain(nav, a));
    std::list<PathNode> path;
    nav.FindPath(Ogre::Vector3(510, 0, 10), Ogre::Vector3(50, 0, 50), path);
    EXPECT_EQ(Positions(path), (std::vector<Ogre::Vector3>{{510, 0, 10}}));
    EXPECT_TRUE(log.Contains("Couldn't find a connection between target and source triangle. Invalid Navemesh?"));

    // No triangle below at all (an empty navmesh): refused with an error, nothing to walk.
    cl_Navmesh empty;
    const int errors = log.Count(LOGTYPE_ERROR);
    empty.FindPath(Ogre::Vector3(5000, 0, 0), Ogre::Vector3(50, 0, 50), path);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), errors + 1);
}

// A strip of three cells: start in the first, end five units past the last crossing.
TEST(NavmeshPathStrip, CrossingsSlideAlongTheirEdgesAndTheEndIsThinnedAway)
{
    cl_CapturingLogger log;
    cl_Navmesh nav;
    nav.SetRimAvoidance(false);
    st_GridMesh grid;
    AppendGrid(grid, 3, 1, 100, 0, 0, nullptr);
    ASSERT_TRUE(BuildPlain(nav, ToArrays(grid)));

    std::list<PathNode> path;
    Ogre::Vector3 start(10, 0, 50), end(205, 0, 52);
    nav.FindPath(start, end, path);
    std::vector<Ogre::Vector3> points = Positions(path);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), start);
    // Last kept point is the crossing of the line x = 200 (cell border), within 20 of the end.
    EXPECT_FLOAT_EQ(points.back().x, 200.0f);
    EXPECT_LT(points.back().distance(end), 20.0f);
    EXPECT_NEAR(points.back().z, 52.0f, 12.0f);
    for (const PathNode& n : path)
        EXPECT_EQ(n.normal, Ogre::Vector3::UNIT_Y);
}

TEST(NavmeshSmoothing, HandCheckedHillClimbWithoutRimAvoidance)
{
    cl_Navmesh nav;
    nav.SetRimAvoidance(false);
    std::vector<RawPathNode> raw(3);
    raw[0].a = raw[0].b = Ogre::Vector3(0, 0, 0);
    raw[1].a = Ogre::Vector3(50, 0, -100);
    raw[1].b = Ogre::Vector3(50, 0, 100);
    raw[2].a = raw[2].b = Ogre::Vector3(100, 0, 40);
    // Passes: t 0.5 stays (flat, step 0.15) -> 0.65 -> flat (0.075) -> 0.575 -> flat (0.0375)
    // -> 0.6125 -> flat (0.01875) -> 0.59375 -> fifth flat pass ends it.
    float sum = nav.SmoothRawPath(raw);
    EXPECT_NEAR(raw[1].t, 0.59375f, 1e-5f);
    EXPECT_FLOAT_EQ(sum, nav.GetPathNodeRating(raw[0], raw[1], raw[2]));
    EXPECT_EQ(raw[0].t, 0.5f);
    EXPECT_EQ(raw[2].t, 0.5f);

    std::vector<RawPathNode> two(2);
    EXPECT_EQ(nav.SmoothRawPath(two), -1.0f);
}

TEST(NavmeshSmoothing, RimEndsHalveTheRatingUntilTheRimDistance)
{
    cl_Navmesh nav;  // rim avoidance on, distance 20
    RawPathNode prev, node, next;
    prev.a = prev.b = Ogre::Vector3(-50, 0, 0);
    next.a = next.b = Ogre::Vector3(50, 0, 0);
    node.a = Ogre::Vector3(0, 0, 0);
    node.b = Ogre::Vector3(0, 0, 100);
    node.rimA = true;
    auto base = [&]() {
        Ogre::Vector3 p = node.Point();
        return 1000.0f / (p.distance(prev.Point()) + next.Point().distance(p));
    };
    struct Case {
        float t;
        bool rimB;
        float factor;
    } cases[] = {
        {0.0f, false, 1.0f}, {0.1f, false, 1.5f}, {0.2f, false, 2.0f}, {0.7f, false, 2.0f},
        {0.9f, true, 1.5f},  {0.5f, true, 2.0f},
    };
    for (const Case& c : cases) {
        node.t = c.t;
        node.rimB = c.rimB;
        EXPECT_NEAR(nav.GetPathNodeRating(prev, node, next), base() * c.factor, 1e-4f) << c.t;
    }
    nav.SetRimAvoidance(false);
    node.t = 0.0f;
    EXPECT_FLOAT_EQ(nav.GetPathNodeRating(prev, node, next), base());
    nav.SetRimAvoidance(true);
    nav.SetRimDistance(0.0f);
    EXPECT_FLOAT_EQ(nav.GetPathNodeRating(prev, node, next), base());
}

// The flood passes over entries that cannot improve anything; costs and links must still be
// exactly those of the plain wave flood, including which of several equal routes wins.
TEST(NavmeshFlood, MatchesThePlainWaveFloodWithTiesAndCorrections)
{
    // A regular grid has many equal routes; a jittered one with fans of long, thin triangles
    // makes later waves undercut costs set by earlier ones.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> jitter(-4.0f, 4.0f);
    for (bool jittered : {false, true}) {
        cl_Navmesh nav;
        st_GridMesh grid;
        AppendGrid(grid, 24, 16, 10, 0, 0, [](int x, int z) { return !(x > 8 && x < 14 && z > 3 && z < 12); });
        st_NavArrays a = ToArrays(grid);
        if (jittered) {
            for (Ogre::Vector3& p : a.positions) {
                p.x += jitter(rng);
                p.z += jitter(rng);
            }
            // A fan of slivers from one far vertex.
            uint32_t hub = static_cast<uint32_t>(a.positions.size());
            a.positions.emplace_back(120, 0, -200);
            for (uint32_t x = 0; x < 24; ++x)
                a.indices.insert(a.indices.end(), {hub, x + 1, x});
        }
        ASSERT_TRUE(BuildPlain(nav, a));
        const int count = static_cast<int>(nav.GetTriangles().size());
        for (int start : {0, 7, count / 2, count - 1}) {
            std::list<int> chain;
            nav.BuildEdgeChainByFlood(start, (start + count / 3) % count, chain);
            std::vector<NavFloodNode> ref = RefEdgeFlood(nav, start);
            const std::vector<NavFloodNode>& got = nav.GetFloodScratch();
            ASSERT_EQ(got.size(), ref.size());
            for (size_t i = 0; i < ref.size(); ++i) {
                ASSERT_EQ(got[i].cost, ref[i].cost) << jittered << " " << start << " edge " << i;
                ASSERT_EQ(got[i].previous, ref[i].previous) << jittered << " " << start << " edge " << i;
            }
        }
    }
}

TEST(NavmeshTriChain, ChainRunsStartToEndAndCullingSkipsCornerNeighbours)
{
    cl_Navmesh nav;
    st_GridMesh grid;
    AppendGrid(grid, 3, 1, 10, 0, 0, nullptr);
    ASSERT_TRUE(BuildPlain(nav, ToArrays(grid)));
    std::list<int> chain;
    ASSERT_TRUE(nav.BuildTriChain(0, 5, chain));
    EXPECT_EQ(chain, (std::list<int>{0, 1, 2, 3, 4, 5}));
    nav.CullTriChain(chain);
    EXPECT_EQ(chain, (std::list<int>{0, 2, 4, 5}));

    std::list<int> none;
    EXPECT_FALSE(nav.BuildTriChain(2, 2, none));
    EXPECT_TRUE(none.empty());
}

}  // namespace

namespace {

// The demo-like floor with a dead-end corridor (one cell wide, three long) off its far side.
st_NavArrays GoldenFloor()
{
    st_GridMesh grid = HoleAndIslandGrid();
    AppendGrid(grid, 1, 3, 50.0f, 100.0f, 300.0f, nullptr);  // welded onto the floor's edge at z = 300
    return ToArrays(grid);
}

struct st_GoldenPath {
    const char* name;
    Ogre::Vector3 start, end;
    bool rimAvoidance;
    std::vector<Ogre::Vector3> points;
};

// Paths worked out once and checked by eye against the floor; any change to the search, the
// crossings, the smoothing or the thinning shows here. The full flood must give them, and so
// must the fast search unless it takes another chain of the same cost (up to rounding).
const st_GoldenPath kGoldenPaths[] = {
    {"AroundTheHole", {150, 0, 150}, {350, 0, 150}, true,
     {{150, 0, 150}, {179.688f, 0, 100}, {200, 0, 79.688f}, {220.312f, 0, 79.688f}, {250, 0, 79.688f},
      {270.312f, 0, 79.688f}, {300, 0, 79.688f}, {322.188f, 0, 100}, {332.5f, 0, 117.5f}, {350, 0, 150}}},
    {"IntoTheDeadEnd", {450, 0, 250}, {125, 0, 430}, true,
     {{450, 0, 250}, {400, 0, 260}, {350, 0, 266.562f}, {300, 0, 271.25f}, {277.812f, 0, 272.188f},
      {250, 0, 274.062f}, {224.062f, 0, 275.938f}, {200, 0, 276.875f}, {171.25f, 0, 278.75f}, {150, 0, 279.688f},
      {129.688f, 0, 300}, {128.75f, 0, 321.25f}, {127.812f, 0, 350}, {126.875f, 0, 373.125f}, {125.938f, 0, 400},
      {125, 0, 425}}},
    // Out of reach: the path stops on the floor's edge nearest the island, without the end.
    {"ToTheIsland", {50, 0, 50}, {840, 0, 140}, true,
     {{50, 0, 50}, {87.188f, 0, 62.812f}, {131.562f, 0, 68.438f}, {177.812f, 0, 72.188f}, {200, 0, 73.125f},
      {225, 0, 75}, {250, 0, 75.938f}, {273.125f, 0, 76.875f}, {300, 0, 79.688f}, {329.688f, 0, 100},
      {350, 0, 110.938f}, {381.562f, 0, 118.438f}, {427.812f, 0, 122.188f}, {450, 0, 123.125f}, {475, 0, 125}}},
    {"AlongTheRimAvoidingIt", {10, 0, 5}, {490, 0, 5}, true,
     {{10, 0, 5}, {35.312f, 0, 14.688f}, {77.812f, 0, 22.187f}, {100, 0, 23.125f}, {125.938f, 0, 24.062f},
      {150, 0, 24.062f}, {175, 0, 25}, {200, 0, 25}, {225, 0, 25}, {250, 0, 25}, {275, 0, 25}, {300, 0, 25},
      {325.938f, 0, 24.062f}, {350, 0, 24.062f}, {376.875f, 0, 23.125f}, {400, 0, 22.187f}, {428.75f, 0, 21.25f},
      {450, 0, 20.312f}, {490, 0, 5}}},
    {"AlongTheRimNotAvoidingIt", {10, 0, 5}, {490, 0, 5}, false,
     {{10, 0, 5}, {39.063f, 0, 10.937f}, {82.5f, 0, 17.5f}, {128.75f, 0, 21.25f}, {150, 0, 22.187f},
      {176.875f, 0, 23.125f}, {200, 0, 24.062f}, {225.938f, 0, 24.062f}, {250, 0, 24.062f}, {276.875f, 0, 23.125f},
      {300, 0, 22.187f}, {329.688f, 0, 20.312f}, {350, 0, 18.437f}, {384.375f, 0, 15.625f}, {440.938f, 0, 9.062f},
      {490, 0, 5}}},
    // The end lies within 20 units of the start (it is the start) and is thinned away.
    {"StartIsEnd", {275, 0, 75}, {275, 0, 75}, true, {{275, 0, 75}}},
};

TEST(NavmeshGoldenPaths, BothSearchesGiveTheRecordedPaths)
{
    cl_CapturingLogger log;
    cl_Navmesh nav;
    ASSERT_TRUE(BuildPlain(nav, GoldenFloor()));
    for (const st_GoldenPath& golden : kGoldenPaths) {
        nav.SetRimAvoidance(golden.rimAvoidance);
        for (bool flood : {false, true}) {
            std::list<PathNode> path;
            if (flood)
                nav.FindPathByFlood(golden.start, golden.end, path);
            else
                nav.FindPath(golden.start, golden.end, path);
            std::vector<Ogre::Vector3> points = Positions(path);
            if (!flood) {
                const int s = nav.ForceDrop(golden.start, Ogre::Vector3::NEGATIVE_UNIT_Y).triangle;
                const int e = nav.ForceDrop(golden.end, Ogre::Vector3::NEGATIVE_UNIT_Y).triangle;
                std::list<int> fast, full;
                nav.BuildEdgeChain(s, e, fast);
                nav.BuildEdgeChainByFlood(s, e, full);
                if (fast != full) {
                    ASSERT_FALSE(fast.empty()) << golden.name;
                    ASSERT_FALSE(full.empty()) << golden.name;
                    const float fullCost = nav.GetFloodScratch()[full.back()].cost;
                    nav.BuildEdgeChain(s, e, fast);
                    EXPECT_NEAR(nav.GetFloodScratch()[fast.back()].cost, fullCost,
                                cl_NavEdgeGraph::GetCostTolerance(fullCost, std::max(fast.size(), full.size())))
                        << golden.name;
                    EXPECT_EQ(points.front(), golden.points.front()) << golden.name;
                    EXPECT_EQ(points.back(), golden.points.back()) << golden.name;
                    continue;
                }
            }
            ASSERT_EQ(points.size(), golden.points.size()) << golden.name << (flood ? " by flood" : "");
            for (size_t i = 0; i < points.size(); ++i) {
                EXPECT_NEAR(points[i].x, golden.points[i].x, 2e-3f) << golden.name << " point " << i;
                EXPECT_EQ(points[i].y, golden.points[i].y) << golden.name << " point " << i;
                EXPECT_NEAR(points[i].z, golden.points[i].z, 2e-3f) << golden.name << " point " << i;
            }
            for (const PathNode& n : path)
                EXPECT_EQ(n.normal, Ogre::Vector3::UNIT_Y) << golden.name;
        }
    }
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 0);
}

}  // namespace
