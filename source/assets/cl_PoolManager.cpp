#include "assets/cl_PoolManager.h"
#include "common/Registration.h"

cl_PoolManager::cl_PoolManager()
{
    RegisterCmdReceiverIfAny(this, "poolmanager");
    RegisterGameStateListenerIfAny(this);
}

cl_PoolManager::~cl_PoolManager()
{
    UnregisterGameStateListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("poolmanager");
}

bool cl_PoolManager::ExecuteCmd(cl_Command* command)
{
    return false;
}
