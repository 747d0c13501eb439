/*
 * Keeps the trigger on while a named float source lies within a range, and off otherwise. Scripts
 * run only as the value enters or leaves.
 */
#include "graphics/triggers/cl_ValueSrcTrigger.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/ValueSourceManager.h"
#include "graphics/triggers/TriggerXml.h"

bool cl_ValueSrcTrigger::LoadFromXml(TiXmlElement* element)
{
    if (element && element->FirstChildElement("valuesrc"))
        m_ValueSource = TriggerXml::ChildText(element, "valuesrc");
    if (TiXmlElement* range = element ? element->FirstChildElement("activerange") : nullptr) {
        TriggerXml::ReadFloat(range, "min", m_Minimum);
        TriggerXml::ReadFloat(range, "max", m_Maximum);
    }
    if (m_Minimum > m_Maximum)
        LOG_ERROR("Value source trigger '%s': minimum %g is above maximum %g; it will never fire.",
                  TriggerXml::NameOf(element), m_Minimum, m_Maximum);
    return cl_ScriptTrigger::LoadFromXml(element);
}

void cl_ValueSrcTrigger::Update(float)
{
    cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton();
    cl_FloatSource* source = sources ? sources->GetFloatSource(m_ValueSource) : nullptr;
    if (!source) {
        // A source that cannot be found counts as out of range, so an active trigger deactivates.
        SetTriggered(false);
        return;
    }
    const float value = source->GetValue();
    // Both ends belong to the range: with 1 and 3, the values 1 and 3 trigger; NaN does not.
    SetTriggered(m_Minimum <= value && value <= m_Maximum);
}
