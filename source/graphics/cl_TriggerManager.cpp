#include "graphics/cl_TriggerManager.h"
#include "common/Registration.h"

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
    return false;
}

void cl_TriggerManager::Update(float dt) {}
