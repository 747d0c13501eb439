/*
 * Places new particles in a disc around the emitter, then swirls them around a centre while their
 * opacity rises and falls with age. The emitter sets a particle's start once; the affector moves
 * it again on each call of _affect, using Weight for the turning speed and Alpha for the fade. The
 * two factories create these objects and tag them with their type names.
 */
#include "minigames/cl_MixtureParticles.h"

#include <algorithm>
#include <cmath>
#include <OgreMath.h>
#include "common/CommonIncludes.h"
#include "graphics/particlekit/TechniqueSystem.h"

// Equals radius * (1 - unit * unit), so even random input crowds towards the rim: with radius 10,
// unit 0.5 gives 7.5, and half of the particles start beyond that.
float cl_FilledCircleEmitter::Distance(float radius, float unit)
{
    const float s = unit * std::sqrt(std::max(radius, 0.0f));
    return radius - s * s;
}

void cl_FilledCircleEmitter::_initParticlePosition(ParticleKit::Particle* particle)
{
    const float a = ParticleKit::unitRandom() * Ogre::Math::TWO_PI;
    const float d = Distance(mRadius, ParticleKit::unitRandom());
    mX = std::cos(a);
    mZ = std::sin(a);
    Ogre::Vector3 offset = mOrientation * Ogre::Vector3(d * mX, 0.0f, d * mZ);
    ParticleKit::TechniqueSystem* system = mTechnique ? mTechnique->getParentSystem() : nullptr;
    if (system)
        offset *= system->getScale();
    particle->position = getDerivedPosition() + offset;
    particle->originalPosition = particle->position;
    particle->direction = Ogre::Vector3(mX, mZ, 0.0f);
}

float cl_LiquidAffector::Weight(float relativeMainRadius, float mainRadius, float distance)
{
    return std::max(0.0f, 1.0f - std::fabs(relativeMainRadius - distance / mainRadius));
}

float cl_LiquidAffector::Alpha(float lifeGone)
{
    float e = 2.0f * EaseInEaseOut(lifeGone);
    if (e > 1.0f)
        e = 2.0f - e;
    return 0.5f * e;
}

void cl_LiquidAffector::_affect(ParticleKit::ParticleTechnique* technique, ParticleKit::Particle* particle, float dt)
{
    if (particle->frozen)
        return;
    const Ogre::Vector3 centre = getDerivedPosition();
    Ogre::Vector3 rel = particle->position - centre;
    const float dist = rel.length();
    const float w = Weight(m_RelativeMainRadius, m_MainRadius, dist);
    const float v = speedNow(technique);
    // Squaring the weight narrows the fast ring: at weight 0.5 a particle turns at a quarter of
    // the speed.
    mRotation.FromAngleAxis(Ogre::Radian(w * w * v * dt), mRotationVector);
    if (dist > 0.0f) {
        // Normalising a zero vector would leave it zero anyway; skip the work.
        rel += rel / dist * dist * 0.08f * dt;
        const float length = rel.length();
        // The outward drift of 8 percent per second stops here, at the main radius.
        if (length > m_MainRadius)
            rel *= m_MainRadius / length;
    }
    particle->position = centre + mRotation * rel;
    particle->direction = Ogre::Vector3::ZERO;
    if (particle->particleType == ParticleKit::Particle::PT_VISUAL) {
        particle->orientation = mRotation * particle->orientation;
        const float life = particle->totalTimeToLive;
        const float gone = life > 0.0f ? (life - particle->timeToLive) / life : 1.0f;
        particle->colour.a = Alpha(gone);
    }
}

std::unique_ptr<ParticleKit::TechniqueEmitter> cl_FilledCircleEmitterFactory::createEmitter()
{
    auto emitter = std::make_unique<cl_FilledCircleEmitter>();
    emitter->setEmitterType("FilledCircle");
    return emitter;
}

std::unique_ptr<ParticleKit::TechniqueAffector> cl_LiquidAffectorFactory::createAffector()
{
    auto affector = std::make_unique<cl_LiquidAffector>();
    affector->setAffectorType("Liquid");
    return affector;
}
