// The path search that stops near the goal must give what flooding the whole mesh gives.
#include <cmath>
#include <functional>
#include <random>
#include <gtest/gtest.h>
#include "../../../tools/navmesh/NavFloorShapes.h"
#include "graphics/navmesh/NavmeshTestSupport.h"

namespace {

const Ogre::Vector3 kDown = Ogre::Vector3::NEGATIVE_UNIT_Y;

// The cost a chain has in the flood: midpoint to midpoint, summed from its start edge on.
float ChainCost(const cl_Navmesh& nav, const std::list<int>& chain)
{
    float cost = 0.0f;
    const auto& edges = nav.GetEdges();
    for (auto it = chain.begin(); it != chain.end() && std::next(it) != chain.end(); ++it)
        cost = edges[*it].midpoint.distance(edges[*std::next(it)].midpoint) + cost;
    return cost;
}

// True when the chain runs from an edge of triangle s over walkable edges, each sharing a
// triangle with the one before, to an edge of triangle e.
bool IsWalkableChain(const cl_Navmesh& nav, const std::list<int>& chain, int s, int e)
{
    const auto& edges = nav.GetEdges();
    const auto& tris = nav.GetTriangles();
    auto has = [&](int tri, int edge) {
        return tri >= 0 && (tris[tri].edges[0] == edge || tris[tri].edges[1] == edge || tris[tri].edges[2] == edge);
    };
    if (chain.empty() || !has(s, chain.front()) || !has(e, chain.back()))
        return false;
    for (auto it = std::next(chain.begin()); it != chain.end(); ++it) {
        const NavEdge& n = edges[*it];
        const NavEdge& k = edges[*std::prev(it)];
        // Either edge's triangles may hold the other: a third triangle on an edge is known only
        // to its own edges.
        const bool linked = has(n.triangles[0], *std::prev(it)) || has(n.triangles[1], *std::prev(it)) ||
                            has(k.triangles[0], *it) || has(k.triangles[1], *it);
        if (n.IsRim() || !linked)
            return false;
    }
    return true;
}

st_NavArrays RollingFloorWithHoles()
{
    auto keep = [](int x, int z) { return (x * 131 + z * 71) % 37 != 0 && (x * 7 + z * 3) % 23 != 0; };
    auto height = [](float x, float z) { return 15.0f * std::sin(x / 300.0f) * std::cos(z / 250.0f); };
    st_GridMesh grid;
    AppendGrid(grid, 36, 30, 25.0f, 0, 0, keep, height);
    return ToArrays(grid);
}

// Flat and regular: many chains cost all but the same, apart only by rounding in their sums.
st_NavArrays FlatGrid()
{
    st_GridMesh grid;
    AppendGrid(grid, 40, 30, 25.0f, 0, 0, [](int x, int z) { return (x * 131 + z * 71) % 37 != 0; });
    return ToArrays(grid);
}

// Jittered corners, diagonals either way, a hole, and a fan of long slivers from one far vertex.
st_NavArrays JitteredFloorWithSlivers()
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> jitter(-9.0f, 9.0f);
    st_GridMesh grid;
    AppendGrid(grid, 30, 20, 25, 0, 0, [](int x, int z) { return !(x > 10 && x < 16 && z > 4 && z < 13); });
    st_NavArrays a = ToArrays(grid);
    std::vector<uint32_t> row(31);  // the vertices along z = 0, by x
    for (uint32_t i = 0; i < a.positions.size(); ++i) {
        if (a.positions[i].z == 0.0f)
            row[static_cast<int>(a.positions[i].x / 25.0f)] = i;
    }
    for (Ogre::Vector3& p : a.positions) {
        p.x += jitter(rng);
        p.z += jitter(rng);
        p.y = jitter(rng);
    }
    for (size_t i = 0; i + 5 < a.indices.size(); i += 6) {
        if (rng() % 2) {  // the other diagonal: (a d b)(b d c) -> (a d c)(a c b)
            uint32_t q[4] = {a.indices[i], a.indices[i + 2], a.indices[i + 5], a.indices[i + 1]};
            uint32_t tris[6] = {q[0], q[3], q[2], q[0], q[2], q[1]};
            std::copy(tris, tris + 6, a.indices.begin() + i);
        }
    }
    uint32_t hub = static_cast<uint32_t>(a.positions.size());
    a.positions.emplace_back(375, 0, -400);
    for (int x = 0; x < 30; ++x)
        a.indices.insert(a.indices.end(), {hub, row[x], row[x + 1]});
    return a;
}

// The same floor far from the origin and shrunk to centimetres: the costs' rounding grows with
// their size against the steps, which the search's margins must cover.
st_NavArrays FarAway()
{
    st_NavArrays a = JitteredFloorWithSlivers();
    for (Ogre::Vector3& p : a.positions)
        p += Ogre::Vector3(60000.0f, -3000.0f, -40000.0f);
    return a;
}

st_NavArrays Shrunk()
{
    st_NavArrays a = JitteredFloorWithSlivers();
    for (Ogre::Vector3& p : a.positions)
        p *= 0.01f;
    return a;
}

st_NavArrays HoleAndIsland()
{
    return ToArrays(HoleAndIslandGrid());
}

// A floor whose middle edge a third triangle (a ramp up) also uses, and an island: the search
// cannot always walk back the way it came, so it may not rely on the mesh's parts.
st_NavArrays ThreeTrianglesOnOneEdge()
{
    st_GridMesh grid;
    AppendGrid(grid, 16, 12, 25, 0, 0, nullptr);
    AppendGrid(grid, 3, 3, 25, 600, 100, nullptr);
    st_NavArrays a = ToArrays(grid);
    // The diagonal of cell (8, 6) runs from (200, 175) to (225, 150).
    uint32_t top = static_cast<uint32_t>(a.positions.size());
    a.positions.emplace_back(240, 40, 190);
    a.positions.emplace_back(200, 0, 175);
    a.positions.emplace_back(225, 0, 150);
    a.indices.insert(a.indices.end(), {top + 1, top, top + 2});
    return a;
}

// The benchmark's flat floor shapes at a size the flood checks quickly: rows of large holes, a
// maze of corridors, rooms behind narrow doors, one long detour. Thousands of chains tie on them.
st_NavArrays Shaped(en_FloorShape shape, int size)
{
    st_GridMesh grid;
    AppendCellFloor(grid, MakeFloorShape(shape, size), 25.0f);
    return ToArrays(grid);
}

struct st_SearchCase {
    const char* name;
    std::function<st_NavArrays()> mesh;
    bool rimAvoidance;
};

void PrintTo(const st_SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class NavmeshSearch : public ::testing::TestWithParam<st_SearchCase> {};

TEST_P(NavmeshSearch, GivesTheFullFloodsChainAndPathOnRandomWalks)
{
    cl_CapturingLogger log;
    cl_Navmesh nav;
    ASSERT_TRUE(BuildPlain(nav, GetParam().mesh()));
    nav.SetRimAvoidance(GetParam().rimAvoidance);
    Ogre::Vector3 lo = nav.GetVertices()[0], hi = lo;
    for (const Ogre::Vector3& v : nav.GetVertices()) {
        lo.makeFloor(v);
        hi.makeCeil(v);
    }
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0, 1);
    int same = 0, tied = 0, unreached = 0;
    float worst = 0.0f;  // the largest cost difference, as a share of the tolerance
    for (int i = 0; i < 1500; ++i) {
        // One draw per statement: the order is then the same with every compiler.
        float draw[4];
        for (float& d : draw)
            d = unit(rng);
        Ogre::Vector3 start(lo.x - 20 + draw[0] * (hi.x - lo.x + 40), hi.y + 50, lo.z - 20 + draw[1] * (hi.z - lo.z + 40));
        Ogre::Vector3 end(lo.x - 20 + draw[2] * (hi.x - lo.x + 40), hi.y + 50, lo.z - 20 + draw[3] * (hi.z - lo.z + 40));
        if (i % 5 == 0)  // short walks
            end = start + Ogre::Vector3(draw[2] * 120 - 60, 0, draw[3] * 120 - 60);
        const int s = nav.ForceDrop(start, kDown).triangle;
        const int e = nav.ForceDrop(end, kDown).triangle;
        ASSERT_GE(s, 0);
        ASSERT_GE(e, 0);

        // Each fast search follows another one the other way round: it must clear what that left.
        std::list<int> fast, full, back;
        const bool fullReached = nav.BuildEdgeChainByFlood(s, e, full);
        nav.BuildEdgeChain(e, s, back);
        const bool fastReached = nav.BuildEdgeChain(s, e, fast);
        ASSERT_EQ(fastReached, fullReached) << i;
        // The scratch holds the chain's cost as the flood sums it, whichever way it was searched.
        if (!fast.empty()) {
            ASSERT_EQ(nav.GetFloodScratch()[fast.back()].cost, ChainCost(nav, fast)) << i;
        }
        unreached += fullReached ? 0 : 1;
        std::list<PathNode> fastPath, fullPath;
        nav.FindPath(end, start, fastPath);
        nav.FindPath(start, end, fastPath);
        nav.FindPathByFlood(start, end, fullPath);
        if (fast == full) {
            ++same;
            ASSERT_EQ(fastPath.size(), fullPath.size()) << i;
            for (auto a = fastPath.begin(), b = fullPath.begin(); a != fastPath.end(); ++a, ++b) {
                ASSERT_EQ(a->position, b->position) << i;
                ASSERT_EQ(a->normal, b->normal) << i;
            }
        } else {
            // Only where two chains cost the same up to the rounding of their sums: a walkable
            // chain to the end triangle (or to the same edge near it) and a path from the start
            // to the end.
            ++tied;
            ASSERT_FALSE(fast.empty()) << i;
            ASSERT_FALSE(full.empty()) << i;
            if (fullReached) {
                ASSERT_TRUE(IsWalkableChain(nav, fast, s, e)) << i;
            } else {
                ASSERT_EQ(fast.back(), full.back()) << i;
            }
            const float fastCost = ChainCost(nav, fast), fullCost = ChainCost(nav, full);
            const float tolerance = cl_NavEdgeGraph::GetCostTolerance(fullCost, std::max(fast.size(), full.size()));
            ASSERT_GE(fastCost, fullCost) << i;
            ASSERT_LE(fastCost - fullCost, tolerance) << i;
            worst = std::max(worst, (fastCost - fullCost) / tolerance);
            // The path leads from the start to the end, which it leaves out only within 20 units.
            ASSERT_FALSE(fastPath.empty()) << i;
            ASSERT_EQ(fastPath.front().position, start) << i;
            if (fullReached) {
                ASSERT_LT(fastPath.back().position.distance(end), 20.0f) << i;
            }
        }
    }
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 0);
    RecordProperty("same", same);
    RecordProperty("tied", tied);
    RecordProperty("unreached", unreached);
    std::printf("%s: %d walks with the same chain, %d with another of equal cost (up to %.2f of the tolerance), %d "
                "out of reach\n",
                GetParam().name, same, tied, worst, unreached);
}

INSTANTIATE_TEST_SUITE_P(Meshes, NavmeshSearch,
                         ::testing::Values(st_SearchCase{"RollingFloorWithHoles", RollingFloorWithHoles, true},
                                           st_SearchCase{"FlatGrid", FlatGrid, true},
                                           st_SearchCase{"JitteredFloorWithSlivers", JitteredFloorWithSlivers, true},
                                           st_SearchCase{"JitteredFloorWithoutRimAvoidance", JitteredFloorWithSlivers,
                                                         false},
                                           st_SearchCase{"FarAway", FarAway, true},
                                           st_SearchCase{"Shrunk", Shrunk, true},
                                           st_SearchCase{"HoleAndIsland", HoleAndIsland, true},
                                           st_SearchCase{"ThreeTrianglesOnOneEdge", ThreeTrianglesOnOneEdge, true},
                                           st_SearchCase{"HolesInRows", [] { return Shaped(FLOOR_HOLES_IN_ROWS, 34); },
                                                         true},
                                           st_SearchCase{"Maze", [] { return Shaped(FLOOR_MAZE, 12); }, true},
                                           st_SearchCase{"Rooms", [] { return Shaped(FLOOR_ROOMS, 3); }, true},
                                           st_SearchCase{"Detour", [] { return Shaped(FLOOR_DETOUR, 33); }, true}),
                         [](const ::testing::TestParamInfo<st_SearchCase>& info) { return info.param.name; });

// Walks that start and end in the same triangle or in neighbours, and a start triangle cut off
// from everything, behave as with the full flood.
TEST(NavmeshSearchEdgeCases, NeighboursSameTriangleAndNothingInReach)
{
    cl_CapturingLogger log;
    cl_Navmesh nav;
    st_NavArrays a = HoleAndIsland();
    uint32_t base = static_cast<uint32_t>(a.positions.size());
    a.positions.insert(a.positions.end(), {{1500, 0, 0}, {1500, 0, 50}, {1550, 0, 0}});
    a.indices.insert(a.indices.end(), {base, base + 1, base + 2});
    ASSERT_TRUE(BuildPlain(nav, a));
    const int lonely = static_cast<int>(nav.GetTriangles().size()) - 1;
    for (std::pair<int, int> walk : {std::make_pair(0, 0), std::make_pair(0, 1), std::make_pair(1, 0),
                                     std::make_pair(lonely, 0), std::make_pair(lonely, lonely)}) {
        std::list<int> fast{7}, full{7};
        const bool fastReached = nav.BuildEdgeChain(walk.first, walk.second, fast);
        const bool fullReached = nav.BuildEdgeChainByFlood(walk.first, walk.second, full);
        EXPECT_EQ(fastReached, fullReached) << walk.first << " " << walk.second;
        EXPECT_EQ(fast, full) << walk.first << " " << walk.second;
    }
    // Both searches logged the lonely triangle's missing connection once.
    EXPECT_EQ(log.Count(LOGTYPE_ERROR), 2);
}

// The smoothing that skips crossings which cannot move gives every pass the same sum and every
// crossing the same place as rating all of them on every pass.
TEST(NavmeshSmoothing, SkippingStillCrossingsChangesNothing)
{
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    cl_Navmesh nav;
    for (int i = 0; i < 400; ++i) {
        nav.SetRimAvoidance(i % 3 != 0);
        nav.SetRimDistance(std::vector<float>{0.0f, 5.0f, 20.0f, 80.0f}[i % 4]);
        std::vector<RawPathNode> raw(2 + rng() % 40);
        Ogre::Vector3 at(0, 0, 0);
        for (size_t k = 0; k < raw.size(); ++k) {
            float draw[6];  // one draw per statement: the same order with every compiler
            for (float& d : draw)
                d = unit(rng);
            at += Ogre::Vector3(30.0f + draw[0] * 30.0f, 0, draw[1] * 60.0f - 30.0f);
            raw[k].a = at + Ogre::Vector3(draw[2] * 40.0f - 20.0f, 0, -20.0f - draw[3] * 60.0f);
            raw[k].b = at + Ogre::Vector3(draw[4] * 40.0f - 20.0f, 0, 20.0f + draw[5] * 60.0f);
            raw[k].t = unit(rng);
            raw[k].rimA = rng() % 3 == 0;
            raw[k].rimB = rng() % 3 == 0;
        }
        raw.front().b = raw.front().a;
        raw.back().b = raw.back().a;
        std::vector<RawPathNode> fast = raw, full = raw;
        ASSERT_EQ(nav.SmoothRawPath(fast), nav.SmoothRawPathFully(full)) << i;
        for (size_t k = 0; k < raw.size(); ++k)
            ASSERT_EQ(fast[k].t, full[k].t) << i << " " << k;
    }
}

}  // namespace
