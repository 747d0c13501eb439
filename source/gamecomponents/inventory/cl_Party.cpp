#include "gamecomponents/inventory/cl_Party.h"
#include "assets/GameStateRegistration.h"

// Placeholder bodies; the party is being written.
cl_Party::cl_Party() { RegisterGameStateListenerIfAny(this); }
cl_Party::~cl_Party() { UnregisterGameStateListenerIfAny(this); }
void cl_Party::AddListener(IPartyListener* listener) { m_Listeners.Add(listener); }
void cl_Party::RemoveListener(IPartyListener* listener) { m_Listeners.Remove(listener); }
void cl_Party::AddCharacter(const std::string&) {}
bool cl_Party::RemoveCharacter(const std::string&) { return false; }
bool cl_Party::IsMember(const std::string&) const { return false; }
std::string cl_Party::GetMemberTag(const std::string&) const { return std::string(); }
void cl_Party::SetPartyTag(const std::string&, const std::string&) {}
void cl_Party::GetMembers(std::list<std::string>&) const {}
void cl_Party::NotifyInvalidGameState() {}
void cl_Party::NotifyNewChapter() {}
void cl_Party::NotifyNewGameState(cl_GameState*) {}
