/*
 * Keeps the manager registered as command receiver and "fx" clock listener from construction to
 * destruction. Commands go through the shared table; clock ticks reach an empty Update.
 */
#include "graphics/cl_EffectManager.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_EffectManager> s_Commands("effectmanager", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_EffectManager::cl_EffectManager()
{
    RegisterCmdReceiverIfAny(this, "effectmanager");
    RegisterClockListenerIfAny(this, "fx", 0);
}

cl_EffectManager::~cl_EffectManager()
{
    // Clock first, then commands: the constructor's order reversed.
    UnregisterClockListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("effectmanager");
}

bool cl_EffectManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_EffectManager::Update(float dt) {}
