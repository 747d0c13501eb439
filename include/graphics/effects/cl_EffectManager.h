#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"

namespace Ogre {
class SceneManager;
}
class TiXmlElement;
class cl_BaseEffect;
class cl_CommandArgs;

// Owner of the loaded scene's effects: creates them by type word, switches them per
// type, advances them in the clock group "fx" and is the receiver "effectmanager".
class cl_EffectManager : public ISingleton<cl_EffectManager>, public ICommandReceiver, public IGameTimeListener {
public:
    // Answers whether the scene's quality settings admit the effect of this id.
    typedef std::function<bool(const std::string& id)> QualityCheck;
    // Makes an unloaded effect of a type word; tests put fakes in the factory.
    typedef std::function<std::unique_ptr<cl_BaseEffect>(const std::string& type, const std::string& id)> Factory;

    cl_EffectManager();
    virtual ~cl_EffectManager();

    // A null quality check admits every effect.
    void LoadFromXml(TiXmlElement* effects, Ogre::SceneManager* sceneManager, const QualityCheck& qualityCheck);
    void AddEffectByNode(TiXmlElement* effect, Ogre::SceneManager* sceneManager);
    std::unique_ptr<cl_BaseEffect> CreateEffectByType(const std::string& type, const std::string& id) const;
    void RemoveByXml(TiXmlElement* effects, Ogre::SceneManager* sceneManager);
    void RemoveEffectByNode(TiXmlElement* effect, Ogre::SceneManager* sceneManager);
    cl_BaseEffect* GetEffect(const std::string& id) const;

    void Update(float dt) override;
    void NotifyLeavingSceneSoon(float seconds);
    void SetActiveByType(bool active, const std::string& type);
    bool IsTypeActive(const std::string& type) const;

    bool ExecuteCmd(cl_Command* command) override;

    // Replaces the type-word factory (null restores the built-in one).
    void SetFactory(const Factory& factory) { m_Factory = factory; }

private:
    static bool CmdSetActive(cl_EffectManager& manager, cl_CommandArgs& args);
    static bool CmdSetParameter(cl_EffectManager& manager, cl_CommandArgs& args);
    void Remove(const std::string& id);

    std::map<std::string, std::unique_ptr<cl_BaseEffect>> m_Effects;
    std::map<std::string, bool> m_TypeSwitches;
    Factory m_Factory;
};
