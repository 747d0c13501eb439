/*
 * Runs one script when the trigger activates and another when it deactivates, both read from XML.
 */
#include "graphics/triggers/cl_ScriptTrigger.h"
#include <tinyxml.h>
#include "common/ScriptSystem.h"

bool cl_ScriptTrigger::LoadFromXml(TiXmlElement* element)
{
    // Old scripts are dropped, so loading again without script elements leaves none; of two with
    // the same event, the later wins.
    m_ActivateScript.clear();
    m_DeactivateScript.clear();
    if (element)
        for (TiXmlElement* script = element->FirstChildElement("script"); script;
             script = script->NextSiblingElement("script")) {
            const char* event = script->Attribute("event");
            const char* text = script->GetText();
            if (!event)
                continue;
            if (std::string(event) == "activate")
                m_ActivateScript = text ? text : "";
            else if (std::string(event) == "deactivate")
                m_DeactivateScript = text ? text : "";
        }
    // Comes last because it can activate the trigger at once, and OnActivate then needs the new
    // script.
    return cl_Trigger::LoadFromXml(element);
}

void cl_ScriptTrigger::OnActivate()
{
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(m_ActivateScript);
}

void cl_ScriptTrigger::OnDeactivate()
{
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(m_DeactivateScript);
}
