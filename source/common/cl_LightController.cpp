/*
 * Scales a light's diffuse and specular colours by a float value source. SetLight stores the base
 * colours, SetIntensitySource subscribes to the source, and each ValueChanged call recolours the
 * light. The source is borrowed, so the pointer is dropped when its deletion is reported.
 */
#include "common/cl_LightController.h"
#include <OgreLight.h>
#include "common/ValueSourceManager.h"

cl_LightController::cl_LightController() = default;

cl_LightController::~cl_LightController()
{
    if (m_Source)
        m_Source->RemoveListener(this);
}

void cl_LightController::SetLight(Ogre::Light* light)
{
    m_Light = light;
    if (light) {
        m_BaseDiffuse = light->getDiffuseColour();
        m_BaseSpecular = light->getSpecularColour();
    }
}

void cl_LightController::SetIntensitySource(const std::string& sourceName)
{
    if (m_Source)
        m_Source->RemoveListener(this);
    m_Source = nullptr;
    cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton();
    cl_FloatSource* source = sources ? sources->GetFloatSource(sourceName) : nullptr;
    if (!source)
        return;
    m_Source = source;
    m_Intensity = source->GetValue();
    source->AddListener(this);
}

void cl_LightController::ValueChanged(cl_FloatSource* source, float, float newValue)
{
    if (source == m_Source)
        m_Intensity = newValue;
    if (!m_Light)
        return;
    // Scaling starts from the stored base, so factors do not pile up: a base of 0.8 becomes 0.4 at
    // 0.5 and 0.8 again at 1.0.
    m_Light->setDiffuseColour(m_BaseDiffuse * m_Intensity);
    m_Light->setSpecularColour(m_BaseSpecular * m_Intensity);
}

void cl_LightController::FloatSourceDeleted(cl_FloatSource* source)
{
    if (source == m_Source)
        m_Source = nullptr;
}
