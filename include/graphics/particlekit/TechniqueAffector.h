#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/particlekit/DynamicAttribute.h"

// Affectors of the kit's technique systems: each changes every particle of its technique once
// per update.
namespace ParticleKit {

class ParticleTechnique;
struct Particle;

class TechniqueAffector {
public:
    explicit TechniqueAffector(const std::string& type) : mType(type) {}
    virtual ~TechniqueAffector() = default;
    TechniqueAffector(const TechniqueAffector&) = delete;
    TechniqueAffector& operator=(const TechniqueAffector&) = delete;

    const std::string& getAffectorType() const { return mType; }
    void setAffectorType(const std::string& type) { mType = type; }
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    const Ogre::Vector3& position() const { return mPosition; }
    void position(const Ogre::Vector3& position) { mPosition = position; }
    Ogre::Vector3 getDerivedPosition() const;
    ParticleTechnique* getParentTechnique() const { return mTechnique; }
    void _setParentTechnique(ParticleTechnique* technique) { mTechnique = technique; }

    // Once per update, before the particles.
    virtual void _preProcessParticles(ParticleTechnique* technique, float dt) {}
    virtual void _affect(ParticleTechnique* technique, Particle* particle, float dt) = 0;

protected:
    std::string mType;
    std::string mName;
    bool mEnabled = true;
    Ogre::Vector3 mPosition = Ogre::Vector3::ZERO;
    ParticleTechnique* mTechnique = nullptr;
};

// Turns particles around an axis through the affector.
class VortexAffector : public TechniqueAffector {
public:
    VortexAffector();
    const Ogre::Vector3& getRotationVector() const { return mRotationVector; }
    void setRotationVector(const Ogre::Vector3& axis) { mRotationVector = axis.normalisedCopy(); }
    // Radians per second; the affector owns the attribute.
    void setRotationSpeed(DynamicAttribute* speed) { mRotationSpeed.reset(speed); }
    DynamicAttribute* getRotationSpeed() const { return mRotationSpeed.get(); }
    const Ogre::Quaternion& getRotation() const { return mRotation; }
    void _preProcessParticles(ParticleTechnique* technique, float dt) override;
    void _affect(ParticleTechnique* technique, Particle* particle, float dt) override;

protected:
    float speedNow(ParticleTechnique* technique) const;

    Ogre::Vector3 mRotationVector = Ogre::Vector3::UNIT_Y;
    std::unique_ptr<DynamicAttribute> mRotationSpeed;
    Ogre::Quaternion mRotation = Ogre::Quaternion::IDENTITY;
};

// Sets the size from the emitted size times curves over the particle's age in seconds.
class ScaleAffector : public TechniqueAffector {
public:
    ScaleAffector() : TechniqueAffector("Scale") {}
    void setDynScaleX(DynamicAttribute* scale) { mScaleX.reset(scale); }
    void setDynScaleY(DynamicAttribute* scale) { mScaleY.reset(scale); }
    void setDynScaleZ(DynamicAttribute* scale) { mScaleZ.reset(scale); }
    void _affect(ParticleTechnique* technique, Particle* particle, float dt) override;

private:
    std::unique_ptr<DynamicAttribute> mScaleX, mScaleY, mScaleZ;
};

// Colours over the particle's life (0 emitted, 1 dead), multiplied with the emitted colour
// (operation 0) or put in its place (1).
class ColourAffector : public TechniqueAffector {
public:
    enum ColourOperation { CAO_MULTIPLY = 0, CAO_SET = 1 };
    ColourAffector() : TechniqueAffector("Colour") {}
    void addColour(float timeFraction, const Ogre::ColourValue& colour);
    void clearColourMap() { mColours.clear(); }
    void setColourOperation(ColourOperation operation) { mOperation = operation; }
    Ogre::ColourValue colourAt(float timeFraction) const;
    void _affect(ParticleTechnique* technique, Particle* particle, float dt) override;

private:
    std::vector<std::pair<float, Ogre::ColourValue>> mColours;
    ColourOperation mOperation = CAO_MULTIPLY;
};

// A constant acceleration.
class LinearForceAffector : public TechniqueAffector {
public:
    LinearForceAffector() : TechniqueAffector("LinearForce") {}
    void setForceVector(const Ogre::Vector3& force) { mForce = force; }
    const Ogre::Vector3& getForceVector() const { return mForce; }
    void _affect(ParticleTechnique* technique, Particle* particle, float dt) override;

private:
    Ogre::Vector3 mForce = Ogre::Vector3::ZERO;
};

// Turns the particle's picture on the screen.
class TextureRotatorAffector : public TechniqueAffector {
public:
    TextureRotatorAffector() : TechniqueAffector("TextureRotator") {}
    // Radians per second; the affector owns the attribute.
    void setRotationSpeed(DynamicAttribute* speed) { mSpeed.reset(speed); }
    void _affect(ParticleTechnique* technique, Particle* particle, float dt) override;

private:
    std::unique_ptr<DynamicAttribute> mSpeed;
};

// Makes the affectors of one type name for the kit.
class TechniqueAffectorFactory {
public:
    virtual ~TechniqueAffectorFactory() = default;
    virtual std::string getAffectorType() const = 0;
    virtual std::unique_ptr<TechniqueAffector> createAffector() = 0;
};

} // namespace ParticleKit
