/*
 * Triggers when the avatar comes near a point and releases when it goes away, with two ranges so
 * that small movements at the edge need not flip the state. The point is given by coordinates or
 * follows a named scene node.
 */
#include "graphics/triggers/cl_ProximityTrigger.h"
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "common/Logger.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/TriggerXml.h"

bool cl_ProximityTrigger::LoadFromXml(TiXmlElement* element)
{
    if (TiXmlElement* range = element ? element->FirstChildElement("range") : nullptr) {
        TriggerXml::ReadFloat(range, "activate", m_ActivateRange);
        TriggerXml::ReadFloat(range, "deactivate", m_DeactivateRange);
    }
    // The deactivate range must not be the smaller one, or a distance between the two would switch
    // the trigger on and off on alternate updates.
    if (m_DeactivateRange < m_ActivateRange) {
        LOG_ERROR("Proximity trigger '%s': deactivate range %g is below activate range %g; using %g for both.",
                  TriggerXml::NameOf(element), m_DeactivateRange, m_ActivateRange, m_ActivateRange);
        m_DeactivateRange = m_ActivateRange;
    }
    if (TiXmlElement* position = element ? element->FirstChildElement("position") : nullptr) {
        TriggerXml::ReadFloat(position, "x", m_Position.x);
        TriggerXml::ReadFloat(position, "y", m_Position.y);
        TriggerXml::ReadFloat(position, "z", m_Position.z);
        // Text inside the position element names a node; the coordinates then hold until that node
        // is found.
        if (TiXmlNode* first = position->FirstChild())
            if (TiXmlText* text = first->ToText())
                m_PositionNode = text->ValueStr();
    }
    return cl_ScriptTrigger::LoadFromXml(element);
}

void cl_ProximityTrigger::Update(float)
{
    IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
    cl_Character* avatar = components ? components->GetAvatar() : nullptr;
    Ogre::SceneNode* avatarNode = avatar ? avatar->GetSceneNode() : nullptr;
    // Without an avatar the state stays as it was.
    if (!avatarNode)
        return;
    // World positions on both sides: the avatar's node may hang below another node.
    const Ogre::Vector3 at = avatarNode->_getDerivedPosition();
    if (!m_PositionNode.empty()) {
        cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
        cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
        // If the node cannot be found, its last known position remains in use.
        if (Ogre::SceneNode* node = scene ? scene->GetSceneNode(m_PositionNode) : nullptr)
            m_Position = node->_getDerivedPosition();
    }
    // With ranges 5 and 8, a distance of 5 triggers, 7 changes nothing either way and 8 releases.
    const float distance = m_Position.distance(at);
    if (IsTriggered()) {
        if (distance >= m_DeactivateRange)
            SetTriggered(false);
    } else if (distance <= m_ActivateRange) {
        SetTriggered(true);
    }
}
