#pragma once
#include "graphics/particlekit/ParticleKit.h"

// Emits particles from an entity's surface; the script properties name the
// entity, how particles spread over it and the scale.
class cl_EntityEmitter : public ParticleKit::ParticleEmitter {
public:
    explicit cl_EntityEmitter(Ogre::ParticleSystem* system);

    unsigned short _getEmissionCount(Ogre::Real timeElapsed) override;
    void _initParticle(Ogre::Particle* particle) override;
};

// The factory of the emitter type "Entity".
class cl_EntityEmitterFactory : public ParticleKit::ParticleEmitterFactory {
public:
    Ogre::String getName() const override { return "Entity"; }
    Ogre::ParticleEmitter* createEmitter(Ogre::ParticleSystem* system) override;
};
