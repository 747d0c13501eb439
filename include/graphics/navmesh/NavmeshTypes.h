#pragma once
#include <array>
#include <set>
#include <OgreVector.h>

// One triangle of a navigation mesh, in the source mesh's index order.
struct NavTriangle {
    Ogre::Vector3 centre = Ogre::Vector3::ZERO;
    Ogre::Vector3 normal = Ogre::Vector3::ZERO;
    std::array<int, 3> corners = {-1, -1, -1};  // indices into the vertex list
    std::array<int, 3> edges = {-1, -1, -1};  // edge j joins corner j and corner (j + 1) % 3
    std::set<int> examineTags;
    int surfaceId = -1;  // -1: the navmesh default applies
};

// One distinct side shared by up to two triangles. A -1 in either slot marks a rim edge.
struct NavEdge {
    Ogre::Vector3 midpoint = Ogre::Vector3::ZERO;
    int vertexA = -1;
    int vertexB = -1;
    std::array<int, 2> triangles = {-1, -1};  // [0]: the second triangle using it, [1]: the first one

    bool IsRim() const { return triangles[0] < 0 || triangles[1] < 0; }
};

// Flood scratch entry, one per edge (or per triangle for the triangle flood).
struct NavFloodNode {
    float cost = -1.0f;  // -1: unreached
    int previous = -1;
};

// One point of a walkable path with the ground normal there.
struct PathNode {
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Vector3 normal = Ogre::Vector3::ZERO;

    PathNode() = default;
    PathNode(const Ogre::Vector3& p, const Ogre::Vector3& n) : position(p), normal(n) {}
};

// One crossing of a raw path: the point A + (B - A) * t slides along its edge.
struct RawPathNode {
    Ogre::Vector3 a = Ogre::Vector3::ZERO;
    Ogre::Vector3 b = Ogre::Vector3::ZERO;
    float t = 0.5f;
    Ogre::Vector3 normal = Ogre::Vector3::ZERO;
    bool rimA = false;
    bool rimB = false;

    Ogre::Vector3 Point() const { return a + (b - a) * t; }
};

struct st_NavmeshHit {
    int triangle = -1;
    Ogre::Vector3 point = Ogre::Vector3::ZERO;
};

struct st_NavmeshForcedHit {
    int triangle = -1;
    Ogre::Vector3 point = Ogre::Vector3::ZERO;
    Ogre::Vector3 offset = Ogre::Vector3::ZERO;
};
