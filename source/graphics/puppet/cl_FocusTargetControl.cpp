/*
 * Turns a puppet's neck and eyes towards a point in the world, within optional angle limits. While
 * a target is set the control asks for the puppet and, once granted, takes its bones over from the
 * animations. The neck is aimed first, since the eyes start from the pose it leaves and stay at
 * rest when the head has given up; small random sweeps then keep the gaze moving. Clearing the
 * target doesn't end the control at once: it stays active until the neck has turned back, and then
 * reports success.
 */
#include "graphics/puppet/cl_FocusTargetControl.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <OgreAnimation.h>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonInstance.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "graphics/puppet/cl_ControlledPuppet.h"

namespace {

// The head keeps following a target up to these multiples of its limits: from rest, once
// turned, and before it gives up and looks straight ahead.
const float kFromRestFactor = 1.2f;
// With a limit of 60 degrees the head stops at 72 from rest and at 84 once turned, and gives up
// beyond 105.
const float kTurnedFactor = 1.4f;
const float kGiveUpFactor = 1.75f;
const float kSweepBlendTime = 0.3f;
const float kFocusedDegrees = 5.0f;

// A number attribute; anything that is not a finite float is reported and counts as 0.
float NumberAttribute(const TiXmlElement* element, const char* name)
{
    float value = 0.0f;
    return ReadFiniteAttribute(element, name, value) ? value : 0.0f;
}

// The point of a bone in the world: the bone's offset turns and scales with the puppet.
Ogre::Vector3 WorldPoint(Ogre::SceneNode* node, const Ogre::Vector3& local)
{
    return node->_getDerivedOrientation() * (node->_getDerivedScale() * local) + node->_getDerivedPosition();
}

Ogre::Quaternion WorldOrientation(Ogre::SceneNode* node, const Ogre::Quaternion& local)
{
    return node->_getDerivedOrientation() * local;
}

float AngleDegrees(const Ogre::Quaternion& q)
{
    Ogre::Radian angle;
    Ogre::Vector3 axis;
    q.ToAngleAxis(angle, axis);
    return angle.valueDegrees();
}

}  // namespace

// GearTowards aims an x axis; this makes it aim the head's negative z axis instead, as the inverse
// rotation carries (1, 0, 0) to (0, -1, 0) and on to (0, 0, -1). IsFocused takes the same axis as
// the viewing direction, so the two must change together.
const Ogre::Quaternion cl_FocusTargetControl::HEAD_CORRECTION =
    Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z) * Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X);

// ---- Limits ----

bool cl_FocusTargetControl::cl_Constraint::Constrain(Ogre::Quaternion& q, float factor)
{
    // Keeps the axis and cuts the angle. With m_MaxAngle 60 and factor 1.2, a turn of 100 degrees
    // becomes 72 and the result is true; one of 350 counts as 10 about the opposite axis and
    // passes, with q left as it was.
    Ogre::Radian radians;
    Ogre::Vector3 axis;
    q.ToAngleAxis(radians, axis);
    float angle = radians.valueDegrees();
    // A quaternion with negative w names the short turn the long way round; limit the short one.
    if (angle > 180.0f) {
        angle = 360.0f - angle;
        axis = -axis;
    }
    const float limit = m_MaxAngle * factor;
    const float clamped = std::max(-limit, std::min(limit, angle));
    if (clamped == angle)
        return false;
    q = Ogre::Quaternion(Ogre::Degree(clamped), axis);
    return true;
}

bool cl_FocusTargetControl::cl_ConstraintEx::Constrain(Ogre::Quaternion& q, float factor)
{
    Ogre::Quaternion n = q;
    n.normalise();
    const float pitch = n.getPitch(true).valueDegrees();
    const float yaw = n.getYaw(true).valueDegrees();
    // The angle about x is held between -m_Right and m_Left, the one about y between -m_Up and
    // m_Down, each times factor. With m_Left 40 and factor 1.2, an x angle of 50 becomes 48. Once
    // either is cut, q is rebuilt from these two angles alone, so any roll is lost.
    const float p = std::max(-m_Right * factor, std::min(m_Left * factor, pitch));
    const float y = std::max(-m_Up * factor, std::min(m_Down * factor, yaw));
    if (p == pitch && y == yaw)
        return false;
    q = Ogre::Quaternion(Ogre::Degree(p), Ogre::Vector3::UNIT_X) * Ogre::Quaternion(Ogre::Degree(y), Ogre::Vector3::UNIT_Y);
    q.normalise();
    return true;
}

// ---- Bones driven by hand ----

void cl_FocusTargetControl::cl_ManualBone::Seize(const cl_ControlledPuppet* puppet, bool parentMode)
{
    // In parent mode the parent of the named bone is driven, as the neck is for the head;
    // otherwise the bone itself. A null puppet, an empty name or a missing skeleton leaves the
    // bone merely released.
    Ogre::Skeleton* skeleton = nullptr;
    int rootMotionBone = -1;
    if (puppet) {
        skeleton = puppet->GetSkeleton();
        rootMotionBone = puppet->GetRootMotionBone();
        if (!m_SlaveName.empty()) {
            const st_SlaveObject slave = puppet->GetSlaveObject(m_SlaveName);
            if (slave.entity) {
                skeleton = slave.entity->hasSkeleton() ? slave.entity->getSkeleton() : nullptr;
                // The root-motion index belongs to the puppet's own skeleton and would name an
                // unrelated bone in the slave's.
                rootMotionBone = -1;
            }
        }
    }
    Release();
    if (m_BoneName.empty() || !skeleton)
        return;
    m_RootMotionBone = rootMotionBone;
    if (parentMode)
        SeizeParent(skeleton);
    else
        SeizeBone(skeleton);
}

void cl_FocusTargetControl::cl_ManualBone::SeizeParent(Ogre::Skeleton* skeleton)
{
    if (!skeleton || !skeleton->hasBone(m_BoneName))
        return;
    m_Bone = skeleton->getBone(m_BoneName);
    m_Parent = static_cast<Ogre::Bone*>(m_Bone->getParent());
    if (!m_Parent)
        return;
    m_Parent->setManuallyControlled(true);
    KillAnimations(m_Parent->getHandle(), skeleton);
}

void cl_FocusTargetControl::cl_ManualBone::SeizeBone(Ogre::Skeleton* skeleton)
{
    if (!skeleton || !skeleton->hasBone(m_BoneName))
        return;
    m_Bone = skeleton->getBone(m_BoneName);
    m_Bone->setManuallyControlled(true);
    // In OGRE, manual control only spares a bone the reset before animations are applied; a
    // remaining track would still add its keyframes to the orientation set here.
    KillAnimations(m_Bone->getHandle(), skeleton);
    m_Parent = static_cast<Ogre::Bone*>(m_Bone->getParent());
}

void cl_FocusTargetControl::cl_ManualBone::KillAnimations(unsigned short handle, Ogre::Skeleton* skeleton)
{
    // The track of the root-motion bone moves the puppet's node; the puppet keeps using it.
    if (!skeleton || static_cast<int>(handle) == m_RootMotionBone)
        return;
    // The puppet's skeleton is its own copy, so no other puppet loses these tracks.
    for (unsigned short i = 0; i < skeleton->getNumAnimations(); ++i) {
        // Release doesn't bring a destroyed track back.
        Ogre::Animation* animation = skeleton->getAnimation(i);
        if (animation && animation->hasNodeTrack(handle))
            animation->destroyNodeTrack(handle);
    }
}

void cl_FocusTargetControl::cl_ManualBone::Release()
{
    // Both bones are put back whichever mode seized them, so the mode needn't be remembered. A
    // second call finds null pointers and does nothing.
    for (Ogre::Bone* bone : {m_Bone, m_Parent}) {
        if (!bone)
            continue;
        bone->reset();
        bone->setManuallyControlled(false);
    }
    m_Bone = nullptr;
    m_Parent = nullptr;
}

void cl_FocusTargetControl::cl_ManualBone::SetBoneName(const std::string& name)
{
    Release();
    m_BoneName = name;
}

// ---- The control ----

cl_FocusTargetControl::cl_FocusTargetControl() : m_Random([] { return std::rand(); }) {}

cl_FocusTargetControl::~cl_FocusTargetControl() { FreeBoneMappings(); }

void cl_FocusTargetControl::SetRandomSource(RandomSource source)
{
    if (source)
        m_Random = std::move(source);
    else
        m_Random = [] { return std::rand(); };
}

void cl_FocusTargetControl::FreeBoneMappings()
{
    m_Head.FreeMemory();
    m_LeftEye.FreeMemory();
    m_RightEye.FreeMemory();
}

std::unique_ptr<cl_FocusTargetControl::cl_ManualBone> cl_FocusTargetControl::BoneFromXml(TiXmlElement* element,
                                                                                          const char* name)
{
    TiXmlElement* bone = element ? element->FirstChildElement(name) : nullptr;
    if (!bone)
        return nullptr;
    // The attribute wins over the element's text; if neither names a bone, the result is null and
    // that bone isn't driven.
    const char* boneName = bone->Attribute("boneref");
    if (!boneName)
        boneName = bone->GetText();
    if (!boneName || !*boneName)
        return nullptr;
    const char* slave = bone->Attribute("slave");
    return std::make_unique<cl_ManualBone>(boneName, slave ? slave : "");
}

std::unique_ptr<cl_FocusTargetControl::IConstraint> cl_FocusTargetControl::ConstraintFromXml(TiXmlElement* element,
                                                                                              const char* name)
{
    TiXmlElement* bone = element ? element->FirstChildElement(name) : nullptr;
    TiXmlElement* constraint = bone ? bone->FirstChildElement("constraint") : nullptr;
    if (!constraint)
        return nullptr;
    // A maxangle limits the turn about any axis and wins over the sides. These count only when all
    // four are given; otherwise there is no constraint and the turn isn't limited.
    if (constraint->Attribute("maxangle"))
        return std::make_unique<cl_Constraint>(NumberAttribute(constraint, "maxangle"));
    for (const char* side : {"left", "right", "up", "down"})
        if (!constraint->Attribute(side))
            return nullptr;
    return std::make_unique<cl_ConstraintEx>(NumberAttribute(constraint, "right"), NumberAttribute(constraint, "left"),
                                             NumberAttribute(constraint, "up"), NumberAttribute(constraint, "down"));
}

bool cl_FocusTargetControl::FromXml(TiXmlElement* element)
{
    if (!element)
        return false;
    FreeBoneMappings();
    m_Head.bone = BoneFromXml(element, "headbone");
    m_Head.constraint = ConstraintFromXml(element, "headbone");
    if (m_Head.constraint)
        m_Head.constraint->SetSpace(HEAD_CORRECTION);
    m_LeftEye.bone = BoneFromXml(element, "lefteyebone");
    m_LeftEye.constraint = ConstraintFromXml(element, "lefteyebone");
    m_RightEye.bone = BoneFromXml(element, "righteyebone");
    m_RightEye.constraint = ConstraintFromXml(element, "righteyebone");
    return true;
}

void cl_FocusTargetControl::CurrentStateToXml(TiXmlElement* element)
{
    if (!element)
        return;
    cl_PuppetControl::CurrentStateToXml(element);
    element->SetAttribute("focused", !m_TargetSet ? "false" : (IsFocused() ? "true" : "trying"));
}

void cl_FocusTargetControl::SetFocusTarget(const Ogre::Vector3& point, Ogre::Degree sweep)
{
    m_FocusTarget = point;
    m_TargetSet = true;
    // A new target gets a fresh try even if the last one lay beyond the limits. The puppet isn't
    // asked for here but in OnUpdate.
    m_HeadBeyondLimit = false;
    m_SweepAngle = sweep;
}

Ogre::Vector3 cl_FocusTargetControl::GetFocusTarget() const
{
    return m_TargetSet ? m_FocusTarget : Ogre::Vector3::ZERO;
}

Ogre::SceneNode* cl_FocusTargetControl::GetPuppetNode() const
{
    return GetOwner() ? GetOwner()->GetSceneNode() : nullptr;
}

void cl_FocusTargetControl::Reset()
{
    cl_PuppetControl::Reset();
    m_HeadOrientation = Ogre::Quaternion::IDENTITY;
    ClearFocusTarget();
    OnDeactivated();
}

void cl_FocusTargetControl::OnActivated(const ActivationRequest&)
{
    const cl_ControlledPuppet* puppet = GetOwner();
    // The neck can still be seized from the last activation, on its way back to rest. Seizing it
    // again would release it first and snap it to the rest pose.
    if (m_Head.bone && !m_Head.bone->IsSeized())
        m_Head.bone->Seize(puppet, true);
    for (st_ConstrainedManualBone* eye : {&m_LeftEye, &m_RightEye})
        if (eye->bone && !eye->bone->IsSeized())
            eye->bone->Seize(puppet, false);
}

void cl_FocusTargetControl::OnDeactivated()
{
    // The neck stays seized: it is brought back to rest by the updates that follow.
    for (st_ConstrainedManualBone* eye : {&m_LeftEye, &m_RightEye})
        if (eye->bone)
            eye->bone->Release();
}

void cl_FocusTargetControl::OnNewOwner(const cl_ControlledPuppet* owner)
{
    if (!m_Active)
        return;
    if (m_Head.bone && m_Head.bone->IsSeized())
        m_Head.bone->Seize(owner, true);
    for (st_ConstrainedManualBone* eye : {&m_LeftEye, &m_RightEye})
        if (eye->bone && eye->bone->IsSeized())
            eye->bone->Seize(owner, false);
}

bool cl_FocusTargetControl::OnUpdate(float seconds)
{
    if (!m_Head.bone) {
        m_HeadAngle = 0.0f;
        return false;
    }
    // Runs before the check for activity, so that a neck left turned after deactivation still gets
    // back to rest.
    UpdateHeadOrientation(seconds);
    if (!m_Active) {
        if (m_TargetSet)
            TryToActivate(PRIORITY, CHANNELS);
        return true;
    }
    if (m_DeactivationRequested) {
        // Clearing the target starts the way back; the control keeps its channels until the neck
        // has arrived.
        ClearFocusTarget();
        NotifyCancelled();
    }
    // Exactly 0 can be reached, because UpdateHeadOrientation sets the identity itself once the
    // remaining turn fits into one step.
    if (!m_TargetSet && m_HeadAngle.valueRadians() == 0.0f) {
        NotifySuccess();
        return false;
    }
    UpdateEyeSweep(seconds);
    UpdateEyeOrientation(m_LeftEye, seconds);
    UpdateEyeOrientation(m_RightEye, seconds);
    return true;
}

Ogre::Quaternion cl_FocusTargetControl::GearTowards(const Ogre::Quaternion& orientation, const Ogre::Vector3& position,
                                                    const Ogre::Vector3& target, const Ogre::Quaternion& correction)
{
    // Taking the correction off gives the frame whose x axis is aimed; it is put back at the end.
    // Before each of the two turns, the part of d along the turning axis is removed, so that the
    // turn stays purely about that axis.
    const Ogre::Quaternion start = orientation * correction.Inverse();
    const Ogre::Vector3 d = target - position;
    // Around the frame's y axis first ...
    const Ogre::Vector3 y = start.yAxis();
    Ogre::Vector3 level = d - y * d.dotProduct(y);
    level.normalise();
    const Ogre::Quaternion turned = start.xAxis().getRotationTo(level, Ogre::Vector3::UNIT_Y) * start;
    // ... then around its z axis.
    const Ogre::Vector3 z = turned.zAxis();
    const Ogre::Vector3 upright = d - z * d.dotProduct(z);
    const Ogre::Quaternion aimed = turned.xAxis().getRotationTo(upright, Ogre::Vector3::UNIT_Z) * turned;
    return aimed * correction;
}

void cl_FocusTargetControl::UpdateHeadOrientation(float seconds)
{
    Ogre::SceneNode* node = GetPuppetNode();
    if (!node || !m_Head.bone || !m_Head.bone->IsSeized())
        return;
    Ogre::Bone* head = m_Head.bone->GetBone();
    Ogre::Bone* neck = m_Head.bone->GetParent();

    const Ogre::Quaternion previous = neck->getOrientation();
    const bool atRest = previous == neck->getInitialOrientation();
    // The aim is measured from the neck's rest pose; otherwise the turn of the last frame would be
    // counted into the new one.
    neck->reset();
    head->needUpdate(true);

    const Ogre::Vector3 headPosition = WorldPoint(node, head->_getDerivedPosition());
    const Ogre::Quaternion headWorld = WorldOrientation(node, head->_getDerivedOrientation());
    const Ogre::Quaternion neckWorld = WorldOrientation(node, neck->_getDerivedOrientation());

    Ogre::Quaternion wanted = Ogre::Quaternion::IDENTITY;
    if (m_TargetSet) {
        const Ogre::Quaternion desired = GearTowards(headWorld, headPosition, m_FocusTarget, HEAD_CORRECTION);
        wanted = neckWorld.Inverse() * desired * head->getOrientation().Inverse();
        m_HeadBeyondLimit = false;
        if (m_Head.constraint) {
            // This first call tests the outermost limit only. False leaves wanted unchanged for
            // the tighter cut below; true means the cut value is thrown away and the head goes
            // back to looking straight ahead.
            if (m_Head.constraint->Constrain(wanted, kGiveUpFactor)) {
                wanted = Ogre::Quaternion::IDENTITY;
                m_HeadBeyondLimit = true;
            } else {
                m_Head.constraint->Constrain(wanted, atRest ? kFromRestFactor : kTurnedFactor);
            }
        }
    }
    m_HeadOrientation = wanted;

    // Small turns are slow, turns of a right angle and more fast.
    const float turn = AngleDegrees(previous.Inverse() * wanted);
    // Whole degrees scale the speed from 45 to 200 degrees per second. A turn of 45 gives 122.5;
    // in 0.1 seconds that allows 12.25 degrees, so the neck covers about 0.27 of the way.
    const int whole = std::abs(static_cast<int>(turn));
    const float share = whole == 0 ? 0.0f : (whole < 90 ? whole / 90.0f : 1.0f);
    m_HeadSpeed = 45.0f + 155.0f * share;
    const float step = m_HeadSpeed * seconds;
    // In a pass without time the step is 0, and a neck that still has to turn gets its previous
    // orientation back after the reset above.
    if (turn > step)
        wanted = step > 0.0f ? Ogre::Quaternion::Slerp(step / turn, previous, wanted, true) : previous;

    neck->setOrientation(wanted);
    m_HeadAngle = Ogre::Degree(AngleDegrees(wanted));
}

void cl_FocusTargetControl::UpdateEyeOrientation(st_ConstrainedManualBone& eye, float)
{
    Ogre::SceneNode* node = GetPuppetNode();
    if (!node || !eye.bone || !eye.bone->IsSeized())
        return;
    Ogre::Bone* bone = eye.bone->GetBone();
    Ogre::Bone* parent = eye.bone->GetParent();
    bone->reset();
    bone->needUpdate(true);
    parent->needUpdate(true);
    // The reset has already put the eye at rest, and there it stays.
    if (!m_TargetSet || m_HeadBeyondLimit)
        return;

    const Ogre::Quaternion rest = bone->getOrientation();
    const Ogre::Vector3 position = WorldPoint(node, bone->_getDerivedPosition());
    const Ogre::Quaternion eyeWorld = WorldOrientation(node, bone->_getDerivedOrientation());
    const Ogre::Quaternion parentWorld = WorldOrientation(node, parent->_getDerivedOrientation());
    const Ogre::Quaternion desired = GearTowards(eyeWorld, position, m_FocusTarget, Ogre::Quaternion::IDENTITY);
    Ogre::Quaternion delta = parentWorld.Inverse() * desired * rest.Inverse();
    delta.normalise();
    Ogre::Quaternion withSweep = delta * rest;
    ApplyEyeSweep(withSweep, 1.0f);
    // The turn is worked out again with the sweep in it, so the limit covers aim and sweep
    // together.
    delta = withSweep * rest.Inverse();
    if (eye.constraint)
        eye.constraint->Constrain(delta, 1.0f);
    bone->setOrientation(delta * rest);
}

void cl_FocusTargetControl::UpdateEyeSweep(float seconds)
{
    m_SweepTimer += seconds;
    if (m_SweepTimer <= m_SweepInterval)
        return;
    m_SweepTimer = 0.0f;
    // A non-negative draw gives 0.3 to 0.795 seconds; 50 gives 0.55. That is no shorter than
    // kSweepBlendTime, so a sweep is complete before it becomes the start of the next one and the
    // gaze doesn't jump.
    m_SweepInterval = (m_Random() % 100) / 200.0f + 0.3f;
    m_SweepFrom = m_SweepTo;
    const Ogre::Degree size = std::max(m_SweepAngle, m_DefaultSweepAngle);
    const float unit = (m_Random() % 10000) / 10000.0f;
    // The axis is perpendicular to x, the eye's viewing axis, so a sweep moves the gaze aside
    // instead of rolling the eye. A unit of 0.25 turns the z axis by 90 degrees to (0, -1, 0).
    const Ogre::Vector3 axis = Ogre::Quaternion(Ogre::Radian(unit * Ogre::Math::TWO_PI), Ogre::Vector3::UNIT_X) *
                               Ogre::Vector3::UNIT_Z;
    m_SweepTo = Ogre::Quaternion(size, axis);
}

void cl_FocusTargetControl::ApplyEyeSweep(Ogre::Quaternion& q, float factor) const
{
    // Halfway at 0.15 seconds and complete at 0.3, after which the sweep is held until the next
    // one. Both eyes read the same sweep and so move together.
    const float blend = std::max(0.0f, std::min(1.0f, m_SweepTimer / kSweepBlendTime));
    Ogre::Quaternion sweep = Ogre::Quaternion::Slerp(blend, m_SweepFrom, m_SweepTo, false) * factor;
    sweep.normalise();
    q = q * sweep;
}

bool cl_FocusTargetControl::IsFocused() const
{
    Ogre::SceneNode* node = GetPuppetNode();
    // Only the head is judged; eyes that already point at the target don't count.
    if (!m_TargetSet || !node || !m_Head.bone || !m_Head.bone->GetBone())
        return false;
    Ogre::Bone* head = m_Head.bone->GetBone();
    head->needUpdate(true);  // the neck may have turned since the head was last asked
    Ogre::Vector3 look = -(WorldOrientation(node, head->_getDerivedOrientation()).zAxis());
    Ogre::Vector3 toTarget = m_FocusTarget - WorldPoint(node, head->_getDerivedPosition());
    look.normalise();
    toTarget.normalise();
    return Ogre::Math::ACos(look.dotProduct(toTarget)) < Ogre::Radian(Ogre::Degree(kFocusedDegrees));
}
