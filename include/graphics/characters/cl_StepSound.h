#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "graphics/puppet/IPuppetAnimationEventListener.h"

class cl_Puppet;

// Plays a footstep on the effects channel for chosen animation events of a puppet; the
// sound depends on the kind of floor under its owner (surface 0 when the surface has
// none). It unregisters from the puppet when it goes, so it must go before the puppet.
class cl_StepSound : public IPuppetAnimationEventListener {
public:
    // surfaceType: the surface id of the floor under the owner now; 0 when not given.
    cl_StepSound(cl_Puppet* puppet, std::function<int()> surfaceType);
    ~cl_StepSound() override;
    cl_StepSound(const cl_StepSound&) = delete;
    cl_StepSound& operator=(const cl_StepSound&) = delete;

    void NotifyPuppetAnimationEvent(const std::string& event) override;

    void SetSound(const std::string& soundId, const int& surfaceType);
    void AddEvent(const std::string& event);
    void RemoveAllListeners();
    // The mixer's playback id, 0 when nothing plays.
    int PlaySound(const std::string& soundId);
    // The sound a step on that surface plays.
    std::string GetSoundFor(int surfaceType) const;

private:
    std::map<int, std::string> m_Sounds;
    std::vector<std::string> m_Events;
    cl_Puppet* m_Puppet = nullptr;
    std::function<int()> m_SurfaceType;
};
