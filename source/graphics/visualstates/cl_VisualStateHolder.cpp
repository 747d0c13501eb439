/*
 * Holds elements keyed by visual state name, several to a name, and switches between the states.
 * Loading turns each visualstate node into at most one element per kind, and each element collects
 * the records of its kind. Loading activates nothing by itself: SetVisualState deactivates the
 * elements of the old state and then activates those of the new one. The remaining methods write
 * the state names or the current state back to XML.
 */
#include "graphics/visualstates/cl_VisualStateHolder.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/visualstates/VisualStateActivators.h"

namespace {

// Reads every child of one kind into one element of that kind; null when there is none.
template <class Activator, class Record>
std::unique_ptr<IVisualStateElement> LoadKind(TiXmlElement* visualState, const char* child, const char* failure,
                                              const std::string& state)
{
    // Null instead of an empty element keeps kinds without children out of the holder, since
    // AddVisualStateElement drops null.
    if (!visualState->FirstChildElement(child))
        return nullptr;
    auto element = std::make_unique<Activator>();
    for (TiXmlElement* e = visualState->FirstChildElement(child); e; e = e->NextSiblingElement(child)) {
        // A fresh record for each child keeps values from leaking between siblings. A child that
        // fails is logged and left out while the others still load.
        Record record;
        if (record.LoadFromXml(e)) {
            element->AddRecord(record);
        } else {
            std::string message = failure;
            string_replace(message, "%s", state);
            // The finished message goes through "%s" so that a percent sign in a state name is not
            // read as a format.
            LOG_ERROR("%s", message.c_str());
        }
    }
    return element;
}

}  // namespace

cl_VisualStateHolder::~cl_VisualStateHolder()
{
    ClearVisualStateElements();
}

void cl_VisualStateHolder::SetVisualState(const std::string& name)
{
    // This must run before the name changes, because DeactivateElements finds the old elements
    // through m_CurrentVisualState. Setting the same state again deactivates and reactivates it.
    DeactivateElements();
    m_CurrentVisualState = name.empty() ? "default" : name;
    ActivateElements();
}

void cl_VisualStateHolder::ActivateElements()
{
    // Elements with equal keys keep their insertion order, so they activate in the order they were
    // added. A name without elements gives an empty range and nothing happens.
    const auto range = m_Elements.equal_range(m_CurrentVisualState);
    for (auto it = range.first; it != range.second; ++it)
        it->second->Activate(this);
}

void cl_VisualStateHolder::DeactivateElements()
{
    const auto range = m_Elements.equal_range(m_CurrentVisualState);
    for (auto it = range.first; it != range.second; ++it)
        it->second->Deactivate(this);
}

void cl_VisualStateHolder::AddVisualStateElement(const std::string& state, std::unique_ptr<IVisualStateElement> element)
{
    if (element)
        m_Elements.emplace(state, std::move(element));
}

void cl_VisualStateHolder::ClearVisualStateElements()
{
    m_Elements.clear();
}

void cl_VisualStateHolder::LoadVisualStatesFromXml(TiXmlElement* element)
{
    if (!element || element->ValueStr() != "visualstates") {
        LOG_ERROR("Couldn't load visualstates from xml - visualstates node expected.");
        return;
    }
    for (TiXmlElement* vs = element->FirstChildElement("visualstate"); vs; vs = vs->NextSiblingElement("visualstate")) {
        const char* nameAttr = vs->Attribute("name");
        if (!nameAttr)
            continue;
        // Elements join those already held, so two nodes with the same name both contribute to
        // that state.
        const std::string name = nameAttr;
        // The kinds apply in this order, whatever the order of the children in the file.
        std::unique_ptr<IVisualStateElement> kinds[] = {
            LoadKind<cl_SlaveStateActivator, st_SlaveState>(vs, "slave", "Could not load a slavestate in vs '%s'.", name),
            LoadKind<cl_MeshStateActivator, st_MeshState>(vs, "mesh", "Could not load a meshstate in vs '%s'.", name),
            LoadKind<cl_PatchStateActivator, st_PatchState>(vs, "patch", "Could not load a patchstate in vs '%s'.", name),
            LoadKind<cl_EffectStateActivator, st_EffectState>(vs, "effect", "Could not load an effectstate in vs '%s'.", name),
            LoadKind<cl_TriggerStateActivator, st_TriggerState>(vs, "trigger", "Could not load an triggerstate in vs '%s'.",
                                                                 name),
            LoadKind<cl_LightStateActivator, st_LightState>(vs, "light", "Could not load an lightstate in vs '%s',", name),
            LoadKind<cl_CtrlStateActivator, st_CtrlState>(vs, "ctrl", "Could not load a controlerstate in vs '%s'.", name),
            LoadKind<cl_ScriptStateActivator, st_ScriptState>(vs, "script", "Could not load a script in vs '%s'.", name),
            LoadKind<cl_EmoStateActivator, st_EmoState>(vs, "emo", "Could not load a emotion in vs '%s'.", name),
        };
        // The braced list above is evaluated from left to right and added in that order, which
        // fixes the activation order within the state.
        for (auto& kind : kinds)
            AddVisualStateElement(name, std::move(kind));
    }
}

void cl_VisualStateHolder::AddVisualStatesToList(TiXmlElement* element)
{
    if (!element)
        return;
    // upper_bound jumps past all elements sharing a name, so each state is listed once: three
    // elements under "open" and two under "shut" give two entries.
    for (auto it = m_Elements.begin(); it != m_Elements.end(); it = m_Elements.upper_bound(it->first)) {
        TiXmlElement vs("vs");
        vs.SetAttribute("name", it->first);
        // TinyXML inserts a copy, so the local node may go out of scope.
        element->InsertEndChild(vs);
    }
}

void cl_VisualStateHolder::CurrentStateToXml(TiXmlElement* element)
{
    if (element)
        element->SetAttribute("visualstate", m_CurrentVisualState);
}
