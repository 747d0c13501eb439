/*
 * Animates a puppet's face from three sources: lips that move while talking, automatic blinking,
 * and named emotion templates loaded from XML. Lips and lids are written as base weights, emotions
 * as faded pose weights, so each kind can be put back separately. OnUpdate drives all three while
 * the control holds the puppet; until then it keeps asking, and an emotion chosen meanwhile is
 * applied in OnActivated. m_Emotion points into m_Templates, so reloading the templates has to
 * find it again by name.
 */
#include "graphics/puppet/cl_FaceControl.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_PuppetPose.h"

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A speed or a factor below 0 has no meaning.
float NonNegativeAttribute(TiXmlElement* element, const char* name, float fallback)
{
    const float value = FiniteAttributeOr(element, name, fallback);
    if (value >= 0.0f)
        return value;
    LOG_WARNING("<%s> attribute '%s' = %g is not a finite number of at least 0; %g is used.", element->Value(), name,
                double(value), double(fallback));
    return fallback;
}

std::string StringAttribute(TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : "";
}

}  // namespace

cl_FaceControl::cl_FaceControl() : m_Random([] { return std::rand(); }) {}

cl_FaceControl::~cl_FaceControl()
{
    // The base puts the emotion weights back; the blink and the lips are ours to close.
    PutBaseWeightsAtRest();
}

void cl_FaceControl::SetRandomSource(RandomSource source)
{
    if (source)
        m_Random = std::move(source);
    else
        m_Random = [] { return std::rand(); };
}

// ---- Data ----

bool cl_FaceControl::FromXml(TiXmlElement* element)
{
    if (!element) {
        // Without data the emotions are emptied, while the eye and mouth poses and the blink
        // settings keep their values.
        LoadEmoTemplatesFromXml(nullptr);
        return false;
    }
    if (TiXmlElement* eyes = element->FirstChildElement("eyes")) {
        SetEyePoses(StringAttribute(eyes, "left"), StringAttribute(eyes, "right"));
        m_BlinkSpeed = NonNegativeAttribute(eyes, "speed", 1.0f);
        m_BlinkFrequency = FiniteAttributeOr(eyes, "frequency", 1.0f);  // none or less: no blinking
    }
    if (TiXmlElement* mouth = element->FirstChildElement("mouth"))
        SetMouthPoses(StringAttribute(mouth, "narrow"), StringAttribute(mouth, "wide"), StringAttribute(mouth, "vowel"));
    LoadEmoTemplatesFromXml(element->FirstChildElement("emotions"));
    return true;
}

void cl_FaceControl::SetEyePoses(const std::string& left, const std::string& right)
{
    // The old poses are put at rest first: once the pointers are replaced, nothing here could take
    // their base weight back, and a lid could stay shut.
    PutAtRest({m_LeftEye, m_RightEye});
    m_LeftEye = GetPose(left);
    m_RightEye = GetPose(right);
    if (!m_LeftEye || !m_RightEye)
        LOG_ERROR("The specified eye poses are unavailable!");
}

void cl_FaceControl::SetMouthPoses(const std::string& narrow, const std::string& wide, const std::string& vowel)
{
    PutAtRest({m_Narrow, m_Wide, m_Vowel});
    m_Narrow = GetPose(narrow);
    m_Wide = GetPose(wide);
    m_Vowel = GetPose(vowel);
    if (!m_Narrow && !m_Wide && !m_Vowel)
        LOG_ERROR("The required mouth poses are unavailable!");
}

void cl_FaceControl::LoadEmoTemplatesFromXml(TiXmlElement* element)
{
    // Filled separately and swapped in later, so that m_Emotion still points to valid data while
    // the old weights are taken back. If a name occurs twice, the last entry wins.
    std::map<std::string, st_EmoTemplate> templates;
    if (element)
        for (TiXmlElement* e = element->FirstChildElement("emotion"); e; e = e->NextSiblingElement("emotion")) {
            const char* name = e->Attribute("name");
            if (!name) {
                LOG_WARNING("Skipped an emotion without name.");
                continue;
            }
            st_EmoTemplate emotion;
            emotion.eyeFactor = NonNegativeAttribute(e, "autoeyes", 1.0f);
            emotion.mouthFactor = NonNegativeAttribute(e, "automouth", 1.0f);
            for (TiXmlElement* p = e->FirstChildElement("pose"); p; p = p->NextSiblingElement("pose")) {
                st_EmoPart part;
                part.pose = StringAttribute(p, "name");
                part.weight = FiniteAttributeOr(p, "weight", 0.0f);
                emotion.parts.push_back(part);
            }
            templates[name] = emotion;
        }

    // The current emotion points into the old templates: it carries over by name, shown
    // at once in its new form, or goes at once when the new data lacks it.
    if (m_Emotion) {
        if (templates.count(m_EmotionName) == 0) {
            DeactivateEmotion(0.0f);
        } else if (IsActive()) {
            for (const st_EmoPart& part : m_Emotion->parts)
                SetPoseWeight(part.pose, 0.0f, 0.0f);
        }
    }
    // From here m_Emotion points into the old map, now held by the local variable, so it must be
    // looked up again before the function returns.
    m_Templates.swap(templates);
    if (m_Emotion) {
        m_Emotion = &m_Templates[m_EmotionName];
        if (IsActive())
            ApplyEmotion(0.0f);
    }
}

void cl_FaceControl::AddEmotionsToList(TiXmlElement* element) const
{
    if (!element)
        return;
    for (const auto& t : m_Templates) {
        TiXmlElement emotion("emotion");
        emotion.SetAttribute("name", t.first);
        element->InsertEndChild(emotion);
    }
}

const cl_FaceControl::st_EmoTemplate* cl_FaceControl::GetEmoTemplate(const std::string& name) const
{
    const auto it = m_Templates.find(name);
    return it == m_Templates.end() ? nullptr : &it->second;
}

// ---- Talking ----

void cl_FaceControl::SetTalkLevel(float level)
{
    // Written so that a NaN level reads as silence.
    m_TalkLevel = level > 0.0f ? std::min(level, 1.0f) : 0.0f;
}

// Spreads one opening value e over three mouth shapes. At m_MouthTime 0, a and b are 0.25 and the
// vowel share is 0.5; with openness 0.5, talk level 0.8 and no emotion, e is 0.4 and the weights
// are 0.1, 0.1 and 0.2. As a and b each stay between 0 and 0.5, no share turns negative and the
// three add up to e.
void cl_FaceControl::UpdateMouthPoses(float dt)
{
    if (!m_Narrow || !m_Wide || !m_Vowel)
        return;
    if (m_Talking) {
        m_MouthTime += dt;
        m_MouthOpenness = std::min(1.0f, m_MouthOpenness + dt);
    } else {
        // The lips are already closed: the frame that brought the openness down to 0 still wrote
        // zero weights.
        if (m_MouthOpenness == 0.0f)
            return;
        m_MouthOpenness = std::max(0.0f, m_MouthOpenness - dt);
    }
    float e = m_MouthOpenness * m_TalkLevel;
    if (m_Emotion)
        e *= m_Emotion->mouthFactor;
    // Two rhythms (12 and 21 radians per second) share the opening between the three shapes.
    const float a = 0.25f * (1.0f + std::sin(12.0f * m_MouthTime));
    const float b = 0.25f * (1.0f + std::sin(21.0f * m_MouthTime));
    SetPoseWeightBase(m_Narrow, a * e);
    SetPoseWeightBase(m_Wide, b * e);
    SetPoseWeightBase(m_Vowel, e * (1.0f - a - b));
}

// ---- Blinking ----

void cl_FaceControl::UpdateEyePoses(float dt)
{
    if (!m_LeftEye || !m_RightEye)
        return;
    if (!(m_BlinkFrequency > 0.0f)) {
        // A frequency of 0 never blinks: the restart below would divide by it.
        SetPoseWeightBase(m_LeftEye, 0.0f);
        SetPoseWeightBase(m_RightEye, 0.0f);
        return;
    }
    m_BlinkPhase += dt * m_BlinkSpeed;
    if (m_LeftEye->GetWeight() > 0.1f || m_RightEye->GetWeight() > 0.1f) {
        // Something else holds the lids (an emotion): no blinking on top.
        SetPoseWeightBase(m_LeftEye, 0.0f);
        SetPoseWeightBase(m_RightEye, 0.0f);
    } else {
        // Over the phase, the left lid closes from -0.05 to 0.15, stays shut until 0.25 and is
        // open again at 0.45. The right one closes from 0 to about 0.15, stays shut until 0.3 and
        // is open again at about 0.45. At phase 0.05 the weights are 0.5 and 0.335, so the lids
        // are slightly out of step.
        float left = Clamp01(1.0f - 5.0f * (m_BlinkPhase - 0.25f)) * Clamp01(5.0f * (m_BlinkPhase + 0.05f));
        float right = Clamp01(1.0f - 6.7f * (m_BlinkPhase - 0.3f)) * Clamp01(6.7f * m_BlinkPhase);
        if (m_Emotion) {
            left *= m_Emotion->eyeFactor;
            right *= m_Emotion->eyeFactor;
        }
        SetPoseWeightBase(m_LeftEye, left);
        SetPoseWeightBase(m_RightEye, right);
    }
    if (m_BlinkPhase > 1.1f) {
        // The next blink begins 0 to 3 seconds later, divided by the frequency.
        int r = m_Random() % 4;
        // In C++ the remainder of a negative number is not positive: a source that returns -1
        // gives r = -1, which becomes 3 here.
        if (r < 0)
            r += 4;
        // The speed cancels out against the phase step: with r = 2, speed 2 and frequency 0.5 the
        // phase starts at -8 and climbs by 2 per second, reaching 0 after 4 seconds.
        m_BlinkPhase = -static_cast<float>(r) * m_BlinkSpeed / m_BlinkFrequency;
    }
}

// ---- Emotions ----

bool cl_FaceControl::ActivateEmotionTemporary(const std::string& name, float duration, float strength, float fadeIn,
                                              float fadeOut)
{
    // An unknown name fails before anything changes, so the current emotion stays on.
    const st_EmoTemplate* emotion = GetEmoTemplate(name);
    if (!emotion) {
        LOG_ERROR("Emotion with the name '%s' does not exist!", name.c_str());
        return false;
    }
    ActivateEmotion(emotion, fadeIn, fadeOut, strength);
    // Set only now, because ActivateEmotion goes through DeactivateEmotion, which resets the time
    // left to -1. A duration of 0 or less doesn't run out, since UpdateEmotion counts down
    // positive values only.
    m_EmotionTimeLeft = duration;
    m_EmotionFadeOut = fadeOut;
    return true;
}

bool cl_FaceControl::ActivateEmotion(const std::string& name, float strength, float fade)
{
    return ActivateEmotionTemporary(name, -1.0f, strength, fade, 0.0f);
}

void cl_FaceControl::ActivateEmotion(const st_EmoTemplate* emotion, float fadeIn, float previousFadeOut, float strength)
{
    // A directly chosen emotion overrides one still waiting from a saved state; otherwise a later
    // SetEnabled would replace it.
    m_PendingEmotion = false;
    m_PendingName.clear();
    DeactivateEmotion(previousFadeOut);
    std::string name;
    for (const auto& t : m_Templates)
        if (&t.second == emotion)
            name = t.first;
    m_Emotion = emotion;
    m_EmotionName = name;
    m_EmotionStrength = strength;
    m_EmotionFadeIn = fadeIn;
    if (m_Emotion && IsActive())
        ApplyEmotion(m_EmotionFadeIn);
    else if (!IsActive())
        // The template goes on when the puppet is granted.
        TryToActivate(EMOTION_PRIORITY, CHANNELS);
}

void cl_FaceControl::DeactivateEmotion(float fade)
{
    // An inactive control's emotion weights went back when it let go of the puppet.
    if (m_Emotion && IsActive())
        for (const st_EmoPart& part : m_Emotion->parts)
            SetPoseWeight(part.pose, 0.0f, fade);
    m_Emotion = nullptr;
    m_EmotionName.clear();
    m_EmotionTimeLeft = -1.0f;
}

void cl_FaceControl::UpdateEmotion(float dt)
{
    // Reached from the active part of OnUpdate, so a timed emotion doesn't use up its time while
    // the control is inactive.
    if (m_EmotionTimeLeft > 0.0f) {
        m_EmotionTimeLeft -= dt;
        if (m_EmotionTimeLeft <= 0.0f)
            DeactivateEmotion(m_EmotionFadeOut);
    }
}

void cl_FaceControl::ApplyEmotion(float fade)
{
    // Callers make sure that m_Emotion is set. A part with weight 0.8 at strength 0.5 is shown at
    // 0.4.
    for (const st_EmoPart& part : m_Emotion->parts)
        SetPoseWeight(part.pose, part.weight * m_EmotionStrength, fade);
}

void cl_FaceControl::ApplyPendingEmotion()
{
    const std::string name = m_PendingName;
    const float strength = m_PendingStrength;
    m_PendingEmotion = false;
    m_PendingName.clear();
    ActivateEmotionTemporary(name, -1.0f, strength, 0.5f, 0.0f);
}

// ---- Saved state ----

void cl_FaceControl::SaveControlState(TiXmlElement* element)
{
    cl_PuppetControl::SaveControlState(element);
    if (!element)
        return;
    // An emotion that never runs out is kept; one still waiting for the control too.
    if (m_Emotion && m_EmotionTimeLeft <= 0.0f) {
        element->SetAttribute("emotion", m_EmotionName);
        element->SetDoubleAttribute("strength", m_EmotionStrength);
    } else if (m_PendingEmotion) {
        element->SetAttribute("emotion", m_PendingName);
        element->SetDoubleAttribute("strength", m_PendingStrength);
    }
}

void cl_FaceControl::LoadControlState(TiXmlElement* element)
{
    cl_PuppetControl::LoadControlState(element);
    if (!element)
        return;
    const char* emotion = element->Attribute("emotion");
    const char* strengthText = element->Attribute("strength");
    if (!emotion || !strengthText)
        return;
    float strength = 1.0f;
    if (!ParseFiniteFloat(strengthText, strength))
        LOG_WARNING("The saved strength '%s' of emotion '%s' is not a finite number; it is shown at full strength.",
                    strengthText, emotion);
    // A disabled control keeps the loaded emotion in the pending fields until SetEnabled finds it
    // enabled.
    if (IsEnabled()) {
        ActivateEmotionTemporary(emotion, -1.0f, strength, 0.5f, 0.0f);
    } else {
        m_PendingEmotion = true;
        m_PendingName = emotion;
        m_PendingStrength = strength;
    }
}

void cl_FaceControl::SetEnabled(bool enabled)
{
    cl_PuppetControl::SetEnabled(enabled);
    if (IsEnabled() && m_PendingEmotion)
        ApplyPendingEmotion();
}

// ---- Life cycle ----

bool cl_FaceControl::OnUpdate(float dt)
{
    if (!IsActive()) {
        // Asked again on every inactive update, because the puppet doesn't keep a denied request.
        // This is also how the face comes back by itself after another control took its channels.
        TryToActivate(PRIORITY, CHANNELS);
        return true;
    }
    // The puppet also runs passes with dt 0; the face doesn't move in those, but a deactivation
    // request is still answered below.
    if (dt > 0.0f) {
        UpdateMouthPoses(dt);
        UpdateEyePoses(dt);
        UpdateEmotion(dt);
    }
    if (IsDeactivationRequested()) {
        // Lips and blinking start from 0 at the next grant. Returning false makes the puppet
        // confirm the deactivation and drop the grant.
        m_MouthTime = 0.0f;
        m_BlinkPhase = 0.0f;
        NotifyCancelled();
        return false;
    }
    return true;
}

void cl_FaceControl::OnActivated(const ActivationRequest&)
{
    // The emotion was chosen while inactive, or was still set when the control last let go; its
    // weights go on now.
    if (m_Emotion)
        ApplyEmotion(m_EmotionFadeIn);
}

void cl_FaceControl::OnDeactivated() { PutBaseWeightsAtRest(); }

void cl_FaceControl::Reset()
{
    cl_PuppetControl::Reset();
    m_Talking = false;
    m_Emotion = nullptr;
    m_EmotionName.clear();
    m_EmotionTimeLeft = -1.0f;
    m_EmotionFadeOut = 0.0f;
    m_EmotionStrength = 1.0f;
    // A reset face starts over: nothing left over from an earlier saved state.
    m_PendingEmotion = false;
    m_PendingName.clear();
    PutBaseWeightsAtRest();
}

void cl_FaceControl::PutBaseWeightsAtRest()
{
    PutAtRest({m_LeftEye, m_RightEye, m_Narrow, m_Wide, m_Vowel});
    // The openness must follow the weights to 0, or the lips would jump back to their earlier
    // opening on the next talking frame.
    m_MouthOpenness = 0.0f;
}

void cl_FaceControl::PutAtRest(std::initializer_list<cl_PuppetPose*> poses)
{
    // Straight on the poses: the control may already have let go of the puppet here.
    for (cl_PuppetPose* pose : poses)
        if (pose)
            pose->SetBaseWeight(0.0f);
}
