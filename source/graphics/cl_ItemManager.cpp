/*
 * Ties an item manager to the clock, command, data-parser and game-state registries for the
 * lifetime of the object: the constructor enters it and the destructor withdraws it. Commands run
 * through one table shared by all instances.
 */
#include "graphics/cl_ItemManager.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_ItemManager> s_Commands("itemmanager", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_ItemManager::cl_ItemManager()
{
    RegisterClockListenerIfAny(this, "gamecomponents", 100);
    RegisterCmdReceiverIfAny(this, "itemmanager");
    RegisterDataParserIfAny("item", this);
    RegisterDataParserIfAny("patchitem", this);
    RegisterGameStateListenerIfAny(this);
}

cl_ItemManager::~cl_ItemManager()
{
    // Undoes the constructor's steps in reverse. The command receiver goes by name alone, so the
    // string must match the one registered.
    UnregisterGameStateListenerIfAny(this);
    RemoveDataParserIfAny("patchitem", this);
    RemoveDataParserIfAny("item", this);
    UnRegisterCmdReceiverIfAny("itemmanager");
    UnregisterClockListenerIfAny(this);
}

bool cl_ItemManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_ItemManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) {}

void cl_ItemManager::UnloadGroup(const std::string& resourceGroup) {}

void cl_ItemManager::Update(float dt) {}
