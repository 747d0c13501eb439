#include "gamecomponents/inventory/cl_Inventory.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"

// Placeholder bodies; the inventory is being written.
cl_Inventory::cl_Inventory()
{
    RegisterGameStateListenerIfAny(this);
    RegisterCmdReceiverIfAny(this, "inventory");
}
cl_Inventory::~cl_Inventory()
{
    UnRegisterCmdReceiverIfAny("inventory");
    UnregisterGameStateListenerIfAny(this);
}
void cl_Inventory::AddListener(IInventoryListener* listener) { m_Listeners.Add(listener); }
void cl_Inventory::RemoveListener(IInventoryListener* listener) { m_Listeners.Remove(listener); }
void cl_Inventory::AddItem(const std::string&, const std::string&) {}
void cl_Inventory::RemoveItem(const std::string&, const std::string&) {}
void cl_Inventory::Clear(const std::string&) {}
bool cl_Inventory::Contains(const std::string&) const { return false; }
bool cl_Inventory::Contains(const std::string&, const std::string&) const { return false; }
void cl_Inventory::GetItems(std::list<std::string>&) const {}
void cl_Inventory::GetItems(std::list<std::string>&, const std::string&) const {}
std::string cl_Inventory::GetItemTag(const std::string&) const { return std::string(); }
void cl_Inventory::SetItemTag(const std::string&, const std::string&) {}
void cl_Inventory::SetCurrentCharacter(const std::string& characterId) { m_CurrentCharacter = characterId; }
bool cl_Inventory::ExecuteCmd(cl_Command*) { return false; }
void cl_Inventory::NotifyInvalidGameState() {}
void cl_Inventory::NotifyNewChapter() {}
void cl_Inventory::NotifyNewGameState(cl_GameState*) {}
void cl_Inventory::NotifyGameStateSaving(cl_GameState*) {}
