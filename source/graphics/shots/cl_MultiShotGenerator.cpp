/*
 * Shows whichever of several named shots looks closest to the tracked position, with a weight to
 * favour some over others. The constructor reads the shots from the child elements, and each
 * GetShot rates them all again, so the choice can change from call to call.
 */
#include "graphics/shots/cl_MultiShotGenerator.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/scene/cl_Camera.h"

cl_MultiShotGenerator::cl_MultiShotGenerator(const TiXmlElement* element) : cl_TrackingShotGenerator(element)
{
    if (!element)
        return;
    for (const TiXmlElement* shot = element->FirstChildElement("shot"); shot;
         shot = shot->NextSiblingElement("shot")) {
        const char* name = shot->Attribute("name");
        if (!name || !*name) {
            // Nothing to show for it.
            LOG_ERROR("Multi shot generator '%s': a shot without a name is skipped.",
                      element->Attribute("name") ? element->Attribute("name") : "");
            continue;
        }
        // A shot without a weight counts as 1.
        AddShot(name, ReadReal(shot, "weight", 1.0f));
    }
    if (m_Weights.empty())
        LOG_WARNING("Multi shot generator '%s' has no shots; it shows the default shot.",
                    element->Attribute("name") ? element->Attribute("name") : "");
}

st_Shot cl_MultiShotGenerator::GetShot()
{
    if (m_Weights.empty())
        return DefaultShot();
    cl_Camera* camera = GetCamera();
    if (!camera) {
        ReportOnce("Multi shot without a camera; the default shot is shown.");
        return DefaultShot();
    }
    // The tracked position and each look-at point are both taken to the backdrop first, so that
    // they are compared there.
    const Ogre::Vector3 tracked = camera->GetPositionOnBackdrop(GetTrackPos(), "current");
    st_Shot best = DefaultShot();
    bool found = false;
    float bestRating = 0.0f;
    for (const auto& entry : m_Weights) {
        const st_Shot shot = camera->GetShot(entry.first);
        const Ogre::Vector3 lookAt = camera->GetPositionOnBackdrop(shot.lookAt, shot.backdrop);
        // The added 1 keeps the division defined at distance 0, where the rating equals the
        // weight. Weight 1 at distance 1 rates 0.5 and beats weight 3 at distance 9, which rates
        // 0.3.
        const float rating = entry.second / ((tracked - lookAt).length() + 1.0f);
        // The first shot is taken whatever its rating, so zero or negative weights still yield a
        // shot. On a tie the earlier one in m_Weights stays.
        if (!found || rating > bestRating) {
            best = shot;
            bestRating = rating;
            found = true;
        }
    }
    return Deliver(best);
}
