#pragma once
#include <string>

// Told when a preference key it registered for changes. immediate is true right after
// cl_Config::SetValue, false when the change shows up at Load or Save.
class IPreferenceListener {
public:
    virtual ~IPreferenceListener() = default;
    virtual void OnPreferenceChanged(const std::string& key, const std::string& value, bool immediate) = 0;
};
