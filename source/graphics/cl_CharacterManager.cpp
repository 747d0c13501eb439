/*
 * Ties the manager to the command, data parser and game state registries for as long as it lives.
 * ExecuteCmd hands every command to one constant table shared by all instances, while LoadFromXml
 * and UnloadGroup have empty bodies and change nothing.
 */
#include "graphics/cl_CharacterManager.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_CharacterManager> s_Commands("charactermanager", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_CharacterManager::cl_CharacterManager()
{
    RegisterCmdReceiverIfAny(this, "charactermanager");
    RegisterDataParserIfAny("character", this);
    RegisterGameStateListenerIfAny(this);
}

cl_CharacterManager::~cl_CharacterManager()
{
    // Registrations are undone in the reverse of the constructor's order.
    UnregisterGameStateListenerIfAny(this);
    RemoveDataParserIfAny("character", this);
    UnRegisterCmdReceiverIfAny("charactermanager");
}

bool cl_CharacterManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_CharacterManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) {}

void cl_CharacterManager::UnloadGroup(const std::string& resourceGroup) {}
