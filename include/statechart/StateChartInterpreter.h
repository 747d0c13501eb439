#pragma once
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "common/cl_ListenerList.h"
#include "statechart/BasicState.h"
#include "statechart/StateChartTemplate.h"

class cl_Argument;
class IAction;
class IDataBinding;
class IStateChartListener;

// Runs one state-chart template for any number of named instances. Each
// instance has its own configuration, event queue and history; events are
// processed run-to-completion per instance.
class StateChartInterpreter {
public:
    struct QueuedEvent {
        std::string event;
        void* data;
        // A copy of the data for an event that has to wait: the sender's
        // argument is usually gone by the time the event is processed.
        std::shared_ptr<cl_Argument> ownedData;
    };
    typedef std::vector<std::string> StateIdList;
    typedef std::map<std::string, StateIdList> HistoryIdMap;

    // The binding may be null.
    StateChartInterpreter(IDataBinding* binding, std::unique_ptr<StateChartTemplate> chart);
    virtual ~StateChartInterpreter();

    StateChartInterpreter(const StateChartInterpreter&) = delete;
    StateChartInterpreter& operator=(const StateChartInterpreter&) = delete;

    void AddListener(IStateChartListener* listener);
    void RemoveListener(IStateChartListener* listener);

    void AddInstance(const std::string& instanceId);
    // Fresh start through the root's initial pseudo-state.
    void StartInstance(const std::string& instanceId);
    // Restores a saved configuration and history.
    void StartInstance(const std::string& instanceId, const StateIdList& stateIds, const HistoryIdMap& historyIds);
    void SendEvent(const std::string& event, void* data, const std::string& instanceId);
    bool IsActive(const std::string& stateId, const std::string& instanceId);
    void StopInstance(const std::string& instanceId);
    void RemoveInstance(const std::string& instanceId);

    void SnapStateIds(const std::string& instanceId, StateIdList& stateIds);
    void SnapHistoryIds(const std::string& instanceId, HistoryIdMap& historyIds);
    void GetInstances(StateIdList& instances) const;
    void Stop();

    IDataBinding* GetDataBinding() const { return m_Binding; }
    StateChartTemplate* GetTemplate() const { return m_Template.get(); }

    // Case-insensitive event match with the wildcards "*" and "?"; an empty
    // pattern matches everything.
    static bool MatchEventStrings(const std::string& pattern, const std::string& event);

    // Nested transitions one event step may chain (eventless and initial
    // transitions) before the chain is cut off as a loop.
    static const int MAX_TRANSITION_DEPTH = 100;
    // Events one instance may process in one run before the rest of its
    // queue is dropped as a loop.
    static const int MAX_EVENTS_PER_RUN = 10000;
    // Transitions one event (or one start) may take in all, nested calls
    // included: a chart whose eventless transitions branch would otherwise
    // take exponentially many within the depth bound.
    static const int MAX_TRANSITIONS_PER_EVENT = 10000;

private:
    typedef std::vector<BasicState*> StateList;
    typedef std::map<BasicState*, StateList> HistoryMap;
    typedef std::deque<QueuedEvent> EventQueue;

    bool MatchesEvent(Transition* transition, const std::string& instanceId, const std::string& event, void* data);
    void ExecuteExecutableContent(IAction* action, void* data, const std::string& instanceId);
    bool HandleEvent(BasicState* state, const std::string& event, void* data, const std::string& instanceId);
    bool CheckTransitions(BasicState* state, const std::string& instanceId, const std::string& event, void* data);
    // True when an eventless step from the state, decided without a condition, was already taken
    // from the same configuration in this event: the steps in between run in a circle.
    bool ClosesEventlessLoop(BasicState* state, const std::string& instanceId);
    void TakeTransition(BasicState* source, const std::string& instanceId, const StateList& targets,
                        IAction* action, void* data);
    static BasicState* FindCommonParent(const StateList& states, BasicState* start);
    // The same for the two states, start and other.
    static BasicState* FindCommonParent(BasicState* start, BasicState* other);

    void Activate(BasicState* state, const std::string& instanceId);
    void OnActivated(BasicState* state, const std::string& instanceId);
    void ActivateSubstates(BasicState* state, const std::string& instanceId);
    void ActivateInitial(BasicState* state, const std::string& instanceId);
    bool IsInFinalState(BasicState* state, const std::string& instanceId);

    void Deactivate(BasicState* state, const std::string& instanceId);
    void DeactivateSubstates(BasicState* state, const std::string& instanceId);
    void SnapHistory(BasicState* state, const std::string& instanceId);
    void CollectActiveAtomicSubstates(BasicState* state, const std::string& instanceId, StateList& states);
    BasicState* GetLastActiveTopLevelState(const std::string& instanceId);

    StateList& GetActiveList(const std::string& instanceId);
    bool IsInState(BasicState* state, const std::string& instanceId);
    std::shared_ptr<EventQueue> GetQueue(const std::string& instanceId);

    // Brackets one event's (or one start's) processing; the outermost one
    // resets the transition budget.
    struct ProcessingScope {
        explicit ProcessingScope(StateChartInterpreter& interpreter);
        ~ProcessingScope();
        StateChartInterpreter& owner;
        // The enclosing event's eventless steps, back when this one is done.
        std::set<std::pair<BasicState*, StateList>> outerSteps;
        bool outerLoopReported;
    };

    void NotifyActivated(BasicState* state, const std::string& instanceId);
    void NotifyDeactivated(BasicState* state, const std::string& instanceId);

    bool m_Restoring = false;
    std::unique_ptr<StateChartTemplate> m_Template;
    std::map<std::string, StateList> m_ActiveStates;
    StateIdList m_Instances;
    // Shared so a queue being drained survives the instance's removal.
    std::map<std::string, std::shared_ptr<EventQueue>> m_EventQueues;
    std::map<std::string, HistoryMap> m_History;
    IDataBinding* m_Binding;
    cl_ListenerList<IStateChartListener> m_Listeners;
    StateList* m_CachedActive = nullptr;
    std::string m_CachedInstance;
    int m_TransitionDepth = 0;
    int m_ProcessingDepth = 0;
    int m_TransitionsTaken = 0;
    bool m_BudgetReported = false;
    bool m_DepthReported = false;
    // Eventless steps of the current event decided without a condition: source and the
    // configuration (sorted) it stepped from. Forgotten whenever a condition or a changed
    // history record might make the same step turn out differently.
    std::set<std::pair<BasicState*, StateList>> m_EventlessSteps;
    bool m_LoopReported = false;
};
