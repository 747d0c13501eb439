#include "gamecomponents/inventory/cl_QuestSystem.h"
#include "assets/GameStateRegistration.h"

// Placeholder bodies; the quest log is being written.
cl_QuestSystem::cl_QuestSystem() { RegisterGameStateListenerIfAny(this); }
cl_QuestSystem::~cl_QuestSystem() { UnregisterGameStateListenerIfAny(this); }
void cl_QuestSystem::DeleteQuest(const std::string&) {}
void cl_QuestSystem::SetQuestTitle(const std::string&, const std::string&) {}
void cl_QuestSystem::AddQuestText(const std::string&, const std::string&) {}
void cl_QuestSystem::SetQuestSlotText(const std::string&, const std::string&, const std::string&, bool) {}
bool cl_QuestSystem::IsEmpty() const { return true; }
void cl_QuestSystem::NotifyInvalidGameState() {}
void cl_QuestSystem::NotifyNewGameState(cl_GameState*) {}
