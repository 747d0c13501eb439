/*
 * Plays one Ogre animation state according to the weight of its node. Update turns the state on
 * while the normalized weight is above 0, hands it that weight and moves it forward, and turns it
 * off otherwise. Each step is reported through OnAnimationStep with its start and end time, and a
 * loop that wraps is split into two steps there. MoveState only shifts the position, while SetTime
 * is the jump that a derived class can extend.
 */
#include "graphics/puppet/cl_PuppetAnimation.h"
#include <OgreAnimationState.h>
#include <tinyxml.h>
#include "graphics/puppet/cl_PuppetAnimWeight.h"

cl_PuppetAnimation::cl_PuppetAnimation(cl_Puppet* puppet, cl_PuppetAnimWeight* node) : m_Puppet(puppet), m_Node(node) {}

bool cl_PuppetAnimation::FromXml(TiXmlElement* element)
{
    if (!element)
        return false;
    const char* loop = element->Attribute("loop");
    // Set before SetAnimation, so it takes effect even if the name is missing or unknown.
    SetLooping(loop && std::string(loop) == "true");
    const char* name = element->Attribute("name");
    return name && SetAnimation(name);
}

void cl_PuppetAnimation::CurrentStateToXml(TiXmlElement* element)
{
    if (!m_State || !element)
        return;
    element->SetAttribute("name", m_State->getAnimationName());
    element->SetDoubleAttribute("duration", m_State->getLength());
    if (m_Looping)
        element->SetAttribute("looping", "true");
    if (m_Active)
        element->SetDoubleAttribute("time", m_State->getTimePosition());
}

void cl_PuppetAnimation::Update(float dt)
{
    if (!m_State) {
        m_WeightChanged = false;
        return;
    }
    const float w = m_Node->GetNormalizedGlobalWeight();
    if (w > 0.0f) {
        // Comes before the step, because activation may move the state to a synced time.
        Activate();
        m_State->setWeight(w);
        // With a step of 0 the weight and the activation still apply, but no step is reported.
        if (dt > 0.0f) {
            if (m_Looping) {
                AdvanceInfinite(dt);
            } else {
                const float t0 = m_State->getTimePosition();
                m_State->addTime(dt);
                OnAnimationStep(t0, m_State->getTimePosition());
            }
        }
    } else {
        // Also for a weight that is not a number.
        Deactivate();
    }
    m_WeightChanged = false;
}

void cl_PuppetAnimation::MoveState(float t)
{
    if (m_State)
        m_State->setTimePosition(t);
}

void cl_PuppetAnimation::SetTime(float t)
{
    MoveState(t);
}

// Under a synced parent the time of the whole group is used, otherwise the node's own. A result of
// -1 means there is nothing to join, and the state goes on from where it stood.
float cl_PuppetAnimation::GetStartTime() const
{
    cl_PuppetAnimWeight* parent = m_Node->GetParent();
    if (parent && parent->IsSynced())
        return parent->GetSyncedTime();
    return m_Node->GetOwnSyncedTime();
}

void cl_PuppetAnimation::Activate()
{
    if (m_Active || !m_State)
        return;
    m_StopRequested = false;
    m_State->setEnabled(true);
    const float t = GetStartTime();
    if (t != -1.0f)
        SetTime(t);
    m_Active = true;
}

// The position is kept, so a later activation without a synced time resumes there.
void cl_PuppetAnimation::Deactivate()
{
    if (!m_Active)
        return;
    if (m_State)
        m_State->setEnabled(false);
    m_Active = false;
}

void cl_PuppetAnimation::AdvanceInfinite(float dt)
{
    if (!m_State)
        return;
    const float t0 = m_State->getTimePosition();
    const float length = m_State->getLength();
    const float overflow = t0 + dt - length;
    // Length 2.0, position 1.9 and step 0.3 give an overflow of 0.2, reported as 1.9 to 2.0 and
    // then 0 to 0.2.
    if (overflow >= 0.0f) {
        MoveState(length);
        OnAnimationStep(t0, length);
        // A stopped loop rests on its last frame. Further updates come back here with a step from
        // length to length.
        if (m_StopRequested)
            return;
        // SetTime rather than MoveState, since cl_PuppetMainAnimation then takes its root
        // transform afresh at the start and does not apply the jump back as movement.
        SetTime(0.0f);
        // A step longer than the whole animation wraps once and clamps.
        MoveState(overflow);
        OnAnimationStep(0.0f, m_State->getTimePosition());
    } else {
        MoveState(t0 + dt);
        OnAnimationStep(t0, m_State->getTimePosition());
    }
}

float cl_PuppetAnimation::GetTime() const
{
    return m_State ? m_State->getTimePosition() : -1.0f;
}

float cl_PuppetAnimation::GetDuration() const
{
    return m_State ? m_State->getLength() : -1.0f;
}

float cl_PuppetAnimation::GetPlaybackRatio() const
{
    if (!m_State)
        return -1.0f;
    const float length = m_State->getLength();
    // An animation without length counts as fully played, which also avoids a division by 0.
    return length > 0.0f ? m_State->getTimePosition() / length : 1.0f;
}

bool cl_PuppetAnimation::HasEnded() const
{
    // A node at weight 0 counts as ended unless it is fading in. This comes before the speed
    // check, so a frozen node without weight has ended too, while a frozen visible one has not.
    if (m_Node->GetWeight() == 0.0f && !(m_Node->IsFading() && m_Node->GetFadeTarget() != 0.0f))
        return true;
    if (m_Node->GetSpeed() == 0.0f)
        return false;
    if (!m_State)
        return true;
    return m_State->hasEnded();
}
