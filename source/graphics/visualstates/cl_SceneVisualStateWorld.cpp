/*
 * Applies visual state settings to the running scene, reached through the engine's singletons.
 * Each call looks its target up again by name and caches nothing, so it acts on whatever scene is
 * current at that moment. A missing manager, scene or target gives false and changes nothing.
 * GetAnimatedPatch serves the loading of patch records, and ApplyPatchState later consumes the
 * values worked out there.
 */
#include "graphics/visualstates/cl_SceneVisualStateWorld.h"
#include <OgreLight.h>
#include <OgreSceneManager.h>
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/effects/cl_BaseEffect.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "graphics/triggers/cl_Trigger.h"
#include "graphics/visualstates/VisualStateRecords.h"

namespace {

cl_Patch* CurrentScenePatch(const std::string& name)
{
    cl_SceneManager* manager = cl_SceneManager::GetSingleton();
    cl_Scene* scene = manager ? manager->GetCurrentScene() : nullptr;
    return scene ? scene->GetPatchByName(name) : nullptr;
}

}  // namespace

bool cl_SceneVisualStateWorld::GetAnimatedPatch(const std::string& name, float& frameDuration, float& length)
{
    // The cast yields null both for an unknown name and for a patch that is not animated, so
    // either gives false with the outputs untouched.
    cl_AnimatedPatch* patch = dynamic_cast<cl_AnimatedPatch*>(CurrentScenePatch(name));
    if (!patch)
        return false;
    frameDuration = patch->GetFrameDuration();
    length = patch->GetDuration();
    return true;
}

bool cl_SceneVisualStateWorld::ApplyPatchState(const st_PatchState& state)
{
    cl_Patch* patch = CurrentScenePatch(state.name);
    if (!patch)
        return false;
    // Hiding returns early: loop mode, delay and position of a hidden patch stay as they were.
    if (!state.visible) {
        patch->Hide();
        return true;
    }
    patch->Show();
    if (cl_AnimatedPatch* animated = dynamic_cast<cl_AnimatedPatch*>(patch)) {
        // The cast relies on the record's loop values having the same numbers as en_LoopType, so
        // change the two enums together.
        animated->SetLoop(static_cast<cl_AnimatedPatch::en_LoopType>(state.mode));
        animated->SetLoopDelay(state.delay);
        animated->SetEnabled(state.animated);
        // Negative times come from records whose patch was not known as animated at load time; the
        // patch then keeps its position.
        if (state.time >= 0.0f)
            animated->SetTimePosition(state.time);
    }
    return true;
}

bool cl_SceneVisualStateWorld::SetEffectActive(const std::string& name, bool enabled)
{
    cl_EffectManager* effects = cl_EffectManager::GetSingleton();
    cl_BaseEffect* effect = effects ? effects->GetEffect(name) : nullptr;
    if (!effect)
        return false;
    effect->SetActive(enabled);
    return true;
}

bool cl_SceneVisualStateWorld::SetTriggerEnabled(const std::string& name, bool enabled)
{
    cl_TriggerManager* triggers = cl_TriggerManager::GetSingleton();
    cl_Trigger* trigger = triggers ? triggers->GetTrigger(name) : nullptr;
    if (!trigger)
        return false;
    trigger->SetEnabled(enabled);
    return true;
}

bool cl_SceneVisualStateWorld::SetLightVisible(const std::string& name, bool enabled)
{
    cl_SceneManager* manager = cl_SceneManager::GetSingleton();
    Ogre::SceneManager* scene = manager ? manager->GetOgreSceneManager() : nullptr;
    // Ogre's getLight throws for an unknown name, so hasLight has to be asked first.
    if (!scene || !scene->hasLight(name))
        return false;
    scene->getLight(name)->setVisible(enabled);
    return true;
}
