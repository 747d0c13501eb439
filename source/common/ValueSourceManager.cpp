#include "common/ValueSourceManager.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_ValueSourceManager> s_Commands("valuemanager", OTHERCMD_NOT_BUILT_YET);
} // namespace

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
    return s_Commands.Execute(*this, command);
}
