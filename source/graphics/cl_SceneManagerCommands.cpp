// The "scenemanager" commands that scripts send.
#include "common/cl_CommandTable.h"
#include "graphics/cl_SceneManager.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_SceneManager> s_Commands("scenemanager", OTHERCMD_NOT_BUILT_YET);
} // namespace

bool cl_SceneManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
