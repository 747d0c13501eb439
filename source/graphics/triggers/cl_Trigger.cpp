/*
 * Keeps the triggered and enabled state and runs a reaction only when the triggered state changes.
 * Once retired, a trigger no longer reacts.
 */
#include "graphics/triggers/cl_Trigger.h"
#include <tinyxml.h>

bool cl_Trigger::LoadFromXml(TiXmlElement* element)
{
    if (!element)
        return true;
    const char* triggered = element->Attribute("triggered");
    // Applied before enabled, since a disabled trigger ignores SetTriggered; one can thus start
    // both triggered and disabled.
    SetTriggered(triggered && std::string(triggered) == "true");
    const char* enabled = element->Attribute("enabled");
    if (enabled && std::string(enabled) == "false")
        m_Enabled = false;
    return true;
}

void cl_Trigger::Retire()
{
    m_Retired = true;
    m_Enabled = false;
}

void cl_Trigger::SetTriggered(bool triggered)
{
    if (!m_Enabled || m_Retired)
        return;
    if (triggered)
        Activate();
    else
        Deactivate();
}

void cl_Trigger::Activate()
{
    if (m_Retired)
        return;
    if (!m_Triggered)
        RunActivate();
    m_Triggered = true;
}

void cl_Trigger::Deactivate()
{
    if (m_Retired)
        return;
    if (m_Triggered)
        RunDeactivate();
    m_Triggered = false;
}

// Activates and deactivates in a row; if already triggered, only the deactivation runs.
void cl_Trigger::Pulse()
{
    SetTriggered(true);
    SetTriggered(false);
}

// The reactions run scripts, which may remove this trigger (or any other) from its owner.
void cl_Trigger::RunActivate()
{
    // A count, not a flag, because a script can set off another trigger inside this reaction.
    ++s_Reacting;
    OnActivate();
    --s_Reacting;
}

void cl_Trigger::RunDeactivate()
{
    ++s_Reacting;
    OnDeactivate();
    --s_Reacting;
}
