/*
 * Plays one animation at a time for a control, with room for one more behind it. PlayAnimation
 * sets m_Current or, if that is taken, m_Next; OnUpdate then asks for activation, and OnActivated
 * leads through ReadyToPlay to StartAnimation, directly or once the sync group is ready. When the
 * current animation has ended, OnUpdate moves m_Next up or reports success.
 */
#include "graphics/puppet/cl_SpecialAnimationControl.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"

void cl_SpecialAnimationControl::PlayAnimation(const std::string& path)
{
    if (m_Current) {
        // A later request replaces one that is still waiting.
        m_Next = GetPlayableAnimation(path);
        if (IsActive())
            Stop(m_Current);
        // The running animation still plays to its end, but this request has failed.
        if (!m_Next)
            NotifyError();
        return;
    }
    m_Next = nullptr;
    m_Current = GetPlayableAnimation(path);
    m_Started = false;
    if (m_Current && IsActive())
        ReadyToPlay();
    if (!m_Current)
        NotifyError();
}

void cl_SpecialAnimationControl::StopAnimation()
{
    if (!m_Current)
        return;
    SetWeight(m_Current, 0.0f, -1.0f);
    CancelSyncWait();
    m_Current = nullptr;
    NotifyCancelled();
}

bool cl_SpecialAnimationControl::StartAnimation()
{
    NotifyStarted();
    if (!m_Current)
        return false;
    SetTime(m_Current, 0.0f);
    SetWeight(m_Current, 1.0f, -1.0f);
    CancelSyncWait();
    m_Started = true;
    return true;
}

void cl_SpecialAnimationControl::ReadyToPlay()
{
    // Only reports readiness here; OnUpdate starts the animation once IsSyncReady holds.
    if (IsAwaitingSync()) {
        st_SyncToken token = GetSyncToken();
        token.SetReady();
        return;
    }
    StartAnimation();
}

void cl_SpecialAnimationControl::OnActivated(const ActivationRequest&) { ReadyToPlay(); }

bool cl_SpecialAnimationControl::OnUpdate(float)
{
    if (!m_Current)
        return false;
    if (!IsActive()) {
        TryToActivate(PRIORITY, CHANNELS);
        return true;
    }
    if (IsDeactivationRequested()) {
        m_Current = nullptr;
        m_Next = nullptr;
        CancelSyncWait();
        NotifyCancelled();
    } else if (IsSyncReady()) {
        StartAnimation();
    } else if (!m_Started) {
        // Readied but not started (its sync group became ready during this pass): an
        // animation that has not run yet has not ended either.
    } else if (m_Current->HasEnded() && m_Next) {
        SetWeight(m_Current, 0.0f, -1.0f);
        // The control stays active between the two animations, so the next one needs no new
        // activation.
        m_Current = m_Next;
        m_Next = nullptr;
        m_Started = false;
        ReadyToPlay();
    } else if (m_Current->HasEnded() && !IsAwaitingSync()) {
        SetWeight(m_Current, 0.0f, -1.0f);
        m_Current = nullptr;
        NotifySuccess();
    }
    return m_Current != nullptr;
}

void cl_SpecialAnimationControl::Reset()
{
    // The weight has to go before m_Current is cleared, since that pointer is what leads to the
    // animation.
    if (IsActive() && m_Current)
        SetWeight(m_Current, 0.0f, 0.0f);
    m_Current = nullptr;
    m_Next = nullptr;
    cl_PuppetControl::Reset();
}
