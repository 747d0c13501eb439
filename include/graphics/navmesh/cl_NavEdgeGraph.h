#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include <OgreVector.h>
#include "graphics/navmesh/NavmeshTypes.h"

// The edge graph that path searches walk: every edge leads to the walkable (non-rim) edges of
// the triangles it belongs to, at the distance between their midpoints. Built with the navmesh,
// it answers path searches that flood only the edges near the cheapest chain, not the mesh.
//
// A search is best-first (A*) by cost so far plus a lower bound of the cost still to come,
// among equal keys the edge reached at the higher cost first, and it stops when it takes a goal
// edge. It orders by exact sums: every step's float distance held as a whole number of a fine
// fixed unit (a power of two, so the conversion is exact), summed in 64-bit integers. Chains
// that take the same steps in another order then cost exactly the same, as they would without
// rounding; float sums would make one of them a few ulps cheaper by chance, and on a flat,
// regular floor, where thousands of chains tie, the search would have to widen over all of them
// to find it. The chain is the cheapest by exact sums; the full flood's is the cheapest by its
// float sums: they are the same chain but where chains' costs differ by less than the rounding
// their float sums carry (see GetCostTolerance).
//
// The bound is the larger of the straight distance and a landmark bound: costs from a few
// far-apart edges of the same part of the mesh, taken at build time in the same exact sums; by
// the triangle inequality the cost between two edges is at least the difference of their costs
// from any landmark. Exact sums keep that bound consistent to the last unit, so it needs no
// slack: a goal's key is its chain's cost, and where the bound is exact (a landmark behind the
// goal) every edge of a cheapest chain has that same key, so the search, dearer first, runs
// along one chain to the goal. (Float costs with a slack kept every other edge's bound a little
// below the goal's: every edge of every tied chain was taken before the goal.) The first
// landmarks lie at the part's corners. A
// landmark bound is tight only where a landmark lies behind the goal as seen from the searching
// side; when the start end has one that fits better, the search runs from the end triangle back
// to the start (the graph is symmetric) and the chain is then summed forwards again.
//
// Parts: triangles joined by walkable edges. A search never leaves its part, so a goal in another
// part is out of reach without a search, and the edge a flood would end on is the walkable edge
// of the start's part nearest to the goal: a scan of that part's midpoints instead of a flood.
class cl_NavEdgeGraph {
public:
    void Build(const std::vector<NavEdge>& edges, const std::vector<NavTriangle>& triangles);
    void Clear();

    // False when some edge is used by more than two triangles: the search then cannot always
    // walk back the way it came, so parts over-estimate what it reaches and are not used, and
    // neither are landmarks.
    bool HasParts() const { return m_Symmetric; }
    int GetPart(int triangle) const { return m_TrianglePart[triangle]; }

    // The walkable edge of the part whose midpoint lies nearest to the point (the lower edge
    // index on equal distance), leaving out the three given edges; -1 when there is none.
    int NearestEdge(int part, const Ogre::Vector3& point, const std::array<int, 3>& skip) const;

    // Searches from the start edges (cost 0) for the cheapest chain to a goal edge and writes
    // cost and previous edge of every edge it reaches into flood, appending its index to
    // touched; every other entry of flood must be unreached when it starts. The chain's entries
    // are those of a flood from the start edges, summed as it sums them; the other entries
    // reached show the search (after a search run backwards, their costs count from the goals).
    // With no goal in reach it reaches every edge a flood would.
    void Search(const std::array<int, 3>& startEdges, const int* goals, int goalCount, std::vector<NavFloodNode>& flood,
                std::vector<int>& touched);

    // How far the cost of a chain found by Search may lie above the cheapest chain's cost as the
    // full flood sums it, for a chain of that cost and link count: two ulps of the cost per link.
    // A float sum of n positive steps lies within half an ulp of its total per step of the exact
    // sum. The search's chain is the cheapest by exact sums, the flood's by float sums, each that
    // far from its exact sum: summed as the flood sums them, the two differ by at most one ulp per
    // link; the other ulp is room to spare.
    static float GetCostTolerance(float cost, size_t links);

    size_t GetLandmarkCount(int part) const;

private:
    // Eight rather than four: on grid floors the corners and side middles all serve, and the
    // tighter bound cuts a corner-to-corner search on a 9,000-triangle floor to about 40%.
    static constexpr int kLandmarks = 8;
    // Parts with fewer walkable edges than this search fast enough without landmarks.
    static constexpr int kMinLandmarkPart = 64;
    struct st_Link {
        int edge;
        float distance;  // midpoint to midpoint, the flood's step cost
        int64_t length;  // the same distance in units of m_Unit
    };
    struct st_Entry {
        Ogre::Vector3 midpoint;
        int edge = -1;
    };
    struct st_Open {
        int64_t key;   // cost so far plus the bound of what is left
        int64_t cost;  // the cost it was queued with; a lower one since makes the entry stale
        int edge;
    };
    struct st_GoalBound {
        Ogre::Vector3 centre;
        double radius = 0.0;
        int part = -1;
        int landmarks = 0;
        int64_t lo[kLandmarks], hi[kLandmarks];  // goal costs from each landmark
    };

    void BuildParts(const std::vector<NavEdge>& edges, const std::vector<NavTriangle>& triangles);
    void BuildLandmarks(const std::vector<NavEdge>& edges);
    void PrepareBound(const int* goals, int goalCount, st_GoalBound& bound) const;
    int64_t Bound(const st_GoalBound& bound, int edge) const;
    void NextGeneration();
    // How closely the landmarks bound the cost of reaching the bound's goals from the edges: the
    // largest bound a landmark lying beyond the goals gives.
    int64_t LandmarkFit(const st_GoalBound& bound, const int* edges, int count) const;
    // A* from the sources (cost 0) to the bound's goals over the flood scratch; the goal taken,
    // or -1 when none is in reach.
    int AStar(const int* sources, int sourceCount, const int* goals, int goalCount, const st_GoalBound& bound,
              std::vector<NavFloodNode>& flood, std::vector<int>& touched);
    void CostsFrom(int edge, std::vector<int64_t>& cost, std::vector<int64_t>& settled, std::vector<int>& current,
                   std::vector<int>& next) const;

    bool m_Symmetric = false;
    std::vector<Ogre::Vector3> m_Midpoints;
    // Walkable neighbours of each edge in the order the flood visits them: edge k's run is
    // [m_LinkStart[k], m_LinkStart[k + 1]).
    std::vector<int> m_LinkStart;
    std::vector<st_Link> m_Links;
    // Units per world unit of the exact sums: the largest power of two that keeps the sum of all
    // steps, and so any chain's cost plus its bound, well inside 64 bits.
    double m_Unit = 1.0;

    std::vector<int> m_TrianglePart;
    std::vector<int> m_EdgePart;  // -1 for rim edges
    // Walkable edges grouped by part, in edge order within each.
    std::vector<st_Entry> m_Entries;
    std::vector<int> m_PartStart;  // part c owns [m_PartStart[c], m_PartStart[c + 1])

    // Cost from each landmark of an edge's part, kLandmarks per edge; negative: none.
    std::vector<int64_t> m_LandmarkCost;
    std::vector<unsigned char> m_PartLandmarks;

    // Search scratch, kept between searches, one entry per edge: settled in the current search
    // when closed equals m_Generation; the cost and bound of every edge the search reached.
    struct st_State {
        uint32_t closed = 0;
        int64_t cost = 0;
        int64_t bound = 0;
    };
    std::vector<st_Open> m_Open;
    std::vector<st_State> m_State;
    std::vector<int> m_Chain;
    uint32_t m_Generation = 0;
};
