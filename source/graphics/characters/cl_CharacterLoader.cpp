/*
 * Turns the XML element of a character into calls on a cl_Character that already exists: controls,
 * height, walk distances, step sound, blob shadow, visual states, trigger and focus target. Load
 * does this work; Extend and Reload check their arguments, call it and then set the current visual
 * state again. Extend also feeds the puppet element to the puppet beforehand, which Load leaves to
 * its callers. An element that is absent mostly leaves that part of the character as it was, so
 * Load can run repeatedly on one character. The step sound and the blob shadow are rebuilt from
 * scratch, while controls found by name are kept and configured again.
 */
#include "graphics/characters/cl_CharacterLoader.h"
#include <functional>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_BlobShadow.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/characters/cl_ShadowPane.h"
#include "graphics/characters/cl_StepSound.h"
#include "graphics/scene/cl_EventTrigger.h"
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

// Attribute returns null when the attribute is absent, and a std::string must not be built from
// null, so absence becomes an empty string.
std::string AttributeOf(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : "";
}

// An element without text gives null from GetText, which becomes an empty string here for the same
// reason as in AttributeOf.
std::string TextOf(const TiXmlElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

// Returns the fallback whenever the parse is reported as failed, so a caller cannot tell a bad
// number from one that equals the fallback.
float FloatOr(const char* text, float fallback)
{
    float value = 0.0f;
    return ParseFiniteFloat(text, value) ? value : fallback;
}

// The order in which the keywords are tested.
const char* const kControlKeywords[] = {"idlectrl",    "movectrl",    "turnctrl",       "focusctrl",
                                        "facectrl",    "specialctrl", "autoactionctrl", "autoanimctrl"};

// Creates the control of a keyword; null for any other name. setMember points the
// character's member of that type to the control once the puppet has taken it.
std::unique_ptr<cl_PuppetControl> CreateControl(const std::string& keyword, std::function<void(cl_Character&)>& setMember)
{
    // For an unknown keyword both the returned pointer and setMember stay empty. Calling an empty
    // std::function throws, so the caller has to test the pointer before it uses setMember.
    std::unique_ptr<cl_PuppetControl> control;
    if (keyword == kControlKeywords[0]) {
        auto* c = new cl_IdleAnimationControl();
        control.reset(c);
        // The lambda keeps the raw pointer. It stays valid when the unique_ptr is moved into the
        // puppet, because the move changes the owner and not the address.
        setMember = [c](cl_Character& ch) { ch.SetIdleAnimationControl(c); };
    } else if (keyword == kControlKeywords[1]) {
        auto* c = new cl_MovementControl();
        control.reset(c);
        setMember = [c](cl_Character& ch) { ch.SetMovementControl(c); };
    } else if (keyword == kControlKeywords[2]) {
        auto* c = new cl_TurnControl();
        control.reset(c);
        setMember = [c](cl_Character& ch) { ch.SetTurnControl(c); };
    } else if (keyword == kControlKeywords[3]) {
        auto* c = new cl_FocusTargetControl();
        control.reset(c);
        setMember = [c](cl_Character& ch) { ch.SetFocusTargetControl(c); };
    } else if (keyword == kControlKeywords[4]) {
        auto* c = new cl_FaceControl();
        control.reset(c);
        setMember = [c](cl_Character& ch) { ch.SetFaceControl(c); };
    } else if (keyword == kControlKeywords[5]) {
        auto* c = new cl_SpecialAnimationControl();
        control.reset(c);
        setMember = [c](cl_Character& ch) { ch.SetSpecialAnimationControl(c); };
    } else if (keyword == kControlKeywords[6]) {
        auto* c = new cl_AutoActionControl();
        control.reset(c);
        setMember = [c](cl_Character& ch) { ch.SetAutoActionControl(c); };
    } else if (keyword == kControlKeywords[7]) {
        auto* c = new cl_AutoAnimationControl();
        control.reset(c);
        setMember = [c](cl_Character& ch) { ch.SetAutoAnimationControl(c); };
    }
    return control;
}

}  // namespace

bool cl_CharacterLoader::Load(cl_Character* character, TiXmlElement* element)
{
    // This is the one case that returns false; bad values further down fall back or are skipped
    // without failing the load.
    if (!character || !element)
        return false;
    if (TiXmlElement* controls = element->FirstChildElement("controls"))
        LoadControls(character, controls);
    if (TiXmlElement* height = element->FirstChildElement("height")) {
        float value = 0.0f;
        // A height element that cannot be parsed sets the height to 0, whereas a missing element
        // leaves the present height alone.
        if (!ParseFiniteFloat(height->GetText(), value))
            value = 0.0f;
        character->SetHeight(value);
    }
    // The two distances are independent. If only "position" holds a valid number, the distance to
    // nodes keeps its former value.
    if (TiXmlElement* minWalk = element->FirstChildElement("minwalkdist")) {
        float value = 0.0f;
        if (ParseFiniteFloat(minWalk->Attribute("morphtarget"), value))
            character->SetMinWalkDistanceToNode(value);
        if (ParseFiniteFloat(minWalk->Attribute("position"), value))
            character->SetMinWalkDistanceToPosition(value);
    }
    if (TiXmlElement* stepSound = element->FirstChildElement("stepsound"))
        LoadStepSound(character, stepSound);
    if (TiXmlElement* blobShadow = element->FirstChildElement("blobshadow"))
        LoadBlobShadow(character, blobShadow);
    // Only a character that was not initialised yet becomes inactive. One that is already active
    // when Extend runs this again is not switched off.
    if (character->GetState() == cl_Character::STATE_UNINITIALIZED)
        character->SetState(cl_Character::STATE_INACTIVE);
    if (TiXmlElement* visualStates = element->FirstChildElement("visualstates"))
        LoadVisualStates(character, visualStates);
    if (TiXmlElement* trigger = element->FirstChildElement("trigger"))
        if (cl_PuppetEventTrigger* events = character->GetPuppetEventTrigger())
            events->FromXml(trigger);
    LoadFocusTarget(character, element);
    return true;
}

// Goes through the children of the controls element. The tag selects the type of control and the
// "name" attribute identifies the instance within the puppet.
void cl_CharacterLoader::LoadControls(cl_Character* character, TiXmlElement* controls)
{
    cl_ControlledPuppet* puppet = character->GetControlledPuppet();
    if (!puppet)
        return;
    for (TiXmlElement* e = controls->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = AttributeOf(e, "name");
        // A control the puppet already has under this name is not created again but just reads the
        // new XML below, so a second load adds no duplicates.
        cl_PuppetControl* control = puppet->GetControl(name);
        if (!control) {
            std::function<void(cl_Character&)> setMember;
            std::unique_ptr<cl_PuppetControl> created = CreateControl(e->ValueStr(), setMember);
            if (!created) {
                LOG_ERROR("A control type was unknown and couldn't be added!");
                continue;
            }
            control = created.get();
            // The puppet owns the control from here on. If it refuses, the raw pointer must not be
            // used any more, and setMember is skipped so that the character does not point to a
            // control its puppet did not take.
            if (!puppet->AddControl(name, std::move(created)))
                continue;
            control->SetResultListener(character);
            control->SetVisualStateHolder(character);
            setMember(*character);
        }
        // Reached by new and existing controls alike. A new one has its listener, its visual state
        // holder and the character's member in place before it reads its settings.
        control->FromXml(e);
    }
}

void cl_CharacterLoader::LoadStepSound(cl_Character* character, TiXmlElement* element)
{
    character->SetStepSound(nullptr);  // the old one leaves the puppet first
    // The surface type is asked from the character through the callback instead of being fixed at
    // load time. The lambda holds a raw pointer, so the step sound must not call it after the
    // character is gone.
    auto stepSound = std::make_unique<cl_StepSound>(character->GetPuppet(), [character] { return character->GetSurfaceType(); });
    for (TiXmlElement* e = element->FirstChildElement("surfacesound"); e; e = e->NextSiblingElement("surfacesound")) {
        int type = 0;
        // A missing or non-numeric type files the sound under surface type 0.
        if (e->QueryIntAttribute("type", &type) != TIXML_SUCCESS)
            type = 0;
        stepSound->SetSound(TextOf(e), type);
    }
    for (TiXmlElement* e = element->FirstChildElement("event"); e; e = e->NextSiblingElement("event"))
        stepSound->AddEvent(TextOf(e));
    character->SetStepSound(std::move(stepSound));
}

// Builds a complete new shadow, one pane per "element" child, and hands it to the character at the
// end. The old shadow is dropped first, so elements of an earlier load do not remain.
void cl_CharacterLoader::LoadBlobShadow(cl_Character* character, TiXmlElement* element)
{
    character->SetBlobShadow(nullptr);
    auto shadow = std::make_unique<cl_BlobShadow>(character->GetOgreSceneMgr(), character->GetPuppet());
    for (TiXmlElement* e = element->FirstChildElement("element"); e; e = e->NextSiblingElement("element")) {
        // Each side falls back to 10 by itself: width="24" without a height gives an element of 24
        // by 10.
        int width = 10;
        int height = 10;
        if (e->QueryIntAttribute("width", &width) != TIXML_SUCCESS)
            width = 10;
        if (e->QueryIntAttribute("height", &height) != TIXML_SUCCESS)
            height = 10;
        const int index = shadow->AddShadowElement(width, height, AttributeOf(e, "bone"));
        // The pointer refers to the element held by the shadow, so the assignments below change it
        // in place.
        st_ShadowElement* added = shadow->GetShadowElementPtr(index);
        if (!added)
            continue;
        if (const char* texture = e->Attribute("texture"))
            if (added->pane)
                added->pane->SetTexture(texture);
        // Without the attribute the element keeps the value it was created with; an unreadable one
        // gives 10. The default distance and the rotation below are written in either case and
        // become 0 when absent.
        if (e->Attribute("doubledist"))
            added->doubleDistance = FloatOr(e->Attribute("doubledist"), 10.0f);
        added->defaultDistance = FloatOr(e->Attribute("defaultdist"), 0.0f);
        added->rotation = FloatOr(e->Attribute("rotation"), 0.0f);
        // Axes left out count as 0, so an offset with only y="5" gives (0, 5, 0). Without an
        // offset element the vector is not touched.
        if (TiXmlElement* offset = e->FirstChildElement("offset"))
            added->offset = Ogre::Vector3(FloatOr(offset->Attribute("x"), 0.0f), FloatOr(offset->Attribute("y"), 0.0f),
                                          FloatOr(offset->Attribute("z"), 0.0f));
    }
    character->SetBlobShadow(std::move(shadow));
}

// Removal runs over all names before anything is loaded. Otherwise a second node of the same name
// would remove what the first had just added. Nodes without a name are passed over by the removal.
void cl_CharacterLoader::LoadVisualStates(cl_Character* character, TiXmlElement* visualStates)
{
    // A state read again replaces what an earlier reading gave it, so a reload or a repeated
    // include does not run the state's elements twice.
    for (TiXmlElement* vs = visualStates->FirstChildElement("visualstate"); vs; vs = vs->NextSiblingElement("visualstate"))
        if (const char* name = vs->Attribute("name"))
            character->RemoveVisualStateElements(name);
    character->LoadVisualStatesFromXml(visualStates);
}

// Tries three sources in order: the character's own focustarget with a bone attribute, the
// focustarget inside its puppet element, and the character that owns the external puppet.
void cl_CharacterLoader::LoadFocusTarget(cl_Character* character, TiXmlElement* element)
{
    TiXmlElement* focus = element->FirstChildElement("focustarget");
    if (focus && focus->Attribute("bone")) {
        character->SetFocusTarget(AttributeOf(focus, "bone"), AttributeOf(focus, "slave"));
        return;
    }
    TiXmlElement* puppet = element->FirstChildElement("puppet");
    if (!puppet)
        return;
    if (TiXmlElement* puppetFocus = puppet->FirstChildElement("focustarget")) {
        if (TiXmlElement* bone = puppetFocus->FirstChildElement("bone")) {
            const char* text = bone->GetText();
            character->SetFocusTarget(text ? text : "", "");
        }
        // A focustarget inside the puppet ends the search even if it has no bone child, so the
        // external owner is not asked.
        return;
    }
    const char* external = puppet->Attribute("external");
    cl_CharacterManager* manager = cl_CharacterManager::GetSingleton();
    if (!external || !manager)
        return;
    // GetCharacter finds live characters only and loads nothing. During creation the manager has
    // loaded the owner beforehand, so it can be found here.
    if (cl_Character* owner = manager->GetCharacter(external))
        character->SetFocusTarget(owner->GetFocusTargetBoneName(), owner->GetFocusTargetSlaveName());
}

// Adds XML to a character that is already built, including its puppet element, which is applied
// before Load works on the controls.
void cl_CharacterLoader::Extend(cl_Character* character, TiXmlElement* element)
{
    if (!character || !element) {
        LOG_ERROR("Extending Character failed!");
        return;
    }
    if (TiXmlElement* puppet = element->FirstChildElement("puppet"))
        if (cl_Puppet* body = character->GetPuppet())
            body->FromXml(puppet);
    // The result can be ignored, as Load fails only for null arguments and both were tested above.
    Load(character, element);
    // Load may have replaced the elements of the current visual state, so that state is set once
    // more.
    character->SetVisualState(character->GetVisualState());
}

// Differs from Extend in that the puppet element is not read again. The manager calls Reset on the
// character before it comes here.
void cl_CharacterLoader::Reload(cl_Character* character, TiXmlElement* element)
{
    if (!character || !element) {
        LOG_ERROR("Reloading Character failed!");
        return;
    }
    Load(character, element);
    character->SetVisualState(character->GetVisualState());
}

// The caller must be the sole owner. A character in the manager's map is destroyed by erasing its
// entry, and deleting it here too would destroy it twice.
void cl_CharacterLoader::Unload(cl_Character* character)
{
    delete character;
}
