#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include "graphics/puppet/cl_PuppetControl.h"

class cl_PuppetAnimation;

// Gives an idle puppet an occasional one-shot: after a while without holding the puppet it
// picks an action authored for the current visual state, weighted by frequency, plays it
// once and lets go again.
class cl_AutoActionControl : public cl_PuppetControl {
public:
    static const int PRIORITY = 3;
    static const int CHANNELS = 500;

    struct st_AnimationProperties {
        int frequency = 1;
        bool repeatable = true;  // kept with the action; the choice does not look at it
    };
    struct st_ActionsSet {
        std::map<std::string, st_AnimationProperties> animations;  // by animation path
        int frequencySum = 0;
    };
    // Gives a pseudo-random integer; std::rand unless replaced.
    using RandomSource = std::function<int()>;

    cl_AutoActionControl();

    bool FromXml(TiXmlElement* element) override;
    void Reset() override;
    bool OnUpdate(float dt) override;
    void OnDeactivated() override;
    void OnActivated(const ActivationRequest& request) override;

    void Trigger();
    void SetAutoTrigger(bool on);
    void SetTriggerTime(float seconds) { m_TriggerTime = seconds; }
    void ResetTime() { m_Elapsed = 0.0f; }
    static void UpdateFrequencySum(st_ActionsSet& actions);
    void GetIdleModes(std::set<std::string>& modes) const;
    void StartAction();

    void SetRandomSource(RandomSource source);
    bool IsAutoTrigger() const { return m_AutoTrigger; }
    bool IsTriggered() const { return m_Triggered; }
    float GetTriggerTime() const { return m_TriggerTime; }
    float GetElapsed() const { return m_Elapsed; }
    cl_PuppetAnimation* GetCurrentAnimation() const { return m_Current; }
    const std::map<std::string, st_ActionsSet>& GetActions() const { return m_Actions; }

private:
    std::map<std::string, st_ActionsSet> m_Actions;  // by mode (visual-state name)
    cl_PuppetAnimation* m_Current = nullptr;
    float m_TriggerTime = 15.0f;
    float m_Elapsed = 0.0f;
    bool m_AutoTrigger = true;
    bool m_Triggered = false;
    RandomSource m_Random;
};
