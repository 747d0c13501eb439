/*
 * Aims the shot so that the tracked position keeps its place on the backdrop picture under a fixed
 * zoom. GetShot casts a ray from the backdrop's camera through the target onto the picture and
 * moves the look-at from the picture's centre towards that point.
 */
#include "graphics/shots/cl_RectangleShotGenerator.h"
#include <OgreRay.h>
#include <OgreSceneNode.h>
#include "common/Logger.h"
#include "graphics/scene/cl_Backdrop.h"

cl_RectangleShotGenerator::cl_RectangleShotGenerator(const TiXmlElement* element)
    : cl_TrackingShotGenerator(element)
{
    SetTrackingTarget("focusNode");
    SetZoom(ReadReal(element, "zoom", 1.0f));
}

void cl_RectangleShotGenerator::SetZoom(float zoom)
{
    // The picture offset is divided by the zoom.
    if (!(zoom > 0.0f)) {
        LOG_WARNING("Rectangle shot zoom %f is not above 0; the zoom stays %f.", zoom, m_Zoom);
        return;
    }
    m_Zoom = zoom;
}

st_Shot cl_RectangleShotGenerator::GetShot()
{
    cl_Backdrop* backdrop = GetBackdrop();
    if (!backdrop || !backdrop->GetPicturePlaneNode()) {
        ReportOnce("The rectangle shot generator needs a current scene with an active backdrop; "
                   "the last shot is kept.");
        return GetLastShot();
    }
    const Ogre::Vector3 target = GetTrackPos();
    const Ogre::Vector3 eye = backdrop->GetCameraPosition();
    const Ogre::Vector3 centre = backdrop->GetPicturePlaneNode()->_getDerivedPosition();
    const Ogre::Vector3 image = backdrop->GetBackdropIntersection(Ogre::Ray(eye, target - eye));
    st_Shot shot;
    // With the centre at (0, 0, 0), the hit at (4, 2, 0) and zoom 2, the look-at is (2, 1, 0).
    // Zoom 1 looks straight at the hit.
    shot.lookAt = centre + (image - centre) / m_Zoom;
    shot.zoom = m_Zoom;
    return Deliver(shot);
}
