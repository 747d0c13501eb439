#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include "graphics/scene/IPatchAnimationEventListener.h"
#include "graphics/scene/IPuppetEventSource.h"
#include "graphics/puppet/IPuppetAnimationEventListener.h"

class TiXmlElement;
class IPuppetEventSource;
class cl_PatchItem;
class cl_Puppet;

// Lua scripts run when named animation events fire, filled from a "trigger" element.
class cl_EventTrigger {
public:
    virtual ~cl_EventTrigger() = default;
    // Reads every "script" child ("event" attribute, text).
    virtual void FromXml(TiXmlElement* element);

    void AddScript(const std::string& event, const std::string& script) { m_Scripts[event] = script; }
    void RemoveScript(const std::string& event) { m_Scripts.erase(event); }
    void ExecuteScript(const std::string& event);
    bool HasScript(const std::string& event) const { return m_Scripts.count(event) != 0; }

private:
    std::map<std::string, std::string> m_Scripts;
};

// Listens to a puppet's animation events ("puppetevent" children).
class cl_PuppetEventTrigger : public cl_EventTrigger, public IPuppetAnimationEventListener {
public:
    explicit cl_PuppetEventTrigger(IPuppetEventSource* puppet) : m_Puppet(puppet) {}
    explicit cl_PuppetEventTrigger(cl_Puppet* puppet);
    ~cl_PuppetEventTrigger() override;
    void FromXml(TiXmlElement* element) override;
    void AddPuppetAnimationListener(const std::string& event);
    void RemovePuppetAnimationListener(const std::string& event);
    void NotifyPuppetAnimationEvent(const std::string& event) override { ExecuteScript(event); }

private:
    IPuppetEventSource* m_Puppet;
    std::unique_ptr<IPuppetEventSource> m_OwnSource;  // wraps a cl_Puppet
    // Unsubscribed on destruction: a shared puppet outlives the trigger of one of its objects.
    std::set<std::string> m_Subscribed;
};

// Listens to a patch item's timed events ("patchevent" children: animation#event).
class cl_PatchEventTrigger : public cl_EventTrigger, public IPatchAnimationEventListener {
public:
    explicit cl_PatchEventTrigger(cl_PatchItem* item) : m_PatchItem(item) {}
    void FromXml(TiXmlElement* element) override;
    void AddPatchAnimationListener(const std::string& animationAndEvent);
    void RemovePatchAnimationListener(const std::string& animationAndEvent);
    void NotifyPatchAnimationEvent(const std::string& event) override { ExecuteScript(event); }

private:
    cl_PatchItem* m_PatchItem;
};
