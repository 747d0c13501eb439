#include "graphics/particlekit/ParticleKit.h"

#include <memory>
#include <Ogre.h>
#include <OgreParticleSystemManager.h>
#include "common/Logger.h"

namespace ParticleKit {

class ParticleEmitter::PropertyCommand : public Ogre::ParamCommand {
public:
    explicit PropertyCommand(const std::string& name) : mName(name) {}
    Ogre::String doGet(const void* target) const override
    {
        return static_cast<const ParticleEmitter*>(target)->getString(mName);
    }
    void doSet(void* target, const Ogre::String& value) override
    {
        static_cast<ParticleEmitter*>(target)->setProperty(mName, value);
    }

private:
    std::string mName;
};

ParticleEmitter::ParticleEmitter(Ogre::ParticleSystem* system, const std::string& type)
    : Ogre::ParticleEmitter(system)
{
    mType = type;
    if (createParamDictionary("ParticleKitEmitter" + type))
        addBaseParameters();
}

void ParticleEmitter::declareProperty(const std::string& name, const std::string& description)
{
    Ogre::ParamDictionary* dict = getParamDictionary();
    if (!dict)
        return;
    const Ogre::ParameterList& params = dict->getParameters();
    if (std::any_of(params.begin(), params.end(), [&](const Ogre::ParameterDef& p) { return p.name == name; }))
        return;
    // Dictionaries are shared by every emitter of a type, so one command per property name
    // serves them all until the program ends.
    static std::map<std::string, std::unique_ptr<PropertyCommand>> commands;
    std::unique_ptr<PropertyCommand>& command = commands[name];
    if (!command)
        command = std::make_unique<PropertyCommand>(name);
    dict->addParameter(Ogre::ParameterDef(name, description, Ogre::PT_STRING), command.get());
}

std::string ParticleEmitter::getString(const std::string& name, const std::string& fallback) const
{
    auto it = mProperties.find(name);
    return it == mProperties.end() ? fallback : it->second;
}

Ogre::Vector3 ParticleEmitter::getVector3(const std::string& name, const Ogre::Vector3& fallback) const
{
    auto it = mProperties.find(name);
    if (it == mProperties.end())
        return fallback;
    Ogre::Vector3 value = fallback;
    Ogre::StringConverter::parse(it->second, value);
    return value;
}

ParticleSystemManager& ParticleSystemManager::getSingleton()
{
    static ParticleSystemManager manager;
    return manager;
}

bool ParticleSystemManager::addEmitterFactory(ParticleEmitterFactory* factory)
{
    Ogre::ParticleSystemManager* ogre = Ogre::ParticleSystemManager::getSingletonPtr();
    if (!ogre || !factory) {
        LOG_ERROR("The particle system manager is not available; emitter factory not added");
        return false;
    }
    ogre->addEmitterFactory(factory);
    return true;
}

bool ParticleSystemManager::hasEmitterFactory(const std::string& type) const
{
    Ogre::ParticleSystemManager* ogre = Ogre::ParticleSystemManager::getSingletonPtr();
    if (!ogre)
        return false;
    for (const auto& entry : ogre->getEmitterFactoryIterator()) {
        if (entry.first == type)
            return true;
    }
    return false;
}

bool ParticleSystemManager::hasTemplate(const std::string& templateName) const
{
    return getTemplate(templateName) != nullptr;
}

Ogre::ParticleSystem* ParticleSystemManager::getTemplate(const std::string& templateName) const
{
    Ogre::ParticleSystemManager* ogre = Ogre::ParticleSystemManager::getSingletonPtr();
    return ogre ? ogre->getTemplate(templateName) : nullptr;
}

void ParticleSystemManager::destroyAllParticleSystemTemplates()
{
    if (Ogre::ParticleSystemManager* ogre = Ogre::ParticleSystemManager::getSingletonPtr())
        ogre->removeAllTemplates(true);
}

Ogre::ParticleSystem* ParticleSystemManager::createParticleSystem(const std::string& name,
                                                                  const std::string& templateName,
                                                                  Ogre::SceneManager* sceneManager)
{
    if (!sceneManager || !hasTemplate(templateName)) {
        LOG_ERROR("Particle template '%s' does not exist", templateName.c_str());
        return nullptr;
    }
    if (sceneManager->hasParticleSystem(name)) {
        LOG_ERROR("A particle system named '%s' exists already", name.c_str());
        return nullptr;
    }
    return sceneManager->createParticleSystem(name, templateName);
}

void ParticleSystemManager::destroyParticleSystem(Ogre::ParticleSystem* system, Ogre::SceneManager* sceneManager)
{
    if (system && sceneManager)
        sceneManager->destroyParticleSystem(system);
}

} // namespace ParticleKit
