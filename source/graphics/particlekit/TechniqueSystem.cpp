/*
 * Runs particle effects: a system owns techniques, a technique owns its live particles, emitters,
 * affectors and renderer, and the billboard renderer shows the particles as an Ogre billboard set.
 * An update passes from the running system to its enabled techniques, which age, emit, affect and
 * move particles and then rebuild the billboards. Scene objects are made when the system is
 * attached to a node and given back when it is detached or destroyed, so the scene manager must
 * outlive the system.
 */
#include "graphics/particlekit/TechniqueSystem.h"

#include <algorithm>
#include <Ogre.h>
#include <OgreBillboardSet.h>
#include "common/Logger.h"

namespace ParticleKit {

namespace {

// OGRE throws for an unknown material; the particles then show in plain white.
void SetMaterial(Ogre::BillboardSet* set, const std::string& material)
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (materials && materials->getByName(material, Ogre::RGN_AUTODETECT)) {
        set->setMaterialName(material, Ogre::RGN_AUTODETECT);
        return;
    }
    LOG_WARNING("Particle material '%s' does not exist; the particles show in white", material.c_str());
    set->setMaterialName("BaseWhite", Ogre::RGN_AUTODETECT);
}

} // namespace

BillboardRenderer::~BillboardRenderer()
{
    if (mSet)
        LOG_ERROR("A billboard renderer ends while its billboards are still in the scene");
}

void BillboardRenderer::_prepare(Ogre::SceneManager* sceneManager, Ogre::SceneNode* node, const std::string& name,
                                 const std::string& material, size_t quota)
{
    if (!sceneManager)
        return;
    if (!mSet) {
        mSet = sceneManager->createBillboardSet(name, static_cast<unsigned>(std::max<size_t>(quota, 1)));
        // With autoextend off, createBillboard returns null once the pool is used up, and that
        // ends the loop in _updateRenderQueue. The pool holds at least one billboard, even for a
        // quota of 0.
        mSet->setAutoextend(false);
        // Particle positions already include the node's position, so the set must not apply the
        // node's transform a second time.
        mSet->setBillboardsInWorldSpace(true);
        mSet->setBillboardRotationType(Ogre::BBR_VERTEX);
    }
    SetMaterial(mSet, material);
    // Ogre refuses to attach an object that already hangs on a node. Detaching first lets an
    // existing set move to another node when _prepare is called again.
    if (mSet->isAttached())
        mSet->detachFromParent();
    if (node)
        node->attachObject(mSet);
}

void BillboardRenderer::_unprepare(Ogre::SceneManager* sceneManager)
{
    if (mSet && sceneManager)
        sceneManager->destroyBillboardSet(mSet);
    mSet = nullptr;
}

void BillboardRenderer::_updateRenderQueue(const std::vector<Particle>& particles)
{
    if (!mSet)
        return;
    // The set is rebuilt from the whole list each time, so an empty list leaves nothing to draw.
    // stop() relies on this.
    mSet->clear();
    for (const Particle& p : particles) {
        Ogre::Billboard* board = mSet->createBillboard(p.position, p.colour);
        if (!board)
            break;
        board->setDimensions(p.width, p.height);
        board->setRotation(Ogre::Radian(p.zRotation) + p.orientation.getYaw());
    }
    // Billboards in world space: the bounds must be brought back into the node's space, or
    // the camera culls the set once the particles have moved.
    mSet->_updateBounds();
}

ParticleTechnique::~ParticleTechnique()
{
    // The system drops the scene objects before it ends; this is the fallback for a technique
    // that never joined a system.
    if (mPreparedIn)
        _unprepare(mPreparedIn);
}

void ParticleTechnique::setMaterialName(const std::string& material)
{
    mMaterial = material;
    // Before preparation just the name is stored, and _prepare applies it later. A set that
    // already exists is switched at once.
    if (auto* billboards = dynamic_cast<BillboardRenderer*>(mRenderer.get()))
        if (billboards->getBillboardSet())
            SetMaterial(billboards->getBillboardSet(), material);
}

void ParticleTechnique::setRenderer(std::unique_ptr<ParticleRenderer> renderer)
{
    // The assignment below destroys the old renderer, so it must give its scene object back first.
    if (mRenderer && mPreparedIn)
        mRenderer->_unprepare(mPreparedIn);
    mRenderer = std::move(renderer);
}

TechniqueEmitter* ParticleTechnique::addEmitter(std::unique_ptr<TechniqueEmitter> emitter)
{
    if (!emitter)
        return nullptr;
    emitter->_setParentTechnique(this);
    mEmitters.push_back(std::move(emitter));
    return mEmitters.back().get();
}

TechniqueEmitter* ParticleTechnique::getEmitter(size_t index) const
{
    return index < mEmitters.size() ? mEmitters[index].get() : nullptr;
}

TechniqueEmitter* ParticleTechnique::getEmitter(const std::string& name) const
{
    for (const auto& emitter : mEmitters)
        if (emitter->getName() == name)
            return emitter.get();
    return nullptr;
}

TechniqueAffector* ParticleTechnique::addAffector(std::unique_ptr<TechniqueAffector> affector)
{
    if (!affector)
        return nullptr;
    affector->_setParentTechnique(this);
    mAffectors.push_back(std::move(affector));
    return mAffectors.back().get();
}

TechniqueAffector* ParticleTechnique::getAffector(size_t index) const
{
    return index < mAffectors.size() ? mAffectors[index].get() : nullptr;
}

TechniqueAffector* ParticleTechnique::getAffector(const std::string& name) const
{
    for (const auto& affector : mAffectors)
        if (affector->getName() == name)
            return affector.get();
    return nullptr;
}

void ParticleTechnique::emit(TechniqueEmitter* emitter, unsigned count)
{
    // With mQuota 100 and 98 particles alive, a count of 5 adds two.
    for (unsigned i = 0; i < count && mParticles.size() < mQuota; ++i) {
        mParticles.emplace_back();
        // The next emplace_back may move the vector's storage, so this reference and the pointers
        // made from it hold for one pass of the loop.
        Particle& p = mParticles.back();
        emitter->_initParticlePosition(&p);
        emitter->_initParticleForEmission(&p);
    }
}

void ParticleTechnique::_update(float dt)
{
    if (dt < 0.0f)
        dt = 0.0f;
    // Age first: a particle lives exactly its time to live.
    for (Particle& p : mParticles)
        p.timeToLive -= dt;
    // Expired particles go before emission, which frees their room under the quota for particles
    // born in this same step.
    mParticles.erase(std::remove_if(mParticles.begin(), mParticles.end(),
                                    [](const Particle& p) { return p.timeToLive <= 0.0f; }),
                     mParticles.end());
    for (const auto& emitter : mEmitters) {
        // The quota caps what is alive; the emitter's count beyond it is dropped, not saved up.
        const unsigned count = emitter->_calculateRequestedParticles(dt);
        if (count)
            emit(emitter.get(), count);
    }
    for (const auto& affector : mAffectors) {
        if (!affector->isEnabled())
            continue;
        affector->_preProcessParticles(this, dt);
        for (Particle& p : mParticles)
            affector->_affect(this, &p, dt);
    }
    // Particles born in this step already move by the full dt, though they first age in the next
    // update. Frozen ones keep their place but still age and still pass through the affectors.
    for (Particle& p : mParticles)
        if (!p.frozen)
            p.position += p.direction * dt;
    if (mRenderer)
        mRenderer->_updateRenderQueue(mParticles);
}

void ParticleTechnique::_prepare(Ogre::SceneManager* sceneManager, Ogre::SceneNode* node, const std::string& name)
{
    if (!mRenderer || !sceneManager)
        return;
    mRenderer->_prepare(sceneManager, node, name, mMaterial, mQuota);
    // Kept because setRenderer and the destructor must undo the preparation without being handed a
    // scene manager.
    mPreparedIn = sceneManager;
}

void ParticleTechnique::_unprepare(Ogre::SceneManager* sceneManager)
{
    if (mRenderer)
        mRenderer->_unprepare(sceneManager);
    mPreparedIn = nullptr;
}

TechniqueSystem::TechniqueSystem(const std::string& name, Ogre::SceneManager* sceneManager)
    : mName(name), mSceneManager(sceneManager)
{
}

TechniqueSystem::~TechniqueSystem()
{
    // This also clears mPreparedIn in each technique, so the technique destructors that run
    // afterwards have nothing left to undo.
    for (auto& technique : mTechniques)
        technique->_unprepare(mSceneManager);
}

ParticleTechnique* TechniqueSystem::addTechnique(std::unique_ptr<ParticleTechnique> technique)
{
    if (!technique)
        return nullptr;
    technique->_setParentSystem(this);
    mTechniques.push_back(std::move(technique));
    ParticleTechnique* added = mTechniques.back().get();
    // A technique that joins late is prepared at once, under the name attachToNode would give it:
    // the third technique of a system named "fire" becomes "fire/2". The index keeps the names
    // within one system distinct, as Ogre demands of its scene objects.
    if (mNode)
        added->_prepare(mSceneManager, mNode, mName + "/" + std::to_string(mTechniques.size() - 1));
    return added;
}

ParticleTechnique* TechniqueSystem::getTechnique(size_t index) const
{
    return index < mTechniques.size() ? mTechniques[index].get() : nullptr;
}

void TechniqueSystem::attachToNode(Ogre::SceneNode* node)
{
    mNode = node;
    for (size_t i = 0; i < mTechniques.size(); ++i)
        mTechniques[i]->_prepare(mSceneManager, mNode, mName + "/" + std::to_string(i));
}

void TechniqueSystem::detachFromNode()
{
    for (auto& technique : mTechniques)
        technique->_unprepare(mSceneManager);
    mNode = nullptr;
}

Ogre::Vector3 TechniqueSystem::getDerivedPosition() const
{
    return mNode ? mNode->_getDerivedPosition() : mPosition;
}

void TechniqueSystem::start()
{
    // Restarts the clock that the emitters read, but leaves particles that are still alive in
    // place.
    mRunning = true;
    mTime = 0.0f;
}

void TechniqueSystem::stop()
{
    mRunning = false;
    for (auto& technique : mTechniques) {
        // Once stopped, update() returns early and would leave the last billboards on screen, so
        // the renderer is handed the emptied list here.
        technique->_getParticles().clear();
        if (technique->getRenderer())
            technique->getRenderer()->_updateRenderQueue(technique->_getParticles());
    }
}

void TechniqueSystem::update(float dt)
{
    if (!mRunning)
        return;
    mTime += dt;
    for (auto& technique : mTechniques)
        if (technique->isEnabled())
            technique->_update(dt);
}

size_t TechniqueSystem::getNumberOfParticles() const
{
    size_t count = 0;
    for (const auto& technique : mTechniques)
        count += technique->getNumberOfParticles();
    return count;
}

} // namespace ParticleKit
