#pragma once
#include <string>
#include "common/Interfaces/IGameTimeListener.h"
#include "common/cl_Controller.h"

// Runs a Lua snippet once a frame while the default clock group flows.
class cl_ScriptController : public cl_Controller, public IGameTimeListener {
public:
    cl_ScriptController();
    ~cl_ScriptController() override;

    void SetUpdateScript(const std::string& script) { m_Script = script; }
    void Update(float dt) override;

private:
    std::string m_Script;
};
