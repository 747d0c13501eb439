#pragma once
#include <string>
#include "graphics/puppet/cl_PuppetControl.h"

class cl_PuppetAnimation;

// Plays one-shot animations asked for by scripts and sequences, one queued behind the
// running one, optionally starting together with the other members of a sync group.
class cl_SpecialAnimationControl : public cl_PuppetControl {
public:
    static const int PRIORITY = 3;
    static const int CHANNELS = 500;

    void Reset() override;
    bool OnUpdate(float dt) override;
    void OnDeactivated() override {}
    void OnActivated(const ActivationRequest& request) override;

    void PlayAnimation(const std::string& path);
    void StopAnimation();
    bool StartAnimation();
    void ReadyToPlay();

    cl_PuppetAnimation* GetCurrentAnimation() const { return m_Current; }
    cl_PuppetAnimation* GetNextAnimation() const { return m_Next; }

private:
    cl_PuppetAnimation* m_Current = nullptr;
    cl_PuppetAnimation* m_Next = nullptr;
    bool m_Started = false;  // the current animation has been started (not just readied)
};
