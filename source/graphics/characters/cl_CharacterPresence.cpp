// The character's presence in a scene: activation, placing, entering a scene, scale, shadows,
// queries and the saved state.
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
#include "common/CommonIncludes.h"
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

// Handles how a character exists in a scene: whether it is active, where it stands, how large it
// is, and how this is saved and restored. EnterScene activates the character, resets it, places it
// on a spawn point and may start a walk from there. Placing goes through the SetLocation
// overloads, which also switch the blob shadow. SaveCurrentLocation, LoadSavedLocation, SaveState
// and LoadState share the m_Saved fields. A gradual scale change is prepared by SetScale and
// carried on by repeated calls of PuppetUpdateScale.
const float DEFAULT_EXAMINE_DISTANCE = 280.0f;
const Ogre::Vector3 DOWN(0.0f, -1.0f, 0.0f);

// A scale of 0 or below folds the character away, and OGRE refuses one that is no number.
bool IsUsableScale(float scale)
{
    return std::isfinite(scale) && scale > 0.0f;
}

cl_Scene* CurrentScene()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurrentScene() : nullptr;
}

// Nodes are compared with the character in world space, whatever they hang from.
Ogre::Vector3 WorldPosition(const Ogre::SceneNode* node)
{
    return node ? node->_getDerivedPosition() : Ogre::Vector3::ZERO;
}

}  // namespace

// ---- Activation ----

void cl_Character::SetActive(bool active)
{
    if (IsActive() == active)
        return;
    cl_GameTime* clock = cl_GameTime::GetSingleton();
    if (active) {
        // m_ClockRegistered records whether this character is registered with the clock, which may
        // have been absent at activation. It keeps registering and unregistering paired.
        if (clock && !m_ClockRegistered) {
            clock->RegisterListener(this, "default", 0);
            m_ClockRegistered = true;
        }
        cl_SceneObject::SetActive(true);
        m_IdleTimer = 0.0f;
        SetVisualState(GetVisualState());
        // Only an inactive character becomes idle; one that is still uninitialized keeps that
        // state.
        if (m_State == STATE_INACTIVE)
            m_State = STATE_IDLE;
        return;
    }
    if (clock && m_ClockRegistered)
        clock->UnregisterListener(this);
    m_ClockRegistered = false;
    ReportingOff();
    cl_SceneObject::SetActive(false);
    // A running action ends as interrupted before the target and the focus object are dropped.
    // m_State is written last, so it is STATE_INACTIVE whatever the calls before it left there.
    ActionDone(ACTIONRESULT_INTERRUPTED);
    SupersedeRunningActions();
    m_pTarget = nullptr;
    SetFocusObject(nullptr);
    m_IdleTimer = 0.0f;
    m_State = STATE_INACTIVE;
}

// ---- Placing ----

bool cl_Character::SetLocation(st_SceneObjectLocation location)
{
    m_PlayAtLocation = false;
    // States above STATE_IDLE mean that an action is being performed, so the order of the state
    // values matters. The warning does not stop the move: the character is placed all the same.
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

// Resolves a place name step by step: a scene node of that name, the saved location if it belongs
// to this scene, the scene's off position for this character, and last the scene root. Names
// starting with "positions_inactive_pc" try the off position before the saved location. With no
// such node and no current scene, nothing changes and false is returned.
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
    // The prefix is 21 characters long, so a changed prefix needs a changed count.
    // "positions_inactive_pc_2" matches, "positions_inactive" does not.
    if (off && name.compare(0, 21, "positions_inactive_pc") == 0 && SetLocation(static_cast<const Ogre::SceneNode*>(off)))
        return true;
    if (LoadSavedLocation())
        return true;
    if (off && SetLocation(static_cast<const Ogre::SceneNode*>(off)))
        return true;
    return SetLocation(static_cast<const Ogre::SceneNode*>(scene->GetSceneRoot()));
}

// Offset and rotation have a meaning only together with the parent and the scene, so all four are
// written at once. The parent is kept by name, which SaveState can write and LoadSavedLocation can
// look up. Without a parent the name is empty, and LoadSavedLocation then refuses.
bool cl_Character::SaveCurrentLocation()
{
    const st_SceneObjectLocation location = GetLocation();
    m_SavedPosition = location.offset;
    m_SavedOrientation = location.rotation;
    m_SavedParent = location.parent ? location.parent->getName() : std::string();
    cl_Scene* scene = CurrentScene();
    cl_SceneAsset* asset = scene ? scene->GetSceneAsset() : nullptr;
    m_SavedScene = asset ? asset->GetId() : std::string();
    return true;
}

// Succeeds only in the scene where the location was saved and while a node with the parent's name
// exists. Otherwise nothing moves and the saved values stay, so a later try in the right scene can
// still work.
bool cl_Character::LoadSavedLocation()
{
    cl_Scene* scene = CurrentScene();
    cl_SceneAsset* asset = scene ? scene->GetSceneAsset() : nullptr;
    Ogre::SceneManager* sceneManager = GetOgreSceneMgr();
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

// With place false only the walk mode and the running permission are taken from the scene, and the
// initiator is not called. With place true the initiator hears of a failure when there is no spawn
// point and of completion at once when there is no spawn target; otherwise it is handed to
// MoveToSceneNode.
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
    // A missing scene ends up here too, since point is null then. The character is hidden and
    // switched off instead of staying visible at its former place.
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
    Reset();
    SetVisualState(GetVisualState());
    SetLocation(static_cast<const Ogre::SceneNode*>(point));
    if (goal) {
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
    if (!IsUsableScale(scale)) {
        LOG_ERROR("'%s': scale %f is no finite number above 0; the scale stays.", LogId().c_str(), double(scale));
        return;
    }
    cl_SceneObject::SetScale(scale);
    ApplyScaleToShadows(scale);
    m_ScaleChanging = false;
}

// Only records the change; PuppetUpdateScale does the resizing. The start is the node's present x
// scale, so a new call in the middle of a change goes on from the size reached. Scaling is taken
// to be uniform: y and z are not read.
void cl_Character::SetScale(float target, float seconds)
{
    if (!IsUsableScale(target)) {
        LOG_ERROR("'%s': scale %f is no finite number above 0; the scale stays.", LogId().c_str(), double(target));
        return;
    }
    // A change that never comes to its end would run (and be saved as running) for ever.
    if (!(std::isfinite(seconds) && seconds >= 0.0f)) {
        LOG_WARNING("'%s': a scale change over %f seconds is done at once.", LogId().c_str(), double(seconds));
        seconds = 0.0f;
    }
    Ogre::SceneNode* node = GetSceneNode();
    m_ScaleFrom = node ? node->getScale().x : 1.0f;
    m_ScaleTo = target;
    m_ScaleElapsed = 0.0f;
    m_ScaleDuration = seconds;
    m_ScaleChanging = true;
}

// Mixes start and target by the share of time elapsed. From 1 to 2 over 4 seconds, with 1 second
// elapsed, t is 0.25 and the scale 1 + (2 - 1) * 0.25 = 1.25. From t = 1 on, the exact target is
// set and the change ends.
void cl_Character::PuppetUpdateScale()
{
    if (!m_ScaleChanging)
        return;
    // The duration may be 0. With no time elapsed, 0 / 0 gives NaN, which fails both comparisons
    // below and keeps the start scale; once some time has elapsed the quotient is infinite and the
    // target is set.
    const float t = m_ScaleElapsed / m_ScaleDuration;
    if (t >= 1.0f) {
        SetScale(m_ScaleTo);
        return;
    }
    SetScale(t > 0.0f ? m_ScaleFrom + (m_ScaleTo - m_ScaleFrom) * t : m_ScaleFrom);
    // The one-argument SetScale has just cleared the flag; without setting it again the change
    // would stop after its first step.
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

// Takes ownership and releases the former shadow; nullptr leaves the character without one. The
// new shadow gets no scale or visibility here: later calls to SetScale and SetLocation pass those
// on.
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

float cl_Character::GetExamineDistance() const
{
    // SaveState writes this value and not the raw field, so an unset distance is saved as 280.
    return m_ExamineDistance > 0.0f ? m_ExamineDistance : DEFAULT_EXAMINE_DISTANCE;
}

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

// Drops straight down from the character's position onto the navmesh. A negative triangle index
// means that nothing was hit; that and a missing navmesh both give 0.
int cl_Character::GetSurfaceType()
{
    if (!m_Navmesh)
        return 0;
    const st_NavmeshForcedHit hit = m_Navmesh->ForceDrop(GetScenePosition(), DOWN);
    return hit.triangle >= 0 ? m_Navmesh->GetSurfaceId(hit.triangle) : 0;
}

void cl_Character::SetSpeachOffset(en_SpeachOffsetType type, const Ogre::Vector2& offset)
{
    m_SpeachOffsetType = type;
    m_SpeachOffset = offset;
}

// An absolute offset is returned as it stands and needs no scene. Otherwise a point in the world
// is projected to the screen, with (0.5, 0.5) as the start value when there is no current scene,
// and a relative offset is added last: a projected (0.4, 0.3) with offset (0.1, -0.1) gives (0.5,
// 0.2).
Ogre::Vector2 cl_Character::GetSpeachPosition()
{
    if (m_SpeachOffsetType == SPEACHOFFSET_ABSOLUTE)
        return m_SpeachOffset;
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
            // Without a named node the anchor lies 20 units from the focus position along the
            // character's own up axis, so it tilts with the character.
            anchor = GetFocusPosition() + orientation * Ogre::Vector3::UNIT_Y * 20.0f;
        }
        scene->GetScreenspaceCoords(anchor, result, true);
    }
    if (m_SpeachOffsetType == SPEACHOFFSET_RELATIVE)
        result += m_SpeachOffset;
    return result;
}

// The fields are cleared before the puppet removes the controls, so none is left pointing at a
// removed one. Methods such as UpdateSceneEnvironment test them for null and skip that part.
void cl_Character::KillControls()
{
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
    // A set lists a mode once even when several controls offer it.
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
    // TinyXML's InsertEndChild stores a copy of the temporary and returns that copy, so the
    // pointer leads into the tree. Looking for an existing child first keeps a repeated save from
    // adding a second one.
    return child ? child : parent->InsertEndChild(TiXmlElement(name))->ToElement();
}

std::string AttributeOr(TiXmlElement* element, const char* name, const std::string& fallback)
{
    const char* value = element->Attribute(name);
    return value ? std::string(value) : fallback;
}

}  // namespace

void cl_Character::SaveState(TiXmlElement* element)
{
    cl_SceneObject::SaveState(element);
    if (!element)
        return;
    // An inactive character writes the location that was last saved or loaded, even if it belongs
    // to another scene.
    if (IsActive())
        SaveCurrentLocation();
    element->SetAttribute("offset", Ogre::StringConverter::toString(m_SavedPosition));
    element->SetAttribute("rotation", Ogre::StringConverter::toString(m_SavedOrientation));
    element->SetAttribute("parent", m_SavedParent);
    element->SetAttribute("scene", m_SavedScene);
    Ogre::SceneNode* node = GetSceneNode();
    // During a gradual change the target is saved, not the size reached: halfway from 1 to 2, it
    // is 2 that is written.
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
    // The control's name becomes the element's tag, by which LoadState finds the control again, so
    // renaming a control cuts it off from older saves.
    for (const std::string& name : names)
        if (cl_PuppetControl* control = puppet->GetControl(name))
            control->SaveControlState(ChildOf(controls, name.c_str()));
}

// The location fields and the examine distance get their defaults before the attributes are
// parsed, so a missing attribute means the default. The controls must already be on the puppet,
// because their state is handed to existing ones and none is created here.
bool cl_Character::LoadState(TiXmlElement* element)
{
    Reset();
    const bool result = cl_SceneObject::LoadState(element);
    if (!element)
        return result;
    m_SavedPosition = Ogre::Vector3::ZERO;
    const char* offset = element->Attribute("offset");
    if (offset && !ParseFiniteVector3(offset, m_SavedPosition))
        LOG_WARNING("'%s': saved offset '%s' is not three finite numbers; the parent's origin is used.",
                    LogId().c_str(), offset);
    m_SavedOrientation = Ogre::Quaternion::IDENTITY;
    const char* rotation = element->Attribute("rotation");
    if (rotation && !ParseFiniteQuaternion(rotation, m_SavedOrientation))
        LOG_WARNING("'%s': saved rotation '%s' is not four finite numbers; no rotation is used.", LogId().c_str(),
                    rotation);
    m_SavedParent = AttributeOr(element, "parent", "");
    m_SavedScene = AttributeOr(element, "scene", "");
    // Needs the four saved fields filled in above. In another scene it moves nothing, and the
    // values wait for a later SetLocation by name.
    LoadSavedLocation();
    m_CustomOffposition = AttributeOr(element, "customOP", "");
    m_ExamineDistance = DEFAULT_EXAMINE_DISTANCE;
    const char* distance = element->Attribute("exDist");
    if (distance && !ParseFiniteFloat(distance, m_ExamineDistance))
        LOG_WARNING("'%s': saved examine distance '%s' is not a finite number; %g is used.", LogId().c_str(), distance,
                    double(DEFAULT_EXAMINE_DISTANCE));
    if (TiXmlElement* focus = element->FirstChildElement("focus"))
        if (focus->Attribute("bone") && focus->Attribute("slave"))
            SetFocusTarget(focus->Attribute("bone"), focus->Attribute("slave"));
    // A save without a scale leaves the present one alone, while an unusable value such as 0 is
    // replaced by 1.
    if (const char* scaleText = element->Attribute("scale")) {
        float scale = 1.0f;
        if (!ParseFiniteFloat(scaleText, scale) || !IsUsableScale(scale)) {
            LOG_WARNING("'%s': saved scale '%s' is no finite number above 0; 1 is used.", LogId().c_str(), scaleText);
            scale = 1.0f;
        }
        // The saved scale is the one to keep: a change still running would overwrite it.
        m_ScaleChanging = false;
        if (Ogre::SceneNode* node = GetSceneNode())
            node->setScale(float(scale), float(scale), float(scale));
        ApplyScaleToShadows(float(scale));
    }
    cl_ControlledPuppet* puppet = GetControlledPuppet();
    if (TiXmlElement* controls = element->FirstChildElement("controls"))
        for (TiXmlElement* child = controls->FirstChildElement(); child; child = child->NextSiblingElement()) {
            // An unknown control is logged and the loop goes on, so one stale entry does not keep
            // the others from loading. Without a puppet each entry ends in the error.
            cl_PuppetControl* control = puppet ? puppet->GetControl(child->Value()) : nullptr;
            if (!control) {
                LOG_ERROR("Control '%s' not found in.", child->Value());
                continue;
            }
            control->LoadControlState(child);
        }
    return result;
}

// Reports the present moment, not the saved fields. InsertEndChild copies each element, so
// attributes must be set before the element is inserted.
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
    // The action's initiator comes first; the one that asked for the focus is reported only when
    // there is no other. An initiator that is not a cl_SeqAction appears as "unknown" and without
    // a sequence.
    if (IActionInitiator* initiator = m_ActionInitiator ? m_ActionInitiator : m_FocusInitiator) {
        TiXmlElement caller("caller");
        caller.SetAttribute("name", initiator->GetName());
        cl_SeqAction* action = dynamic_cast<cl_SeqAction*>(initiator);
        caller.SetAttribute("type", action ? action->GetType() : std::string("unknown"));
        if (action && action->GetOwner())
            caller.SetAttribute("sequence", action->GetOwner()->GetId());
        element->InsertEndChild(caller);
    }
    if (m_FocusTargetControl && m_FocusTargetControl->IsFocusTargetSet()) {
        TiXmlElement focus("focus");
        // A focus object is named by its id; without one, the target held by the control is
        // written out as text.
        focus.SetAttribute("target", m_FocusObject ? m_FocusObject->GetId()
                                                   : Ogre::StringConverter::toString(m_FocusTargetControl->GetFocusTarget()));
        focus.SetAttribute("locked", m_FocusLocked ? "true" : "false");
        focus.SetAttribute("time", int(m_FocusTime));
        element->InsertEndChild(focus);
    }
}
