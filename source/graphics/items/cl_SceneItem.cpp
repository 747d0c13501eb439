/*
 * Plays animations on a scene item through its special control, for one waiting initiator at a
 * time. PlayAnimation replaces any earlier request, stores the new one and hands the animation to
 * the control. The control's results arrive in OnPuppetControlResult, which moves the item to the
 * requested place at the start, then restores place and activity and answers the initiator at the
 * end. Initiators may ask for another animation from OnDone, so the pending pointer is cleared
 * before that call.
 */
#include "graphics/items/cl_SceneItem.h"
#include <list>
#include <set>
#include <utility>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "common/Interfaces/IActionInitiator.h"
#include "common/Logger.h"
#include "common/Seam.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/puppet/cl_AutoActionControl.h"
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"

namespace {

// Steps of a supersession chain: initiators that ask for a new animation from OnDone(1) again
// and again are cut off here instead of looping for ever.
const int MAX_SUPERSEDED = 16;

// The name "avatar" is reserved for the node of the avatar's puppet, so a scene node of that name
// is not reached here. Gives null when any link of the chain is missing.
Ogre::SceneNode* FindPosition(const std::string& position)
{
    if (position == "avatar") {
        IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
        cl_Character* avatar = components ? components->GetAvatar() : nullptr;
        cl_Puppet* puppet = avatar ? avatar->GetPuppet() : nullptr;
        return puppet ? puppet->GetSceneNode() : nullptr;
    }
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    return scene ? scene->GetSceneNode(position) : nullptr;
}

// Called only for results that end an animation, so the default stands for a failure.
en_ActionResult ActionResultOf(en_PuppetControlResult result)
{
    switch (result) {
    case PUPPETCONTROL_SUCCEEDED:
        return ACTIONRESULT_COMPLETED;
    case PUPPETCONTROL_CANCELLED:
        return ACTIONRESULT_INTERRUPTED;
    default:
        return ACTIONRESULT_FAILED;
    }
}

}  // namespace

cl_SceneItem::cl_SceneItem(Ogre::SceneManager* sceneManager, const std::string& id)
    : cl_SceneObject(sceneManager, id)
{
}

cl_SceneItem::~cl_SceneItem()
{
    // A waiting action would otherwise wait for ever.
    if (IActionInitiator* initiator = m_PendingInitiator) {
        m_PendingInitiator = nullptr;
        initiator->OnDone(ACTIONRESULT_INTERRUPTED);
    }
    // The puppet and its controls outlive this part of the object: they must not report to it.
    if (cl_ControlledPuppet* puppet = GetControlledPuppet()) {
        std::list<std::string> names;
        puppet->GetControlNameList(names);
        for (const std::string& name : names) {
            cl_PuppetControl* control = puppet->GetControl(name);
            // Only controls that report to this item are detached; another listener stays in
            // place.
            if (control && control->GetResultListener() == this)
                control->SetResultListener(nullptr);
        }
    }
}

// True means that the request was handed to the control, not that the animation has started. Start
// and end are reported through the initiator. Without a special control the initiator gets a
// failure before false is returned.
bool cl_SceneItem::PlayAnimation(const std::string& anim, const st_SceneObjectLocation& location,
                                 IActionInitiator* initiator)
{
    SupersedePendingRequests();
    if (!m_SpecialControl) {
        LOG_WARNING("Scene item '%s' cannot play '%s': it has no special animation control.", GetId().c_str(),
                    anim.c_str());
        if (initiator)
            initiator->OnDone(ACTIONRESULT_FAILED);
        return false;
    }
    // While an earlier request's animation is still under way the item is active only for
    // it: the state to return to stays the one from before that request.
    const bool earlierRunning = m_SpecialControl->IsResultPending() && m_SpecialControl->GetCurrentAnimation();
    // The request is stored before the control is called, so a result reported from inside that
    // call finds it.
    m_PendingInitiator = initiator;
    m_StartPending = true;
    m_PlayLocation = location;
    if (!earlierRunning)
        m_ActiveBeforeAnimation = IsActive();
    SetActive(true);
    // Ends a sync wait left by an earlier request before a new token may be set.
    m_SpecialControl->CancelSyncWait();
    if (initiator && initiator->IsSyncRequired())
        m_SpecialControl->SetSyncToken(initiator->GetSyncToken());
    m_SpecialControl->SetResultPending(true);
    m_SpecialControl->PlayAnimation(anim);
    return true;
}

// Interrupts the waiting initiator. Its OnDone may call PlayAnimation and so leave a new pending
// request, which the next round interrupts in turn, up to the limit.
void cl_SceneItem::SupersedePendingRequests()
{
    for (int i = 0; m_PendingInitiator && i < MAX_SUPERSEDED; ++i) {
        IActionInitiator* superseded = std::exchange(m_PendingInitiator, nullptr);
        m_StartPending = false;
        superseded->OnDone(ACTIONRESULT_INTERRUPTED);
    }
    if (m_PendingInitiator) {
        LOG_ERROR("Scene item '%s': initiators keep asking for animations while being replaced; one is dropped.",
                  GetId().c_str());
        // The last one is dropped without OnDone, since that call could bring in yet another
        // request.
        m_PendingInitiator = nullptr;
        m_StartPending = false;
    }
}

// Removes the initiator without calling it, while the animation goes on. The comparison leaves a
// different initiator in place.
void cl_SceneItem::ForgetInitiator(IActionInitiator* initiator)
{
    if (initiator && m_PendingInitiator == initiator)
        m_PendingInitiator = nullptr;
}

bool cl_SceneItem::PlayAnimation(const std::string& anim, IActionInitiator* initiator)
{
    return PlayAnimation(anim, GetLocation(), initiator);
}

// The position is resolved before anything else, so an unknown one fails without disturbing an
// earlier request.
bool cl_SceneItem::PlayAnimation(const std::string& anim, const std::string& position, Ogre::Vector3 offset,
                                 Ogre::Quaternion rotation, IActionInitiator* initiator)
{
    Ogre::SceneNode* node = FindPosition(position);
    if (!node) {
        LOG_WARNING("PlayAnimation couldn't find the position '%s' to play animation '%s' at!", position.c_str(),
                    anim.c_str());
        if (initiator)
            initiator->OnDone(ACTIONRESULT_FAILED);
        return false;
    }
    st_SceneObjectLocation location;
    location.parent = node;
    location.offset = offset;
    location.rotation = rotation;
    return PlayAnimation(anim, location, initiator);
}

// Leaves the pending initiator alone; it is answered when the control reports how the animation
// ended.
void cl_SceneItem::StopAnimation()
{
    if (m_SpecialControl)
        m_SpecialControl->StopAnimation();
}

void cl_SceneItem::Reset()
{
    StopAnimation();
    if (cl_ControlledPuppet* puppet = GetControlledPuppet())
        puppet->ResetControls();
}

// Switching off interrupts a waiting initiator and marks the control as having no result pending,
// so the next PlayAnimation does not take the old animation for a running one. A call that changes
// nothing returns early and interrupts nobody.
void cl_SceneItem::SetActive(bool on)
{
    if (on == IsActive())
        return;
    if (!on) {
        SupersedePendingRequests();
        if (m_SpecialControl)
            m_SpecialControl->SetResultPending(false);
    }
    cl_SceneObject::SetActive(on);
}

void cl_SceneItem::BeforeExternalMove()
{
    // An outside move is final: with the flag cleared, the end of the animation does not take the
    // item back to its former place.
    m_MovedForAnimation = false;
    if (m_PendingInitiator)
        LOG_WARNING("External call to SetLocation while processing an action!");
}

bool cl_SceneItem::SetLocation(st_SceneObjectLocation location)
{
    BeforeExternalMove();
    return cl_SceneObject::SetLocation(location);
}

bool cl_SceneItem::SetLocation(const std::string& node)
{
    BeforeExternalMove();
    return cl_SceneObject::SetLocation(node);
}

bool cl_SceneItem::SetLocation(const Ogre::SceneNode* node)
{
    BeforeExternalMove();
    return cl_SceneObject::SetLocation(node);
}

void cl_SceneItem::OnPuppetControlResult(cl_PuppetControl* control, en_PuppetControlResult result)
{
    const bool special = control && control == m_SpecialControl;
    switch (result) {
    case PUPPETCONTROL_STARTED:
        if (special) {
            // A new animation may start before the last one gave the item's place back. With home
            // A, a first animation at B and a second at C, the item returns to A before going to
            // C, so the final revert leads to A and not to B.
            if (m_MovedForAnimation) {
                RevertToLastLocation();
                m_MovedForAnimation = false;
            }
            if (GetLocation().parent != m_PlayLocation.parent) {
                // Calls the base class directly, since this class's own SetLocation would treat
                // the move as an external one.
                cl_SceneObject::SetLocation(m_PlayLocation);
                m_MovedForAnimation = true;
            }
        }
        // The flag limits OnStart to once per request, whether the start is reported here or
        // through NotifyActionStart.
        if (m_StartPending) {
            m_StartPending = false;
            if (m_PendingInitiator)
                m_PendingInitiator->OnStart();
        }
        break;
    case PUPPETCONTROL_SUCCEEDED:
    case PUPPETCONTROL_FAILED:
    case PUPPETCONTROL_CANCELLED:
        if (special && m_MovedForAnimation) {
            RevertToLastLocation();
            m_MovedForAnimation = false;
        }
        // Sets the puppet directly. This item's SetActive(false) would interrupt the pending
        // initiator before it receives the real result below.
        if (cl_ControlledPuppet* puppet = GetControlledPuppet())
            puppet->SetActive(m_ActiveBeforeAnimation);
        if (IActionInitiator* initiator = m_PendingInitiator) {
            m_PendingInitiator = nullptr;
            initiator->OnDone(ActionResultOf(result));
        }
        break;
    default:
        break;
    }
}

void cl_SceneItem::AddVisualStatesToList(TiXmlElement* element)
{
    if (!element)
        return;
    // A set, so a mode known to several controls is listed once.
    std::set<std::string> modes;
    if (m_IdleControl)
        m_IdleControl->GetIdleModes(modes);
    if (m_AutoActionControl)
        m_AutoActionControl->GetIdleModes(modes);
    if (m_AutoAnimationControl)
        m_AutoAnimationControl->GetIdleModes(modes);
    AddVisualStatesAndIdleModes(element, std::move(modes));
}

void cl_SceneItem::NotifyActionStart()
{
    if (!m_StartPending)
        return;
    m_StartPending = false;
    if (m_PendingInitiator)
        m_PendingInitiator->OnStart();
}
