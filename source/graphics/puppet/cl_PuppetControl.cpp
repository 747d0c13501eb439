/*
 * Lets a control change weights, speeds and poses of a puppet's animation tree for as long as it
 * is active, and puts them back afterwards. TryToActivate only hands a request to the owner;
 * GrantActivation or DenyActivation carries the answer. The first change of a node or pose records
 * its old value, and ResetChanges restores those values when the control is deactivated or reset.
 * Disabling an active control only asks for its deactivation, which ConfirmDeactivaton completes.
 * A listener hears of activation, deactivation and the result of a pending request.
 */
#include "graphics/puppet/cl_PuppetControl.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"

// Activation lines can be switched off on their own (128) and are information (4).
#define LOG_ACTIVATION(...) RUVO_LOG(128 | LOGTYPE_INFO, __VA_ARGS__)

cl_PuppetControl::~cl_PuppetControl()
{
    // Deleting a control puts back everything it changed, at once.
    m_RestoreFadeTime = 0.0f;
    // Called directly instead of through ResetChanges, because overrides of derived classes no
    // longer run in a destructor. The recorded nodes and poses must still exist here.
    RestoreRecorded();
}

void cl_PuppetControl::CurrentStateToXml(TiXmlElement* element)
{
    if (!element)
        return;
    element->SetAttribute("enabled", m_Enabled ? "true" : "false");
    element->SetAttribute("active", m_Active ? "true" : "false");
    if (m_Listener && m_ResultPending)
        element->SetAttribute("callback", "requested");
}

bool cl_PuppetControl::FromXml(TiXmlElement*) { return true; }

// An active control stays active after being disabled, until ConfirmDeactivaton runs. Enabling it
// again before that withdraws the request.
void cl_PuppetControl::SetEnabled(bool enabled)
{
    const bool wasActive = m_Active;
    m_Enabled = enabled;
    m_DeactivationRequested = (!enabled && wasActive);
}

void cl_PuppetControl::Reset()
{
    // Inactive first, so that tree changes an override tries now are refused.
    m_Active = false;
    m_Enabled = true;
    m_DeactivationRequested = false;
    if (m_Listener && m_ResultPending) {
        // Cleared before the call, so that a listener calling back into the control cannot cause a
        // second final result.
        m_ResultPending = false;
        m_Listener->OnPuppetControlResult(this, PUPPETCONTROL_CANCELLED);
    }
    const float fade = m_RestoreFadeTime;
    // With a time of 0 the weights come back at once; the configured time is put back for later
    // deactivations.
    m_RestoreFadeTime = 0.0f;
    ResetChanges();
    m_RestoreFadeTime = fade;
}

void cl_PuppetControl::SaveControlState(TiXmlElement* element)
{
    if (element)
        element->SetAttribute("enabled", m_Enabled ? "true" : "false");
}

void cl_PuppetControl::LoadControlState(TiXmlElement* element)
{
    if (!element)
        return;
    const char* enabled = element->Attribute("enabled");
    // A missing attribute disables the control, just like any text other than "true".
    SetEnabled(enabled && std::string(enabled) == "true");
}

void cl_PuppetControl::ResetChanges() { RestoreRecorded(); }

// Writes the recorded values back and empties the records, so that the next change records afresh.
// A negative restore time makes the nodes use their own fade times.
void cl_PuppetControl::RestoreRecorded()
{
    for (const auto& saved : m_SavedWeights)
        saved.first->SetWeight(saved.second, m_RestoreFadeTime);
    // Poses come back at once unless a positive restore time is set.
    const float poseTime = m_RestoreFadeTime > 0.0f ? m_RestoreFadeTime : 0.0f;
    for (const auto& saved : m_SavedPoseWeights)
        saved.first->SetWeight(saved.second, poseTime);
    for (const auto& saved : m_SavedSpeeds)
        saved.first->SetSpeed(saved.second != 0.0f ? 1.0f : 0.0f);
    m_SavedWeights.clear();
    m_SavedPoseWeights.clear();
    m_SavedSpeeds.clear();
}

// Drops the records without touching the tree, so the current values stay and a later restore does
// not undo them.
void cl_PuppetControl::ForgetChanges()
{
    m_SavedWeights.clear();
    m_SavedPoseWeights.clear();
    m_SavedSpeeds.clear();
}

void cl_PuppetControl::SetOwner(cl_ControlledPuppet* owner)
{
    m_Owner = owner;
    OnNewOwner(owner);
}

// The previous listener is told that it is detached, even if no result was pending or the same
// listener is set again.
void cl_PuppetControl::SetResultListener(IPuppetControlListener* listener)
{
    if (m_Listener)
        m_Listener->OnPuppetControlResult(this, PUPPETCONTROL_LISTENER_DETACHED);
    m_Listener = listener;
}

std::string cl_PuppetControl::GetVisualState() const
{
    // A holder that has not been set to a state yet shows its default look.
    if (!m_VisualStateHolder || m_VisualStateHolder->GetVisualState().empty())
        return "default";
    return m_VisualStateHolder->GetVisualState();
}

// Does nothing without an owner or while disabled. The active state does not change here.
void cl_PuppetControl::TryToActivate(int priority, int channelMask)
{
    if (!m_Enabled || !m_Owner)
        return;
    ActivationRequest request;
    request.control = this;
    request.priority = priority;
    request.channelMask = channelMask;
    m_Owner->AddActivationRequest(request);
}

std::string cl_PuppetControl::GetName() const
{
    return m_Owner ? m_Owner->GetControlName(this) : std::string("unknown");
}

void cl_PuppetControl::GrantActivation(const ActivationRequest& request)
{
    LOG_ACTIVATION("ON: '%s' of '%s'", GetName().c_str(), m_Owner ? m_Owner->GetName().c_str() : "");
    // Set before OnActivated, so that an override may already change the tree; CheckActive would
    // refuse it otherwise. The listener comes last and sees the finished activation.
    m_Active = true;
    m_DeactivationRequested = false;
    OnActivated(request);
    Send(PUPPETCONTROL_ACTIVATED);
}

// Only the hook learns of the denial; the listener gets no message here.
void cl_PuppetControl::DenyActivation(const ActivationRequest& request)
{
    m_Active = false;
    m_DeactivationRequested = false;
    OnActivationDenied(request);
}

void cl_PuppetControl::ConfirmDeactivaton()
{
    LOG_ACTIVATION("OFF: '%s' of '%s'", GetName().c_str(), m_Owner ? m_Owner->GetName().c_str() : "");
    // Still active here, so an override may change the tree while it restores.
    ResetChanges();
    m_Active = false;
    m_DeactivationRequested = false;
    // Runs with the control inactive, so tree changes tried in an override are refused.
    OnDeactivated();
    Send(PUPPETCONTROL_DEACTIVATED);
}

// Tells the listener whether or not a result is pending, unlike the Notify methods below.
void cl_PuppetControl::Send(en_PuppetControlResult result)
{
    if (m_Listener)
        m_Listener->OnPuppetControlResult(this, result);
}

// Keeps the result pending, because starting is not the final outcome.
void cl_PuppetControl::NotifyStarted()
{
    if (m_Listener && m_ResultPending)
        m_Listener->OnPuppetControlResult(this, PUPPETCONTROL_STARTED);
}

// Success, error and cancellation each end the pending request, so only the first of them reaches
// the listener.
void cl_PuppetControl::NotifySuccess()
{
    if (m_Listener && m_ResultPending) {
        m_ResultPending = false;
        m_Listener->OnPuppetControlResult(this, PUPPETCONTROL_SUCCEEDED);
    }
}

void cl_PuppetControl::NotifyError()
{
    if (m_Listener && m_ResultPending) {
        m_ResultPending = false;
        m_Listener->OnPuppetControlResult(this, PUPPETCONTROL_FAILED);
    }
}

void cl_PuppetControl::NotifyCancelled()
{
    if (m_Listener && m_ResultPending) {
        m_ResultPending = false;
        m_Listener->OnPuppetControlResult(this, PUPPETCONTROL_CANCELLED);
    }
}

void cl_PuppetControl::CancelSyncWait() { m_SyncToken.SetDone(); }

// False without a valid token: a control that takes part in no sync does not wait. UpdateSyncState
// is false in that case too, so the two are not opposites.
bool cl_PuppetControl::IsAwaitingSync() const { return m_SyncToken.IsValid() && !m_SyncToken.IsGroupReady(); }

void cl_PuppetControl::UpdateSyncState() { m_SyncReady = m_SyncToken.IsValid() && m_SyncToken.IsGroupReady(); }

// Guards the methods that change the tree. An inactive control would record values that no
// deactivation puts back.
bool cl_PuppetControl::CheckActive() const
{
    if (m_Active)
        return true;
    LOG_ERROR("The inactive control '%s' tried to change the animation tree!", GetName().c_str());
    return false;
}

cl_PuppetAnimWeight* cl_PuppetControl::FindWeightNode(cl_PuppetAnimation* animation) const
{
    return animation ? animation->GetWeightNode() : nullptr;
}

cl_PuppetAnimWeight* cl_PuppetControl::FindWeightNode(const std::string& path) const
{
    return m_Owner ? m_Owner->ResolveAnimPath(path) : nullptr;
}

cl_PuppetMainAnimation* cl_PuppetControl::GetAnimation(const std::string& path) const
{
    cl_PuppetAnimWeight* node = FindWeightNode(path);
    return node ? node->GetMainAnimation() : nullptr;
}

// Returns null for an unknown path as well as for an animation without a state, but logs only the
// second case.
cl_PuppetMainAnimation* cl_PuppetControl::GetPlayableAnimation(const std::string& path)
{
    cl_PuppetMainAnimation* animation = GetAnimation(path);
    if (!animation || animation->GetAnimationState())
        return animation;
    // The insert succeeds only the first time, so each path is reported once even if it is asked
    // for every frame.
    if (m_ReportedUnplayable.insert(path).second)
        LOG_ERROR("Animation '%s' of '%s' has no skeletal animation and cannot be played.", path.c_str(),
                  m_Owner ? m_Owner->GetName().c_str() : "");
    return nullptr;
}

cl_PuppetPose* cl_PuppetControl::GetPose(const std::string& name) const
{
    return m_Owner ? m_Owner->GetPose(name) : nullptr;
}

void cl_PuppetControl::SetNodeWeight(cl_PuppetAnimWeight* node, float weight, float time)
{
    if (!CheckActive() || !node)
        return;
    // Only the first change records, so later ones do not replace the original value. For a
    // running fade the target is kept: a node at 0.3 on its way to 1 is recorded as 1, not as the
    // passing 0.3.
    if (m_SavedWeights.find(node) == m_SavedWeights.end())
        m_SavedWeights[node] = node->IsFading() ? node->GetFadeTarget() : node->GetWeight();
    node->SetWeight(weight, time);
}

void cl_PuppetControl::SetNodeSpeed(cl_PuppetAnimWeight* node, float speed)
{
    if (!CheckActive() || !node)
        return;
    if (m_SavedSpeeds.find(node) == m_SavedSpeeds.end())
        m_SavedSpeeds[node] = node->GetSpeed();
    // A speed runs or freezes the node; it does not scale it.
    node->SetSpeed(speed != 0.0f ? 1.0f : 0.0f);
}

// Sets the time in the whole subtree. Nothing is recorded, so the times stay after deactivation,
// and callers have to check that the control is active.
void cl_PuppetControl::SetNodeTime(cl_PuppetAnimWeight* node, float time)
{
    if (!node)
        return;
    node->SetAnimTime(time);
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetNodeTime(node->GetChild(i), time);
}

// Reaches only the node's own main animation, not its children. The flags are not recorded and
// outlast the control.
void cl_PuppetControl::SetNodeChangeFlags(cl_PuppetAnimWeight* node, bool rotation, bool scale, bool translation)
{
    if (!CheckActive() || !node || !node->GetMainAnimation())
        return;
    node->GetMainAnimation()->SetChangeFlags(rotation, scale, translation);
}

void cl_PuppetControl::SetWeight(const std::string& path, float weight, float time)
{
    // Checked before the lookup, so an inactive control logs one error and does not resolve the
    // path.
    if (CheckActive())
        SetNodeWeight(FindWeightNode(path), weight, time);
}
void cl_PuppetControl::SetWeight(cl_PuppetAnimation* animation, float weight, float time)
{
    SetNodeWeight(FindWeightNode(animation), weight, time);
}
void cl_PuppetControl::SetSpeed(const std::string& path, float speed)
{
    if (CheckActive())
        SetNodeSpeed(FindWeightNode(path), speed);
}
void cl_PuppetControl::SetSpeed(cl_PuppetAnimation* animation, float speed)
{
    SetNodeSpeed(FindWeightNode(animation), speed);
}

void cl_PuppetControl::SetPoseWeight(const std::string& pose, float weight, float time)
{
    if (CheckActive())
        SetPoseWeight(GetPose(pose), weight, time);
}
void cl_PuppetControl::SetPoseWeight(cl_PuppetPose* pose, float weight, float time)
{
    if (!CheckActive() || !pose)
        return;
    // Same rule as for nodes: the first change records, and a fading pose is recorded with its
    // target.
    if (m_SavedPoseWeights.find(pose) == m_SavedPoseWeights.end())
        m_SavedPoseWeights[pose] = pose->IsFading() ? pose->GetFadeTarget() : pose->GetWeight();
    pose->SetWeight(weight, time);
}
void cl_PuppetControl::SetPoseWeightBase(const std::string& pose, float value)
{
    if (CheckActive())
        SetPoseWeightBase(GetPose(pose), value);
}
// The base weight is not recorded, so restoring leaves it as set here.
void cl_PuppetControl::SetPoseWeightBase(cl_PuppetPose* pose, float value)
{
    if (CheckActive() && pose)
        pose->SetBaseWeight(value);
}

void cl_PuppetControl::SetTime(const std::string& path, float time)
{
    if (CheckActive())
        SetNodeTime(FindWeightNode(path), time);
}
void cl_PuppetControl::SetTime(cl_PuppetAnimation* animation, float time)
{
    if (CheckActive())
        SetNodeTime(FindWeightNode(animation), time);
}
void cl_PuppetControl::SetChangeFlags(const std::string& path, bool rotation, bool scale, bool translation)
{
    if (CheckActive())
        SetNodeChangeFlags(FindWeightNode(path), rotation, scale, translation);
}
void cl_PuppetControl::SetChangeFlags(cl_PuppetAnimation* animation, bool rotation, bool scale, bool translation)
{
    SetNodeChangeFlags(FindWeightNode(animation), rotation, scale, translation);
}

void cl_PuppetControl::Stop(cl_PuppetAnimation* animation)
{
    if (CheckActive() && animation)
        animation->RequestStop();
}

// Works for an inactive control too, as it goes to the owner and not to the tree. Without an
// animation the owner receives a null node.
void cl_PuppetControl::SetFallbackAnimation(cl_PuppetAnimation* animation, float time)
{
    if (m_Owner)
        m_Owner->SetFallbackAnimation(FindWeightNode(animation), time);
}
