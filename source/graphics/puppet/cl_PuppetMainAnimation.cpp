/*
 * Plays the puppet's own skeletal animation, tells listeners about timed events and turns the
 * movement of the root track into movement of the puppet. Each step from the base class first
 * checks which events lie in its time span. It then compares the root transform with the one
 * remembered from the step before, and adds the weighted difference to the puppet. Jumps in time
 * go through SetTime, which renews the remembered transform so that they cause no movement.
 */
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreEntity.h>
#include <OgreKeyFrame.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"

cl_PuppetMainAnimation::cl_PuppetMainAnimation(cl_Puppet* puppet, cl_PuppetAnimWeight* node)
    : cl_PuppetAnimation(puppet, node)
{
}

bool cl_PuppetMainAnimation::FromXml(TiXmlElement* element)
{
    // Events are read even if the animation was not found, so the result tells only whether the
    // animation could be set.
    const bool ok = cl_PuppetAnimation::FromXml(element);
    if (!element)
        return ok;
    for (TiXmlElement* e = element->FirstChildElement("event"); e; e = e->NextSiblingElement("event")) {
        const char* name = e->GetText();
        if (!name)
            break;
        float time = 0.0f;
        ReadFiniteAttribute(e, "time", time);
        AddEvent(name, time);
    }
    return ok;
}

bool cl_PuppetMainAnimation::SetAnimation(const std::string& name)
{
    // Cleared first, so that a failed lookup leaves neither the old state nor a track of the old
    // animation.
    m_State = nullptr;
    m_TrackResolved = false;
    m_SkeletonAnimation = nullptr;
    m_RootTrack = nullptr;
    Ogre::Entity* entity = m_Puppet ? m_Puppet->GetFirstSubMeshEntity() : nullptr;
    Ogre::AnimationStateSet* states = entity ? entity->getAllAnimationStates() : nullptr;
    if (!states || !states->hasAnimationState(name)) {
        LOG_WARNING("Could not retrieve main animation '%s'!", name.c_str());
        return false;
    }
    m_State = states->getAnimationState(name);
    SetTime(0.0f);
    // Loops are run by AdvanceInfinite. With looping off in Ogre, the state stops at its end
    // instead of wrapping unseen by events and root movement.
    m_State->setLoop(false);
    return true;
}

void cl_PuppetMainAnimation::SetTime(float t)
{
    MoveState(t);
    SetAnimResults();
}

void cl_PuppetMainAnimation::Activate()
{
    // Same condition as in the base method, so the event comes only on a real change. It is sent
    // before the state is enabled.
    if (!m_Active && m_State)
        NotifyEvent("activated");
    cl_PuppetAnimation::Activate();
}

void cl_PuppetMainAnimation::Deactivate()
{
    if (m_Active)
        NotifyEvent("deactivated");
    cl_PuppetAnimation::Deactivate();
}

void cl_PuppetMainAnimation::OnAnimationStep(float from, float to)
{
    // Events count only while this animation dominates the blend; at exactly 0.5 they are not
    // sent. The root movement is applied at any weight.
    if (m_Node->GetNormalizedGlobalWeight() > 0.5f)
        CheckEvents(from, to);
    ApplyChange();
}

void cl_PuppetMainAnimation::CheckEvents(float from, float to)
{
    if (m_Events.empty())
        return;
    // An event at the very end belongs to the step that reaches the end, so a one-shot
    // tells it once, and a loop once per pass.
    const float length = GetDuration();
    // Collected first, because a listener may add or remove events, which would disturb a loop
    // over m_Events.
    std::vector<std::string> due;
    for (const auto& e : m_Events) {
        const float t = e.second;
        // The start belongs to the step and the end does not: an event at 1.0 is skipped from 0.5
        // to 1.0 and sent from 1.0 to 1.5. This way adjoining steps do not send it twice.
        if ((from <= t && t < to) || (t == length && to == length && from < to))
            due.push_back(e.first);
    }
    for (const std::string& name : due)
        NotifyEvent(name);
}

// Listeners registered for this name come first; the puppet then hears of the event whether or not
// there were any.
void cl_PuppetMainAnimation::NotifyEvent(const std::string& name)
{
    const auto it = m_Listeners.find(name);
    if (it != m_Listeners.end())
        it->second.Notify([&](IPuppetAnimationEventListener* l) { l->NotifyPuppetAnimationEvent(name); });
    if (m_Puppet)
        m_Puppet->PuppetAnimationEvent(this, name);
}

void cl_PuppetMainAnimation::AddEvent(const std::string& name, float time)
{
    m_Events.insert({name, time});
}

void cl_PuppetMainAnimation::RemoveEvent(const std::string& name)
{
    m_Events.erase(name);
}

void cl_PuppetMainAnimation::AddEventListener(IPuppetAnimationEventListener* listener, const std::string& event)
{
    m_Listeners[event].AddOnce(listener);
}

void cl_PuppetMainAnimation::RemoveEventListener(IPuppetAnimationEventListener* listener, const std::string& event)
{
    const auto it = m_Listeners.find(event);
    if (it != m_Listeners.end())
        it->second.Remove(listener);
}

void cl_PuppetMainAnimation::RemoveEventListener(IPuppetAnimationEventListener* listener)
{
    for (auto& l : m_Listeners)
        l.second.Remove(listener);
}

void cl_PuppetMainAnimation::SetChangeFlags(bool rotation, bool scale, bool translation)
{
    m_ApplyRotation = rotation;
    m_ApplyScale = scale;
    m_ApplyTranslation = translation;
}

void cl_PuppetMainAnimation::InitAnimResults()
{
    m_LastTranslation = Ogre::Vector3::ZERO;
    m_LastRotation = Ogre::Quaternion::IDENTITY;
    m_LastScale = Ogre::Vector3::UNIT_SCALE;
}

// Looks the track up once and keeps the result, even a null one, until the puppet's skeleton
// revision changes; the old pointers are not used after that.
Ogre::NodeAnimationTrack* cl_PuppetMainAnimation::GetRootTrack()
{
    if (m_Puppet && m_TrackRevision != m_Puppet->GetSkeletonRevision())
        m_TrackResolved = false;
    if (!m_TrackResolved && m_State && m_Puppet) {
        m_TrackRevision = m_Puppet->GetSkeletonRevision();
        m_SkeletonAnimation = m_Puppet->GetSkeletonAnimation(m_State->getAnimationName());
        m_RootTrack = m_SkeletonAnimation ? m_Puppet->GetSceneNodeTrack(m_SkeletonAnimation) : nullptr;
        m_TrackResolved = true;
    }
    return m_RootTrack;
}

bool cl_PuppetMainAnimation::GetSceneNodeTransforms(Ogre::TransformKeyFrame& keyFrame)
{
    if (!m_State)
        return false;
    Ogre::NodeAnimationTrack* track = GetRootTrack();
    if (!track)
        return false;
    // A track is found only through m_SkeletonAnimation, so that pointer is valid here.
    track->getInterpolatedKeyFrame(m_SkeletonAnimation->_getTimeIndex(m_State->getTimePosition()), &keyFrame);
    return true;
}

// Remembers the root transform at the current position as the start for the next difference.
// Without a track, neutral values are used.
void cl_PuppetMainAnimation::SetAnimResults()
{
    Ogre::TransformKeyFrame keyFrame(nullptr, 0.0f);
    if (GetSceneNodeTransforms(keyFrame)) {
        m_LastTranslation = keyFrame.getTranslate();
        m_LastRotation = keyFrame.getRotation();
        m_LastScale = keyFrame.getScale();
    } else {
        InitAnimResults();
    }
}

// Adds the root's change since the last step, scaled by the weight that Update has just set. A
// state exists only if a puppet supplied it, so m_Puppet needs no check.
void cl_PuppetMainAnimation::ApplyChange()
{
    Ogre::TransformKeyFrame keyFrame(nullptr, 0.0f);
    if (!GetSceneNodeTransforms(keyFrame)) {
        InitAnimResults();
        return;
    }
    const float w = m_State->getWeight();
    // Taken before m_LastRotation is overwritten; translation and rotation both need the old one.
    const Ogre::Quaternion lastInverse = m_LastRotation.Inverse();
    const Ogre::Vector3& t = keyFrame.getTranslate();
    // The difference is turned into the root's previous orientation. Without rotation, a move from
    // x 2 to x 3 at weight 0.5 adds 0.5.
    if (m_ApplyTranslation)
        m_Puppet->AddTranslation(w * (lastInverse * (t - m_LastTranslation)));
    // Updated even when the flag is off, as are rotation and scale, so that switching a flag on
    // later does not apply all the missed movement at once.
    m_LastTranslation = t;
    const Ogre::Quaternion& r = keyFrame.getRotation();
    // The weight picks a point between no rotation and the full change, along the shorter way.
    if (m_ApplyRotation)
        m_Puppet->AddRotation(Ogre::Quaternion::Slerp(w, Ogre::Quaternion::IDENTITY, lastInverse * r, true));
    m_LastRotation = r;
    const Ogre::Vector3& s = keyFrame.getScale();
    // Scale changes are added, not multiplied: from 1.0 to 1.2 at weight 0.5 adds 0.1.
    if (m_ApplyScale)
        m_Puppet->AddScale(w * (s - m_LastScale));
    m_LastScale = s;
}
