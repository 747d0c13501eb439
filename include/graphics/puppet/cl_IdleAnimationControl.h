#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include "graphics/puppet/cl_PuppetControl.h"

class cl_PuppetAnimation;

// Keeps a puppet alive while nothing else moves it: idles chosen at random, weighted by
// frequency, from those authored for the current visual state.
class cl_IdleAnimationControl : public cl_PuppetControl {
public:
    static const int PRIORITY = 3;
    static const int CHANNELS = 0;

    struct st_IdleAnimationProperties {
        float fixedTime = -1.0f;  // -1 plays, -2 the last frame frozen, >= 0 that frame frozen
        int frequency = 1;
        bool repeatable = true;
    };
    struct st_IdleAnimations {
        std::map<std::string, st_IdleAnimationProperties> animations;
        int frequencySum = 0;
    };
    // Gives a non-negative pseudo-random integer; std::rand unless replaced.
    using RandomSource = std::function<int()>;

    cl_IdleAnimationControl();

    bool FromXml(TiXmlElement* element) override;
    void Reset() override;
    void OnNewOwner(const cl_ControlledPuppet* owner) override;
    bool OnUpdate(float dt) override;
    void OnDeactivated() override;
    void OnActivated(const ActivationRequest& request) override;

    void SetIdleRepeatable(const std::string& path, bool repeatable, const std::string& mode);
    void SetIdleFixedTime(const std::string& path, float time, const std::string& mode);
    void SetIdleFrequency(const std::string& path, float frequency, const std::string& mode);
    static void UpdateFrequencySum(st_IdleAnimations& idles);
    void GetIdleModes(std::set<std::string>& modes) const;
    void StartRandomIdleAnimation();

    void SetRandomSource(RandomSource source);
    cl_PuppetAnimation* GetCurrentAnimation() const { return m_Current; }
    const std::string& GetCurrentMode() const { return m_CurrentMode; }
    bool HasFailed() const { return m_Failed; }
    const std::map<std::string, st_IdleAnimations>& GetIdles() const { return m_Idles; }

private:
    st_IdleAnimationProperties& Entry(const std::string& path, const std::string& mode);

    bool m_Failed = false;
    std::string m_CurrentMode;
    std::map<std::string, st_IdleAnimations> m_Idles;
    cl_PuppetAnimation* m_Current = nullptr;
    RandomSource m_Random;
};
