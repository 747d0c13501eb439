/*
 * Fires the trigger's scripts when a puppet or a patch item reports one of the listed animation
 * events. Names and events come from XML; updates then look for the named targets until they exist
 * and register there. Since a target can vanish before the trigger does, the trigger also listens
 * for its removal, drops its pointers and binds again on a later update.
 */
#include "graphics/triggers/cl_AnimationEventTrigger.h"
#include <tinyxml.h>
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/triggers/TriggerXml.h"

cl_AnimationEventTrigger::~cl_AnimationEventTrigger()
{
    UnbindSceneObject();
    UnbindPatchItem();
}

bool cl_AnimationEventTrigger::LoadFromXml(TiXmlElement* element)
{
    if (element && element->FirstChildElement("sceneobject"))
        m_SceneObjectName = TriggerXml::ChildText(element, "sceneobject");
    if (element && element->FirstChildElement("patchitem"))
        m_PatchItemName = TriggerXml::ChildText(element, "patchitem");
    for (TiXmlElement* event = element ? element->FirstChildElement("event") : nullptr; event;
         event = event->NextSiblingElement("event")) {
        const char* text = event->GetText();
        AddEvent(text ? text : "");
    }
    // The base class may trigger at once and run a script, so names and events are in place first.
    return cl_ScriptTrigger::LoadFromXml(element);
}

void cl_AnimationEventTrigger::Update(float)
{
    if (!IsRetired())
        Bind();
}

// The base is retired first, so an event that arrives while unbinding cannot fire, and Update no
// longer binds.
void cl_AnimationEventTrigger::Retire()
{
    cl_ScriptTrigger::Retire();
    UnbindSceneObject();
    UnbindPatchItem();
}

// A target already held is skipped, so repeated calls do not register twice. The two targets bind
// separately, as one may appear long before the other. An object without a puppet counts as bound
// and is not asked for one again.
void cl_AnimationEventTrigger::Bind()
{
    if (!m_SceneObject && !m_SceneObjectName.empty()) {
        m_SceneObject = cl_SceneObjectManager::GetSceneObject(m_SceneObjectName);
        if (m_SceneObject) {
            m_SceneObject->AddRemovalListener(this);
            m_Puppet = m_SceneObject->GetPuppet();
            if (m_Puppet)
                for (const std::string& event : m_Events)
                    m_Puppet->AddEventListener(this, event);
        }
    }
    if (!m_PatchItem && !m_PatchItemName.empty()) {
        cl_ItemManager* items = cl_ItemManager::GetSingleton();
        m_PatchItem = items ? items->GetPatchItem(m_PatchItemName) : nullptr;
        if (m_PatchItem) {
            m_PatchItem->AddRemovalListener(this);
            for (const std::string& event : m_Events)
                m_PatchItem->AddEventListener(this, event);
        }
    }
}

// Registers at once with targets already bound; the stored copy serves later binds and the
// matching removal.
void cl_AnimationEventTrigger::AddEvent(const std::string& event)
{
    if (m_Puppet)
        m_Puppet->AddEventListener(this, event);
    if (m_PatchItem)
        m_PatchItem->AddEventListener(this, event);
    m_Events.push_back(event);
}

void cl_AnimationEventTrigger::NotifyPuppetAnimationEvent(const std::string&)
{
    Pulse();
}

void cl_AnimationEventTrigger::NotifyPatchAnimationEvent(const std::string&)
{
    Pulse();
}

// Walks the same event list as the registration did, before the pointers are cleared. With null
// pointers it does nothing, so the destructor can repeat it after Retire.
void cl_AnimationEventTrigger::UnbindSceneObject()
{
    if (m_Puppet)
        for (const std::string& event : m_Events)
            m_Puppet->RemoveEventListener(this, event);
    if (m_SceneObject)
        m_SceneObject->RemoveRemovalListener(this);
    m_Puppet = nullptr;
    m_SceneObject = nullptr;
}

void cl_AnimationEventTrigger::UnbindPatchItem()
{
    if (m_PatchItem) {
        for (const std::string& event : m_Events)
            m_PatchItem->RemoveEventListener(this, event);
        m_PatchItem->RemoveRemovalListener(this);
    }
    m_PatchItem = nullptr;
}

// The object is still whole here, its puppet too: take the registrations back. The next
// update binds again to whatever then has the id.
void cl_AnimationEventTrigger::NotifyRemoved(cl_SceneObject* object)
{
    // A notice about another object must not drop the current binding.
    if (object == m_SceneObject)
        UnbindSceneObject();
}

void cl_AnimationEventTrigger::NotifyRemoved(cl_PatchItem* item)
{
    if (item == m_PatchItem)
        UnbindPatchItem();
}
