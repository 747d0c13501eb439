/*
 * Runs a character through one action at a time. Each action goes through NewAction, which
 * supersedes the previous one, and then sets turn, movement or animation controls going. Their
 * answers arrive in OnPuppetControlResult, which advances m_State until the action ends and the
 * character is idle again. Update adds what depends on time: focus, scaling, idle behaviour and
 * the early end of an examine walk. Initiators may start or stop actions from inside their
 * callbacks, so fields are cleared before such calls and checked again after them.
 */
#include "graphics/cl_Character.h"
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
#include "graphics/cl_BlobShadow.h"
#include "graphics/cl_Camera.h"
#include "graphics/cl_Scene.h"
#include "graphics/cl_SceneManager.h"
#include "graphics/cl_StepSound.h"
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
// Distance along the path of the point the character faces before it sets off.
const float WALK_TURN_AHEAD = 60.0f;
const Ogre::Degree WALK_TURN_TOLERANCE(10.0f);
const Ogre::Degree LOOK_TOLERANCE(40.0f);
const float DEFAULT_EXAMINE_DISTANCE = 280.0f;
// Steps of a supersession chain: initiators that start a new action from OnDone(1) again and
// again are cut off here instead of looping for ever.
const int MAX_SUPERSEDED = 16;

// Nodes are compared with the character in world space, whatever they hang from.
Ogre::Vector3 WorldPosition(const Ogre::SceneNode* node)
{
    // A null node gives the origin, which is also a valid place, so callers for whom the
    // difference matters test the node first.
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
        // Cleared before the calls below, so that an initiator calling back finds no action left
        // to end.
        m_ActionInitiator = nullptr;
        if (m_StartPending) {
            m_StartPending = false;
            initiator->OnStart();
        }
        initiator->OnDone(ACTIONRESULT_INTERRUPTED);
    }
    AnswerFocusInitiator(ACTIONRESULT_FAILED);
    if (m_ClockRegistered)
        if (cl_GameTime* clock = cl_GameTime::GetSingleton())
            clock->UnregisterListener(this);
    // The controls outlive this part of the object; they must not report to it any more.
    if (cl_ControlledPuppet* puppet = GetControlledPuppet()) {
        std::list<std::string> names;
        puppet->GetControlNameList(names);
        for (const std::string& name : names) {
            cl_PuppetControl* control = puppet->GetControl(name);
            // A puppet can be shared between scene objects, so controls that report to somebody
            // else keep their listener.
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

// Callers take the remainder of this number, so a replacement source should, like rand, return
// nothing negative.
int cl_Character::Random() const { return m_Random ? m_Random() : rand(); }

// ---- Starting and ending actions ----

void cl_Character::NewAction(en_CharacterState state, IActionInitiator* initiator)
{
    if (!IsActive())
        RUVO_LOG(LOGTYPE_CHARACTER | LOGTYPE_ERROR, "Inactive character '%s' can't perform actions!", LogId().c_str());
    if (initiator)
        RUVO_LOG(LOGTYPE_CHARACTER, "'%s' received new action '%s'!", LogId().c_str(), initiator->GetName().c_str());
    // A glance left over from the previous action ends here; a focus set through Focus is locked
    // and stays.
    if (IsUsable(m_FocusTargetControl) && !m_FocusLocked)
        PuppetUnFocus();
    // An initiator may start another action from its OnDone; that one is superseded as well.
    for (int i = 0; m_ActionInitiator && i < MAX_SUPERSEDED; ++i)
        ActionDone(ACTIONRESULT_INTERRUPTED);
    // Still occupied after the last round: this one is dropped without OnDone, since calling it
    // could start yet another action.
    if (m_ActionInitiator) {
        LOG_ERROR("'%s': initiators keep starting actions while being replaced; '%s' is dropped.", LogId().c_str(),
                  m_ActionInitiator->GetName().c_str());
        m_ActionInitiator = nullptr;
    }
    // Lets code that has just called OnDone find out, through IsUntouchedSince, whether a new
    // action began meanwhile.
    ++m_ActionGeneration;
    // An action without an initiator has nobody to tell, so the loop above passes over it and its
    // fields are simply overwritten here.
    m_ActionInitiator = initiator;
    // OnStart is owed from now on. It goes out when a control first reports that it has started,
    // or at the latest when the action ends.
    m_StartPending = true;
    m_State = state;
    // Actions that have a target must therefore set it after NewAction, not before.
    m_pTarget = nullptr;
}

void cl_Character::NotifyActionStart()
{
    if (!m_StartPending)
        return;
    // Cleared before the call, so that nothing OnStart triggers can send it a second time.
    m_StartPending = false;
    if (m_ActionInitiator)
        m_ActionInitiator->OnStart();
}

// Ends the current action, with or without an initiator. An OnStart still owed goes out first, so
// an action that fails before any control has started is still reported as a start followed by an
// end.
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
    m_ActionInitiator = nullptr;
    // Idle before the controls are stopped: a result they send while stopping then matches no case
    // in OnPuppetControlResult and cannot end anything.
    m_State = STATE_IDLE;
    m_IdleTimer = 0.0f;
    ReportingOff();
    if (IsUsable(m_MovementControl))
        m_MovementControl->StopWalking();
    if (IsUsable(m_SpecialAnimationControl))
        m_SpecialAnimationControl->StopAnimation();
    // Last on purpose. OnDone may start the next action, and anything stopped or cleared after it
    // would hit that one.
    if (initiator)
        initiator->OnDone(result);
}

bool cl_Character::IsUntouchedSince(int generation) const
{
    // The generation catches an action that began and ended inside OnDone. The state would be idle
    // again with no initiator, but NewAction has raised a count of 7 to 8.
    return m_State == STATE_IDLE && !m_ActionInitiator && m_ActionGeneration == generation;
}

// ---- Control operations ----

int cl_Character::PuppetStartMove(const Ogre::Vector3& target, bool fromDroppedPoints,
                                  const Ogre::Vector3& dropDirection)
{
    // PuppetMove later walks whatever m_Path holds, so no old path may survive a failed start. The
    // result tells the caller which state comes next: a running walk took the new path, a turn was
    // started that must end before the walk, the goal is already reached, or there is no way.
    m_Path.clear();
    if (!m_Navmesh || !IsUsable(m_MovementControl) || !IsUsable(m_TurnControl))
        return MOVESTART_FAILED;
    // The larger value wins: a tolerance of 30 with a minimum of 20 counts anything nearer than 30
    // as arrived. Tolerance and target are read here, so they must be in place before the call.
    const float minimum =
        std::max(m_DistanceTolerance, m_pTarget ? m_MinWalkDistanceToNode : m_MinWalkDistanceToPosition);
    const Ogre::Vector3 position = GetScenePosition();
    if (position.distance(target) < minimum) {
        m_MovementControl->StopWalking();
        return MOVESTART_ARRIVED;
    }
    // Both ends need floor beneath them, even when the path is then searched between the original
    // points. A negative triangle means that none was found.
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
    // A walk already under way can take over the new path, which saves the stop and the starting
    // turn.
    if (m_MovementControl->TryUpdatePath(m_Path)) {
        SetReporting(m_MovementControl, true);
        return MOVESTART_WALKING;
    }
    if (m_Path.size() > 1) {
        m_MovementControl->StopWalking();
        // The straight distance can be long while the path is short. For a target 100 above the
        // floor, 10 to the side and with a minimum of 20, the path between dropped points is about
        // 10, so there is nothing to walk.
        if (minimum > m_MovementControl->GetPathLength(m_Path))
            return MOVESTART_ARRIVED;
        m_MovementControl->SetMinWalkDistance(m_MinWalkDistanceToPosition);
        // Facing a point further along keeps a tiny first leg of the path from deciding the
        // direction.
        const Ogre::Vector3 ahead = m_MovementControl->GetAheadPosition(m_Path, WALK_TURN_AHEAD);
        // Marked as pending before the turn begins, because a control may answer from inside the
        // call.
        SetReporting(m_TurnControl, true);
        m_TurnControl->TurnTo(ahead, TURNTYPE_WALK, WALK_TURN_TOLERANCE);
        return MOVESTART_TURNING;
    }
    m_MovementControl->StopWalking();
    // A single point means that start and goal coincide; an empty path means that the goal can't
    // be reached.
    return m_Path.size() == 1 ? MOVESTART_ARRIVED : MOVESTART_FAILED;
}

bool cl_Character::PuppetMove()
{
    if (!IsUsable(m_MovementControl))
        return false;
    SetReporting(m_MovementControl, true);
    // The turn leaves the feet in some position, and the walk has to begin from it. Without a turn
    // control it begins from 0.
    m_MovementControl->SetStartingFeetPosition(m_TurnControl ? m_TurnControl->GetFinalFeetPosition() : 0.0f);
    m_MovementControl->WalkPath(m_Path);
    return true;
}

bool cl_Character::PuppetTurn(const Ogre::Vector3& point, en_TurnType type, Ogre::Degree tolerance)
{
    if (!IsUsable(m_TurnControl))
        return false;
    // The thresholds stay in the control from one turn to the next, so the wider ones of a final
    // turn have to be put back here.
    m_TurnControl->SetNoAnimationThresholds(Ogre::Degree(3.0f), 5.0f);
    SetReporting(m_TurnControl, true);
    m_TurnControl->TurnTo(point, type, tolerance);
    return true;
}

bool cl_Character::PuppetTurn(const Ogre::SceneNode* node, en_TurnType type)
{
    if (!IsUsable(m_TurnControl) || !node)
        return false;
    // The node gives both the place and the direction to face, its z axis in world space.
    return PuppetTurn(WorldPosition(node), node->_getDerivedOrientation().zAxis(), type);
}

bool cl_Character::PuppetTurn(const Ogre::Vector3& point, const Ogre::Vector3& direction, en_TurnType type)
{
    if (!IsUsable(m_TurnControl))
        return false;
    // After a walk the character already stands nearly right, so larger deviations are accepted
    // than for a turn by itself. This depends on m_State, so the state must be set before the call
    // where the wide values are wanted.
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
    // A wait left by the previous animation must not hold up this one; a new token is set just for
    // an initiator that asks for it.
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
    NewAction(STATE_WALK_START_TURN, initiator);
    if (!node) {
        Fail();
        return;
    }
    // Negative tolerances count as 0. When angle and distance are both 0 the move is exact, and
    // the character is put right on the node after its final turn.
    m_AngleTolerance = angle.valueDegrees() < 0.0f ? Ogre::Degree(0.0f) : angle;
    m_DistanceTolerance = distance < 0.0f ? 0.0f : distance;
    // Set before PuppetStartMove, which uses the minimum distance for nodes when there is a target
    // and the one for positions otherwise.
    m_pTarget = node;
    switch (PuppetStartMove(WorldPosition(node), false, DOWN)) {
    case MOVESTART_FAILED:
        Fail();
        break;
    // The state stays as NewAction set it; the result of the turn starts the walk.
    case MOVESTART_TURNING:
        break;
    case MOVESTART_WALKING:
        m_State = STATE_WALKING;
        break;
    case MOVESTART_ARRIVED:
        // The state is still STATE_WALK_START_TURN during this call, so a character that did not
        // have to walk turns with the narrow thresholds.
        if (!PuppetTurn(node, TURNTYPE_STAND))
            Fail();
        else
            m_State = STATE_FINAL_TURN;
        break;
    }
}

void cl_Character::MoveToAnimOrigin(const std::string& anim, bool exact, IActionInitiator* initiator)
{
    // Exact means no tolerance at all, so the character ends precisely on the origin; otherwise 5
    // units and 3 degrees will do. A null origin makes the move fail.
    MoveToSceneNode(GetAnimOrigin(anim), exact ? 0.0f : 5.0f, Ogre::Degree(exact ? 0.0f : 3.0f), initiator);
}

void cl_Character::MoveCloseToPosition(const Ogre::Vector3& position, IActionInitiator* initiator)
{
    NewAction(STATE_WALK_START_TURN, initiator);
    // Any facing will do at the end, and without a target node the walk has no final turn.
    m_AngleTolerance = Ogre::Degree(360.0f);
    m_DistanceTolerance = m_MinWalkDistanceToNode;
    m_pTarget = nullptr;
    // The position may lie above the floor, so the path runs between the points dropped onto the
    // navmesh.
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
    // A distance of 0 or less stands for the character's own. A NaN also fails the comparison, so
    // it is tested separately in order to be passed on as given.
    m_CurrentExamineDistance = (distance > 0.0f || std::isnan(distance)) ? distance : GetExamineDistance();
    NewAction(STATE_LOOK_TURN, initiator);
    m_pTarget = node;
    m_ExamineTag = tag;
    if (!node) {
        Fail();
        return;
    }
    const Ogre::Vector3 point = WorldPosition(node);
    // The eyes go to the object at once, before any walk, unless a locked focus holds them.
    if (IsUsable(m_FocusTargetControl) && !m_FocusLocked)
        PuppetFocus(point, Ogre::Degree(0.0f));
    // If the object can be examined from here, the walk is left out. Without a navmesh the move is
    // tried, fails and takes the action with it.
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
        case MOVESTART_ARRIVED:
            // As near as the character can get, so it goes on to the turn below.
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
    // A locked focus counts as success although the eyes stay where they are; the body still
    // turns.
    if (!m_FocusLocked)
        PuppetFocus(point, Ogre::Degree(0.0f));
    return true;
}

// The caller must have set STATE_LOOK_TURN beforehand, since that is the state in which the result
// of this turn ends the action.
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
    const st_NavmeshHit hit = m_Navmesh ? m_Navmesh->Drop(ray.getOrigin(), ray.getDirection()) : st_NavmeshHit();
    // The ray met no floor, so there is no point to look at.
    if (hit.triangle < 0) {
        Fail();
        return;
    }
    LookAt(hit.point);
}

bool cl_Character::PlayAnimation(const std::string& anim, IActionInitiator* initiator)
{
    NewAction(STATE_ANIMATION, initiator);
    // A flag left by an earlier animation would move the character when this one starts.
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
    // The place is just noted here. The move itself waits until the control reports the start, so
    // the character doesn't stand there in its old pose.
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
    // Leaving needs no particular facing, and coming near the node is enough.
    m_AngleTolerance = Ogre::Degree(360.0f);
    m_DistanceTolerance = m_MinWalkDistanceToNode;
    m_pTarget = nullptr;
    // The reverse of EnterScene, which places the character on the spawn point and walks it to the
    // target: here it goes to the target first and then on to the spawn point. Without a target
    // the spawn point is the one goal.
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
        Ogre::SceneNode* second = m_SecondTarget;
        m_SecondTarget = nullptr;
        // Taken before the initiator hears of the end, so that an action it starts from OnDone
        // shows up as a higher number.
        const int generation = ++m_ActionGeneration;
        Complete();
        // An initiator that started something new from OnDone keeps it.
        if (!IsUntouchedSince(generation))
            break;
        // The initiator has had its answer at the first node, so the second leg runs with nobody
        // waiting for it.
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
    if (!initiator)
        return;
    // The action itself goes on, but its end is no longer reported. The same object may wait for
    // both an action and a focus, so both places are checked.
    if (m_ActionInitiator == initiator)
        m_ActionInitiator = nullptr;
    if (m_FocusInitiator == initiator)
        m_FocusInitiator = nullptr;
}

void cl_Character::StopMyAction(IActionInitiator* initiator, bool notify)
{
    // An initiator whose action has already been replaced must not stop the one that took its
    // place.
    if (!initiator || initiator != m_ActionInitiator)
        return;
    Stop(notify);
}

void cl_Character::Stop(bool notify)
{
    // With the initiator removed first, ActionDone still stops the controls but calls neither
    // OnStart nor OnDone.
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
    // Those waiting are told during a reset: the action's initiator hears that it was stopped, and
    // UnFocus tells the focus initiator that it was interrupted. The controls are reset after
    // that.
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
    // Set before the walk begins, so that an answer given from inside PuppetMove already meets the
    // new state.
    m_State = next;
    if (!IsUsable(m_MovementControl) || !PuppetMove())
        Fail();
}

// Decides the next step from the current state and the control that answers; one the state is not
// waiting for is ignored. A walk to a node goes from STATE_WALK_START_TURN by a finished turn to
// STATE_WALKING, by a finished walk to STATE_FINAL_TURN and by another turn to its end.
void cl_Character::OnPuppetControlResult(cl_PuppetControl* control, en_PuppetControlResult result)
{
    if (result == PUPPETCONTROL_ACTIVATED || result == PUPPETCONTROL_DEACTIVATED ||
        result == PUPPETCONTROL_LISTENER_DETACHED)
        return;
    // The first control to start counts as the start of the whole action, so a walk reports it at
    // the opening turn and not again when the legs move.
    if (result == PUPPETCONTROL_STARTED && m_StartPending) {
        IActionInitiator* initiator = m_ActionInitiator;
        m_StartPending = false;
        if (initiator) {
            initiator->OnStart();
            // OnStart put another action in place, and this result does not belong to it.
            if (m_ActionInitiator != initiator)
                return;
        }
    }
    if (m_State == STATE_ANIMATION && control == m_SpecialAnimationControl && control &&
        result == PUPPETCONTROL_STARTED && m_PlayAtLocation) {
        // The base class is called directly because this class's own SetLocation would clear
        // m_PlayAtLocation, and the character would not return afterwards.
        cl_SceneObject::SetLocation(m_AnimationLocation);
        return;
    }
    const bool success = result == PUPPETCONTROL_SUCCEEDED;
    // A cancelled control counts as failed: the action didn't get what it needed.
    const bool failure = result == PUPPETCONTROL_FAILED || result == PUPPETCONTROL_CANCELLED;
    if (!control || (!success && !failure))
        return;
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
        m_State = STATE_LOOK_TURN;
        // The position is read again, as the node may have moved during the walk.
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
        // Without a target there is no direction to take up, as after MoveCloseToPosition, so the
        // walk is the whole action.
        if (!m_pTarget) {
            Complete();
            return;
        }
        // Set before the turn so that PuppetTurn picks the wide thresholds meant for the end of a
        // walk.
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
        // An exact move ends precisely on the node, removing whatever the walk and turn left over.
        // With any tolerance the character stays where it stopped.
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
        // Undone whether the animation succeeded or failed, and before ActionDone, because the
        // initiator may start something new there and that should begin from the old place.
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
        // Read and cleared before the initiator is told, since it may begin another leave that
        // sets the field anew.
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
    // Runs on without a focus as well; FocusSet puts it back to 0, and the time limit for settling
    // is measured from there.
    m_FocusTime += seconds;
    PuppetUpdateFocus();
    if (m_BlobShadow && IsActive()) {
        // Handed over on each update so that the shadow follows a change of navmesh.
        m_BlobShadow->SetNavmesh(m_Navmesh);
        m_BlobShadow->Update(seconds);
    }
    if (m_ScaleChanging) {
        m_ScaleElapsed += seconds;
        PuppetUpdateScale();
    }
    if (m_State == STATE_IDLE) {
        if (m_IdleBlocks == 0 && IsUsable(m_AutoActionControl)) {
            // Tested before the time is added, so the action comes one update after the delay has
            // passed. With a delay of 6 and updates of 2 seconds the timer reads 2, 4, 6 and 8,
            // and the fifth update starts it.
            if (m_IdleTimer > m_IdleDelay)
                StartIdleAction();
            else
                m_IdleTimer += seconds;
        } else {
            // A block or an unusable control starts the waiting over instead of pausing it.
            m_IdleTimer = 0.0f;
        }
    } else {
        m_IdleTimer = 0.0f;
    }
    if (m_State == STATE_EXAMINE_WALK && m_pTarget && m_Navmesh) {
        const Ogre::Vector3 point = WorldPosition(m_pTarget);
        // Ends the walk as soon as the object can be examined on the way. The shorter distance,
        // 224 for 280, brings the character clearly inside the range instead of just to its edge.
        if (m_Navmesh->IsExaminableFrom(GetScenePosition(), point, m_ExamineTag, 0.8f * m_CurrentExamineDistance)) {
            // The state is still STATE_EXAMINE_WALK, in which a stopped walk would be taken for a
            // failure, so reporting goes off first.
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
    // Cleared before the call: the initiator is answered once and may set a new focus from OnDone.
    m_FocusInitiator = nullptr;
    if (initiator)
        initiator->OnDone(result);
}

void cl_Character::Focus(cl_SceneObject* object, bool turn, Ogre::Degree turnTolerance, Ogre::Degree sweep,
                         IActionInitiator* initiator)
{
    // Focusing on nothing is a way to let go, and it is finished at once.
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
    // From here until UnFocus the eyes are kept from the glances of other actions and from the
    // clean-up in NewAction.
    m_FocusLocked = true;
    m_FocusTime = 0.0f;
    // The previous initiator learns that its focus was replaced before the new one takes the slot.
    AnswerFocusInitiator(ACTIONRESULT_INTERRUPTED);
    m_FocusInitiator = initiator;
    if (!initiator)
        return;
    // OnStart may change the focus itself, which is why the slot is compared again below.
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
    // Comes after the eyes have been released, so that a focus set from OnDone is not cleared
    // again.
    AnswerFocusInitiator(ACTIONRESULT_INTERRUPTED);
}

Ogre::Vector3 cl_Character::FocusPointOf(cl_SceneObject* object)
{
    // The focus node is the preferred point; objects without one are looked at where their scene
    // node is.
    if (Ogre::SceneNode* node = object->GetFocusNode())
        return WorldPosition(node);
    return WorldPosition(object->GetSceneNode());
}

void cl_Character::PuppetFocus(cl_SceneObject* object, Ogre::Degree sweep)
{
    if (!m_FocusTargetControl || !object)
        return;
    // Remembering the object makes the eyes follow it, as PuppetUpdateFocus reads its position
    // afresh. It must therefore stay alive until the focus moves on.
    m_FocusObject = object;
    m_FocusTargetControl->SetFocusTarget(FocusPointOf(object), sweep);
}

void cl_Character::PuppetFocus(Ogre::SceneNode* node, Ogre::Degree sweep)
{
    if (!m_FocusTargetControl || !node)
        return;
    // A node is looked at where it is now and not followed; an object remembered earlier would
    // pull the eyes back.
    m_FocusObject = nullptr;
    m_FocusTargetControl->SetFocusTarget(WorldPosition(node), sweep);
}

void cl_Character::PuppetFocus(const Ogre::Vector3& point, Ogre::Degree sweep)
{
    if (!m_FocusTargetControl)
        return;
    m_FocusObject = nullptr;
    m_FocusTargetControl->SetFocusTarget(point, sweep);
}

void cl_Character::PuppetUnFocus()
{
    m_FocusObject = nullptr;
    if (m_FocusTargetControl)
        m_FocusTargetControl->ClearFocusTarget();
}

void cl_Character::PuppetUpdateFocus()
{
    cl_FocusTargetControl* focus = m_FocusTargetControl;
    if (!focus)
        return;
    // The sweep angle is read back from the control, so that following the object doesn't change
    // it.
    if (m_FocusObject)
        focus->SetFocusTarget(FocusPointOf(m_FocusObject), focus->GetSweepAngle());
    // The wait ends in one of three ways: the target was taken away, the eyes have settled, or
    // more than 2 seconds have gone by since FocusSet.
    if (m_FocusInitiator) {
        if (!focus->IsFocusTargetSet()) {
            AnswerFocusInitiator(ACTIONRESULT_INTERRUPTED);
        } else if (focus->IsFocused()) {
            AnswerFocusInitiator(ACTIONRESULT_COMPLETED);
        } else if (m_FocusTime > 2.0f) {
            LOG_WARNING("Focus failed!");
            AnswerFocusInitiator(ACTIONRESULT_FAILED);
        }
    }
    // The body helps when the eyes can't reach the target, but just while idle, so that it doesn't
    // spoil the turn of an action. A pending turn is left to finish instead of being restarted on
    // each update.
    if (m_State == STATE_IDLE && m_TurnTowardFocus && focus->IsFocusTargetSet() && !focus->IsFocused() &&
        m_TurnControl && !m_TurnControl->IsTurnPending()) {
        m_TurnControl->SetNoAnimationThresholds(Ogre::Degree(3.0f), 5.0f);
        m_TurnControl->TurnTo(focus->GetFocusTarget(), TURNTYPE_STAND, m_BodyTurnTolerance);
    }
}

// ---- Idle ----

void cl_Character::AddIdleBlock()
{
    // Blocks are counted, so two callers can hold one each and idling resumes when both have been
    // removed.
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
    // Transferring to itself would lose the count, as it is set to 0 at the end.
    if (!other || other == this)
        return;
    // The count replaces the other's and is not added to it: 3 blocks given to a character with 1
    // leave it with 3.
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
    // The wait before the next idle action, unless the action control supplies its own below.
    m_IdleDelay = 6.0f;
    bool drawn = false;
    // Looking around is left to the avatar, and just while it stands over the navmesh. Any other
    // character goes straight to the action control.
    if (m_TurnControl && m_Navmesh && m_Navmesh->Drop(GetScenePosition(), DOWN).triangle >= 0 && IsAvatar()) {
        drawn = true;
        // One outcome in three looks at a thing, one at the camera, and the last goes on to the
        // action control.
        switch (Random() % 3) {
        case 0:
            LookAtSomethingInteresting();
            return;
        case 1:
            if (cl_Camera* camera = cl_Camera::GetSingleton())
                if (Ogre::Camera* ogreCamera = camera->GetOgreCamera())
                    LookAtPosition(ogreCamera->getDerivedPosition(), nullptr);
            // Returns even without a camera, so this idle turn may pass with nothing happening.
            return;
        default:
            break;
        }
    }
    // A control that triggers by itself needs no push from here.
    if (m_AutoActionControl && !m_AutoActionControl->IsAutoTrigger()) {
        if (!(m_FaceControl && m_FaceControl->IsTalking()))
            m_AutoActionControl->Trigger();
        // The avatar keeps the fixed delay so that its draw comes round regularly; others wait as
        // long as their control asks.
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
    // The kinds serve as weights for the draw.
    for (const st_ThingEntry& thing : things)
        sum += thing.kind;
    // With a sum of 0 the remainder below would divide by zero.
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
    // If the eyes can't reach the thing, PuppetUpdateFocus turns the body towards it on a later
    // update.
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
        // StopTalking restores this. Starts must not follow each other without a stop between
        // them, as the second would remember the trigger already switched off by the first.
        m_RememberedAutoTrigger = m_AutoActionControl->IsAutoTrigger();
        m_AutoActionControl->SetAutoTrigger(false);
    }
    m_Talking = true;
}

void cl_Character::StopTalking()
{
    // A stop without a start would otherwise write an outdated trigger setting into the control.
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
    return m_FaceControl && m_FaceControl->ActivateEmotion(emotion, strength, fade);
}

float cl_Character::GetExamineDistance() const
{
    return m_ExamineDistance > 0.0f ? m_ExamineDistance : DEFAULT_EXAMINE_DISTANCE;
}

// ---- Activation ----

void cl_Character::SetActive(bool active)
{
    if (IsActive() == active)
        return;
    cl_GameTime* clock = cl_GameTime::GetSingleton();
    if (active) {
        if (clock && !m_ClockRegistered) {
            clock->RegisterListener(this, "default", 0);
            // Remembered so that the clock is joined once and left once, however often activation
            // changes.
            m_ClockRegistered = true;
        }
        cl_SceneObject::SetActive(true);
        m_IdleTimer = 0.0f;
        SetVisualState(GetVisualState());
        if (m_State == STATE_INACTIVE)
            m_State = STATE_IDLE;
        return;
    }
    if (clock && m_ClockRegistered)
        clock->UnregisterListener(this);
    m_ClockRegistered = false;
    ReportingOff();
    cl_SceneObject::SetActive(false);
    // ActionDone leaves the state idle and may run an initiator's code, so the fields below are
    // cleared and STATE_INACTIVE set after it.
    ActionDone(ACTIONRESULT_INTERRUPTED);
    m_pTarget = nullptr;
    m_FocusObject = nullptr;
    m_IdleTimer = 0.0f;
    m_State = STATE_INACTIVE;
}

// ---- Placing ----

bool cl_Character::SetLocation(st_SceneObjectLocation location)
{
    // A placement from outside is final: the end of a running animation must not bring the
    // character back to where it was before.
    m_PlayAtLocation = false;
    // Relies on the order of the enum, in which the states of a running action come after
    // STATE_IDLE. The placement still goes ahead.
    if (m_State > STATE_IDLE)
        LOG_WARNING("External call to SetLocation while processing an action!");
    const bool placed = cl_SceneObject::SetLocation(location);
    ShowShadowsAt(location.parent);
    return placed;
}

bool cl_Character::SetLocation(const Ogre::SceneNode* node)
{
    m_PlayAtLocation = false;
    if (m_State > STATE_IDLE)
        LOG_WARNING("External call to SetLocation while processing an action!");
    const bool placed = cl_SceneObject::SetLocation(node);
    ShowShadowsAt(node);
    return placed;
}

bool cl_Character::SetLocation(const std::string& name)
{
    Ogre::SceneManager* sceneManager = GetOgreSceneMgr();
    // OGRE 1.12 asserts on an empty node name, even when only asked whether it exists.
    if (sceneManager && !name.empty() && sceneManager->hasSceneNode(name))
        return SetLocation(static_cast<const Ogre::SceneNode*>(sceneManager->getSceneNode(name)));
    cl_Scene* scene = CurrentScene();
    if (!scene) {
        LOG_WARNING("Location '%s' could not be resolved! Nothing changed!", name.c_str());
        return false;
    }
    Ogre::SceneNode* off = scene->GetCharacterOffPosition(GetId());
    // The 21 characters are the length of the prefix. Such names go to the scene's off position
    // before the saved location is tried; other names try the saved location first, then the off
    // position, and at last the scene root.
    if (off && name.compare(0, 21, "positions_inactive_pc") == 0 && SetLocation(static_cast<const Ogre::SceneNode*>(off)))
        return true;
    if (LoadSavedLocation())
        return true;
    if (off && SetLocation(static_cast<const Ogre::SceneNode*>(off)))
        return true;
    return SetLocation(static_cast<const Ogre::SceneNode*>(scene->GetSceneRoot()));
}

bool cl_Character::SaveCurrentLocation()
{
    const st_SceneObjectLocation location = GetLocation();
    m_SavedPosition = location.offset;
    m_SavedOrientation = location.rotation;
    // The parent is kept by name, because the node may be gone by the time the location is loaded.
    // A character without a parent saves an empty name, which LoadSavedLocation refuses.
    m_SavedParent = location.parent ? location.parent->getName() : std::string();
    cl_Scene* scene = CurrentScene();
    cl_SceneAsset* asset = scene ? scene->GetSceneAsset() : nullptr;
    m_SavedScene = asset ? asset->GetId() : std::string();
    return true;
}

bool cl_Character::LoadSavedLocation()
{
    cl_Scene* scene = CurrentScene();
    cl_SceneAsset* asset = scene ? scene->GetSceneAsset() : nullptr;
    Ogre::SceneManager* sceneManager = GetOgreSceneMgr();
    // A place counts just in the scene it was saved in, since another scene may have a node of the
    // same name elsewhere.
    if (!asset || asset->GetId() != m_SavedScene || !sceneManager || m_SavedParent.empty() ||
        !sceneManager->hasSceneNode(m_SavedParent))
        return false;
    st_SceneObjectLocation location;
    location.parent = sceneManager->getSceneNode(m_SavedParent);
    location.offset = m_SavedPosition;
    location.rotation = m_SavedOrientation;
    return SetLocation(location);
}

// ---- Entering a scene ----

void cl_Character::UpdateSceneEnvironment(cl_Scene* scene)
{
    if (!scene)
        return;
    if (m_TurnControl)
        m_TurnControl->SetWalkMode(scene->GetEnvironmentType());
    if (m_MovementControl) {
        m_MovementControl->SetWalkMode(scene->GetEnvironmentType());
        m_MovementControl->SetRunAllowed(scene->GetRunningAllowed() != 0.0f);
    }
}

void cl_Character::EnterScene(const std::string& name, const std::string& qualifier, bool place,
                              IActionInitiator* initiator)
{
    cl_Scene* scene = CurrentScene();
    UpdateSceneEnvironment(scene);
    if (!place)
        return;
    Ogre::SceneNode* point = scene ? scene->GetSpawnPointNode(name, qualifier) : nullptr;
    Ogre::SceneNode* goal = scene ? scene->GetSpawnTargetNode(name, qualifier) : nullptr;
    Ogre::SceneNode* node = GetSceneNode();
    // With nowhere to appear, the character is hidden and switched off, and the initiator still
    // gets both its calls.
    if (!point) {
        if (node)
            node->setVisible(false, false);
        SetActive(false);
        if (initiator) {
            initiator->OnStart();
            initiator->OnDone(ACTIONRESULT_FAILED);
        }
        return;
    }
    if (node)
        node->setVisible(true, false);
    SetActive(true);
    // Ends whatever was running before the character is placed, so that SetLocation finds it idle.
    Reset();
    SetVisualState(GetVisualState());
    SetLocation(static_cast<const Ogre::SceneNode*>(point));
    if (goal) {
        // From here the move calls the initiator; it hears the end when the character reaches the
        // target.
        MoveToSceneNode(goal, m_MinWalkDistanceToNode, Ogre::Degree(360.0f), initiator);
    } else if (initiator) {
        // Standing on the spawn point is all there is to do: the initiator must not wait for ever.
        initiator->OnStart();
        initiator->OnDone(ACTIONRESULT_COMPLETED);
    }
}

// ---- Scale ----

void cl_Character::SetScale(float scale)
{
    cl_SceneObject::SetScale(scale);
    ApplyScaleToShadows(scale);
    // A scale set directly wins over a gradual change still running.
    m_ScaleChanging = false;
}

void cl_Character::SetScale(float target, float seconds)
{
    Ogre::SceneNode* node = GetSceneNode();
    // One axis is enough, as the scale is taken to be the same on all three.
    m_ScaleFrom = node ? node->getScale().x : 1.0f;
    m_ScaleTo = target;
    m_ScaleElapsed = 0.0f;
    m_ScaleDuration = seconds;
    m_ScaleChanging = true;
}

void cl_Character::PuppetUpdateScale()
{
    if (!m_ScaleChanging)
        return;
    // A duration of 0 makes this infinite on the first update with time passed, so the target is
    // taken at once.
    const float t = m_ScaleElapsed / m_ScaleDuration;
    if (t >= 1.0f) {
        SetScale(m_ScaleTo);
        return;
    }
    // From 1 to 2 in 4 seconds, after 1 second: t is 0.25 and the scale 1.25.
    SetScale(t > 0.0f ? m_ScaleFrom + (m_ScaleTo - m_ScaleFrom) * t : m_ScaleFrom);
    // SetScale has just cleared the flag, and the change would stop after its first step.
    m_ScaleChanging = true;
}

void cl_Character::ApplyScaleToShadows(float scale)
{
    if (!m_BlobShadow)
        return;
    for (int i = 0; i < m_BlobShadow->GetShadowElementCount(); ++i)
        if (st_ShadowElement* element = m_BlobShadow->GetShadowElementPtr(i))
            element->scale = scale;
}

void cl_Character::SetStepSound(std::unique_ptr<cl_StepSound> stepSound)
{
    m_StepSound = std::move(stepSound);
}

void cl_Character::SetBlobShadow(std::unique_ptr<cl_BlobShadow> blobShadow)
{
    m_BlobShadow = std::move(blobShadow);
}

void cl_Character::ShowShadowsAt(const Ogre::SceneNode* parent)
{
    if (!m_BlobShadow)
        return;
    if (parent)
        m_BlobShadow->Show();
    else
        m_BlobShadow->Hide();
}

// ---- Queries ----

Ogre::Vector3 cl_Character::GetScenePosition()
{
    Ogre::SceneNode* node = GetSceneNode();
    return node ? node->getPosition() : Ogre::Vector3::ZERO;
}

Ogre::Vector3 cl_Character::GetSceneDirection()
{
    Ogre::SceneNode* node = GetSceneNode();
    return node ? node->getOrientation() * Ogre::Vector3::UNIT_Z : Ogre::Vector3::UNIT_Z;
}

Ogre::Vector3 cl_Character::GetFocusPosition()
{
    Ogre::SceneNode* node = GetFocusNode();
    return node ? WorldPosition(node) : GetScenePosition();
}

int cl_Character::GetSurfaceType()
{
    if (!m_Navmesh)
        return 0;
    // Gives 0 where no floor is found, the same value cl_StepSound falls back to for its sound.
    const st_NavmeshForcedHit hit = m_Navmesh->ForceDrop(GetScenePosition(), DOWN);
    return hit.triangle >= 0 ? m_Navmesh->GetSurfaceId(hit.triangle) : 0;
}

void cl_Character::SetSpeachOffset(en_SpeachOffsetType type, const Ogre::Vector2& offset)
{
    m_SpeachOffsetType = type;
    m_SpeachOffset = offset;
}

Ogre::Vector2 cl_Character::GetSpeachPosition()
{
    // An absolute offset is the position itself, so nothing is projected.
    if (m_SpeachOffsetType == SPEACHOFFSET_ABSOLUTE)
        return m_SpeachOffset;
    // The middle of the screen, which remains when there is no scene to project in.
    Ogre::Vector2 result(0.5f, 0.5f);
    cl_Scene* scene = CurrentScene();
    if (scene) {
        Ogre::SceneNode* anchorNode = m_SpeachPosition.empty() ? nullptr : scene->GetSceneNode(m_SpeachPosition);
        Ogre::Vector3 anchor;
        if (anchorNode) {
            anchor = WorldPosition(anchorNode);
        } else {
            Ogre::SceneNode* node = GetSceneNode();
            const Ogre::Quaternion orientation = node ? node->getOrientation() : Ogre::Quaternion::IDENTITY;
            // Without a named anchor the text belongs 20 units above the focus point, along the
            // character's own up direction so that it follows a tilt.
            anchor = GetFocusPosition() + orientation * Ogre::Vector3::UNIT_Y * 20.0f;
        }
        scene->GetScreenspaceCoords(anchor, result, true);
    }
    if (m_SpeachOffsetType == SPEACHOFFSET_RELATIVE)
        result += m_SpeachOffset;
    return result;
}

void cl_Character::KillControls()
{
    // The pointers go first, so that a callback made while the puppet removes its controls can't
    // reach one already destroyed.
    m_IdleAnimationControl = nullptr;
    m_MovementControl = nullptr;
    m_TurnControl = nullptr;
    m_FocusTargetControl = nullptr;
    m_FaceControl = nullptr;
    m_SpecialAnimationControl = nullptr;
    m_AutoActionControl = nullptr;
    m_AutoAnimationControl = nullptr;
    if (cl_ControlledPuppet* puppet = GetControlledPuppet())
        puppet->RemoveAllControls();
}

// ---- Visual states ----

void cl_Character::AddVisualStatesToList(TiXmlElement* element)
{
    if (!element)
        return;
    // A set, because several controls can know the same mode and it should be listed once.
    std::set<std::string> modes;
    if (m_IdleAnimationControl)
        m_IdleAnimationControl->GetIdleModes(modes);
    if (m_AutoActionControl)
        m_AutoActionControl->GetIdleModes(modes);
    if (m_AutoAnimationControl)
        m_AutoAnimationControl->GetIdleModes(modes);
    AddVisualStatesAndIdleModes(element, std::move(modes));
}

// ---- Saved state ----

namespace {

TiXmlElement* ChildOf(TiXmlElement* parent, const char* name)
{
    TiXmlElement* child = parent->FirstChildElement(name);
    // An existing child is reused, so saving twice into one element doesn't double it. TinyXML
    // stores a copy, and the copy is what is returned.
    return child ? child : parent->InsertEndChild(TiXmlElement(name))->ToElement();
}

std::string AttributeOr(TiXmlElement* element, const char* name, const std::string& fallback)
{
    const char* value = element->Attribute(name);
    // An attribute that is present but empty is kept as empty; the fallback is for a missing one.
    return value ? std::string(value) : fallback;
}

}  // namespace

void cl_Character::SaveState(TiXmlElement* element)
{
    cl_SceneObject::SaveState(element);
    if (!element)
        return;
    // An inactive character keeps the location saved earlier instead of overwriting it with where
    // it is parked now.
    if (IsActive())
        SaveCurrentLocation();
    element->SetAttribute("offset", Ogre::StringConverter::toString(m_SavedPosition));
    element->SetAttribute("rotation", Ogre::StringConverter::toString(m_SavedOrientation));
    element->SetAttribute("parent", m_SavedParent);
    element->SetAttribute("scene", m_SavedScene);
    Ogre::SceneNode* node = GetSceneNode();
    // A running change is saved as finished: halfway from 1 to 2 the file gets 2.
    const float scale = m_ScaleChanging ? m_ScaleTo : (node ? node->getScale().x : 1.0f);
    element->SetDoubleAttribute("scale", scale);
    element->SetAttribute("customOP", m_CustomOffposition);
    element->SetDoubleAttribute("exDist", GetExamineDistance());
    TiXmlElement* focus = ChildOf(element, "focus");
    focus->SetAttribute("bone", GetFocusTargetBoneName());
    focus->SetAttribute("slave", GetFocusTargetSlaveName());
    TiXmlElement* controls = ChildOf(element, "controls");
    cl_ControlledPuppet* puppet = GetControlledPuppet();
    if (!puppet)
        return;
    std::list<std::string> names;
    puppet->GetControlNameList(names);
    for (const std::string& name : names)
        if (cl_PuppetControl* control = puppet->GetControl(name))
            control->SaveControlState(ChildOf(controls, name.c_str()));
}

bool cl_Character::LoadState(TiXmlElement* element)
{
    // Waiting initiators are answered and the controls put back before any saved value arrives, so
    // the reset can't wipe out what is loaded.
    Reset();
    const bool result = cl_SceneObject::LoadState(element);
    if (!element)
        return result;
    m_SavedPosition = Ogre::StringConverter::parseVector3(AttributeOr(element, "offset", ""), Ogre::Vector3::ZERO);
    m_SavedOrientation =
        Ogre::StringConverter::parseQuaternion(AttributeOr(element, "rotation", ""), Ogre::Quaternion::IDENTITY);
    m_SavedParent = AttributeOr(element, "parent", "");
    m_SavedScene = AttributeOr(element, "scene", "");
    // Needs the four fields read above. In another scene it changes nothing, and the values stay
    // for later.
    LoadSavedLocation();
    m_CustomOffposition = AttributeOr(element, "customOP", "");
    double distance = DEFAULT_EXAMINE_DISTANCE;
    if (element->QueryDoubleAttribute("exDist", &distance) != TIXML_SUCCESS)
        distance = DEFAULT_EXAMINE_DISTANCE;
    m_ExamineDistance = float(distance);
    if (TiXmlElement* focus = element->FirstChildElement("focus"))
        if (focus->Attribute("bone") && focus->Attribute("slave"))
            SetFocusTarget(focus->Attribute("bone"), focus->Attribute("slave"));
    if (element->Attribute("scale")) {
        double scale = 1.0;
        if (element->QueryDoubleAttribute("scale", &scale) != TIXML_SUCCESS)
            scale = 1.0;
        // The saved scale is the one to keep: a change still running would overwrite it.
        m_ScaleChanging = false;
        if (Ogre::SceneNode* node = GetSceneNode())
            node->setScale(float(scale), float(scale), float(scale));
        // The node was scaled directly, not through SetScale, so the shadows have to be told
        // separately.
        ApplyScaleToShadows(float(scale));
    }
    cl_ControlledPuppet* puppet = GetControlledPuppet();
    if (TiXmlElement* controls = element->FirstChildElement("controls"))
        for (TiXmlElement* child = controls->FirstChildElement(); child; child = child->NextSiblingElement()) {
            cl_PuppetControl* control = puppet ? puppet->GetControl(child->Value()) : nullptr;
            // An unknown control is reported and passed over, so the remaining ones still load.
            if (!control) {
                LOG_ERROR("Control '%s' not found in.", child->Value());
                continue;
            }
            control->LoadControlState(child);
        }
    return result;
}

void cl_Character::CurrentStateToXml(TiXmlElement* element)
{
    if (!element)
        return;
    cl_SceneObject::CurrentStateToXml(element);
    TiXmlElement state("state");
    state.SetAttribute("value", int(m_State));
    state.SetAttribute("cat", m_State == STATE_UNINITIALIZED ? "uninitialized"
                              : m_State == STATE_INACTIVE    ? "inactive"
                              : m_State == STATE_IDLE        ? "idle"
                                                             : "performing");
    element->InsertEndChild(state);
    // The initiator of an action goes before that of a focus when both are waiting.
    if (IActionInitiator* initiator = m_ActionInitiator ? m_ActionInitiator : m_FocusInitiator) {
        TiXmlElement caller("caller");
        caller.SetAttribute("name", initiator->GetName());
        // Just sequence actions have a type and an owner to show; other initiators appear by name
        // with the type unknown.
        cl_SeqAction* action = dynamic_cast<cl_SeqAction*>(initiator);
        caller.SetAttribute("type", action ? action->GetType() : std::string("unknown"));
        if (action && action->GetOwner())
            caller.SetAttribute("sequence", action->GetOwner()->GetId());
        element->InsertEndChild(caller);
    }
    if (m_FocusTargetControl && m_FocusTargetControl->IsFocusTargetSet()) {
        TiXmlElement focus("focus");
        focus.SetAttribute("target", m_FocusObject ? m_FocusObject->GetId()
                                                   : Ogre::StringConverter::toString(m_FocusTargetControl->GetFocusTarget()));
        focus.SetAttribute("locked", m_FocusLocked ? "true" : "false");
        // Whole seconds, cut off and not rounded: 1.9 is written as 1.
        focus.SetAttribute("time", int(m_FocusTime));
        element->InsertEndChild(focus);
    }
}
