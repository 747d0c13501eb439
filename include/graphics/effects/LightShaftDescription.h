#pragma once
#include <string>
#include <vector>
#include <OgreMatrix4.h>
#include <OgreVector.h>

class TiXmlElement;

// What a "lightshaft" effect element asks for; absent or unreadable values keep these. The
// number of slices is capped at 1000 (logged).
struct st_LightShaftDescription {
    std::string parent = "_game";
    float nearDistance = 10.0f;
    float farDistance = 400.0f;
    float angleDegrees = 17.5f;
    int billboardCount = 60;
    std::string texture = "lightshaft.png";
};

st_LightShaftDescription ReadLightShaftDescription(const TiXmlElement* effect);

// One slice of the beam: its centre in the light node's space and its size.
struct st_LightShaftSlice {
    Ogre::Vector3 position;
    float width;
    float height;
};

// count slices from near to far; farWidth and farHeight are the light frustum's far-plane size.
std::vector<st_LightShaftSlice> LightShaftSlices(float nearDistance, float farDistance, int count, float farWidth,
                                                 float farHeight);

// Clip space to texture space (y down) after the light's projection and view.
Ogre::Matrix4 LightTextureViewProjection(const Ogre::Matrix4& view, const Ogre::Matrix4& projection);
