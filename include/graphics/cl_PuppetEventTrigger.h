#pragma once
#include <map>
#include <set>
#include <string>
#include "graphics/puppet/IPuppetAnimationEventListener.h"

class TiXmlElement;
class cl_Puppet;

// Runs a script when the puppet reports an animation event of a given name.
class cl_PuppetEventTrigger : public IPuppetAnimationEventListener {
public:
    explicit cl_PuppetEventTrigger(cl_Puppet* puppet);
    ~cl_PuppetEventTrigger() override;
    cl_PuppetEventTrigger(const cl_PuppetEventTrigger&) = delete;
    cl_PuppetEventTrigger& operator=(const cl_PuppetEventTrigger&) = delete;

    // "script" children (attribute "event", text the script), then "puppetevent" children
    // (text: an event to listen to).
    bool FromXml(TiXmlElement* trigger);
    void NotifyPuppetAnimationEvent(const std::string& event) override;

private:
    cl_Puppet* m_Puppet;
    std::map<std::string, std::string> m_Scripts;
    std::set<std::string> m_Subscribed;
};
