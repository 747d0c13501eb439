/*
 * Blends camera shots along a chain of scene points, depending on where the tracked point is.
 * Construction fixes the chain; for each shot, neighbouring points are mixed into a blended shot
 * with a distance, and the distances become weights that sum to 1. The data of segment k lives in
 * point k, so the last point only serves as an end. Results pass through Deliver, which replaces
 * shots that are not finite.
 */
#include "graphics/shots/cl_SplineShotGenerator.h"
#include <cmath>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/Seam.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Scene.h"

namespace {

// A tracked point this close to a segment (squared world units) lies on it.
constexpr float kOnSegment = 1e-6f;
// Shares of weight at least this close to 1 count as 1.
constexpr float kFullShare = 1e-6f;

}  // namespace

// Positions are read once here, so a node that moves later does not move the chain. A skipped
// point links its neighbours directly: with A, B, C and a bad B, the one segment runs from A to C.
cl_SplineShotGenerator::cl_SplineShotGenerator(const TiXmlElement* element, cl_Scene* scene)
    : cl_TrackingShotGenerator(element)
{
    if (!element)
        return;
    const char* id = element->Attribute("name") ? element->Attribute("name") : "";
    for (const TiXmlElement* point = element->FirstChildElement("point"); point;
         point = point->NextSiblingElement("point")) {
        const char* helper = point->Attribute("helper");
        const char* shot = point->Attribute("shot");
        // A point without a place or a shot cannot join the chain.
        if (!helper || !*helper || !shot || !*shot) {
            LOG_ERROR("Spline shot generator '%s': a point without '%s' is skipped.", id,
                      !helper || !*helper ? "helper" : "shot");
            continue;
        }
        Ogre::SceneNode* node = nullptr;
        if (scene) {
            node = scene->GetHelper(helper);
            if (!node)
                node = scene->GetSceneNode(helper);
        }
        if (!node) {
            LOG_ERROR("Spline shot generator '%s': helper '%s' is not in the scene; its point is skipped.", id,
                      helper);
            continue;
        }
        st_ShotSplineSegment segment;
        segment.position = node->_getDerivedPosition();
        segment.shotName = shot;
        segment.threshold = ReadReal(point, "threshold", 0.0f);
        segment.radius = ReadReal(point, "radius", 0.0f);
        m_Points.push_back(segment);
    }
    if (m_Points.size() < 2)
        LOG_ERROR("Spline shot generator '%s' has %i usable points; it needs two to make a segment.", id,
                  int(m_Points.size()));
}

// Projects the tracked point on each segment and turns the place into a share t, from 0 at the
// first point's radius to 1 at the second's. With length 10 and radii 2 and 3, a projection of 3
// gives (3 - 2) / 5 = 0.2; below 2 t is 0, above 7 it is 1.
void cl_SplineShotGenerator::UpdateSegments(const Ogre::Vector3& tracked)
{
    cl_Camera* camera = GetCamera();
    for (size_t k = 0; k + 1 < m_Points.size(); ++k) {
        st_ShotSplineSegment& a = m_Points[k];
        const st_ShotSplineSegment& b = m_Points[k + 1];
        const Ogre::Vector3 along = b.position - a.position;
        const float m = (tracked - a.position).dotProduct(along.normalisedCopy());
        const float length = along.length();
        const float inner = length - a.radius - b.radius;
        float t;
        if (m < a.radius)
            t = 0.0f;
        else if (m > length - b.radius)
            t = 1.0f;
        else
            // Both radii covering the whole segment leave nothing to blend over.
            t = inner > 0.0f ? (m - a.radius) / inner : 0.0f;
        // Written as a negated test so that NaN, which fails the comparison, ends as 0 too.
        if (!(t >= 0.0f))
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;
        const st_Shot shotA = camera ? camera->GetShot(a.shotName) : DefaultShot();
        const st_Shot shotB = camera ? camera->GetShot(b.shotName) : DefaultShot();
        a.blendedShot = cl_Camera::GetMixedShot(shotA, shotB, t);
        // The same as ta + (tb - ta) t, without overflowing for far-apart thresholds.
        a.currentThreshold = a.threshold * (1.0f - t) + b.threshold * t;
        a.squaredDistance = (tracked - (a.position + along * t)).squaredLength();
    }
}

// Turns distances into shares, cuts those below their segment's threshold and scales the rest to a
// sum of 1. Squared distances 1 and 4 give 1000 and 250, so shares of 0.8 and 0.2. Thresholds of
// 0.1 make them 0.7 / 0.9 and 0.1 / 0.9, then 0.875 and 0.125. UpdateSegments must have run first
// for the same tracked point.
void cl_SplineShotGenerator::AssignWeights()
{
    if (m_Points.size() < 2)
        return;
    const size_t count = m_Points.size() - 1;
    // A point on a segment would get an endless weight: the segments it lies on share it all.
    size_t on = 0;
    for (size_t k = 0; k < count; ++k)
        if (m_Points[k].squaredDistance <= kOnSegment)
            ++on;
    float sum = 0.0f;
    for (size_t k = 0; k < count; ++k) {
        st_ShotSplineSegment& s = m_Points[k];
        if (on > 0)
            s.weight = s.squaredDistance <= kOnSegment ? 1.0f : 0.0f;
        else
            s.weight = 1000.0f / s.squaredDistance;
        sum += s.weight;
    }
    // A sum of 0 or one that is not finite cannot divide, so the segments then share evenly.
    for (size_t k = 0; k < count; ++k)
        m_Points[k].weight = sum > 0.0f && std::isfinite(sum) ? m_Points[k].weight / sum : 1.0f / float(count);

    // Picked from the shares before the cut, since afterwards they may all be 0; a tie keeps the
    // earlier segment.
    size_t strongest = 0;
    sum = 0.0f;
    std::vector<float> shares(count);
    for (size_t k = 0; k < count; ++k) {
        st_ShotSplineSegment& s = m_Points[k];
        shares[k] = s.weight;
        if (s.weight > shares[strongest])
            strongest = k;
        const float threshold = s.currentThreshold;
        // A share equal to its threshold becomes 0 and grows from there, so a segment fades in
        // without a jump.
        if (!(s.weight >= threshold))
            s.weight = 0.0f;
        else if (1.0f - threshold <= kFullShare)
            // A threshold of 1 keeps only a segment that has everything.
            s.weight = 1.0f;
        else
            s.weight = (s.weight - threshold) / (1.0f - threshold);
        sum += s.weight;
    }
    const bool usable = sum > 0.0f && std::isfinite(sum);
    for (size_t k = 0; k < count; ++k) {
        st_ShotSplineSegment& s = m_Points[k];
        if (usable)
            s.weight /= sum;
        else
            // Every segment was cut: the one with the largest share shows alone.
            s.weight = k == strongest ? 1.0f : 0.0f;
    }
}

// Only lookAt and zoom are blended; rotation keeps the value of a fresh st_Shot.
st_Shot cl_SplineShotGenerator::GetShot()
{
    IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
    if (!components || !components->GetAvatar())
        return DefaultShot();
    cl_Camera* camera = GetCamera();
    if (!camera) {
        ReportOnce("Spline shot without a camera; the default shot is shown.");
        return DefaultShot();
    }
    st_Shot shot;
    if (m_Points.size() < 2) {
        // No segment to blend along: a single point holds its shot.
        if (!m_Points.empty()) {
            const st_Shot held = camera->GetShot(m_Points.front().shotName);
            shot.lookAt = held.lookAt;
            shot.zoom = held.zoom;
        }
        return Deliver(shot);
    }
    UpdateSegments(GetTrackPos());
    AssignWeights();
    // The sums must start at zero, or the values of a fresh shot would be added to the weighted
    // ones.
    shot.lookAt = Ogre::Vector3::ZERO;
    shot.zoom = 0.0f;
    for (size_t k = 0; k + 1 < m_Points.size(); ++k) {
        const st_ShotSplineSegment& s = m_Points[k];
        shot.lookAt += s.weight * s.blendedShot.lookAt;
        shot.zoom += s.weight * s.blendedShot.zoom;
    }
    return Deliver(shot);
}
