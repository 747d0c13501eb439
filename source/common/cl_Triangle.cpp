#include "common/cl_Triangle.h"
#include <OgreMath.h>

namespace {
// Leaves (near) zero vectors unchanged instead of dividing by almost nothing.
Ogre::Vector3 Normalised(Ogre::Vector3 v)
{
    const Ogre::Real length = v.length();
    if (length > 1e-8f)
        v /= length;
    return v;
}
}  // namespace

void Triangle::calculateSquareSurface()
{
    const float a = (v1 - v3).length();
    const float b = (v2 - v1).length();
    const float c = (v3 - v2).length();
    const float s = (a + b + c) / 2.0f;
    squareSurface = (s - a) * s * (s - b) * (s - c);
}

void Triangle::calculateSurfaceNormal()
{
    const Ogre::Vector3 d = v2 - v1;
    const Ogre::Vector3 e = v3 - v1;
    surfaceNormal = Normalised(Ogre::Vector3(d.y * e.z - d.z * e.y, d.z * e.x - d.x * e.z, d.x * e.y - d.y * e.x));
}

void Triangle::calculateEdgeNormals()
{
    en1 = Normalised(v1.crossProduct(v2));
    en2 = Normalised(v2.crossProduct(v3));
    en3 = Normalised(v3.crossProduct(v1));
}

Ogre::Vector3 Triangle::getRandomTrianglePosition() const
{
    float r = Ogre::Math::RangeRandom(0.0f, 1.0f);
    float q = Ogre::Math::RangeRandom(0.0f, 1.0f);
    if (r + q > 1.0f) {
        r = 1.0f - r;
        q = 1.0f - q;
    }
    return r * v1 + q * v2 + (1.0f - r - q) * v3;
}

PositionAndNormal Triangle::getRandomEdgePositionAndNormal() const
{
    const float t = Ogre::Math::RangeRandom(0.0f, 1.0f);
    const float e = Ogre::Math::RangeRandom(0.0f, 3.0f);
    if (e < 1.0f)
        return PositionAndNormal(v2 + (v1 - v2) * t, en1);
    if (e < 2.0f)
        return PositionAndNormal(v3 + (v2 - v3) * t, en2);
    return PositionAndNormal(v1 + (v3 - v1) * t, en3);
}

PositionAndNormal Triangle::getRandomVertexAndNormal() const
{
    const float e = Ogre::Math::RangeRandom(0.0f, 3.0f);
    if (e < 1.0f)
        return PositionAndNormal(v1, vn1);
    if (e < 2.0f)
        return PositionAndNormal(v2, vn2);
    return PositionAndNormal(v3, vn3);
}
