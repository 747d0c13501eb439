/*
 * Owns effects by id and creates, switches, updates and removes them. An effect element's type
 * picks the class; the new effect is loaded, given its starting state and then stored in the map.
 * A switch per type is remembered separately from the effects, so it also decides the starting
 * state of effects added later. Commands address one effect by id, while updates and the notice of
 * leaving a scene go to all of them. An effect is unloaded before it is destroyed.
 */
#include "graphics/effects/cl_EffectManager.h"
#include <tinyxml.h>
#include "common/Registration.h"
#include "common/cl_CommandTable.h"
#include "graphics/effects/cl_BaseEffect.h"
#include "graphics/effects/cl_CompositorEffect.h"
#include "graphics/effects/cl_LightShaft.h"
#include "graphics/effects/cl_ReflectionEffect.h"
#include "graphics/effects/cl_RefractionEffect.h"
#include "graphics/effects/cl_ParticleEffect.h"
#include "graphics/effects/cl_SoundEffect.h"

// Takes the id and the flag as arguments and ignores an unknown id. The type switch is not
// consulted, so a single effect can be turned on while its type is off.
bool cl_EffectManager::CmdSetActive(cl_EffectManager& manager, cl_CommandArgs& args)
{
    if (cl_BaseEffect* effect = manager.GetEffect(args.Str(0)))
        effect->SetActive(args.Bool(1));
    return false;
}

bool cl_EffectManager::CmdSetParameter(cl_EffectManager& manager, cl_CommandArgs& args)
{
    if (cl_BaseEffect* effect = manager.GetEffect(args.Str(0)))
        effect->SetParameter(args.Str(1), &args.Arg(2));
    return false;
}

cl_EffectManager::cl_EffectManager()
{
    RegisterCmdReceiverIfAny(this, "effectmanager");
    RegisterClockListenerIfAny(this, "fx", 0);
}

cl_EffectManager::~cl_EffectManager()
{
    // Both registrations are withdrawn before the effects go, so that no command or clock tick
    // reaches a manager that is being taken apart.
    UnregisterClockListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("effectmanager");
    // Effects a scene left behind would otherwise keep OGRE objects alive.
    for (auto& entry : m_Effects)
        entry.second->Unload();
    m_Effects.clear();
    m_TypeSwitches.clear();
}

bool cl_EffectManager::ExecuteCmd(cl_Command* command)
{
    // The table is static, built on the first call and shared by all managers, which is why the
    // manager is handed to Execute each time.
    static const st_CommandRow<cl_EffectManager> rows[] = {{"SetActive", &cl_EffectManager::CmdSetActive},
                                                           {"SetParameter", &cl_EffectManager::CmdSetParameter}};
    static const cl_CommandTable<cl_EffectManager> commands("effectmanager", rows, OTHERCMD_IGNORED);
    commands.Execute(*this, command);
    return false;
}

std::unique_ptr<cl_BaseEffect> cl_EffectManager::CreateEffectByType(const std::string& type,
                                                                    const std::string& id) const
{
    // A factory that is set replaces the built-in types completely; when it returns null there is
    // no second attempt below.
    if (m_Factory)
        return m_Factory(type, id);
    if (type == "particle")
        return std::unique_ptr<cl_BaseEffect>(new cl_ParticleEffect(id));
    if (type == "compositor")
        return std::unique_ptr<cl_BaseEffect>(new cl_CompositorEffect(id));
    if (type == "reflection")
        return std::unique_ptr<cl_BaseEffect>(new cl_ReflectionEffect(id));
    if (type == "refraction")
        return std::unique_ptr<cl_BaseEffect>(new cl_RefractionEffect(id));
    if (type == "lightshaft")
        return std::unique_ptr<cl_BaseEffect>(new cl_LightShaft(id));
    if (type == "sound")
        return std::unique_ptr<cl_BaseEffect>(new cl_SoundEffect(id, type));
    return nullptr;
}

void cl_EffectManager::LoadFromXml(TiXmlElement* effects, Ogre::SceneManager* sceneManager,
                                   const QualityCheck& qualityCheck)
{
    if (!effects)
        return;
    for (TiXmlElement* effect = effects->FirstChildElement("effect"); effect;
         effect = effect->NextSiblingElement("effect")) {
        const char* id = effect->Attribute("id");
        if (!id)
            continue;
        // An empty check lets every id through.
        if (qualityCheck && !qualityCheck(id))
            continue;
        AddEffectByNode(effect, sceneManager);
    }
}

void cl_EffectManager::AddEffectByNode(TiXmlElement* element, Ogre::SceneManager* sceneManager)
{
    if (!element)
        return;
    const char* id = element->Attribute("id");
    const char* type = element->Attribute("type");
    if (!id || !type)
        return;
    // A type met for the first time counts as switched on. A switch set earlier through
    // SetActiveByType is kept.
    if (!m_TypeSwitches.count(type))
        m_TypeSwitches[type] = true;
    std::unique_ptr<cl_BaseEffect> effect = CreateEffectByType(type, id);
    // Leaving before the removal below means that an element of unknown type does not cost the
    // scene its existing effect of the same id.
    if (!effect)
        return;
    // The earlier effect of this id goes first, so that its OGRE objects (named after the id)
    // neither outlive it nor clash with the new ones.
    Remove(id);
    effect->LoadFromXml(element, sceneManager);
    const char* enabled = element->Attribute("enabled");
    // Both the element and the type switch must agree: enabled="true" with the type off starts
    // inactive. Without the attribute the type switch decides alone.
    const bool active = enabled ? std::string(enabled) == "true" && m_TypeSwitches[type] : m_TypeSwitches[type];
    // Must follow loading, because an effect may need its OGRE objects to react; the compositor
    // effect ignores the switch while it has no instance.
    effect->SetActive(active);
    m_Effects[id] = std::move(effect);
}

void cl_EffectManager::RemoveByXml(TiXmlElement* effects, Ogre::SceneManager* sceneManager)
{
    if (!effects)
        return;
    for (TiXmlElement* effect = effects->FirstChildElement("effect"); effect;
         effect = effect->NextSiblingElement("effect"))
        RemoveEffectByNode(effect, sceneManager);
}

void cl_EffectManager::RemoveEffectByNode(TiXmlElement* effect, Ogre::SceneManager*)
{
    if (!effect)
        return;
    // Only the id is matched; a differing type in the element does not prevent removal.
    if (const char* id = effect->Attribute("id"))
        Remove(id);
}

void cl_EffectManager::Remove(const std::string& id)
{
    auto it = m_Effects.find(id);
    if (it == m_Effects.end())
        return;
    it->second->Unload();
    m_Effects.erase(it);
}

// The manager keeps ownership. The pointer is valid until the effect is removed or replaced by
// another of the same id.
cl_BaseEffect* cl_EffectManager::GetEffect(const std::string& id) const
{
    auto it = m_Effects.find(id);
    return it == m_Effects.end() ? nullptr : it->second.get();
}

void cl_EffectManager::Update(float dt)
{
    // An effect must not add or remove effects from within its Update, as erasing the current
    // entry would invalidate this loop.
    for (auto& entry : m_Effects)
        entry.second->Update(dt);
}

void cl_EffectManager::NotifyLeavingSceneSoon(float seconds)
{
    for (auto& entry : m_Effects)
        entry.second->NotifyLeavingSceneSoon(seconds);
}

void cl_EffectManager::SetActiveByType(bool active, const std::string& type)
{
    auto it = m_TypeSwitches.find(type);
    // Repeating the current value touches no effect, so states set one by one survive. A type
    // without a switch is not taken as equal, even when it is being turned on.
    if (it != m_TypeSwitches.end() && it->second == active)
        return;
    m_TypeSwitches[type] = active;
    for (auto& entry : m_Effects)
        if (entry.second->GetType() == type)
            entry.second->SetActive(active);
}

bool cl_EffectManager::IsTypeActive(const std::string& type) const
{
    auto it = m_TypeSwitches.find(type);
    // A type that was never seen reports false here, although AddEffectByNode would start its
    // first effect as on.
    return it != m_TypeSwitches.end() && it->second;
}
