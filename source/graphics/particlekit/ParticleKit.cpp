/*
 * Connects named string properties of emitters to Ogre's parameter system and manages two kinds of
 * particle system. Plain systems are created and destroyed by Ogre's scene manager, after checks
 * that the template exists and the name is free. Technique systems are owned here in mSystems: an
 * Ogre template is copied into a new technique, which is moved into the system before the system
 * is stored. Emitters, affectors and renderers are made from type names, with registered factories
 * asked before the built-in emitter and affector types. Failures are reported by a null pointer or
 * false, mostly with a log entry.
 */
#include "graphics/particlekit/ParticleKit.h"

#include <memory>
#include <Ogre.h>
#include <OgreParticleSystemManager.h>
#include "common/Logger.h"

namespace ParticleKit {

// Forwards Ogre's get and set calls for one parameter to the emitter's string properties. It holds
// just the property name and receives the emitter as target on each call, which is why one command
// can serve many emitters.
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
    // createParamDictionary returns true only when the dictionary for this name is new, so the
    // base parameters are added once per type and later emitters of that type reuse them.
    if (createParamDictionary("ParticleKitEmitter" + type))
        addBaseParameters();
}

// Makes a property settable through Ogre's parameter interface. It does nothing without a
// dictionary or when the name is already declared, so each emitter of a type can call it again
// without harm.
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
    // The map owns the command and the dictionary gets a bare pointer, so entries must not be
    // erased while a dictionary still refers to them.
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
    // Starts from the fallback because the result of parse is not checked; after a failed parse
    // the caller gets whatever value then holds.
    Ogre::Vector3 value = fallback;
    Ogre::StringConverter::parse(it->second, value);
    return value;
}

ParticleSystemManager& ParticleSystemManager::getSingleton()
{
    static ParticleSystemManager manager;
    return manager;
}

// Registers with Ogre's own manager, so these factories serve plain particle systems; the overload
// for TechniqueEmitterFactory fills the map that createEmitter searches. Ogre's manager must exist
// before this is called, otherwise the result is false.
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

// Passing true makes Ogre delete the templates as well as forget them, so pointers obtained
// earlier from getTemplate must not be used afterwards.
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
    // Checked beforehand because Ogre throws an exception when a scene manager already has a
    // particle system of that name.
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

namespace ParticleKit {

// Fills a technique with the settings of an Ogre template. The template must exist, since the
// pointer is used unchecked; createTechniqueSystem tests this before calling. Emitters of types
// other than Point, and all affectors, are left out with a warning, so the technique may end up
// with fewer parts than its template.
void ParticleSystemManager::CopyTemplate(ParticleTechnique& technique, const std::string& templateName)
{
    Ogre::ParticleSystem* templ = getTemplate(templateName);
    technique.setName(templateName);
    technique.setVisualParticleQuota(templ->getParticleQuota());
    technique.setMaterialName(templ->getMaterialName());
    technique.setDefaultWidth(templ->getDefaultWidth());
    technique.setDefaultHeight(templ->getDefaultHeight());
    // Ogre's particle systems have a default width and height but no depth, so the width stands in
    // for it.
    technique.setDefaultDepth(templ->getDefaultWidth());
    technique.setRenderer(createRenderer("Billboard"));
    for (unsigned short i = 0; i < templ->getNumEmitters(); ++i) {
        Ogre::ParticleEmitter* source = templ->getEmitter(i);
        if (source->getType() != "Point") {
            LOG_WARNING("Particle template '%s': emitter '%s' of type '%s' is not taken into a technique",
                        templateName.c_str(), source->getName().c_str(), source->getType().c_str());
            continue;
        }
        auto emitter = std::make_unique<PointEmitter>();
        emitter->setName(source->getName());
        emitter->setEnabled(source->getEnabled());
        emitter->position(source->getPosition());
        emitter->setParticleDirection(source->getDirection());
        emitter->setParticleColour(source->getColour());
        emitter->setDynEmissionRate(new DynamicAttributeFixed(source->getEmissionRate()));
        // Ogre's minimum and maximum become the bounds of a random attribute: a range of 2 to 5
        // with a random number of 0.5 gives 3.5. A template with equal bounds always yields that
        // one value.
        emitter->setDynTotalTimeToLive(new DynamicAttributeRandom(source->getMinTimeToLive(), source->getMaxTimeToLive()));
        emitter->setDynVelocity(new DynamicAttributeRandom(source->getMinParticleVelocity(), source->getMaxParticleVelocity()));
        emitter->setDynAngle(new DynamicAttributeFixed(source->getAngle().valueDegrees()));
        technique.addEmitter(std::move(emitter));
    }
    if (templ->getNumAffectors() > 0)
        LOG_WARNING("Particle template '%s': its affectors are not taken into a technique", templateName.c_str());
}

TechniqueSystem* ParticleSystemManager::createTechniqueSystem(const std::string& name, const std::string& templateName,
                                                              Ogre::SceneManager* sceneManager)
{
    if (!hasTemplate(templateName)) {
        LOG_ERROR("Particle template '%s' does not exist", templateName.c_str());
        return nullptr;
    }
    // A name has to be unique only within one scene manager, so two scenes may each have a system
    // of the same name.
    for (const auto& system : mSystems) {
        if (system->getName() == name && system->getSceneManager() == sceneManager) {
            LOG_ERROR("A particle system named '%s' exists already", name.c_str());
            return nullptr;
        }
    }
    auto system = std::make_unique<TechniqueSystem>(name, sceneManager);
    auto technique = createTechnique();
    CopyTemplate(*technique, templateName);
    system->addTechnique(std::move(technique));
    mSystems.push_back(std::move(system));
    // The manager keeps ownership and the caller gets a plain pointer. It stays valid while
    // mSystems grows, because the vector moves the unique_ptr and not the system, and ends with
    // destroyTechniqueSystem.
    return mSystems.back().get();
}

void ParticleSystemManager::destroyTechniqueSystem(TechniqueSystem* system, Ogre::SceneManager* sceneManager)
{
    // Compares addresses without dereferencing the argument, so a null pointer or one that is not
    // in the list is simply ignored.
    auto it = std::find_if(mSystems.begin(), mSystems.end(),
                           [&](const std::unique_ptr<TechniqueSystem>& s) { return s.get() == system; });
    if (it == mSystems.end())
        return;
    // A different scene manager only causes a warning; the system is still destroyed below.
    if ((*it)->getSceneManager() != sceneManager)
        LOG_WARNING("Particle system '%s' is destroyed through another scene manager", (*it)->getName().c_str());
    mSystems.erase(it);
}

std::unique_ptr<ParticleTechnique> ParticleSystemManager::createTechnique()
{
    return std::make_unique<ParticleTechnique>();
}

std::unique_ptr<TechniqueEmitter> ParticleSystemManager::createEmitter(const std::string& type)
{
    // Registered factories come first, so one registered as "Point" or "Circle" takes the place of
    // the built-in emitter. createAffector follows the same order.
    auto factory = mEmitterFactories.find(type);
    if (factory != mEmitterFactories.end())
        return factory->second->createEmitter();
    if (type == "Point")
        return std::make_unique<PointEmitter>();
    if (type == "Circle")
        return std::make_unique<CircleEmitter>();
    LOG_ERROR("No particle emitter type is called '%s'", type.c_str());
    return nullptr;
}

std::unique_ptr<TechniqueAffector> ParticleSystemManager::createAffector(const std::string& type)
{
    auto factory = mAffectorFactories.find(type);
    if (factory != mAffectorFactories.end())
        return factory->second->createAffector();
    if (type == "Vortex")
        return std::make_unique<VortexAffector>();
    if (type == "Scale")
        return std::make_unique<ScaleAffector>();
    if (type == "Colour")
        return std::make_unique<ColourAffector>();
    if (type == "LinearForce")
        return std::make_unique<LinearForceAffector>();
    if (type == "TextureRotator")
        return std::make_unique<TextureRotatorAffector>();
    LOG_ERROR("No particle affector type is called '%s'", type.c_str());
    return nullptr;
}

// Renderers have no factory map, so "Billboard", the name CopyTemplate asks for, is the one type
// accepted here.
std::unique_ptr<ParticleRenderer> ParticleSystemManager::createRenderer(const std::string& type)
{
    if (type == "Billboard")
        return std::make_unique<BillboardRenderer>();
    LOG_ERROR("No particle renderer type is called '%s'", type.c_str());
    return nullptr;
}

bool ParticleSystemManager::addEmitterFactory(TechniqueEmitterFactory* factory)
{
    if (!factory)
        return false;
    // Registering a second factory for the same type replaces the first. Only the pointer is
    // stored, so the factory must outlive any createEmitter call that may find it.
    mEmitterFactories[factory->getEmitterType()] = factory;
    return true;
}

bool ParticleSystemManager::addAffectorFactory(TechniqueAffectorFactory* factory)
{
    if (!factory)
        return false;
    mAffectorFactories[factory->getAffectorType()] = factory;
    return true;
}

} // namespace ParticleKit
