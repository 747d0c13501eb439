#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

struct st_HitResult {
    Ogre::Entity* entity = nullptr;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    bool hit = false;
};

// A mesh's triangles as its buffers hold them: positions in mesh space, the first
// texture coordinates when asked for, and indices into the positions.
struct st_MeshTriangles {
    std::vector<Ogre::Vector3> positions;
    std::vector<Ogre::Vector2> coords;
    bool hasCoords = false;
    std::vector<Ogre::uint32> indices;
};

// Reads the entity's triangles into out, reusing its arrays; with animated, the current
// software-skinned pose of a skeletal entity. With positionsOnly the indices and coordinates
// stay as they are (a new pose of triangles read before). False without an entity or a mesh.
bool ReadMeshTriangles(Ogre::Entity* entity, bool withCoords, bool animated, st_MeshTriangles& out,
                       bool positionsOnly = false);
// What the mesh's triangles are read from (its vertex and index data and buffers): equal
// layouts of an unreloaded mesh give the same indices.
void ReadMeshLayout(const Ogre::Mesh* mesh, std::vector<std::uintptr_t>& layout);

// Copies the entity's (optionally software-skinned) vertex positions, transformed by position,
// orientation and scale, and its triangle indices. The caller delete[]s both arrays.
void GetMeshInformation(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices,
                        size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                        const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, bool animated);
// As above, with the first texture coordinate of every vertex (caller delete[]s it too).
void GetMeshInformationWithCoords(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices,
                                  Ogre::Vector2*& coords, size_t& indexCount, Ogre::uint32*& indices,
                                  const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                  const Ogre::Vector3& scale, bool animated);

// Nearest exact triangle hit of the query's ray among the entities it reports (sorted by
// distance); both faces count. The ray is tested in each mesh's own space against a
// bounding-volume tree: the entities of an unskinned mesh share its triangles and tree
// between rays (until the mesh is reloaded or its geometry replaced); software-skinned
// picks read the current pose every time and refit the entity's own tree to it.
st_HitResult PerTriangleHitTest(Ogre::RaySceneQuery* query, bool animated);
// Front faces only; coord gets the interpolated texture coordinate of the nearest hit.
st_HitResult PerTriangleHitTestWithCoords(Ogre::RaySceneQuery* query, Ogre::Vector2& coord, bool animated);
// Nearest exact triangle hit of the ray on one entity (either face), placed by its parent
// node's world position, orientation and scale; false when none.
bool NearestTriangleHit(Ogre::Entity* entity, const Ogre::Ray& ray, bool animated, float& distance);
