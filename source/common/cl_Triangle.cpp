/*
 * Computes the area and normals of the triangle K, L, M and picks random points on its surface,
 * edges or corners. Edge and corner picks return stored normals, so these must be set beforehand.
 */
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

// Heron's formula without the final root, so the result is the squared area: sides 3, 4 and 5 give
// s = 6 and 3 * 6 * 2 * 1 = 36, for an area of 6.
void Triangle::calculateSquareSurface()
{
    const float a = (K - M).length();
    const float b = (L - K).length();
    const float c = (M - L).length();
    const float s = (a + b + c) / 2.0f;
    squareSurface = (s - a) * s * (s - b) * (s - c);
}

void Triangle::calculateSurfaceNormal()
{
    const Ogre::Vector3 d = L - K;
    const Ogre::Vector3 e = M - K;
    surfaceNormal = Normalised(Ogre::Vector3(d.y * e.z - d.z * e.y, d.z * e.x - d.x * e.z, d.x * e.y - d.y * e.x));
}

void Triangle::calculateEdgeNormals()
{
    eKL = Normalised(K.crossProduct(L));
    eLM = Normalised(L.crossProduct(M));
    eMK = Normalised(M.crossProduct(K));
}

Ogre::Vector3 Triangle::getRandomTrianglePosition() const
{
    float r = Ogre::Math::RangeRandom(0.0f, 1.0f);
    float q = Ogre::Math::RangeRandom(0.0f, 1.0f);
    // Folds the outer half of the unit square back, keeping the points evenly spread: 0.8 and 0.6
    // become 0.2 and 0.4, leaving M 0.4.
    if (r + q > 1.0f) {
        r = 1.0f - r;
        q = 1.0f - q;
    }
    return r * K + q * L + (1.0f - r - q) * M;
}

PositionAndNormal Triangle::getRandomEdgePositionAndNormal() const
{
    const float t = Ogre::Math::RangeRandom(0.0f, 1.0f);
    const float e = Ogre::Math::RangeRandom(0.0f, 3.0f);
    if (e < 1.0f)
        return PositionAndNormal(L + (K - L) * t, eKL);
    if (e < 2.0f)
        return PositionAndNormal(M + (L - M) * t, eLM);
    return PositionAndNormal(K + (M - K) * t, eMK);
}

PositionAndNormal Triangle::getRandomVertexAndNormal() const
{
    const float e = Ogre::Math::RangeRandom(0.0f, 3.0f);
    if (e < 1.0f)
        return PositionAndNormal(K, nK);
    if (e < 2.0f)
        return PositionAndNormal(L, nL);
    return PositionAndNormal(M, nM);
}
