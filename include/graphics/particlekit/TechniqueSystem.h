#pragma once
#include <memory>
#include <string>
#include <vector>
#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/particlekit/TechniqueAffector.h"
#include "graphics/particlekit/TechniqueEmitter.h"

namespace Ogre {
class BillboardSet;
class SceneManager;
class SceneNode;
}

// Technique systems: the kit's own particle systems for effects that the game steers in code.
// A system holds techniques addressed by index; each technique has its emitters, affectors,
// quota and one renderer. Particles live in world space. The owner advances a system with
// update, so it runs on the game clock.
namespace ParticleKit {

class TechniqueSystem;

class ParticleRenderer {
public:
    explicit ParticleRenderer(const std::string& type) : mType(type) {}
    virtual ~ParticleRenderer() = default;
    const std::string& getRendererType() const { return mType; }
    // Builds what shows the particles; nothing without a scene manager (pure runs).
    virtual void _prepare(Ogre::SceneManager* sceneManager, Ogre::SceneNode* node, const std::string& name,
                          const std::string& material, size_t quota) {}
    virtual void _unprepare(Ogre::SceneManager* sceneManager) {}
    virtual void _updateRenderQueue(const std::vector<Particle>& particles) {}

private:
    std::string mType;
};

// Camera-facing quads through an OGRE billboard set.
class BillboardRenderer : public ParticleRenderer {
public:
    BillboardRenderer() : ParticleRenderer("Billboard") {}
    ~BillboardRenderer() override;
    void _prepare(Ogre::SceneManager* sceneManager, Ogre::SceneNode* node, const std::string& name,
                  const std::string& material, size_t quota) override;
    void _unprepare(Ogre::SceneManager* sceneManager) override;
    void _updateRenderQueue(const std::vector<Particle>& particles) override;
    Ogre::BillboardSet* getBillboardSet() const { return mSet; }

private:
    Ogre::BillboardSet* mSet = nullptr;
};

class ParticleTechnique {
public:
    static constexpr size_t kDefaultQuota = 100;

    ParticleTechnique() = default;
    ~ParticleTechnique();
    ParticleTechnique(const ParticleTechnique&) = delete;
    ParticleTechnique& operator=(const ParticleTechnique&) = delete;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    const std::string& getMaterialName() const { return mMaterial; }
    void setMaterialName(const std::string& material);
    size_t getVisualParticleQuota() const { return mQuota; }
    void setVisualParticleQuota(size_t quota) { mQuota = quota; }
    void setDefaultWidth(float width) { mDefaultWidth = width; }
    void setDefaultHeight(float height) { mDefaultHeight = height; }
    void setDefaultDepth(float depth) { mDefaultDepth = depth; }
    float getDefaultWidth() const { return mDefaultWidth; }
    float getDefaultHeight() const { return mDefaultHeight; }
    float getDefaultDepth() const { return mDefaultDepth; }

    void setRenderer(std::unique_ptr<ParticleRenderer> renderer);
    ParticleRenderer* getRenderer() const { return mRenderer.get(); }

    TechniqueEmitter* addEmitter(std::unique_ptr<TechniqueEmitter> emitter);
    size_t getNumEmitters() const { return mEmitters.size(); }
    TechniqueEmitter* getEmitter(size_t index) const;
    TechniqueEmitter* getEmitter(const std::string& name) const;
    TechniqueAffector* addAffector(std::unique_ptr<TechniqueAffector> affector);
    size_t getNumAffectors() const { return mAffectors.size(); }
    TechniqueAffector* getAffector(size_t index) const;
    TechniqueAffector* getAffector(const std::string& name) const;

    TechniqueSystem* getParentSystem() const { return mSystem; }
    void _setParentSystem(TechniqueSystem* system) { mSystem = system; }

    // Ages, emits, affects and moves the particles, then hands them to the renderer.
    void _update(float dt);
    size_t getNumberOfParticles() const { return mParticles.size(); }
    std::vector<Particle>& _getParticles() { return mParticles; }
    // Builds or drops the renderer's scene objects (the system calls these).
    void _prepare(Ogre::SceneManager* sceneManager, Ogre::SceneNode* node, const std::string& name);
    void _unprepare(Ogre::SceneManager* sceneManager);

private:
    void emit(TechniqueEmitter* emitter, unsigned count);

    std::string mName;
    bool mEnabled = true;
    std::string mMaterial = "BaseWhite";
    size_t mQuota = kDefaultQuota;
    float mDefaultWidth = 10.0f;
    float mDefaultHeight = 10.0f;
    float mDefaultDepth = 10.0f;
    std::unique_ptr<ParticleRenderer> mRenderer;
    std::vector<std::unique_ptr<TechniqueEmitter>> mEmitters;
    std::vector<std::unique_ptr<TechniqueAffector>> mAffectors;
    std::vector<Particle> mParticles;
    TechniqueSystem* mSystem = nullptr;
    Ogre::SceneManager* mPreparedIn = nullptr;
};

class TechniqueSystem {
public:
    // Without a scene manager the system runs without showing anything.
    TechniqueSystem(const std::string& name, Ogre::SceneManager* sceneManager);
    ~TechniqueSystem();
    TechniqueSystem(const TechniqueSystem&) = delete;
    TechniqueSystem& operator=(const TechniqueSystem&) = delete;

    const std::string& getName() const { return mName; }
    Ogre::SceneManager* getSceneManager() const { return mSceneManager; }

    ParticleTechnique* addTechnique(std::unique_ptr<ParticleTechnique> technique);
    size_t getNumTechniques() const { return mTechniques.size(); }
    // Null when out of range.
    ParticleTechnique* getTechnique(size_t index) const;

    // Particles and pictures follow the node; one node at a time.
    void attachToNode(Ogre::SceneNode* node);
    void detachFromNode();
    Ogre::SceneNode* getParentNode() const { return mNode; }
    // The node's world position, else the position set here.
    Ogre::Vector3 getDerivedPosition() const;
    void setPosition(const Ogre::Vector3& position) { mPosition = position; }
    const Ogre::Vector3& getScale() const { return mScale; }
    void setScale(const Ogre::Vector3& scale) { mScale = scale; }

    void start();
    void stop();
    bool isRunning() const { return mRunning; }
    float getTimeElapsedSinceStart() const { return mTime; }
    // Advances every enabled technique while the system runs.
    void update(float dt);
    size_t getNumberOfParticles() const;

private:
    std::string mName;
    Ogre::SceneManager* mSceneManager;
    Ogre::SceneNode* mNode = nullptr;
    Ogre::Vector3 mPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 mScale = Ogre::Vector3::UNIT_SCALE;
    std::vector<std::unique_ptr<ParticleTechnique>> mTechniques;
    bool mRunning = false;
    float mTime = 0.0f;
};

} // namespace ParticleKit
