#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"

// Placeholder bodies; the player is being written.
cl_SequencePlayer::cl_SequencePlayer() {}
cl_SequencePlayer::~cl_SequencePlayer() {}
void cl_SequencePlayer::RegisterListener(ISequencePlayerListener* listener) { m_Listeners.Add(listener); }
void cl_SequencePlayer::UnregisterListener(ISequencePlayerListener* listener) { m_Listeners.Remove(listener); }
void cl_SequencePlayer::PlaySequence(cl_SequenceAsset*, int, bool) {}
void cl_SequencePlayer::EnqueueSequence(cl_SequenceAsset*, int, bool) {}
void cl_SequencePlayer::CheckQueue(int) {}
void cl_SequencePlayer::AbortSequence(int) {}
void cl_SequencePlayer::AbortSequence(cl_SequenceAsset*) {}
void cl_SequencePlayer::AbortSequenceNextUpdate(int) {}
void cl_SequencePlayer::SequenceDone(cl_SequenceAsset*) {}
void cl_SequencePlayer::SequenceLocked(cl_SequenceAsset*) {}
void cl_SequencePlayer::AddIdleBlock(cl_Character*) {}
void cl_SequencePlayer::RemoveIdleBlock(cl_Character*) {}
void cl_SequencePlayer::RemoveHudText(const std::string&) {}
cl_Character* cl_SequencePlayer::GetCharacter(const std::string&) { return nullptr; }
bool cl_SequencePlayer::MayInteract() { return true; }
bool cl_SequencePlayer::IsSequenceActive() { return false; }
void cl_SequencePlayer::Skip() {}
void cl_SequencePlayer::SkipAll() {}
cl_AssetLogic* cl_SequencePlayer::GetSequenceCaller(int) { return nullptr; }
void cl_SequencePlayer::Reset() {}
void cl_SequencePlayer::Update(float) {}
bool cl_SequencePlayer::CheckInteractionFlags(cl_ItemAsset*) { return false; }
void cl_SequencePlayer::VisualizeInteraction(cl_ItemAsset*, cl_ItemAsset*) {}
void cl_SequencePlayer::VisualizeExamineInteraction(cl_ItemAsset*) {}
void cl_SequencePlayer::CurrentStateToXml(TiXmlElement*) {}
void cl_SequencePlayer::AddActiveSeqToList(TiXmlElement*) {}
const std::deque<cl_SequenceAsset*>* cl_SequencePlayer::GetQueue(int) const { return nullptr; }
std::deque<cl_SequenceAsset*>& cl_SequencePlayer::Channel(int channel) { return m_Channels[channel]; }
