#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

class IAction;
class Transition;
class StateChartTemplate;

// Kind of a state node.
enum StateType : int32_t {
    STATE_NORMAL = 0,
    STATE_PARALLEL = 1,
    STATE_FINAL = 2,
    STATE_DEEP_HISTORY = 3,
    STATE_SHALLOW_HISTORY = 4,
    STATE_INITIAL = 5,
};

struct Parameter {
    std::string name;
    std::string value;
};

// Something to invoke while a state is active; an empty name means none.
struct Activity {
    std::string name;
    std::list<Parameter> parameters;
};

// One node of a state chart. Owns its children, its transitions and its
// entry and exit actions.
class BasicState {
public:
    BasicState();
    explicit BasicState(StateType type);
    virtual ~BasicState();

    BasicState(const BasicState&) = delete;
    BasicState& operator=(const BasicState&) = delete;

    const std::string& GetId() const { return m_Id; }
    // On an attached state the id is first made unique within the template.
    void SetId(const std::string& id);

    StateType GetType() const { return m_Type; }
    BasicState* GetParent() const { return m_Parent; }
    void SetParent(BasicState* parent) { m_Parent = parent; }
    StateChartTemplate* GetTemplate() const { return m_Template; }
    void SetTemplate(StateChartTemplate* chart) { m_Template = chart; }

    const std::vector<BasicState*>& GetChildren() const { return m_Children; }
    std::vector<BasicState*>& GetChildren() { return m_Children; }
    const std::vector<Transition*>& GetTransitions() const { return m_Transitions; }
    std::vector<Transition*>& GetTransitions() { return m_Transitions; }

    IAction* GetEntryAction() const { return m_EntryAction; }
    IAction* GetExitAction() const { return m_ExitAction; }
    // Takes ownership; a previous action is deleted.
    void SetEntryAction(IAction* action);
    void SetExitAction(IAction* action);

    const Activity& GetActivity() const { return m_Activity; }
    Activity& GetActivity() { return m_Activity; }

    void AddSubtree(BasicState* child);
    void AddTransition(Transition* transition);

    bool HasSubState(const BasicState* state) const;
    bool HasDescendantState(const BasicState* state) const;
    BasicState* GetStateByName(const std::string& id);
    BasicState* GetFirstChildOfType(StateType type) const;
    void CollectAllStates(std::vector<BasicState*>& states) const;
    void CollectAllTransitions(std::vector<Transition*>& transitions) const;

    bool IsAtomic() const { return m_Children.empty() && (m_Type == STATE_NORMAL || m_Type == STATE_FINAL); }

private:
    std::vector<BasicState*> m_Children;
    std::vector<Transition*> m_Transitions;
    IAction* m_EntryAction = nullptr;
    IAction* m_ExitAction = nullptr;
    Activity m_Activity;
    StateChartTemplate* m_Template = nullptr;
    std::string m_Id;
    BasicState* m_Parent = nullptr;
    StateType m_Type = STATE_NORMAL;
};
