#include "graphics/cl_EffectManager.h"
#include "common/Registration.h"

cl_EffectManager::cl_EffectManager()
{
    RegisterCmdReceiverIfAny(this, "effectmanager");
    RegisterClockListenerIfAny(this, "fx", 0);
}

cl_EffectManager::~cl_EffectManager()
{
    UnregisterClockListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("effectmanager");
}

bool cl_EffectManager::ExecuteCmd(cl_Command* command)
{
    return false;
}

void cl_EffectManager::Update(float dt) {}
