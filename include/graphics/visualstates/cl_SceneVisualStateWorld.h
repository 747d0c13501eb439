#pragma once
#include "graphics/visualstates/IVisualStateTargets.h"

// What visual states switch in the current scene: its patches and the lights of the scene
// manager's OGRE scene. The scene manager installs it for its lifetime.
class cl_SceneVisualStateWorld : public IVisualStateWorld {
public:
    bool GetAnimatedPatch(const std::string& name, float& frameDuration, float& length) override;
    bool ApplyPatchState(const st_PatchState& state) override;
    // No effect or trigger can be looked up by id yet: both report the target as missing.
    bool SetEffectActive(const std::string& name, bool enabled) override;
    bool SetTriggerEnabled(const std::string& name, bool enabled) override;
    bool SetLightVisible(const std::string& name, bool enabled) override;
};
