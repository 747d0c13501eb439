/*
 * Plays a randomly chosen animation for the current visual state whenever it is triggered, by a
 * timer or by a call. XML fills a table of modes with weighted animations. While the control is
 * inactive, updates count up to the trigger time; a trigger then makes each following update ask
 * for activation until it is granted, and activation picks and starts an animation. The control
 * stays active until that animation ends or deactivation is requested.
 */
#include "graphics/puppet/cl_AutoActionControl.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"

cl_AutoActionControl::cl_AutoActionControl() : m_Random([] { return std::rand(); }) {}

void cl_AutoActionControl::SetRandomSource(RandomSource source)
{
    if (source)
        m_Random = std::move(source);
    else
        m_Random = [] { return std::rand(); };
}

bool cl_AutoActionControl::FromXml(TiXmlElement* element)
{
    // Cleared before the null check, so a failed load leaves no actions behind.
    m_Actions.clear();
    if (!element)
        return false;
    const char* automatic = element->Attribute("auto");
    m_AutoTrigger = !(automatic && std::string(automatic) == "false");
    float triggerTime = 0.0f;
    if (ReadFiniteAttribute(element, "triggertime", triggerTime)) {
        if (triggerTime >= 0.0f)
            m_TriggerTime = triggerTime;
        else
            LOG_WARNING("The trigger time %g is not a finite number of seconds from 0 up; %g is kept.",
                        double(triggerTime), double(m_TriggerTime));
    }
    for (TiXmlElement* action = element->FirstChildElement("action"); action;
         action = action->NextSiblingElement("action")) {
        const char* type = action->Attribute("type");
        if (!type) {
            LOG_WARNING("Skipped an action element without type.");
            continue;
        }
        if (std::string(type) != "animation")
            continue;
        const char* path = action->Attribute("path");
        if (!path || !*path) {
            LOG_WARNING("Skipped an animation action without path.");
            continue;
        }
        const char* mode = action->Attribute("mode");
        // Entries are keyed by mode and path. A path repeated within a mode changes the existing
        // entry, and attributes it leaves out keep their earlier values.
        st_AnimationProperties& entry = m_Actions[mode ? mode : "default"].animations[path];
        int frequency = 0;
        if (action->QueryIntAttribute("frequency", &frequency) == TIXML_SUCCESS)
            entry.frequency = frequency;
        const char* repeatable = action->Attribute("repeatable");
        if (repeatable && std::string(repeatable) == "false")
            entry.repeatable = false;
    }
    for (auto& mode : m_Actions)
        UpdateFrequencySum(mode.second);
    return true;
}

void cl_AutoActionControl::UpdateFrequencySum(st_ActionsSet& actions)
{
    // Summed wide and kept within int, so absurd frequencies cannot overflow.
    long long sum = 0;
    for (const auto& entry : actions.animations)
        sum += entry.second.frequency;
    actions.frequencySum = static_cast<int>(std::max<long long>(std::min<long long>(sum, INT_MAX), INT_MIN));
}

void cl_AutoActionControl::GetIdleModes(std::set<std::string>& modes) const
{
    for (const auto& mode : m_Actions)
        if (!mode.second.animations.empty())
            modes.insert(mode.first);
}

void cl_AutoActionControl::Trigger()
{
    // The count restarts even when the state has no animations, so the next automatic try comes a
    // full interval later instead of on every update.
    m_Elapsed = 0.0f;
    const auto found = m_Actions.find(GetVisualState());
    m_Triggered = found != m_Actions.end() && !found->second.animations.empty();
}

void cl_AutoActionControl::SetAutoTrigger(bool on)
{
    if (on != m_AutoTrigger)
        m_Elapsed = 0.0f;
    m_AutoTrigger = on;
}

void cl_AutoActionControl::StartAction()
{
    const auto found = m_Actions.find(GetVisualState());
    if (found == m_Actions.end() || found->second.frequencySum <= 0)
        return;
    const st_ActionsSet& actions = found->second;
    ResetChanges();
    long long r = m_Random() % actions.frequencySum;
    // In C++ the remainder takes the sign of the left operand, so a random source that returns
    // negative numbers needs this shift: -1 with a sum of 5 becomes 4.
    if (r < 0)
        r += actions.frequencySum;
    const std::string* chosen = nullptr;
    for (const auto& entry : actions.animations) {
        // Each entry covers as many values of r as its frequency. With frequencies 2 and 3, an r
        // of 1 takes the first; an r of 3 passes it, drops to 1 and takes the second.
        if (entry.second.frequency > r) {
            chosen = &entry.first;
            break;
        }
        r -= entry.second.frequency;
    }
    m_Current = chosen ? GetAnimation(*chosen) : nullptr;
    // With m_Current null, the next active OnUpdate returns false instead of waiting for an
    // animation that never started.
    if (!m_Current) {
        LOG_ERROR("Choosing a random action failed!");
        return;
    }
    NotifyStarted();
    SetWeight(m_Current, 1.0f, -1.0f);
    SetTime(m_Current, 0.0f);
}

bool cl_AutoActionControl::OnUpdate(float dt)
{
    if (IsActive()) {
        if (IsDeactivationRequested() || !m_Current)
            return false;
        return !m_Current->HasEnded();
    }
    if (m_Triggered) {
        TryToActivate(PRIORITY, CHANNELS);
    } else if (m_AutoTrigger) {
        m_Elapsed += dt;
        // This just sets the flag; activation is first tried on the next update.
        if (m_Elapsed > m_TriggerTime)
            Trigger();
    }
    return true;
}

void cl_AutoActionControl::OnActivated(const ActivationRequest&)
{
    m_Triggered = false;
    StartAction();
}

void cl_AutoActionControl::OnDeactivated()
{
    m_Triggered = false;
    m_Elapsed = 0.0f;
    m_Current = nullptr;
}

void cl_AutoActionControl::Reset()
{
    if (IsActive() && m_Current)
        SetWeight(m_Current, 0.0f, 0.0f);
    m_Current = nullptr;
    cl_PuppetControl::Reset();
    m_Triggered = false;
}
