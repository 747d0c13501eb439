#pragma once
#include <memory>
#include <string>
#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/particlekit/DynamicAttribute.h"

// Particles and emitters of the kit's technique systems (see TechniqueSystem.h).
namespace ParticleKit {

class ParticleTechnique;

struct Particle {
    enum ParticleType { PT_VISUAL, PT_SYSTEM };

    // Age as a share of the whole life: 0 when emitted, 1 when it dies.
    float timeFraction() const { return totalTimeToLive > 0.0f ? (totalTimeToLive - timeToLive) / totalTimeToLive : 1.0f; }
    float age() const { return totalTimeToLive - timeToLive; }

    ParticleType particleType = PT_VISUAL;
    bool frozen = false;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Vector3 originalPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 direction = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    // Turn of the picture on the screen, radians.
    float zRotation = 0.0f;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    Ogre::ColourValue originalColour = Ogre::ColourValue::White;
    float timeToLive = 0.0f;
    float totalTimeToLive = 0.0f;
    float width = 0.0f, height = 0.0f, depth = 0.0f;
    float originalWidth = 0.0f, originalHeight = 0.0f, originalDepth = 0.0f;
};

// Emits the particles of one technique; its position is relative to the system.
class TechniqueEmitter {
public:
    explicit TechniqueEmitter(const std::string& type);
    virtual ~TechniqueEmitter() = default;
    TechniqueEmitter(const TechniqueEmitter&) = delete;
    TechniqueEmitter& operator=(const TechniqueEmitter&) = delete;

    const std::string& getEmitterType() const { return mType; }
    void setEmitterType(const std::string& type) { mType = type; }
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled);
    const Ogre::Vector3& position() const { return mPosition; }
    void position(const Ogre::Vector3& position) { mPosition = position; }
    Ogre::Vector3 getDerivedPosition() const;
    const Ogre::Quaternion& getOrientation() const { return mOrientation; }
    void setOrientation(const Ogre::Quaternion& orientation) { mOrientation = orientation; }
    const Ogre::Vector3& getParticleDirection() const { return mDirection; }
    void setParticleDirection(const Ogre::Vector3& direction) { mDirection = direction.normalisedCopy(); }
    const Ogre::ColourValue& getParticleColour() const { return mColour; }
    void setParticleColour(const Ogre::ColourValue& colour) { mColour = colour; }

    // The emitter owns its attributes; a new one replaces the old one.
    void setDynEmissionRate(DynamicAttribute* attribute) { mEmissionRate.reset(attribute); }
    DynamicAttribute* getDynEmissionRate() const { return mEmissionRate.get(); }
    void setDynTotalTimeToLive(DynamicAttribute* attribute) { mTimeToLive.reset(attribute); }
    DynamicAttribute* getDynTotalTimeToLive() const { return mTimeToLive.get(); }
    void setDynVelocity(DynamicAttribute* attribute) { mVelocity.reset(attribute); }
    DynamicAttribute* getDynVelocity() const { return mVelocity.get(); }
    // Degrees around the particle direction.
    void setDynAngle(DynamicAttribute* attribute) { mAngle.reset(attribute); }
    // Width, height and depth at once; without it particles take the technique's defaults.
    void setDynParticleAllDimensions(DynamicAttribute* attribute) { mAllDimensions.reset(attribute); }

    ParticleTechnique* getParentTechnique() const { return mTechnique; }
    void _setParentTechnique(ParticleTechnique* technique) { mTechnique = technique; }

    // Whole particles due after dt seconds at the emission rate; the fraction carries over.
    unsigned _calculateRequestedParticles(float dt);
    virtual void _initParticlePosition(Particle* particle);
    // Life, colour, size and speed of a new particle.
    virtual void _initParticleForEmission(Particle* particle);

protected:
    float systemTime() const;

    std::string mType;
    std::string mName;
    bool mEnabled = true;
    Ogre::Vector3 mPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion mOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 mDirection = Ogre::Vector3::UNIT_Y;
    Ogre::ColourValue mColour = Ogre::ColourValue::White;
    std::unique_ptr<DynamicAttribute> mEmissionRate;
    std::unique_ptr<DynamicAttribute> mTimeToLive;
    std::unique_ptr<DynamicAttribute> mVelocity;
    std::unique_ptr<DynamicAttribute> mAngle;
    std::unique_ptr<DynamicAttribute> mAllDimensions;
    float mRemainder = 0.0f;
    ParticleTechnique* mTechnique = nullptr;
};

// Emits at its own position.
class PointEmitter : public TechniqueEmitter {
public:
    PointEmitter() : TechniqueEmitter("Point") {}
};

// Emits on the rim of a circle in the emitter's x-z plane.
class CircleEmitter : public TechniqueEmitter {
public:
    CircleEmitter() : TechniqueEmitter("Circle") {}
    float getRadius() const { return mRadius; }
    void setRadius(float radius) { mRadius = radius; }
    void _initParticlePosition(Particle* particle) override;

protected:
    float mRadius = 100.0f;
    // The last point chosen on the unit circle.
    float mX = 0.0f;
    float mZ = 0.0f;
};

// Makes the emitters of one type name for the kit.
class TechniqueEmitterFactory {
public:
    virtual ~TechniqueEmitterFactory() = default;
    virtual std::string getEmitterType() const = 0;
    virtual std::unique_ptr<TechniqueEmitter> createEmitter() = 0;
};

} // namespace ParticleKit
