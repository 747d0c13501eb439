#include "graphics/cl_Camera.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_Camera> s_Commands("camera", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_Camera::cl_Camera()
{
    RegisterCmdReceiverIfAny(this, "camera");
    // After the backdrop's patches have moved.
    RegisterClockListenerIfAny(this, "default", 2);
}

cl_Camera::~cl_Camera()
{
    UnregisterClockListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("camera");
}

bool cl_Camera::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_Camera::Update(float dt) {}
