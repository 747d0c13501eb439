#pragma once
#include <string>

// Hears the timed events of a patch item's animations.
class IPatchAnimationEventListener {
public:
    virtual ~IPatchAnimationEventListener() = default;
    virtual void NotifyPatchAnimationEvent(const std::string& event) = 0;
};
