#pragma once
#include <vector>
#include <OgreVector.h>
#include "graphics/navmesh/NavmeshTypes.h"

// Bounding-volume tree over the triangles of a navmesh. It only narrows the set of triangles a
// query has to look at; the exact tests stay with the caller, so every box is padded a little to
// keep rounding in the callers' hit points from losing a triangle.
class cl_NavTriangleTree {
public:
    void Build(const std::vector<Ogre::Vector3>& vertices, const std::vector<NavTriangle>& triangles);
    void Clear();
    bool IsEmpty() const { return m_Nodes.empty(); }

    // Appends every triangle whose box the infinite line through origin along direction meets.
    void CollectOnLine(const Ogre::Vector3& origin, const Ogre::Vector3& direction, std::vector<int>& out) const;

    // Appends every triangle whose box overlaps the box [lo, hi].
    void CollectInBox(const Ogre::Vector3& lo, const Ogre::Vector3& hi, std::vector<int>& out) const;

    // Visits triangles in the order of the distance from point to their boxes, nearest first.
    // visit(triangle) returns the current search radius; the walk stops once the next box lies
    // farther away than that.
    template <class F>
    void VisitNearest(const Ogre::Vector3& point, F visit) const;

private:
    struct Node {
        Ogre::Vector3 lo, hi;
        int first = 0;   // leaf: first entry in m_Order; inner: the left child
        int count = 0;   // leaf: number of triangles; inner: 0
        int right = -1;  // inner: the right child
    };

    int BuildRange(int begin, int end, std::vector<Ogre::Vector3>& centres);
    float BoxDistance(const Node& node, const Ogre::Vector3& p) const;

    std::vector<Node> m_Nodes;
    std::vector<int> m_Order;
    std::vector<Ogre::Vector3> m_TriLo, m_TriHi;
    float m_Pad = 0.0f;
};

#include <algorithm>
#include <functional>
#include <limits>

template <class F>
void cl_NavTriangleTree::VisitNearest(const Ogre::Vector3& point, F visit) const
{
    if (m_Nodes.empty())
        return;
    typedef std::pair<float, int> Entry;  // (distance, node)
    std::vector<Entry> heap;
    heap.emplace_back(BoxDistance(m_Nodes[0], point), 0);
    float radius = std::numeric_limits<float>::infinity();
    auto cmp = std::greater<Entry>();
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), cmp);
        Entry e = heap.back();
        heap.pop_back();
        if (e.first > radius)
            break;
        const Node& n = m_Nodes[e.second];
        if (n.count > 0) {
            for (int i = 0; i < n.count; ++i)
                radius = visit(m_Order[n.first + i]);
        } else {
            for (int child : {n.first, n.right}) {
                float d = BoxDistance(m_Nodes[child], point);
                if (d <= radius) {
                    heap.emplace_back(d, child);
                    std::push_heap(heap.begin(), heap.end(), cmp);
                }
            }
        }
    }
}
