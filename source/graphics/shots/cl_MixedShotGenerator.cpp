/*
 * Blends two named shots of the camera according to where the tracked position lies between two
 * helper nodes. GetShot projects the position onto the line from the first helper to the second
 * and uses the fraction, held between 0 and 1, as the mixing factor. If a helper, the camera or a
 * shot name is missing, the default shot is delivered instead.
 */
#include "graphics/shots/cl_MixedShotGenerator.h"
#include <algorithm>
#include <OgreSceneNode.h>
#include "common/CommonIncludes.h"
#include "graphics/scene/cl_Camera.h"

namespace {

// Helpers closer than this give no direction to measure along.
constexpr float kMinHelperDistance = 1e-4f;

}  // namespace

cl_MixedShotGenerator::cl_MixedShotGenerator(const TiXmlElement* element)
    : cl_TrackingShotGenerator(element),
      m_Helper0(ReadName(element, "helper0", "Mixed")),
      m_Helper1(ReadName(element, "helper1", "Mixed")),
      m_Shot0(ReadName(element, "shot0", "Mixed")),
      m_Shot1(ReadName(element, "shot1", "Mixed"))
{
}

st_Shot cl_MixedShotGenerator::GetShot()
{
    const Ogre::Vector3 tracked = GetTrackPos();
    Ogre::SceneNode* helper0 = GetHelper(m_Helper0);
    Ogre::SceneNode* helper1 = GetHelper(m_Helper1);
    if (!helper0 || !helper1) {
        // If both helpers are missing, the first one is named.
        ReportOnce(string_format("Mixed shot: helper '%s' not found; the default shot is shown.",
                                 (helper0 ? m_Helper1 : m_Helper0).c_str()));
        return DefaultShot();
    }
    cl_Camera* camera = GetCamera();
    if (!camera || m_Shot0.empty() || m_Shot1.empty()) {
        ReportOnce(camera ? "Mixed shot without both shot names; the default shot is shown."
                          : "Mixed shot without a camera; the default shot is shown.");
        return DefaultShot();
    }
    const Ogre::Vector3 p0 = helper0->_getDerivedPosition();
    const Ogre::Vector3 p1 = helper1->_getDerivedPosition();
    const float length = (p1 - p0).length();
    float factor = 0.0f;
    if (length > kMinHelperDistance) {
        // The dot product gives the distance along the line, and dividing by the length makes it a
        // fraction. With helpers at x 0 and 10 and the tracked point at (2.5, 3, 0), the result is
        // 0.25; the sideways offset of 3 does not count.
        const float along = (tracked - p0).dotProduct((p1 - p0).normalisedCopy()) / length;
        // Written so that a factor that is not a number falls to 0.
        factor = along > 0.0f ? std::min(along, 1.0f) : 0.0f;
    } else {
        ReportOnce(string_format("Mixed shot: helpers '%s' and '%s' coincide; shot '%s' is shown.",
                                 m_Helper0.c_str(), m_Helper1.c_str(), m_Shot0.c_str()));
    }
    return Deliver(cl_Camera::GetMixedShot(camera->GetShot(m_Shot0), camera->GetShot(m_Shot1), factor));
}
