/*
 * Creates scene items from "item" XML and can read the same XML into an existing item again. Load
 * creates the item and LoadFromXml fills it, reading the puppet before the controls that are added
 * to it. The puppet takes ownership of the controls, while the item keeps plain typed pointers to
 * them and is set as their result listener. Those pointers must therefore never outlast a control.
 */
#include "graphics/items/cl_SceneItemLoader.h"
#include <memory>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/scene/cl_EventTrigger.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/puppet/cl_AutoActionControl.h"
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"

// The "assetref" attribute becomes the item's id. An item that fails to load is deleted here, so
// the caller gets either a filled item or null.
cl_SceneItem* cl_SceneItemLoader::Load(Ogre::SceneManager* sceneManager, TiXmlElement* element)
{
    if (!element || element->ValueStr() != "item" || !element->Attribute("assetref")) {
        LOG_ERROR("Couldn't load sceneitem from xml - item node including 'assetref' expected.");
        return nullptr;
    }
    if (!sceneManager)
        return nullptr;
    auto* item = new cl_SceneItem(sceneManager, element->Attribute("assetref"));
    if (!LoadFromXml(item, element, false)) {
        LOG_ERROR("Loading SceneItem failed!");
        delete item;
        return nullptr;
    }
    return item;
}

// A reload skips the puppet and reads everything else over the present state.
bool cl_SceneItemLoader::LoadFromXml(cl_SceneItem* item, TiXmlElement* element, bool reload)
{
    if (!item || !element)
        return false;
    // Can only switch persistence on: a missing attribute or any other value leaves the item as it
    // was.
    const char* persistent = element->Attribute("persistent");
    if (persistent && std::string(persistent) == "true")
        item->SetPersistent(true);
    if (!reload)
        if (TiXmlElement* puppet = element->FirstChildElement("puppet"))
            item->GetControlledPuppet()->FromXml(puppet);
    // Unlike "persistent", this is set on every reading. Only the exact text "true" gives 1, so
    // "True" or a missing attribute gives 0.
    const char* pickable = element->Attribute("pickable");
    item->SetQueryFlags(pickable && std::string(pickable) == "true" ? 1u : 0u);
    if (TiXmlElement* controls = element->FirstChildElement("controls"))
        LoadControls(item, controls);
    if (TiXmlElement* distance = element->FirstChildElement("examinedistance")) {
        // A real truncated to an int; empty text gives 0, and so does one that is no int (logged).
        const char* text = distance->GetText();
        int value = 0;
        if (text && !ParseFiniteInt(text, value))
            LOG_WARNING("Scene item '%s': examine distance '%s' is no int; 0 is used.", item->GetId().c_str(), text);
        item->SetExamineDistance(value);
    }
    if (TiXmlElement* states = element->FirstChildElement("visualstates")) {
        // A state read again replaces what an earlier reading gave it, so a reload or a scene
        // include does not run the state's elements twice.
        for (TiXmlElement* vs = states->FirstChildElement("visualstate"); vs; vs = vs->NextSiblingElement("visualstate"))
            if (const char* name = vs->Attribute("name"))
                item->RemoveVisualStateElements(name);
        item->LoadVisualStatesFromXml(states);
    }
    if (TiXmlElement* trigger = element->FirstChildElement("trigger"))
        if (cl_PuppetEventTrigger* events = item->GetPuppetEventTrigger())
            events->FromXml(trigger);
    LoadFocusTarget(item, element);
    return true;
}

// Controls are identified by name. If the puppet already has one of that name, it is kept and only
// fed the new XML, so the element's tag matters just when a control is created.
void cl_SceneItemLoader::LoadControls(cl_SceneItem* item, TiXmlElement* controls)
{
    cl_ControlledPuppet* puppet = item->GetControlledPuppet();
    if (!puppet)
        return;
    for (TiXmlElement* c = controls->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const char* name = c->Attribute("name");
        if (!name)
            continue;
        cl_PuppetControl* control = puppet->GetControl(name);
        if (!control) {
            const std::string type = c->ValueStr();
            std::unique_ptr<cl_PuppetControl> made;
            if (type == "idlectrl") {
                auto idle = std::make_unique<cl_IdleAnimationControl>();
                // The typed pointer is taken before the move, which leaves the unique_ptr empty.
                // The other branches do the same.
                item->m_IdleControl = idle.get();
                made = std::move(idle);
            } else if (type == "specialctrl") {
                auto special = std::make_unique<cl_SpecialAnimationControl>();
                item->m_SpecialControl = special.get();
                made = std::move(special);
            } else if (type == "autoactionctrl") {
                auto action = std::make_unique<cl_AutoActionControl>();
                item->m_AutoActionControl = action.get();
                made = std::move(action);
            } else if (type == "autoanimctrl") {
                auto anim = std::make_unique<cl_AutoAnimationControl>();
                item->m_AutoAnimationControl = anim.get();
                made = std::move(anim);
            } else {
                LOG_ERROR("A control type was unknown and couldn't be added!");
                continue;
            }
            // Kept as a plain pointer because AddControl takes over the ownership.
            control = made.get();
            // Results must reach the item, which compares the sender with its special control to
            // tell whose result it is.
            control->SetResultListener(item);
            control->SetVisualStateHolder(item);
            if (!puppet->AddControl(name, std::move(made))) {
                // Refused: the control is gone again, so the item must not keep a pointer to it.
                if (item->m_IdleControl == control)
                    item->m_IdleControl = nullptr;
                if (item->m_SpecialControl == control)
                    item->m_SpecialControl = nullptr;
                if (item->m_AutoActionControl == control)
                    item->m_AutoActionControl = nullptr;
                if (item->m_AutoAnimationControl == control)
                    item->m_AutoAnimationControl = nullptr;
                // Skips FromXml below, which would otherwise run on a destroyed control.
                continue;
            }
        }
        control->FromXml(c);
    }
}

// Accepts two forms. A "focustarget" directly under the item with a "bone" attribute wins, and its
// "slave" is optional: bone "Head" alone gives "Head" and an empty slave. Otherwise the text of
// the "bone" element in the puppet's "focustarget" is used. With neither, the present target
// stays.
void cl_SceneItemLoader::LoadFocusTarget(cl_SceneItem* item, TiXmlElement* element)
{
    TiXmlElement* focus = element->FirstChildElement("focustarget");
    if (focus && focus->Attribute("bone")) {
        const char* slave = focus->Attribute("slave");
        item->SetFocusTarget(focus->Attribute("bone"), slave ? slave : "");
        return;
    }
    TiXmlElement* puppet = element->FirstChildElement("puppet");
    TiXmlElement* puppetFocus = puppet ? puppet->FirstChildElement("focustarget") : nullptr;
    if (TiXmlElement* bone = puppetFocus ? puppetFocus->FirstChildElement("bone") : nullptr)
        item->SetFocusTarget(bone->GetText() ? bone->GetText() : "", "");
}

// The destructor interrupts a waiting initiator and detaches the item from its controls.
void cl_SceneItemLoader::Unload(cl_SceneItem* item) { delete item; }
