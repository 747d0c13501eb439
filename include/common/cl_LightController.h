#pragma once
#include <string>
#include <OgreColourValue.h>
#include "common/ValueSource.h"
#include "common/cl_Controller.h"

namespace Ogre {
class Light;
}

// Makes a light's colours follow a float source: each change sets diffuse and
// specular to the intensity times the base colours.
class cl_LightController : public cl_Controller, public IFloatSourceListener {
public:
    cl_LightController();
    ~cl_LightController() override;

    // Takes the light's current colours as the base colours.
    void SetLight(Ogre::Light* light);
    void SetIntensitySource(const std::string& sourceName);
    void SetBaseDiffuseColor(const Ogre::ColourValue& colour) { m_BaseDiffuse = colour; }
    void SetBaseSpecularColor(const Ogre::ColourValue& colour) { m_BaseSpecular = colour; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }

    void ValueChanged(cl_FloatSource* source, float oldValue, float newValue) override;
    void FloatSourceDeleted(cl_FloatSource* source) override;

    float GetIntensity() const { return m_Intensity; }
    cl_FloatSource* GetIntensitySource() const { return m_Source; }

private:
    Ogre::Light* m_Light = nullptr;
    float m_Intensity = 1.0f;
    cl_FloatSource* m_Source = nullptr;
    Ogre::ColourValue m_BaseDiffuse = Ogre::ColourValue::White;
    Ogre::ColourValue m_BaseSpecular = Ogre::ColourValue::White;
};
