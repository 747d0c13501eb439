#pragma once
#include <set>
#include <string>
#include <OgreVector.h>
#include "graphics/shots/cl_ShotGenerator.h"

class TiXmlElement;

// A generator that follows one point of a scene object: its scene node, its focus node or a
// bone of its puppet. The followed point lags behind the target inside a dead zone of the
// tolerance, so small moves do not shake the view.
class cl_TrackingShotGenerator : public cl_ShotGenerator {
public:
    // Reads "objectname", "targetname" and "tolerance"; a null element keeps the defaults.
    explicit cl_TrackingShotGenerator(const TiXmlElement* element);

    // The followed point after this frame's move; zero while the object does not exist.
    Ogre::Vector3 GetTrackPos();
    void SetSceneObjectName(const std::string& name) { m_ObjectName = name; }
    void SetTrackingTarget(const std::string& name) { m_TargetName = name; }

    const std::string& GetSceneObjectName() const { return m_ObjectName; }
    const std::string& GetTrackingTarget() const { return m_TargetName; }
    float GetTolerance() const { return m_Tolerance; }

    // The default shot: the origin, zoom 1, no roll, the current backdrop.
    static st_Shot DefaultShot() { return st_Shot(); }

protected:
    // Reads a real attribute; a value that is not a finite number keeps the fallback and is
    // reported.
    static float ReadReal(const TiXmlElement* element, const char* name, float fallback);
    // Reads a name attribute; a missing one is reported as an error and gives "".
    static std::string ReadName(const TiXmlElement* element, const char* name, const char* generator);
    // Logs an error the first time this generator meets the problem, not on every frame.
    void ReportOnce(const std::string& problem);
    // Hands out a finished shot; one that is not finite is refused (reported once) and the last
    // good shot is given again.
    st_Shot Deliver(const st_Shot& shot);
    const st_Shot& GetLastShot() const { return m_LastShot; }

private:
    bool GetTarget(Ogre::Vector3& target);

    std::string m_ObjectName = "avatar";
    std::string m_TargetName = "sceneNode";
    float m_Tolerance = 0.0f;
    Ogre::Vector3 m_TrackedPoint = Ogre::Vector3::ZERO;
    st_Shot m_LastShot;
    std::set<std::string> m_Reported;
};
