/*
 * Takes another named shot of the camera and shifts its look-at point by offsets read from named
 * value sources. With type shake2d the offsets are pixels on the backdrop picture, otherwise they
 * are distances along the world axes. The offsets are read anew in each GetShot and added to a
 * fresh source shot, so they never add up over time. Where the source shot cannot be used, the
 * camera's current shot is shown.
 */
#include "graphics/shots/cl_ShakingShotGenerator.h"
#include <cmath>
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/ValueSourceManager.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"

namespace {

// A missing attribute comes back as a null pointer, which must not be turned into a string.
std::string AttributeOrEmpty(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

bool IsFinite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

cl_ShakingShotGenerator::cl_ShakingShotGenerator(const TiXmlElement* element)
{
    if (!element) {
        LOG_ERROR("A shaking shot generator was made without its element; it shows the current shot unshaken.");
        return;
    }
    const char* type = element->Attribute("type");
    if (!type)
        LOG_WARNING("The shaking shot generator '%s' has no type; it shakes along the world axes.",
                    AttributeOrEmpty(element, "name").c_str());
    // Any other type, or none, leaves the shake on the world axes.
    m_2D = type && std::string(type) == "shake2d";
    m_SourceShot = AttributeOrEmpty(element, "srcshot");
    m_SourceX = AttributeOrEmpty(element, "xshakesrc");
    m_SourceY = AttributeOrEmpty(element, "yshakesrc");
    m_SourceZ = AttributeOrEmpty(element, "zshakesrc");
    if (m_SourceShot.empty())
        LOG_ERROR("The shaking shot generator '%s' has no 'srcshot'; it shows the current shot unshaken.",
                  AttributeOrEmpty(element, "name").c_str());
}

void cl_ShakingShotGenerator::SetSourceShot(const std::string& name)
{
    m_SourceShot = name;
    // The refusal belonged to the old name, so the new shot gets its own try.
    m_SourceRefused = false;
}

st_Shot cl_ShakingShotGenerator::Unshaken()
{
    cl_Camera* camera = GetCamera();
    return camera ? camera->GetCurrentShot() : st_Shot();
}

// Reads one offset. An axis without a source name, or with a value that is not finite, gives 0 and
// so does not move. The three axes share one report flag, so only the first bad value is logged.
float cl_ShakingShotGenerator::SourceValue(const std::string& name)
{
    cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton();
    if (name.empty() || !sources)
        return 0.0f;
    const float value = sources->GetFloat(name);
    if (std::isfinite(value))
        return value;
    if (!m_BadValueReported)
        LOG_ERROR("The shake source '%s' has no finite value; it does not shake.", name.c_str());
    m_BadValueReported = true;
    return 0.0f;
}

// Asking the camera for the source shot may lead back into this method. The nested call then only
// sets m_LoopFound and returns the current shot, which ends the recursion, and the outer call acts
// on the flag.
st_Shot cl_ShakingShotGenerator::GetShot()
{
    if (m_Busy) {
        // Asked again while asking for the source: the source leads back here.
        m_LoopFound = true;
        return Unshaken();
    }
    cl_Camera* camera = GetCamera();
    if (!camera || m_SourceShot.empty() || m_SourceRefused)
        return Unshaken();
    m_Busy = true;
    m_LoopFound = false;
    st_Shot shot = camera->GetShot(m_SourceShot);
    m_Busy = false;
    if (m_LoopFound) {
        LOG_ERROR("The source shot '%s' of a shaking shot generator leads back to that generator; it is refused.",
                  m_SourceShot.c_str());
        // Kept until SetSourceShot gives another name, so the loop is neither walked nor logged on
        // every call.
        m_SourceRefused = true;
        return Unshaken();
    }
    // Checked before the shake is added, so that what fails the later check can only come from the
    // offsets.
    if (!IsFinite(shot.lookAt) || !std::isfinite(shot.zoom) || !std::isfinite(shot.rotation)) {
        if (!m_BadSourceReported)
            LOG_ERROR("The source shot '%s' of a shaking shot generator is not finite; it is not shown.",
                      m_SourceShot.c_str());
        m_BadSourceReported = true;
        return Unshaken();
    }

    const float x = SourceValue(m_SourceX);
    const float y = SourceValue(m_SourceY);
    Ogre::Vector3 lookAt = shot.lookAt;
    if (m_2D) {
        cl_Backdrop* backdrop = GetBackdrop();
        if (!backdrop || !backdrop->GetPicturePlaneNode()) {
            if (!m_NoBackdropReported)
                LOG_ERROR("A picture shake of the shot '%s' needs a backdrop; the shot stays unshaken.",
                          m_SourceShot.c_str());
            m_NoBackdropReported = true;
            // The source shot itself is good, so it is returned as it is rather than replaced by
            // the current shot.
            return shot;
        }
        // Cleared once a backdrop is there, so that losing it later is reported again.
        m_NoBackdropReported = false;
        // The look-at goes to pixels, is shifted there and comes back to the backdrop. Pixel (100,
        // 50) with offsets 3 and -2 becomes (103, 48). The z source is not read in this mode.
        lookAt = backdrop->GetPositionOnBackdrop(backdrop->GetPixelCoords(lookAt) + Ogre::Vector2(x, y));
    } else {
        lookAt += Ogre::Vector3(x, y, SourceValue(m_SourceZ));
    }
    // Huge offsets may overflow; the unshaken look-at is the better picture then.
    if (IsFinite(lookAt))
        shot.lookAt = lookAt;
    return shot;
}
