/*
 * Decides how many particles are born in a time step and gives each its starting state. A
 * technique asks for a count, then passes every new particle through position setup and after that
 * through emission setup, which fills in life, colour, size and velocity. Rate, lifetime, speed
 * and angle are read at the owning system's elapsed time. Without a technique or system that time
 * is 0 and the emitter's own position stands alone.
 */
#include "graphics/particlekit/TechniqueEmitter.h"

#include <cmath>
#include <OgreMath.h>
#include "graphics/particlekit/TechniqueSystem.h"

namespace ParticleKit {

TechniqueEmitter::TechniqueEmitter(const std::string& type)
    : mType(type),
      mEmissionRate(new DynamicAttributeFixed(10.0f)),
      mTimeToLive(new DynamicAttributeFixed(3.0f)),
      mVelocity(new DynamicAttributeFixed(0.0f)),
      mAngle(new DynamicAttributeFixed(0.0f))
{
}

void TechniqueEmitter::setEnabled(bool enabled)
{
    // A re-enabled emitter starts from a whole particle, not from what was left long ago.
    if (enabled && !mEnabled)
        mRemainder = 0.0f;
    mEnabled = enabled;
}

float TechniqueEmitter::systemTime() const
{
    TechniqueSystem* system = mTechnique ? mTechnique->getParentSystem() : nullptr;
    return system ? system->getTimeElapsedSinceStart() : 0.0f;
}

Ogre::Vector3 TechniqueEmitter::getDerivedPosition() const
{
    TechniqueSystem* system = mTechnique ? mTechnique->getParentSystem() : nullptr;
    return system ? system->getDerivedPosition() + mPosition : mPosition;
}

unsigned TechniqueEmitter::_calculateRequestedParticles(float dt)
{
    if (!mEnabled || dt <= 0.0f)
        return 0;
    const float rate = DynamicAttributeHelper::calculate(mEmissionRate.get(), systemTime());
    if (rate <= 0.0f)
        return 0;
    // The fraction of a particle carries over between calls, so slow rates still emit at short
    // steps. At rate 10 and dt 0.25 the sum is 2.5: two particles are returned and 0.5 stays, so
    // the next equal step reaches 3.0 and returns three.
    mRemainder += rate * dt;
    const float whole = std::floor(mRemainder);
    mRemainder -= whole;
    return whole > 0.0f ? unsigned(whole) : 0u;
}

void TechniqueEmitter::_initParticlePosition(Particle* particle)
{
    particle->position = getDerivedPosition();
    particle->originalPosition = particle->position;
}

void TechniqueEmitter::_initParticleForEmission(Particle* particle)
{
    const float now = systemTime();
    // A negative lifetime becomes 0. Such a particle is still born, and the ageing pass of the
    // next technique update removes it.
    const float life = std::max(0.0f, DynamicAttributeHelper::calculate(mTimeToLive.get(), now, 3.0f));
    particle->timeToLive = particle->totalTimeToLive = life;
    particle->colour = particle->originalColour = mColour;
    particle->frozen = false;
    particle->zRotation = 0.0f;
    particle->orientation = Ogre::Quaternion::IDENTITY;
    if (mAllDimensions) {
        const float size = mAllDimensions->getValue(now);
        particle->width = particle->height = particle->depth = size;
    } else if (mTechnique) {
        particle->width = mTechnique->getDefaultWidth();
        particle->height = mTechnique->getDefaultHeight();
        particle->depth = mTechnique->getDefaultDepth();
    }
    particle->originalWidth = particle->width;
    particle->originalHeight = particle->height;
    particle->originalDepth = particle->depth;

    // A direction within the angle around the emitter's direction.
    Ogre::Vector3 direction = mDirection;
    const float angle = Ogre::Math::DegreesToRadians(DynamicAttributeHelper::calculate(mAngle.get(), now));
    if (angle > 0.0f) {
        // Spinning the perpendicular axis by a random turn keeps the tilt from always going to the
        // same side. A second random number then scales the tilt itself.
        const Ogre::Quaternion spin(Ogre::Radian(unitRandom() * Ogre::Math::TWO_PI), mDirection);
        const Ogre::Vector3 axis = spin * mDirection.perpendicular();
        direction = Ogre::Quaternion(Ogre::Radian(unitRandom() * angle), axis) * mDirection;
    }
    particle->direction = direction * DynamicAttributeHelper::calculate(mVelocity.get(), now);
}

void CircleEmitter::_initParticlePosition(Particle* particle)
{
    const float a = unitRandom() * Ogre::Math::TWO_PI;
    mX = std::cos(a);
    mZ = std::sin(a);
    // The circle lies in the emitter's local XZ plane: a = 0 gives (mRadius, 0, 0) before
    // mOrientation turns it. The system's scale stretches this offset but not mPosition.
    Ogre::Vector3 offset = mOrientation * Ogre::Vector3(mX * mRadius, 0.0f, mZ * mRadius);
    TechniqueSystem* system = mTechnique ? mTechnique->getParentSystem() : nullptr;
    if (system)
        offset *= system->getScale();
    particle->position = getDerivedPosition() + offset;
    particle->originalPosition = particle->position;
}

} // namespace ParticleKit
