#include "graphics/cl_ItemManager.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"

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
    UnregisterGameStateListenerIfAny(this);
    RemoveDataParserIfAny("patchitem", this);
    RemoveDataParserIfAny("item", this);
    UnRegisterCmdReceiverIfAny("itemmanager");
    UnregisterClockListenerIfAny(this);
}

bool cl_ItemManager::ExecuteCmd(cl_Command* command)
{
    return false;
}

void cl_ItemManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) {}

void cl_ItemManager::UnloadGroup(const std::string& resourceGroup) {}

void cl_ItemManager::Update(float dt) {}
