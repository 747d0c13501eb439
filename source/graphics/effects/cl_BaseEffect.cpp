/*
 * Keeps the state effects share: an active switch and bindings from parameter names to float
 * sources. Bindings come from the XML element or from direct calls, and both routes end in the
 * AddSource overload that takes a pointer. Sources are not owned; the effect's m_SourceWatch
 * listens at each bound source and drops its bindings when it is deleted.
 */
#include "graphics/effects/cl_BaseEffect.h"
#include <iterator>
#include <tinyxml.h>
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/ValueSourceManager.h"

cl_BaseEffect::cl_BaseEffect(const std::string& type, const std::string& id) : m_Id(id), m_Type(type) {}

cl_BaseEffect::~cl_BaseEffect()
{
    // Sources can outlive the effect, so the listener has to be withdrawn before m_SourceWatch is
    // destroyed with it.
    for (const auto& binding : m_Sources)
        binding.second->RemoveListener(&m_SourceWatch);
}

void cl_BaseEffect::st_SourceWatch::FloatSourceDeleted(cl_FloatSource* source)
{
    // The whole map is walked because one source may serve several parameters. Taking the iterator
    // that erase returns keeps the loop valid.
    for (auto it = effect.m_Sources.begin(); it != effect.m_Sources.end();)
        it = it->second == source ? effect.m_Sources.erase(it) : std::next(it);
}

bool cl_BaseEffect::IsBound(const cl_FloatSource* source) const
{
    for (const auto& binding : m_Sources)
        if (binding.second == source)
            return true;
    return false;
}

void cl_BaseEffect::SetActive(bool active)
{
    // OnSetActive runs only on a real change, and after m_Active has its new value. A derived
    // class that starts switched off must therefore clear m_Active itself, as the compositor
    // effect does, or its first activation would be swallowed here.
    if (active == m_Active)
        return;
    m_Active = active;
    OnSetActive(active);
}

void cl_BaseEffect::SetParameter(const std::string& name, const cl_Argument* value)
{
    if (name == "active" && value)
        SetActive(value->GetBool());
}

void cl_BaseEffect::SetParameter(const std::string& name, float value)
{
    if (name == "active")
        SetActive(value != 0.0f);
}

void cl_BaseEffect::LoadFromXml(TiXmlElement* element, Ogre::SceneManager*)
{
    if (!element)
        return;
    for (TiXmlElement* child = element->FirstChildElement("floatsource"); child;
         child = child->NextSiblingElement("floatsource")) {
        const char* target = child->Attribute("target");
        const char* text = child->GetText();
        if (!target || !text) {
            LOG_ERROR("Effect '%s': a floatsource needs a target and a source name", m_Id.c_str());
            continue;
        }
        AddSource(target, std::string(text));
    }
}

void cl_BaseEffect::AddSource(const std::string& parameter, const std::string& sourceName)
{
    cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton();
    cl_FloatSource* source = sources ? sources->GetFloatSource(sourceName) : nullptr;
    if (!source) {
        // An unknown source is never bound, so no binding can be read dangling.
        LOG_ERROR("Effect '%s': float source '%s' for '%s' does not exist", m_Id.c_str(), sourceName.c_str(),
                  parameter.c_str());
        return;
    }
    AddSource(parameter, source);
}

void cl_BaseEffect::AddSource(const std::string& parameter, cl_FloatSource* source)
{
    const auto it = m_Sources.find(parameter);
    cl_FloatSource* earlier = it == m_Sources.end() ? nullptr : it->second;
    // A null source removes the binding of this parameter.
    if (source) {
        m_Sources[parameter] = source;
        source->AddListener(&m_SourceWatch);
    } else if (it != m_Sources.end()) {
        m_Sources.erase(it);
    }
    // Checked after the map has changed, so that only the loss of the last binding ends the
    // listening. If two parameters use source A and one moves to B, A keeps the listener for the
    // other. Binding the same source again also keeps it.
    if (earlier && !IsBound(earlier))
        earlier->RemoveListener(&m_SourceWatch);
}
