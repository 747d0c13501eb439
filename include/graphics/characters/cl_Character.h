/*
 * Declares the actor that sequence actions and click handling drive, as a state machine that runs
 * over many updates. A call that starts an action records a state and an initiator and returns;
 * the puppet controls then do the work, their results come back through OnPuppetControlResult, and
 * ActionDone passes the outcome on. Focus has an initiator of its own, so a look and an action can
 * each have somebody waiting. Of the pointers declared here only the two unique_ptr members own
 * their object. The control pointers start as null and are handed over through the setters.
 */
#pragma once
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <OgreVector.h>
#include "common/Interfaces/IActionInitiator.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/navmesh/NavmeshTypes.h"
#include "graphics/puppet/IPuppetControlListener.h"

class cl_AutoActionControl;
class cl_BlobShadow;
class cl_StepSound;
class cl_AutoAnimationControl;
class cl_FaceControl;
class cl_FocusTargetControl;
class cl_IdleAnimationControl;
class cl_MovementControl;
class cl_Navmesh;
class cl_Scene;
class cl_SpecialAnimationControl;
class cl_TurnControl;
// Giving the underlying type lets the enum be passed by value here without its full definition;
// the definition has to name int too, or the two declarations conflict.
enum en_TurnType : int;

// A scene object that acts: one long-running action at a time (walk, examine, turn, look,
// animation, leaving the scene) driven through the puppet's controls, whose outcome reaches
// the action's initiator once as OnStart and then OnDone. Also looks at things, idles, talks,
// and keeps where it stood per scene.
class cl_Character : public cl_SceneObject,
                     public IGameTimeListener,
                     public IPuppetControlListener,
                     private IRemovalListener<cl_SceneObject> {
public:
    // The numbers don't follow the course of an action: the turn before an examination is 10, the
    // walk after it is 3. A range test therefore groups nothing useful; ">= STATE_WALKING" would
    // take in turns and animations yet miss STATE_EXAMINE_WALK. Compare with single states.
    enum en_CharacterState : int {
        STATE_UNINITIALIZED = 0,
        STATE_INACTIVE = 1,
        STATE_IDLE = 2,
        STATE_EXAMINE_WALK = 3,
        STATE_WALK_START_TURN = 4,
        STATE_WALKING = 5,
        STATE_FINAL_TURN = 6,
        STATE_LOOK_TURN = 7,
        STATE_TURNING = 8,
        STATE_ANIMATION = 9,
        STATE_EXAMINE_START_TURN = 10,
        STATE_LEAVE_START_TURN = 11,
        STATE_LEAVING = 12,
    };

    // Where subtitles go: no offset, an offset added to the projected anchor, or a fixed place.
    enum en_SpeachOffsetType : int {
        SPEACHOFFSET_NONE = 0,
        SPEACHOFFSET_RELATIVE = 1,
        SPEACHOFFSET_ABSOLUTE = 2,
    };

    // What PuppetStartMove achieved.
    enum en_MoveStart : int {
        // The one zero value, so a plain truth test separates failure from the rest. It can't tell
        // a walk under way from one that isn't needed, and after MOVESTART_ARRIVED there is no
        // walk whose end could be waited for.
        MOVESTART_FAILED = 0,
        MOVESTART_TURNING = 1,
        MOVESTART_WALKING = 2,
        MOVESTART_ARRIVED = 3,
    };

    cl_Character(Ogre::SceneManager* sceneManager, const std::string& id);
    // On the puppet of another character, which keeps owning it.
    cl_Character(Ogre::SceneManager* sceneManager, cl_ControlledPuppet* shared, const std::string& id);
    // Must be defined where cl_StepSound and cl_BlobShadow are complete types, because destroying
    // the two unique_ptr members deletes them and this header only forward-declares both.
    ~cl_Character() override;

    void AddVisualStatesToList(TiXmlElement* element) override;
    bool PlayAnimation(const std::string& anim, IActionInitiator* initiator) override;
    // Initiators are kept as raw pointers, so one that is deleted before its report must be taken
    // back first; otherwise the later OnStart or OnDone would be called on a dead object.
    void ForgetInitiator(IActionInitiator* initiator) override;
    bool PlayAnimation(const std::string& anim, const std::string& position, Ogre::Vector3 offset,
                       Ogre::Quaternion orientation, IActionInitiator* initiator) override;
    void StopAnimation() override;
    void Reset() override;
    void SetActive(bool active) override;
    void SetScale(float scale) override;
    bool SetLocation(st_SceneObjectLocation location) override;
    bool SetLocation(const std::string& name) override;
    // A literal nullptr picks this overload, since a pointer conversion ranks above building a
    // string.
    bool SetLocation(const Ogre::SceneNode* node) override;
    void CurrentStateToXml(TiXmlElement* element) override;
    void SaveState(TiXmlElement* element) override;
    bool LoadState(TiXmlElement* element) override;
    void Update(float seconds) override;
    // What a control's result means depends on the current state: a finished turn in
    // STATE_WALK_START_TURN leads on to the walk, while in STATE_TURNING the turn was the action
    // itself.
    void OnPuppetControlResult(cl_PuppetControl* control, en_PuppetControlResult result) override;
    bool ActivateVisualStateEmotion(const std::string& emotion, float strength, float fade) override;

    // ---- Actions ----
    void MoveToSceneNode(Ogre::SceneNode* node, float distance, Ogre::Degree angle, IActionInitiator* initiator);
    void MoveToAnimOrigin(const std::string& anim, bool exact, IActionInitiator* initiator);
    // Virtual so that the application's click handling can be checked without a scene.
    virtual void MoveCloseToPosition(const Ogre::Vector3& position, IActionInitiator* initiator);
    // A distance of 0 or less selects the character's own examine distance, so 0 does not ask for
    // a walk right up to the node.
    void ExamineSceneNode(Ogre::SceneNode* node, const std::string& tag, float distance, IActionInitiator* initiator);
    void TurnTo(const Ogre::Vector3& point, Ogre::Degree tolerance, IActionInitiator* initiator);
    void LookAtPosition(const Ogre::Vector3& point, IActionInitiator* initiator);
    void LookAtIntersection(const Ogre::Ray& ray, IActionInitiator* initiator);
    void LeaveScene(const std::string& name, const std::string& qualifier, IActionInitiator* initiator);

    // The initiator is the condition: if its action has already been superseded, the newer action
    // of somebody else keeps running. With notify false no report comes back, which suits an
    // initiator whose sequence is being stopped.
    void StopMyAction(IActionInitiator* initiator, bool notify);
    void Stop(bool notify);
    void NotifyActionStart();
    void RevokeCallbackRequests();

    // ---- Focus ----
    void Focus(cl_SceneObject* object, bool turn, Ogre::Degree turnTolerance, Ogre::Degree sweep,
               IActionInitiator* initiator);
    // The point stays where it was given, whereas the object overload follows its object and lets
    // go when that is unloaded.
    void Focus(const Ogre::Vector3& point, bool turn, Ogre::Degree turnTolerance, Ogre::Degree sweep,
               IActionInitiator* initiator);
    void UnFocus();

    // ---- Idle ----
    void AddIdleBlock();
    // Blocks are counted, so each added block needs its own removal: after two adds, one removal
    // leaves a count of 1.
    void RemoveIdleBlock();
    void RemoveAllIdleBlocks();
    void TransferIdleBlocks(cl_Character* other);
    void StartIdleAction();

    // ---- Talking ----
    void StartTalking();
    // A speech action waits while its speaker is still talking, so a line that ends without this
    // call would hold up the character's next one.
    void StopTalking();
    bool IsTalking() const { return m_Talking; }
    void SetTalkLevel(float level);

    // ---- Scene presence ----
    bool SaveCurrentLocation();
    bool LoadSavedLocation();
    void EnterScene(const std::string& name, const std::string& qualifier, bool place, IActionInitiator* initiator);
    // Swaps only this pointer; the blob shadow holds a navmesh pointer of its own, which this call
    // leaves alone.
    void SetNavmesh(cl_Navmesh* navmesh) { m_Navmesh = navmesh; }
    cl_Navmesh* GetNavmesh() const { return m_Navmesh; }
    void UpdateSceneEnvironment(cl_Scene* scene);
    // Spreads the change over later updates, unlike the one-argument SetScale. Going from 1 to 0.5
    // in 2 seconds is held as from 1, to 0.5 and duration 2 while the elapsed time grows.
    void SetScale(float target, float seconds);
    void PuppetUpdateScale();
    Ogre::Vector3 GetScenePosition();
    Ogre::Vector3 GetSceneDirection();
    Ogre::Vector3 GetFocusPosition();
    int GetSurfaceType();
    // Keeps a name and not a node pointer, so the setting doesn't depend on the lifetime of any
    // scene's nodes.
    void SetSpeachPosition(const std::string& nodeName) { m_SpeachPosition = nodeName; }
    const std::string& GetSpeachPositionName() const { return m_SpeachPosition; }
    void SetSpeachOffset(en_SpeachOffsetType type, const Ogre::Vector2& offset);
    // With the anchor projected to (4, 6) and an offset of (1, -1), the relative type gives (5,
    // 5), the absolute type (1, -1), and no offset (4, 6).
    Ogre::Vector2 GetSpeachPosition();
    void SetCustomOffpositionName(const std::string& name) { m_CustomOffposition = name; }
    const std::string& GetCustomOffpositionName() const { return m_CustomOffposition; }
    void KillControls();

    // ---- Settings the character loader makes ----
    en_CharacterState GetState() const { return m_State; }
    // Writes the field and nothing else: no control is stopped and no initiator hears of it.
    // Ending an action has to go through ActionDone or a stop.
    void SetState(en_CharacterState state) { m_State = state; }
    void SetExamineDistance(float distance) { m_ExamineDistance = distance; }
    float GetExamineDistance() const;
    void SetHeight(float height) { m_Height = height; }
    float GetHeight() const { return m_Height; }
    void SetMinWalkDistanceToNode(float distance) { m_MinWalkDistanceToNode = distance; }
    float GetMinWalkDistanceToNode() const { return m_MinWalkDistanceToNode; }
    void SetMinWalkDistanceToPosition(float distance) { m_MinWalkDistanceToPosition = distance; }
    float GetMinWalkDistanceToPosition() const { return m_MinWalkDistanceToPosition; }
    // This and the other control setters only store the pointer. Unlike the step sound and blob
    // shadow setters, they don't destroy the control that was set before.
    void SetIdleAnimationControl(cl_IdleAnimationControl* control) { m_IdleAnimationControl = control; }
    void SetMovementControl(cl_MovementControl* control) { m_MovementControl = control; }
    void SetTurnControl(cl_TurnControl* control) { m_TurnControl = control; }
    void SetFocusTargetControl(cl_FocusTargetControl* control) { m_FocusTargetControl = control; }
    void SetFaceControl(cl_FaceControl* control) { m_FaceControl = control; }
    void SetSpecialAnimationControl(cl_SpecialAnimationControl* control) { m_SpecialAnimationControl = control; }
    void SetAutoActionControl(cl_AutoActionControl* control) { m_AutoActionControl = control; }
    void SetAutoAnimationControl(cl_AutoAnimationControl* control) { m_AutoAnimationControl = control; }
    cl_IdleAnimationControl* GetIdleAnimationControl() const { return m_IdleAnimationControl; }
    cl_MovementControl* GetMovementControl() const { return m_MovementControl; }
    cl_TurnControl* GetTurnControl() const { return m_TurnControl; }
    cl_FocusTargetControl* GetFocusTargetControl() const { return m_FocusTargetControl; }
    cl_FaceControl* GetFaceControl() const { return m_FaceControl; }
    cl_SpecialAnimationControl* GetSpecialAnimationControl() const { return m_SpecialAnimationControl; }
    cl_AutoActionControl* GetAutoActionControl() const { return m_AutoActionControl; }
    cl_AutoAnimationControl* GetAutoAnimationControl() const { return m_AutoAnimationControl; }
    // Each replaces (and destroys) the one the character had.
    void SetStepSound(std::unique_ptr<cl_StepSound> stepSound);
    void SetBlobShadow(std::unique_ptr<cl_BlobShadow> blobShadow);
    // Borrowed: the pointer dangles once SetStepSound replaces the object or the character is
    // destroyed.
    cl_StepSound* GetStepSound() const { return m_StepSound.get(); }
    cl_BlobShadow* GetBlobShadow() const { return m_BlobShadow.get(); }

    // Where idle choices draw their numbers (rand by default).
    using RandomSource = std::function<int()>;
    // A source with a fixed series makes idle choices repeatable. The character keeps the
    // function, so whatever it captures by reference must outlive the character.
    void SetRandomSource(RandomSource source);

    // ---- Inspection ----
    IActionInitiator* GetActionInitiator() const { return m_ActionInitiator; }
    IActionInitiator* GetFocusInitiator() const { return m_FocusInitiator; }
    Ogre::SceneNode* GetTarget() const { return m_pTarget; }
    cl_SceneObject* GetFocusObject() const { return m_FocusObject; }
    bool IsFocusLocked() const { return m_FocusLocked; }
    int GetIdleBlocks() const { return m_IdleBlocks; }
    float GetIdleTimer() const { return m_IdleTimer; }
    float GetIdleDelay() const { return m_IdleDelay; }
    // A reference to the live list, not a copy, so its contents can change as the character acts.
    const std::list<PathNode>& GetPath() const { return m_Path; }
    bool IsScaleChanging() const { return m_ScaleChanging; }
    const std::string& GetSavedScene() const { return m_SavedScene; }
    const std::string& GetSavedParent() const { return m_SavedParent; }

protected:
    void Init();
    void NewAction(en_CharacterState state, IActionInitiator* initiator);
    void ActionDone(en_ActionResult result);

    int PuppetStartMove(const Ogre::Vector3& target, bool fromDroppedPoints, const Ogre::Vector3& dropDirection);
    bool PuppetMove();
    bool PuppetTurn(const Ogre::Vector3& point, en_TurnType type, Ogre::Degree tolerance);
    bool PuppetTurn(const Ogre::SceneNode* node, en_TurnType type);
    bool PuppetTurn(const Ogre::Vector3& point, const Ogre::Vector3& direction, en_TurnType type);
    bool PuppetPlayAnimation(const std::string& anim);

    void PuppetFocus(cl_SceneObject* object, Ogre::Degree sweep);
    // With two pointer overloads, a literal nullptr is ambiguous; PuppetUnFocus is the way to end
    // a focus.
    void PuppetFocus(Ogre::SceneNode* node, Ogre::Degree sweep);
    void PuppetFocus(const Ogre::Vector3& point, Ogre::Degree sweep);
    void PuppetUnFocus();
    void PuppetUpdateFocus();

private:
    bool IsUsable(const cl_PuppetControl* control) const;
    void SetReporting(cl_PuppetControl* control, bool on);
    void ReportingOff();
    // Focus on the point for a look or an examination; false without a usable focus control.
    bool LookFocus(const Ogre::Vector3& point);
    void LookAt(const Ogre::Vector3& point);
    void FollowPathAfterTurn(en_CharacterState next);
    void FocusSet(IActionInitiator* initiator);
    static Ogre::Vector3 FocusPointOf(cl_SceneObject* object);
    void LookAtSomethingInteresting();
    bool IsAvatar() const;
    int Random() const;
    // Idle, and no action started since the given one.
    bool IsUntouchedSince(int generation) const;
    // Ends the running action with "superseded", and any that its initiators start from
    // their OnDone, so that each of them hears one end.
    void SupersedeRunningActions();
    // The object the look follows; watched so that it is let go when it is unloaded.
    void SetFocusObject(cl_SceneObject* object);
    // The listener base is private, so only this class's own code can register the character as a
    // removal listener.
    void NotifyRemoved(cl_SceneObject* object) override;
    // The initiator may start its next action from inside OnDone. After this call or Complete, the
    // state, target and initiator may already belong to that new action, so callers must not go on
    // as if theirs were current.
    void Fail() { ActionDone(ACTIONRESULT_FAILED); }
    void Complete() { ActionDone(ACTIONRESULT_COMPLETED); }
    void AnswerFocusInitiator(en_ActionResult result);
    void ApplyScaleToShadows(float scale);
    // Blob shadows show where the character is placed at a node and hide elsewhere.
    void ShowShadowsAt(const Ogre::SceneNode* parent);
    std::string LogId() const;

    cl_Navmesh* m_Navmesh = nullptr;
    en_CharacterState m_State = STATE_UNINITIALIZED;
    // Borrowed from the scene graph, whose scene manager owns the nodes; it must not be used after
    // the node is destroyed.
    Ogre::SceneNode* m_pTarget = nullptr;
    Ogre::SceneNode* m_SecondTarget = nullptr;
    float m_ScaleFrom = 1.0f;
    float m_ScaleTo = 1.0f;
    float m_ScaleElapsed = 0.0f;
    float m_ScaleDuration = 0.0f;
    bool m_ScaleChanging = false;
    // Change it through SetFocusObject, which keeps the removal watch in step; a bare assignment
    // could leave a pointer to an unloaded object.
    cl_SceneObject* m_FocusObject = nullptr;
    bool m_FocusLocked = false;
    bool m_TurnTowardFocus = false;
    Ogre::Degree m_BodyTurnTolerance{40.0f};
    IActionInitiator* m_FocusInitiator = nullptr;
    float m_FocusTime = 0.0f;
    // The distance of the examination in hand, kept apart so that one request doesn't overwrite
    // the character's own setting in m_ExamineDistance.
    float m_CurrentExamineDistance = 0.0f;
    float m_ExamineDistance = -1.0f;
    IActionInitiator* m_ActionInitiator = nullptr;
    bool m_StartPending = false;
    std::string m_ExamineTag;
    float m_Height = 200.0f;
    std::list<PathNode> m_Path;
    // Separate limits for nodes and free positions: by default a distance of 30 lies below this
    // one but above the 25 for positions.
    float m_MinWalkDistanceToNode = 50.0f;
    float m_MinWalkDistanceToPosition = 25.0f;
    // In degrees; a tolerance of 360 accepts any direction, so the final turn is left out.
    Ogre::Degree m_AngleTolerance{0.0f};
    float m_DistanceTolerance = 0.0f;
    int m_IdleBlocks = 0;
    float m_IdleTimer = 0.0f;
    float m_IdleDelay = 6.0f;
    bool m_Talking = false;
    bool m_RememberedAutoTrigger = false;
    cl_IdleAnimationControl* m_IdleAnimationControl = nullptr;
    cl_MovementControl* m_MovementControl = nullptr;
    cl_TurnControl* m_TurnControl = nullptr;
    cl_FocusTargetControl* m_FocusTargetControl = nullptr;
    cl_FaceControl* m_FaceControl = nullptr;
    cl_SpecialAnimationControl* m_SpecialAnimationControl = nullptr;
    cl_AutoActionControl* m_AutoActionControl = nullptr;
    cl_AutoAnimationControl* m_AutoAnimationControl = nullptr;
    st_SceneObjectLocation m_AnimationLocation;
    bool m_PlayAtLocation = false;
    Ogre::Vector3 m_SavedPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_SavedOrientation = Ogre::Quaternion::IDENTITY;
    std::string m_SavedParent;
    std::string m_SavedScene;
    std::string m_SpeachPosition;
    en_SpeachOffsetType m_SpeachOffsetType = SPEACHOFFSET_NONE;
    Ogre::Vector2 m_SpeachOffset = Ogre::Vector2::ZERO;
    std::string m_CustomOffposition;
    bool m_ClockRegistered = false;
    // Tells code that has called out to an initiator whether another action began meanwhile. The
    // idle state alone can't show it, since an action may have started and ended in between;
    // IsUntouchedSince checks both.
    int m_ActionGeneration = 0;
    RandomSource m_Random;
    // Members go before the base, so both leave while the puppet they listen to still exists.
    std::unique_ptr<cl_StepSound> m_StepSound;
    // As the last member it is destroyed first; its elements point at bones of the puppet.
    std::unique_ptr<cl_BlobShadow> m_BlobShadow;
};
