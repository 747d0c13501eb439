/*
 * Forms the tree of a state chart: each state owns its children, its outgoing transitions and its
 * entry and exit actions, and deletes them with itself. States attached to a template pass ids,
 * new children and new transitions through it; others link them directly. The searches walk the
 * tree recursively, in the order in which children were added.
 */
#include "statechart/BasicState.h"
#include <algorithm>
#include "statechart/IAction.h"
#include "statechart/StateChartTemplate.h"
#include "statechart/Transition.h"

BasicState::BasicState() = default;

BasicState::BasicState(StateType type) : m_Type(type) {}

BasicState::~BasicState()
{
    for (BasicState* child : m_Children)
        delete child;
    for (Transition* transition : m_Transitions)
        delete transition;
    delete m_EntryAction;
    delete m_ExitAction;
}

void BasicState::SetId(const std::string& id)
{
    m_Id = m_Template ? m_Template->GetValidId(id) : id;
}

void BasicState::SetEntryAction(IAction* action)
{
    // Setting the action already held must not delete it, or the member would point to freed
    // memory.
    if (action != m_EntryAction)
        delete m_EntryAction;
    m_EntryAction = action;
}

void BasicState::SetExitAction(IAction* action)
{
    if (action != m_ExitAction)
        delete m_ExitAction;
    m_ExitAction = action;
}

void BasicState::AddSubtree(BasicState* child)
{
    if (m_Template) {
        m_Template->AddSubtree(child, this);
        return;
    }
    m_Children.push_back(child);
    child->m_Parent = this;
}

void BasicState::AddTransition(Transition* transition)
{
    if (m_Template) {
        m_Template->AddTransition(transition, this);
        return;
    }
    m_Transitions.push_back(transition);
    transition->SetSource(this);
}

bool BasicState::HasSubState(const BasicState* state) const
{
    return std::find(m_Children.begin(), m_Children.end(), state) != m_Children.end();
}

// The state itself does not count as its own descendant, so callers that want it included compare
// separately.
bool BasicState::HasDescendantState(const BasicState* state) const
{
    for (const BasicState* child : m_Children) {
        if (child == state || child->HasDescendantState(state))
            return true;
    }
    return false;
}

BasicState* BasicState::GetStateByName(const std::string& id)
{
    if (m_Id == id)
        return this;
    for (BasicState* child : m_Children) {
        if (BasicState* found = child->GetStateByName(id))
            return found;
    }
    return nullptr;
}

BasicState* BasicState::GetFirstChildOfType(StateType type) const
{
    for (BasicState* child : m_Children) {
        if (child->m_Type == type)
            return child;
    }
    return nullptr;
}

// Appends without clearing, leaves out the state itself and lists a whole level before going
// deeper: children A and B, with a1 below A, give A, B, a1.
void BasicState::CollectAllStates(std::vector<BasicState*>& states) const
{
    states.insert(states.end(), m_Children.begin(), m_Children.end());
    for (const BasicState* child : m_Children)
        child->CollectAllStates(states);
}

// Unlike CollectAllStates this includes what belongs to the state itself.
void BasicState::CollectAllTransitions(std::vector<Transition*>& transitions) const
{
    transitions.insert(transitions.end(), m_Transitions.begin(), m_Transitions.end());
    for (const BasicState* child : m_Children)
        child->CollectAllTransitions(transitions);
}
