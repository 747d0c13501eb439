/*
 * Owns a puppet's named controls and decides which of them may drive which channels. A request
 * waits in m_Pending, moves to m_Handling for one pass and, if granted, lands in m_Granted, where
 * it blocks requests of other controls that share a channel bit. Update alternates between running
 * the controls and deciding their requests, so a handover can finish within one frame. The three
 * lists hold raw pointers to objects owned by m_Controls, so whatever removes a control has to
 * clear it from them too.
 */
#include "graphics/puppet/cl_ControlledPuppet.h"
#include <algorithm>
#include "common/Logger.h"

cl_ControlledPuppet::cl_ControlledPuppet(Ogre::SceneManager* sceneManager) : cl_Puppet(sceneManager) {}

cl_ControlledPuppet::~cl_ControlledPuppet()
{
    // Controls put their changes back into a tree that must still exist.
    RemoveAllControls();
}

void cl_ControlledPuppet::Update(float dt)
{
    // Passes without time let controls answer grants, denials and deactivation requests
    // of this frame; only the last one advances time.
    UpdateControls(0.0f);
    UpdateControls(0.0f);
    if (!IsActive())
        return;
    // A control with higher priority can need both rounds: the first denies it and asks the holder
    // to let go, the pass in between lets the holder finish and the control ask again, and the
    // second can grant it.
    UpdateActivationRequests();
    UpdateControls(0.0f);
    if (!IsActive())
        return;
    UpdateActivationRequests();
    UpdateControls(dt);
    if (IsActive())
        cl_Puppet::Update(dt);
}

bool cl_ControlledPuppet::FromXml(TiXmlElement* element) { return cl_Puppet::FromXml(element); }

void cl_ControlledPuppet::SetActive(bool active)
{
    const bool wasActive = IsActive();
    cl_Puppet::SetActive(active);
    if (wasActive != IsActive())
        ResetControls();
}

bool cl_ControlledPuppet::Unload()
{
    // Controls go before the base unloads, because cl_FaceControl, for one, still writes to its
    // poses when destroyed.
    RemoveAllControls();
    return cl_Puppet::Unload();
}

bool cl_ControlledPuppet::AddControl(const std::string& name, std::unique_ptr<cl_PuppetControl>&& control)
{
    if (!control)
        return false;
    if (m_Controls.count(name)) {
        LOG_WARNING("A PuppetControl with this name is allready registered!");
        return false;
    }
    cl_PuppetControl* added = control.get();
    m_Controls[name] = std::move(control);
    added->SetOwner(this);
    return true;
}

cl_PuppetControl* cl_ControlledPuppet::GetControl(const std::string& name) const
{
    auto it = m_Controls.find(name);
    return it == m_Controls.end() ? nullptr : it->second.get();
}

std::string cl_ControlledPuppet::GetControlName(const cl_PuppetControl* control) const
{
    for (const auto& entry : m_Controls)
        if (entry.second.get() == control)
            return entry.first;
    return "unknown";
}

void cl_ControlledPuppet::GetControlNameList(std::list<std::string>& names) const
{
    for (const auto& entry : m_Controls)
        names.push_back(entry.first);
}

bool cl_ControlledPuppet::RemoveControl(const std::string& name)
{
    auto it = m_Controls.find(name);
    if (it == m_Controls.end())
        return false;
    // A removed control must never be handled again: drop its grants and its requests.
    RemoveGrantedRequest(it->second.get());
    RemovePendingRequests(it->second.get());
    for (ActivationRequest& handling : m_Handling)
        if (handling.control == it->second.get())
            handling.control = nullptr;
    // The control leaves the map before it is destroyed, so a lookup made from its destructor no
    // longer finds it.
    std::unique_ptr<cl_PuppetControl> control = std::move(it->second);
    m_Controls.erase(it);
    control.reset();
    return true;
}

bool cl_ControlledPuppet::RemoveControl(cl_PuppetControl* control)
{
    for (const auto& entry : m_Controls)
        if (entry.second.get() == control)
            return RemoveControl(std::string(entry.first));
    return false;
}

bool cl_ControlledPuppet::RemoveAllControls()
{
    m_Pending.clear();
    m_Granted.clear();
    m_Handling.clear();
    m_Controls.clear();
    return true;
}

void cl_ControlledPuppet::ResetControls()
{
    for (auto& entry : m_Controls)
        entry.second->Reset();
    // Cleared after the resets, so a request that a control files while resetting is dropped as
    // well.
    m_Granted.clear();
    m_Pending.clear();
}

void cl_ControlledPuppet::AddActivationRequest(const ActivationRequest& request)
{
    // A control has at most one pending request; a new one replaces the old and joins the end of
    // the queue.
    RemovePendingRequests(request.control);
    m_Pending.push_back(request);
}

void cl_ControlledPuppet::RemovePendingRequests(const cl_PuppetControl* control)
{
    m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(),
                                   [control](const ActivationRequest& r) { return r.control == control; }),
                    m_Pending.end());
}

void cl_ControlledPuppet::RemoveGrantedRequest(const cl_PuppetControl* control)
{
    m_Granted.erase(std::remove_if(m_Granted.begin(), m_Granted.end(),
                                   [control](const ActivationRequest& r) { return r.control == control; }),
                    m_Granted.end());
}

// Grants a request only when no other control holds any of its channels. With a granted mask of 6
// at priority 2, a request for mask 4 at priority 3 overlaps (6 & 4 = 4): the holder is asked to
// let go, yet the request is still denied and has to be made again. An equal priority doesn't
// displace the holder.
void cl_ControlledPuppet::HandleRequest(const ActivationRequest& request)
{
    cl_PuppetControl* control = request.control;
    bool free = true;
    for (const ActivationRequest& granted : m_Granted) {
        if (granted.control == control || (granted.channelMask & request.channelMask) == 0)
            continue;
        free = false;
        if (request.priority > granted.priority)
            granted.control->RequestDeactivation();
    }
    if (free && !control->IsActive()) {
        control->GrantActivation(request);
        m_Granted.push_back(request);
        return;
    }
    if (control->IsActive()) {
        // A holder that asks again is denied; it lets go properly first, so that neither
        // its changes nor its grant outlive its active flag.
        control->ConfirmDeactivaton();
        RemoveGrantedRequest(control);
    }
    control->DenyActivation(request);
}

void cl_ControlledPuppet::UpdateActivationRequests()
{
    std::stable_sort(m_Pending.begin(), m_Pending.end(),
                     [](const ActivationRequest& a, const ActivationRequest& b) { return a.priority > b.priority; });
    // Requests made while these are handled wait for the next pass.
    m_Handling.swap(m_Pending);
    m_Pending.clear();
    for (size_t i = 0; i < m_Handling.size(); ++i) {
        // An index and a copy, not references: handling a request may lead back to RemoveControl
        // or RemoveAllControls, which change m_Handling under the loop.
        const ActivationRequest request = m_Handling[i];
        // A control removed or asking anew while earlier requests were handled is skipped.
        if (!request.control)
            continue;
        bool superseded = false;
        for (const ActivationRequest& newer : m_Pending)
            superseded = superseded || newer.control == request.control;
        if (superseded)
            continue;
        HandleRequest(request);
    }
    m_Handling.clear();
}

void cl_ControlledPuppet::UpdateControls(float dt)
{
    for (auto& entry : m_Controls) {
        if (!IsActive())
            break;
        cl_PuppetControl* control = entry.second.get();
        // False means the control is finished, and its channels are freed for the next round of
        // requests. The puppet is asked again afterwards because OnUpdate may have switched it
        // off, which has already reset the controls and emptied m_Granted.
        const bool keep = control->OnUpdate(dt);
        if (IsActive() && !keep && control->IsActive()) {
            control->ConfirmDeactivaton();
            RemoveGrantedRequest(control);
        }
    }
    for (auto& entry : m_Controls)
        entry.second->UpdateSyncState();
}
