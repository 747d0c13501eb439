/*
 * Keeps a trigger manager registered for commands and on the "default" clock from construction to
 * destruction, withdrawing in reverse order. Its commands run through one table shared by all
 * instances.
 */
#include "graphics/cl_TriggerManager.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_TriggerManager> s_Commands("triggermanager", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_TriggerManager::cl_TriggerManager()
{
    RegisterCmdReceiverIfAny(this, "triggermanager");
    RegisterClockListenerIfAny(this, "default", 0);
}

cl_TriggerManager::~cl_TriggerManager()
{
    UnregisterClockListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("triggermanager");
}

bool cl_TriggerManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_TriggerManager::Update(float dt) {}
