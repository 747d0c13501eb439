/*
 * Runs talks with a character, made of nested levels of topics, and single choice queries; the two
 * exclude each other. Choosing a topic queues its sequence and opens the level below, and a level
 * with nothing left to offer climbs back to its parent until the talk ends. The end has two
 * stages: the partner is cleared and the listeners are told at once, while the avatar's focus and
 * the idle blocks stay until the awaited sequence is over. The sequence player reports that
 * through the listener methods at the bottom.
 */
#include "gamecomponents/dialogs/cl_DialogSystem.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_TextAsset.h"
#include "assets/cl_TopicAsset.h"
#include "common/Logger.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"

namespace {

// Parent topics that lead back into themselves would open levels without end.
const int kMaxTopicLevels = 32;

// Game-event notes go to the log as the bare text.
void LogEvent(const std::string& text)
{
    if (cl_Logger* logger = cl_Logger::GetSingleton())
        logger->Log(text, LOGTYPE_EVENT);
}

cl_Character* Avatar()
{
    cl_GameComponents* components = cl_GameComponents::GetSingleton();
    return components ? components->GetAvatar() : nullptr;
}

cl_Character* LoadedCharacter(const std::string& id)
{
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    return characters && !id.empty() ? characters->GetCharacter(id) : nullptr;
}

std::string TextOf(const std::string& textId)
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools && pools->GetTextPool() ? pools->GetTextPool()->GetTextById(textId) : std::string();
}

std::string CurrentCharacterId()
{
    cl_GameState* state = cl_GameState::GetSingleton();
    return state ? state->GetCurrentCharacterId() : std::string();
}

// An asset that is null or has no logic is passed over, so StartSubDialog can call this for the
// first level, which has no topic.
void Send(cl_Asset* asset, const std::string& event)
{
    if (cl_AssetLogic* logic = asset ? asset->GetLogic() : nullptr)
        logic->Send(event, nullptr);
}

}  // namespace

cl_DialogSystem::cl_DialogSystem(cl_SequencePlayer* player) : m_Player(player)
{
    if (m_Player)
        m_Player->RegisterListener(this);
}

cl_DialogSystem::~cl_DialogSystem()
{
    if (m_Player)
        m_Player->UnregisterListener(this);
}

void cl_DialogSystem::AddListener(IDialogSystemListener* listener) { m_Listeners.Add(listener); }

void cl_DialogSystem::RemoveListener(IDialogSystemListener* listener) { m_Listeners.RemoveFirst(listener); }

// m_ExitPending keeps the dialogue active after the partner is cleared, for as long as the last
// sequence runs.
bool cl_DialogSystem::IsDialogActive() const { return m_Partner || m_QueryActive || m_ExitPending; }

bool cl_DialogSystem::HasTopics(cl_CharacterAsset* character) { return character && character->HasTopics(); }

void cl_DialogSystem::StartDialog(cl_CharacterAsset* partner, cl_TopicAsset* topic)
{
    if (!partner || m_QueryActive || (!topic && !partner->HasTopics()))
        return;
    // The talk before, running or still waiting for its sequence, ends here: the avatar looks
    // away and the idle blocks are given back.
    if (m_Partner || m_UnfocusPending) {
        // Set by hand because a talk that is still running has not announced its exit, and
        // FinishExit releases focus and blocks only when this flag is set.
        m_UnfocusPending = true;
        FinishExit();
    }
    m_Partner = partner;
    // The partner has to be set first, since BlockIdles takes the character to block from it.
    BlockIdles();
    cl_Character* avatar = Avatar();
    cl_Character* partnerCharacter = LoadedCharacter(partner->GetId());
    if (avatar && partnerCharacter)
        avatar->Focus(partnerCharacter, false, Ogre::Degree(40.0f), Ogre::Degree(0.0f), nullptr);
    m_UnfocusPending = false;
    m_ExitPending = false;
    LogEvent(string_format("DialogStart :: '%s' talks with '%s'", avatar ? avatar->GetId().c_str() : "",
                           partnerCharacter ? partnerCharacter->GetId().c_str() : partner->GetId().c_str()));
    m_Listeners.Notify([](IDialogSystemListener* l) { l->OnDialogStart(); });
    StartSubDialog(topic);
}

// Opens the level below a topic, or the first level for null. It and ExitDialog call each other: a
// chosen topic without active subtopics leaves m_Topics empty, ExitDialog sends its "topic.Exit"
// and reopens the parent, and the parent's topics are on offer again. An empty first level ends
// the talk.
void cl_DialogSystem::StartSubDialog(cl_TopicAsset* topic)
{
    if (topic && topic->IsExitTopic()) {
        ExitDialog();
        return;
    }
    // Counts the calls nested inside one another, which is how ExitDialog notices parents that
    // form a circle.
    ++m_Levels;
    m_CurrentTopic = topic;
    Send(topic, "topic.Enter");
    m_Topics.clear();
    if (m_Partner)
        m_Partner->GetActiveTopics(m_CurrentTopic, m_Topics, CurrentCharacterId());
    m_TopicsRefreshed = true;
    if (m_Topics.size() == 1 && m_Topics.front()->IsExitTopic()) {
        // The level closes by itself, with the exit topic's sequence.
        PlayTopicSequence(m_Topics.front());
        ExitDialog();
    } else if (m_Topics.empty()) {
        ExitDialog();
    }
    // Inner levels notify before outer ones. Climbing one level therefore gives two notifications,
    // and a talk that ended inside this call still sends one after OnDialogExit.
    m_Listeners.Notify([](IDialogSystemListener* l) { l->OnDialogChanged(); });
    --m_Levels;
}

void cl_DialogSystem::ChooseTopic(cl_TopicAsset* topic)
{
    if (!topic)
        return;
    LogEvent(string_format("ChooseTopic :: %s (%s)", TextOf(topic->GetCurrentTitle()).c_str(),
                           topic->GetId().c_str()));
    // Queued before the level changes, because the topic may end the talk and ExitDialog then has
    // to know which sequence to wait for.
    PlayTopicSequence(topic);
    // The topic's logic may move the dialogue itself; then the level is not opened again here.
    m_TopicsRefreshed = false;
    topic->Choosen();
    if (!m_TopicsRefreshed)
        StartSubDialog(topic);
}

void cl_DialogSystem::PlayTopicSequence(cl_TopicAsset* topic)
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_SequencePool* sequences = pools ? pools->GetSequencePool() : nullptr;
    // A topic without a sequence sets this to null, so an exit does not wait for the sequence of
    // an earlier topic.
    m_AwaitedSequence = topic && sequences ? sequences->GetSequenceAsset(topic->GetCurrentSequence()) : nullptr;
    if (!m_AwaitedSequence || !m_Player)
        return;
    m_AwaitedSequence->SetCaller(topic->GetLogic());
    m_AwaitedSequence->SetBlockIdle(true);
    m_Player->EnqueueSequence(m_AwaitedSequence, cl_SequencePlayer::FOREGROUND_CHANNEL, false);
}

void cl_DialogSystem::ExitDialog()
{
    if (!m_Partner)
        return;
    // Only one level is left per call. The talk itself ends further down, once there is no current
    // topic.
    if (m_CurrentTopic) {
        cl_TopicAsset* left = m_CurrentTopic;
        Send(left, "topic.Exit");
        cl_PoolManager* pools = cl_PoolManager::GetSingleton();
        cl_TopicAsset* parent =
            pools && pools->GetTopicPool() ? pools->GetTopicPool()->GetTopicAsset(left->GetParentId()) : nullptr;
        // In a circle of parents each climb adds a level; at 32 the parent is dropped and the
        // first level opens instead.
        if (parent && m_Levels >= kMaxTopicLevels) {
            LOG_ERROR("The parent topics of '%s' lead back into themselves; the dialogue goes back to its first level.",
                      left->GetId().c_str());
            parent = nullptr;
        }
        StartSubDialog(parent);
        return;
    }
    Send(m_Partner, "character.DialogExit");
    // Cleared before the listeners are told, so that a query started from OnDialogExit is not
    // refused by QueryChoice.
    m_Partner = nullptr;
    AnnounceExit();
    // Nothing to wait for: the last topic had no sequence, or it has ended already.
    if (!IsAwaitedSequencePending())
        FinishExit();
}

void cl_DialogSystem::AnnounceExit()
{
    // Two separate debts: this one stands for the focus and idle blocks still to be released, the
    // next for the dialogue still counting as active. ExitAll drops the second and may leave the
    // first open.
    m_UnfocusPending = true;
    m_ExitPending = true;
    LogEvent("DialogExit");
    m_Listeners.Notify([](IDialogSystemListener* l) { l->OnDialogExit(); });
}

void cl_DialogSystem::AutoChooseExit()
{
    if (!m_Partner)
        return;
    for (cl_TopicAsset* topic : m_Topics) {
        // The loop has to be left right after the choice, because ChooseTopic rebuilds the list
        // being walked. Without an active exit topic nothing happens.
        if (topic->IsExitTopic() && topic->IsActive()) {
            ChooseTopic(topic);
            return;
        }
    }
}

// The index follows the order of GetChoiceStrings. With three topics, 0 to 2 choose one and
// anything else, such as -1 or 3, takes the exit topic; a query ignores an index out of range.
void cl_DialogSystem::ChooseByIndex(int index)
{
    if (m_Partner) {
        if (index >= 0 && index < static_cast<int>(m_Topics.size()))
            ChooseTopic(m_Topics[index]);
        else
            AutoChooseExit();
    } else if (m_QueryActive) {
        if (index < 0 || index >= static_cast<int>(m_Choices.size()))
            return;
        auto choice = m_Choices.begin();
        std::advance(choice, index);
        // Passed as a copy, since ChooseChoice takes a reference and empties the map that holds
        // the original key.
        ChooseChoice(std::string(choice->first));
    }
}

// Choices are not cleared here, so AddChoice may come before or after this call. Without a
// partner, BlockIdles blocks only the avatar.
void cl_DialogSystem::QueryChoice(cl_AssetLogic* logic)
{
    if (m_Partner || m_QueryActive || m_QueryLogic)
        return;
    if (!logic) {
        LOG_WARNING("A choice query without a logic to answer is ignored.");
        return;
    }
    m_QueryLogic = logic;
    m_QueryActive = true;
    BlockIdles();
    m_Listeners.Notify([](IDialogSystemListener* l) { l->OnQueryChoiceStarted(); });
}

void cl_DialogSystem::AddChoice(const std::string& choiceId, cl_TextAsset* text)
{
    // Kept with an empty text rather than dropped: a query without choices could never be answered.
    if (!text)
        LOG_WARNING("Choice '%s' has no text.", choiceId.c_str());
    m_Choices[choiceId] = text ? text->GetId() : std::string();
}

void cl_DialogSystem::ClearChoices()
{
    m_Choices.clear();
    m_QueryLogic = nullptr;
    m_QueryActive = false;
}

void cl_DialogSystem::ChooseChoice(const std::string& choiceId)
{
    if (!m_QueryActive)
        return;
    const auto choice = m_Choices.find(choiceId);
    // An unknown id merely leaves the text in the log empty; the id is sent to the logic all the
    // same.
    const std::string text = choice == m_Choices.end() ? std::string() : TextOf(choice->second);
    LogEvent(string_format("ChooseChoice :: %s (%s)", text.c_str(), choiceId.c_str()));
    // The query still counts as active during this call, so a dialogue or another query started
    // from within it is refused.
    if (m_QueryLogic)
        m_QueryLogic->Send(choiceId, nullptr);
    m_Choices.clear();
    m_QueryLogic = nullptr;
    m_QueryActive = false;
    UnBlockIdles();
    // Told last, when all query state is gone, so a listener can start the next query or talk from
    // here.
    m_Listeners.Notify([](IDialogSystemListener* l) { l->OnQueryChoosen(); });
}

// Ends a talk or a query from any state without climbing through the levels, so neither
// "topic.Exit" nor "character.DialogExit" is sent.
void cl_DialogSystem::ExitAll()
{
    // A talk that is only waiting for its last sequence has no partner any more and has already
    // been announced.
    if (m_Partner)
        AnnounceExit();
    m_ExitPending = false;
    if (cl_Character* avatar = Avatar())
        avatar->UnFocus();
    m_Partner = nullptr;
    m_Topics.clear();
    m_TopicsRefreshed = true;
    m_CurrentTopic = nullptr;
    if (m_QueryActive) {
        UnBlockIdles();
        m_Listeners.Notify([](IDialogSystemListener* l) { l->OnQueryChoosen(); });
    }
    m_QueryActive = false;
    m_QueryLogic = nullptr;
    m_Choices.clear();
    // If the sequence is still queued, the idle blocks stay until OnSeqeuenceDone releases them.
    if (m_UnfocusPending && !IsAwaitedSequencePending())
        FinishExit();
}

void cl_DialogSystem::GetChoiceStrings(std::list<std::string>& strings)
{
    if (m_Partner) {
        for (cl_TopicAsset* topic : m_Topics)
            strings.push_back(TextOf(topic->GetCurrentTitle()));
    } else if (m_QueryActive) {
        for (const auto& choice : m_Choices)
            strings.push_back(TextOf(choice.second));
    }
}

void cl_DialogSystem::BlockIdles()
{
    // Remembered by id: the release comes after the partner has been cleared, and the partner's
    // character may have been unloaded meanwhile.
    st_IdleBlocks taken;
    if (m_Partner) {
        if (cl_Character* partner = LoadedCharacter(m_Partner->GetId())) {
            partner->AddIdleBlock();
            taken.partnerId = m_Partner->GetId();
        }
    }
    if (cl_Character* avatar = Avatar()) {
        avatar->AddIdleBlock();
        taken.avatar = true;
    }
    // Recorded even when no character was there to block, so that each call is matched by one
    // UnBlockIdles.
    m_HeldIdleBlocks.push_back(taken);
}

void cl_DialogSystem::UnBlockIdles()
{
    if (m_HeldIdleBlocks.empty())
        return;
    const st_IdleBlocks held = m_HeldIdleBlocks.back();
    m_HeldIdleBlocks.pop_back();
    // A query's record has an empty partner id, for which LoadedCharacter returns null.
    if (cl_Character* partner = LoadedCharacter(held.partnerId))
        partner->RemoveIdleBlock();
    // The avatar's blocks go with the avatar when the player switches characters.
    if (cl_Character* avatar = held.avatar ? Avatar() : nullptr)
        avatar->RemoveIdleBlock();
}

bool cl_DialogSystem::IsAwaitedSequencePending() const
{
    return m_AwaitedSequence && m_Player && m_Player->IsQueued(m_AwaitedSequence);
}

void cl_DialogSystem::FinishExit()
{
    // The flag makes repeated calls harmless: the idle blocks are released once for each exit.
    if (m_UnfocusPending) {
        if (cl_Character* avatar = Avatar())
            avatar->UnFocus();
        m_UnfocusPending = false;
        UnBlockIdles();
    }
    m_ExitPending = false;
}

// An aborted sequence must release the avatar just as a finished one does.
void cl_DialogSystem::OnSequenceAborted(cl_SequenceAsset* sequence) { OnSeqeuenceDone(sequence); }

void cl_DialogSystem::OnSeqeuenceDone(cl_SequenceAsset* sequence)
{
    // Sequences that end in the middle of a talk change nothing here.
    if (!m_UnfocusPending && !m_ExitPending)
        return;
    // Also when the awaited sequence was dropped from its queue without a word.
    if (sequence == m_AwaitedSequence || !IsAwaitedSequencePending())
        FinishExit();
}
