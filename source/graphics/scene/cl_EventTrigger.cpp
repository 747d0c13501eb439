/*
 * Runs scripts in answer to named events. The base trigger reads its scripts from XML and looks
 * them up by event name in ExecuteScript, and the two derived triggers also read which events of a
 * puppet or a patch item they should listen to. A puppet is reached through a small adapter, so
 * the trigger only depends on the event source interface.
 */
#include "graphics/scene/cl_EventTrigger.h"
#include <tinyxml.h>
#include "common/ScriptSystem.h"
#include "graphics/scene/IPuppetEventSource.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {
// TinyXML gives null for an element without text; here that becomes an empty string.
std::string TextOf(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}
// A puppet as the trigger's event source.
class cl_PuppetSource : public IPuppetEventSource {
public:
    explicit cl_PuppetSource(cl_Puppet* puppet) : m_Puppet(puppet) {}
    virtual ~cl_PuppetSource() = default;
    void AddEventListener(IPuppetAnimationEventListener* listener, const std::string& event) override
    {
        m_Puppet->AddEventListener(listener, event);
    }
    void RemoveEventListener(IPuppetAnimationEventListener* listener, const std::string& event) override
    {
        m_Puppet->RemoveEventListener(listener, event);
    }

private:
    // Borrowed, so the puppet has to outlive this source.
    cl_Puppet* m_Puppet;
};

}  // namespace

cl_PuppetEventTrigger::cl_PuppetEventTrigger(cl_Puppet* puppet)
    : m_Puppet(nullptr), m_OwnSource(puppet ? new cl_PuppetSource(puppet) : nullptr)
{
    // Points to the object that m_OwnSource owns, or is null without a puppet; then no event is
    // ever subscribed.
    m_Puppet = m_OwnSource.get();
}

cl_PuppetEventTrigger::~cl_PuppetEventTrigger()
{
    // Leaves no pointer to this trigger behind in the puppet, which must still exist at this
    // point.
    if (m_Puppet)
        for (const std::string& event : m_Subscribed)
            m_Puppet->RemoveEventListener(this, event);
}

void cl_EventTrigger::FromXml(TiXmlElement* element)
{
    for (TiXmlElement* script = element ? element->FirstChildElement("script") : nullptr; script;
         script = script->NextSiblingElement("script")) {
        const char* event = script->Attribute("event");
        // A script without an event attribute is passed on with an empty event name.
        AddScript(event ? event : "", TextOf(script));
    }
}

// An event that has no script is ignored.
void cl_EventTrigger::ExecuteScript(const std::string& event)
{
    const auto it = m_Scripts.find(event);
    if (it == m_Scripts.end())
        return;
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(it->second);
}

void cl_PuppetEventTrigger::FromXml(TiXmlElement* element)
{
    cl_EventTrigger::FromXml(element);
    for (TiXmlElement* event = element ? element->FirstChildElement("puppetevent") : nullptr; event;
         event = event->NextSiblingElement("puppetevent"))
        AddPuppetAnimationListener(TextOf(event));
}

void cl_PuppetEventTrigger::AddPuppetAnimationListener(const std::string& event)
{
    // The insertion fails for a name that is already there, so each event is subscribed once.
    if (m_Puppet && m_Subscribed.insert(event).second)
        m_Puppet->AddEventListener(this, event);
}

void cl_PuppetEventTrigger::RemovePuppetAnimationListener(const std::string& event)
{
    if (m_Puppet)
        m_Puppet->RemoveEventListener(this, event);
    // Once forgotten, the event can be added again, and the destructor does not remove it a second
    // time.
    m_Subscribed.erase(event);
}

void cl_PatchEventTrigger::FromXml(TiXmlElement* element)
{
    cl_EventTrigger::FromXml(element);
    for (TiXmlElement* event = element ? element->FirstChildElement("patchevent") : nullptr; event;
         event = event->NextSiblingElement("patchevent"))
        AddPatchAnimationListener(TextOf(event));
}

// Unlike the puppet trigger, this one keeps no list, so a repeated name is passed on again.
void cl_PatchEventTrigger::AddPatchAnimationListener(const std::string& animationAndEvent)
{
    if (m_PatchItem)
        m_PatchItem->AddEventListener(this, animationAndEvent);
}

void cl_PatchEventTrigger::RemovePatchAnimationListener(const std::string& animationAndEvent)
{
    if (m_PatchItem)
        m_PatchItem->RemoveEventListener(this, animationAndEvent);
}
