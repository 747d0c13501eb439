#pragma once
#include <cstddef>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

struct st_HitResult {
    Ogre::Entity* entity = nullptr;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    bool hit = false;
};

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
// node's world position and orientation and the node's own scale; false when none.
bool NearestTriangleHit(Ogre::Entity* entity, const Ogre::Ray& ray, bool animated, float& distance);
