/*
 * Runs a script when a puppet reports a named event. FromXml maps event names to script text and
 * subscribes to the events listed as "puppetevent"; a notification looks its name up in that map,
 * and an event without a script is ignored. The puppet has to outlive this object, because the
 * destructor calls it to remove each subscription.
 */
#include "graphics/cl_PuppetEventTrigger.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "graphics/puppet/cl_Puppet.h"

cl_PuppetEventTrigger::cl_PuppetEventTrigger(cl_Puppet* puppet) : m_Puppet(puppet) {}

cl_PuppetEventTrigger::~cl_PuppetEventTrigger()
{
    if (m_Puppet)
        for (const std::string& event : m_Subscribed)
            m_Puppet->RemoveEventListener(this, event);
}

bool cl_PuppetEventTrigger::FromXml(TiXmlElement* trigger)
{
    if (!trigger)
        return false;
    for (TiXmlElement* s = trigger->FirstChildElement("script"); s; s = s->NextSiblingElement("script")) {
        const char* event = s->Attribute("event");
        if (event)
            m_Scripts[event] = s->GetText() ? s->GetText() : "";
    }
    for (TiXmlElement* e = trigger->FirstChildElement("puppetevent"); e; e = e->NextSiblingElement("puppetevent")) {
        const char* event = e->GetText();
        // m_Subscribed keeps a repeated name, or a second FromXml call, from adding the listener
        // twice.
        if (!event || !m_Puppet || m_Subscribed.count(event))
            continue;
        m_Puppet->AddEventListener(this, event);
        m_Subscribed.insert(event);
    }
    return true;
}

void cl_PuppetEventTrigger::NotifyPuppetAnimationEvent(const std::string& event)
{
    auto it = m_Scripts.find(event);
    if (it == m_Scripts.end())
        return;
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    if (!scripts) {
        LOG_ERROR("No script system to run the script of the puppet event '%s'.", event.c_str());
        return;
    }
    scripts->ExecuteString(it->second);
}
