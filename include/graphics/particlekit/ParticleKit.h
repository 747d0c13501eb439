#pragma once
#include <map>
#include <string>
#include <OgreParticleEmitter.h>
#include <OgreParticleEmitterFactory.h>
#include <OgreParticleSystem.h>
#include <OgreVector.h>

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
};

} // namespace ParticleKit
