#include "graphics/navmesh/cl_NavEdgeGraph.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

int FindRoot(std::vector<int>& parent, int i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

}  // namespace

void cl_NavEdgeGraph::Clear()
{
    m_Symmetric = false;
    m_Midpoints.clear();
    m_LinkStart.clear();
    m_Links.clear();
    m_TrianglePart.clear();
    m_EdgePart.clear();
    m_Entries.clear();
    m_PartStart.clear();
    m_LandmarkCost.clear();
    m_PartLandmarks.clear();
    m_Open.clear();
    m_State.clear();
    m_Chain.clear();
    m_Unit = 1.0;
    m_Generation = 0;
}

void cl_NavEdgeGraph::Build(const std::vector<NavEdge>& edges, const std::vector<NavTriangle>& triangles)
{
    Clear();
    const size_t edgeCount = edges.size();
    m_Midpoints.resize(edgeCount);
    for (size_t k = 0; k < edgeCount; ++k)
        m_Midpoints[k] = edges[k].midpoint;

    m_LinkStart.assign(edgeCount + 1, 0);
    m_Links.reserve(edgeCount * 4);
    for (size_t k = 0; k < edgeCount; ++k) {
        m_LinkStart[k] = static_cast<int>(m_Links.size());
        const NavEdge& ek = edges[k];
        for (int slot = 0; slot < 2; ++slot) {
            const int tri = ek.triangles[slot];
            if (tri < 0)
                continue;
            for (int j = 0; j < 3; ++j) {
                const int n = triangles[tri].edges[j];
                if (n == static_cast<int>(k) || edges[n].IsRim())
                    continue;
                // The flood's own expression, so costs summed from these are the flood's costs.
                m_Links.push_back({n, ek.midpoint.distance(edges[n].midpoint), 0});
            }
        }
    }
    m_LinkStart[edgeCount] = static_cast<int>(m_Links.size());
    // A chain never takes a step twice, so no cost exceeds the sum of all steps; with its bound,
    // twice that. 2^60 leaves room above both.
    double total = 1.0;
    for (const st_Link& link : m_Links)
        total += link.distance;
    m_Unit = std::ldexp(1.0, std::ilogb(std::ldexp(1.0, 60) / total));
    for (st_Link& link : m_Links)
        link.length = std::llround(static_cast<double>(link.distance) * m_Unit);
    m_Symmetric = true;
    for (size_t t = 0; t < triangles.size() && m_Symmetric; ++t) {
        for (int j = 0; j < 3; ++j) {
            const NavEdge& e = edges[triangles[t].edges[j]];
            if (e.triangles[0] != static_cast<int>(t) && e.triangles[1] != static_cast<int>(t))
                m_Symmetric = false;  // a third user of the edge, which the edge does not know
        }
    }

    BuildParts(edges, triangles);
    if (m_Symmetric)
        BuildLandmarks(edges);
}

// ---------------------------------------------------------------------------------------------
// Parts and the nearest walkable edge

void cl_NavEdgeGraph::BuildParts(const std::vector<NavEdge>& edges, const std::vector<NavTriangle>& triangles)
{
    const int triangleCount = static_cast<int>(triangles.size());
    std::vector<int> parent(triangleCount);
    std::iota(parent.begin(), parent.end(), 0);
    for (const NavEdge& e : edges) {
        if (e.IsRim())
            continue;
        int a = FindRoot(parent, e.triangles[0]);
        int b = FindRoot(parent, e.triangles[1]);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
    m_TrianglePart.assign(triangleCount, -1);
    std::vector<int> rootPart(triangleCount, -1);
    int parts = 0;
    for (int t = 0; t < triangleCount; ++t) {
        int root = FindRoot(parent, t);
        if (rootPart[root] < 0)
            rootPart[root] = parts++;
        m_TrianglePart[t] = rootPart[root];
    }

    // Walkable edges by part, in index order within each.
    m_EdgePart.assign(edges.size(), -1);
    m_PartStart.assign(parts + 1, 0);
    for (size_t i = 0; i < edges.size(); ++i) {
        if (edges[i].IsRim())
            continue;
        m_EdgePart[i] = m_TrianglePart[edges[i].triangles[1]];
        ++m_PartStart[m_EdgePart[i] + 1];
    }
    std::partial_sum(m_PartStart.begin(), m_PartStart.end(), m_PartStart.begin());
    m_Entries.resize(m_PartStart.back());
    std::vector<int> fill(m_PartStart.begin(), m_PartStart.end() - 1);
    for (size_t i = 0; i < edges.size(); ++i) {
        if (m_EdgePart[i] < 0)
            continue;
        st_Entry& entry = m_Entries[fill[m_EdgePart[i]]++];
        entry.midpoint = edges[i].midpoint;
        entry.edge = static_cast<int>(i);
    }
}

int cl_NavEdgeGraph::NearestEdge(int part, const Ogre::Vector3& point, const std::array<int, 3>& skip) const
{
    if (part < 0 || part + 1 >= static_cast<int>(m_PartStart.size()))
        return -1;
    // In edge order, so the first of equally near edges wins, as in a scan over all edges.
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = m_PartStart[part]; i < m_PartStart[part + 1]; ++i) {
        const st_Entry& entry = m_Entries[i];
        if (entry.edge == skip[0] || entry.edge == skip[1] || entry.edge == skip[2])
            continue;
        const float d = entry.midpoint.distance(point);
        if (best < 0 || d < bestDistance) {
            best = entry.edge;
            bestDistance = d;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Landmarks

size_t cl_NavEdgeGraph::GetLandmarkCount(int part) const
{
    return part >= 0 && part < static_cast<int>(m_PartLandmarks.size()) ? m_PartLandmarks[part] : 0;
}

void cl_NavEdgeGraph::CostsFrom(int edge, std::vector<int64_t>& cost, std::vector<int64_t>& settled,
                                std::vector<int>& current, std::vector<int>& next) const
{
    // Wave after wave like the path flood, in the search's exact sums. An entry whose cost has
    // not changed since it was last spread from has nothing new to give.
    cost[edge] = 0;
    current.assign(1, edge);
    while (!current.empty()) {
        next.clear();
        for (int k : current) {
            const int64_t c = cost[k];
            if (c == settled[k])
                continue;
            settled[k] = c;
            for (int l = m_LinkStart[k]; l < m_LinkStart[k + 1]; ++l) {
                const int64_t candidate = c + m_Links[l].length;
                if (candidate < cost[m_Links[l].edge]) {
                    cost[m_Links[l].edge] = candidate;
                    next.push_back(m_Links[l].edge);
                }
            }
        }
        current.swap(next);
    }
}

void cl_NavEdgeGraph::BuildLandmarks(const std::vector<NavEdge>& edges)
{
    const int parts = static_cast<int>(m_PartStart.size()) - 1;
    m_LandmarkCost.assign(edges.size() * kLandmarks, -1);
    m_PartLandmarks.assign(std::max(parts, 0), 0);
    const int64_t inf = std::numeric_limits<int64_t>::max();
    std::vector<int64_t> cost(edges.size(), inf), settled(edges.size(), -1), nearest(edges.size(), inf);
    std::vector<int> current, next;
    for (int c = 0; c < parts; ++c) {
        const int begin = m_PartStart[c], end = m_PartStart[c + 1];
        if (end - begin < kMinLandmarkPart)
            continue;
        // Landmarks at the part's corners first (the extremes along the four diagonals of the
        // ground plane): a walk to a corner has one behind its goal. Each next landmark is the
        // edge farthest (by cost) from all chosen so far.
        int corners[4] = {-1, -1, -1, -1};
        float extreme[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float diagonals[4][2] = {{1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}};
        for (int i = begin; i < end; ++i) {
            const Ogre::Vector3& m = m_Entries[i].midpoint;
            for (int d = 0; d < 4; ++d) {
                const float v = m.x * diagonals[d][0] + m.z * diagonals[d][1];
                if (corners[d] < 0 || v > extreme[d]) {
                    corners[d] = m_Entries[i].edge;
                    extreme[d] = v;
                }
            }
        }
        int landmark = corners[0];
        int count = 0;
        while (count < kLandmarks) {
            for (int i = begin; i < end; ++i) {
                cost[m_Entries[i].edge] = inf;
                settled[m_Entries[i].edge] = -1;
            }
            CostsFrom(landmark, cost, settled, current, next);
            int next = -1;
            int64_t nextCost = 0;
            for (int i = begin; i < end; ++i) {
                const int edge = m_Entries[i].edge;
                m_LandmarkCost[static_cast<size_t>(edge) * kLandmarks + count] = cost[edge];
                nearest[edge] = std::min(nearest[edge], cost[edge]);
                if (nearest[edge] > nextCost || (nearest[edge] == nextCost && next >= 0 && edge < next)) {
                    nextCost = nearest[edge];
                    next = edge;
                }
            }
            ++count;
            if (nextCost == inf) {
                count = 0;  // an edge the landmark cannot reach: no bounds for this part
                break;
            }
            if (next < 0)
                break;
            landmark = next;
            // The next corner unless it is a landmark already (cost 0 from one).
            if (count < 4 && nearest[corners[count]] > 0)
                landmark = corners[count];
        }
        m_PartLandmarks[c] = static_cast<unsigned char>(count);
    }
}

// ---------------------------------------------------------------------------------------------
// Search

void cl_NavEdgeGraph::PrepareBound(const int* goals, int goalCount, st_GoalBound& b) const
{
    b.centre = Ogre::Vector3::ZERO;
    for (int g = 0; g < goalCount; ++g)
        b.centre += m_Midpoints[goals[g]];
    b.centre /= static_cast<float>(std::max(goalCount, 1));
    b.radius = 0.0;
    for (int g = 0; g < goalCount; ++g)
        b.radius = std::max(b.radius, static_cast<double>(b.centre.distance(m_Midpoints[goals[g]])));
    b.radius *= 1.0001;  // rounding in the centre must not push a goal outside the ball

    b.part = -1;
    for (int g = 0; g < goalCount && b.part < 0; ++g)
        b.part = m_EdgePart.empty() ? -1 : m_EdgePart[goals[g]];
    b.landmarks = m_Symmetric ? static_cast<int>(GetLandmarkCount(b.part)) : 0;
    const int64_t inf = std::numeric_limits<int64_t>::max();
    for (int k = 0; k < b.landmarks; ++k) {
        b.lo[k] = inf;
        b.hi[k] = -inf;
        for (int g = 0; g < goalCount; ++g) {
            // Rim goals are reached only as start edges, before any bound matters.
            if (m_EdgePart[goals[g]] != b.part)
                continue;
            const int64_t c = m_LandmarkCost[static_cast<size_t>(goals[g]) * kLandmarks + k];
            b.lo[k] = std::min(b.lo[k], c);
            b.hi[k] = std::max(b.hi[k], c);
        }
    }
}

int64_t cl_NavEdgeGraph::Bound(const st_GoalBound& b, int edge) const
{
    int64_t l = 0;
    if (b.landmarks > 0 && m_EdgePart[edge] == b.part) {
        const int64_t* c = &m_LandmarkCost[static_cast<size_t>(edge) * kLandmarks];
        for (int k = 0; k < b.landmarks; ++k)
            l = std::max(l, std::max(b.lo[k] - c[k], c[k] - b.hi[k]));
    }
    // The straight distance only where it can be the larger; mostly the landmarks win. Taken in
    // double from the float midpoints, it is all but exact; the steps are float distances, each
    // a little off its true length: a millionth less keeps it below every chain and consistent.
    const double reach = static_cast<double>(l) / m_Unit + b.radius;
    const Ogre::Vector3& m = m_Midpoints[edge];
    const double dx = static_cast<double>(m.x) - b.centre.x, dy = static_cast<double>(m.y) - b.centre.y,
                 dz = static_cast<double>(m.z) - b.centre.z;
    const double squared = dx * dx + dy * dy + dz * dz;
    if (squared <= reach * reach)
        return l;
    const double straight = (std::sqrt(squared) - b.radius) * (1.0 - 1.0 / (1 << 20)) * m_Unit;
    return std::max(l, static_cast<int64_t>(straight));
}

void cl_NavEdgeGraph::NextGeneration()
{
    if (m_State.size() != m_Midpoints.size()) {
        m_State.assign(m_Midpoints.size(), st_State());
        m_Generation = 0;
    }
    if (++m_Generation == 0) {
        std::fill(m_State.begin(), m_State.end(), st_State());
        m_Generation = 1;
    }
}

int64_t cl_NavEdgeGraph::LandmarkFit(const st_GoalBound& b, const int* edges, int count) const
{
    int64_t fit = 0;
    for (int i = 0; i < count; ++i) {
        if (m_EdgePart[edges[i]] != b.part)
            continue;
        const int64_t* c = &m_LandmarkCost[static_cast<size_t>(edges[i]) * kLandmarks];
        for (int k = 0; k < b.landmarks; ++k)
            fit = std::max(fit, c[k] - b.hi[k]);
    }
    return fit;
}

float cl_NavEdgeGraph::GetCostTolerance(float cost, size_t links)
{
    const float ulp = std::nextafter(std::fabs(cost), std::numeric_limits<float>::infinity()) - std::fabs(cost);
    return 2.0f * static_cast<float>(links) * ulp;
}

int cl_NavEdgeGraph::AStar(const int* sources, int sourceCount, const int* goals, int goalCount,
                           const st_GoalBound& b, std::vector<NavFloodNode>& flood, std::vector<int>& touched)
{
    NextGeneration();
    // Among equal keys the dearer entry first: along chains of equal cost the search keeps to
    // the one it follows instead of widening into a front.
    auto later = [](const st_Open& x, const st_Open& y) {
        if (x.key != y.key)
            return x.key > y.key;
        return x.cost < y.cost;
    };
    auto isGoal = [&](int edge) {
        for (int g = 0; g < goalCount; ++g)
            if (goals[g] == edge)
                return true;
        return false;
    };
    m_Open.clear();
    for (int i = 0; i < sourceCount; ++i) {
        const int edge = sources[i];
        if (flood[edge].cost < 0.0f)
            touched.push_back(edge);
        flood[edge].cost = 0.0f;
        m_State[edge].cost = 0;
        m_State[edge].bound = Bound(b, edge);
        m_Open.push_back({m_State[edge].bound, 0, edge});
        std::push_heap(m_Open.begin(), m_Open.end(), later);
    }
    // An entry that would be taken next anyway (its key no later than the queue's first) is
    // not queued but taken straight away: along a chain the search follows, most are.
    int found = -1;
    st_Open held = {0, 0, -1};
    while (held.edge >= 0 || !m_Open.empty()) {
        st_Open top = held;
        if (top.edge >= 0) {
            held.edge = -1;
        } else {
            std::pop_heap(m_Open.begin(), m_Open.end(), later);
            top = m_Open.back();
            m_Open.pop_back();
        }
        const int k = top.edge;
        if (m_State[k].closed == m_Generation || top.cost != m_State[k].cost)
            continue;  // stale: settled already or reached more cheaply since
        m_State[k].closed = m_Generation;
        if (isGoal(k)) {
            found = k;
            break;
        }
        const int64_t cost = top.cost;
        const float floodCost = flood[k].cost;
        for (int l = m_LinkStart[k]; l < m_LinkStart[k + 1]; ++l) {
            const int n = m_Links[l].edge;
            st_State& state = m_State[n];
            if (state.closed == m_Generation)
                continue;
            const int64_t candidate = cost + m_Links[l].length;
            NavFloodNode& fn = flood[n];
            if (fn.cost < 0.0f) {
                touched.push_back(n);
                state.bound = Bound(b, n);
            } else if (!(state.cost > candidate)) {
                continue;
            }
            state.cost = candidate;
            // The flood's own sum, so the costs along a chain are the flood's.
            fn.cost = m_Links[l].distance + floodCost;
            fn.previous = k;
            st_Open entry = {candidate + state.bound, candidate, n};
            if (held.edge < 0) {
                held = entry;
                continue;
            }
            if (later(held, entry))
                std::swap(held, entry);
            m_Open.push_back(entry);
            std::push_heap(m_Open.begin(), m_Open.end(), later);
        }
        if (held.edge >= 0 && !m_Open.empty() && later(held, m_Open.front())) {
            m_Open.push_back(held);
            std::push_heap(m_Open.begin(), m_Open.end(), later);
            held.edge = -1;
        }
    }
    m_Open.clear();
    return found;
}

void cl_NavEdgeGraph::Search(const std::array<int, 3>& startEdges, const int* goals, int goalCount,
                             std::vector<NavFloodNode>& flood, std::vector<int>& touched)
{
    st_GoalBound toGoals;
    PrepareBound(goals, goalCount, toGoals);

    // Backwards only between walkable edges of one part of a symmetric graph, where the goals
    // are surely in reach, and not when the triangles share an edge (a chain of cost 0).
    int starts[3], ends[3];
    int startCount = 0, endCount = 0;
    bool backwards = m_Symmetric && toGoals.landmarks > 0;
    for (int edge : startEdges) {
        if (m_EdgePart[edge] >= 0)
            starts[startCount++] = edge;
        for (int g = 0; g < goalCount; ++g)
            backwards = backwards && goals[g] != edge;
    }
    for (int g = 0; g < goalCount; ++g) {
        if (m_EdgePart[goals[g]] >= 0)
            ends[endCount++] = goals[g];
    }
    backwards = backwards && startCount > 0 && endCount > 0 && m_EdgePart[starts[0]] == toGoals.part;
    st_GoalBound toStarts;
    if (backwards) {
        PrepareBound(starts, startCount, toStarts);
        backwards = LandmarkFit(toStarts, ends, endCount) > LandmarkFit(toGoals, starts, startCount);
    }
    if (!backwards) {
        AStar(startEdges.data(), 3, goals, goalCount, toGoals, flood, touched);
        return;
    }

    const int reached = AStar(ends, endCount, starts, startCount, toStarts, flood, touched);
    if (reached < 0) {
        // Cannot happen within one part; searched forwards all the same.
        for (int edge : touched)
            flood[edge] = NavFloodNode();
        AStar(startEdges.data(), 3, goals, goalCount, toGoals, flood, touched);
        return;
    }
    // The chain from the start edge reached back to the goal it came from, summed forwards as
    // the flood sums it. The other goals are left unreached, so the chain's goal is the end.
    m_Chain.clear();
    for (int edge = reached; edge >= 0 && m_Chain.size() <= m_Midpoints.size(); edge = flood[edge].previous) {
        if (std::find(startEdges.begin(), startEdges.end(), edge) != startEdges.end())
            m_Chain.clear();  // a chain from a start edge begins at the last one it passes
        m_Chain.push_back(edge);
    }
    for (int g = 0; g < goalCount; ++g) {
        if (goals[g] != m_Chain.back())
            flood[goals[g]] = NavFloodNode();
    }
    flood[m_Chain[0]] = NavFloodNode();
    flood[m_Chain[0]].cost = 0.0f;
    for (size_t i = 1; i < m_Chain.size(); ++i) {
        const int k = m_Chain[i - 1], n = m_Chain[i];
        float distance = m_Midpoints[k].distance(m_Midpoints[n]);
        for (int l = m_LinkStart[k]; l < m_LinkStart[k + 1]; ++l) {
            if (m_Links[l].edge == n)
                distance = m_Links[l].distance;
        }
        flood[n].cost = distance + flood[k].cost;
        flood[n].previous = k;
    }
}
