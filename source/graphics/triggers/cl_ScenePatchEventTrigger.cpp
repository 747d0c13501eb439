/*
 * Pulses the trigger when the time position of a visible animated patch passes one of the listed
 * times, forwards or backwards. It compares the position at this update with the one before.
 */
#include "graphics/triggers/cl_ScenePatchEventTrigger.h"
#include <OgreStringConverter.h>
#include <tinyxml.h>
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/TriggerXml.h"

bool cl_ScenePatchEventTrigger::LoadFromXml(TiXmlElement* element)
{
    if (element && element->FirstChildElement("patch"))
        m_Patch = TriggerXml::ChildText(element, "patch");
    for (TiXmlElement* time = element ? element->FirstChildElement("time") : nullptr; time;
         time = time->NextSiblingElement("time")) {
        const char* text = time->GetText();
        m_Times.push_back(Ogre::StringConverter::parseReal(text ? text : "", 0.0f));
    }
    return cl_ScriptTrigger::LoadFromXml(element);
}

void cl_ScenePatchEventTrigger::Update(float)
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    cl_Patch* patch = scene ? scene->GetPatchByName(m_Patch) : nullptr;
    cl_AnimatedPatch* animated = patch && patch->IsVisible() ? dynamic_cast<cl_AnimatedPatch*>(patch) : nullptr;
    if (!animated) {
        // A negative time means no earlier sample, so a patch that comes back can fire from its
        // second update on.
        m_LastTime = -1.0f;
        return;
    }
    const float now = animated->GetTimePosition();
    const float speed = animated->GetAnimationSpeed();
    const float last = m_LastTime;
    m_LastTime = now;
    if (last < 0.0f)
        return;
    for (const float at : m_Times) {
        // The earlier end counts and the later one does not, so a time on the border of two steps
        // fires once: going from 1.0 to 1.5, 1.0 fires and 1.5 waits for the next step.
        const bool forward = speed > 0.0f && last <= at && at < now;
        const bool backward = speed < 0.0f && now < at && at <= last;
        if (forward || backward)
            Pulse();
    }
}
