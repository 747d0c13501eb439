#pragma once
#include <string>
#include <OgreVector.h>
#include "graphics/triggers/cl_ScriptTrigger.h"

// Triggered when the avatar comes within the activate range of a point, untriggered when it
// is the deactivate range or more away; in between nothing changes. The point is a scene node
// of the current scene when one is named and present, else the position given. Both sides
// are compared in world space.
class cl_ProximityTrigger : public cl_ScriptTrigger {
public:
    void Update(float dt) override;
    // "range" (activate, deactivate), "position" (x, y, z; text: a scene node), then the
    // script trigger's parts. A deactivate range below the activate range would switch the
    // trigger on and off on alternate updates: that is an error, and the activate range is
    // used for both.
    bool LoadFromXml(TiXmlElement* element) override;

    float GetActivateRange() const { return m_ActivateRange; }
    float GetDeactivateRange() const { return m_DeactivateRange; }
    const Ogre::Vector3& GetPosition() const { return m_Position; }
    const std::string& GetPositionNodeName() const { return m_PositionNode; }

private:
    float m_ActivateRange = 0.0f;
    float m_DeactivateRange = 0.0f;
    Ogre::Vector3 m_Position = Ogre::Vector3::ZERO;
    std::string m_PositionNode;
};
