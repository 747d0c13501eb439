/*
 * Steers a puppet along a list of path nodes by turning its scene node and blending walk and run
 * loops. WalkPath stores the path and asks for activation; from then on each Update trims the
 * path, puts the node on the path's plane, aims at a point further along, sets the animation
 * weights and turns the node. An empty m_Path is the sign that the walk is over, which OnUpdate
 * reports as success. A stop request only sets a flag, and the next Update clears the path.
 */
#include "graphics/puppet/cl_MovementControl.h"
#include <algorithm>
#include <cmath>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"

const char* const cl_MovementControl::LOOP_GROUP = "skeletal/walk/loop";
const char* const cl_MovementControl::LOOP_STRAIGHT = "skeletal/walk/loop/straight_fast";
const char* const cl_MovementControl::LOOP_LEFT = "skeletal/walk/loop/left";
const char* const cl_MovementControl::LOOP_RIGHT = "skeletal/walk/loop/right";
const char* const cl_MovementControl::RUN_GROUP = "skeletal/walk/run";
const char* const cl_MovementControl::RUN_LOOP = "skeletal/walk/run/run";

namespace {

// How far along the path, counted from the nearest point on it, the puppet looks for its heading.
// A larger value rounds corners earlier.
const float kAheadDistance = 60.0f;
const float kRunTurnDegreesPerSecond = 90.0f;

// The dead zone is the angle to the heading up to which a walking node is not turned directly. The
// factor scales the sideways part of the heading into the blend between the walk loops.
struct st_Steering {
    float deadZoneDegrees;
    float factor;
};

st_Steering SteeringFor(int walkMode)
{
    // A larger factor reaches the full side loop at a smaller angle: with 6 it takes a sideways
    // part of 1/6, about 10 degrees, with 2 it takes 1/2, which is 30 degrees.
    switch (walkMode) {
    case 0:
        return {20.0f, 6.0f};
    case 1:
        return {30.0f, 4.0f};
    default:
        return {60.0f, 2.0f};
    }
}

// Reads a finite float; anything else is reported and leaves the value alone.
void ReadFloat(const TiXmlElement* element, const char* name, float& value)
{
    ReadFiniteAttribute(element, name, value);
}

}  // namespace

cl_MovementControl::cl_MovementControl() { SetRestoreFadeTime(0.5f); }

Ogre::SceneNode* cl_MovementControl::GetNode() const
{
    return GetOwner() ? GetOwner()->GetSceneNode() : nullptr;
}

bool cl_MovementControl::FromXml(TiXmlElement* element)
{
    // An element with another name is not an error; it is passed over and the distances stay as
    // they are.
    if (!element || std::string(element->Value()) != "movectrl")
        return true;
    ReadFloat(element, "minstartrun", m_RunStartDistance);
    ReadFloat(element, "maxstoprun", m_RunStopDistance);
    ReadFloat(element, "stopwalk", m_MinWalkDistance);
    return true;
}

// ---- Paths ----

void cl_MovementControl::WalkPath(const std::list<PathNode>& path)
{
    // Withdraws an earlier stop request, which would otherwise make the next Update clear the new
    // path. An active walk just goes on with the new nodes; if activation is not granted now,
    // OnUpdate keeps asking while the path is not empty.
    m_StopRequested = false;
    m_Path = path;
    if (!IsActive())
        TryToActivate(PRIORITY, CHANNELS);
}

bool cl_MovementControl::TryUpdatePath(const std::list<PathNode>& path)
{
    if (path.size() < 2 || m_Path.size() < 2)
        return false;
    const Ogre::Vector3 current =
        (std::next(m_Path.begin())->position - m_Path.front().position).normalisedCopy();
    const Ogre::Vector3 next = (std::next(path.begin())->position - path.front().position).normalisedCopy();
    // Accepts the new path only if its first segment points within about 37 degrees of the current
    // one, so a walk is not bent sharply. A first segment of zero length gives a dot product of 0
    // and is refused.
    if (!(current.dotProduct(next) > 0.8f))
        return false;
    WalkPath(path);
    return true;
}

void cl_MovementControl::StopWalking()
{
    m_StopRequested = true;
    NotifyCancelled();
}

void cl_MovementControl::ClearPath()
{
    m_Path.clear();
    m_StopRequested = false;
}

float cl_MovementControl::GetPathLength(const std::list<PathNode>& path) const
{
    float length = 0.0f;
    // Looking one node ahead makes an empty path and a single node both come out as 0.
    for (auto it = path.begin(); it != path.end() && std::next(it) != path.end(); ++it)
        length += it->position.distance(std::next(it)->position);
    return length;
}

Ogre::Vector3 cl_MovementControl::GetPathPosition(const std::list<PathNode>& path) const
{
    Ogre::SceneNode* node = GetNode();
    const Ogre::Vector3 p = node ? node->getPosition() : Ogre::Vector3::ZERO;
    if (path.empty())
        return p;
    // Finds the point of the path nearest to the node by projecting the node onto each segment and
    // clamping to its ends. For a segment from (0,0,0) to (10,0,0) and a node at (4,3,0), t is 4
    // and the candidate (4,0,0) has a squared distance of 9. On a tie the earlier segment wins,
    // and a segment of zero length yields its start.
    Ogre::Vector3 best = path.front().position;
    float bestDistance = best.squaredDistance(p);
    for (auto it = path.begin(); std::next(it) != path.end(); ++it) {
        const Ogre::Vector3& a = it->position;
        const Ogre::Vector3 ab = std::next(it)->position - a;
        const float length = ab.length();
        const Ogre::Vector3 unit = ab.normalisedCopy();
        const float t = Ogre::Math::Clamp((p - a).dotProduct(unit), 0.0f, length);
        const Ogre::Vector3 candidate = a + unit * t;
        const float distance = candidate.squaredDistance(p);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

Ogre::Vector3 cl_MovementControl::GetAheadPosition(const std::list<PathNode>& path, float distance) const
{
    Ogre::Vector3 current = GetPathPosition(path);
    if (path.empty())
        return current;
    // The nearest point lies on the first segment, so the walk goes on from the second node.
    float remaining = distance;
    // Uses up the distance segment by segment. On a path (0,0,0), (50,0,0), (50,0,50) with the
    // nearest point at (10,0,0), a distance of 60 spends 40 to the corner and the other 20 after
    // it, giving (50,0,20). A distance beyond the end gives the last node.
    for (auto it = std::next(path.begin()); it != path.end(); ++it) {
        const float h = current.distance(it->position);
        if (remaining < h)
            return current + (it->position - current).normalisedCopy() * remaining;
        remaining -= h;
        current = it->position;
    }
    return path.back().position;
}

float cl_MovementControl::GetDistanceToNext() const
{
    if (m_Path.size() < 2)
        return 0.0f;
    return std::next(m_Path.begin())->position.distance(GetPathPosition(m_Path));
}

float cl_MovementControl::GetDistanceToTarget() const { return GetDistanceToNext() + GetPathLength(m_Path); }

// ---- The walk, once per update ----

float cl_MovementControl::GetPlaybackRatio(const char* path) const
{
    cl_PuppetMainAnimation* animation = GetAnimation(path);
    // -1 tells callers that the animation is missing; those that need a phase raise it to 0.
    return animation ? animation->GetPlaybackRatio() : -1.0f;
}

float cl_MovementControl::GetDuration(const char* path) const
{
    cl_PuppetMainAnimation* animation = GetAnimation(path);
    return animation ? animation->GetDuration() : -1.0f;
}

bool cl_MovementControl::CanRun() const
{
    if (!m_RunAllowed)
        return false;
    cl_PuppetMainAnimation* run = GetAnimation(RUN_LOOP);
    // The run needs an animation that also has a state to play; a puppet without one keeps walking
    // at any distance.
    return run && run->GetAnimationState();
}

void cl_MovementControl::CullPath()
{
    if (m_Path.size() < 2) {
        ClearPath();
        return;
    }
    const Ogre::Vector3 p = GetPathPosition(m_Path);
    // A loop without state reads as a foot down.
    const float b = std::max(0.0f, GetPlaybackRatio(LOOP_STRAIGHT));
    // Distance of the walk phase from the nearest of 0, 0.5 and 1, so between 0 and 0.25. It
    // scales the stopping distance: at phase 0.5 the walk ends within 1.5 times m_MinWalkDistance,
    // at phase 0.25 within only 0.5 times, which favours stopping with a foot down.
    const float d = std::min(b, std::min(std::fabs(0.5f - b), 1.0f - b));
    const float endDistance = m_MinWalkDistance * (1.5f - (4.0f * d) * (4.0f * d));
    if (endDistance > p.distance(m_Path.back().position)) {
        ClearPath();
        return;
    }
    while (m_Path.size() >= 2) {
        const Ogre::Vector3& a = m_Path.front().position;
        const Ogre::Vector3& bNode = std::next(m_Path.begin())->position;
        // The detour over p is compared with the straight segment: a ratio near 1 means p lies on
        // it. Once the puppet is round a corner, say 100.5 from the first node and 10 from the
        // second of a segment 100 long, the ratio is 1.105 and the first node is dropped.
        // GetAheadPosition relies on this trimming.
        if ((p.distance(a) + p.distance(bNode)) / a.distance(bNode) < 1.01f)
            return;
        m_Path.pop_front();
    }
    ClearPath();
}

void cl_MovementControl::DropToFloor()
{
    Ogre::SceneNode* node = GetNode();
    if (!node || m_Path.size() < 2)
        return;
    const PathNode& a = m_Path.front();
    const PathNode& b = *std::next(m_Path.begin());
    const Ogre::Vector3 onPath = GetPathPosition(m_Path);
    const float segment = a.position.distance(b.position);
    // Share of the first segment already covered, used to blend the normals of its nodes. 25 along
    // a segment of 100 takes a quarter of the second normal; a segment of zero length uses the
    // first alone.
    const float e = segment > 0.0f ? onPath.distance(a.position) / segment : 0.0f;
    const Ogre::Vector3 normal = (b.normal * e + a.normal * (1.0f - e)).normalisedCopy();
    const Ogre::Ray ray(node->getPosition(), normal);
    // Behind the node or in front of it: the floor is where the plane is.
    const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(normal, onPath));
    // The flag in hit is false for a plane behind the ray's origin, so only the signed distance is
    // used. A negative one moves the node back along the normal.
    node->setPosition(ray.getPoint(hit.second));
    // Points the node's own Y axis straight up, so that the puppet stands upright on slopes.
    node->lookAt(node->_getDerivedPosition() + Ogre::Vector3::UNIT_Y, Ogre::Node::TS_WORLD, Ogre::Vector3::UNIT_Y);
}

void cl_MovementControl::Update(float dt)
{
    if (m_StopRequested)
        ClearPath();
    else
        CullPath();
    Ogre::SceneNode* node = GetNode();
    if (m_Path.empty() || !node)
        return;
    DropToFloor();

    // Read after DropToFloor, which may have moved and straightened the node.
    const Ogre::Vector3 position = node->getPosition();
    const Ogre::Quaternion& orientation = node->getOrientation();
    const Ogre::Vector3 up = orientation.yAxis();
    const Ogre::Vector3 side = orientation.xAxis();
    const Ogre::Vector3 forward = orientation.zAxis();
    const Ogre::Vector3 dir = (GetAheadPosition(m_Path, kAheadDistance) - position).normalisedCopy();

    const st_Steering steering = SteeringFor(m_WalkMode);
    // Positive means the heading lies towards the node's X axis, which is its left when it faces
    // along Z. A sideways part of 0.1 with factor 6 gives 0.6.
    const float steer = Ogre::Math::Clamp(dir.dotProduct(side) * steering.factor, -1.0f, 1.0f);
    // Has to run before the turn, because it may switch m_Running, and that decides which turning
    // rule applies below.
    SetAnimWeights(steer);

    // Removes the part of the heading along the up axis, so the node turns sideways but does not
    // pitch.
    const Ogre::Vector3 flat = (dir - up * dir.dotProduct(up)).normalisedCopy();
    // Straight behind, the turn goes round the node's own up axis, never over its head.
    Ogre::Radian angle;
    Ogre::Vector3 axis;
    forward.getRotationTo(flat, up).ToAngleAxis(angle, axis);
    float degrees = angle.valueDegrees();
    // Takes the shorter way round: 350 degrees become -10.
    if (degrees > 180.0f)
        degrees -= 360.0f;
    // A runner turns by at most 90 degrees per second, so 1.8 degrees in a step of 0.02 seconds. A
    // walker turns at once by whatever exceeds the dead zone: in walk mode 0 a deviation of 25
    // degrees turns it by 5.
    if (m_Running) {
        // The game's own step: a paused game turns nobody.
        const float cap = kRunTurnDegreesPerSecond * std::max(0.0f, dt);
        degrees = Ogre::Math::Clamp(degrees, -cap, cap);
    } else if (degrees > steering.deadZoneDegrees) {
        degrees -= steering.deadZoneDegrees;
    } else if (degrees < -steering.deadZoneDegrees) {
        degrees += steering.deadZoneDegrees;
    } else {
        degrees = 0.0f;
    }
    if (degrees != 0.0f)
        node->rotate(axis, Ogre::Degree(degrees), Ogre::Node::TS_LOCAL);
}

void cl_MovementControl::SetAnimWeights(float steer)
{
    const float distance = GetDistanceToTarget();
    // Running starts beyond one distance and ends below another, so a gap between the two keeps
    // the gait from flickering. A puppet in a sharp turn does not start to run.
    const bool wanted = distance > m_RunStartDistance && std::fabs(steer) < 0.3f;
    if (!m_Running && wanted && CanRun()) {
        // The run takes over at the walk's phase, so the feet do not jump.
        const float phase = GetPlaybackRatio(LOOP_STRAIGHT);
        SetTime(RUN_GROUP, std::max(0.0f, phase) * GetDuration(RUN_LOOP));
        SetWeight(RUN_GROUP, 1.0f, 0.2f);
        SetWeight(LOOP_GROUP, 0.0f, 0.2f);
        m_Running = true;
        return;
    }
    if (m_Running) {
        // While the run lasts, the walk loops keep their last weights; they are set again in the
        // update that ends it.
        if (!(m_RunStopDistance > distance))
            return;
        const float phase = GetPlaybackRatio(RUN_LOOP);
        SetTime(LOOP_GROUP, std::max(0.0f, phase) * GetDuration(LOOP_STRAIGHT));
        SetWeight(LOOP_GROUP, 1.0f, 0.25f);
        SetWeight(RUN_GROUP, 0.0f, 0.25f);
        m_Running = false;
    }
    // The weights add up to 1: a steer of 0.25 gives 0.75 straight and 0.25 left, -0.4 gives 0.6
    // straight and 0.4 right. They are set without a fade, since a new steer comes with each
    // update.
    if (steer > 0.0f) {
        SetWeight(LOOP_STRAIGHT, 1.0f - steer, 0.0f);
        SetWeight(LOOP_LEFT, steer, 0.0f);
        SetWeight(LOOP_RIGHT, 0.0f, 0.0f);
    } else {
        SetWeight(LOOP_STRAIGHT, 1.0f + steer, 0.0f);
        SetWeight(LOOP_RIGHT, -steer, 0.0f);
        SetWeight(LOOP_LEFT, 0.0f, 0.0f);
    }
}

// ---- Life cycle ----

void cl_MovementControl::OnActivated(const ActivationRequest&)
{
    m_Running = false;
    SetTime("skeletal/walk/loop/", m_StartingFeetPosition);
    const float fade = GetOwner() ? GetOwner()->GetAnimTreeFadeOutTime() : 0.0f;
    for (const char* path : {"skeletal/walk/loop/", LOOP_STRAIGHT, LOOP_LEFT, LOOP_RIGHT})
        SetWeight(path, 1.0f, fade);
    // The run loop keeps full weight inside a silent group, so starting to run only takes fading
    // the group in.
    SetWeight(RUN_GROUP, 0.0f, 0.0f);
    SetWeight(RUN_LOOP, 1.0f, 0.0f);
    // Sets the steering weights and the first heading right away, over the plain weights of 1
    // given above. A path that is already done is emptied here and reported by the next OnUpdate.
    Update(0.0f);
    NotifyStarted();
}

bool cl_MovementControl::OnUpdate(float dt)
{
    if (!IsActive()) {
        if (!m_Path.empty())
            TryToActivate(PRIORITY, CHANNELS);
        return true;
    }
    Update(dt);
    // Checked before the deactivation request, so a walk that ends in the same update counts as a
    // success.
    if (m_Path.empty()) {
        NotifySuccess();
        return false;
    }
    if (IsDeactivationRequested()) {
        NotifyCancelled();
        return false;
    }
    return true;
}

void cl_MovementControl::ResetChanges()
{
    // The walk and run groups fade out; the loops keep their blend for the next walk. A reset
    // has closed both groups already and is no longer allowed to touch the tree.
    if (IsActive()) {
        SetWeight(LOOP_GROUP, 0.0f, GetRestoreFadeTime());
        SetWeight(RUN_GROUP, 0.0f, GetRestoreFadeTime());
    }
    ForgetChanges();
}

void cl_MovementControl::Reset()
{
    if (IsActive()) {
        // The weights must be cleared before the base class resets, while the control may still
        // change the tree. OnActivated gives the loops their weights again.
        for (const char* path : {LOOP_STRAIGHT, LOOP_LEFT, LOOP_RIGHT, RUN_GROUP, LOOP_GROUP})
            SetWeight(path, 0.0f, 0.0f);
    }
    cl_PuppetControl::Reset();
    m_Running = false;
    // A path left here would make OnUpdate ask for activation again.
    ClearPath();
}
