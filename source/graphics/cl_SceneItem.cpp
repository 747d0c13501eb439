/*
 * Supplies the basic behaviour of a scene item, which refuses every request to play an animation.
 * The longer overload drops the placement arguments and forwards to the shorter one, so both fail
 * alike.
 */
#include "graphics/cl_SceneItem.h"
#include "common/Interfaces/IActionInitiator.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_ControlledPuppet.h"

cl_SceneItem::cl_SceneItem(Ogre::SceneManager* sceneManager, const std::string& id)
    : cl_SceneObject(sceneManager, id)
{
}

cl_SceneItem::~cl_SceneItem() = default;

bool cl_SceneItem::PlayAnimation(const std::string& anim, IActionInitiator* initiator)
{
    LOG_WARNING("Scene item '%s' cannot play '%s': it has no animation control.", GetId().c_str(), anim.c_str());
    // The initiator hears of the failure before the call returns, so it must cope with OnDone
    // arriving inside PlayAnimation.
    if (initiator)
        initiator->OnDone(ACTIONRESULT_FAILED);
    return false;
}

bool cl_SceneItem::PlayAnimation(const std::string& anim, const std::string&, Ogre::Vector3, Ogre::Quaternion,
                                 IActionInitiator* initiator)
{
    return PlayAnimation(anim, initiator);
}

void cl_SceneItem::StopAnimation() {}

void cl_SceneItem::Reset()
{
    StopAnimation();
    if (cl_ControlledPuppet* puppet = GetControlledPuppet())
        puppet->ResetControls();
}

void cl_SceneItem::SetActive(bool on)
{
    // The base class is called for real changes only.
    if (on == IsActive())
        return;
    cl_SceneObject::SetActive(on);
}
