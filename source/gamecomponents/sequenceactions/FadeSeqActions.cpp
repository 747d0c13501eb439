/*
 * Fades the alpha of a scene object's material or of a patch from a start value to an end value,
 * as one timed step of a sequence. The shared base reads the timing, advances it in Update and
 * hands every alpha to ApplyAlpha. The two subclasses implement that call by looking their target
 * up by name each time, and return false when it is missing. m_Rate serves as the running flag: it
 * is non-zero only between a successful Start and the end or stop of the fade.
 */
#include "gamecomponents/sequenceactions/FadeSeqActions.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"

namespace {

// Leaves value untouched when the element or attribute is missing or is not a number, so the
// member's default survives.
void ReadFloat(TiXmlElement* element, const char* name, float& value)
{
    double read = 0.0;
    if (element && element->QueryDoubleAttribute(name, &read) == TIXML_SUCCESS)
        value = static_cast<float>(read);
}

} // namespace

// ---- shared timing ----

cl_AlphaFadeSeqAction::cl_AlphaFadeSeqAction(TiXmlElement* element) : cl_SeqAction(element)
{
    ReadFloat(element, "startalpha", m_StartAlpha);
    ReadFloat(element, "endalpha", m_EndAlpha);
    ReadFloat(element, "fadetime", m_FadeTime);
}

void cl_AlphaFadeSeqAction::Start()
{
    NotifyOnStart();
    // Cleared before the first ApplyAlpha, so that a failed start leaves Update and OnSequenceStop
    // with nothing to do, even after an earlier run.
    m_Rate = 0.0f;
    if (!ApplyAlpha(m_StartAlpha)) {
        LogNotFound();
        SetDone(true);
        return;
    }
    m_Elapsed = 0.0f;
    m_Rate = 1.0f;
}

void cl_AlphaFadeSeqAction::Update(float dt)
{
    if (m_Rate == 0.0f || IsDone())
        return;
    m_Elapsed += dt;
    bool present;
    // A fade time of zero ends here on the first update, which keeps the division below from
    // seeing a zero divisor.
    if (m_Elapsed >= m_FadeTime) {
        present = ApplyAlpha(m_EndAlpha);
        m_Rate = 0.0f;
        SetDone(true);
    } else {
        // Linear blend: from 1 to 0 over 2 with 0.5 elapsed gives 1 + (0 - 1) * 0.5 / 2 = 0.75.
        present = ApplyAlpha(m_StartAlpha + (m_EndAlpha - m_StartAlpha) * m_Elapsed / m_FadeTime);
    }
    // On the last step m_Rate is already 0, so a target that is missing just then completes the
    // action without this warning.
    if (!present && m_Rate != 0.0f) {
        // The thing went away with its scene: nothing is left to fade.
        LOG_WARNING("The %s '%s' lost what it fades; it completes.", GetType().c_str(), GetId().c_str());
        m_Rate = 0.0f;
        SetDone(true);
    }
}

// A stop in mid-fade jumps to the end alpha, so the target is not left half faded. A fade that
// never ran or has ended is not applied again.
void cl_AlphaFadeSeqAction::OnSequenceStop(bool)
{
    if (m_Rate == 0.0f)
        return;
    m_Rate = 0.0f;
    ApplyAlpha(m_EndAlpha);
}

void cl_AlphaFadeSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    WriteTarget(element);
    element->SetDoubleAttribute("startalpha", m_StartAlpha);
    element->SetDoubleAttribute("endalpha", m_EndAlpha);
    element->SetDoubleAttribute("fadetime", m_FadeTime);
}

// ---- object ----

cl_FadeObjectAction::cl_FadeObjectAction(TiXmlElement* element) : cl_AlphaFadeSeqAction(element)
{
    if (!element)
        return;
    if (const char* object = element->Attribute("object"))
        m_Object = object;
    if (const char* subMesh = element->Attribute("submesh"))
        m_SubMesh = subMesh;
    element->QueryIntAttribute("subEntity", &m_SubEntity);
    element->QueryIntAttribute("pass", &m_Pass);
    element->QueryIntAttribute("textureUnit", &m_TextureUnit);
}

bool cl_FadeObjectAction::ApplyAlpha(float alpha)
{
    cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(m_Object);
    if (!object)
        return false;
    // The indexes are read as int and narrowed here, so they must lie between 0 and 65535 to
    // arrive unchanged.
    object->SetMaterialAlpha(m_SubMesh, static_cast<unsigned short>(m_SubEntity), static_cast<unsigned short>(m_Pass),
                             static_cast<unsigned short>(m_TextureUnit), alpha);
    return true;
}

void cl_FadeObjectAction::LogNotFound()
{
    LOG_ERROR("unable to fade object with name %s. Object was not found!", m_Object.c_str());
}

void cl_FadeObjectAction::WriteTarget(TiXmlElement* element)
{
    element->SetAttribute("object", m_Object);
    element->SetAttribute("submesh", m_SubMesh);
    element->SetAttribute("subEntity", m_SubEntity);
    element->SetAttribute("pass", m_Pass);
    element->SetAttribute("textureUnit", m_TextureUnit);
}

// ---- patch ----

cl_FadePatchAction::cl_FadePatchAction(TiXmlElement* element) : cl_AlphaFadeSeqAction(element)
{
    if (element) {
        if (const char* name = element->Attribute("patchname"))
            m_PatchName = name;
    }
}

bool cl_FadePatchAction::ApplyAlpha(float alpha)
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    cl_Patch* patch = scene ? scene->GetPatchByName(m_PatchName) : nullptr;
    if (!patch)
        return false;
    patch->SetAlpha(alpha);
    return true;
}

void cl_FadePatchAction::LogNotFound()
{
    LOG_ERROR("unable to fade patch with name %s. Patch was not found!", m_PatchName.c_str());
}

void cl_FadePatchAction::WriteTarget(TiXmlElement* element)
{
    element->SetAttribute("patchname", m_PatchName);
}
