#pragma once
#include <string>

class cl_Puppet;

// The puppet of a scene object (character or scene item). Scene objects live higher up;
// their provider installs this through cl_Seam<IScenePuppets>.
class IScenePuppets {
public:
    // Null when there is no such object; "" and "avatar" name the avatar.
    virtual cl_Puppet* GetScenePuppet(const std::string& sceneObjectId) = 0;

protected:
    ~IScenePuppets() = default;
};
