#pragma once
#include <utility>
#include <OgreVector.h>

typedef std::pair<Ogre::Vector3, Ogre::Vector3> PositionAndNormal;

// One triangle of a mesh surface, used to place particles on it.
struct Triangle {
    float squareSurface = 0.0f;  // area squared (Heron's product without the root)
    Ogre::Vector3 surfaceNormal = Ogre::Vector3::ZERO;
    // Corners, corner normals and unit edge normals.
    Ogre::Vector3 K = Ogre::Vector3::ZERO;
    Ogre::Vector3 L = Ogre::Vector3::ZERO;
    Ogre::Vector3 M = Ogre::Vector3::ZERO;
    Ogre::Vector3 nK = Ogre::Vector3::ZERO;
    Ogre::Vector3 nL = Ogre::Vector3::ZERO;
    Ogre::Vector3 nM = Ogre::Vector3::ZERO;
    Ogre::Vector3 eKL = Ogre::Vector3::ZERO;
    Ogre::Vector3 eLM = Ogre::Vector3::ZERO;
    Ogre::Vector3 eMK = Ogre::Vector3::ZERO;

    void calculateSquareSurface();
    void calculateSurfaceNormal();
    void calculateEdgeNormals();
    Ogre::Vector3 getRandomTrianglePosition() const;
    PositionAndNormal getRandomEdgePositionAndNormal() const;
    PositionAndNormal getRandomVertexAndNormal() const;
};

typedef Triangle cl_Triangle;
