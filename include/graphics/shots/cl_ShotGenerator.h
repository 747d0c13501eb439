#pragma once
#include <string>
#include <OgreVector.h>

namespace Ogre {
class SceneNode;
}
class cl_Backdrop;
class cl_Camera;
class cl_Scene;

// One camera view: where to look, how far to zoom (1 = whole picture), roll in degrees and
// the backdrop to show ("current" = the active one).
struct st_Shot {
    Ogre::Vector3 lookAt = Ogre::Vector3::ZERO;
    float zoom = 1.0f;
    float rotation = 0.0f;
    std::string backdrop = "current";
};

// Makes a view that changes over time (tracking, mixing, panning, shaking, splines).
class cl_ShotGenerator {
public:
    virtual ~cl_ShotGenerator() = default;
    virtual st_Shot GetShot() = 0;

    // What a generator looks at while it computes; each may be null.
    static cl_Camera* GetCamera();
    static cl_Scene* GetScene();
    // The current scene's active backdrop.
    static cl_Backdrop* GetBackdrop();
    // The current scene's helper node of that name.
    static Ogre::SceneNode* GetHelper(const std::string& name);
};
