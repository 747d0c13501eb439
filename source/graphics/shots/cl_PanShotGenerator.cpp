/*
 * Moves the picture gradually towards a named target shot that may itself be moving. Update
 * advances m_Current by a limited angle on each clock tick, and GetShot only hands that out. While
 * the camera is not following, the pan counts as not started, and GetShot gives the target
 * directly. Target guards both paths against a shot that leads back to this generator or has
 * values that are not finite.
 */
#include "graphics/shots/cl_PanShotGenerator.h"
#include <cmath>
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/Registration.h"
#include "graphics/scene/cl_Camera.h"

namespace {

bool IsFinite(const st_Shot& shot)
{
    return std::isfinite(shot.lookAt.x) && std::isfinite(shot.lookAt.y) && std::isfinite(shot.lookAt.z) &&
           std::isfinite(shot.zoom) && std::isfinite(shot.rotation);
}

}  // namespace

cl_PanShotGenerator::cl_PanShotGenerator(const TiXmlElement* element)
{
    // Before the camera (priority 2), so the camera shows this frame's pan.
    RegisterClockListenerIfAny(this, "default", 0);
    if (!element) {
        LOG_ERROR("A pan shot generator was made without its element; it stays where the camera is.");
        return;
    }
    const char* name = element->Attribute("name");
    const std::string id = name ? name : "";
    if (const char* shot = element->Attribute("shot"))
        m_TargetName = shot;
    if (m_TargetName.empty())
        LOG_ERROR("The pan shot generator '%s' has no 'shot' to follow; it stays where the camera is.", id.c_str());
    // A missing attribute leaves this value untouched, so the speed is then 1.
    double read = 1.0;
    const int result = element->QueryDoubleAttribute("speed", &read);
    // The check below is made on the float, because a tiny number such as 1e-60 is positive as a
    // double but becomes 0 here.
    const float speed = static_cast<float>(read);
    if (result == TIXML_WRONG_TYPE || (result == TIXML_SUCCESS && !(std::isfinite(speed) && speed > 0.0f))) {
        // Zero would never arrive and a negative speed would pan away from the target.
        LOG_ERROR("The pan shot generator '%s' has the speed '%s'; it needs a positive number and pans at 1.",
                  id.c_str(), element->Attribute("speed"));
    } else {
        m_Speed = speed;
    }
}

cl_PanShotGenerator::~cl_PanShotGenerator()
{
    UnregisterClockListenerIfAny(this);
}

// The shot to use when there is no usable target: the place the pan has reached, or the camera's
// current shot before it starts. A running pan therefore stands still.
st_Shot cl_PanShotGenerator::Fallback() const
{
    if (m_Started)
        return m_Current;
    cl_Camera* camera = GetCamera();
    return camera ? camera->GetCurrentShot() : m_Current;
}

// Fetches the target shot from the camera, which may ask other generators and so come back to this
// one. The nested call sets m_LoopFound and returns at once, and the outer call reads the flag
// afterwards.
st_Shot cl_PanShotGenerator::Target()
{
    if (m_Busy) {
        // Asked again while asking for the target: the target leads back here.
        m_LoopFound = true;
        return Fallback();
    }
    cl_Camera* camera = GetCamera();
    if (!camera || m_TargetName.empty() || m_TargetRefused)
        return Fallback();
    m_Busy = true;
    m_LoopFound = false;
    const st_Shot target = camera->GetShot(m_TargetName);
    m_Busy = false;
    if (m_LoopFound) {
        LOG_ERROR("The target shot '%s' of a pan shot generator leads back to that generator; it is refused.",
                  m_TargetName.c_str());
        // The refusal lasts, so the loop is not entered again with every frame. A target that is
        // not finite is only skipped and asked for again next time.
        m_TargetRefused = true;
        return Fallback();
    }
    if (!IsFinite(target)) {
        if (!m_BadTargetReported)
            LOG_ERROR("The target shot '%s' of a pan shot generator is not finite; the pan waits.",
                      m_TargetName.c_str());
        m_BadTargetReported = true;
        return Fallback();
    }
    return target;
}

st_Shot cl_PanShotGenerator::GetShot()
{
    if (!m_Started)
        m_Current = Target();
    return m_Current;
}

void cl_PanShotGenerator::Update(float dt)
{
    cl_Camera* camera = GetCamera();
    // Forgetting the start here makes the next follow begin directly on the target instead of
    // panning from an old place.
    if (!camera || !camera->IsFollowing()) {
        m_Started = false;
        return;
    }
    if (!m_Started) {
        m_Current = Target();
        m_Started = true;
    }
    // A time step that is negative, zero or not finite gives a step of 0, which holds the pan in
    // place.
    const float step = std::isfinite(dt) && dt > 0.0f ? dt * m_Speed : 0.0f;
    const st_Shot target = Target();
    if (!GetBackdrop()) {
        // Angles are seen from the backdrop's camera; without one there is nothing to pan across.
        if (!m_NoBackdropReported)
            LOG_ERROR("The pan to the shot '%s' needs a backdrop; it jumps to the target.", m_TargetName.c_str());
        m_NoBackdropReported = true;
        m_Current = target;
        return;
    }
    m_NoBackdropReported = false;
    const float angle = camera->GetAngleBetweenShots(target, m_Current);
    // The step is smaller than the angle here, so the fraction stays below 1 and the pan cannot
    // overshoot. An angle of 0 or one that is not a number fails the test and the target is taken
    // whole.
    if (angle > 0.0f && angle > step) {
        // With an angle of 10 and a step of 2 the fraction is 0.2: the look-at covers a fifth of
        // its way, and a zoom going from 1 to 2 becomes 1.2. Rotation and backdrop are not
        // blended; they change when the target is reached.
        const float f = step / angle;
        st_Shot next = m_Current;
        next.lookAt += (target.lookAt - m_Current.lookAt) * f;
        next.zoom += (target.zoom - m_Current.zoom) * f;
        // Far-apart shots may overflow on the way; then the target is the better picture.
        m_Current = IsFinite(next) ? next : target;
        return;
    }
    m_Current = target;
}
