/*
 * A transition owns its action and deletes it when it is replaced or the transition dies; it only
 * refers to its targets.
 */
#include "statechart/Transition.h"
#include "statechart/BasicState.h"
#include "statechart/IAction.h"

Transition::~Transition()
{
    delete m_Action;
}

void Transition::SetAction(IAction* action)
{
    // Setting the same action again must not delete it, because the pointer stays in use.
    if (action != m_Action)
        delete m_Action;
    m_Action = action;
}

std::string Transition::GetTargetStateIdString() const
{
    std::string ids;
    for (size_t i = 0; i < m_Targets.size(); ++i) {
        if (i > 0)
            ids += ' ';
        ids += m_Targets[i]->GetId();
    }
    return ids;
}
