#pragma once
#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Ogre {
class SceneNode;
}

// Where a scene object's puppet node hangs: the parent node itself (may be null), an offset
// and a rotation relative to it.
struct st_SceneObjectLocation {
    Ogre::SceneNode* parent = nullptr;
    Ogre::Vector3 offset = Ogre::Vector3::ZERO;
    Ogre::Quaternion rotation = Ogre::Quaternion::IDENTITY;

    // Exact: the same parent and all seven numbers equal (a NaN never is).
    bool operator==(const st_SceneObjectLocation& o) const
    {
        return parent == o.parent && offset.x == o.offset.x && offset.y == o.offset.y && offset.z == o.offset.z &&
               rotation.w == o.rotation.w && rotation.x == o.rotation.x && rotation.y == o.rotation.y &&
               rotation.z == o.rotation.z;
    }
    bool operator!=(const st_SceneObjectLocation& o) const { return !(*this == o); }
};
