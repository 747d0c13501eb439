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
    m_Mark.clear();
    m_Closed.clear();
    m_MarkCost.clear();
    m_LandmarkSlack = 0.0f;
    m_ShortestLink = 0.0f;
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
                m_Links.push_back({n, ek.midpoint.distance(edges[n].midpoint)});
            }
        }
    }
    m_LinkStart[edgeCount] = static_cast<int>(m_Links.size());
    m_ShortestLink = std::numeric_limits<float>::infinity();
    for (const st_Link& link : m_Links) {
        if (link.distance > 0.0f)
            m_ShortestLink = std::min(m_ShortestLink, link.distance);
    }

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

void cl_NavEdgeGraph::CostsFrom(int edge, std::vector<double>& cost, std::vector<double>& settled,
                                std::vector<int>& current, std::vector<int>& next) const
{
    // Wave after wave like the path flood, summed in double so the bounds carry no rounding of
    // their own worth speaking of. An entry whose cost has not changed since it was last
    // spread from has nothing new to give.
    cost[edge] = 0.0;
    current.assign(1, edge);
    while (!current.empty()) {
        next.clear();
        for (int k : current) {
            const double c = cost[k];
            if (c == settled[k])
                continue;
            settled[k] = c;
            for (int l = m_LinkStart[k]; l < m_LinkStart[k + 1]; ++l) {
                const double candidate = c + m_Links[l].distance;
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
    m_LandmarkCost.assign(edges.size() * kLandmarks, -1.0f);
    m_PartLandmarks.assign(std::max(parts, 0), 0);
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> cost(edges.size(), inf), settled(edges.size(), -1.0), nearest(edges.size(), inf);
    std::vector<int> current, next;
    for (int c = 0; c < parts; ++c) {
        const int begin = m_PartStart[c], end = m_PartStart[c + 1];
        if (end - begin < kMinLandmarkPart)
            continue;
        // Far-apart landmarks: the first the farthest (straight) from some edge of the part,
        // each next the edge farthest (by cost) from all chosen so far.
        int landmark = -1;
        float farthest = -1.0f;
        const Ogre::Vector3 from = m_Entries[begin].midpoint;
        for (int i = begin; i < end; ++i) {
            const float d = m_Entries[i].midpoint.distance(from);
            if (d > farthest || (d == farthest && m_Entries[i].edge < landmark)) {
                farthest = d;
                landmark = m_Entries[i].edge;
            }
        }
        int count = 0;
        while (count < kLandmarks) {
            for (int i = begin; i < end; ++i) {
                cost[m_Entries[i].edge] = inf;
                settled[m_Entries[i].edge] = -1.0;
            }
            CostsFrom(landmark, cost, settled, current, next);
            int next = -1;
            double nextCost = 0.0;
            for (int i = begin; i < end; ++i) {
                const int edge = m_Entries[i].edge;
                m_LandmarkCost[static_cast<size_t>(edge) * kLandmarks + count] = static_cast<float>(cost[edge]);
                nearest[edge] = std::min(nearest[edge], cost[edge]);
                if (nearest[edge] > nextCost || (nearest[edge] == nextCost && next >= 0 && edge < next)) {
                    nextCost = nearest[edge];
                    next = edge;
                }
            }
            ++count;
            if (next < 0 || !(nextCost < inf))
                break;
            landmark = next;
        }
        m_PartLandmarks[c] = static_cast<unsigned char>(count);
    }
    // Storing the costs as floats rounds each by half an ulp; the bounds allow for a few.
    float largest = 0.0f;
    for (float c : m_LandmarkCost)
        largest = std::max(largest, c);
    m_LandmarkSlack = largest * 1e-6f;
}

// ---------------------------------------------------------------------------------------------
// Search

void cl_NavEdgeGraph::PrepareBound(const int* goals, int goalCount, st_GoalBound& b) const
{
    const float inf = std::numeric_limits<float>::infinity();
    b.centre = Ogre::Vector3::ZERO;
    for (int g = 0; g < goalCount; ++g)
        b.centre += m_Midpoints[goals[g]];
    b.centre /= static_cast<float>(std::max(goalCount, 1));
    b.radius = 0.0f;
    for (int g = 0; g < goalCount; ++g)
        b.radius = std::max(b.radius, b.centre.distance(m_Midpoints[goals[g]]));
    b.radius *= 1.0001f;  // rounding in the centre must not push a goal outside the ball

    b.part = -1;
    for (int g = 0; g < goalCount && b.part < 0; ++g)
        b.part = m_EdgePart.empty() ? -1 : m_EdgePart[goals[g]];
    b.landmarks = m_Symmetric ? static_cast<int>(GetLandmarkCount(b.part)) : 0;
    for (int k = 0; k < b.landmarks; ++k) {
        b.lo[k] = inf;
        b.hi[k] = -inf;
        for (int g = 0; g < goalCount; ++g) {
            // Rim goals are reached only as start edges, before any bound matters.
            if (m_EdgePart[goals[g]] != b.part)
                continue;
            const float c = m_LandmarkCost[static_cast<size_t>(goals[g]) * kLandmarks + k];
            b.lo[k] = std::min(b.lo[k], c);
            b.hi[k] = std::max(b.hi[k], c);
        }
    }
}

float cl_NavEdgeGraph::Bound(const st_GoalBound& b, int edge) const
{
    float h = std::max(0.0f, m_Midpoints[edge].distance(b.centre) - b.radius);
    if (b.landmarks > 0 && m_EdgePart[edge] == b.part) {
        const float* c = &m_LandmarkCost[static_cast<size_t>(edge) * kLandmarks];
        float l = 0.0f;
        for (int k = 0; k < b.landmarks; ++k)
            l = std::max(l, std::max(b.lo[k] - c[k], c[k] - b.hi[k]));
        h = std::max(h, l);
    }
    return h;
}

bool cl_NavEdgeGraph::CannotBeat(const st_GoalBound& b, int edge, float cost, float limit) const
{
    // cost + max(straight, landmark bound) > limit, with the cheaper test first.
    if (b.landmarks > 0 && m_EdgePart[edge] == b.part) {
        const float* c = &m_LandmarkCost[static_cast<size_t>(edge) * kLandmarks];
        float l = 0.0f;
        for (int k = 0; k < b.landmarks; ++k)
            l = std::max(l, std::max(b.lo[k] - c[k], c[k] - b.hi[k]));
        if (cost + (b.scale * l - m_LandmarkSlack) > limit)
            return true;
    }
    return cost + b.scale * std::max(0.0f, m_Midpoints[edge].distance(b.centre) - b.radius) > limit;
}

void cl_NavEdgeGraph::NextGeneration()
{
    if (m_Mark.size() != m_Midpoints.size()) {
        m_Mark.assign(m_Midpoints.size(), 0);
        m_MarkCost.assign(m_Midpoints.size(), 0.0f);
        m_Closed.assign(m_Midpoints.size(), 0);
        m_Generation = 0;
    }
    if (++m_Generation == 0) {
        std::fill(m_Mark.begin(), m_Mark.end(), 0);
        std::fill(m_Closed.begin(), m_Closed.end(), 0);
        m_Generation = 1;
    }
}

float cl_NavEdgeGraph::Dive(const std::array<int, 3>& startEdges, const int* goals, int goalCount, const st_GoalBound& b)
{
    // Weighted best-first: the bound counts a little more than the cost so far, so the search
    // heads for the goal instead of widening over chains of nearly equal cost. Any chain will
    // do; a cheap one keeps the flood after it small.
    NextGeneration();
    const float inf = std::numeric_limits<float>::infinity();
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
    for (int edge : startEdges) {
        m_Mark[edge] = m_Generation;
        m_MarkCost[edge] = 0.0f;
        m_Open.push_back({kDiveWeight * Bound(b, edge), 0.0f, edge});
        std::push_heap(m_Open.begin(), m_Open.end(), later);
    }
    float found = inf;
    while (!m_Open.empty()) {
        std::pop_heap(m_Open.begin(), m_Open.end(), later);
        const st_Open top = m_Open.back();
        m_Open.pop_back();
        const int k = top.edge;
        if (m_Closed[k] == m_Generation || top.cost != m_MarkCost[k])
            continue;
        if (isGoal(k)) {
            found = top.cost;
            break;
        }
        m_Closed[k] = m_Generation;
        for (int l = m_LinkStart[k]; l < m_LinkStart[k + 1]; ++l) {
            const int n = m_Links[l].edge;
            if (m_Closed[n] == m_Generation)
                continue;
            const float candidate = m_Links[l].distance + top.cost;
            if (m_Mark[n] != m_Generation || m_MarkCost[n] > candidate) {
                m_Mark[n] = m_Generation;
                m_MarkCost[n] = candidate;
                m_Open.push_back({candidate + kDiveWeight * Bound(b, n), candidate, n});
                std::push_heap(m_Open.begin(), m_Open.end(), later);
            }
        }
    }
    m_Open.clear();
    return found;
}

void cl_NavEdgeGraph::Search(const std::array<int, 3>& startEdges, const int* goals, int goalCount,
                             std::vector<NavFloodNode>& flood, std::vector<int>& touched)
{
    st_GoalBound b;
    PrepareBound(goals, goalCount, b);
    // A chain found quickly caps the cost worth flooding to.
    const float known = Dive(startEdges, goals, goalCount, b);
    float limit = known * (1.0f + 1e-6f);
    // Summing a step onto a cost no dearer than the limit rounds it down by at most half the
    // spacing of floats at the limit, once per step; on a chain of steps no shorter than the
    // shortest link that is at most this share of what is left. The bound is shrunk by that (and
    // a little more for its own rounding) so it never exceeds what the flood sums.
    float rounding = std::numeric_limits<float>::infinity();
    if (limit == 0.0f)
        rounding = 1e-6f;
    else if (std::isfinite(limit))
        rounding = std::ldexp(0.5f, std::ilogb(limit) - 23) / m_ShortestLink + 1e-6f;
    b.scale = std::isfinite(rounding) ? std::max(0.0f, 1.0f - rounding) : 0.0f;
    auto isGoal = [&](int edge) {
        for (int g = 0; g < goalCount; ++g)
            if (goals[g] == edge)
                return true;
        return false;
    };

    // The flood itself, wave after wave as the full one, leaving out every edge that cannot lie
    // on a chain as cheap as the known one: its cost so far plus what is left at least is dearer.
    // The bound is shrunk past any rounding in the summed costs, so every edge of the cheapest
    // chain is flooded exactly as the full flood would, and costs and links come out the same.
    // A goal reached more cheaply than the known chain lowers the limit. An entry whose cost has
    // not changed since it was last spread from has nothing new to give.
    NextGeneration();
    m_Current.clear();
    for (int edge : startEdges) {
        if (flood[edge].cost < 0.0f)
            touched.push_back(edge);
        flood[edge].cost = 0.0f;
        m_Current.push_back(edge);
    }
    while (!m_Current.empty()) {
        m_Next.clear();
        for (int k : m_Current) {
            const float cost = flood[k].cost;
            if (m_Mark[k] == m_Generation && m_MarkCost[k] == cost)
                continue;
            m_Mark[k] = m_Generation;
            m_MarkCost[k] = cost;
            for (int l = m_LinkStart[k]; l < m_LinkStart[k + 1]; ++l) {
                const int n = m_Links[l].edge;
                const float candidate = m_Links[l].distance + cost;
                NavFloodNode& fn = flood[n];
                if (fn.cost >= 0.0f && !(fn.cost > candidate))
                    continue;
                if (CannotBeat(b, n, candidate, limit))
                    continue;
                if (fn.cost < 0.0f)
                    touched.push_back(n);
                fn.cost = candidate;
                fn.previous = k;
                if (isGoal(n))
                    limit = std::min(limit, candidate * (1.0f + 1e-6f));
                m_Next.push_back(n);
            }
        }
        m_Current.swap(m_Next);
    }
}
