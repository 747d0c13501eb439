#pragma once
#include <OgreColourValue.h>
#include "graphics/scene/cl_Patch.h"

// A coloured light laid over the picture: added onto it, or darkening it.
class cl_LightPatch : public cl_Patch {
public:
    enum en_LightPatchMode { MODE_LIGHT = 0, MODE_DARKEN = 1 };

    cl_LightPatch(cl_Backdrop* owner, float width, float height) : cl_Patch(owner, width, height) {}

    void UpdateMaterial() override;
    void SetMode(int mode);
    int GetMode() const { return m_Mode; }
    void SetLightColor(const Ogre::ColourValue& colour);
    const Ogre::ColourValue& GetLightColor() const { return m_Colour; }

private:
    int m_Mode = MODE_LIGHT;
    Ogre::ColourValue m_Colour = Ogre::ColourValue::White;
};
