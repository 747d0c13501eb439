/*
 * Runs a set of actions linked by triggers, from Start() to a final report. The sequence listens
 * to its actions: an activated one joins the active list, Update() drives that list and the
 * triggers, and CheckActions() removes what is done. Once no action is active or queued and no
 * trigger is pending, the run is over, and the caller and the host are told. Abort() ends a run
 * early, and Skip() hurries the active actions along. The owning containers keep the objects
 * alive, while the other lists hold plain pointers to them.
 */
#include "assets/cl_SequenceAsset.h"
#include <algorithm>
#include <cstdlib>
#include <tinyxml.h>
#include "assets/ActionTrigger.h"
#include "assets/FlowSeqActions.h"
#include "assets/IGameComponentsHub.h"
#include "assets/ISequenceHost.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_SeqAction.h"
#include "common/Argument.h"
#include "common/CommonIncludes.h"

namespace {

cl_Character* Avatar()
{
    IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
    return components ? components->GetAvatar() : nullptr;
}

}  // namespace

cl_SequenceAsset::cl_SequenceAsset() = default;

cl_SequenceAsset::~cl_SequenceAsset()
{
    Clear();
}

cl_SeqAction* cl_SequenceAsset::AddAction(std::unique_ptr<cl_SeqAction> action)
{
    if (!action)
        return nullptr;
    cl_SeqAction* added = action.get();
    // The sequence must hear the action, since OnActivated() is what fills the active list.
    added->AddListener(this);
    m_Actions.push_back(added);
    m_OwnedActions.push_back(std::move(action));
    added->SetOwner(this);
    return added;
}

// Hands ownership back to the caller; null, or an action not owned here, gives null and changes
// nothing. The action is also taken out of the plain-pointer lists, so they don't point to it once
// the caller deletes it.
std::unique_ptr<cl_SeqAction> cl_SequenceAsset::RemoveAction(cl_SeqAction* action)
{
    auto owned = std::find_if(m_OwnedActions.begin(), m_OwnedActions.end(),
                              [action](const std::unique_ptr<cl_SeqAction>& a) { return a.get() == action; });
    if (!action || owned == m_OwnedActions.end())
        return nullptr;
    std::unique_ptr<cl_SeqAction> removed = std::move(*owned);
    m_OwnedActions.erase(owned);
    action->RemoveListener(this);
    m_Actions.erase(std::remove(m_Actions.begin(), m_Actions.end(), action), m_Actions.end());
    m_ActiveActions.erase(std::remove(m_ActiveActions.begin(), m_ActiveActions.end(), action),
                          m_ActiveActions.end());
    m_ActivationQueue.erase(std::remove(m_ActivationQueue.begin(), m_ActivationQueue.end(), action),
                            m_ActivationQueue.end());
    if (action->GetOwner() == this)
        action->SetOwner(nullptr);
    return removed;
}

cl_BaseActionTrigger* cl_SequenceAsset::AddTrigger(std::unique_ptr<cl_BaseActionTrigger> trigger)
{
    if (!trigger)
        return nullptr;
    m_Triggers.push_back(trigger.get());
    m_OwnedTriggers.push_back(std::move(trigger));
    return m_Triggers.back();
}

void cl_SequenceAsset::Clear()
{
    // Triggers first: they hear the actions, not the other way round.
    m_Triggers.clear();
    m_OwnedTriggers.clear();
    m_Actions.clear();
    m_OwnedActions.clear();
    m_ActiveActions.clear();
    m_ActivationQueue.clear();
}

cl_SeqAction* cl_SequenceAsset::GetActionById(const std::string& id) const
{
    for (cl_SeqAction* action : m_Actions) {
        if (action->GetId() == id)
            return action;
    }
    return nullptr;
}

IActionTriggerListener* cl_SequenceAsset::GetActionTriggerListenerById(const std::string& id) const
{
    return GetActionById(id);
}

cl_BaseActionTrigger* cl_SequenceAsset::GetTriggerById(const std::string& id) const
{
    for (cl_BaseActionTrigger* trigger : m_Triggers) {
        if (trigger->GetId() == id)
            return trigger;
    }
    return nullptr;
}

cl_SeqAction* cl_SequenceAsset::GetStartAction() const
{
    // A start id that matches no action falls back to the first action added, so a sequence read
    // in plain document order needs no start attribute.
    if (cl_SeqAction* action = GetActionById(m_StartActionId))
        return action;
    return m_Actions.empty() ? nullptr : m_Actions.front();
}

void cl_SequenceAsset::OnActivated(cl_SeqAction* action)
{
    m_ActiveActions.push_back(action);
    // Clearing m_Interactive keeps later actions from reporting the lock to the host again.
    if (m_Interactive && !action->KeepsInteractive()) {
        m_Interactive = false;
        if (ISequenceHost* host = cl_Seam<ISequenceHost>::Get())
            host->SequenceLocked(this);
    }
}

void cl_SequenceAsset::Reset()
{
    for (cl_SeqAction* action : m_Actions)
        action->Reset();
    for (cl_BaseActionTrigger* trigger : m_Triggers)
        trigger->Reset();
    m_ActiveActions.clear();
    m_Running = false;
    m_Done = false;
    m_SkipAll = false;
    m_AbortRequested = false;
}

void cl_SequenceAsset::Start()
{
    Reset();
    m_Running = true;
    // A run reset without finishing keeps its block; it is not taken twice.
    if (m_BlockIdle && !m_IdleBlocked) {
        if (cl_Character* avatar = Avatar()) {
            if (ISequenceHost* host = cl_Seam<ISequenceHost>::Get())
                host->AddIdleBlock(avatar);
            m_IdleBlocked = true;
        }
    }
    // All actions hear of the start before the first one is activated, so the sync tokens of the
    // whole sequence are taken before anything runs.
    for (cl_SeqAction* action : m_Actions)
        action->OnSequenceStart();
    if (cl_SeqAction* start = GetStartAction())
        Activate(start);
}

void cl_SequenceAsset::Activate(cl_SeqAction* action)
{
    if (!action)
        return;
    // The action stays at the front of the queue while its Activate() runs, which marks the queue
    // as busy. If A activates B and C meanwhile, those calls find more than one entry and just
    // append; the outer loop runs B and C after A has returned. Chains of instant actions thus
    // don't nest ever deeper, and CheckActions() can't end the run halfway through.
    m_ActivationQueue.push_back(action);
    if (m_ActivationQueue.size() > 1)
        return;
    while (!m_ActivationQueue.empty()) {
        m_ActivationQueue.front()->Activate();
        m_ActivationQueue.pop_front();
    }
}

void cl_SequenceAsset::Update(float dt)
{
    if (!m_Running || m_Done)
        return;
    // While m_SkipAll is set, each update skips whatever has become active since the last one.
    if (m_SkipAll)
        Skip();
    CheckActions();
    if (m_Done)
        return;
    // Work on a copy: an action that finishes here can activate others through its triggers, and
    // OnActivated() would then grow the list being walked.
    const ActionList active(m_ActiveActions);
    for (cl_SeqAction* action : active)
        action->Update(dt);
    for (cl_BaseActionTrigger* trigger : m_Triggers)
        trigger->Update(dt);
    CheckActions();
}

void cl_SequenceAsset::CheckActions()
{
    if (m_Done || !m_Running)
        return;
    m_ActiveActions.erase(std::remove_if(m_ActiveActions.begin(), m_ActiveActions.end(),
                                         [](cl_SeqAction* action) { return action->IsDone(); }),
                          m_ActiveActions.end());
    if (!m_ActiveActions.empty() || !m_ActivationQueue.empty())
        return;
    // A pending trigger may still activate something, so the run stays open for it.
    for (cl_BaseActionTrigger* trigger : m_Triggers) {
        if (trigger->IsPending())
            return;
    }
    // Set before anyone is told, so that a nested CheckActions() returns at once and doesn't
    // report the end a second time.
    m_Done = true;
    ReleaseIdleBlock();
    if (m_Caller) {
        cl_Argument id;
        id.SetString(GetId());
        m_Caller->Send("sequence.Done", &id);
    }
    for (cl_SeqAction* action : m_Actions)
        action->OnSequenceStop(false);
    if (ISequenceHost* host = cl_Seam<ISequenceHost>::Get())
        host->SequenceDone(this);
}

void cl_SequenceAsset::Skip()
{
    // Copied for the same reason as in Update(). Actions that a skipped one activates are not
    // skipped in this pass.
    const ActionList active(m_ActiveActions);
    for (cl_SeqAction* action : active)
        action->Skip();
    CheckActions();
}

void cl_SequenceAsset::Abort()
{
    // A finished run has reported its end already; it cannot be aborted afterwards.
    if (m_Done)
        return;
    ReleaseIdleBlock();
    for (cl_SeqAction* action : m_Actions)
        action->OnSequenceStop(true);
    m_Done = true;
    if (m_Caller)
        m_Caller->Send("sequence.Abort", nullptr);
}

void cl_SequenceAsset::ReleaseIdleBlock()
{
    // A run that took no block has nothing to give back, so both ways of ending a run can call
    // this.
    if (!m_IdleBlocked)
        return;
    if (cl_Character* avatar = Avatar()) {
        if (ISequenceHost* host = cl_Seam<ISequenceHost>::Get())
            host->RemoveIdleBlock(avatar);
    }
    m_IdleBlocked = false;
}

void cl_SequenceAsset::JumpToMarker(const std::string& name)
{
    std::string marker = name;
    // In the random form the number starts at position 7, after "random" and one separator.
    // "random:5" gives a count of 5, and r = 0.5 then makes 2, so the action with the marker "2"
    // is sought. A bare "random" uses a count of 2.
    if (marker.compare(0, 6, "random") == 0) {
        int count = marker.size() > 7 ? atoi(marker.c_str() + 7) : 0;
        if (marker.size() <= 7)
            count = 2;
        const double r = static_cast<double>(rand()) / 2147483648.0;
        marker = string_format("%i", static_cast<int>(r * count));
    }
    for (cl_SeqAction* action : m_Actions) {
        cl_MarkerSeqAction* candidate = dynamic_cast<cl_MarkerSeqAction*>(action);
        if (candidate && candidate->GetMarker() == marker) {
            Activate(candidate);
            // The jump may have completed at once and left nothing active, so see whether the run
            // is over.
            CheckActions();
            return;
        }
    }
}

void cl_SequenceAsset::CurrentStateToXml(TiXmlElement* element)
{
    if (!element)
        return;
    TiXmlElement* waiting = element->InsertEndChild(TiXmlElement("waiting"))->ToElement();
    TiXmlElement* active = element->InsertEndChild(TiXmlElement("active"))->ToElement();
    for (cl_SeqAction* action : m_ActiveActions) {
        // Finished actions can still be listed, as they stay until CheckActions() drops them.
        if (action->IsDone())
            continue;
        TiXmlElement* parent = action->IsActivated() ? active : waiting;
        action->ToXml(parent->InsertEndChild(TiXmlElement("action"))->ToElement());
    }
    for (cl_BaseActionTrigger* trigger : m_Triggers) {
        if (trigger->IsActive())
            continue;
        TiXmlElement* parent = trigger->IsPending() ? active : waiting;
        trigger->ToXml(parent->InsertEndChild(TiXmlElement("trigger"))->ToElement());
    }
}

void cl_SequenceAsset::AddThings(TiXmlElement* element)
{
    for (cl_SeqAction* action : m_Actions)
        action->AddThings(element);
}
