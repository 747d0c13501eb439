#pragma once
#include <OgreColourValue.h>
#include <OgreMath.h>
#include <OgreVector.h>

namespace Ogre {
class SceneManager;
class SceneNode;
}
namespace ParticleKit {
class TechniqueSystem;
class TechniqueEmitter;
class CircleEmitter;
class DynamicAttributeFixed;
}
class cl_LiquidAffector;

// The cauldron's liquid: one particle system with five techniques (0 surface, 1 bubbles,
// 2 circle waves, 3 ripples under the stirrer, 4 pour smoke), steered by a target colour, a
// swirl speed that stirring raises and friction lowers, a stirring radius and a boiling strength.
class cl_Mixture {
public:
    static constexpr const char* kSystemName = "suppe";
    static constexpr const char* kTemplate = "alchemy";

    // Registers the liquid's particle types with the kit (once per program).
    cl_Mixture();
    virtual ~cl_Mixture();
    cl_Mixture(const cl_Mixture&) = delete;
    cl_Mixture& operator=(const cl_Mixture&) = delete;

    // False with a log line when the kit cannot make the system (no template "alchemy"); the
    // liquid then still counts its colour, speed and angle, unseen.
    bool Init(Ogre::SceneManager* sceneManager, Ogre::SceneNode* node);
    void DeInit(Ogre::SceneManager* sceneManager);
    // One step of the liquid; also advances the particle system.
    virtual void Update(float dt);

    void SetColor(const Ogre::ColourValue& colour) { m_TargetColour = colour; }
    Ogre::ColourValue GetCurrentColor() const { return m_CurrentColour; }
    void AddVortexSpeed(float delta);
    float GetVortexSpeed() const { return m_VortexSpeed; }
    void SetMainRadius(float radius) { m_MainRadius = radius; }
    void SetCurrentAngle(const Ogre::Radian& angle) { m_CurrentAngle = angle.valueRadians(); }
    Ogre::Radian GetCurrentAngle() const { return Ogre::Radian(m_CurrentAngle); }
    Ogre::Radian GetCummulativeAngle() const { return m_CumulativeAngle; }
    // Bubbles per second.
    void SetBoilingStrength(int bubbles);
    // Smoke and a circle wave at a world position for a while (not with quality "low").
    void PourColor(const Ogre::ColourValue& colour, float duration, const Ogre::Vector3& position);
    void StirrerEntered();
    void StirrerLeaved();
    void SetStirrerPosition(const Ogre::Vector3& position);

    ParticleKit::TechniqueSystem* GetSystem() const { return m_System; }
    float GetSmoothedRadius() const { return m_SmoothedRadius; }
    float GetStirStrength() const { return m_StirStrength; }
    float GetPourTimer() const { return m_PourTimer; }
    bool IsStirrerInside() const { return m_StirrerInside; }
    ParticleKit::TechniqueEmitter* GetStirrerEmitter() const;
    ParticleKit::TechniqueEmitter* GetSmokeEmitter() const;
    ParticleKit::TechniqueEmitter* GetWaveEmitter() const;
    ParticleKit::TechniqueEmitter* GetBubbleEmitter() const;
    ParticleKit::TechniqueEmitter* GetParticleEmitter() const;

private:
    static bool LowQuality();

    Ogre::ColourValue m_TargetColour = Ogre::ColourValue(1, 1, 1, 1);
    Ogre::ColourValue m_CurrentColour = Ogre::ColourValue(1, 1, 1, 1);
    float m_CurrentAngle = 0.0f;
    Ogre::Radian m_CumulativeAngle{0.0f};
    float m_SmoothedRadius = 0.0f;
    float m_MainRadius = 0.0f;
    ParticleKit::TechniqueSystem* m_System = nullptr;
    ParticleKit::DynamicAttributeFixed* m_BaseSpeed = nullptr;
    ParticleKit::DynamicAttributeFixed* m_BubbleSpeed = nullptr;
    float m_VortexSpeed = 0.0f;
    float m_PourTimer = 0.0f;
    bool m_StirrerInside = false;
    ParticleKit::CircleEmitter* m_ParticleEmitter = nullptr;
    ParticleKit::CircleEmitter* m_BubbleEmitter = nullptr;
    ParticleKit::CircleEmitter* m_SmokeEmitter = nullptr;
    ParticleKit::TechniqueEmitter* m_WaveEmitter = nullptr;
    ParticleKit::CircleEmitter* m_StirrerEmitter = nullptr;
    Ogre::Vector3 m_PreviousStirrerPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_StirrerMovement = Ogre::Vector3::ZERO;
    float m_StirStrength = 0.0f;
    cl_LiquidAffector* m_BaseVortex = nullptr;
    cl_LiquidAffector* m_BubbleVortex = nullptr;
};
