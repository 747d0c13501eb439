#pragma once
#include <string>
#include <utility>
#include <vector>
#include <OgreColourValue.h>
#include <OgrePlane.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

class TiXmlElement;

// What a "reflection" effect element asks for. The clip values are set only when their
// attribute is present.
struct st_ReflectionDescription {
    std::string parent;
    std::string mesh;
    std::string texture;
    bool hasNear = false, hasFar = false, hasFov = false;
    float nearClip = 5.0f;
    float farClip = 1000.0f;
    float fovDegrees = 60.0f;
};

// What a "refraction" effect element asks for.
struct st_RefractionDescription {
    typedef std::vector<std::pair<std::string, float>> Constants;

    std::string parent;
    std::string mesh;
    bool reflection = false;
    Constants vertexConstants;
    Constants fragmentConstants;
    Ogre::ColourValue tint = Ogre::ColourValue(0, 0, 0, 0);
    Ogre::ColourValue specular = Ogre::ColourValue(1, 1, 1, 1);
    unsigned char renderQueue = 50;
};

// Both read what they can and log what they skip (with the effect id); never null-unsafe.
st_ReflectionDescription ReadReflectionDescription(const TiXmlElement* effect);
st_RefractionDescription ReadRefractionDescription(const TiXmlElement* effect);

// The mirror plane of a surface hung on a node with this own position and orientation:
// through the position, normal the node's turned Y axis.
Ogre::Plane SurfaceMirrorPlane(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
