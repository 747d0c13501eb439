/*
 * Changes particles step by step: turning them around a centre, scaling, colouring, accelerating
 * or rotating their texture. Vortex and texture rotation read their speed at the system's elapsed
 * time, whereas scale and colour follow the age of each particle. The vortex needs
 * _preProcessParticles to run before _affect, because the rotation for the step is computed there
 * and shared by all particles.
 */
#include "graphics/particlekit/TechniqueAffector.h"

#include <algorithm>
#include "graphics/particlekit/TechniqueSystem.h"

namespace ParticleKit {

Ogre::Vector3 TechniqueAffector::getDerivedPosition() const
{
    TechniqueSystem* system = mTechnique ? mTechnique->getParentSystem() : nullptr;
    return system ? system->getDerivedPosition() + mPosition : mPosition;
}

VortexAffector::VortexAffector() : TechniqueAffector("Vortex"), mRotationSpeed(new DynamicAttributeFixed(0.0f)) {}

float VortexAffector::speedNow(ParticleTechnique* technique) const
{
    TechniqueSystem* system = technique ? technique->getParentSystem() : nullptr;
    return DynamicAttributeHelper::calculate(mRotationSpeed.get(), system ? system->getTimeElapsedSinceStart() : 0.0f);
}

void VortexAffector::_preProcessParticles(ParticleTechnique* technique, float dt)
{
    // The speed is in radians per second: a speed of 2 with dt = 0.5 turns particles by 1 radian
    // in this step.
    mRotation.FromAngleAxis(Ogre::Radian(speedNow(technique) * dt), mRotationVector);
}

void VortexAffector::_affect(ParticleTechnique*, Particle* particle, float)
{
    if (particle->frozen)
        return;
    const Ogre::Vector3 centre = getDerivedPosition();
    // Rotates the offset from the centre, which keeps the particle's distance to it. The direction
    // is turned too, so that later movement follows the swirl.
    particle->position = centre + mRotation * (particle->position - centre);
    particle->direction = mRotation * particle->direction;
    if (particle->particleType == Particle::PT_VISUAL)
        particle->orientation = mRotation * particle->orientation;
}

// Scales from the original size and not the current one, so factors do not build up: width 10 with
// factor 0.5 stays 5 however often this runs. An axis without an attribute keeps its size.
void ScaleAffector::_affect(ParticleTechnique*, Particle* particle, float)
{
    const float age = particle->age();
    if (mScaleX)
        particle->width = particle->originalWidth * mScaleX->getValue(age);
    if (mScaleY)
        particle->height = particle->originalHeight * mScaleY->getValue(age);
    if (mScaleZ)
        particle->depth = particle->originalDepth * mScaleZ->getValue(age);
}

void ColourAffector::addColour(float timeFraction, const Ogre::ColourValue& colour)
{
    auto at = std::upper_bound(mColours.begin(), mColours.end(), timeFraction,
                               [](float t, const std::pair<float, Ogre::ColourValue>& c) { return t < c.first; });
    mColours.insert(at, {timeFraction, colour});
}

// Blends between the two neighbouring colours and holds the first or last colour outside their
// range. Without colours it returns white, which leaves a multiplied colour unchanged.
Ogre::ColourValue ColourAffector::colourAt(float t) const
{
    if (mColours.empty())
        return Ogre::ColourValue::White;
    if (t <= mColours.front().first)
        return mColours.front().second;
    for (size_t i = 1; i < mColours.size(); ++i) {
        const auto& a = mColours[i - 1];
        const auto& b = mColours[i];
        if (t <= b.first) {
            const float span = b.first - a.first;
            const float f = span > 0.0f ? (t - a.first) / span : 1.0f;
            return a.second + (b.second - a.second) * f;
        }
    }
    return mColours.back().second;
}

void ColourAffector::_affect(ParticleTechnique*, Particle* particle, float)
{
    const Ogre::ColourValue colour = colourAt(particle->timeFraction());
    particle->colour = mOperation == CAO_MULTIPLY ? particle->originalColour * colour : colour;
}

void LinearForceAffector::_affect(ParticleTechnique*, Particle* particle, float dt)
{
    // The force acts as an acceleration: (0, -10, 0) with dt = 0.1 lowers the y direction by 1.
    if (!particle->frozen)
        particle->direction += mForce * dt;
}

void TextureRotatorAffector::_affect(ParticleTechnique* technique, Particle* particle, float dt)
{
    TechniqueSystem* system = technique ? technique->getParentSystem() : nullptr;
    const float speed = DynamicAttributeHelper::calculate(mSpeed.get(), system ? system->getTimeElapsedSinceStart() : 0.0f);
    particle->zRotation += speed * dt;
}

} // namespace ParticleKit
