#pragma once
#include <string>

// Asks whether a story condition holds, telling apart a condition that could not be
// evaluated at all (bad script, no boolean result) from one that is false.
class IConditionCheck {
public:
    // True when the condition gave an answer, which is then in value; false (logged) when it
    // could not be evaluated. data is the event data (a cl_Argument*, may be null).
    virtual bool TryEvaluateCondition(const std::string& condition, void* data, const std::string& instanceId,
                                      bool& value) = 0;

protected:
    ~IConditionCheck() = default;
};
