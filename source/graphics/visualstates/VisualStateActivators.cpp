/*
 * Applies the parts of a visual state, with one activator per kind of part: each walks its records
 * in order and passes them to the holder, its puppet, the script system or the world behind the
 * seam. Records already applied stay applied when a later one fails, as nothing is rolled back.
 * Except for lights and scripts, the first failure also ends the walk.
 */
#include "graphics/visualstates/VisualStateActivators.h"
#include <OgreSceneNode.h>
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/visualstates/IVisualStateTargets.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"

namespace {

IVisualStateObject* AsObject(cl_VisualStateHolder* holder)
{
    // Gives null for a null holder or one that does not implement the interface, so callers must
    // check.
    return dynamic_cast<IVisualStateObject*>(holder);
}

}  // namespace

// The puppet is tested per record, so an empty list logs nothing even without a puppet; otherwise
// a missing puppet is reported as the first record not being found.
void cl_SlaveStateActivator::Activate(cl_VisualStateHolder* holder)
{
    IVisualStateObject* object = AsObject(holder);
    cl_Puppet* puppet = object ? object->GetVisualStatePuppet() : nullptr;
    for (const st_SlaveState& r : m_Records)
        if (!puppet || !puppet->SetSlaveObjectVisible(r.name, r.visible)) {
            LOG_ERROR("The SlaveObject with the id '%s' could not be found!", r.name.c_str());
            return;
        }
}

void cl_MeshStateActivator::Activate(cl_VisualStateHolder* holder)
{
    IVisualStateObject* object = AsObject(holder);
    cl_Puppet* puppet = object ? object->GetVisualStatePuppet() : nullptr;
    for (const st_MeshState& r : m_Records) {
        Ogre::SceneNode* node = puppet ? puppet->GetSubMesh(r.name).node : nullptr;
        if (!node) {
            LOG_ERROR("The SubMesh with the id '%s' could not be found!", r.name.c_str());
            return;
        }
        // The second argument passes the visibility on to child nodes.
        node->setVisible(r.visible, true);
    }
}

void cl_CtrlStateActivator::Activate(cl_VisualStateHolder* holder)
{
    IVisualStateObject* object = AsObject(holder);
    // A holder of another kind is ignored without a message, unlike in the two activators above.
    if (!object)
        return;
    for (const st_CtrlState& r : m_Records)
        if (!object->SetVisualStateControlEnabled(r.name, r.enabled)) {
            LOG_ERROR("The Ctrl with the id '%s' could not be found in '%s'!", r.name.c_str(),
                      object->GetVisualStateObjectId().c_str());
            return;
        }
}

// The scripts run globally: the holder is not used, and no result is checked between them.
void cl_ScriptStateActivator::Activate(cl_VisualStateHolder* holder)
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    if (!scripts)
        return;
    for (const st_ScriptState& r : m_Records)
        scripts->ExecuteString(r.script);
}

// A missing world ends like an unknown patch, with an error for the first record; testing it first
// keeps the null pointer from being used.
void cl_PatchStateActivator::Activate(cl_VisualStateHolder* holder)
{
    IVisualStateWorld* world = cl_Seam<IVisualStateWorld>::Get();
    for (const st_PatchState& r : m_Records)
        if (!world || !world->ApplyPatchState(r)) {
            LOG_ERROR("Patch with the id '%s' could not be found!", r.name.c_str());
            return;
        }
}

void cl_EffectStateActivator::Activate(cl_VisualStateHolder* holder)
{
    IVisualStateWorld* world = cl_Seam<IVisualStateWorld>::Get();
    for (const st_EffectState& r : m_Records)
        if (!world || !world->SetEffectActive(r.name, r.enabled)) {
            LOG_ERROR("The Effect with the id '%s' could not be found!", r.name.c_str());
            return;
        }
}

void cl_TriggerStateActivator::Activate(cl_VisualStateHolder* holder)
{
    IVisualStateWorld* world = cl_Seam<IVisualStateWorld>::Get();
    for (const st_TriggerState& r : m_Records)
        if (!world || !world->SetTriggerEnabled(r.name, r.enabled)) {
            LOG_ERROR("The Trigger with the id '%s' could not be found!", r.name.c_str());
            return;
        }
}

void cl_LightStateActivator::Activate(cl_VisualStateHolder* holder)
{
    IVisualStateWorld* world = cl_Seam<IVisualStateWorld>::Get();
    // There is no return in this loop: a missing light is logged and the lights after it are still
    // switched.
    for (const st_LightState& r : m_Records)
        if (!world || !world->SetLightVisible(r.name, r.enabled))
            LOG_ERROR("Light '%s' could not be found.", r.name.c_str());
}

// A holder that is not an object takes the same error path as a refused emotion.
void cl_EmoStateActivator::Activate(cl_VisualStateHolder* holder)
{
    IVisualStateObject* object = AsObject(holder);
    for (const st_EmoState& r : m_Records)
        if (!object || !object->ActivateVisualStateEmotion(r.name, r.strength, r.fade)) {
            LOG_ERROR("The Emotion '%s' could not be set because no FaceCtrl was found!", r.name.c_str());
            return;
        }
}
