// Path search over the navmesh's edge graph: flood, crossings, smoothing and thinning.
#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "common/Logger.h"
#include "graphics/navmesh/cl_NavDebugView.h"
#include "graphics/navmesh/cl_Navmesh.h"

namespace {

const float kMinNodeDistance = 20.0f;
// Hill climbing ends on its own; this only guards against a pathological float cycle.
const int kMaxSmoothingPasses = 100000;
// Never a real cost: marks an entry whose neighbours have not been relaxed yet.
const float kNotProcessed = -2.0f;

float Clamp01(float v)
{
    return std::max(0.0f, std::min(1.0f, v));
}

}  // namespace

void cl_Navmesh::FindPath(const Ogre::Vector3& start, const Ogre::Vector3& end, std::list<PathNode>& path)
{
    FindPathWith(start, end, path, false);
}

void cl_Navmesh::FindPathByFlood(const Ogre::Vector3& start, const Ogre::Vector3& end, std::list<PathNode>& path)
{
    FindPathWith(start, end, path, true);
}

void cl_Navmesh::FindPathWith(const Ogre::Vector3& start, const Ogre::Vector3& end, std::list<PathNode>& path,
                              bool flood)
{
    // The list's nodes are kept for the points of this path: a path of a few hundred points
    // then costs no allocation per point.
    m_SparePathNodes.splice(m_SparePathNodes.end(), path);
    if (m_DebugView)
        m_DebugView->Clear();

    const st_NavmeshForcedHit startHit = ForceDrop(start, Ogre::Vector3::NEGATIVE_UNIT_Y);
    const st_NavmeshForcedHit endHit = ForceDrop(end, Ogre::Vector3::NEGATIVE_UNIT_Y);
    if (startHit.triangle < 0 || endHit.triangle < 0) {
        LOG_ERROR("Path from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f): %s lies over no navmesh triangle.", start.x,
                  start.y, start.z, end.x, end.y, end.z, startHit.triangle < 0 ? "the start" : "the end");
        return;
    }

    bool reached = false;
    if (!BuildChainWith(startHit.triangle, endHit.triangle, flood, reached))
        m_Chain.clear();

    std::vector<RawPathNode>& raw = m_RawPath;
    raw.clear();
    raw.reserve(m_Chain.size() + 2);
    RawPathNode first;
    first.a = first.b = start;
    first.normal = m_Triangles[startHit.triangle].normal;
    raw.push_back(first);
    for (int edge : m_Chain)
        raw.push_back(Crossing(edge));
    if (reached) {
        RawPathNode last;
        last.a = last.b = end;
        last.normal = m_Triangles[endHit.triangle].normal;
        raw.push_back(last);
    }

    if (flood)
        SmoothRawPathFully(raw);
    else
        SmoothRawPath(raw);

    for (const RawPathNode& node : raw) {
        Ogre::Vector3 p = node.Point();
        if (path.empty() || p.distance(path.back().position) >= kMinNodeDistance) {
            if (m_SparePathNodes.empty()) {
                path.emplace_back(p, node.normal);
            } else {
                path.splice(path.end(), m_SparePathNodes, m_SparePathNodes.begin());
                path.back() = PathNode(p, node.normal);
            }
        }
    }

    if (m_DebugView)
        m_DebugView->AddPath(*this, path, Ogre::Vector3(1.0f, 1.0f, 1.0f));
}

bool cl_Navmesh::BuildEdgeChain(int startTriangle, int endTriangle, std::list<int>& chain)
{
    bool reached = false;
    if (BuildChainWith(startTriangle, endTriangle, false, reached))
        chain.assign(m_Chain.begin(), m_Chain.end());
    return reached;
}

bool cl_Navmesh::BuildEdgeChainByFlood(int startTriangle, int endTriangle, std::list<int>& chain)
{
    bool reached = false;
    if (BuildChainWith(startTriangle, endTriangle, true, reached))
        chain.assign(m_Chain.begin(), m_Chain.end());
    return reached;
}

bool cl_Navmesh::BuildChainWith(int startTriangle, int endTriangle, bool flood, bool& reached)
{
    int chosen = -1;
    reached = false;
    if (flood) {
        m_FloodSparse = false;
        m_Flood.assign(m_Edges.size(), NavFloodNode());
        m_FloodProcessedCost.assign(m_Edges.size(), kNotProcessed);
        std::vector<int> current, next;
        const NavTriangle& s = m_Triangles[startTriangle];
        for (int j = 0; j < 3; ++j) {
            m_Flood[s.edges[j]].cost = 0.0f;
            current.push_back(s.edges[j]);
        }
        FloodEdges(current, next);

        chosen = CheapestEndEdge(endTriangle);
        reached = chosen >= 0;
        if (!reached) {
            const Ogre::Vector3& centre = m_Triangles[endTriangle].centre;
            float best = 0.0f;
            for (size_t i = 0; i < m_Edges.size(); ++i) {
                if (m_Flood[i].cost < 0.0f || m_Flood[i].previous < 0)
                    continue;
                float d = m_Edges[i].midpoint.distance(centre);
                if (chosen < 0 || d < best) {
                    chosen = static_cast<int>(i);
                    best = d;
                }
            }
        }
    } else {
        chosen = SearchEdges(startTriangle, endTriangle, reached);
    }

    if (m_DebugView)
        m_DebugView->AddTransitions(*this, m_Flood, Ogre::Vector3(1.0f, 0.0f, 0.0f));

    if (chosen < 0) {
        LOG_ERROR("Couldn't find a connection between target and source triangle. Invalid Navemesh?");
        reached = false;
        return false;
    }

    m_Chain.clear();
    if (m_Flood[chosen].previous >= 0) {
        // Previous links form a tree rooted in the start edges; the bound only guards the walk.
        int edge = chosen;
        size_t steps = 0;
        while (edge >= 0 && steps++ <= m_Edges.size()) {
            m_Chain.push_back(edge);
            edge = m_Flood[edge].previous;
        }
        std::reverse(m_Chain.begin(), m_Chain.end());
        if (m_DebugView)
            m_DebugView->AddEdgeChain(*this, std::list<int>(m_Chain.begin(), m_Chain.end()),
                                      Ogre::Vector3(0.0f, 1.0f, 0.0f));
    }
    return true;
}

int cl_Navmesh::CheapestEndEdge(int endTriangle) const
{
    const NavTriangle& e = m_Triangles[endTriangle];
    int chosen = -1;
    for (int j = 0; j < 3; ++j) {
        int edge = e.edges[j];
        if (m_Flood[edge].cost >= 0.0f && (chosen < 0 || m_Flood[edge].cost < m_Flood[chosen].cost))
            chosen = edge;
    }
    return chosen;
}

void cl_Navmesh::ResetSearchScratch()
{
    if (m_FloodSparse && m_Flood.size() == m_Edges.size()) {
        for (int edge : m_FloodTouched)
            m_Flood[edge] = NavFloodNode();
    } else {
        m_Flood.assign(m_Edges.size(), NavFloodNode());
    }
    m_FloodTouched.clear();
    m_FloodSparse = true;
}

int cl_Navmesh::SearchEdges(int startTriangle, int endTriangle, bool& reached)
{
    ResetSearchScratch();
    const NavTriangle& s = m_Triangles[startTriangle];
    const NavTriangle& e = m_Triangles[endTriangle];
    reached = false;

    int target = -1;
    if (m_Graph.HasParts() && m_Graph.GetPart(startTriangle) != m_Graph.GetPart(endTriangle)) {
        // Out of reach: a flood would reach every walkable edge of the start's part, so the
        // edge it would stop at is known without one; only the way there is searched.
        target = m_Graph.NearestEdge(m_Graph.GetPart(startTriangle), e.centre, s.edges);
    } else {
        m_Graph.Search(s.edges, e.edges.data(), 3, m_Flood, m_FloodTouched);
        const int chosen = CheapestEndEdge(endTriangle);
        reached = chosen >= 0;
        if (reached)
            return chosen;
        // The search ran out of edges, so it touched what a flood reaches.
        float best = 0.0f;
        for (int i : m_FloodTouched) {
            if (m_Flood[i].cost < 0.0f || m_Flood[i].previous < 0)
                continue;
            const float d = m_Edges[i].midpoint.distance(e.centre);
            if (target < 0 || d < best || (d == best && i < target)) {
                target = i;
                best = d;
            }
        }
        ResetSearchScratch();
    }
    if (target >= 0)
        m_Graph.Search(s.edges, &target, 1, m_Flood, m_FloodTouched);
    return target;
}

void cl_Navmesh::FloodEdges(std::vector<int>& current, std::vector<int>& next)
{
    m_FloodSparse = false;  // it may write any entry
    // Wave after wave: every edge whose cost improved is relaxed again in the next wave. An entry
    // whose cost has not changed since its neighbours were last relaxed from it cannot improve
    // anything, so it is passed over; the outcome is the same as relaxing it again.
    while (!current.empty()) {
        next.clear();
        for (int k : current) {
            const float cost = m_Flood[k].cost;
            if (cost == m_FloodProcessedCost[k])
                continue;
            m_FloodProcessedCost[k] = cost;
            const NavEdge& ek = m_Edges[k];
            for (int slot = 0; slot < 2; ++slot) {
                int tri = ek.triangles[slot];
                if (tri < 0)
                    continue;
                const NavTriangle& t = m_Triangles[tri];
                for (int j = 0; j < 3; ++j) {
                    int n = t.edges[j];
                    if (n == k || m_Edges[n].IsRim())
                        continue;
                    float candidate = ek.midpoint.distance(m_Edges[n].midpoint) + cost;
                    NavFloodNode& fn = m_Flood[n];
                    if (fn.cost < 0.0f || fn.cost > candidate) {
                        fn.cost = candidate;
                        fn.previous = k;
                        next.push_back(n);
                    }
                }
            }
        }
        current.swap(next);
    }
    next.clear();
}

void cl_Navmesh::AddEdgesToRawPath(const std::list<int>& chain, std::vector<RawPathNode>& rawPath) const
{
    for (int edge : chain)
        rawPath.push_back(Crossing(edge));
}

RawPathNode cl_Navmesh::Crossing(int edge) const
{
    const NavEdge& e = m_Edges[edge];
    RawPathNode node;
    node.a = m_Vertices[e.vertexA];
    node.b = m_Vertices[e.vertexB];
    node.t = 0.5f;
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    for (int slot = 0; slot < 2; ++slot) {
        if (e.triangles[slot] >= 0)
            sum += m_Triangles[e.triangles[slot]].normal;
    }
    node.normal = sum.normalisedCopy();
    node.rimA = IsRimVertex(e.vertexA);
    node.rimB = IsRimVertex(e.vertexB);
    return node;
}

float cl_Navmesh::GetPathNodeRating(const RawPathNode& previous, const RawPathNode& node,
                                    const RawPathNode& next) const
{
    return RateCrossing(previous.Point(), node, next.Point(), node.b.distance(node.a));
}

float cl_Navmesh::RateCrossing(const Ogre::Vector3& pp, const RawPathNode& node, const Ogre::Vector3& px,
                               float edgeLength) const
{
    const Ogre::Vector3 pn = node.Point();
    const float length = pn.distance(pp) + px.distance(pn);
    if (!m_RimAvoidance)
        return 1000.0f / length;

    float r;
    if (edgeLength > 0.0f)
        r = m_RimDistance / edgeLength;
    else
        r = m_RimDistance > 0.0f ? 1.0f : 0.0f;  // a point edge: as the cap would give
    r = std::min(r, 1.0f);
    float factor = 1.0f;
    if (r > 0.0f) {
        if (node.rimA)
            factor = Clamp01(node.t / r);
        if (node.rimB)
            factor *= Clamp01((1.0f - node.t) / r);
        factor += 1.0f;
    }
    return 1000.0f / length * factor;
}

float cl_Navmesh::SmoothRawPath(std::vector<RawPathNode>& rawPath) const
{
    // The same hill climb as SmoothRawPathFully, pass for pass and sum for sum, but a crossing
    // that stayed put at its last visit is not rated again while neither neighbour has moved and
    // the step is the same: its ratings would all come out as before, so it would stay again and
    // add the same rating. Late passes then touch only the few crossings still moving.
    if (rawPath.size() < 3)
        return -1.0f;
    const size_t count = rawPath.size();
    // Per crossing: the rating it added at its last visit; whether it stayed put then and nothing
    // moved since; whether that rating still holds for its place between its neighbours (neither
    // moved since), so its next visit starts from it.
    struct st_Crossing {
        Ogre::Vector3 point;  // kept up to date instead of worked out for every rating
        Ogre::Vector3 a, ab;  // the edge: a + ab * t is the point, as RawPathNode::Point has it
        float rimShare = 0.0f;  // RateCrossing's r, from the edge's length
        float kept = 0.0f;
        bool rimA = false, rimB = false;
        bool still = false, fresh = false;
    };
    std::vector<st_Crossing> crossing(count);
    for (size_t i = 0; i < count; ++i) {
        const RawPathNode& node = rawPath[i];
        st_Crossing& c = crossing[i];
        c.point = node.Point();
        c.a = node.a;
        c.ab = node.b - node.a;
        const float edgeLength = node.b.distance(node.a);
        float r;
        if (edgeLength > 0.0f)
            r = m_RimDistance / edgeLength;
        else
            r = m_RimDistance > 0.0f ? 1.0f : 0.0f;
        c.rimShare = std::min(r, 1.0f);
        c.rimA = node.rimA;
        c.rimB = node.rimB;
    }
    const bool rimAvoidance = m_RimAvoidance != 0;
    // RateCrossing written out for a crossing at t: the same operations in the same order, so
    // the same float, with what depends only on the edge taken from above.
    auto rate = [rimAvoidance](const st_Crossing& c, float t, const Ogre::Vector3& prev, const Ogre::Vector3& next) {
        const Ogre::Vector3 pn = c.a + c.ab * t;
        const float length = pn.distance(prev) + next.distance(pn);
        if (!rimAvoidance)
            return 1000.0f / length;
        const float r = c.rimShare;
        float factor = 1.0f;
        if (r > 0.0f) {
            if (c.rimA)
                factor = Clamp01(t / r);
            if (c.rimB)
                factor *= Clamp01((1.0f - t) / r);
            factor += 1.0f;
        }
        return 1000.0f / length * factor;
    };
    // The same for two places at once. With SSE each lane does what the scalar code does, in the
    // same order (IEEE single precision, no fused steps), so the floats are the same.
    auto rateTwo = [&](const st_Crossing& c, float t1, float t2, const Ogre::Vector3& prev,
                       const Ogre::Vector3& next, float& r1, float& r2) {
#if defined(__SSE2__)
        const __m128 t = _mm_setr_ps(t1, t2, t1, t2);
        // Lanes 0 and 1: the point minus prev; lanes 2 and 3: the point minus next, which is
        // next minus the point but for its sign, and only squared.
        const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_set1_ps(c.a.x), _mm_mul_ps(_mm_set1_ps(c.ab.x), t)),
                                     _mm_setr_ps(prev.x, prev.x, next.x, next.x));
        const __m128 dy = _mm_sub_ps(_mm_add_ps(_mm_set1_ps(c.a.y), _mm_mul_ps(_mm_set1_ps(c.ab.y), t)),
                                     _mm_setr_ps(prev.y, prev.y, next.y, next.y));
        const __m128 dz = _mm_sub_ps(_mm_add_ps(_mm_set1_ps(c.a.z), _mm_mul_ps(_mm_set1_ps(c.ab.z), t)),
                                     _mm_setr_ps(prev.z, prev.z, next.z, next.z));
        const __m128 distance = _mm_sqrt_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
        const __m128 length = _mm_add_ps(distance, _mm_movehl_ps(distance, distance));
        float inverse[4];
        _mm_storeu_ps(inverse, _mm_div_ps(_mm_set1_ps(1000.0f), length));
        if (!rimAvoidance || !(c.rimShare > 0.0f)) {
            r1 = inverse[0];  // times a factor of 1
            r2 = inverse[1];
            return;
        }
        // Clamp01 lane by lane: min keeps the first operand where it is the smaller, max where it
        // is the larger, as std::min(1, v) and std::max(0, v) do.
        const __m128 share = _mm_div_ps(_mm_setr_ps(t1, t2, 1.0f - t1, 1.0f - t2), _mm_set1_ps(c.rimShare));
        float clamped[4];
        _mm_storeu_ps(clamped, _mm_max_ps(_mm_min_ps(share, _mm_set1_ps(1.0f)), _mm_setzero_ps()));
        float factor1 = 1.0f, factor2 = 1.0f;
        if (c.rimA) {
            factor1 = clamped[0];
            factor2 = clamped[1];
        }
        if (c.rimB) {
            factor1 *= clamped[2];
            factor2 *= clamped[3];
        }
        r1 = inverse[0] * (factor1 + 1.0f);
        r2 = inverse[1] * (factor2 + 1.0f);
#else
        r1 = rate(c, t1, prev, next);
        r2 = rate(c, t2, prev, next);
#endif
    };
    float step = 0.3f;
    bool havePrevious = false;
    float previousSum = 0.0f;
    int flatPasses = 1;
    float sum = 0.0f;
    for (int pass = 0; pass < kMaxSmoothingPasses; ++pass) {
        sum = 0.0f;
        for (size_t i = 1; i + 1 < count; ++i) {
            st_Crossing& c = crossing[i];
            if (c.still) {
                sum += c.kept;
                continue;
            }
            RawPathNode& node = rawPath[i];
            const Ogre::Vector3& prev = crossing[i - 1].point;
            const Ogre::Vector3& next = crossing[i + 1].point;
            const float saved = node.t;
            const float r0 = c.fresh ? c.kept : rate(c, saved, prev, next);
            // Both steps are rated side by side; the second counts only when the first fails. A
            // step the clamp takes back to the same place rates as r0 and is not taken.
            const float up = Clamp01(saved + step);
            const float down = Clamp01(saved - step);
            float r1 = r0, r2 = r0;
            if (up != saved && down != saved)
                rateTwo(c, up, down, prev, next, r1, r2);
            else if (up != saved)
                r1 = rate(c, up, prev, next);
            else if (down != saved)
                r2 = rate(c, down, prev, next);
            float rating = r0;
            if (r1 > r0) {
                rating = r1;
                node.t = up;
            } else if (r2 > r0) {
                rating = r2;
                node.t = down;
            }
            sum += rating;
            c.kept = rating;
            c.fresh = true;
            if (node.t == saved) {
                c.still = true;
            } else {
                c.point = node.Point();
                c.still = false;
                crossing[i - 1].still = false;
                crossing[i + 1].still = false;
                crossing[i - 1].fresh = false;
                crossing[i + 1].fresh = false;
            }
        }
        if (havePrevious && !(sum > previousSum)) {
            ++flatPasses;
            if (flatPasses > 5)
                return sum;
            step *= 0.5f;
            for (st_Crossing& c : crossing)
                c.still = false;  // the new step may move anyone
        }
        previousSum = sum;
        havePrevious = true;
    }
    LOG_WARNING("Path smoothing stopped after %i passes.", kMaxSmoothingPasses);
    return sum;
}

float cl_Navmesh::SmoothRawPathFully(std::vector<RawPathNode>& rawPath) const
{
    if (rawPath.size() < 3)
        return -1.0f;
    float step = 0.3f;
    bool havePrevious = false;
    float previousSum = 0.0f;
    int flatPasses = 1;
    float sum = 0.0f;
    for (int pass = 0; pass < kMaxSmoothingPasses; ++pass) {
        sum = 0.0f;
        for (size_t i = 1; i + 1 < rawPath.size(); ++i) {
            RawPathNode& node = rawPath[i];
            const RawPathNode& prev = rawPath[i - 1];
            const RawPathNode& next = rawPath[i + 1];
            const float saved = node.t;
            const float r0 = GetPathNodeRating(prev, node, next);
            node.t = Clamp01(saved + step);
            const float r1 = GetPathNodeRating(prev, node, next);
            if (r1 > r0) {
                sum += r1;
                continue;
            }
            node.t = Clamp01(saved - step);
            const float r2 = GetPathNodeRating(prev, node, next);
            if (r2 > r0) {
                sum += r2;
                continue;
            }
            node.t = saved;
            sum += r0;
        }
        if (havePrevious && !(sum > previousSum)) {
            ++flatPasses;
            if (flatPasses > 5)
                return sum;
            step *= 0.5f;
        }
        previousSum = sum;
        havePrevious = true;
    }
    LOG_WARNING("Path smoothing stopped after %i passes.", kMaxSmoothingPasses);
    return sum;
}

bool cl_Navmesh::BuildTriChain(int startTriangle, int endTriangle, std::list<int>& chain)
{
    m_FloodSparse = false;
    m_Flood.assign(m_Triangles.size(), NavFloodNode());
    m_FloodProcessedCost.assign(m_Triangles.size(), kNotProcessed);
    m_Flood[startTriangle].cost = 0.0f;
    std::vector<int> current(1, startTriangle), next;
    FloodTris(current, next);

    if (m_Flood[endTriangle].previous < 0)
        return false;
    int tri = endTriangle;
    size_t steps = 0;
    while (tri >= 0 && steps++ <= m_Triangles.size()) {
        chain.push_front(tri);
        tri = m_Flood[tri].previous;
    }
    if (m_DebugView)
        m_DebugView->AddTriChain(*this, chain, Ogre::Vector3(1.0f, 0.0f, 0.0f));
    return true;
}

void cl_Navmesh::FloodTris(std::vector<int>& current, std::vector<int>& next)
{
    m_FloodSparse = false;
    // Same wave flood as FloodEdges, over triangle neighbours.
    while (!current.empty()) {
        next.clear();
        for (int k : current) {
            const float cost = m_Flood[k].cost;
            if (cost == m_FloodProcessedCost[k])
                continue;
            m_FloodProcessedCost[k] = cost;
            const NavTriangle& tk = m_Triangles[k];
            for (int j = 0; j < 3; ++j) {
                const NavEdge& e = m_Edges[tk.edges[j]];
                int n = e.triangles[0] == k ? e.triangles[1] : e.triangles[0];
                if (n < 0)
                    continue;
                float candidate = tk.centre.distance(m_Triangles[n].centre) + cost;
                NavFloodNode& fn = m_Flood[n];
                if (fn.cost < 0.0f || fn.cost > candidate) {
                    fn.cost = candidate;
                    fn.previous = k;
                    next.push_back(n);
                }
            }
        }
        current.swap(next);
    }
    next.clear();
}

void cl_Navmesh::CullTriChain(std::list<int>& chain)
{
    auto t = chain.begin();
    while (t != chain.end()) {
        auto farthest = chain.end();
        int shared;
        for (auto it = std::next(t); it != chain.end() && GetSharedVertex(*t, *it, shared); ++it)
            farthest = it;
        if (farthest == chain.end()) {
            ++t;
            continue;
        }
        chain.erase(std::next(t), farthest);
        t = farthest;
    }
    if (m_DebugView)
        m_DebugView->AddTriChain(*this, chain, Ogre::Vector3(0.5f, 1.0f, 0.0f));
}
