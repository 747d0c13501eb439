#include "graphics/cl_EntityEmitterFactory.h"

cl_EntityEmitter::cl_EntityEmitter(Ogre::ParticleSystem* system)
    : ParticleKit::ParticleEmitter(system, "Entity")
{
    declareProperty("entity_name", "Name of the entity whose surface emits.");
    declareProperty("entity_distribution", "How particles spread over the entity.");
    declareProperty("entity_scale", "Scale of the emitting surface.");
}

unsigned short cl_EntityEmitter::_getEmissionCount(Ogre::Real timeElapsed)
{
    return genConstantEmissionCount(timeElapsed);
}

void cl_EntityEmitter::_initParticle(Ogre::Particle* particle)
{
    Ogre::ParticleEmitter::_initParticle(particle);
    particle->mPosition = mPosition;
    genEmissionDirection(particle->mPosition, particle->mDirection);
    genEmissionVelocity(particle->mDirection);
    particle->mTimeToLive = particle->mTotalTimeToLive = genEmissionTTL();
    genEmissionColour(particle->mColour);
}

Ogre::ParticleEmitter* cl_EntityEmitterFactory::createEmitter(Ogre::ParticleSystem* system)
{
    Ogre::ParticleEmitter* emitter = new cl_EntityEmitter(system);
    mEmitters.push_back(emitter);
    return emitter;
}
