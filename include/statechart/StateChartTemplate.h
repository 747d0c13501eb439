#pragma once
#include <string>
#include <vector>

class BasicState;
class Transition;
class StateChartInterpreter;

// One parsed state chart. The root stands for the "scxml" element; states
// directly under it have no parent.
class StateChartTemplate {
public:
    StateChartTemplate();
    virtual ~StateChartTemplate();

    StateChartTemplate(const StateChartTemplate&) = delete;
    StateChartTemplate& operator=(const StateChartTemplate&) = delete;

    BasicState* GetRoot() const { return m_Root; }
    StateChartInterpreter* GetInterpreter() const { return m_Interpreter; }
    void SetInterpreter(StateChartInterpreter* interpreter) { m_Interpreter = interpreter; }

    // Appends the state under the parent (the root when null) and attaches its subtree.
    void AddSubtree(BasicState* state, BasicState* parent);
    // Detaches the subtree; nothing is deleted.
    void RemoveSubtree(BasicState* state);
    void AddTransition(Transition* transition, BasicState* state);
    void RemoveTransition(Transition* transition);

    // The empty id finds the root.
    BasicState* GetStateByName(const std::string& id) const;
    void CollectAllState(std::vector<BasicState*>& states) const;
    void CollectAllTransitions(std::vector<Transition*>& transitions) const;

    // An id not yet used by any state of this template.
    std::string GetValidId(const std::string& id) const;

private:
    BasicState* m_Root;
    StateChartInterpreter* m_Interpreter = nullptr;
};
