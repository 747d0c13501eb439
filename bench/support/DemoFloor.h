#pragma once
// The demo start room's floor, for the benchmarks that walk the hero around its pit.
#include <Ogre.h>
#include "graphics/navmesh/cl_Navmesh.h"

// Two ends of a walk whose path bends around the pit.
inline const Ogre::Vector3 kDemoWalkEnds[2] = {Ogre::Vector3(-400, 0, -150), Ogre::Vector3(400, 0, 150)};

// False when the bundle lacks the floor's mesh.
inline bool BuildDemoFloor(cl_Navmesh& navmesh)
{
    return navmesh.BuildFromMesh("startroom_navmesh.mesh", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                 Ogre::Vector3::UNIT_SCALE, 0);
}
