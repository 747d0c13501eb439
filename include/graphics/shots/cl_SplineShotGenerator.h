#pragma once
#include <string>
#include <vector>
#include <OgreVector.h>
#include "graphics/shots/cl_TrackingShotGenerator.h"

class cl_Scene;

// One point of a shot spline. Segment k joins point k and point k + 1; the per-frame values of
// a segment live in the record of its first point (the last point's stay idle).
struct st_ShotSplineSegment {
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    std::string shotName;
    float threshold = 0.0f;
    // A zone around the point in which the segment holds the point's shot.
    float radius = 0.0f;
    st_Shot blendedShot;
    float currentThreshold = 0.0f;
    float squaredDistance = 0.0f;
    float weight = 0.0f;
};

// Blends shots along a chain of helper points: each segment blends its two points' shots by
// where the followed object lies along it, and the segments are mixed with weights that fall
// with the square of the object's distance from them.
class cl_SplineShotGenerator : public cl_TrackingShotGenerator {
public:
    // Reads the tracking attributes and one point per child "point" ("helper", "shot",
    // "threshold", "radius"); the helpers' positions are taken from the scene now.
    cl_SplineShotGenerator(const TiXmlElement* element, cl_Scene* scene);

    st_Shot GetShot() override;
    void UpdateSegments(const Ogre::Vector3& tracked);
    void AssignWeights();
    const std::vector<st_ShotSplineSegment>& GetPoints() const { return m_Points; }

private:
    std::vector<st_ShotSplineSegment> m_Points;
};
