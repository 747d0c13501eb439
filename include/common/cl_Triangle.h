#pragma once
#include <utility>
#include <OgreVector.h>

typedef std::pair<Ogre::Vector3, Ogre::Vector3> PositionAndNormal;

// One triangle of a mesh surface, used to place particles on it.
struct Triangle {
    float squareSurface = 0.0f;  // area squared (Heron's product without the root)
    Ogre::Vector3 surfaceNormal = Ogre::Vector3::ZERO;
    Ogre::Vector3 v1 = Ogre::Vector3::ZERO;  // K
    Ogre::Vector3 v2 = Ogre::Vector3::ZERO;  // L
    Ogre::Vector3 v3 = Ogre::Vector3::ZERO;  // M
    Ogre::Vector3 vn1 = Ogre::Vector3::ZERO;
    Ogre::Vector3 vn2 = Ogre::Vector3::ZERO;
    Ogre::Vector3 vn3 = Ogre::Vector3::ZERO;
    Ogre::Vector3 en1 = Ogre::Vector3::ZERO;  // edge K-L
    Ogre::Vector3 en2 = Ogre::Vector3::ZERO;  // edge L-M
    Ogre::Vector3 en3 = Ogre::Vector3::ZERO;  // edge M-K

    void calculateSquareSurface();
    void calculateSurfaceNormal();
    void calculateEdgeNormals();
    Ogre::Vector3 getRandomTrianglePosition() const;
    PositionAndNormal getRandomEdgePositionAndNormal() const;
    PositionAndNormal getRandomVertexAndNormal() const;
};

typedef Triangle cl_Triangle;
