/*
 * Runs any number of instances of one state chart, each with its own active states, event queue
 * and history records. SendEvent queues an event and offers it to the active states from the
 * inside out; CheckTransitions picks a transition and TakeTransition leaves the old states, runs
 * the action and enters the new ones, which may step on at once through transitions without an
 * event. Entering and leaving call the binding and the listeners, and these may send further
 * events. ProcessingScope together with the transition limits keeps such nesting from running
 * forever.
 */
#include "statechart/StateChartInterpreter.h"
#include <algorithm>
#include <cctype>
#include "common/Argument.h"
#include "common/Logger.h"
#include "statechart/IDataBinding.h"
#include "statechart/IStateChartListener.h"
#include "statechart/StateChartTemplate.h"
#include "statechart/Transition.h"

// The interpreter owns the chart. The binding may be null: conditions then count as fulfilled, and
// no action or activity is run.
StateChartInterpreter::StateChartInterpreter(IDataBinding* binding, std::unique_ptr<StateChartTemplate> chart)
    : m_Template(std::move(chart)), m_Binding(binding)
{
    if (m_Template)
        m_Template->SetInterpreter(this);
}

StateChartInterpreter::~StateChartInterpreter() = default;

void StateChartInterpreter::AddListener(IStateChartListener* listener)
{
    m_Listeners.Add(listener);
}

void StateChartInterpreter::RemoveListener(IStateChartListener* listener)
{
    m_Listeners.RemoveFirst(listener);
}

// Adding a known id changes nothing, so a running instance keeps its states. A new one gets a new
// queue object, and by that SendEvent can tell it from a removed instance with the same id.
void StateChartInterpreter::AddInstance(const std::string& instanceId)
{
    if (std::find(m_Instances.begin(), m_Instances.end(), instanceId) != m_Instances.end())
        return;
    m_Instances.push_back(instanceId);
    GetActiveList(instanceId).clear();
    m_EventQueues[instanceId] = std::make_shared<EventQueue>();
    m_History[instanceId].clear();
}

// ---------------------------------------------------------------------------
// Events

bool StateChartInterpreter::MatchEventStrings(const std::string& pattern, const std::string& event)
{
    if (pattern.empty())
        return true;
    // Tested after the empty pattern, so a non-empty pattern such as "*" does not match the empty
    // event that stands for a step without an event.
    if (event.empty())
        return false;

    // Compared lower-cased character by character, without lower-cased copies: every event
    // is matched against many patterns.
    auto same = [](char a, char b) {
        return a == b || std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    const std::string& p = pattern;
    const std::string& e = event;
    if (p.size() == e.size() && std::equal(p.begin(), p.end(), e.begin(), same))
        return true;

    // Only the latest star is remembered; on a mismatch it swallows one more character and
    // matching resumes behind it. With "a*c" against "abcbc" the star first takes "b", the "c"
    // fits but text is left over, so the star grows to "bcb" and the final "c" fits.
    size_t pi = 0, ei = 0;
    size_t starPattern = std::string::npos, starEvent = 0;
    while (ei < e.size()) {
        if (pi < p.size() && p[pi] == '*') {
            if (pi + 1 == p.size())
                return true;
            starPattern = ++pi;
            starEvent = ei + 1;
        } else if (pi < p.size() && (p[pi] == '?' || same(p[pi], e[ei]))) {
            ++pi;
            ++ei;
        } else if (starPattern != std::string::npos) {
            pi = starPattern;
            ei = starEvent++;
        } else {
            return false;
        }
    }
    // Stars left over at the end may stand for nothing, so "ab*" matches "ab".
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

bool StateChartInterpreter::MatchesEvent(Transition* transition, const std::string& instanceId,
                                         const std::string& event, void* data)
{
    // A transition without an event name passes for any event, named ones included. With an empty
    // event only such transitions pass.
    if (!transition->GetEvent().empty() && !MatchEventStrings(transition->GetEvent(), event))
        return false;
    if (transition->GetCondition().empty() || !m_Binding)
        return true;
    return m_Binding->EvaluateCondition(transition->GetCondition(), data, instanceId);
}

void StateChartInterpreter::ExecuteExecutableContent(IAction* action, void* data, const std::string& instanceId)
{
    // While a saved state is entered again its entry actions stay silent, because m_Restoring is
    // set. Listeners and activities do not go through here and are still called.
    if (m_Restoring || !action || !m_Binding)
        return;
    m_Binding->ExecuteAction(action, data, instanceId);
}

void StateChartInterpreter::SendEvent(const std::string& event, void* data, const std::string& instanceId)
{
    // Holding a share keeps the queue alive if a handler removes the instance while it is being
    // drained.
    std::shared_ptr<EventQueue> queue = GetQueue(instanceId);
    queue->push_back({event, data, nullptr});
    // Someone further up the call stack is draining this queue and will get to it.
    if (queue->size() > 1) {
        QueuedEvent& waiting = queue->back();
        // A waiting event is handled after this call has returned, when the caller's data may be
        // gone, so it is copied. The data must therefore be a cl_Argument. An event handled at
        // once uses the caller's pointer.
        if (data) {
            waiting.ownedData = std::make_shared<cl_Argument>(*static_cast<cl_Argument*>(data));
            waiting.data = waiting.ownedData.get();
        }
        return;
    }

    // Counts the events this call drains, including those added by the handlers, so a chart that
    // answers each event with another one ends here instead of hanging.
    int processed = 0;
    while (!queue->empty()) {
        if (++processed > MAX_EVENTS_PER_RUN) {
            LOG_ERROR("The state chart instance '%s' keeps sending itself events; %i queued events dropped, "
                      "starting with '%s'.",
                      instanceId.c_str(), static_cast<int>(queue->size()), queue->front().event.c_str());
            queue->clear();
            return;
        }
        // Taken out of the queue entry, which stays in place (nested sends see it) until popped.
        const QueuedEvent current = std::move(queue->front());
        if (m_Template) {
            ProcessingScope scope(*this);
            // The first top-level state that takes the event uses it up; later ones do not see it.
            for (BasicState* state : m_Template->GetRoot()->GetChildren()) {
                if (HandleEvent(state, current.event, current.data, instanceId))
                    break;
            }
        }
        // The instance was removed (or removed and added again) meanwhile: its
        // old queue is dead.
        auto it = m_EventQueues.find(instanceId);
        if (it == m_EventQueues.end() || it->second != queue) {
            queue->clear();
            return;
        }
        queue->pop_front();
    }
}

bool StateChartInterpreter::HandleEvent(BasicState* state, const std::string& event, void* data,
                                        const std::string& instanceId)
{
    if (!IsInState(state, instanceId))
        return false;
    // Children are asked first, so an inner transition wins over one of an enclosing state for the
    // same event. In a parallel state, too, the first child that takes the event ends the search.
    for (BasicState* child : state->GetChildren()) {
        if (HandleEvent(child, event, data, instanceId))
            return true;
    }
    return CheckTransitions(state, instanceId, event, data);
}

bool StateChartInterpreter::CheckTransitions(BasicState* state, const std::string& instanceId,
                                             const std::string& event, void* data)
{
    // A history state with a record leads to the remembered states. With no record yet, it falls
    // through to its own transitions, which serve as the default.
    if (state->GetType() == STATE_DEEP_HISTORY || state->GetType() == STATE_SHALLOW_HISTORY) {
        HistoryMap& history = m_History[instanceId];
        auto it = history.find(state);
        if (it != history.end() && !it->second.empty()) {
            if (event.empty() && ClosesEventlessLoop(state, instanceId))
                return true;
            const StateList targets = it->second;
            TakeTransition(state, instanceId, targets, nullptr, nullptr);
            return true;
        }
    }
    bool conditionAsked = false;
    for (Transition* transition : state->GetTransitions()) {
        // Without an event only eventless transitions are looked at, their conditions included.
        conditionAsked |= event.empty() && m_Binding && transition->GetEvent().empty() &&
                          !transition->GetCondition().empty();
        if (MatchesEvent(transition, instanceId, event, data)) {
            if (event.empty()) {
                // A condition may decide differently next time round: that circle is no loop (yet).
                if (conditionAsked)
                    m_EventlessSteps.clear();
                else if (ClosesEventlessLoop(state, instanceId))
                    return true;
            }
            // True is returned even if TakeTransition refuses because of a limit, so no outer
            // state tries the same event.
            TakeTransition(state, instanceId, transition->GetTargets(), transition->GetAction(), data);
            return true;
        }
    }
    return false;
}

// Remembers each step as the state plus the active states of the instance. If A leads to B and B
// back to A without events or conditions, the steps are A with A active, B with B active, then A
// with A active again: that pair is known, and true tells the caller not to step. An error is
// logged once per ProcessingScope.
bool StateChartInterpreter::ClosesEventlessLoop(BasicState* state, const std::string& instanceId)
{
    StateList configuration = GetActiveList(instanceId);
    // Sorted, because the same states entered in another order are still the same configuration.
    std::sort(configuration.begin(), configuration.end());
    if (m_EventlessSteps.emplace(state, std::move(configuration)).second)
        return false;
    if (!m_LoopReported)
        LOG_ERROR("The state chart instance '%s' loops through transitions without an event: '%s' steps again "
                  "from where it stepped before; the loop is stopped there.",
                  instanceId.c_str(), state->GetId().c_str());
    m_LoopReported = true;
    return true;
}

void StateChartInterpreter::TakeTransition(BasicState* source, const std::string& instanceId,
                                           const StateList& targetList, IAction* action, void* data)
{
    // Eventless and initial transitions nest; a chart that loops through them
    // would otherwise recurse until the stack runs out.
    if (m_TransitionDepth >= MAX_TRANSITION_DEPTH) {
        if (!m_DepthReported)
            LOG_ERROR("The state chart instance '%s' chains more than %i transitions without an event (a loop?); "
                      "the transition from '%s' is not taken.",
                      instanceId.c_str(), MAX_TRANSITION_DEPTH, source->GetId().c_str());
        m_DepthReported = true;
        return;
    }
    // The depth limit stops long chains, this one wide branching. The count goes on through nested
    // scopes; only the outermost ProcessingScope sets it back to zero.
    if (++m_TransitionsTaken > MAX_TRANSITIONS_PER_EVENT) {
        if (!m_BudgetReported)
            LOG_ERROR("The state chart instance '%s' takes more than %i transitions for one event (a loop?); "
                      "the rest, from '%s' on, are not taken.",
                      instanceId.c_str(), MAX_TRANSITIONS_PER_EVENT, source->GetId().c_str());
        m_BudgetReported = true;
        return;
    }
    // Lowers the depth on every way out, exceptions included.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_TransitionDepth);

    // The list is the transition's own (part of the chart) or a copy of a history record that
    // the exit below may rewrite (see CheckTransitions), so it needs no copy of its own here.
    const StateList& targets = targetList;

    // A transition without targets only runs its content; it leaves nothing.
    if (!targets.empty()) {
        // First the innermost state that contains all targets, then the innermost one that
        // contains this and the source. It decides how much is left.
        BasicState* targetAncestor = FindCommonParent(targets, targets.front());
        BasicState* commonAncestor = FindCommonParent(source, targetAncestor);
        // The single target is the source itself or encloses it: it is left completely and entered
        // again, so a transition from S to S runs the exit and entry actions of S.
        if (commonAncestor && targets.size() == 1 && commonAncestor == targets.front()) {
            SnapHistory(commonAncestor, instanceId);
            DeactivateSubstates(commonAncestor, instanceId);
            Deactivate(commonAncestor, instanceId);
        } else if (commonAncestor) {
            // The common state stays active and only what lies below it is left. Going from A to B
            // inside P runs no exit or entry action of P, and P's own history record is not
            // rewritten.
            DeactivateSubstates(commonAncestor, instanceId);
        } else if (BasicState* top = GetLastActiveTopLevelState(instanceId)) {
            // Nothing contains both sides, so the whole active top-level branch is left, with its
            // history recorded first.
            SnapHistory(top, instanceId);
            DeactivateSubstates(top, instanceId);
            Deactivate(top, instanceId);
        }
    }

    // Runs between leaving and entering: exit actions come before it, entry actions after it.
    ExecuteExecutableContent(action, data, instanceId);

    // For each target the order is fixed: enter it with its missing ancestors, then descend to its
    // initial substates, then look for a step without an event. A history target is resolved by
    // that last call, which leads on to the remembered states.
    for (BasicState* target : targets) {
        Activate(target, instanceId);
        ActivateInitial(target, instanceId);
        CheckTransitions(target, instanceId, std::string(), nullptr);
    }
}

BasicState* StateChartInterpreter::FindCommonParent(BasicState* start, BasicState* other)
{
    // The result may be one of the two states itself, when it contains the other. Null on either
    // side gives null, which TakeTransition handles by leaving the top-level branch.
    if (!start || !other)
        return nullptr;
    for (BasicState* candidate = start; candidate; candidate = candidate->GetParent()) {
        if ((start == candidate || candidate->HasDescendantState(start)) &&
            (other == candidate || candidate->HasDescendantState(other)))
            return candidate;
    }
    return nullptr;
}

BasicState* StateChartInterpreter::FindCommonParent(const StateList& states, BasicState* start)
{
    for (BasicState* candidate = start; candidate; candidate = candidate->GetParent()) {
        bool containsAll = true;
        for (BasicState* state : states) {
            // A null entry is contained nowhere, so a list with one has no common parent.
            if (!state || (state != candidate && !candidate->HasDescendantState(state))) {
                containsAll = false;
                break;
            }
        }
        if (containsAll)
            return candidate;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Entering

void StateChartInterpreter::Activate(BasicState* state, const std::string& instanceId)
{
    // Ancestors are entered first, outermost before innermost, so entry actions run from the
    // outside in.
    BasicState* parent = state->GetParent();
    if (parent && !IsInState(parent, instanceId))
        Activate(parent, instanceId);
    // Asked only after the parent is in: entering a parallel parent enters all its children, this
    // state among them, and without the check it would be listed and entered twice.
    if (IsInState(state, instanceId))
        return;
    // Listed before anyone is told, so a listener or entry action that asks or sends an event
    // already finds the state active.
    GetActiveList(instanceId).push_back(state);
    NotifyActivated(state, instanceId);
    OnActivated(state, instanceId);
}

void StateChartInterpreter::OnActivated(BasicState* state, const std::string& instanceId)
{
    ExecuteExecutableContent(state->GetEntryAction(), nullptr, instanceId);

    const Activity& activity = state->GetActivity();
    if (!activity.name.empty() && m_Binding)
        m_Binding->InvokeActivity(activity.name, activity.parameters, state->GetId(), instanceId);

    if (state->GetType() == STATE_FINAL) {
        // Entering a final state inside "Talk" sends "Talk.Done". If "Talk" is a region of a
        // parallel state and all its regions are now final, the parallel state reports as well. A
        // final state without a parent ends the instance instead.
        BasicState* parent = state->GetParent();
        if (parent) {
            SendEvent(parent->GetId() + ".Done", nullptr, instanceId);
            BasicState* grandParent = parent->GetParent();
            if (grandParent && grandParent->GetType() == STATE_PARALLEL && IsInFinalState(grandParent, instanceId))
                SendEvent(grandParent->GetId() + ".Done", nullptr, instanceId);
        } else {
            StopInstance(instanceId);
        }
    }

    ActivateSubstates(state, instanceId);
}

void StateChartInterpreter::ActivateSubstates(BasicState* state, const std::string& instanceId)
{
    // Only parallel states enter children by themselves; for the others ActivateInitial chooses
    // one.
    if (state->GetType() != STATE_PARALLEL)
        return;
    for (BasicState* child : state->GetChildren())
        Activate(child, instanceId);
    // Activate returns early for a child that is already active, so this second pass completes
    // parallel states nested inside such children.
    for (BasicState* child : state->GetChildren())
        ActivateSubstates(child, instanceId);
}

void StateChartInterpreter::ActivateInitial(BasicState* state, const std::string& instanceId)
{
    if (state->GetType() == STATE_PARALLEL) {
        for (BasicState* child : state->GetChildren())
            ActivateInitial(child, instanceId);
        return;
    }
    // A child that is already active, for instance because it was the target or was restored, must
    // not be replaced by the default.
    for (BasicState* child : state->GetChildren()) {
        if (IsInState(child, instanceId))
            return;
    }
    // The initial state is not entered here; its transition is followed with it as the source,
    // which leads to the default child.
    if (BasicState* initial = state->GetFirstChildOfType(STATE_INITIAL))
        CheckTransitions(initial, instanceId, std::string(), nullptr);
}

bool StateChartInterpreter::IsInFinalState(BasicState* state, const std::string& instanceId)
{
    if (state->GetType() == STATE_FINAL)
        return IsInState(state, instanceId);
    // A parallel state is final only when every region is, and without children it counts as
    // final. Other states need an active final state among their direct children.
    if (state->GetType() == STATE_PARALLEL) {
        for (BasicState* child : state->GetChildren()) {
            if (!IsInFinalState(child, instanceId))
                return false;
        }
        return true;
    }
    for (BasicState* child : state->GetChildren()) {
        if (child->GetType() == STATE_FINAL && IsInState(child, instanceId))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Exiting

void StateChartInterpreter::Deactivate(BasicState* state, const std::string& instanceId)
{
    StateList& active = GetActiveList(instanceId);
    auto it = std::find(active.begin(), active.end(), state);
    // Inactive states are ignored, so callers can simply pass every child.
    if (it == active.end())
        return;
    // Removed before the calls below, so listeners and exit actions see the state as inactive.
    // They may change the list, and the iterator is not used after this.
    active.erase(it);
    NotifyDeactivated(state, instanceId);
    ExecuteExecutableContent(state->GetExitAction(), nullptr, instanceId);
    if (m_Binding)
        m_Binding->CancelInvokedActivity(state->GetId(), instanceId);
}

void StateChartInterpreter::DeactivateSubstates(BasicState* state, const std::string& instanceId)
{
    // Leaves from the inside out and keeps the given state active; the caller decides about that
    // one. In a parallel state all regions are emptied before the first region itself is left.
    if (state->GetType() == STATE_PARALLEL) {
        for (BasicState* child : state->GetChildren()) {
            SnapHistory(child, instanceId);
            DeactivateSubstates(child, instanceId);
        }
        for (BasicState* child : state->GetChildren())
            Deactivate(child, instanceId);
        return;
    }
    for (BasicState* child : state->GetChildren()) {
        // Must come before the substates are left, or there would be nothing to remember.
        SnapHistory(child, instanceId);
        DeactivateSubstates(child, instanceId);
        Deactivate(child, instanceId);
    }
}

void StateChartInterpreter::SnapHistory(BasicState* state, const std::string& instanceId)
{
    // An inactive state keeps its old record; going on would overwrite it with an empty list.
    if (!IsInState(state, instanceId))
        return;
    BasicState* history = state->GetFirstChildOfType(STATE_SHALLOW_HISTORY);
    if (!history)
        history = state->GetFirstChildOfType(STATE_DEEP_HISTORY);
    if (!history)
        return;

    // With P active, its child A and A's leaf a1, a shallow history remembers A and a deep one a1.
    // If a state has both kinds, only the shallow one is filled.
    StateList remembered;
    if (history->GetType() == STATE_DEEP_HISTORY) {
        CollectActiveAtomicSubstates(state, instanceId, remembered);
    } else {
        for (BasicState* child : state->GetChildren()) {
            if (IsInState(child, instanceId))
                remembered.push_back(child);
        }
    }
    StateList& record = m_History[instanceId][history];
    // An unchanged record keeps the remembered steps, so a circle through history states can still
    // be recognised as a loop.
    if (record != remembered) {
        // A history step from here on may go elsewhere than before.
        record = std::move(remembered);
        m_EventlessSteps.clear();
    }
}

void StateChartInterpreter::CollectActiveAtomicSubstates(BasicState* state, const std::string& instanceId,
                                                         StateList& states)
{
    // Collects the innermost active states in chart order and appends them to the list. The state
    // passed in is not added.
    for (BasicState* child : state->GetChildren()) {
        if (!IsInState(child, instanceId))
            continue;
        if (child->IsAtomic())
            states.push_back(child);
        else
            CollectActiveAtomicSubstates(child, instanceId, states);
    }
}

BasicState* StateChartInterpreter::GetLastActiveTopLevelState(const std::string& instanceId)
{
    if (!m_Template)
        return nullptr;
    const StateList& top = m_Template->GetRoot()->GetChildren();
    // Searched from the back, so with several active the one latest in the chart is found.
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if (IsInState(*it, instanceId))
            return *it;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Starting, stopping, saving

void StateChartInterpreter::StartInstance(const std::string& instanceId)
{
    if (!m_Template)
        return;
    // Without an initial state at the top level the instance stays without active states.
    BasicState* initial = m_Template->GetRoot()->GetFirstChildOfType(STATE_INITIAL);
    if (!initial)
        return;
    ProcessingScope scope(*this);
    // Here the initial state is really entered, unlike the nested ones in ActivateInitial, and is
    // left again once its transition is taken.
    Activate(initial, instanceId);
    ActivateInitial(initial, instanceId);
    CheckTransitions(initial, instanceId, std::string(), nullptr);
}

void StateChartInterpreter::StartInstance(const std::string& instanceId, const StateIdList& stateIds,
                                          const HistoryIdMap& historyIds)
{
    if (!m_Template)
        return;
    // A saved list naming a state twice would enter it twice, and a history
    // record doing so doubles the work at every re-entry.
    auto addOnce = [&](StateList& list, BasicState* state, const std::string& where) {
        if (std::find(list.begin(), list.end(), state) != list.end()) {
            LOG_WARNING("The saved state of instance '%s' names the state '%s' twice in %s; it is restored once.",
                        instanceId.c_str(), state->GetId().c_str(), where.c_str());
            return;
        }
        list.push_back(state);
    };
    StateList states;
    // Ids the chart does not know are skipped, so a saved list that only partly fits restores the
    // rest.
    for (const std::string& id : stateIds) {
        if (BasicState* state = m_Template->GetStateByName(id))
            addOnce(states, state, "its active states");
    }

    HistoryMap history;
    for (const auto& entry : historyIds) {
        BasicState* historyState = m_Template->GetStateByName(entry.first);
        if (!historyState)
            continue;
        StateList& members = history[historyState];
        for (const std::string& id : entry.second) {
            if (BasicState* member = m_Template->GetStateByName(id))
                addOnce(members, member, "the history '" + entry.first + "'");
        }
    }
    // Set before any state is entered, because a restored history state looks up its record in the
    // loop below.
    m_History[instanceId] = history;

    ProcessingScope scope(*this);
    for (BasicState* state : states) {
        // Silences entry actions only while the saved state and its ancestors are entered. Default
        // substates and transitions that follow from it are new steps and run their actions
        // normally.
        m_Restoring = true;
        Activate(state, instanceId);
        m_Restoring = false;
        ActivateInitial(state, instanceId);
        CheckTransitions(state, instanceId, std::string(), nullptr);
    }
}

bool StateChartInterpreter::IsActive(const std::string& stateId, const std::string& instanceId)
{
    const StateList& active = GetActiveList(instanceId);
    // Enclosing states are listed too: with leaf "a1" active inside "A", both ids give true.
    for (const BasicState* state : active) {
        if (state->GetId() == stateId)
            return true;
    }
    return false;
}

void StateChartInterpreter::StopInstance(const std::string& instanceId)
{
    // Leaves the active branch but keeps the instance registered, along with its queue and
    // history; RemoveInstance discards those.
    if (BasicState* top = GetLastActiveTopLevelState(instanceId)) {
        DeactivateSubstates(top, instanceId);
        Deactivate(top, instanceId);
    }
}

void StateChartInterpreter::RemoveInstance(const std::string& instanceId)
{
    auto it = std::find(m_Instances.begin(), m_Instances.end(), instanceId);
    if (it == m_Instances.end())
        return;
    m_Instances.erase(it);
    // The cached pointer refers to the list erased below and would dangle, so it is dropped first.
    if (m_CachedActive && m_CachedInstance == instanceId) {
        m_CachedActive = nullptr;
        m_CachedInstance.clear();
    }
    m_ActiveStates.erase(instanceId);
    // A SendEvent still draining this queue notices the missing entry after the current event and
    // stops.
    m_EventQueues.erase(instanceId);
    m_History.erase(instanceId);
}

// Writes only the innermost active states. That is enough for StartInstance, since Activate enters
// missing ancestors itself: "a1" inside "A" is saved as "a1" alone.
void StateChartInterpreter::SnapStateIds(const std::string& instanceId, StateIdList& stateIds)
{
    if (!m_Template)
        return;
    for (BasicState* top : m_Template->GetRoot()->GetChildren()) {
        if (!IsInState(top, instanceId))
            continue;
        if (top->IsAtomic()) {
            stateIds.push_back(top->GetId());
        } else {
            StateList atomic;
            CollectActiveAtomicSubstates(top, instanceId, atomic);
            for (BasicState* state : atomic)
                stateIds.push_back(state->GetId());
        }
    }
}

void StateChartInterpreter::SnapHistoryIds(const std::string& instanceId, HistoryIdMap& historyIds)
{
    auto it = m_History.find(instanceId);
    if (it == m_History.end())
        return;
    for (const auto& entry : it->second) {
        // A history without a record is left out; on restoring, its absence means the same as an
        // empty list.
        if (entry.second.empty())
            continue;
        StateIdList& ids = historyIds[entry.first->GetId()];
        for (BasicState* state : entry.second)
            ids.push_back(state->GetId());
    }
}

void StateChartInterpreter::GetInstances(StateIdList& instances) const
{
    instances.insert(instances.end(), m_Instances.begin(), m_Instances.end());
}

void StateChartInterpreter::Stop()
{
    // A listener or script may add or remove instances meanwhile.
    const StateIdList instances = m_Instances;
    for (const std::string& id : instances)
        StopInstance(id);
}

// ---------------------------------------------------------------------------
// Bookkeeping

StateChartInterpreter::ProcessingScope::ProcessingScope(StateChartInterpreter& interpreter)
    : owner(interpreter), outerSteps(std::move(interpreter.m_EventlessSteps)),
      outerLoopReported(interpreter.m_LoopReported)
{
    // The nested run starts with an empty set of steps, because it may concern another event or
    // instance whose steps would look like repeats of the outer ones. The clear is needed since a
    // moved-from container has no guaranteed content.
    owner.m_EventlessSteps.clear();
    owner.m_LoopReported = false;
    // Only the outermost scope resets the counters. If nested ones did, a chart that sends events
    // from its entry actions would get a new budget each time.
    if (owner.m_ProcessingDepth++ == 0) {
        owner.m_TransitionsTaken = 0;
        owner.m_BudgetReported = false;
        owner.m_DepthReported = false;
    }
}

StateChartInterpreter::ProcessingScope::~ProcessingScope()
{
    --owner.m_ProcessingDepth;
    // The outer run continues with the steps it had, so its own loop detection is not disturbed.
    owner.m_EventlessSteps = std::move(outerSteps);
    owner.m_LoopReported = outerLoopReported;
}

// Remembers the list used last, because IsInState asks for the same instance many times in a row.
// An unknown id gets an empty list.
StateChartInterpreter::StateList& StateChartInterpreter::GetActiveList(const std::string& instanceId)
{
    if (m_CachedActive && m_CachedInstance == instanceId)
        return *m_CachedActive;
    m_CachedActive = &m_ActiveStates[instanceId];
    m_CachedInstance = instanceId;
    return *m_CachedActive;
}

bool StateChartInterpreter::IsInState(BasicState* state, const std::string& instanceId)
{
    const StateList& active = GetActiveList(instanceId);
    return std::find(active.begin(), active.end(), state) != active.end();
}

std::shared_ptr<StateChartInterpreter::EventQueue> StateChartInterpreter::GetQueue(const std::string& instanceId)
{
    // Creates the queue on first use, so events can be sent to an id that was never added.
    std::shared_ptr<EventQueue>& queue = m_EventQueues[instanceId];
    if (!queue)
        queue = std::make_shared<EventQueue>();
    return queue;
}

void StateChartInterpreter::NotifyActivated(BasicState* state, const std::string& instanceId)
{
    m_Listeners.Notify([&](IStateChartListener* listener) { listener->StateActivated(state->GetId(), instanceId); });
}

void StateChartInterpreter::NotifyDeactivated(BasicState* state, const std::string& instanceId)
{
    m_Listeners.Notify(
        [&](IStateChartListener* listener) { listener->StateDeactivated(state->GetId(), instanceId); });
}
