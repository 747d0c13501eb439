#pragma once
#include <string>

class IPuppetAnimationEventListener;

// What an event trigger needs of a puppet: subscribing to its animations' named events.
class IPuppetEventSource {
public:
    virtual ~IPuppetEventSource() = default;
    virtual void AddEventListener(IPuppetAnimationEventListener* listener, const std::string& event) = 0;
    virtual void RemoveEventListener(IPuppetAnimationEventListener* listener, const std::string& event) = 0;
};
