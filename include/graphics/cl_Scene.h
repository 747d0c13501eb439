#pragma once
#include <string>
#include <OgreVector.h>

class TiXmlElement;
class cl_ItemAsset;

namespace Ogre {
class Entity;
}

// Nearest exact hit under a screen point.
struct st_SceneHit {
    Ogre::Entity* entity = nullptr;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    bool hit = false;
};

// One loaded location: backdrops, scene objects and what lies under the cursor.
class cl_Scene {
public:
    virtual ~cl_Scene() = default;

    bool HasActiveBackdrop() const { return m_HasActiveBackdrop; }
    // Fades to the exit's target when the point lies in an exit area; true when it did.
    virtual bool Click(float x, float y) { return false; }
    virtual st_SceneHit HitTest(float x, float y, int queryMask) { return st_SceneHit(); }
    // The nearest interactable item or character under the point, or null.
    virtual cl_ItemAsset* PickItem(float x, float y) { return nullptr; }
    virtual void PickItemDebug(float x, float y, TiXmlElement* element);

protected:
    bool m_HasActiveBackdrop = false;
};
