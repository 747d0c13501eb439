#pragma once
#include <string>
#include "statechart/IConditionCheck.h"
#include "statechart/IDataBinding.h"

class cl_Argument;
class TiXmlElement;

// Runs state-chart conditions and scripts in Lua. Around every call the
// globals "this" (the value of the global named by the instance) and
// "eventdata" (the event's cl_Argument) are set and afterwards restored, so
// nested calls leave the outer call's context intact.
class cl_SCLuaDataBinding : public IDataBinding, public IConditionCheck {
public:
    cl_SCLuaDataBinding();

    // A condition that cannot be evaluated is logged and counts as true here.
    bool EvaluateCondition(const std::string& condition, void* data, std::string instanceId) override;
    // The same evaluation, but a condition that cannot be evaluated is reported as such
    // (logged, false returned) instead of counting as true. While disabled: false, answered.
    bool TryEvaluateCondition(const std::string& condition, void* data, const std::string& instanceId,
                              bool& value) override;
    void ExecuteAction(IAction* action, void* data, std::string instanceId) override;
    void InvokeActivity(const std::string& activity, const std::list<Parameter>& parameters,
                        const std::string& stateId, std::string instanceId) override;
    void CancelInvokedActivity(const std::string& stateId, std::string instanceId) override;
    virtual ~cl_SCLuaDataBinding();

    // Runs a script with "this" bound to the instance; "eventdata" is left alone.
    void ExecuteScript(const std::string& script, std::string instanceId);

    // The game state's "databinding" section: emptied and filled with the
    // script globals on save, read back when a new game state is set.
    void NotifyGameStateSaving(TiXmlElement* dataBindingSection);
    void NotifyNewGameState(TiXmlElement* dataBindingSection);

    // While disabled every condition is false and no script runs.
    void SetDisabled(bool disabled) { m_Disabled = disabled; }
    bool IsDisabled() const { return m_Disabled; }

private:
    // Saves "this" and "eventdata", binds them to the instance and the data,
    // and puts the saved values back when it goes out of scope.
    class ScopedContext;

    bool m_Disabled = false;
};
