/*
 * Finds the triangles that a line or a box may touch without testing them all, using a tree of
 * bounding boxes. Build makes a padded box for each triangle and splits the set at the median
 * until small leaves remain; it must run before a query can find anything. Leaves refer to ranges
 * of a shared order array, so triangles themselves are not moved. The queries walk down from node
 * 0 and append indexes of candidates, which the caller still has to test exactly.
 */
#include "graphics/navmesh/cl_NavTriangleTree.h"
#include <cmath>

namespace {
const int kLeafSize = 4;
}

void cl_NavTriangleTree::Clear()
{
    m_Nodes.clear();
    m_Order.clear();
    m_TriLo.clear();
    m_TriHi.clear();
}

void cl_NavTriangleTree::Build(const std::vector<Ogre::Vector3>& vertices, const std::vector<NavTriangle>& triangles)
{
    Clear();
    // Leaves the node list empty, which the queries take as nothing to find.
    if (triangles.empty())
        return;

    // Pad relative to the size of the coordinates, so float rounding in hit points never
    // pushes a point that the exact test accepts out of its triangle's box.
    float maxAbs = 0.0f;
    for (const Ogre::Vector3& v : vertices)
        maxAbs = std::max(maxAbs, std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))));
    if (!std::isfinite(maxAbs))
        maxAbs = 0.0f;
    // Coordinates up to 999 give a pad of 0.1.
    m_Pad = 1e-4f * (1.0f + maxAbs);

    const size_t count = triangles.size();
    m_TriLo.resize(count);
    m_TriHi.resize(count);
    m_Order.resize(count);
    std::vector<Ogre::Vector3> centres(count);
    const Ogre::Vector3 pad(m_Pad);
    for (size_t i = 0; i < count; ++i) {
        const NavTriangle& t = triangles[i];
        Ogre::Vector3 lo = vertices[t.corners[0]], hi = lo;
        for (int c = 1; c < 3; ++c) {
            lo.makeFloor(vertices[t.corners[c]]);
            hi.makeCeil(vertices[t.corners[c]]);
        }
        m_TriLo[i] = lo - pad;
        m_TriHi[i] = hi + pad;
        // The middle of the unpadded box, not the centroid; it serves only to sort triangles into
        // halves. Opposite infinities add up to NaN here.
        centres[i] = (lo + hi) * 0.5f;
        if (centres[i].isNaN())  // keeps the split ordering well defined
            centres[i] = Ogre::Vector3::ZERO;
        m_Order[i] = static_cast<int>(i);
    }
    // An estimate, not a limit: 100 triangles reserve 52 nodes but need 63, and the vector then
    // grows.
    m_Nodes.reserve(2 * count / kLeafSize + 2);
    BuildRange(0, static_cast<int>(count), centres);
}

// Builds the node for m_Order[begin, end), which must not be empty, and returns its index. The
// node is added before its children, so the first call makes the root node 0.
int cl_NavTriangleTree::BuildRange(int begin, int end, std::vector<Ogre::Vector3>& centres)
{
    // Kept as an index, since the recursive calls append to m_Nodes and may move its elements,
    // which would leave a reference dangling.
    int index = static_cast<int>(m_Nodes.size());
    m_Nodes.emplace_back();
    Ogre::Vector3 lo = m_TriLo[m_Order[begin]], hi = m_TriHi[m_Order[begin]];
    // Centres get bounds of their own, because the split follows their spread; one large triangle
    // would distort the choice if boxes were used.
    Ogre::Vector3 clo = centres[m_Order[begin]], chi = clo;
    for (int i = begin + 1; i < end; ++i) {
        lo.makeFloor(m_TriLo[m_Order[i]]);
        hi.makeCeil(m_TriHi[m_Order[i]]);
        clo.makeFloor(centres[m_Order[i]]);
        chi.makeCeil(centres[m_Order[i]]);
    }
    m_Nodes[index].lo = lo;
    m_Nodes[index].hi = hi;
    if (end - begin <= kLeafSize) {
        m_Nodes[index].first = begin;
        m_Nodes[index].count = end - begin;
        return index;
    }
    // The axis along which the centres spread most; ties keep the earlier one. Extents 4, 4, 9
    // choose z, and 4, 4, 2 choose x.
    Ogre::Vector3 extent = chi - clo;
    int axis = 0;
    if (extent.y > extent[axis])
        axis = 1;
    if (extent.z > extent[axis])
        axis = 2;
    // Splitting by count keeps both halves non-empty even if all centres coincide, so the
    // recursion ends. 10 triangles become 5 and 5; nth_element only parts them around the median
    // and does not sort them fully.
    int mid = (begin + end) / 2;
    std::nth_element(m_Order.begin() + begin, m_Order.begin() + mid, m_Order.begin() + end,
                     [&](int a, int b) { return centres[a][axis] < centres[b][axis]; });
    int left = BuildRange(begin, mid, centres);
    int right = BuildRange(mid, end, centres);
    // In an inner node first is the left child's index, in a leaf the start of its range in
    // m_Order. A count of 0 tells the two apart.
    m_Nodes[index].first = left;
    m_Nodes[index].right = right;
    m_Nodes[index].count = 0;
    return index;
}

// Distance from p to the node's box, 0 inside it. Gaps of 3, 0 and 4 along the axes give 5. The
// box encloses its triangles, so none of them is nearer, rounding aside.
float cl_NavTriangleTree::BoxDistance(const Node& node, const Ogre::Vector3& p) const
{
    float sq = 0.0f;
    for (int a = 0; a < 3; ++a) {
        float d = 0.0f;
        if (p[a] < node.lo[a])
            d = node.lo[a] - p[a];
        else if (p[a] > node.hi[a])
            d = p[a] - node.hi[a];
        sq += d * d;
    }
    return std::sqrt(sq);
}

// Treats the ray as a line without ends, so triangles behind the origin are collected too. The
// direction need not have unit length. Results are appended to out in tree order, not by distance.
void cl_NavTriangleTree::CollectOnLine(const Ogre::Vector3& origin, const Ogre::Vector3& direction,
                                       std::vector<int>& out) const
{
    if (m_Nodes.empty())
        return;
    // Extra slack for rounding in hit points far from the origin of coordinates. A hit point that
    // the exact test accepts lies off its plane by only a few ulps of |origin| + |mesh|, even for
    // rays that graze the plane (the error then runs along the ray, which stays on the line).
    float maxAbs = std::max(std::fabs(origin.x), std::max(std::fabs(origin.y), std::fabs(origin.z)));
    const float slack = std::isfinite(maxAbs) ? 1e-4f * (1.0f + maxAbs) : 0.0f;
    auto meets = [&](const Ogre::Vector3& lo, const Ogre::Vector3& hi) {
        float tmin = -std::numeric_limits<float>::infinity();
        float tmax = std::numeric_limits<float>::infinity();
        for (int a = 0; a < 3; ++a) {
            float l = lo[a] - slack, h = hi[a] + slack;
            // Parallel to this pair of planes: dividing by 0 could give NaN, so the origin itself
            // must lie between them.
            if (direction[a] == 0.0f) {
                if (origin[a] < l || origin[a] > h)
                    return false;
                continue;
            }
            // Where the line enters and leaves the slab. For a slab from 2 to 4, origin 10 and
            // direction -2, this gives 4 and 3, which the swap puts in order.
            float t1 = (l - origin[a]) / direction[a];
            float t2 = (h - origin[a]) / direction[a];
            if (t1 > t2)
                std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            // The line meets the box only if the intervals of all axes overlap; a single common
            // point is enough.
            if (!(tmin <= tmax))
                return false;
        }
        return true;
    };
    std::vector<int> stack;
    stack.push_back(0);
    while (!stack.empty()) {
        const Node& n = m_Nodes[stack.back()];
        stack.pop_back();
        if (!meets(n.lo, n.hi))
            continue;
        if (n.count > 0) {
            for (int i = 0; i < n.count; ++i) {
                int tri = m_Order[n.first + i];
                // The leaf's box covers up to four triangles, so each one's own box is tested as
                // well.
                if (meets(m_TriLo[tri], m_TriHi[tri]))
                    out.push_back(tri);
            }
        } else {
            stack.push_back(n.first);
            stack.push_back(n.right);
        }
    }
}

void cl_NavTriangleTree::CollectInBox(const Ogre::Vector3& lo, const Ogre::Vector3& hi, std::vector<int>& out) const
{
    if (m_Nodes.empty())
        return;
    auto overlaps = [&](const Ogre::Vector3& blo, const Ogre::Vector3& bhi) {
        // Boxes that merely touch count as overlapping. A NaN bound makes its comparisons false
        // and so does not exclude anything.
        return !(bhi.x < lo.x || bhi.y < lo.y || bhi.z < lo.z || blo.x > hi.x || blo.y > hi.y || blo.z > hi.z);
    };
    std::vector<int> stack;
    stack.push_back(0);
    while (!stack.empty()) {
        const Node& n = m_Nodes[stack.back()];
        stack.pop_back();
        if (!overlaps(n.lo, n.hi))
            continue;
        if (n.count > 0) {
            for (int i = 0; i < n.count; ++i) {
                int tri = m_Order[n.first + i];
                // A triangle belongs to one leaf only, so a call appends it at most once.
                if (overlaps(m_TriLo[tri], m_TriHi[tri]))
                    out.push_back(tri);
            }
        } else {
            stack.push_back(n.first);
            stack.push_back(n.right);
        }
    }
}
