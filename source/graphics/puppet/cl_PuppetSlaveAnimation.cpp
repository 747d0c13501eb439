/*
 * Plays an animation on one of the puppet's slave objects and hangs that object's scene node under
 * a chosen target while the animation is inside its show window. cl_Puppet::Update detaches all
 * slave objects before it runs the tree, so UpdatePlacing has to attach the node again in each
 * frame. A fixed time of 0 or more pins the animation: Update and SetTime then use that time and
 * ignore the one they are given.
 */
#include "graphics/puppet/cl_PuppetSlaveAnimation.h"
#include <OgreAnimationState.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_Puppet.h"

cl_PuppetSlaveAnimation::cl_PuppetSlaveAnimation(cl_Puppet* puppet, cl_PuppetAnimWeight* node, const std::string& slaveId)
    : cl_PuppetAnimation(puppet, node), m_SlaveId(slaveId)
{
}

bool cl_PuppetSlaveAnimation::FromXml(TiXmlElement* element)
{
    if (!element)
        return false;
    if (const char* position = element->Attribute("position"))
        m_Position = position;
    const char* store = element->Attribute("storestartpos");
    // Only the exact text 'true' switches this on; a missing attribute switches it off.
    m_StoreStartPosition = store && std::string(store) == "true";
    ReadFiniteAttribute(element, "fixedtime", m_FixedTime);
    ReadFiniteAttribute(element, "show", m_ShowTime);
    ReadFiniteAttribute(element, "hide", m_HideTime);
    return cl_PuppetAnimation::FromXml(element);
}

bool cl_PuppetSlaveAnimation::SetAnimation(const std::string& name)
{
    m_State = m_Puppet ? m_Puppet->GetAnimationState(m_SlaveId, name) : nullptr;
    if (!m_State) {
        LOG_WARNING("Could not retrieve slave animation '%s'!", name.c_str());
        return false;
    }
    SetTime(0.0f);
    m_State->setLoop(false);
    return true;
}

void cl_PuppetSlaveAnimation::Update(float dt)
{
    if (!m_State)
        return;
    if (m_FixedTime >= 0.0f) {
        MoveState(m_FixedTime);
        cl_PuppetAnimation::Update(0.0f);
        UpdatePlacing(m_FixedTime);
    } else {
        cl_PuppetAnimation::Update(dt);
        UpdatePlacing(m_State->getTimePosition());
    }
}

void cl_PuppetSlaveAnimation::SetTime(float t)
{
    if (m_FixedTime >= 0.0f) {
        MoveState(m_FixedTime);
        t = m_FixedTime;
    } else {
        MoveState(t);
    }
    UpdatePlacing(t);
}

void cl_PuppetSlaveAnimation::Activate()
{
    // Copied only on the change from inactive to active, so a repeated call does not move an
    // object that is already placed.
    if (!m_Active && m_State && m_StoreStartPosition && m_Puppet) {
        const st_SlaveObject* slave = m_Puppet->FindSlaveObject(m_SlaveId);
        Ogre::SceneNode* target = m_Puppet->ResolveSlaveObjectPosition(m_SlaveId, "avatar");
        if (slave && slave->node && target) {
            slave->node->setPosition(target->_getDerivedPosition());
            slave->node->setOrientation(target->_getDerivedOrientation());
        }
    }
    cl_PuppetAnimation::Activate();
}

void cl_PuppetSlaveAnimation::UpdatePlacing(float time)
{
    const st_SlaveObject* slave = m_Puppet ? m_Puppet->FindSlaveObject(m_SlaveId) : nullptr;
    // The window includes its start and excludes its end: with show 0.5 and hide 2.0 the node
    // hangs from 0.5 until just before 2.0. A negative hide time leaves the window open.
    if (!slave || !slave->node || !m_Active || time < m_ShowTime || (m_HideTime >= 0.0f && time >= m_HideTime))
        return;
    Ogre::SceneNode* node = slave->node;
    Ogre::SceneNode* target =
        m_Position == "stored" ? m_Puppet->GetSceneRootNode() : m_Puppet->ResolveSlaveObjectPosition(m_SlaveId, m_Position);
    if (target && node->getParent() == target)
        return;
    // OGRE refuses a child that still has a parent. With no target the node stays detached.
    if (node->getParent())
        node->getParent()->removeChild(node);
    if (target)
        target->addChild(node);
}
