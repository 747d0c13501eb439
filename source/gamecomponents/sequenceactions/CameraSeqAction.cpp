/*
 * Blends the camera from one named shot to another over a set time, as a step of a sequence. Start
 * captures the first shot and sets m_Blending, Update mixes the two shots through three separate
 * easings, and Finish activates the second shot. m_Blending is the shared guard: Update, Skip and
 * OnSequenceStop touch the camera only while it is true.
 */
#include "gamecomponents/sequenceactions/CameraSeqAction.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/scene/cl_Camera.h"

namespace {

std::string Attribute(TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// Leaves an empty value out of the XML; Attribute reads a missing one back as empty, so the round
// trip holds.
void SetIfNotEmpty(TiXmlElement* element, const char* name, const std::string& value)
{
    if (!value.empty())
        element->SetAttribute(name, value);
}

} // namespace

cl_CameraControlAction::cl_CameraControlAction(TiXmlElement* element)
    : cl_SeqAction(element), m_FocusEasing("linear", 1.0f, 0.0f, 1.0f), m_ZoomEasing("linear", 1.0f, 0.0f, 1.0f),
      m_RotationEasing("linear", 1.0f, 0.0f, 1.0f)
{
    if (!element)
        return;
    double duration = 0.0;
    if (element->QueryDoubleAttribute("duration", &duration) == TIXML_SUCCESS)
        m_Duration = static_cast<float>(duration);
    m_FocusTween = Attribute(element, "focustween");
    m_ZoomTween = Attribute(element, "zoomtween");
    m_RotationTween = Attribute(element, "rotationtween");
    m_Shot1Name = Attribute(element, "shot1");
    m_Shot2Name = Attribute(element, "shot2");
    m_Skippable = Attribute(element, "skip") == "true";
}

void cl_CameraControlAction::Start()
{
    NotifyOnStart();
    m_Elapsed = 0.0f;
    m_Blending = false;
    if (m_Shot1Name.empty() || m_Shot2Name.empty()) {
        SetDone(true);
        return;
    }
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (!camera) {
        LOG_WARNING("The CameraControlAction '%s' found no camera; it completes at once.", GetId().c_str());
        SetDone(true);
        return;
    }
    // With no time to blend over, the camera cuts straight to the second shot and m_Blending stays
    // false, so Update has nothing to do.
    if (m_Duration <= 0.0f) {
        camera->Activate(m_Shot2Name);
        SetDone(true);
        return;
    }
    // Each channel runs from 0 at the start to 1 at the end of the blend.
    m_FocusEasing = Easing(m_FocusTween, m_Duration, 0.0f, 1.0f);
    m_ZoomEasing = Easing(m_ZoomTween, m_Duration, 0.0f, 1.0f);
    m_RotationEasing = Easing(m_RotationTween, m_Duration, 0.0f, 1.0f);
    // A shot generator must not move the camera during the blend.
    camera->SetFollowing(false);
    // The first shot is taken once and stays the fixed start of the blend, unlike the second.
    m_Shot1 = camera->GetShot(m_Shot1Name);
    camera->SetShot(m_Shot1);
    m_Blending = true;
}

// Clears m_Blending first, so a later Skip or OnSequenceStop cannot activate the shot again.
// Marking the action done is left to the caller.
void cl_CameraControlAction::Finish()
{
    m_Blending = false;
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->Activate(m_Shot2Name);
}

void cl_CameraControlAction::Update(float dt)
{
    if (!m_Blending || IsDone())
        return;
    m_Elapsed += dt;
    // With a duration of 2.0 and steps of 0.5, the frames at 0.5, 1.0 and 1.5 are mixed; the
    // fourth reaches 2.0 and activates the second shot instead.
    if (m_Elapsed >= m_Duration) {
        Finish();
        SetDone(true);
        return;
    }
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (!camera) {
        m_Blending = false;
        SetDone(true);
        return;
    }
    // Fetched every frame: a second shot from a generator is followed while it moves.
    m_Shot2 = camera->GetShot(m_Shot2Name);
    camera->SetShot(cl_Camera::GetMixedShot(m_Shot1, m_Shot2, m_FocusEasing(m_Elapsed), m_ZoomEasing(m_Elapsed),
                                            m_RotationEasing(m_Elapsed)));
}

void cl_CameraControlAction::Skip()
{
    if (!m_Skippable)
        return;
    if (m_Blending)
        Finish();
    SetSkipped(true);
}

// Aborted or not, a running blend ends on its second shot rather than halfway.
void cl_CameraControlAction::OnSequenceStop(bool)
{
    if (m_Blending)
        Finish();
}

void cl_CameraControlAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetDoubleAttribute("duration", m_Duration);
    SetIfNotEmpty(element, "shot1", m_Shot1Name);
    SetIfNotEmpty(element, "shot2", m_Shot2Name);
    SetIfNotEmpty(element, "zoomtween", m_ZoomTween);
    SetIfNotEmpty(element, "focustween", m_FocusTween);
    SetIfNotEmpty(element, "rotationtween", m_RotationTween);
    element->SetAttribute("skip", m_Skippable ? "true" : "false");
}
