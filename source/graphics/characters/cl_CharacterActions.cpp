// The character's action machine: starting, superseding and ending actions, control results,
// focus, idle actions and talking.
#include "graphics/characters/cl_Character.h"
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>
#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_SeqAction.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SceneAsset.h"
#include "common/GameTime.h"
#include "common/Seam.h"
#include "common/Logger.h"
#include "graphics/characters/cl_BlobShadow.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/characters/cl_StepSound.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_AutoActionControl.h"
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"
#include "graphics/puppet/cl_TurnControl.h"

namespace {

const Ogre::Vector3 DOWN(0.0f, -1.0f, 0.0f);
const float WALK_TURN_AHEAD = 60.0f;
const Ogre::Degree WALK_TURN_TOLERANCE(10.0f);
const Ogre::Degree LOOK_TOLERANCE(40.0f);
// Steps of a supersession chain: initiators that start a new action from OnDone(1) again and
// again are cut off here instead of looping for ever.
const int MAX_SUPERSEDED = 16;

// Nodes are compared with the character in world space, whatever they hang from.
Ogre::Vector3 WorldPosition(const Ogre::SceneNode* node)
{
    return node ? node->_getDerivedPosition() : Ogre::Vector3::ZERO;
}

cl_Scene* CurrentScene()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurrentScene() : nullptr;
}

}  // namespace

// ---- Construction ----

cl_Character::cl_Character(Ogre::SceneManager* sceneManager, const std::string& id) : cl_SceneObject(sceneManager, id)
{
    Init();
}

cl_Character::cl_Character(Ogre::SceneManager* sceneManager, cl_ControlledPuppet* shared, const std::string& id)
    : cl_SceneObject(sceneManager, shared, id)
{
    Init();
}

void cl_Character::Init()
{
    if (cl_Puppet* puppet = GetPuppet())
        puppet->SetFallbackEnabled(true);
}

cl_Character::~cl_Character()
{
    // Whoever waits hears the end; a focus that can never settle now is a failure.
    if (IActionInitiator* initiator = m_ActionInitiator) {
        // The field is emptied before the callbacks, so a call back into the character finds no
        // running action. An OnStart that is still owed comes first: the initiator hears a start
        // before its end.
        m_ActionInitiator = nullptr;
        if (m_StartPending) {
            m_StartPending = false;
            initiator->OnStart();
        }
        initiator->OnDone(ACTIONRESULT_INTERRUPTED);
    }
    AnswerFocusInitiator(ACTIONRESULT_FAILED);
    // This also takes the character off the object's removal listeners, which would otherwise keep
    // a pointer to a dead object.
    SetFocusObject(nullptr);
    if (m_ClockRegistered)
        if (cl_GameTime* clock = cl_GameTime::GetSingleton())
            clock->UnregisterListener(this);
    // The controls outlive this part of the object; they must not report to it any more.
    if (cl_ControlledPuppet* puppet = GetControlledPuppet()) {
        std::list<std::string> names;
        puppet->GetControlNameList(names);
        for (const std::string& name : names) {
            cl_PuppetControl* control = puppet->GetControl(name);
            // A puppet can be shared, so just the registrations that point to this character are
            // removed.
            if (control && control->GetResultListener() == this)
                control->SetResultListener(nullptr);
            if (control && control->GetVisualStateHolder() == this)
                control->SetVisualStateHolder(nullptr);
        }
    }
}

std::string cl_Character::LogId() const { return GetId(); }

bool cl_Character::IsUsable(const cl_PuppetControl* control) const { return control && control->IsEnabled(); }

void cl_Character::SetReporting(cl_PuppetControl* control, bool on)
{
    if (control)
        control->SetResultPending(on);
}

void cl_Character::ReportingOff()
{
    SetReporting(m_SpecialAnimationControl, false);
    SetReporting(m_TurnControl, false);
    SetReporting(m_MovementControl, false);
}

void cl_Character::RevokeCallbackRequests() { ReportingOff(); }

void cl_Character::SetRandomSource(RandomSource source) { m_Random = std::move(source); }

// Callers take remainders of this value, so a custom source should return non-negative numbers as
// rand does.
int cl_Character::Random() const { return m_Random ? m_Random() : rand(); }

// ---- Starting and ending actions ----

void cl_Character::NewAction(en_CharacterState state, IActionInitiator* initiator)
{
    // This is logged and nothing more; the action goes on.
    if (!IsActive())
        RUVO_LOG(LOGTYPE_CHARACTER | LOGTYPE_ERROR, "Inactive character '%s' can't perform actions!", LogId().c_str());
    if (initiator)
        RUVO_LOG(LOGTYPE_CHARACTER, "'%s' received new action '%s'!", LogId().c_str(), initiator->GetName().c_str());
    // A look set by an earlier action ends here, but one set through Focus is locked and survives.
    if (IsUsable(m_FocusTargetControl) && !m_FocusLocked)
        PuppetUnFocus();
    // The old action must end before the new fields are written, because ActionDone clears the
    // initiator and sets the state to idle. Callers set targets and tolerances after NewAction for
    // the same reason: the old initiator's OnDone may have changed them.
    SupersedeRunningActions();
    // The count tells code that has just called an initiator whether that callback began another
    // action; see IsUntouchedSince.
    ++m_ActionGeneration;
    m_ActionInitiator = initiator;
    // OnStart is held back until a control reports that it has started, or until the action ends
    // without that.
    m_StartPending = true;
    m_State = state;
    m_pTarget = nullptr;
}

void cl_Character::SupersedeRunningActions()
{
    // An initiator may start another action from its OnDone; that one is superseded as well.
    for (int i = 0; m_ActionInitiator && i < MAX_SUPERSEDED; ++i)
        ActionDone(ACTIONRESULT_INTERRUPTED);
    // An initiator is left here just when 16 rounds were not enough. The dropped one gets no
    // OnDone, since telling it would allow yet another start.
    if (m_ActionInitiator) {
        LOG_ERROR("'%s': initiators keep starting actions while being replaced; '%s' is dropped.", LogId().c_str(),
                  m_ActionInitiator->GetName().c_str());
        m_ActionInitiator = nullptr;
    }
}

void cl_Character::NotifyActionStart()
{
    if (!m_StartPending)
        return;
    // Cleared before the callback, so that a nested call can't announce the same start twice.
    m_StartPending = false;
    if (m_ActionInitiator)
        m_ActionInitiator->OnStart();
}

// Ends the current action, with or without an initiator: it delivers an owed OnStart, logs the
// result, resets to idle, stops walking and animation, and calls OnDone last.
void cl_Character::ActionDone(en_ActionResult result)
{
    IActionInitiator* initiator = m_ActionInitiator;
    if (m_StartPending) {
        m_StartPending = false;
        if (initiator) {
            initiator->OnStart();
            // OnStart started a new action, which already ended this one.
            if (m_ActionInitiator != initiator)
                return;
        }
    }
    if (initiator) {
        const std::string id = LogId();
        const std::string name = initiator->GetName();
        switch (result) {
        case ACTIONRESULT_COMPLETED:
            RUVO_LOG(LOGTYPE_CHARACTER | LOGTYPE_INFO, "'%s' finished action '%s'!", id.c_str(), name.c_str());
            break;
        case ACTIONRESULT_INTERRUPTED:
            RUVO_LOG(LOGTYPE_CHARACTER | LOGTYPE_WARNING, "'%s' aborted processing of action '%s'!", id.c_str(),
                     name.c_str());
            break;
        case ACTIONRESULT_FAILED:
            RUVO_LOG(LOGTYPE_CHARACTER | LOGTYPE_WARNING, "'%s' failed to perform action '%s'!", id.c_str(),
                     name.c_str());
            break;
        case ACTIONRESULT_STOPPED:
            RUVO_LOG(LOGTYPE_CHARACTER | LOGTYPE_INFO, "'%s' aborted action '%s'!", id.c_str(), name.c_str());
            break;
        }
    }
    // All of this comes before OnDone, which may start a new action; done afterwards, it would
    // wipe that action out. With the state already idle, a result raised by the stops below also
    // falls through the switch in OnPuppetControlResult.
    m_ActionInitiator = nullptr;
    m_State = STATE_IDLE;
    m_IdleTimer = 0.0f;
    // Results are no longer requested once the action is over, so this precedes the stops.
    ReportingOff();
    if (IsUsable(m_MovementControl))
        m_MovementControl->StopWalking();
    if (IsUsable(m_SpecialAnimationControl))
        m_SpecialAnimationControl->StopAnimation();
    if (initiator)
        initiator->OnDone(result);
}

bool cl_Character::IsUntouchedSince(int generation) const
{
    // State and initiator alone would miss an action that was both started and finished inside the
    // callback. If the count was 8 before the call, such an action leaves the character idle again
    // but the count at 9.
    return m_State == STATE_IDLE && !m_ActionInitiator && m_ActionGeneration == generation;
}

// ---- Control operations ----

int cl_Character::PuppetStartMove(const Ogre::Vector3& target, bool fromDroppedPoints,
                                  const Ogre::Vector3& dropDirection)
{
    // Emptied before the checks, so a failed start leaves no old path behind for PuppetMove.
    m_Path.clear();
    if (!m_Navmesh || !IsUsable(m_MovementControl) || !IsUsable(m_TurnControl))
        return MOVESTART_FAILED;
    // The larger limit wins: with a tolerance of 5 and a minimum of 20, a target 15 away counts as
    // reached. m_pTarget selects the minimum, so callers must set it before this call.
    const float minimum =
        std::max(m_DistanceTolerance, m_pTarget ? m_MinWalkDistanceToNode : m_MinWalkDistanceToPosition);
    const Ogre::Vector3 position = GetScenePosition();
    if (position.distance(target) < minimum) {
        m_MovementControl->StopWalking();
        return MOVESTART_ARRIVED;
    }
    // Both ends must find a triangle, even when the path is then searched between the undropped
    // positions.
    const st_NavmeshForcedHit start = m_Navmesh->ForceDrop(position, DOWN);
    const st_NavmeshForcedHit end = m_Navmesh->ForceDrop(target, dropDirection);
    if (start.triangle < 0 || end.triangle < 0) {
        m_MovementControl->StopWalking();
        return MOVESTART_FAILED;
    }
    if (fromDroppedPoints)
        m_Navmesh->FindPath(start.point, end.point, m_Path);
    else
        m_Navmesh->FindPath(position, target, m_Path);
    // If the control accepts the path as an update, the character is walking already and needs no
    // starting turn.
    if (m_MovementControl->TryUpdatePath(m_Path)) {
        SetReporting(m_MovementControl, true);
        return MOVESTART_WALKING;
    }
    // A walk needs at least two points. The minimum is tested again, now against the length of the
    // path instead of the straight distance.
    if (m_Path.size() > 1) {
        m_MovementControl->StopWalking();
        if (minimum > m_MovementControl->GetPathLength(m_Path))
            return MOVESTART_ARRIVED;
        m_MovementControl->SetMinWalkDistance(m_MinWalkDistanceToPosition);
        // The turn faces a point 60 units along the path. The path itself stays in m_Path until
        // the turn succeeds and FollowPathAfterTurn walks it.
        const Ogre::Vector3 ahead = m_MovementControl->GetAheadPosition(m_Path, WALK_TURN_AHEAD);
        // Requested before TurnTo, so that a result reported from within the call is not lost.
        SetReporting(m_TurnControl, true);
        m_TurnControl->TurnTo(ahead, TURNTYPE_WALK, WALK_TURN_TOLERANCE);
        return MOVESTART_TURNING;
    }
    m_MovementControl->StopWalking();
    // A single point means that start and end coincide; an empty path means that no way was found.
    return m_Path.size() == 1 ? MOVESTART_ARRIVED : MOVESTART_FAILED;
}

bool cl_Character::PuppetMove()
{
    if (!IsUsable(m_MovementControl))
        return false;
    SetReporting(m_MovementControl, true);
    // The walk takes over the feet as the turn left them; without a turn control it starts from 0.
    m_MovementControl->SetStartingFeetPosition(m_TurnControl ? m_TurnControl->GetFinalFeetPosition() : 0.0f);
    m_MovementControl->WalkPath(m_Path);
    return true;
}

bool cl_Character::PuppetTurn(const Ogre::Vector3& point, en_TurnType type, Ogre::Degree tolerance)
{
    if (!IsUsable(m_TurnControl))
        return false;
    // Set on each call, because the turn control is shared with the final turn, which uses wider
    // thresholds.
    m_TurnControl->SetNoAnimationThresholds(Ogre::Degree(3.0f), 5.0f);
    SetReporting(m_TurnControl, true);
    m_TurnControl->TurnTo(point, type, tolerance);
    return true;
}

bool cl_Character::PuppetTurn(const Ogre::SceneNode* node, en_TurnType type)
{
    if (!IsUsable(m_TurnControl) || !node)
        return false;
    // The character ends up facing along the node's z axis, not toward the node.
    return PuppetTurn(WorldPosition(node), node->_getDerivedOrientation().zAxis(), type);
}

bool cl_Character::PuppetTurn(const Ogre::Vector3& point, const Ogre::Vector3& direction, en_TurnType type)
{
    if (!IsUsable(m_TurnControl))
        return false;
    // After a walk, small errors are accepted without a turning animation: up to 15 degrees and
    // the minimum walk distance. The choice depends on m_State, so the state has to be set before
    // this call.
    if (m_State == STATE_FINAL_TURN)
        m_TurnControl->SetNoAnimationThresholds(Ogre::Degree(15.0f), m_MinWalkDistanceToPosition);
    else
        m_TurnControl->SetNoAnimationThresholds(Ogre::Degree(3.0f), 5.0f);
    SetReporting(m_TurnControl, true);
    m_TurnControl->TurnTo(point, direction, type, m_AngleTolerance, m_DistanceTolerance);
    return true;
}

bool cl_Character::PuppetPlayAnimation(const std::string& anim)
{
    if (!IsUsable(m_SpecialAnimationControl))
        return false;
    // A wait left from an earlier animation is cancelled first, and the new token is set before
    // playing, so that the animation runs with the token of its own initiator.
    m_SpecialAnimationControl->CancelSyncWait();
    if (m_ActionInitiator && m_ActionInitiator->IsSyncRequired())
        m_SpecialAnimationControl->SetSyncToken(m_ActionInitiator->GetSyncToken());
    SetReporting(m_SpecialAnimationControl, true);
    m_SpecialAnimationControl->PlayAnimation(anim);
    return true;
}

// ---- Actions ----

void cl_Character::MoveToSceneNode(Ogre::SceneNode* node, float distance, Ogre::Degree angle,
                                   IActionInitiator* initiator)
{
    // The action begins before the node is checked, so the initiator of a bad request is told of
    // the failure too.
    NewAction(STATE_WALK_START_TURN, initiator);
    if (!node) {
        Fail();
        return;
    }
    // Negative limits become 0. Zero for both asks for an exact stand, and the final turn then
    // puts the character right on the node.
    m_AngleTolerance = angle.valueDegrees() < 0.0f ? Ogre::Degree(0.0f) : angle;
    m_DistanceTolerance = distance < 0.0f ? 0.0f : distance;
    // Set before PuppetStartMove, which picks the minimum distance by it; the end of the walk uses
    // it for the final turn.
    m_pTarget = node;
    switch (PuppetStartMove(WorldPosition(node), false, DOWN)) {
    case MOVESTART_FAILED:
        Fail();
        break;
    case MOVESTART_TURNING:
        break;
    case MOVESTART_WALKING:
        m_State = STATE_WALKING;
        break;
    case MOVESTART_ARRIVED:
        // Close enough to skip the walk, but the character still has to take up the node's
        // direction.
        if (!PuppetTurn(node, TURNTYPE_STAND))
            Fail();
        else
            m_State = STATE_FINAL_TURN;
        break;
    }
}

void cl_Character::MoveToAnimOrigin(const std::string& anim, bool exact, IActionInitiator* initiator)
{
    // Exact means zero tolerance and so the snap at the end; otherwise 5 units and 3 degrees will
    // do. If no origin is found, the null node makes the action fail.
    MoveToSceneNode(GetAnimOrigin(anim), exact ? 0.0f : 5.0f, Ogre::Degree(exact ? 0.0f : 3.0f), initiator);
}

void cl_Character::MoveCloseToPosition(const Ogre::Vector3& position, IActionInitiator* initiator)
{
    NewAction(STATE_WALK_START_TURN, initiator);
    m_AngleTolerance = Ogre::Degree(360.0f);
    m_DistanceTolerance = m_MinWalkDistanceToNode;
    // Without a target node the action completes when the walk ends, with no final turn.
    m_pTarget = nullptr;
    switch (PuppetStartMove(position, true, DOWN)) {
    case MOVESTART_ARRIVED:
        Complete();
        break;
    case MOVESTART_WALKING:
        m_State = STATE_WALKING;
        break;
    case MOVESTART_TURNING:
        break;
    case MOVESTART_FAILED:
        Fail();
        break;
    }
}

void cl_Character::ExamineSceneNode(Ogre::SceneNode* node, const std::string& tag, float distance,
                                    IActionInitiator* initiator)
{
    // Zero or a negative distance selects the default; NaN is kept as given.
    m_CurrentExamineDistance = (distance > 0.0f || std::isnan(distance)) ? distance : GetExamineDistance();
    NewAction(STATE_LOOK_TURN, initiator);
    m_pTarget = node;
    m_ExamineTag = tag;
    if (!node) {
        Fail();
        return;
    }
    const Ogre::Vector3 point = WorldPosition(node);
    if (IsUsable(m_FocusTargetControl) && !m_FocusLocked)
        PuppetFocus(point, Ogre::Degree(0.0f));
    // Without a navmesh this branch is entered as well, and PuppetStartMove then fails the action.
    // If the point can be examined from here, the walk is skipped and just the turn remains.
    if (!m_Navmesh || !m_Navmesh->IsExaminableFrom(GetScenePosition(), point, tag, m_CurrentExamineDistance)) {
        switch (PuppetStartMove(point, true, DOWN)) {
        case MOVESTART_FAILED:
            Fail();
            return;
        case MOVESTART_WALKING:
            m_State = STATE_EXAMINE_WALK;
            return;
        case MOVESTART_TURNING:
            m_State = STATE_EXAMINE_START_TURN;
            return;
        // No closer place to walk to, so the character turns to the point from where it stands.
        case MOVESTART_ARRIVED:
            break;
        }
    }
    m_State = STATE_LOOK_TURN;
    if (!PuppetTurn(point, TURNTYPE_STAND, LOOK_TOLERANCE))
        Fail();
}

void cl_Character::TurnTo(const Ogre::Vector3& point, Ogre::Degree tolerance, IActionInitiator* initiator)
{
    NewAction(STATE_TURNING, initiator);
    if (!PuppetTurn(point, TURNTYPE_STAND, tolerance))
        Fail();
}

bool cl_Character::LookFocus(const Ogre::Vector3& point)
{
    if (!IsUsable(m_FocusTargetControl))
        return false;
    // A locked focus keeps the eyes where they are, yet the look counts as possible and the body
    // still turns to the point.
    if (!m_FocusLocked)
        PuppetFocus(point, Ogre::Degree(0.0f));
    return true;
}

void cl_Character::LookAt(const Ogre::Vector3& point)
{
    // A look without eyes fails, and a failed action starts no turn.
    if (!LookFocus(point)) {
        Fail();
        return;
    }
    if (!PuppetTurn(point, TURNTYPE_STAND, LOOK_TOLERANCE))
        Fail();
}

void cl_Character::LookAtPosition(const Ogre::Vector3& point, IActionInitiator* initiator)
{
    NewAction(STATE_LOOK_TURN, initiator);
    LookAt(point);
}

void cl_Character::LookAtIntersection(const Ogre::Ray& ray, IActionInitiator* initiator)
{
    NewAction(STATE_LOOK_TURN, initiator);
    // No navmesh gives a default hit, which takes the same path as a ray that misses.
    const st_NavmeshHit hit = m_Navmesh ? m_Navmesh->Drop(ray.getOrigin(), ray.getDirection()) : st_NavmeshHit();
    if (hit.triangle < 0) {
        Fail();
        return;
    }
    LookAt(hit.point);
}

bool cl_Character::PlayAnimation(const std::string& anim, IActionInitiator* initiator)
{
    NewAction(STATE_ANIMATION, initiator);
    // A location kept from an earlier animation must not be applied when this one starts.
    m_PlayAtLocation = false;
    if (!PuppetPlayAnimation(anim)) {
        Fail();
        return false;
    }
    // The control may have refused the animation at once.
    return m_State == STATE_ANIMATION;
}

bool cl_Character::PlayAnimation(const std::string& anim, const std::string& position, Ogre::Vector3 offset,
                                 Ogre::Quaternion orientation, IActionInitiator* initiator)
{
    NewAction(STATE_ANIMATION, initiator);
    cl_Scene* scene = CurrentScene();
    Ogre::SceneNode* node = scene ? scene->GetSceneNode(position) : nullptr;
    if (!node) {
        LOG_WARNING("PlayAnimation couldn't find the position '%s' to play animation '%s' at!", position.c_str(),
                    anim.c_str());
        Fail();
        return false;
    }
    // The place is just stored here. OnPuppetControlResult moves the character when the animation
    // reports its start, so the character does not jump ahead of it. The fields are filled before
    // playing because that report may come during the call.
    m_AnimationLocation.parent = node;
    m_AnimationLocation.offset = offset;
    m_AnimationLocation.rotation = orientation;
    m_PlayAtLocation = true;
    if (!PuppetPlayAnimation(anim)) {
        m_PlayAtLocation = false;
        Fail();
        return false;
    }
    return m_State == STATE_ANIMATION;
}

void cl_Character::LeaveScene(const std::string& name, const std::string& qualifier, IActionInitiator* initiator)
{
    cl_Scene* scene = CurrentScene();
    Ogre::SceneNode* point = scene ? scene->GetSpawnPointNode(name, qualifier) : nullptr;
    Ogre::SceneNode* goal = scene ? scene->GetSpawnTargetNode(name, qualifier) : nullptr;
    NewAction(STATE_LEAVE_START_TURN, initiator);
    if (!point) {
        Fail();
        return;
    }
    m_AngleTolerance = Ogre::Degree(360.0f);
    m_DistanceTolerance = m_MinWalkDistanceToNode;
    m_pTarget = nullptr;
    // With a target node the way out has two legs: first to the target, then to the spawn point.
    // Without one the spawn point is the sole goal.
    Ogre::SceneNode* first = goal ? goal : point;
    m_SecondTarget = goal ? point : nullptr;
    switch (PuppetStartMove(WorldPosition(first), false, DOWN)) {
    case MOVESTART_TURNING:
        break;
    case MOVESTART_WALKING:
        m_State = STATE_LEAVING;
        break;
    case MOVESTART_FAILED:
        Fail();
        break;
    case MOVESTART_ARRIVED: {
        // Copied and cleared before Complete, since OnDone may call LeaveScene again and set a new
        // second target.
        Ogre::SceneNode* second = m_SecondTarget;
        m_SecondTarget = nullptr;
        const int generation = ++m_ActionGeneration;
        Complete();
        // An initiator that started something new from OnDone keeps it.
        if (!IsUntouchedSince(generation))
            break;
        // The initiator has already heard the completion, so the second leg runs with none.
        // Without a second leg the character turns against the node's z axis; the state is idle by
        // then, so the result of that turn is ignored.
        if (second)
            MoveToSceneNode(second, m_MinWalkDistanceToNode, Ogre::Degree(360.0f), nullptr);
        else
            PuppetTurn(WorldPosition(first), -first->_getDerivedOrientation().zAxis(), TURNTYPE_STAND);
        break;
    }
    }
}

// ---- Ending actions ----

void cl_Character::ForgetInitiator(IActionInitiator* initiator)
{
    // Lets an initiator go away safely from the character's view: the action or focus keeps
    // running, but nobody is called at its end. The same object may hold both roles, so both are
    // checked.
    if (!initiator)
        return;
    if (m_ActionInitiator == initiator)
        m_ActionInitiator = nullptr;
    if (m_FocusInitiator == initiator)
        m_FocusInitiator = nullptr;
}

void cl_Character::StopMyAction(IActionInitiator* initiator, bool notify)
{
    // A caller whose action has been replaced in the meantime must not stop the newer one.
    if (!initiator || initiator != m_ActionInitiator)
        return;
    Stop(notify);
}

void cl_Character::Stop(bool notify)
{
    // Without an initiator ActionDone makes no callbacks, so neither an owed OnStart nor OnDone is
    // delivered.
    if (!notify)
        m_ActionInitiator = nullptr;
    ActionDone(ACTIONRESULT_STOPPED);
}

void cl_Character::StopAnimation()
{
    if (m_State == STATE_ANIMATION)
        ActionDone(ACTIONRESULT_STOPPED);
}

void cl_Character::Reset()
{
    // The action ends first and the controls are reset last, after both initiators have been
    // answered. A callback that starts something new during these steps still has its controls
    // reset.
    ActionDone(ACTIONRESULT_STOPPED);
    if (m_Talking)
        StopTalking();
    UnFocus();
    if (cl_ControlledPuppet* puppet = GetControlledPuppet())
        puppet->ResetControls();
}

// ---- Control results ----

void cl_Character::FollowPathAfterTurn(en_CharacterState next)
{
    // The state changes before the walk starts, so a result that arrives during PuppetMove is
    // judged as that of a walk.
    m_State = next;
    if (!IsUsable(m_MovementControl) || !PuppetMove())
        Fail();
}

void cl_Character::OnPuppetControlResult(cl_PuppetControl* control, en_PuppetControlResult result)
{
    if (result == PUPPETCONTROL_ACTIVATED || result == PUPPETCONTROL_DEACTIVATED ||
        result == PUPPETCONTROL_LISTENER_DETACHED)
        return;
    // The first start reported by a control releases the OnStart held back since NewAction.
    if (result == PUPPETCONTROL_STARTED && m_StartPending) {
        IActionInitiator* initiator = m_ActionInitiator;
        m_StartPending = false;
        if (initiator) {
            initiator->OnStart();
            // OnStart may have replaced the action; the report belongs to the old one and must not
            // touch the new.
            if (m_ActionInitiator != initiator)
                return;
        }
    }
    // The move to the stored place happens at this moment, together with the first frame of the
    // animation.
    if (m_State == STATE_ANIMATION && control == m_SpecialAnimationControl && control &&
        result == PUPPETCONTROL_STARTED && m_PlayAtLocation) {
        cl_SceneObject::SetLocation(m_AnimationLocation);
        return;
    }
    const bool success = result == PUPPETCONTROL_SUCCEEDED;
    const bool failure = result == PUPPETCONTROL_FAILED || result == PUPPETCONTROL_CANCELLED;
    if (!control || (!success && !failure))
        return;
    // Each waiting state accepts a result from one control and drops the others, so a late turn
    // result can't end a walk.
    const bool fromMovement = control == m_MovementControl;
    const bool fromTurn = control == m_TurnControl;
    switch (m_State) {
    case STATE_EXAMINE_WALK:
        if (!fromMovement)
            return;
        if (failure || !m_pTarget) {
            Fail();
            return;
        }
        // The walk is over; the look turn is the last step of an examination and completes it.
        m_State = STATE_LOOK_TURN;
        LookAt(WorldPosition(m_pTarget));
        return;
    case STATE_WALK_START_TURN:
    case STATE_EXAMINE_START_TURN:
    case STATE_LEAVE_START_TURN:
        if (!fromTurn || !m_MovementControl)
            return;
        if (failure) {
            Fail();
            return;
        }
        // The three starting turns lead to three kinds of walk, which differ in what happens on
        // arrival.
        FollowPathAfterTurn(m_State == STATE_WALK_START_TURN      ? STATE_WALKING
                            : m_State == STATE_EXAMINE_START_TURN ? STATE_EXAMINE_WALK
                                                                  : STATE_LEAVING);
        return;
    case STATE_WALKING:
        if (!fromMovement)
            return;
        if (failure) {
            Fail();
            return;
        }
        // MoveCloseToPosition leaves no target node, so arriving is enough.
        if (!m_pTarget) {
            Complete();
            return;
        }
        // Set before the turn, because PuppetTurn chooses its wider thresholds by this state.
        m_State = STATE_FINAL_TURN;
        if (!PuppetTurn(m_pTarget, TURNTYPE_STAND))
            Fail();
        return;
    case STATE_FINAL_TURN:
        if (!fromTurn)
            return;
        if (failure) {
            Fail();
            return;
        }
        // The turn may stop within its thresholds, so an exact request is finished by placing the
        // character on the node. This precedes Complete, so OnDone finds it in place. The cast
        // selects the overload that takes a node.
        if (m_pTarget && m_AngleTolerance.valueDegrees() == 0.0f && m_DistanceTolerance == 0.0f)
            cl_SceneObject::SetLocation(static_cast<const Ogre::SceneNode*>(m_pTarget));
        Complete();
        return;
    case STATE_LOOK_TURN:
    case STATE_TURNING:
        if (!fromTurn)
            return;
        ActionDone(success ? ACTIONRESULT_COMPLETED : ACTIONRESULT_FAILED);
        return;
    case STATE_ANIMATION:
        if (control != m_SpecialAnimationControl)
            return;
        // The character goes back before ActionDone, so a new action started from OnDone begins at
        // its former place.
        if (m_PlayAtLocation) {
            RevertToLastLocation();
            m_PlayAtLocation = false;
        }
        ActionDone(success ? ACTIONRESULT_COMPLETED : ACTIONRESULT_FAILED);
        return;
    case STATE_LEAVING: {
        if (!fromMovement)
            return;
        if (failure) {
            Fail();
            return;
        }
        // The same two-leg handling as in LeaveScene: save the second target, report the
        // completion, then go on just if the callback started nothing.
        Ogre::SceneNode* second = m_SecondTarget;
        m_SecondTarget = nullptr;
        const int generation = ++m_ActionGeneration;
        Complete();
        if (second && IsUntouchedSince(generation))
            MoveToSceneNode(second, m_MinWalkDistanceToNode, Ogre::Degree(360.0f), nullptr);
        return;
    }
    default:
        return;
    }
}

// ---- Per frame ----

void cl_Character::Update(float seconds)
{
    // Advanced before PuppetUpdateFocus, which compares it with its time limit.
    m_FocusTime += seconds;
    PuppetUpdateFocus();
    if (m_BlobShadow && IsActive()) {
        // Passed on each frame, so the shadow follows a change of navmesh.
        m_BlobShadow->SetNavmesh(m_Navmesh);
        m_BlobShadow->Update(seconds);
    }
    if (m_ScaleChanging) {
        m_ScaleElapsed += seconds;
        PuppetUpdateScale();
    }
    if (m_State == STATE_IDLE) {
        if (m_IdleBlocks == 0 && IsUsable(m_AutoActionControl)) {
            // With a delay of 6 and frames of 0.5 seconds, thirteen frames bring the timer to 6.5
            // and the fourteenth starts the idle action. A block, an unusable control or a running
            // action sets the timer back to zero.
            if (m_IdleTimer > m_IdleDelay)
                StartIdleAction();
            else
                m_IdleTimer += seconds;
        } else {
            m_IdleTimer = 0.0f;
        }
    } else {
        m_IdleTimer = 0.0f;
    }
    if (m_State == STATE_EXAMINE_WALK && m_pTarget && m_Navmesh) {
        const Ogre::Vector3 point = WorldPosition(m_pTarget);
        // The walk ends early once the target can be examined from 80 percent of the distance: for
        // 100, at 80. The margin keeps the character from stopping right at the limit.
        if (m_Navmesh->IsExaminableFrom(GetScenePosition(), point, m_ExamineTag, 0.8f * m_CurrentExamineDistance)) {
            // The request is withdrawn before the stop, so the stop is not awaited as the end of
            // the walk.
            SetReporting(m_MovementControl, false);
            if (m_MovementControl)
                m_MovementControl->StopWalking();
            m_State = STATE_LOOK_TURN;
            if (!PuppetTurn(point, TURNTYPE_STAND, LOOK_TOLERANCE))
                Fail();
        }
    }
}

// ---- Focus ----

void cl_Character::AnswerFocusInitiator(en_ActionResult result)
{
    IActionInitiator* initiator = m_FocusInitiator;
    // Emptied before OnDone, which may call Focus again and store a new initiator.
    m_FocusInitiator = nullptr;
    if (initiator)
        initiator->OnDone(result);
}

void cl_Character::Focus(cl_SceneObject* object, bool turn, Ogre::Degree turnTolerance, Ogre::Degree sweep,
                         IActionInitiator* initiator)
{
    // No object means letting go of the focus, which is done at once and so counts as completed.
    if (!object) {
        UnFocus();
        if (initiator) {
            initiator->OnStart();
            initiator->OnDone(ACTIONRESULT_COMPLETED);
        }
        return;
    }
    m_TurnTowardFocus = turn;
    m_BodyTurnTolerance = turnTolerance;
    m_FocusLocked = false;
    if (IsUsable(m_FocusTargetControl))
        PuppetFocus(object, sweep);
    FocusSet(initiator);
}

void cl_Character::Focus(const Ogre::Vector3& point, bool turn, Ogre::Degree turnTolerance, Ogre::Degree sweep,
                         IActionInitiator* initiator)
{
    m_TurnTowardFocus = turn;
    m_BodyTurnTolerance = turnTolerance;
    m_FocusLocked = false;
    if (IsUsable(m_FocusTargetControl))
        PuppetFocus(point, sweep);
    FocusSet(initiator);
}

void cl_Character::FocusSet(IActionInitiator* initiator)
{
    // From here on, actions and idle looks leave the eyes alone until UnFocus or a new Focus call.
    m_FocusLocked = true;
    m_FocusTime = 0.0f;
    // The previous initiator is answered before its pointer is overwritten; afterwards nobody
    // could tell it.
    AnswerFocusInitiator(ACTIONRESULT_INTERRUPTED);
    m_FocusInitiator = initiator;
    if (!initiator)
        return;
    initiator->OnStart();
    // Without eyes the look can never settle: say so now instead of leaving the initiator waiting.
    if (!IsUsable(m_FocusTargetControl) && m_FocusInitiator == initiator)
        AnswerFocusInitiator(ACTIONRESULT_FAILED);
}

void cl_Character::UnFocus()
{
    m_FocusLocked = false;
    if (IsUsable(m_FocusTargetControl))
        PuppetUnFocus();
    AnswerFocusInitiator(ACTIONRESULT_INTERRUPTED);
}

Ogre::Vector3 cl_Character::FocusPointOf(cl_SceneObject* object)
{
    // An object may name a node of its own to be looked at; otherwise its scene node serves.
    if (Ogre::SceneNode* node = object->GetFocusNode())
        return WorldPosition(node);
    return WorldPosition(object->GetSceneNode());
}

void cl_Character::PuppetFocus(cl_SceneObject* object, Ogre::Degree sweep)
{
    if (!m_FocusTargetControl || !object)
        return;
    SetFocusObject(object);
    m_FocusTargetControl->SetFocusTarget(FocusPointOf(object), sweep);
}

void cl_Character::PuppetFocus(Ogre::SceneNode* node, Ogre::Degree sweep)
{
    if (!m_FocusTargetControl || !node)
        return;
    // The node's position is read once and not followed; just a focus object is tracked from frame
    // to frame.
    SetFocusObject(nullptr);
    m_FocusTargetControl->SetFocusTarget(WorldPosition(node), sweep);
}

void cl_Character::PuppetFocus(const Ogre::Vector3& point, Ogre::Degree sweep)
{
    if (!m_FocusTargetControl)
        return;
    SetFocusObject(nullptr);
    m_FocusTargetControl->SetFocusTarget(point, sweep);
}

void cl_Character::PuppetUnFocus()
{
    SetFocusObject(nullptr);
    if (m_FocusTargetControl)
        m_FocusTargetControl->ClearFocusTarget();
}

void cl_Character::SetFocusObject(cl_SceneObject* object)
{
    // Setting the same object again must not register the listener twice.
    if (object == m_FocusObject)
        return;
    // The listener moves along with the pointer: exactly the object in m_FocusObject is watched,
    // so its removal can clear the pointer in time.
    if (m_FocusObject)
        m_FocusObject->RemoveRemovalListener(this);
    m_FocusObject = object;
    if (m_FocusObject)
        m_FocusObject->AddRemovalListener(this);
}

// The look stays on the place where the object was last.
void cl_Character::NotifyRemoved(cl_SceneObject* object)
{
    if (object == m_FocusObject)
        SetFocusObject(nullptr);
}

void cl_Character::PuppetUpdateFocus()
{
    cl_FocusTargetControl* focus = m_FocusTargetControl;
    if (!focus)
        return;
    // A moving object is followed by renewing the target each frame with the sweep angle kept.
    if (m_FocusObject)
        focus->SetFocusTarget(FocusPointOf(m_FocusObject), focus->GetSweepAngle());
    if (m_FocusInitiator) {
        // A lost target is checked first, then success, and the limit of 2 seconds last, so a look
        // that settles in a late frame still completes. After a failure the eyes keep their
        // target.
        if (!focus->IsFocusTargetSet()) {
            AnswerFocusInitiator(ACTIONRESULT_INTERRUPTED);
        } else if (focus->IsFocused()) {
            AnswerFocusInitiator(ACTIONRESULT_COMPLETED);
        } else if (m_FocusTime > 2.0f) {
            LOG_WARNING("Focus failed!");
            AnswerFocusInitiator(ACTIONRESULT_FAILED);
        }
    }
    // When the eyes have not reached the target, an idle character turns its body to help. The
    // pending check keeps the turn from being restarted each frame. No result is requested, as no
    // action is waiting for it.
    if (m_State == STATE_IDLE && m_TurnTowardFocus && focus->IsFocusTargetSet() && !focus->IsFocused() &&
        m_TurnControl && !m_TurnControl->IsTurnPending()) {
        m_TurnControl->SetNoAnimationThresholds(Ogre::Degree(3.0f), 5.0f);
        m_TurnControl->TurnTo(focus->GetFocusTarget(), TURNTYPE_STAND, m_BodyTurnTolerance);
    }
}

// ---- Idle ----

void cl_Character::AddIdleBlock()
{
    // Blocks are counted, so two additions need two removals before idle actions resume.
    ++m_IdleBlocks;
    m_IdleTimer = 0.0f;
}

void cl_Character::RemoveIdleBlock()
{
    // An unmatched removal must not leave the count below zero, where it would block for ever.
    if (m_IdleBlocks > 0)
        --m_IdleBlocks;
    else
        LOG_WARNING("'%s': an idle block was removed that was never added.", LogId().c_str());
    m_IdleTimer = 0.0f;
}

void cl_Character::RemoveAllIdleBlocks()
{
    m_IdleBlocks = 0;
    m_IdleTimer = 0.0f;
}

void cl_Character::TransferIdleBlocks(cl_Character* other)
{
    if (!other || other == this)
        return;
    // The count replaces the other's and is not added to it: 3 handed to a character with 2 leaves
    // 3.
    other->m_IdleBlocks = m_IdleBlocks;
    other->m_IdleTimer = 0.0f;
    m_IdleBlocks = 0;
    m_IdleTimer = 0.0f;
}

void cl_Character::StartIdleAction()
{
    if (IsUsable(m_FocusTargetControl) && !m_FocusLocked)
        PuppetUnFocus();
    m_IdleTimer = 0.0f;
    m_IdleDelay = 6.0f;
    bool drawn = false;
    // Just the avatar, standing on the navmesh, draws among three choices: look at a thing, look
    // at the camera, or fall through to the automatic action below.
    if (m_TurnControl && m_Navmesh && m_Navmesh->Drop(GetScenePosition(), DOWN).triangle >= 0 && IsAvatar()) {
        drawn = true;
        switch (Random() % 3) {
        case 0:
            LookAtSomethingInteresting();
            return;
        case 1:
            if (cl_Camera* camera = cl_Camera::GetSingleton())
                if (Ogre::Camera* ogreCamera = camera->GetOgreCamera())
                    LookAtPosition(ogreCamera->getDerivedPosition(), nullptr);
            // The turn is used up even if there is no camera; the next chance comes after the
            // delay.
            return;
        default:
            break;
        }
    }
    // A control that triggers by itself is left alone, and during talk no action is triggered.
    if (m_AutoActionControl && !m_AutoActionControl->IsAutoTrigger()) {
        if (!(m_FaceControl && m_FaceControl->IsTalking()))
            m_AutoActionControl->Trigger();
        // Characters that took no part in the draw use the control's own interval; the others keep
        // the 6 seconds.
        if (!drawn)
            m_IdleDelay = m_AutoActionControl->GetTriggerTime();
    }
}

void cl_Character::LookAtSomethingInteresting()
{
    cl_Scene* scene = CurrentScene();
    if (!scene)
        return;
    std::vector<st_ThingEntry> things;
    scene->GetInterestingThings(things);
    int sum = 0;
    for (const st_ThingEntry& thing : things)
        sum += thing.kind;
    // A sum of zero would make the remainder below a division by zero.
    if (things.empty() || sum <= 0)
        return;
    const int x = Random() % sum;
    int running = 0;
    const st_ThingEntry* chosen = &things.back();
    for (const st_ThingEntry& thing : things) {
        running += thing.kind;
        if (running >= x) {
            chosen = &thing;
            break;
        }
    }
    // These settings let PuppetUpdateFocus turn the body as well, to within 30 degrees. No action
    // is started and the focus stays unlocked, so the next action or idle step releases it.
    m_TurnTowardFocus = true;
    m_BodyTurnTolerance = Ogre::Degree(30.0f);
    if (!IsUsable(m_FocusTargetControl))
        return;
    if (chosen->object)
        PuppetFocus(chosen->object, Ogre::Degree(0.0f));
    else
        PuppetFocus(chosen->node, Ogre::Degree(0.0f));
}

bool cl_Character::IsAvatar() const
{
    IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
    return components && components->GetAvatar() == this;
}

// ---- Talking ----

void cl_Character::StartTalking()
{
    if (m_FaceControl)
        m_FaceControl->SetTalking(true);
    if (m_AutoActionControl) {
        // Automatic actions pause while the character talks; StopTalking restores the setting
        // saved here.
        m_RememberedAutoTrigger = m_AutoActionControl->IsAutoTrigger();
        m_AutoActionControl->SetAutoTrigger(false);
    }
    m_Talking = true;
}

void cl_Character::StopTalking()
{
    // Without a running talk the remembered setting means nothing and must not be written to the
    // control.
    if (!m_Talking)
        return;
    if (m_FaceControl)
        m_FaceControl->SetTalking(false);
    if (m_AutoActionControl)
        m_AutoActionControl->SetAutoTrigger(m_RememberedAutoTrigger);
    m_Talking = false;
}

void cl_Character::SetTalkLevel(float level)
{
    if (m_FaceControl)
        m_FaceControl->SetTalkLevel(level);
}

bool cl_Character::ActivateVisualStateEmotion(const std::string& emotion, float strength, float fade)
{
    // Without a face control the answer is false and nothing is activated.
    return m_FaceControl && m_FaceControl->ActivateEmotion(emotion, strength, fade);
}
