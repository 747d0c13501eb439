#pragma once
#include <memory>
#include <string>
#include "graphics/particlekit/TechniqueAffector.h"
#include "graphics/particlekit/TechniqueEmitter.h"

// The liquid's own particle types, made by the kit through their factories.

// Emits over the whole disc of its circle, crowding towards the rim.
class cl_FilledCircleEmitter : public ParticleKit::CircleEmitter {
public:
    void _initParticlePosition(ParticleKit::Particle* particle) override;
    // Distance from the centre for two uniform draws in [0, 1]: r - (u * sqrt(r))^2.
    static float Distance(float radius, float unit);
};

// A vortex whose swirl is strongest on a ring at the stirring radius; it drifts the particles
// slowly outwards and fades them in and out over their life.
class cl_LiquidAffector : public ParticleKit::VortexAffector {
public:
    void _affect(ParticleKit::ParticleTechnique* technique, ParticleKit::Particle* particle, float dt) override;
    void setRelativeMainRadius(float radius) { m_RelativeMainRadius = radius; }
    float getRelativeMainRadius() const { return m_RelativeMainRadius; }
    float getMainRadius() const { return m_MainRadius; }
    // Swirl weight at a distance from the centre: 1 on the ring, 0 one main radius away.
    static float Weight(float relativeMainRadius, float mainRadius, float distance);
    // Alpha over the share of life gone: up to 0.5 at mid-life, 0 at both ends.
    static float Alpha(float lifeGone);

private:
    float m_RelativeMainRadius = 0.0f;
    float m_MainRadius = 100.0f;
};

class cl_FilledCircleEmitterFactory : public ParticleKit::TechniqueEmitterFactory {
public:
    std::string getEmitterType() const override { return "FilledCircle"; }
    std::unique_ptr<ParticleKit::TechniqueEmitter> createEmitter() override;
};

class cl_LiquidAffectorFactory : public ParticleKit::TechniqueAffectorFactory {
public:
    std::string getAffectorType() const override { return "Liquid"; }
    std::unique_ptr<ParticleKit::TechniqueAffector> createAffector() override;
};
