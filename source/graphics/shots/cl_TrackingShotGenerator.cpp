/*
 * Follows a named scene object for shot generators: it finds the point to look at, lets the
 * followed point trail it by a dead zone, and checks finished shots. The followed point and the
 * last good shot are kept between calls, so an inactive object or a bad calculation leaves the
 * view where it was. Helpers for reading XML attributes are here too.
 */
#include "graphics/shots/cl_TrackingShotGenerator.h"
#include <cmath>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {

bool IsFinite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

cl_TrackingShotGenerator::cl_TrackingShotGenerator(const TiXmlElement* element)
{
    if (!element)
        return;
    if (const char* name = element->Attribute("objectname"))
        m_ObjectName = name;
    if (const char* name = element->Attribute("targetname"))
        m_TargetName = name;
    m_Tolerance = ReadReal(element, "tolerance", 0.0f);
    if (m_Tolerance < 0.0f) {
        // A negative dead zone would throw the point past its target.
        LOG_WARNING("Shot generator tolerance %f is negative; 0 is used.", m_Tolerance);
        m_Tolerance = 0.0f;
    }
}

// A missing attribute gives the fallback silently, while text that does not parse gives it with a
// warning.
float cl_TrackingShotGenerator::ReadReal(const TiXmlElement* element, const char* name, float fallback)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return fallback;
    float value = fallback;
    if (!ParseFiniteFloat(text, value)) {
        LOG_WARNING("Shot generator attribute '%s' is not a number ('%s'); %f is used.", name, text, fallback);
        return fallback;
    }
    return value;
}

std::string cl_TrackingShotGenerator::ReadName(const TiXmlElement* element, const char* name, const char* generator)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (text && *text)
        return text;
    const char* id = element ? element->Attribute("name") : nullptr;
    LOG_ERROR("%s shot generator '%s' has no attribute '%s'.", generator, id ? id : "", name);
    return std::string();
}

// The insert tells whether the text is new, so a problem met on every frame is logged once, and a
// different text separately.
void cl_TrackingShotGenerator::ReportOnce(const std::string& problem)
{
    if (m_Reported.insert(problem).second)
        LOG_ERROR("%s", problem.c_str());
}

// Only finite shots replace m_LastShot, so a bad result cannot spoil what later bad ones fall back
// on.
st_Shot cl_TrackingShotGenerator::Deliver(const st_Shot& shot)
{
    if (!IsFinite(shot.lookAt) || !std::isfinite(shot.zoom) || !std::isfinite(shot.rotation)) {
        ReportOnce("A shot generator computed a shot that is not a number; the last shot is kept.");
        return m_LastShot;
    }
    m_LastShot = shot;
    return shot;
}

// On false the target is left unwritten. The names focusNode and sceneNode are matched before
// bones, so a bone with such a name cannot be tracked; focusNode works without a puppet.
bool cl_TrackingShotGenerator::GetTarget(Ogre::Vector3& target)
{
    cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(m_ObjectName);
    if (!object || !object->IsActive())
        return false;
    if (m_TargetName == "focusNode") {
        Ogre::SceneNode* focus = object->GetFocusNode();
        if (!focus)
            return false;
        target = focus->_getDerivedPosition();
        return true;
    }
    cl_Puppet* puppet = object->GetPuppet();
    if (!puppet || !puppet->GetSceneNode())
        return false;
    if (m_TargetName == "sceneNode") {
        target = puppet->GetSceneNode()->_getDerivedPosition();
        return true;
    }
    // A bone the skeleton lacks would put the view at the world origin.
    if (!puppet->GetSkeleton() || !puppet->GetSkeleton()->hasBone(m_TargetName)) {
        ReportOnce(string_format("Scene object '%s' has no bone '%s' to track.", m_ObjectName.c_str(),
                                 m_TargetName.c_str()));
        return false;
    }
    target = puppet->GetBoneWorldPosition(m_TargetName);
    return true;
}

// Moves the followed point just far enough to lie within the tolerance: with tolerance 2 and a
// target 10 away, it moves by 10 * (10 - 2) / 10 = 8 and stays 2 short. A missing object gives the
// origin but leaves the stored point alone.
Ogre::Vector3 cl_TrackingShotGenerator::GetTrackPos()
{
    if (!cl_SceneObjectManager::GetSceneObject(m_ObjectName))
        return Ogre::Vector3::ZERO;
    Ogre::Vector3 target;
    if (GetTarget(target) && IsFinite(target)) {
        const Ogre::Vector3 d = target - m_TrackedPoint;
        const float distance = d.length();
        // With a tolerance of 0 or more, distance is above 0 here and can divide.
        if (distance > m_Tolerance) {
            const Ogre::Vector3 moved = m_TrackedPoint + d * ((distance - m_Tolerance) / distance);
            // A very distant target can overflow the length; the old point then stays.
            if (IsFinite(moved))
                m_TrackedPoint = moved;
        }
    }
    return m_TrackedPoint;
}
