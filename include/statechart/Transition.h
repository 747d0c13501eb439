#pragma once
#include <string>
#include <vector>

class BasicState;
class IAction;

// A transition from its source state to its targets, chosen by an event
// pattern and an optional Lua condition.
class Transition {
public:
    Transition() = default;
    virtual ~Transition();

    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    BasicState* GetSource() const { return m_Source; }
    void SetSource(BasicState* source) { m_Source = source; }

    const std::vector<BasicState*>& GetTargets() const { return m_Targets; }
    void SetTargets(const std::vector<BasicState*>& targets) { m_Targets = targets; }
    void AddTarget(BasicState* target) { m_Targets.push_back(target); }

    const std::string& GetEvent() const { return m_Event; }
    void SetEvent(const std::string& event) { m_Event = event; }
    const std::string& GetCondition() const { return m_Cond; }
    void SetCondition(const std::string& cond) { m_Cond = cond; }

    IAction* GetAction() const { return m_Action; }
    // Takes ownership; a previous action is deleted.
    void SetAction(IAction* action);

    // The targets' ids joined by single spaces.
    std::string GetTargetStateIdString() const;

private:
    BasicState* m_Source = nullptr;
    std::vector<BasicState*> m_Targets;
    std::string m_Event;
    std::string m_Cond;
    IAction* m_Action = nullptr;
};
