/*
 * Runs sequences on numbered channels, each with a queue whose front entry is the one playing.
 * Update checks every channel, passes the time to its head and checks again; CheckQueue removes
 * finished or aborted heads, tells the listeners and starts the next. headStarted belongs to the
 * front entry and must be cleared whenever that entry goes. Starting, aborting and notifying can
 * call back into the player, so channels and queues are looked up again afterwards. Item
 * interactions are turned into sequences and queued on the foreground channel. The queues hold
 * plain pointers and delete nothing.
 */
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include <algorithm>
#include <tinyxml.h>
#include "GUI/IHudTexts.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "common/Registration.h"
#include "common/Logger.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

// Sequences that end while they start, and whose end queues the next, could chain without end;
// past this many starts in one check the rest waits for the next frame.
const int kMaxStartsPerCheck = 256;
// Callers that queue again from every abort could keep a reset going for ever.
const int kMaxResetRounds = 1024;

// Game-event notes go to the log as the bare text.
void LogEvent(const std::string& text)
{
    if (cl_Logger* logger = cl_Logger::GetSingleton())
        logger->Log(text, LOGTYPE_EVENT);
}

cl_SequencePool* Sequences()
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools ? pools->GetSequencePool() : nullptr;
}

// Null when a pool or the game state is missing, and also when the current id belongs to an asset
// of another type.
cl_CharacterAsset* CurrentCharacterAsset()
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_GameState* state = cl_GameState::GetSingleton();
    if (!pools || !state || !pools->GetCharacterPool())
        return nullptr;
    return dynamic_cast<cl_CharacterAsset*>(pools->GetCharacterPool()->GetAsset(state->GetCurrentCharacterId()));
}

// Without an inventory nothing counts as carried.
bool CurrentCharacterCarries(const cl_ItemAsset* item)
{
    cl_GameComponents* components = cl_GameComponents::GetSingleton();
    cl_Inventory* inventory = components ? components->GetInventory() : nullptr;
    return inventory && inventory->Contains(item->GetId());
}

// A default sequence has no id; only the same object is the same default sequence.
bool IsSameSequence(const cl_SequenceAsset* a, const cl_SequenceAsset* b)
{
    return a == b || (!a->GetId().empty() && a->GetId() == b->GetId());
}

}  // namespace

cl_SequencePlayer::cl_SequencePlayer()
{
    // The group has no settings of its own: it follows "default", so sequences stand still
    // while the game is not shown.
    RegisterClockListenerIfAny(this, "sequences", 0);
    cl_Seam<ISequenceHost>::Install(this);
}

cl_SequencePlayer::~cl_SequencePlayer()
{
    cl_Seam<ISequenceHost>::Uninstall(this);
    UnregisterClockListenerIfAny(this);
}

void cl_SequencePlayer::RegisterListener(ISequencePlayerListener* listener) { m_Listeners.Add(listener); }

void cl_SequencePlayer::UnregisterListener(ISequencePlayerListener* listener) { m_Listeners.Remove(listener); }

// Creates an empty channel on first use; FindChannel, GetQueue and Head leave the map as it is.
cl_SequencePlayer::st_Channel& cl_SequencePlayer::Channel(int channel) { return m_Channels[channel]; }

cl_SequencePlayer::st_Channel* cl_SequencePlayer::FindChannel(int channel)
{
    const auto found = m_Channels.find(channel);
    return found == m_Channels.end() ? nullptr : &found->second;
}

// Points at the live queue, not a copy. Reset removes channels, so the pointer must not be kept
// across calls that may lead there.
const std::deque<cl_SequenceAsset*>* cl_SequencePlayer::GetQueue(int channel) const
{
    const auto found = m_Channels.find(channel);
    return found == m_Channels.end() ? nullptr : &found->second.queue;
}

// An unknown channel and an empty queue both give null. The head may still be waiting for its
// start.
cl_SequenceAsset* cl_SequencePlayer::Head(int channel) const
{
    const auto found = m_Channels.find(channel);
    return found == m_Channels.end() || found->second.queue.empty() ? nullptr : found->second.queue.front();
}

// Looks at waiting entries as well as heads, on all channels.
bool cl_SequencePlayer::IsQueued(const cl_SequenceAsset* sequence) const
{
    for (const auto& channel : m_Channels) {
        const std::deque<cl_SequenceAsset*>& queue = channel.second.queue;
        if (std::find(queue.begin(), queue.end(), sequence) != queue.end())
            return true;
    }
    return false;
}

// Takes out one entry only, since a sequence may be queued more than once: removing A from A, B, A
// leaves B, A.
void cl_SequencePlayer::Remove(int channel, cl_SequenceAsset* sequence)
{
    // What was told meanwhile may have changed the queue: take the first entry of the sequence.
    st_Channel* found = FindChannel(channel);
    if (!found)
        return;
    std::deque<cl_SequenceAsset*>& queue = found->queue;
    const auto at = std::find(queue.begin(), queue.end(), sequence);
    if (at == queue.end())
        return;
    // The next entry becomes the front and has not been started; a flag left set would keep
    // CheckQueue from ever starting it.
    if (at == queue.begin())
        found->headStarted = false;
    queue.erase(at);
}

void cl_SequencePlayer::StartHead(int channel, cl_SequenceAsset* sequence)
{
    // Set before Start, because SequenceDone considers only channels whose head counts as started.
    Channel(channel).headStarted = true;
    // Its end while it starts is taken up by the check that started it, after the start was told.
    const st_Starting outer = m_Starting;
    m_Starting = {sequence, channel};
    sequence->Start();
    // Starting one sequence can start another on a different channel, so the outer marker is put
    // back instead of being cleared.
    m_Starting = outer;
    m_Listeners.Notify([&](ISequencePlayerListener* l) { l->OnSequenceStarted(sequence, channel); });
}

// Each pass retires a head that is over and starts the one behind it. With A finished and B
// waiting, pass 0 removes A, tells the listeners and starts B; pass 1 finds B running and returns.
// If B ended while starting, pass 1 retires it in the same way.
void cl_SequencePlayer::CheckQueue(int channel)
{
    for (int starts = 0;; ++starts) {
        st_Channel* found = FindChannel(channel);
        if (!found || found->queue.empty())
            return;
        cl_SequenceAsset* head = found->queue.front();
        if (head->IsAbortRequested()) {
            head->Abort();
            // Removed before the listeners are told, so a listener that queues something new
            // already finds the head gone.
            Remove(channel, head);
            m_Listeners.Notify([&](ISequencePlayerListener* l) { l->OnSequenceAborted(head); });
        } else if (found->headStarted) {
            if (!head->IsDone())
                return;
            Remove(channel, head);
            m_Listeners.Notify([&](ISequencePlayerListener* l) { l->OnSeqeuenceDone(head); });
        }
        // The listeners may have started a new head already. A head moved up by an abort starts
        // here like one behind a finished head.
        found = FindChannel(channel);
        if (!found || found->queue.empty() || found->headStarted)
            return;
        // Passes 0 to 255 can each start one sequence, 256 in all; the next pass leaves the new
        // head unstarted.
        if (starts == kMaxStartsPerCheck) {
            LOG_ERROR("Channel %i started %i sequences in one check; '%s' waits for the next frame.", channel,
                      kMaxStartsPerCheck, found->queue.front()->GetId().c_str());
            return;
        }
        StartHead(channel, found->queue.front());
    }
}

// Replaces whatever is on the channel: the running head is aborted and the waiting entries are
// dropped. A null sequence therefore just empties the channel. A request for the sequence already
// running changes nothing, not even its interactive flag.
void cl_SequencePlayer::PlaySequence(cl_SequenceAsset* sequence, int channel, bool interactive)
{
    Channel(channel);
    if (cl_SequenceAsset* running = Head(channel)) {
        if (sequence && IsSameSequence(running, sequence))
            return;
        LOG_WARNING("PlaySequence of '%s' aborted the playback of sequence '%s'.",
                    sequence ? sequence->GetId().c_str() : "", running->GetId().c_str());
        AbortSequence(channel);
        // The waiting ones go without a word.
        if (st_Channel* found = FindChannel(channel)) {
            found->queue.clear();
            found->headStarted = false;
        }
    }
    if (!sequence)
        return;
    sequence->SetInteractive(interactive);
    st_Channel& target = Channel(channel);
    target.queue.push_back(sequence);
    // Queue and flag are complete before listeners and Start run, so a sequence that ends inside
    // Start is found by SequenceDone and removed at once. Unlike in StartHead, the listeners hear
    // of the start before it happens.
    target.headStarted = true;
    m_Listeners.Notify([&](ISequencePlayerListener* l) { l->OnSequenceStarted(sequence, channel); });
    sequence->Start();
}

// Plays at once on an empty channel and otherwise waits at the end. A sequence that is already
// queued is added again, unless it is the head with an abort pending.
void cl_SequencePlayer::EnqueueSequence(cl_SequenceAsset* sequence, int channel, bool interactive)
{
    if (!sequence) {
        LOG_WARNING("A missing sequence was to be queued on channel %i.", channel);
        return;
    }
    std::deque<cl_SequenceAsset*>& queue = Channel(channel).queue;
    if (queue.empty()) {
        PlaySequence(sequence, channel, interactive);
    } else if (queue.front() == sequence && sequence->IsAbortRequested()) {
        // Asked for again while it runs: it keeps running, as it was.
        sequence->SetAbortRequested(false);
    } else {
        sequence->SetInteractive(interactive);
        queue.push_back(sequence);
    }
}

// Aborts at once but does not start the next entry; that is left to the next CheckQueue. The
// listeners are told while the head is still in the queue.
void cl_SequencePlayer::AbortSequence(int channel)
{
    Channel(channel);
    cl_SequenceAsset* head = Head(channel);
    if (!head)
        return;
    head->Abort();
    m_Listeners.Notify([&](ISequencePlayerListener* l) { l->OnSequenceAborted(head); });
    Remove(channel, head);
}

template <class F>
void cl_SequencePlayer::ForEachChannelHeadedBy(cl_SequenceAsset* sequence, bool startedOnly, F&& act)
{
    // By key: acting may add channels, and a reset from within may remove them.
    for (auto it = m_Channels.begin(); it != m_Channels.end();) {
        const int channel = it->first;
        const st_Channel& entry = it->second;
        if ((entry.headStarted || !startedOnly) && !entry.queue.empty() && entry.queue.front() == sequence)
            act(channel);
        // Finds the next greater key even if this channel has been erased. From channel 2 of 0, 2
        // and 5, a channel 3 added by act is visited next, while an added channel 1 is not.
        it = m_Channels.upper_bound(channel);
    }
}

void cl_SequencePlayer::AbortSequence(cl_SequenceAsset* sequence)
{
    ForEachChannelHeadedBy(sequence, false, [this](int channel) { AbortSequence(channel); });
}

// Only marks the head; CheckQueue does the aborting. Until then, EnqueueSequence with the same
// sequence takes the request back.
void cl_SequencePlayer::AbortSequenceNextUpdate(int channel)
{
    Channel(channel);
    if (cl_SequenceAsset* head = Head(channel))
        head->SetAbortRequested(true);
}

void cl_SequencePlayer::SequenceDone(cl_SequenceAsset* sequence)
{
    // Only a head that runs here can have finished here.
    ForEachChannelHeadedBy(sequence, true, [this, sequence](int channel) {
        // Still inside StartHead: returning lets the start be told first, and the loop in
        // CheckQueue then finds the head done and tells its end.
        if (m_Starting.sequence == sequence && m_Starting.channel == channel)
            return;
        CheckQueue(channel);
    });
}

void cl_SequencePlayer::SequenceLocked(cl_SequenceAsset* sequence)
{
    m_Listeners.Notify([&](ISequencePlayerListener* l) { l->OnSequenceLocked(sequence); });
}

void cl_SequencePlayer::AddIdleBlock(cl_Character* character)
{
    if (character)
        character->AddIdleBlock();
}

void cl_SequencePlayer::RemoveIdleBlock(cl_Character* character)
{
    if (character)
        character->RemoveIdleBlock();
}

void cl_SequencePlayer::RemoveHudText(const std::string& key)
{
    if (IHudTexts* hud = cl_Seam<IHudTexts>::Get())
        hud->RemoveText(key);
}

cl_Character* cl_SequencePlayer::GetCharacter(const std::string& id)
{
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    return characters ? characters->GetCharacter(id) : nullptr;
}

// A head queued as not interactive, such as the refusal in CheckInteractionFlags, blocks
// interaction until it has left the foreground channel.
bool cl_SequencePlayer::MayInteract()
{
    const std::deque<cl_SequenceAsset*>& foreground = Channel(FOREGROUND_CHANNEL).queue;
    return foreground.empty() || foreground.front()->IsInteractive();
}

bool cl_SequencePlayer::IsSequenceActive() { return !Channel(FOREGROUND_CHANNEL).queue.empty(); }

void cl_SequencePlayer::Skip()
{
    Channel(FOREGROUND_CHANNEL);
    if (cl_SequenceAsset* head = Head(FOREGROUND_CHANNEL))
        head->Skip();
}

void cl_SequencePlayer::SkipAll()
{
    Channel(FOREGROUND_CHANNEL);
    if (cl_SequenceAsset* head = Head(FOREGROUND_CHANNEL))
        head->SkipAll();
}

cl_AssetLogic* cl_SequencePlayer::GetSequenceCaller(int channel)
{
    cl_SequenceAsset* head = Head(channel);
    return head ? head->GetCaller() : nullptr;
}

// Clears one channel per round, lowest number first, so three channels take three rounds unless
// aborting adds more.
void cl_SequencePlayer::Reset()
{
    for (int round = 0; !m_Channels.empty(); ++round) {
        if (round == kMaxResetRounds) {
            LOG_ERROR("Sequences kept being queued while the sequence player was reset; the rest is dropped.");
            m_Channels.clear();
            return;
        }
        const int channel = m_Channels.begin()->first;
        // A copy, because aborting changes the live queue while the waiting sequences still have
        // to be reset below.
        const std::deque<cl_SequenceAsset*> queue = m_Channels.begin()->second.queue;
        if (!queue.empty()) {
            // Reset first: a head that is done still gets its abort, and its caller hears of it.
            queue.front()->Reset();
            AbortSequence(channel);
        }
        for (cl_SequenceAsset* sequence : queue)
            sequence->Reset();
        m_Channels.erase(channel);
    }
}

void cl_SequencePlayer::Update(float dt)
{
    for (auto it = m_Channels.begin(); it != m_Channels.end();) {
        const int channel = it->first;
        // Starts a waiting head before the time is passed on, so it gets its share in this very
        // frame.
        CheckQueue(channel);
        if (cl_SequenceAsset* head = Head(channel))
            head->Update(dt);
        // Retires a head that finished in its update and starts the next one without losing a
        // frame; that one gets its first time step in the next frame.
        CheckQueue(channel);
        it = m_Channels.upper_bound(channel);
    }
}

// Returns whether the current character may handle the item. A refusal has a side effect: it may
// queue the character's refusal sequence.
bool cl_SequencePlayer::CheckInteractionFlags(cl_ItemAsset* item)
{
    if (!item)
        return false;
    cl_CharacterAsset* character = CurrentCharacterAsset();
    const int characterFlags = character ? character->GetInteractionFlags() : 0;
    const int itemFlags = item->GetInteractionFlags();
    // Tested before the character's flags, so no character can override it and no refusal is
    // played.
    if (itemFlags & INTERACTIONFLAG_NEVER_INTERACTABLE)
        return false;
    // Character flags of 0 set no limit; otherwise one shared bit is enough. Flags 3 and 2 share
    // bit 2 and pass, while 1 and 2 share none and are refused, as is an item with no flags at
    // all.
    if (characterFlags == 0 || (characterFlags & itemFlags) != 0)
        return true;
    // The character may not handle this item: it says so, and the player waits for it.
    cl_SequencePool* sequences = Sequences();
    // The character cannot be null here: without one the flags are 0 and the test above has
    // returned.
    cl_SequenceAsset* refusal =
        sequences ? sequences->GetSequenceAsset(character->GetNotAllowedInteractionSequence()) : nullptr;
    if (refusal) {
        refusal->SetCaller(character->GetLogic());
        refusal->SetInteractionTarget(nullptr);
        refusal->SetHandItem(nullptr);
        refusal->SetInteractionEvent("none");
        refusal->SetBlockIdle(true);
        EnqueueSequence(refusal, FOREGROUND_CHANNEL, false);
    }
    return false;
}

// Checks whether the interaction is allowed, picks the item's sequence for its mode or for the
// used item, and falls back to a default sequence if there is none.
void cl_SequencePlayer::VisualizeInteraction(cl_ItemAsset* item, cl_ItemAsset* usedItem)
{
    cl_SequencePool* sequences = Sequences();
    if (!item || !sequences) {
        LOG_ERROR("An interaction needs an item and the sequences pool.");
        return;
    }
    if (!CheckInteractionFlags(item))
        return;
    std::string mode = item->GetInteractionMode();
    std::string sequenceId;
    if (usedItem) {
        cl_AssetLogic* logic = item->GetLogic();
        // An item that does not accept the used one ends the interaction without a sequence or a
        // log entry.
        if (!logic || !logic->CanInteractWith(usedItem))
            return;
        mode = "used_by";
        sequenceId = item->GetCurrentUsedBySequence(usedItem);
    } else {
        sequenceId = item->GetCurrentSequence(mode);
    }
    cl_SequenceAsset* sequence = sequences->GetSequenceAsset(sequenceId);
    if (!sequence) {
        bool walk = false;
        // Being carried is tested first: such an item needs no walk, and in "leave" mode it does
        // not trigger the scene change either.
        if (CurrentCharacterCarries(item)) {
            walk = false;
        } else if (mode == "leave") {
            if (cl_SceneManager* scenes = cl_SceneManager::GetSingleton())
                scenes->VisualizeNextSceneChangeAsLeave(true, item->GetId());
        } else if (mode == "use") {
            LOG_WARNING("Empty Use-Sequence created for item '%s'!", item->GetId().c_str());
        } else {
            // The remaining modes take the default sequence that walks.
            walk = true;
        }
        sequence = sequences->GetDefaultSequence(walk);
    }
    if (usedItem)
        LogEvent(string_format("'%s' :: '%s' with '%s'", mode.c_str(), item->GetId().c_str(),
                               usedItem->GetId().c_str()));
    else
        LogEvent(string_format("'%s' :: '%s'", mode.c_str(), item->GetId().c_str()));
    // All settings must be in place before the sequence is queued, because an empty foreground
    // channel starts it immediately.
    sequence->SetInteractionTarget(item);
    sequence->SetHandItem(usedItem);
    sequence->SetCaller(item->GetLogic());
    sequence->SetInteractionEvent(mode);
    sequence->SetBlockIdle(true);
    EnqueueSequence(sequence, FOREGROUND_CHANNEL, true);
}

// Ignores the item's own interaction mode and looks up "examine" directly. Without such a sequence
// the default one without a walk is used.
void cl_SequencePlayer::VisualizeExamineInteraction(cl_ItemAsset* item)
{
    cl_SequencePool* sequences = Sequences();
    if (!item || !sequences) {
        LOG_ERROR("An examination needs an item and the sequences pool.");
        return;
    }
    if (!CheckInteractionFlags(item))
        return;
    cl_SequenceAsset* sequence = sequences->GetSequenceAsset(item->GetCurrentSequence("examine"));
    if (!sequence)
        sequence = sequences->GetDefaultSequence(false);
    LogEvent(string_format("'examine' :: '%s'", item->GetId().c_str()));
    sequence->SetInteractionEvent("examine");
    sequence->SetInteractionTarget(item);
    // Sequence objects are used again, so a hand item from an earlier interaction has to be
    // cleared.
    sequence->SetHandItem(nullptr);
    sequence->SetCaller(item->GetLogic());
    sequence->SetBlockIdle(true);
    EnqueueSequence(sequence, FOREGROUND_CHANNEL, true);
}

// Writes the heads only; waiting entries are left out, as are heads that are not running or
// already done.
void cl_SequencePlayer::AddRunningSequences(TiXmlElement* element, bool withState)
{
    if (!element)
        return;
    for (const auto& channel : m_Channels) {
        if (channel.second.queue.empty())
            continue;
        cl_SequenceAsset* head = channel.second.queue.front();
        if (!head->IsRunning() || head->IsDone())
            continue;
        TiXmlElement entry("sequence");
        entry.SetAttribute("name", head->GetId());
        entry.SetAttribute("channel", channel.first);
        // InsertEndChild returns the copy it placed in the tree. The state has to go into that
        // copy, as changes to the local entry would be lost.
        TiXmlElement* added = element->InsertEndChild(entry)->ToElement();
        if (withState)
            head->CurrentStateToXml(added);
    }
}

void cl_SequencePlayer::CurrentStateToXml(TiXmlElement* element) { AddRunningSequences(element, true); }

void cl_SequencePlayer::AddActiveSeqToList(TiXmlElement* element) { AddRunningSequences(element, false); }
