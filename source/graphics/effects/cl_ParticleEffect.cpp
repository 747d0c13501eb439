/*
 * Runs one ParticleKit system made from a template named in XML, attached to a scene node. Loading
 * creates the system silent and arms a short delay; Update counts it down, starts the emission and
 * applies the optional fast-forward, then feeds bound values into the parameters on each call.
 * Parameters reach single emitters by names such as "smoke emissionrate", or all of them through
 * "all". Without a template no system is made, and the methods that work on it do nothing.
 */
#include "graphics/effects/cl_ParticleEffect.h"
#include <Ogre.h>
#include <tinyxml.h>
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/ValueSource.h"
#include "graphics/particlekit/ParticleKit.h"

namespace {

// Counted down by Update in the unit of its dt. With steps of 0.125 the rest is 0.075, then -0.05,
// so emission starts at the second step.
const float kStartDelay = 0.2f;

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    // Start of the tail to compare. For "smoke emissionrate" (18 characters) and " emissionrate"
    // (13) it is 5, the place of the space.
    const std::size_t offset = text.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[offset + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

bool IsTrue(const char* text)
{
    // The match is exact: "True", "1" or a missing attribute all count as false.
    return text && std::string(text) == "true";
}

} // namespace

cl_ParticleEffect::cl_ParticleEffect(const std::string& id) : cl_BaseEffect("particle", id) {}

cl_ParticleEffect::~cl_ParticleEffect()
{
    Unload();
}

// Splits "smoke Enabled" with the suffix " enabled" into the emitter "smoke". The suffix matches
// in any case and carries its own leading space, so a bare "enabled" is not taken for an emitter
// parameter. The emitter is the text before the first space; on a mismatch it is left untouched.
bool cl_ParticleEffect::SplitEmitterParameter(const std::string& name, const char* suffix, std::string& emitter)
{
    if (!EndsWithNoCase(name, suffix))
        return false;
    emitter = name.substr(0, name.find(' '));
    return true;
}

void cl_ParticleEffect::SetParameter(const std::string& name, const cl_Argument* value)
{
    if (!value)
        return;
    std::string emitter;
    if (SplitEmitterParameter(name, " emissionrate", emitter))
        SetEmitterEmissionRate(emitter, static_cast<float>(value->GetDouble()));
    else if (SplitEmitterParameter(name, " enabled", emitter))
        SetEmitterActive(emitter, value->GetBool());
    else if (name == "restart")
        Restart();
    else if (name == "parent") {
        const std::string& node = value->GetString();
        // An unknown node name is ignored and the system stays where it is.
        if (m_SceneManager && m_SceneManager->hasSceneNode(node))
            SetParentNode(m_SceneManager->getSceneNode(node));
    } else if (name == "offset") {
        // Only stored here. It takes effect when the start delay runs out, so an offset set after
        // that has no influence on the running system.
        m_FastForwardTime = static_cast<float>(value->GetDouble());
        m_FastForwardStep = 1.0f;
    } else
        cl_BaseEffect::SetParameter(name, value);
}

// Update sends its bound values through this overload. Only the emission rate is handled for
// emitters; other names go to the base class.
void cl_ParticleEffect::SetParameter(const std::string& name, float value)
{
    std::string emitter;
    if (SplitEmitterParameter(name, " emissionrate", emitter))
        SetEmitterEmissionRate(emitter, value);
    else
        cl_BaseEffect::SetParameter(name, value);
}

void cl_ParticleEffect::LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager)
{
    if (!element)
        return;
    m_SceneManager = sceneManager;
    TiXmlElement* templ = element->FirstChildElement("template");
    const char* templateName = templ ? templ->GetText() : nullptr;
    if (templateName && sceneManager) {
        TiXmlElement* parent = element->FirstChildElement("parent");
        const char* parentText = parent ? parent->GetText() : nullptr;
        const std::string parentName = parentText ? parentText : "_game";
        m_System = ParticleKit::ParticleSystemManager::getSingleton().createParticleSystem(GetId(), templateName,
                                                                                           sceneManager);
        if (m_System) {
            // Bit 1 is the normal one; 2 and 4 are the masks the reflection and refraction effects
            // use for their viewports. With both attributes "true" the flags are 1 | 2 | 4 = 7,
            // with neither the particles stay out of those images.
            Ogre::uint32 flags = 1;
            if (IsTrue(element->Attribute("reflection")))
                flags |= 2;
            if (IsTrue(element->Attribute("refraction")))
                flags |= 4;
            m_System->setVisibilityFlags(flags);
            // Not emitting until the delayed start.
            m_System->setEmitting(false);
            // A value not above zero means no start is pending; Update skips the countdown.
            m_StartDelay = -1.0f;
            if (sceneManager->hasSceneNode(parentName))
                SetParentNode(sceneManager->getSceneNode(parentName));
            else
                LOG_ERROR("Particle effect '%s': scene node '%s' does not exist", GetId().c_str(),
                          parentName.c_str());
            // A missing attribute means enabled, and any text other than "true" means disabled.
            // The delay then stays at -1, so only a later activation or restart makes the system
            // emit.
            const char* enabled = element->Attribute("enabled");
            if (enabled && std::string(enabled) != "true") {
                Start();
                SetActive(false);
                m_System->setEmitting(false);
                // Removes particles that may have come from the brief start above.
                m_System->clear();
            } else
                m_StartDelay = kStartDelay;
        }
    }
    cl_BaseEffect::LoadFromXml(element, sceneManager);
}

void cl_ParticleEffect::Update(float dt)
{
    // Passes zero only once, so the delayed start happens a single time. If the effect is inactive
    // at that moment the start lapses, and a later activation begins without the fast-forward.
    if (m_StartDelay > 0.0f) {
        m_StartDelay -= dt;
        if (m_StartDelay <= 0.0f && IsActive()) {
            Start();
            FastForward();
        }
    }
    // Copy first: a binding of "active" may run code that rebinds.
    const std::map<std::string, cl_FloatSource*> sources = GetSources();
    for (const auto& binding : sources)
        SetParameter(binding.first, binding.second->GetValue());
}

void cl_ParticleEffect::OnSetActive(bool active)
{
    if (!m_System)
        return;
    if (active)
        Start();
    else
        m_System->setEmitting(false); // living particles run out
}

// Only switches the emission on again: living particles stay, and neither the delay nor the
// fast-forward is repeated.
void cl_ParticleEffect::Restart()
{
    Start();
}

void cl_ParticleEffect::Start()
{
    if (m_System)
        m_System->setEmitting(true);
}

void cl_ParticleEffect::FastForward()
{
    if (m_System && m_FastForwardTime > 0.0f)
        m_System->fastForward(m_FastForwardTime, m_FastForwardStep);
}

void cl_ParticleEffect::SetParentNode(Ogre::SceneNode* node)
{
    if (!m_System)
        return;
    // OGRE refuses to attach an object that already has a parent, so the old one is left first. A
    // null node just leaves the system detached, and therefore undrawn.
    if (m_System->getParentSceneNode())
        m_System->detachFromParent();
    if (node)
        node->attachObject(m_System);
}

// "all" addresses every emitter, so an emitter of that name cannot be reached alone. Emitters
// sharing a name all change, and an unknown name changes nothing.
void cl_ParticleEffect::SetEmitterActive(const std::string& emitterName, bool active)
{
    if (!m_System)
        return;
    for (unsigned short i = 0; i < m_System->getNumEmitters(); ++i) {
        Ogre::ParticleEmitter* emitter = m_System->getEmitter(i);
        if (emitterName == "all" || emitter->getName() == emitterName)
            emitter->setEnabled(active);
    }
}

void cl_ParticleEffect::SetEmitterEmissionRate(const std::string& emitterName, float rate)
{
    if (!m_System)
        return;
    for (unsigned short i = 0; i < m_System->getNumEmitters(); ++i) {
        Ogre::ParticleEmitter* emitter = m_System->getEmitter(i);
        if (emitterName == "all" || emitter->getName() == emitterName)
            emitter->setEmissionRate(rate);
    }
}

void cl_ParticleEffect::Unload()
{
    if (!m_System)
        return;
    m_System->setEmitting(false);
    m_System->clear();
    // The node must let go of the system before it is destroyed, or it would keep a pointer to a
    // dead object.
    if (m_System->getParentSceneNode())
        m_System->detachFromParent();
    ParticleKit::ParticleSystemManager::getSingleton().destroyParticleSystem(m_System, m_SceneManager);
    m_System = nullptr;
    m_SceneManager = nullptr;
}
