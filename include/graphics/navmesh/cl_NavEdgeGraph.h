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
// A search first dives for some chain to the goal, best-first by cost so far plus a lower bound
// of the cost still to come, with the bound weighted a little more so it heads straight for the
// goal; its cost caps what is worth flooding. Then the flood runs as the full flood does but
// leaves out every edge whose cost so far plus the bound already exceeds that cap. Edges of the
// cheapest chain are never left out (the bound there is shrunk past float rounding), so costs
// and links along it are exactly the full flood's: the same chain, or, where two chains cost
// exactly the same, one of that cost.
//
// The bound is the larger of the straight distance and a landmark bound: costs from a few
// far-apart edges of the same part of the mesh, taken at build time; by the triangle
// inequality the cost between two edges is at least the difference of their costs from any
// landmark. On meshes with many chains of all but equal cost, as regular grids have, the
// straight distance alone would leave most of the mesh to search.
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

    // Floods from the start edges (cost 0) over every edge that can lie on a chain to a goal
    // as cheap as the cheapest, or, with no goal in reach, over every reachable edge. Writes cost
    // and previous edge of every edge it reaches into flood and appends its index to touched;
    // every other entry of flood must be unreached when it starts.
    void Search(const std::array<int, 3>& startEdges, const int* goals, int goalCount, std::vector<NavFloodNode>& flood,
                std::vector<int>& touched);

    size_t GetLandmarkCount(int part) const;

private:
    // Eight rather than four: on grid floors the corners and side middles all serve, and the
    // tighter bound cuts a corner-to-corner search on a 9,000-triangle floor to about 40%.
    static constexpr int kLandmarks = 8;
    // Parts with fewer walkable edges than this search fast enough without landmarks.
    static constexpr int kMinLandmarkPart = 64;
    // How much more the dive counts the bound than the cost so far.
    static constexpr float kDiveWeight = 1.01f;

    struct st_Link {
        int edge;
        float distance;  // midpoint to midpoint, the flood's step cost
    };
    struct st_Entry {
        Ogre::Vector3 midpoint;
        int edge = -1;
    };
    struct st_Open {
        float key;   // weighted cost so far plus the bound of what is left
        float cost;  // the cost it was queued with; a lower one since makes the entry stale
        int edge;
    };
    struct st_GoalBound {
        Ogre::Vector3 centre;
        float radius = 0.0f;
        int part = -1;
        int landmarks = 0;
        float lo[kLandmarks], hi[kLandmarks];  // goal costs from each landmark
        float scale = 1.0f;  // shrinks the bound for leaving edges out of the flood
    };

    void BuildParts(const std::vector<NavEdge>& edges, const std::vector<NavTriangle>& triangles);
    void BuildLandmarks(const std::vector<NavEdge>& edges);
    void PrepareBound(const int* goals, int goalCount, st_GoalBound& bound) const;
    float Bound(const st_GoalBound& bound, int edge) const;
    // True when a chain through the edge, reached at that cost, must cost more than the limit.
    // Asked for every link the flood follows, so kept inline.
    [[gnu::always_inline]] inline bool CannotBeat(const st_GoalBound& bound, int edge, float cost,
                                                  float limit) const;
    void NextGeneration();
    float Dive(const std::array<int, 3>& startEdges, const int* goals, int goalCount, const st_GoalBound& bound);
    void CostsFrom(int edge, std::vector<double>& cost, std::vector<double>& settled, std::vector<int>& current,
                   std::vector<int>& next) const;

    bool m_Symmetric = false;
    std::vector<Ogre::Vector3> m_Midpoints;
    // Walkable neighbours of each edge in the order the flood visits them: edge k's run is
    // [m_LinkStart[k], m_LinkStart[k + 1]).
    std::vector<int> m_LinkStart;
    std::vector<st_Link> m_Links;

    std::vector<int> m_TrianglePart;
    std::vector<int> m_EdgePart;  // -1 for rim edges
    // Walkable edges grouped by part, in edge order within each.
    std::vector<st_Entry> m_Entries;
    std::vector<int> m_PartStart;  // part c owns [m_PartStart[c], m_PartStart[c + 1])

    // Cost from each landmark of an edge's part, kLandmarks per edge; negative: none.
    std::vector<float> m_LandmarkCost;
    std::vector<unsigned char> m_PartLandmarks;
    float m_LandmarkSlack = 0.0f;
    float m_ShortestLink = 0.0f;  // of the links longer than 0

    // Search scratch, kept between searches. An entry of m_Mark or m_Closed equal to
    // m_Generation belongs to the current pass; m_MarkCost holds the dive's cost of a marked
    // edge, or in the flood the cost it was last spread from.
    std::vector<st_Open> m_Open;
    std::vector<uint32_t> m_Mark, m_Closed;
    std::vector<float> m_MarkCost;
    std::vector<int> m_Current, m_Next;
    uint32_t m_Generation = 0;
};
