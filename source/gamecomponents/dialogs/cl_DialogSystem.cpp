#include "gamecomponents/dialogs/cl_DialogSystem.h"

// Placeholder bodies; the dialogue system is being written.
cl_DialogSystem::cl_DialogSystem(cl_SequencePlayer* player) : m_Player(player) {}
cl_DialogSystem::~cl_DialogSystem() {}
void cl_DialogSystem::AddListener(IDialogSystemListener* listener) { m_Listeners.Add(listener); }
void cl_DialogSystem::RemoveListener(IDialogSystemListener* listener) { m_Listeners.RemoveFirst(listener); }
bool cl_DialogSystem::IsDialogActive() const { return false; }
bool cl_DialogSystem::HasTopics(cl_CharacterAsset*) { return false; }
void cl_DialogSystem::StartDialog(cl_CharacterAsset*, cl_TopicAsset*) {}
void cl_DialogSystem::StartSubDialog(cl_TopicAsset*) {}
void cl_DialogSystem::ChooseTopic(cl_TopicAsset*) {}
void cl_DialogSystem::ExitDialog() {}
void cl_DialogSystem::AutoChooseExit() {}
void cl_DialogSystem::ChooseByIndex(int) {}
void cl_DialogSystem::PlayTopicSequence(cl_TopicAsset*) {}
void cl_DialogSystem::QueryChoice(cl_AssetLogic*) {}
void cl_DialogSystem::AddChoice(const std::string&, cl_TextAsset*) {}
void cl_DialogSystem::ClearChoices() {}
void cl_DialogSystem::ChooseChoice(const std::string&) {}
void cl_DialogSystem::ExitAll() {}
void cl_DialogSystem::GetChoiceStrings(std::list<std::string>&) {}
void cl_DialogSystem::BlockIdles() {}
void cl_DialogSystem::UnBlockIdles() {}
void cl_DialogSystem::OnSequenceAborted(cl_SequenceAsset*) {}
void cl_DialogSystem::OnSeqeuenceDone(cl_SequenceAsset*) {}
