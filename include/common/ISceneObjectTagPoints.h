#pragma once
#include <string>

namespace Ogre {
class SceneNode;
}

// Glues a scene node to a bone of a scene object's puppet. Scene objects live higher
// up; their provider installs this through cl_Seam<ISceneObjectTagPoints>.
class ISceneObjectTagPoints {
public:
    // False when there is no scene object of that id (yet). An empty slave id means the
    // puppet's own skeleton.
    virtual bool ApplyTagPoint(const std::string& sceneObjectId, const std::string& slaveId, const std::string& bone,
                               Ogre::SceneNode* node) = 0;

protected:
    ~ISceneObjectTagPoints() = default;
};
