#pragma once
#include <string>
#include "common/Seam.h"

class cl_Puppet;
struct st_PatchState;

// What a holder that is a scene object offers its visual states (scene objects, characters).
class IVisualStateObject {
public:
    virtual ~IVisualStateObject() = default;
    virtual cl_Puppet* GetVisualStatePuppet() = 0;
    virtual std::string GetVisualStateObjectId() const = 0;
    // False when the object has no control of that name.
    virtual bool SetVisualStateControlEnabled(const std::string& control, bool enabled) = 0;
    // False when the object has no face control.
    virtual bool ActivateVisualStateEmotion(const std::string& emotion, float strength, float fade) = 0;
};

// The scene-wide things visual states switch: patches of the current scene, effects,
// triggers and lights. Each call is false when the named thing does not exist.
class IVisualStateWorld {
public:
    virtual ~IVisualStateWorld() = default;
    // The current scene's animated patch of that name: its frame duration and animation length.
    virtual bool GetAnimatedPatch(const std::string& name, float& frameDuration, float& length) = 0;
    virtual bool ApplyPatchState(const st_PatchState& state) = 0;
    virtual bool SetEffectActive(const std::string& name, bool enabled) = 0;
    virtual bool SetTriggerEnabled(const std::string& name, bool enabled) = 0;
    virtual bool SetLightVisible(const std::string& name, bool enabled) = 0;
};

// The scenes install their world through cl_Seam<IVisualStateWorld>; until then the
// kinds that need it report their target as missing.
