#pragma once
#include <map>
#include <set>
#include <string>
#include "common/SyncToken.h"
#include "graphics/puppet/IPuppetControlListener.h"

class TiXmlElement;
class cl_ControlledPuppet;
class cl_PuppetAnimWeight;
class cl_PuppetAnimation;
class cl_PuppetMainAnimation;
class cl_PuppetPose;
class cl_VisualStateHolder;

// A control's wish to hold the puppet; two requests conflict when their masks share a bit.
struct ActivationRequest {
    cl_PuppetControl* control = nullptr;
    int priority = 0;
    int channelMask = 0;
};

// The head's channel (the look) and the face's, each of its own. The body's controls (500, 100)
// leave both free, so a character walks, turns and animates while it looks and while its face
// moves; on a body channel the look would keep the walk or turn that an examine or a turn toward
// it starts from ever getting the puppet. The look turns bones and the face moves vertex poses,
// so they run together too: a character smiles and talks while it looks at someone.
const int HEAD_CHANNELS = 1024;
const int FACE_CHANNELS = 2048;

// A behaviour that drives a puppet's blend tree while it holds the puppet. Every weight,
// speed and pose weight it changes is remembered and put back when it lets go.
class cl_PuppetControl {
public:
    cl_PuppetControl() = default;
    virtual ~cl_PuppetControl();
    cl_PuppetControl(const cl_PuppetControl&) = delete;
    cl_PuppetControl& operator=(const cl_PuppetControl&) = delete;

    virtual void CurrentStateToXml(TiXmlElement* element);
    virtual bool FromXml(TiXmlElement* element);
    virtual void SetEnabled(bool enabled);
    virtual void Reset();
    virtual void SaveControlState(TiXmlElement* element);
    virtual void LoadControlState(TiXmlElement* element);
    virtual void ResetChanges();
    virtual void OnNewOwner(const cl_ControlledPuppet* owner) {}
    virtual bool OnUpdate(float dt) { return !m_DeactivationRequested; }
    virtual void OnDeactivated() {}
    virtual void OnActivated(const ActivationRequest& request) {}
    virtual void OnActivationDenied(const ActivationRequest& request) {}

    void SetOwner(cl_ControlledPuppet* owner);
    cl_ControlledPuppet* GetOwner() const { return m_Owner; }
    void SetResultListener(IPuppetControlListener* listener);
    IPuppetControlListener* GetResultListener() const { return m_Listener; }
    void SetVisualStateHolder(cl_VisualStateHolder* holder) { m_VisualStateHolder = holder; }
    cl_VisualStateHolder* GetVisualStateHolder() const { return m_VisualStateHolder; }
    std::string GetVisualState() const;

    void TryToActivate(int priority, int channelMask);
    void RequestDeactivation() { m_DeactivationRequested = true; }
    void GrantActivation(const ActivationRequest& request);
    void DenyActivation(const ActivationRequest& request);
    void ConfirmDeactivaton();

    void NotifyStarted();
    void NotifySuccess();
    void NotifyError();
    void NotifyCancelled();

    bool IsActive() const { return m_Active; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsDeactivationRequested() const { return m_DeactivationRequested; }
    bool IsResultPending() const { return m_ResultPending; }
    void SetResultPending(bool pending) { m_ResultPending = pending; }
    float GetRestoreFadeTime() const { return m_RestoreFadeTime; }
    void SetRestoreFadeTime(float time) { m_RestoreFadeTime = time; }

    void SetSyncToken(const st_SyncToken& token) { m_SyncToken = token; }
    const st_SyncToken& GetSyncToken() const { return m_SyncToken; }
    bool IsSyncReady() const { return m_SyncReady; }
    void CancelSyncWait();
    bool IsAwaitingSync() const;
    void UpdateSyncState();

protected:
    bool CheckActive() const;
    std::string GetName() const;

    cl_PuppetAnimWeight* FindWeightNode(cl_PuppetAnimation* animation) const;
    cl_PuppetAnimWeight* FindWeightNode(const std::string& path) const;
    cl_PuppetMainAnimation* GetAnimation(const std::string& path) const;
    // As GetAnimation, but null for an animation whose skeletal animation was never loaded
    // (it would "end" at once without anything moving); logged once per path.
    cl_PuppetMainAnimation* GetPlayableAnimation(const std::string& path);
    cl_PuppetPose* GetPose(const std::string& name) const;

    void SetWeight(const std::string& path, float weight, float time);
    void SetWeight(cl_PuppetAnimation* animation, float weight, float time);
    void SetSpeed(const std::string& path, float speed);
    void SetSpeed(cl_PuppetAnimation* animation, float speed);
    void SetPoseWeight(const std::string& pose, float weight, float time);
    void SetPoseWeight(cl_PuppetPose* pose, float weight, float time);
    void SetPoseWeightBase(const std::string& pose, float value);
    void SetPoseWeightBase(cl_PuppetPose* pose, float value);
    void SetTime(const std::string& path, float time);
    void SetTime(cl_PuppetAnimation* animation, float time);
    void SetChangeFlags(const std::string& path, bool rotation, bool scale, bool translation);
    void SetChangeFlags(cl_PuppetAnimation* animation, bool rotation, bool scale, bool translation);
    void Stop(cl_PuppetAnimation* animation);
    void SetFallbackAnimation(cl_PuppetAnimation* animation, float time);
    // Drops the recorded changes without putting anything back.
    void ForgetChanges();

    bool m_Active = false;
    bool m_DeactivationRequested = false;

private:
    void SetNodeWeight(cl_PuppetAnimWeight* node, float weight, float time);
    void SetNodeSpeed(cl_PuppetAnimWeight* node, float speed);
    void SetNodeTime(cl_PuppetAnimWeight* node, float time);
    void SetNodeChangeFlags(cl_PuppetAnimWeight* node, bool rotation, bool scale, bool translation);
    void Send(en_PuppetControlResult result);
    void RestoreRecorded();

    float m_RestoreFadeTime = -1.0f;
    std::map<cl_PuppetAnimWeight*, float> m_SavedSpeeds;
    std::map<cl_PuppetAnimWeight*, float> m_SavedWeights;
    std::map<cl_PuppetPose*, float> m_SavedPoseWeights;
    std::set<std::string> m_ReportedUnplayable;
    st_SyncToken m_SyncToken;
    bool m_SyncReady = false;
    bool m_ResultPending = false;
    bool m_Enabled = true;
    cl_ControlledPuppet* m_Owner = nullptr;
    IPuppetControlListener* m_Listener = nullptr;
    cl_VisualStateHolder* m_VisualStateHolder = nullptr;
};
