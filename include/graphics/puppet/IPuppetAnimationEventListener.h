#pragma once
#include <string>

// Hears the named events of a puppet's animations ("activated", "deactivated" and authored ones).
class IPuppetAnimationEventListener {
public:
    virtual ~IPuppetAnimationEventListener() = default;
    virtual void NotifyPuppetAnimationEvent(const std::string& event) = 0;
};
