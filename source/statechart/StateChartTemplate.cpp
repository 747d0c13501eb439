/*
 * Keeps a tree of states under a root that it creates itself and deletes at the end. Adding or
 * removing a subtree or a transition changes the owning list and the back pointers together, since
 * removal finds the right list through those pointers. Lookups and collecting start at the root
 * and recurse from there.
 */
#include "statechart/StateChartTemplate.h"
#include <algorithm>
#include "statechart/BasicState.h"
#include "statechart/Transition.h"

namespace {
// Also detaches, when chart is null. The parent of the top state is left to the caller; only the
// states below it get theirs here.
void AttachSubtree(BasicState* state, StateChartTemplate* chart)
{
    state->SetTemplate(chart);
    for (BasicState* child : state->GetChildren()) {
        child->SetParent(state);
        AttachSubtree(child, chart);
    }
}
}

StateChartTemplate::StateChartTemplate() : m_Root(new BasicState(STATE_NORMAL)) {}

StateChartTemplate::~StateChartTemplate()
{
    delete m_Root;
}

// A null parent puts the state in the root's list but leaves its parent pointer null.
// RemoveSubtree reads null as the root again, so both must keep this convention.
void StateChartTemplate::AddSubtree(BasicState* state, BasicState* parent)
{
    (parent ? parent : m_Root)->GetChildren().push_back(state);
    AttachSubtree(state, this);
    state->SetParent(parent);
}

void StateChartTemplate::RemoveSubtree(BasicState* state)
{
    std::vector<BasicState*>& siblings = (state->GetParent() ? state->GetParent() : m_Root)->GetChildren();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), state), siblings.end());
    AttachSubtree(state, nullptr);
}

void StateChartTemplate::AddTransition(Transition* transition, BasicState* state)
{
    transition->SetSource(state);
    state->GetTransitions().push_back(transition);
}

// Only unlinks the transition and does not delete it. One without a source is in no list known
// here, so just the pointer is cleared.
void StateChartTemplate::RemoveTransition(Transition* transition)
{
    BasicState* source = transition->GetSource();
    if (source) {
        std::vector<Transition*>& list = source->GetTransitions();
        list.erase(std::remove(list.begin(), list.end(), transition), list.end());
    }
    transition->SetSource(nullptr);
}

BasicState* StateChartTemplate::GetStateByName(const std::string& id) const
{
    return m_Root->GetStateByName(id);
}

void StateChartTemplate::CollectAllState(std::vector<BasicState*>& states) const
{
    m_Root->CollectAllStates(states);
}

void StateChartTemplate::CollectAllTransitions(std::vector<Transition*>& transitions) const
{
    m_Root->CollectAllTransitions(transitions);
}

// Returns a free id unchanged, otherwise counts up from 1: with "door" and "door1" taken, the
// result is "door2". Nothing is reserved, so a second call before the state is added gives the
// same id.
std::string StateChartTemplate::GetValidId(const std::string& id) const
{
    if (!GetStateByName(id))
        return id;
    const std::string base = id.empty() ? "undefined" : id;
    for (unsigned long number = 1;; ++number) {
        std::string candidate = base + std::to_string(number);
        if (!GetStateByName(candidate))
            return candidate;
    }
}
