#include "common/cl_ScriptController.h"
#include "common/Registration.h"
#include "common/ScriptSystem.h"

cl_ScriptController::cl_ScriptController()
{
    RegisterClockListenerIfAny(this, "default", 0);
}

cl_ScriptController::~cl_ScriptController()
{
    UnregisterClockListenerIfAny(this);
}

void cl_ScriptController::Update(float dt)
{
    // The clock still calls with a zero step while the default group stands still.
    if (dt <= 0.0f)
        return;
    // Lua errors are logged by the script system.
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(m_Script);
}
