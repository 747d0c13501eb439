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
// distance); both faces count. An entity keeps its mesh's triangles between rays (until its
// mesh is reloaded or its geometry replaced) and their world positions until it moves;
// software-skinned picks read the current pose every time.
st_HitResult PerTriangleHitTest(Ogre::RaySceneQuery* query, bool animated);
// Front faces only; coord gets the interpolated texture coordinate of the nearest hit.
st_HitResult PerTriangleHitTestWithCoords(Ogre::RaySceneQuery* query, Ogre::Vector2& coord, bool animated);
