#include "common/ValueSourceManager.h"
#include "common/Registration.h"

cl_ValueSourceManager::cl_ValueSourceManager()
{
    RegisterClockListenerIfAny(this, "default", 0);
    RegisterCmdReceiverIfAny(this, "valuemanager");
}

cl_ValueSourceManager::~cl_ValueSourceManager()
{
    UnRegisterCmdReceiverIfAny("valuemanager");
    UnregisterClockListenerIfAny(this);
}

void cl_ValueSourceManager::Update(float dt) {}

bool cl_ValueSourceManager::ExecuteCmd(cl_Command* command)
{
    return false;
}
