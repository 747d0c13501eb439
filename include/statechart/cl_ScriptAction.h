#pragma once
#include <string>
#include "statechart/IAction.h"

// A Lua script run as executable content by the data binding.
class cl_ScriptAction : public IAction {
public:
    cl_ScriptAction() = default;
    explicit cl_ScriptAction(const std::string& script) : m_Script(script) {}
    ~cl_ScriptAction() override = default;

    const std::string& GetScript() const { return m_Script; }
    void SetScript(const std::string& script) { m_Script = script; }

private:
    std::string m_Script;
};
