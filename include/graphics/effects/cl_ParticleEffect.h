#pragma once
#include <string>
#include "graphics/effects/cl_BaseEffect.h"

namespace Ogre {
class ParticleSystem;
class SceneNode;
}

// A particle system of the particle scripts, attached to a scene node, started
// shortly after loading and switched, restarted, re-parented and tuned at run time.
class cl_ParticleEffect : public cl_BaseEffect {
public:
    explicit cl_ParticleEffect(const std::string& id);
    ~cl_ParticleEffect() override;

    void SetParameter(const std::string& name, const cl_Argument* value) override;
    void SetParameter(const std::string& name, float value) override;
    void Update(float dt) override;
    void LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager) override;
    void Unload() override;
    void OnSetActive(bool active) override;
    virtual void Restart();

    void SetParentNode(Ogre::SceneNode* node);
    void SetEmitterActive(const std::string& emitterName, bool active);
    void SetEmitterEmissionRate(const std::string& emitterName, float rate);

    Ogre::ParticleSystem* GetSystem() const { return m_System; }
    float GetStartDelay() const { return m_StartDelay; }

private:
    // Emitter parameters ("<emitter> emissionrate"): true with the emitter part when the
    // name ends with the suffix, in any letter case.
    static bool SplitEmitterParameter(const std::string& name, const char* suffix, std::string& emitter);
    void Start();
    void FastForward();

    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::ParticleSystem* m_System = nullptr;
    float m_StartDelay = 0.0f;
    // Set by "offset": how far the delayed start runs the system ahead, in steps.
    float m_FastForwardTime = 0.0f;
    float m_FastForwardStep = 1.0f;
};
