/*
 * Plays idle animations on a puppet, picked at random and weighted by frequency, for as long as
 * the control is active. FromXml and the setters fill m_Idles, which groups entries by mode and
 * caches a frequency sum for each group; the current visual state selects the group. OnUpdate
 * first asks for activation, then calls StartRandomIdleAnimation whenever the current animation
 * has ended or the visual state has changed.
 */
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"

cl_IdleAnimationControl::cl_IdleAnimationControl() : m_Random([] { return std::rand(); }) {}

void cl_IdleAnimationControl::SetRandomSource(RandomSource source)
{
    if (source)
        m_Random = std::move(source);
    else
        m_Random = [] { return std::rand(); };
}

bool cl_IdleAnimationControl::FromXml(TiXmlElement* element)
{
    // Reading replaces the earlier entries instead of adding to them, so a null element leaves the
    // table empty and returns false.
    m_Idles.clear();
    m_CurrentMode.clear();
    if (!element)
        return false;
    for (TiXmlElement* idle = element->FirstChildElement("idle"); idle; idle = idle->NextSiblingElement("idle")) {
        const char* path = idle->Attribute("path");
        if (!path || !*path) {
            LOG_WARNING("Skipped an idle element without path.");
            continue;
        }
        const char* mode = idle->Attribute("mode");
        // Elements with the same mode and path share one entry, so a later one overrides only what
        // it states. Once repeatable is false, no later element turns it back on.
        st_IdleAnimationProperties& entry = m_Idles[mode ? mode : "default"].animations[path];
        int frequency = 0;
        if (idle->QueryIntAttribute("frequency", &frequency) == TIXML_SUCCESS)
            entry.frequency = frequency;
        if (const char* fixed = idle->Attribute("fixedtime")) {
            const std::string text(fixed);
            // Stays 0 when the text cannot be read as a number, so the last branch warns only
            // about a negative number.
            float seconds = 0.0f;
            if (text == "end" || text == "max")
                entry.fixedTime = -2.0f;
            else if (ReadFiniteAttribute(idle, "fixedtime", seconds) && seconds >= 0.0f)
                entry.fixedTime = seconds;
            else if (std::isfinite(seconds) && seconds < 0.0f)
                LOG_WARNING("The fixed time %g is not a finite number of seconds from 0 up; the animation plays.",
                            double(seconds));
        }
        const char* repeatable = idle->Attribute("repeatable");
        if (repeatable && std::string(repeatable) == "false")
            entry.repeatable = false;
    }
    for (auto& mode : m_Idles)
        UpdateFrequencySum(mode.second);
    return true;
}

cl_IdleAnimationControl::st_IdleAnimationProperties& cl_IdleAnimationControl::Entry(const std::string& path,
                                                                                      const std::string& mode)
{
    return m_Idles[mode].animations[path];
}

void cl_IdleAnimationControl::SetIdleRepeatable(const std::string& path, bool repeatable, const std::string& mode)
{
    Entry(path, mode).repeatable = repeatable;
    // Repeatability does not enter the sum, but Entry may just have created the entry, and its
    // frequency then has to count.
    UpdateFrequencySum(m_Idles[mode]);
}

void cl_IdleAnimationControl::SetIdleFixedTime(const std::string& path, float time, const std::string& mode)
{
    Entry(path, mode).fixedTime = time;
    UpdateFrequencySum(m_Idles[mode]);
}

void cl_IdleAnimationControl::SetIdleFrequency(const std::string& path, float frequency, const std::string& mode)
{
    // Truncated; a real that has no int leaves the frequency as it was.
    if (!(frequency > double(INT_MIN) - 1.0 && frequency < double(INT_MAX) + 1.0)) {
        LOG_WARNING("The idle frequency %g of '%s' is no whole number within range; it is ignored.", double(frequency),
                    path.c_str());
        return;
    }
    // Comes after the range check, so a rejected value creates no entry. 2.9 is stored as 2.
    Entry(path, mode).frequency = static_cast<int>(frequency);
    UpdateFrequencySum(m_Idles[mode]);
}

void cl_IdleAnimationControl::UpdateFrequencySum(st_IdleAnimations& idles)
{
    // Summed wide and kept within int, so absurd frequencies cannot overflow.
    long long sum = 0;
    for (const auto& entry : idles.animations)
        sum += entry.second.frequency;
    idles.frequencySum = static_cast<int>(std::max<long long>(std::min<long long>(sum, INT_MAX), INT_MIN));
}

void cl_IdleAnimationControl::GetIdleModes(std::set<std::string>& modes) const
{
    for (const auto& mode : m_Idles)
        modes.insert(mode.first);
}

void cl_IdleAnimationControl::StartRandomIdleAnimation()
{
    cl_PuppetAnimation* previous = m_Current;
    m_CurrentMode = GetVisualState();
    // A state without idles gets an empty group here and ends in the failure branch below.
    st_IdleAnimations& idles = m_Idles[m_CurrentMode];

    const std::string* chosen = nullptr;
    const st_IdleAnimationProperties* properties = nullptr;
    if (!idles.animations.empty() && idles.frequencySum > 0) {
        // Draws a point within the frequency sum and walks the entries until it falls inside one.
        // With frequencies 3, 1 and 2 the sum is 6; a draw of 4 passes the first (1 left) and the
        // second (0 left) and picks the third. The correction below is for sources that return
        // negative numbers: -1 becomes 5.
        int r = m_Random() % idles.frequencySum;
        if (r < 0)
            r += idles.frequencySum;
        for (const auto& entry : idles.animations) {
            if (entry.second.frequency > r) {
                chosen = &entry.first;
                properties = &entry.second;
                break;
            }
            r -= entry.second.frequency;
        }
    }
    cl_PuppetAnimation* animation = chosen ? GetPlayableAnimation(*chosen) : nullptr;
    // The same idle again plays on at full weight from its start; fading it out would
    // restart it with a hitch.
    if (previous && previous != animation)
        SetWeight(previous, 0.0f, -1.0f);
    if (!animation) {
        // The flag makes OnUpdate wait for another visual state; without it the choice would fail
        // and log an error on every update.
        m_Failed = true;
        m_Current = nullptr;
        if (idles.animations.empty() || idles.frequencySum <= 0)
            LOG_ERROR("No idle animations matching visual state '%s' exist! Character in T-Pose...",
                      m_CurrentMode.c_str());
        else
            LOG_ERROR("Choosing a random idle animation failed! Character in T-Pose...");
        return;
    }
    if (animation != previous)
        ResetChanges();
    SetWeight(animation, 1.0f, -1.0f);
    SetTime(animation, 0.0f);
    float fallbackTime = -1.0f;
    // -2 is the marker FromXml stores for "end" and "max": the animation is held at its duration.
    // A value from 0 up holds it at that second, and any other negative value lets it play, with
    // -1 passed as the fallback time.
    if (properties->fixedTime == -2.0f) {
        fallbackTime = animation->GetDuration();
        SetTime(animation, fallbackTime);
        SetSpeed(animation, 0.0f);
    } else if (properties->fixedTime >= 0.0f) {
        fallbackTime = properties->fixedTime;
        SetTime(animation, fallbackTime);
        SetSpeed(animation, 0.0f);
    } else {
        SetSpeed(animation, 1.0f);
    }
    m_Current = animation;
    SetFallbackAnimation(animation, fallbackTime);
    NotifyStarted();
    m_Failed = false;
}

bool cl_IdleAnimationControl::OnUpdate(float)
{
    if (!IsActive()) {
        TryToActivate(PRIORITY, CHANNELS);
        return true;
    }
    if (IsDeactivationRequested())
        return false;
    const bool playing = m_Current && !m_Current->HasEnded();
    // A running idle and a failed choice are both left alone until the visual state differs from
    // the one they were chosen for. Otherwise the idle has ended or there is none, and a new one
    // is drawn.
    if (playing || m_Failed) {
        if (GetVisualState() != m_CurrentMode)
            StartRandomIdleAnimation();
    } else {
        StartRandomIdleAnimation();
    }
    return true;
}

void cl_IdleAnimationControl::OnActivated(const ActivationRequest&)
{
    m_Failed = false;
    if (!m_Current)
        StartRandomIdleAnimation();
}

void cl_IdleAnimationControl::OnDeactivated() { m_Current = nullptr; }

// An animation chosen for the former owner must not be carried over to the next one.
void cl_IdleAnimationControl::OnNewOwner(const cl_ControlledPuppet*) { m_Current = nullptr; }

void cl_IdleAnimationControl::Reset()
{
    // The weight has to go to 0 before the base class resets and before the pointer to the
    // animation is dropped.
    if (IsActive() && m_Current)
        SetWeight(m_Current, 0.0f, 0.0f);
    m_Current = nullptr;
    cl_PuppetControl::Reset();
    m_CurrentMode.clear();
}
