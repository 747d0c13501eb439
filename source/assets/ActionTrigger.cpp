/*
 * Connects sequence actions to what follows them. An action tells its listeners about start, end
 * and abort; a trigger is such a listener on its input actions, decides from these events whether
 * it becomes active, and passes each change on to its outputs. The timeline trigger fires on the
 * moment of an event or after a delay, the success trigger on the outcome. Listeners, inputs and
 * outputs are held as plain pointers, so whoever is destroyed must be taken out of the lists
 * first.
 */
#include "assets/ActionTrigger.h"
#include <algorithm>
#include <tinyxml.h>
#include "assets/cl_SeqAction.h"
#include "common/Logger.h"

// ---- listener list ----

void cl_ActionListenerList::AddListener(IActionListener* listener)
{
    // Duplicates are not filtered: a listener added twice is told twice, while one RemoveListener
    // takes out both entries.
    m_Listeners.push_back(listener);
}

void cl_ActionListenerList::RemoveListener(IActionListener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

bool cl_ActionListenerList::HasListener(IActionListener* listener) const
{
    return std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end();
}

// A listener may attach or detach others while it is told: index the live list.
void cl_ActionListenerList::NotifyListenersOnActivated(cl_SeqAction* action)
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnActivated(action);
}

void cl_ActionListenerList::NotifyListenersOnStart(cl_SeqAction* action)
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnStarted(action);
}

void cl_ActionListenerList::NotifyListenersOnDone(cl_SeqAction* action, bool success)
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnDone(action, success);
}

void cl_ActionListenerList::NotifyListenersOnAborted(cl_SeqAction* action, bool skipped)
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnAborted(action, skipped);
}

// ---- base trigger ----

void cl_BaseActionTrigger::SetActive(bool active)
{
    // Outputs hear only of real changes. Several inputs finishing one after another thus activate
    // them once, until the trigger has been inactive again.
    if (active == m_Active)
        return;
    // Set before the outputs are told, so an output that leads back into SetActive with the same
    // value ends at the test above.
    m_Active = active;
    for (size_t i = 0; i < m_Outputs.size(); ++i) {
        if (active)
            m_Outputs[i]->OnActivated(this);
        else
            m_Outputs[i]->OnDeactivated(this);
    }
}

// Links both sides: the trigger lists the action, and the action lists the trigger as listener.
// RemoveInput undoes both, so m_Inputs should not be changed in any other way.
void cl_BaseActionTrigger::AddInput(cl_SeqAction* action)
{
    if (!action)
        return;
    m_Inputs.push_back(action);
    action->AddListener(this);
}

void cl_BaseActionTrigger::RemoveInput(cl_SeqAction* action)
{
    if (!action)
        return;
    m_Inputs.erase(std::remove(m_Inputs.begin(), m_Inputs.end(), action), m_Inputs.end());
    action->RemoveListener(this);
}

bool cl_BaseActionTrigger::HasInput(cl_SeqAction* action) const
{
    return std::find(m_Inputs.begin(), m_Inputs.end(), action) != m_Inputs.end();
}

void cl_BaseActionTrigger::RemoveOutput(IActionTriggerListener* listener)
{
    m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), listener), m_Outputs.end());
}

bool cl_BaseActionTrigger::HasOutput(IActionTriggerListener* listener) const
{
    return std::find(m_Outputs.begin(), m_Outputs.end(), listener) != m_Outputs.end();
}

void cl_BaseActionTrigger::ToXml(TiXmlElement* element)
{
    if (!element)
        return;
    // Only ids are written, so the actions and listeners themselves have to be saved elsewhere.
    for (cl_SeqAction* input : m_Inputs) {
        TiXmlElement child("input");
        child.SetAttribute("actionid", input->GetId());
        element->InsertEndChild(child);
    }
    for (IActionTriggerListener* output : m_Outputs) {
        TiXmlElement child("output");
        child.SetAttribute("listenerid", output->GetListenerId());
        element->InsertEndChild(child);
    }
}

// ---- timeline trigger ----

void cl_TimelineActionTrigger::OnStarted(cl_SeqAction*)
{
    m_Started = true;
    if (m_Type & TYPE_ONSTART)
        SetActive(true);
}

// Makes up for a missing start when an action reports its end first. It logs a warning and then
// does what OnStarted would have done, so an on-start trigger still fires. After a normal start it
// returns at once.
void cl_TimelineActionTrigger::StartedLate(const char* what)
{
    if (m_Started)
        return;
    LOG_WARNING("The ActionTrigger '%s' has been notified '%s' before it has been notified 'OnStarted'!",
                GetId().c_str(), what);
    m_Started = true;
    if (m_Type & TYPE_ONSTART)
        SetActive(true);
}

void cl_TimelineActionTrigger::OnDone(cl_SeqAction*, bool)
{
    StartedLate("OnDone");
    if (m_Type & TYPE_ONDONE)
        SetActive(true);
}

void cl_TimelineActionTrigger::OnAborted(cl_SeqAction*, bool)
{
    StartedLate("OnAborted");
    if (m_Type & TYPE_ONABORTED)
        SetActive(true);
}

// Counts from the start of the input and stops once the trigger is active. With a delay of 1.0 and
// steps of 0.4 the sum goes 0.4, 0.8, 1.2, and the trigger fires on the third step.
void cl_TimelineActionTrigger::Update(float dt)
{
    if (!(m_Type & TYPE_DELAYED) || !m_Started || IsActive())
        return;
    m_Elapsed += dt;
    if (m_Elapsed >= m_Delay)
        SetActive(true);
}

// Both values must be cleared, or a delayed trigger would go on counting in the next run before
// its input has started.
void cl_TimelineActionTrigger::Reset()
{
    cl_BaseActionTrigger::Reset();
    m_Started = false;
    m_Elapsed = 0.0f;
}

void cl_TimelineActionTrigger::ToXml(TiXmlElement* element)
{
    cl_BaseActionTrigger::ToXml(element);
    if (!element)
        return;
    if (m_Type & TYPE_ONSTART) {
        element->SetAttribute("type", "OnStart");
    } else if (m_Type & TYPE_DELAYED) {
        element->SetAttribute("type", "Delayed");
        element->SetDoubleAttribute("delay", m_Delay);
    } else if (m_Type & TYPE_ONDONE) {
        element->SetAttribute("type", "OnDone");
    }
}

// ---- success trigger ----

void cl_SuccessActionTrigger::OnDone(cl_SeqAction*, bool success)
{
    // A success trigger becomes active on true, a failure trigger on false. The opposite outcome
    // sets it inactive, so a repeated input can withdraw an earlier result.
    SetActive(m_OnSuccess ? success : !success);
}

void cl_SuccessActionTrigger::OnAborted(cl_SeqAction*, bool skipped)
{
    // A skipped action counts as a success and any other abort as a failure.
    SetActive(m_OnSuccess ? skipped : !skipped);
}

void cl_SuccessActionTrigger::ToXml(TiXmlElement* element)
{
    cl_BaseActionTrigger::ToXml(element);
    if (element)
        element->SetAttribute("type", m_OnSuccess ? "OnSuccess" : "OnFailed");
}
