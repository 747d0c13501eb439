#pragma once
#include <list>
#include <string>
#include "statechart/BasicState.h"

class IAction;

// Evaluates conditions and runs executable content and activities for the
// state-chart interpreter. Interpreters never own their binding.
class IDataBinding {
public:
    virtual bool EvaluateCondition(const std::string& condition, void* data, std::string instanceId) = 0;
    virtual void ExecuteAction(IAction* action, void* data, std::string instanceId) = 0;
    virtual void InvokeActivity(const std::string& activity, const std::list<Parameter>& parameters,
                                const std::string& stateId, std::string instanceId) = 0;
    virtual void CancelInvokedActivity(const std::string& stateId, std::string instanceId) = 0;

protected:
    ~IDataBinding() = default;
};
