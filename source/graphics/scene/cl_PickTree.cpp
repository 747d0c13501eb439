/*
 * Finds the nearest triangle a ray hits in an indexed mesh through a tree of axis-aligned boxes.
 * Build splits the triangles into small leaves and lists the vertices of each leaf; Refit then
 * computes the boxes from these lists, so moved vertices need no new split. Nearest walks the
 * boxes with a stack and tests the triangles of the leaves it reaches. They share one node layout:
 * a leaf has a nonzero count, while an inner node has its left child right behind it and its right
 * child's index in first. Positions and indices are not stored, so callers must pass matching
 * ones.
 */
#include "graphics/scene/cl_PickTree.h"
#include <algorithm>
#include <limits>
#include <OgreMath.h>

namespace {

const uint32_t kLeafSize = 4;

void Grow(Ogre::Vector3& min, Ogre::Vector3& max, const Ogre::Vector3& p)
{
    min.makeFloor(p);
    max.makeCeil(p);
}

// Entry parameter of the ray into the box, or false when it misses or lies beyond limit.
bool RayBox(const Ogre::Vector3& origin, const Ogre::Vector3& inverse, const Ogre::Vector3& min,
            const Ogre::Vector3& max, float limit, float& entry)
{
    // Starting at zero makes a box around the origin count as entered at 0 and rejects boxes
    // behind the ray. A box entered exactly at limit still passes, which Nearest needs to settle
    // ties.
    float tMin = 0.0f;
    float tMax = limit;
    for (int axis = 0; axis < 3; ++axis) {
        // A zero direction component makes inverse infinite. For a slab from 2 to 8, origin 5
        // gives minus and plus infinity and narrows nothing; origin 9 gives the same infinity
        // twice, which empties the range.
        float t0 = (min[axis] - origin[axis]) * inverse[axis];
        float t1 = (max[axis] - origin[axis]) * inverse[axis];
        if (t0 != t0 || t1 != t1) {  // 0 * inf: the ray runs in the slab's plane
            if (origin[axis] < min[axis] || origin[axis] > max[axis])
                return false;
            continue;
        }
        if (t0 > t1)
            std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax)
            return false;
    }
    entry = tMin;
    return true;
}

}  // namespace

void cl_PickTree::Clear()
{
    m_Nodes.clear();
    m_Triangles.clear();
    m_LeafVertexStart.clear();
    m_LeafVertices.clear();
    m_Built = false;
}

void cl_PickTree::Build(const std::vector<Ogre::Vector3>& positions, const std::vector<Ogre::uint32>& indices)
{
    Clear();
    const uint32_t count = uint32_t(indices.size() / 3);
    std::vector<st_Item> items(count);
    for (uint32_t t = 0; t < count; ++t) {
        // Triangles are known by the offset of their first index, not by their number: the third
        // triangle is 6. Nearest returns this offset.
        items[t].triangle = t * 3;
        items[t].centre =
            (positions[indices[t * 3]] + positions[indices[t * 3 + 1]] + positions[indices[t * 3 + 2]]) / 3.0f;
    }
    // A first estimate, not a bound: ten triangles split into leaves of 2, 3, 2 and 3, which makes
    // seven nodes where six were reserved.
    m_Nodes.reserve(count / 2 + 1);
    if (count > 0)
        BuildNode(items, 0, count, positions, indices);
    // Copied after BuildNode because that reorders items, and the leaves' first and count refer to
    // the final order.
    m_Triangles.resize(count);
    for (uint32_t t = 0; t < count; ++t)
        m_Triangles[t] = items[t].triangle;
    for (const st_Node& node : m_Nodes) {
        if (node.count == 0)
            continue;
        // Starts are stored in node order, the order Refit counts leaves in.
        m_LeafVertexStart.push_back(uint32_t(m_LeafVertices.size()));
        const size_t begin = m_LeafVertices.size();
        for (uint32_t i = node.first; i < node.first + node.count; ++i)
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = indices[m_Triangles[i] + k];
                // The search begins at this leaf's own start, so a vertex shared by two leaves is
                // listed in both.
                if (std::find(m_LeafVertices.begin() + begin, m_LeafVertices.end(), v) == m_LeafVertices.end())
                    m_LeafVertices.push_back(v);
            }
    }
    // The closing entry gives the last leaf an end, since Refit reads start[leaf + 1].
    m_LeafVertexStart.push_back(uint32_t(m_LeafVertices.size()));
    Refit(positions, indices);
    m_Built = true;
}

uint32_t cl_PickTree::BuildNode(std::vector<st_Item>& items, uint32_t begin, uint32_t end,
                                const std::vector<Ogre::Vector3>& positions, const std::vector<Ogre::uint32>& indices)
{
    // Keep the index, not a reference: the recursive calls append to m_Nodes and may move its
    // storage.
    const uint32_t at = uint32_t(m_Nodes.size());
    m_Nodes.emplace_back();
    // Boxes are filled in afterwards, bottom-up; the split needs only the centres.
    if (end - begin <= kLeafSize) {
        m_Nodes[at].first = begin;
        m_Nodes[at].count = end - begin;
        return at;
    }
    // The split axis is the one along which the centres spread widest; x wins ties, then y.
    Ogre::Vector3 cMin(std::numeric_limits<float>::max());
    Ogre::Vector3 cMax(-std::numeric_limits<float>::max());
    for (uint32_t i = begin; i < end; ++i)
        Grow(cMin, cMax, items[i].centre);
    const Ogre::Vector3 extent = cMax - cMin;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    // Splitting by count leaves both halves non-empty even if all centres coincide, so the
    // recursion ends: 10 to 15 becomes 10 to 12 and 12 to 15.
    const uint32_t middle = begin + (end - begin) / 2;
    // Split at the median centre.
    std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                     [axis](const st_Item& a, const st_Item& b) { return a.centre[axis] < b.centre[axis]; });
    // The left half must be built first, so that its root lands at at + 1; its index is not
    // stored.
    BuildNode(items, begin, middle, positions, indices);
    const uint32_t right = BuildNode(items, middle, end, positions, indices);
    m_Nodes[at].first = right;
    m_Nodes[at].count = 0;
    return at;
}

void cl_PickTree::Refit(const std::vector<Ogre::Vector3>& positions, const std::vector<Ogre::uint32>&)
{
    // Children come after their parent: walk backwards; leaves are numbered backwards too.
    size_t leaf = m_LeafVertexStart.size() - 1;
    for (size_t n = m_Nodes.size(); n-- > 0;) {
        st_Node& node = m_Nodes[n];
        if (node.count > 0) {
            --leaf;
            const uint32_t* v = m_LeafVertices.data() + m_LeafVertexStart[leaf];
            const uint32_t* end = m_LeafVertices.data() + m_LeafVertexStart[leaf + 1];
            float minX = positions[*v].x, minY = positions[*v].y, minZ = positions[*v].z;
            float maxX = minX, maxY = minY, maxZ = minZ;
            for (++v; v < end; ++v) {
                const Ogre::Vector3& p = positions[*v];
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                minZ = std::min(minZ, p.z);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
                maxZ = std::max(maxZ, p.z);
            }
            node.min = Ogre::Vector3(minX, minY, minZ);
            node.max = Ogre::Vector3(maxX, maxY, maxZ);
        } else {
            const st_Node& left = m_Nodes[n + 1];
            const st_Node& right = m_Nodes[node.first];
            node.min = left.min;
            node.min.makeFloor(right.min);
            node.max = left.max;
            node.max.makeCeil(right.max);
        }
    }
}

bool cl_PickTree::Nearest(const Ogre::Ray& ray, const std::vector<Ogre::Vector3>& positions,
                          const std::vector<Ogre::uint32>& indices, int faces, float& distance,
                          size_t& triangleStart) const
{
    if (m_Nodes.empty())
        return false;
    const Ogre::Vector3 origin = ray.getOrigin();
    const Ogre::Vector3 direction = ray.getDirection();
    const Ogre::Vector3 inverse(1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z);
    float best = std::numeric_limits<float>::max();
    size_t bestTriangle = 0;
    bool found = false;
    uint32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const st_Node& node = m_Nodes[stack[--depth]];
        float entry;
        if (!RayBox(origin, inverse, node.min, node.max, best, entry))
            continue;
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                const uint32_t t = m_Triangles[i];
                // Bit 1 of faces accepts hits on the positive side, bit 2 on the negative; 3
                // accepts both and 0 none.
                const std::pair<bool, Ogre::Real> hit = Ogre::Math::intersects(
                    ray, positions[indices[t]], positions[indices[t + 1]], positions[indices[t + 2]], (faces & 1) != 0,
                    (faces & 2) != 0);
                if (!hit.first || hit.second < 0.0f)
                    continue;
                // Equal distances go to the lower index offset, so the result does not depend on
                // the order of the walk.
                if (hit.second < best || (hit.second == best && t < bestTriangle)) {
                    best = hit.second;
                    bestTriangle = t;
                    found = true;
                }
            }
            continue;
        }
        if (depth + 2 > 64)
            continue;  // deeper than any median split of 2^32 triangles
        // The right child goes in first, so the left one is visited next. Its index is the node's
        // own plus one.
        stack[depth++] = node.first;
        stack[depth++] = uint32_t(&node - m_Nodes.data()) + 1;
    }
    if (found) {
        distance = best;
        triangleStart = bestTriangle;
    }
    return found;
}
