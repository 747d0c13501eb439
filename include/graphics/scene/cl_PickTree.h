#pragma once
#include <cstdint>
#include <vector>
#include <OgreRay.h>
#include <OgreVector.h>

// Bounding-volume tree over a triangle list for ray picks. Its shape depends only on the
// triangles' order, so a mesh builds it once; when the vertices move (a new transform or
// a skinned pose) Refit grows the boxes to the new positions without rebuilding.
class cl_PickTree {
public:
    // Builds over the triangles (i, i+1, i+2) of indices, at the given positions.
    void Build(const std::vector<Ogre::Vector3>& positions, const std::vector<Ogre::uint32>& indices);
    void Refit(const std::vector<Ogre::Vector3>& positions, const std::vector<Ogre::uint32>& indices);
    bool IsBuilt() const { return m_Built; }
    void Clear();

    // Nearest hit of the ray, as the ray's parameter; faces: 1 front, 2 back, 3 both. First
    // index of the triangle in triangleStart. Ties keep the triangle of the lower index.
    bool Nearest(const Ogre::Ray& ray, const std::vector<Ogre::Vector3>& positions,
                 const std::vector<Ogre::uint32>& indices, int faces, float& distance, size_t& triangleStart) const;

private:
    struct st_Node {
        Ogre::Vector3 min;
        Ogre::Vector3 max;
        // Leaves: first and count into m_Triangles; inner nodes: count 0 and the right
        // child in first (the left child follows its parent).
        uint32_t first = 0;
        uint32_t count = 0;
    };
    struct st_Item {
        Ogre::Vector3 centre;
        uint32_t triangle;
    };
    uint32_t BuildNode(std::vector<st_Item>& items, uint32_t begin, uint32_t end,
                       const std::vector<Ogre::Vector3>& positions, const std::vector<Ogre::uint32>& indices);

    std::vector<st_Node> m_Nodes;
    std::vector<uint32_t> m_Triangles;  // first index of each triangle, in leaf order
    // Per leaf (in node order) the distinct vertices of its triangles, for refitting.
    std::vector<uint32_t> m_LeafVertexStart;
    std::vector<uint32_t> m_LeafVertices;
    bool m_Built = false;
};
