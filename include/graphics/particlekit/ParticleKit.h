#pragma once
#include <map>
#include <string>
#include <OgreParticleEmitter.h>
#include <OgreParticleEmitterFactory.h>
#include <OgreParticleSystem.h>
#include <OgreVector.h>
#include <memory>
#include <vector>
#include "graphics/particlekit/TechniqueSystem.h"

namespace Ogre {
class SceneManager;
}

// The game's particle kit: a thin layer on OGRE's ParticleFX plug-in. Systems are
// OGRE particle systems built from the templates of the particle scripts; the game
// adds emitter types of its own through factories.
namespace ParticleKit {

// Base of the game's emitter types. Script properties that the type declares are
// kept as text and read back with the property readers.
class ParticleEmitter : public Ogre::ParticleEmitter {
public:
    ParticleEmitter(Ogre::ParticleSystem* system, const std::string& type);

    bool hasProperty(const std::string& name) const { return mProperties.count(name) > 0; }
    std::string getString(const std::string& name, const std::string& fallback = "") const;
    Ogre::Vector3 getVector3(const std::string& name, const Ogre::Vector3& fallback = Ogre::Vector3::ZERO) const;
    // Emitter types that act on a property override this and call it to keep the text.
    virtual void setProperty(const std::string& name, const std::string& value) { mProperties[name] = value; }

protected:
    // Makes a text property settable from particle scripts.
    void declareProperty(const std::string& name, const std::string& description);

private:
    class PropertyCommand;
    std::map<std::string, std::string> mProperties;
};

// Factory base for the game's emitter types; OGRE asks it for every emitter of its type.
class ParticleEmitterFactory : public Ogre::ParticleEmitterFactory {
};

// Front of the kit: factories, templates and systems.
class ParticleSystemManager {
public:
    static ParticleSystemManager& getSingleton();

    // Keeps the factory for every emitter of its type in scripts compiled afterwards.
    // False when OGRE's particle manager does not exist yet.
    bool addEmitterFactory(ParticleEmitterFactory* factory);
    bool hasEmitterFactory(const std::string& type) const;
    bool hasTemplate(const std::string& templateName) const;
    Ogre::ParticleSystem* getTemplate(const std::string& templateName) const;
    void destroyAllParticleSystemTemplates();

    // Null with a log line when the template is unknown.
    Ogre::ParticleSystem* createParticleSystem(const std::string& name, const std::string& templateName,
                                               Ogre::SceneManager* sceneManager);
    void destroyParticleSystem(Ogre::ParticleSystem* system, Ogre::SceneManager* sceneManager);

    // Technique systems (TechniqueSystem.h), kept by the kit until destroyed. Technique 0 takes
    // the quota, material, default size and Point emitters (with their names) of the particle
    // template; null with a log line when the template is unknown or the name taken.
    TechniqueSystem* createTechniqueSystem(const std::string& name, const std::string& templateName,
                                           Ogre::SceneManager* sceneManager);
    void destroyTechniqueSystem(TechniqueSystem* system, Ogre::SceneManager* sceneManager);
    size_t getNumTechniqueSystems() const { return mSystems.size(); }
    std::unique_ptr<ParticleTechnique> createTechnique();
    // Built-in types ("Point", "Circle"; "Vortex", "Scale", "Colour", "LinearForce",
    // "TextureRotator"; renderer "Billboard") or those of a factory; null with a log line else.
    std::unique_ptr<TechniqueEmitter> createEmitter(const std::string& type);
    std::unique_ptr<TechniqueAffector> createAffector(const std::string& type);
    std::unique_ptr<ParticleRenderer> createRenderer(const std::string& type);
    // The latest factory of a type name wins; factories are not owned and must outlive their use.
    bool addEmitterFactory(TechniqueEmitterFactory* factory);
    bool addAffectorFactory(TechniqueAffectorFactory* factory);
    bool hasTechniqueEmitterFactory(const std::string& type) const { return mEmitterFactories.count(type) > 0; }
    bool hasAffectorFactory(const std::string& type) const { return mAffectorFactories.count(type) > 0; }

private:
    void CopyTemplate(ParticleTechnique& technique, const std::string& templateName);

    std::vector<std::unique_ptr<TechniqueSystem>> mSystems;
    std::map<std::string, TechniqueEmitterFactory*> mEmitterFactories;
    std::map<std::string, TechniqueAffectorFactory*> mAffectorFactories;
};

} // namespace ParticleKit
