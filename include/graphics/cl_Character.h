#pragma once
#include <OgreVector.h>

class IActionInitiator;

// Looks at a point: the head and eyes follow it.
class cl_FocusTargetControl {
public:
    void SetFocusTarget(const Ogre::Vector3& position, float sweepAngle)
    {
        m_Target = position;
        m_HasTarget = true;
    }
    void ClearFocusTarget() { m_HasTarget = false; }
    bool HasTarget() const { return m_HasTarget; }
    const Ogre::Vector3& GetTarget() const { return m_Target; }

private:
    Ogre::Vector3 m_Target = Ogre::Vector3::ZERO;
    bool m_HasTarget = false;
};

// A character in a scene: walks, turns, looks and talks.
class cl_Character {
public:
    virtual ~cl_Character() = default;
    // Walks toward the position over the navmesh; the initiator hears the end once.
    virtual void MoveCloseToPosition(const Ogre::Vector3& position, IActionInitiator* initiator);
    cl_FocusTargetControl* GetFocusTargetControl() { return &m_Focus; }

private:
    cl_FocusTargetControl m_Focus;
};
