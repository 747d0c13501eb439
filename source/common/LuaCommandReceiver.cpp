#include "common/LuaCommandReceiver.h"
#include "common/Command.h"
#include "common/Logger.h"
#include "common/cl_CommandTable.h"
#include "common/ScriptSystem.h"

namespace {

void Register(cl_LuaCommandReceiver* receiver, const std::string& id)
{
    if (cl_ScriptSystem* system = cl_ScriptSystem::GetSingleton())
        system->RegisterCmdReceiver(receiver, id);
    else
        LOG_ERROR("No script system: receiver '%s' can't be registered.", id.c_str());
}

// Leaves an id only when this receiver holds it: a failed registration must
// not remove the receiver that owns the id.
void Unregister(cl_LuaCommandReceiver* receiver, const std::string& id)
{
    cl_ScriptSystem* system = cl_ScriptSystem::GetSingleton();
    if (system && system->ResolveCmdReceiverId(receiver) == id)
        system->UnRegisterCmdReceiver(id);
}

// No commands: every one is only logged.
const cl_CommandTable<cl_LuaCommandReceiver> s_Commands("root", OTHERCMD_RECEIPT_LOGGED);

} // namespace

cl_LuaCommandReceiver::cl_LuaCommandReceiver(const std::string& id)
{
    Register(this, id);
    m_Id = id;
}

cl_LuaCommandReceiver::~cl_LuaCommandReceiver()
{
    Unregister(this, m_Id);
}

void cl_LuaCommandReceiver::SetReceiverId(const std::string& id)
{
    Unregister(this, m_Id);
    m_Id = id;
    Register(this, id);
}

bool cl_LuaCommandReceiver::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command, m_Id.c_str());
}
