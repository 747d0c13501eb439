#pragma once
#include <string>

// Hears every activation and deactivation of a state in an interpreter.
class IStateChartListener {
public:
    virtual void StateActivated(const std::string& stateId, std::string instanceId) = 0;
    virtual void StateDeactivated(const std::string& stateId, std::string instanceId) = 0;

protected:
    ~IStateChartListener() = default;
};
