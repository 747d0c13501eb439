#include "graphics/cl_CharacterManager.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"

cl_CharacterManager::cl_CharacterManager()
{
    RegisterCmdReceiverIfAny(this, "charactermanager");
    RegisterDataParserIfAny("character", this);
    RegisterGameStateListenerIfAny(this);
}

cl_CharacterManager::~cl_CharacterManager()
{
    UnregisterGameStateListenerIfAny(this);
    RemoveDataParserIfAny("character", this);
    UnRegisterCmdReceiverIfAny("charactermanager");
}

bool cl_CharacterManager::ExecuteCmd(cl_Command* command)
{
    return false;
}

void cl_CharacterManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) {}

void cl_CharacterManager::UnloadGroup(const std::string& resourceGroup) {}
