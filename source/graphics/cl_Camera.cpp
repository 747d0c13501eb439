#include "graphics/cl_Camera.h"
#include "common/Registration.h"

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
    return false;
}

void cl_Camera::Update(float dt) {}
