/*
 * Turns a puppet towards a look target, and if asked onto a position, by blending two stand turns
 * or playing one walk turn, then closes the remaining gap by moving the scene node itself. TurnTo
 * stores the request; OnUpdate asks for activation and OnActivated starts the turn, while a
 * request to an active control goes through Override. After that OnUpdate follows the remaining
 * time, morphs near the end and lets Finished match the target. The angle checks depend on
 * m_TurnPending: with no turn pending, the angle reads 0 and counts as within tolerance.
 */
#include "graphics/puppet/cl_TurnControl.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"

namespace {

const float kStandFade = 0.2f;
const float kWalkFadeIn = 0.15f;
const float kOverrideFade = 0.1f;
const float kNoAnimationDuration = 0.25f;
// Turns a direction into a point. At this distance, standing 1 unit off to the side changes the
// angle to it by only about 0.6 degrees.
const float kLookDistance = 100.0f;

// The part of v in the plane whose normal is up, as a unit vector (zero when v is vertical).
Ogre::Vector3 Flatten(const Ogre::Vector3& v, const Ogre::Vector3& up)
{
    // The up vector must have unit length: v (3, 4, 0) with up (0, 1, 0) leaves (3, 0, 0), which
    // becomes (1, 0, 0).
    return (v - up * v.dotProduct(up)).normalisedCopy();
}

}  // namespace

cl_TurnControl::cl_TurnControl() { SetRestoreFadeTime(kStandFade); }

Ogre::SceneNode* cl_TurnControl::GetNode() const { return GetOwner() ? GetOwner()->GetSceneNode() : nullptr; }

bool cl_TurnControl::FromXml(TiXmlElement* element)
{
    m_Turns.clear();
    if (!element)
        return false;
    ReadFiniteAttribute(element, "morphduration", m_MorphDuration);
    for (TiXmlElement* turn = element->FirstChildElement("turn"); turn; turn = turn->NextSiblingElement("turn")) {
        const char* type = turn->Attribute("type");
        const char* anim = turn->Attribute("anim");
        float angle = 0.0f;
        if (!type || !anim || !ReadFiniteAttribute(turn, "angle", angle)) {
            LOG_WARNING("Skipped a turn: it lacks one of the attributes 'type', 'angle' and 'anim'.");
            continue;
        }
        // A type other than these two is skipped without a log entry.
        en_TurnType turnType;
        if (std::string(type) == "walk")
            turnType = TURNTYPE_WALK;
        else if (std::string(type) == "stand")
            turnType = TURNTYPE_STAND;
        else
            continue;
        float feet = 0.0f;
        ReadFiniteAttribute(turn, "finalFeetPos", feet);
        AddTurn(turnType, Ogre::Degree(angle), anim, feet);
    }
    return true;
}

// Stand turns must be added in ascending order of angle, because StartStandTurn searches
// neighbouring entries and does not sort them.
void cl_TurnControl::AddTurn(en_TurnType type, Ogre::Radian angle, const std::string& animation,
                             float finalFeetPosition)
{
    st_Turn turn;
    turn.angle = angle;
    turn.animation = animation;
    turn.finalFeetPosition = finalFeetPosition;
    // Equal keys keep their insertion order.
    m_Turns.emplace(type, turn);
}

// ---- Requests ----

void cl_TurnControl::TurnTo(const Ogre::Vector3& position, const Ogre::Vector3& direction, en_TurnType type,
                            Ogre::Radian tolerance, float positionTolerance)
{
    m_TurnType = type;
    m_TurnPending = true;
    m_LookTarget = position + direction.normalisedCopy() * kLookDistance;
    m_AngleTolerance = tolerance;
    m_PositionTarget = position;
    m_PositionTargetSet = true;
    m_PositionTolerance = positionTolerance;
    // An active control has passed activation already, so the new turn starts here; otherwise
    // OnUpdate requests activation.
    if (IsActive())
        Override();
}

void cl_TurnControl::TurnTo(const Ogre::Vector3& lookTarget, en_TurnType type, Ogre::Radian tolerance)
{
    m_TurnPending = true;
    m_LookTarget = lookTarget;
    m_TurnType = type;
    m_AngleTolerance = tolerance;
    m_PositionTargetSet = false;
    if (IsActive())
        Override();
}

// ---- Geometry ----

Ogre::Radian cl_TurnControl::GetAngleToTarget(const Ogre::Vector3& point) const
{
    Ogre::SceneNode* node = GetNode();
    if (!node || !m_TurnPending)
        return Ogre::Radian(0.0f);
    // With a target position the angle is taken from where the puppet is to end up, not from where
    // it stands.
    const Ogre::Vector3 from = m_PositionTargetSet ? m_PositionTarget : node->getPosition();
    const Ogre::Quaternion& orientation = node->getOrientation();
    const Ogre::Vector3 flat = Flatten(point - from, orientation.yAxis());
    if (flat.isZeroLength())
        return Ogre::Radian(0.0f);
    const Ogre::Vector3 forward = orientation.zAxis();
    // The shortest arc, 0..180 degrees; points on the +x side read from the other way round.
    Ogre::Radian angle = Ogre::Math::ATan2(forward.crossProduct(flat).length(), forward.dotProduct(flat));
    // Facing +z with +y up, a point towards -x gives 90 degrees and one towards +x gives 360 - 90
    // = 270.
    if (angle.valueRadians() > 0.0f && orientation.xAxis().dotProduct(flat) > 0.0f)
        angle = Ogre::Radian(Ogre::Math::TWO_PI) - angle;
    return angle;
}

Ogre::Radian cl_TurnControl::GetAngleToTarget() const
{
    return m_TurnPending ? GetAngleToTarget(m_LookTarget) : Ogre::Radian(0.0f);
}

Ogre::Quaternion cl_TurnControl::GetRotationToTarget() const
{
    Ogre::SceneNode* node = GetNode();
    if (!node)
        return Ogre::Quaternion::IDENTITY;
    const Ogre::Quaternion& orientation = node->getOrientation();
    const Ogre::Vector3 up = orientation.yAxis();
    const Ogre::Vector3 flat = Flatten(m_LookTarget - node->getPosition(), up);
    if (flat.isZeroLength())
        return Ogre::Quaternion::IDENTITY;
    // Straight behind, the turn goes round the node's up axis, never over its head.
    return orientation.zAxis().getRotationTo(flat, up);
}

bool cl_TurnControl::IsAngleWithinTolerance(Ogre::Radian angle, Ogre::Radian tolerance) const
{
    if (!m_TurnPending)
        return true;
    // In tight and narrow places a walk turn always ends facing its target exactly.
    if (m_TurnType == TURNTYPE_WALK && (m_WalkMode == 0 || m_WalkMode == 1))
        return false;
    // With a tolerance of 5 degrees, 3 and 357 pass, and 5 fails while 355 passes.
    const float a = angle.valueDegrees();
    const float t = tolerance.valueDegrees();
    return (a >= 0.0f && a < t) || (a >= 360.0f - t && a <= 360.0f);
}

bool cl_TurnControl::IsPosWithinTolerance(const Ogre::Vector3& position, float tolerance) const
{
    Ogre::SceneNode* node = GetNode();
    if (!m_PositionTargetSet || !node)
        return true;
    return position.distance(node->getPosition()) < tolerance;
}

bool cl_TurnControl::IsWithinTolerance() const
{
    return IsAngleWithinTolerance(GetAngleToTarget(), m_AngleTolerance) &&
           IsPosWithinTolerance(m_PositionTarget, m_PositionTolerance);
}

bool cl_TurnControl::IsTurnRequired() const { return m_TurnType == TURNTYPE_WALK || !IsWithinTolerance(); }

float cl_TurnControl::GetRemainingTime() const
{
    if (!m_FirstAnimation && !m_SecondAnimation) {
        const float fadeOut = GetOwner() ? GetOwner()->GetAnimTreeFadeOutTime() : 0.0f;
        const float left = m_ExpectedDuration - m_Elapsed;
        return left > fadeOut ? left : fadeOut;
    }
    // A weight the puppet has not applied yet: the animation has not started to play.
    for (cl_PuppetAnimation* animation : {m_FirstAnimation, m_SecondAnimation})
        if (animation && animation->HasWeightChanged())
            return -1.0f;
    float remaining = 0.0f;
    for (cl_PuppetAnimation* animation : {m_FirstAnimation, m_SecondAnimation})
        if (animation && animation->IsActive())
            remaining = std::max(remaining, animation->GetDuration() - animation->GetTime());
    return remaining;
}

// ---- Reaching the target ----

void cl_TurnControl::Morph(float fraction)
{
    Ogre::SceneNode* node = GetNode();
    if (fraction == 0.0f || !node)
        return;
    if (!IsAngleWithinTolerance(GetAngleToTarget(), m_AngleTolerance)) {
        Ogre::Radian angle;
        Ogre::Vector3 axis;
        GetRotationToTarget().ToAngleAxis(angle, axis);
        float degrees = angle.valueDegrees();
        // Takes the short way round: 270 degrees becomes -90, so a fraction of 0.5 turns by -45.
        if (degrees > 180.0f)
            degrees -= 360.0f;
        node->rotate(axis, Ogre::Degree(fraction * degrees), Ogre::Node::TS_LOCAL);
    }
    if (!IsPosWithinTolerance(m_PositionTarget, m_PositionTolerance))
        node->translate((m_PositionTarget - node->getPosition()) * fraction, Ogre::Node::TS_WORLD);
}

void cl_TurnControl::ForceExactMatch()
{
    Ogre::SceneNode* node = GetNode();
    if (!node)
        return;
    // The move comes first because the rotation is measured from the node's position.
    if (!IsPosWithinTolerance(m_PositionTarget, m_PositionTolerance))
        node->translate(m_PositionTarget - node->getPosition(), Ogre::Node::TS_WORLD);
    if (!IsAngleWithinTolerance(GetAngleToTarget(), m_AngleTolerance))
        node->rotate(GetRotationToTarget(), Ogre::Node::TS_LOCAL);
}

bool cl_TurnControl::Finished(bool success)
{
    // The match has to run while the turn is still pending; without a pending turn the angle
    // counts as within tolerance and the rotation would be left out.
    ForceExactMatch();
    m_TurnPending = false;
    if (success)
        NotifySuccess();
    else
        NotifyCancelled();
    return false;
}

// ---- Starting turns ----

void cl_TurnControl::ClearAnimations()
{
    m_FirstAnimation = nullptr;
    m_SecondAnimation = nullptr;
}

// Only records the failure. The start methods run during activation or inside TurnTo, and the next
// OnUpdate of the active control reports the error and ends the turn.
void cl_TurnControl::Fail(const char* reason)
{
    LOG_ERROR("The turn control '%s' of '%s' cannot turn: %s", GetName().c_str(),
              GetOwner() ? GetOwner()->GetName().c_str() : "", reason);
    ClearAnimations();
    m_ExpectedDuration = 0.0f;
    m_Elapsed = 0.0f;
    m_TurnFailed = true;
}

void cl_TurnControl::StartStandTurn()
{
    m_TurnFailed = false;
    m_Elapsed = 0.0f;
    const float theta = GetAngleToTarget().valueDegrees();
    if (IsAngleWithinTolerance(Ogre::Degree(theta), m_NoAnimationAngle) &&
        IsPosWithinTolerance(m_PositionTarget, m_NoAnimationDistance)) {
        // Close enough: the morph alone does it.
        m_ExpectedDuration = kNoAnimationDuration;
        ClearAnimations();
        return;
    }
    // The neighbouring pair of stand turns that brackets the angle; past either end of the
    // list the nearest pair extrapolates.
    const auto stand = m_Turns.equal_range(TURNTYPE_STAND);
    // The search needs a pair; with fewer entries the second iterator would leave the stand turns.
    if (std::distance(stand.first, stand.second) < 2) {
        Fail("it needs at least two stand turns");
        return;
    }
    auto e1 = stand.first;
    auto e2 = std::next(e1);
    float d1 = 0.0f, d2 = 0.0f;
    // For turns at 0, 90 and 180 and an angle of 120, the first pair gives d1 = -120 and d2 = -30
    // and moves on; the second gives -30 and 60, which brackets the angle.
    for (;;) {
        d1 = e1->second.angle.valueDegrees() - theta;
        d2 = e2->second.angle.valueDegrees() - theta;
        if ((d1 <= 0.0f && 0.0f < d2) || std::next(e2) == stand.second)
            break;
        ++e1;
        ++e2;
    }
    cl_PuppetMainAnimation* a1 = GetAnimation(e1->second.animation);
    cl_PuppetMainAnimation* a2 = GetAnimation(e2->second.animation);
    // Two turns of one angle cannot be blended by angle: the first one plays alone.
    const bool blend = e2->second.angle > e1->second.angle;
    if (!a1 || (blend && !a2)) {
        Fail("a stand turn names no animation of the puppet");
        return;
    }
    if (blend) {
        m_FirstAnimation = a2;
        m_SecondAnimation = a1;
        // With blend set, d2 - d1 is above 0, so the divisions are defined. In the example above
        // the weights are 30 / 90 for the 180 turn and 60 / 90 for the 90 turn, and 60 + 60 gives
        // 120 again.
        SetWeight(a2, -d1 / (d2 - d1), kStandFade);
        SetWeight(a1, d2 / (d2 - d1), kStandFade);
        SetTime(a2, 0.0f);
        SetTime(a1, 0.0f);
    } else {
        m_FirstAnimation = a1;
        m_SecondAnimation = nullptr;
        SetWeight(a1, 1.0f, kStandFade);
        SetTime(a1, 0.0f);
    }
    SetRestoreFadeTime(kStandFade);
    NotifyStarted();
}

void cl_TurnControl::StartWalkTurn()
{
    m_TurnFailed = false;
    const float theta = GetAngleToTarget().valueDegrees();
    const auto walk = m_Turns.equal_range(TURNTYPE_WALK);
    if (walk.first == walk.second) {
        Fail("it has no walk turn");
        return;
    }
    // The nearest by whole degrees; the earlier entry wins a tie.
    auto chosen = walk.second;
    // Starting at 360 rules out turns 360 degrees or more away. Fractions do not count:
    // differences of 30.2 and 30.9 are a tie. The difference is not wrapped round, so at 350
    // degrees a turn of 0 is 350 away.
    float best = 360.0f;
    for (auto it = walk.first; it != walk.second; ++it) {
        const float diff = it->second.angle.valueDegrees() - theta;
        if (std::trunc(std::fabs(diff)) < std::trunc(std::fabs(best))) {
            best = diff;
            chosen = it;
        }
    }
    cl_PuppetMainAnimation* animation = chosen != walk.second ? GetAnimation(chosen->second.animation) : nullptr;
    if (!animation) {
        Fail(chosen == walk.second ? "no walk turn lies within a full turn of the angle"
                                   : "the walk turn names no animation of the puppet");
        return;
    }
    m_FirstAnimation = animation;
    m_SecondAnimation = nullptr;
    m_FinalFeetPosition = chosen->second.finalFeetPosition;
    m_ExpectedDuration = animation->GetDuration();
    m_Elapsed = 0.0f;
    SetRestoreFadeTime(-1.0f);
    // In tight places the morph does the turning, so the feet do not swing out.
    SetChangeFlags(animation, m_WalkMode != 0, true, true);
    SetWeight(animation, 1.0f, kWalkFadeIn);
    SetTime(animation, 0.0f);
    NotifyStarted();
}

void cl_TurnControl::Override()
{
    // The old animations are faded out while their pointers are still held; ClearAnimations then
    // keeps GetRemainingTime from measuring the old turn.
    if (m_FirstAnimation)
        SetWeight(m_FirstAnimation, 0.0f, kOverrideFade);
    if (m_SecondAnimation)
        SetWeight(m_SecondAnimation, 0.0f, kOverrideFade);
    ClearAnimations();
    m_TurnFailed = false;
    if (m_TurnType == TURNTYPE_WALK) {
        StartWalkTurn();
    } else if (!IsWithinTolerance()) {
        StartStandTurn();
    } else {
        // Nothing to play: the turn ends once the fades above have run out.
        m_ExpectedDuration = 0.0f;
        m_Elapsed = 0.0f;
    }
}

// ---- Life cycle ----

void cl_TurnControl::OnActivated(const ActivationRequest&)
{
    if (m_TurnType == TURNTYPE_WALK)
        StartWalkTurn();
    else
        StartStandTurn();
}

void cl_TurnControl::OnDeactivated() { ClearAnimations(); }

bool cl_TurnControl::OnUpdate(float dt)
{
    if (!IsActive()) {
        if (!m_TurnPending)
            return true;
        // A stand turn already within tolerance succeeds without asking for the channels.
        if (m_TurnType == TURNTYPE_STAND && IsWithinTolerance())
            return Finished(true);
        TryToActivate(PRIORITY, CHANNELS);
        return true;
    }
    if (m_TurnFailed) {
        m_TurnFailed = false;
        m_TurnPending = false;
        NotifyError();
        return false;
    }
    m_Elapsed += dt;
    const float remaining = GetRemainingTime();
    if (remaining != 0.0f) {
        // Each step closes dt / remaining of the gap, which makes an even movement: with dt 0.05,
        // remaining times of 0.2 and 0.15 close a quarter, then a third of the other three
        // quarters. A remaining time of -1 clamps to 0, and Morph does nothing.
        if (remaining < m_MorphDuration)
            Morph(Ogre::Math::Clamp(dt / remaining, 0.0f, 1.0f));
        return true;
    }
    if (m_FirstAnimation && m_FirstAnimation->HasEnded()) {
        // A stand turn that played alone was not fitted to the angle by blending, so the rest is
        // measured again and a further turn started; once angle and position are close enough, the
        // morph alone finishes it.
        if (m_TurnType == TURNTYPE_STAND && !m_SecondAnimation) {
            StartStandTurn();
            return true;
        }
        return Finished(true);
    }
    // Nothing is left to play, yet the first animation has not ended, so the turn waits; a
    // deactivation request then ends it as cancelled.
    if (m_FirstAnimation) {
        if (IsDeactivationRequested())
            return Finished(false);
        return true;
    }
    // No animation is held: the time for the morph and the fades has run out.
    return Finished(true);
}

// Clears the request and its progress; the loaded turns, tolerances and morph duration stay.
void cl_TurnControl::Reset()
{
    if (IsActive()) {
        if (m_FirstAnimation)
            SetWeight(m_FirstAnimation, 0.0f, 0.0f);
        if (m_SecondAnimation)
            SetWeight(m_SecondAnimation, 0.0f, 0.0f);
    }
    cl_PuppetControl::Reset();
    ClearAnimations();
    // A walk turn may have left this at -1.
    SetRestoreFadeTime(kStandFade);
    m_TurnPending = false;
    m_PositionTargetSet = false;
    m_TurnFailed = false;
    m_Elapsed = 0.0f;
    m_ExpectedDuration = 0.0f;
}
