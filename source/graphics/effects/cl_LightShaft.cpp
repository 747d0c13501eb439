/*
 * Draws a visible beam of light as a stack of billboard slices on a node under the chosen parent,
 * shaded with a depth map rendered from a camera at the light. Load builds camera, node, slices
 * and render target; after that OGRE calls the listener around each depth map update, which
 * refreshes the light's constants, hides the slices and readies the materials of entities in view.
 * Those materials and the beam material are shared with other users, so their state is copied
 * before the first change and put back later. Camera, billboard set and depth map have fixed
 * names, so a scene holds one shaft at most.
 */
#include "graphics/effects/cl_LightShaft.h"
#include <Ogre.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/effects/EffectOgreHelpers.h"
#include "graphics/effects/LightShaftDescription.h"

namespace {

const char* const kCameraName = "LightCamera";
const char* const kSlicesName = "LightBillboardSet";
const char* const kDepthMapName = "LightDepthMap";
const char* const kDepthMapGroup = "General";
const char* const kMaterialName = "LightShafts";
// Scheme of the depth map's viewport: OGRE draws an entity there with the technique of this scheme
// instead of its normal one.
const char* const kScheme = "LSD";
const unsigned kDepthMapSize = 256;
// OGRE draws queue groups in rising order, so the slices come after the main group (50) and can
// blend over it, yet before the overlays (100).
const Ogre::uint8 kSlicesQueue = 99;

// Technique 0, pass 0 of the shared beam material; null (logged by the caller) when missing.
Ogre::Pass* ShaftPass()
{
    // Looked up on every call instead of being kept, so a material removed or replaced in between
    // leaves no stale pass pointer. Without a material manager the material counts as missing.
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    Ogre::MaterialPtr material = materials ? materials->getByName(kMaterialName, Ogre::RGN_AUTODETECT) : nullptr;
    if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0)
        return nullptr;
    return material->getTechnique(0)->getPass(0);
}

// Finds the target by the texture's name. Null means there is no such texture, for instance after
// it was removed from outside, and callers then skip their work on it.
Ogre::RenderTarget* DepthMapTarget()
{
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    Ogre::TexturePtr texture = textures ? textures->getByName(kDepthMapName, kDepthMapGroup) : nullptr;
    return texture ? texture->getBuffer()->getRenderTarget() : nullptr;
}

// Makes a deep copy. Holding only the shared pointer would not do, because later constant writes
// go into that same object and would change the saved state too.
Ogre::GpuProgramParametersSharedPtr CopyParameters(const Ogre::GpuProgramParametersSharedPtr& params)
{
    return params ? Ogre::GpuProgramParametersSharedPtr(new Ogre::GpuProgramParameters(*params)) : nullptr;
}

// Whether the material still has this depth-map pass.
bool HasDepthPass(Ogre::Material& material, const Ogre::Pass* pass)
{
    for (unsigned short t = 0; t < material.getNumTechniques(); ++t) {
        Ogre::Technique* technique = material.getTechnique(t);
        // Compares addresses only. The saved pass may have been deleted along with its technique,
        // so callers must not dereference it until it has been found here in the live material.
        if (technique->getSchemeName() == kScheme && technique->getNumPasses() == 1 && technique->getPass(0) == pass)
            return true;
    }
    return false;
}

} // namespace

// --- LightDepthMapRttListener ---

LightDepthMapRttListener::LightDepthMapRttListener(Ogre::SceneManager* sceneManager, cl_LightShaft* lightShaft)
    : m_SceneManager(sceneManager), m_LightShaft(lightShaft)
{
}

// The entity materials outlive this listener, so its changes to them are undone here at the
// latest.
LightDepthMapRttListener::~LightDepthMapRttListener()
{
    RestoreMaterials();
}

void LightDepthMapRttListener::preRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    // Nothing may leave a listener that OGRE calls in the middle of a frame.
    try {
        // Comes first because the culling below and the render that follows both use the light
        // camera, and the beam's constants must match the same position.
        m_LightShaft->updatePosition();
        // The slices are part of the scene and would otherwise be drawn into their own depth map;
        // postRenderTargetUpdate shows them again.
        if (Ogre::BillboardSet* slices = m_LightShaft->GetSlices())
            slices->setVisible(false);
        Ogre::Camera* light = m_LightShaft->GetLightCamera();
        for (const auto& entry : m_SceneManager->getMovableObjects("Entity")) {
            Ogre::Entity* entity = static_cast<Ogre::Entity*>(entry.second);
            // Only what the depth map will draw: shown, in the scene and in the light's frustum.
            if (!entity->isVisible() || !entity->isInScene() ||
                (light && !light->isVisible(entity->getWorldBoundingBox(true))))
                continue;
            // Sub-entities often share a material, so the same one can come by many times in a
            // frame. EnsureLSDScheme has to bear that repetition.
            for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
                const Ogre::MaterialPtr& material = entity->getSubEntity(i)->getMaterial();
                if (material)
                    EnsureLSDScheme(material.get());
            }
        }
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Light shaft '%s': the depth map cannot be prepared: %s", m_LightShaft->GetId().c_str(),
                  e.getDescription().c_str());
    }
}

void LightDepthMapRttListener::postRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    if (Ogre::BillboardSet* slices = m_LightShaft->GetSlices())
        slices->setVisible(true);
}

// Prepares one material for the depth map. A material without a technique for the scheme gets an
// empty one, and one with a single-pass technique gets the light's position and clip distances
// written into its fragment program. It runs for visible materials at every update, so each
// first-time step is guarded.
void LightDepthMapRttListener::EnsureLSDScheme(Ogre::Material* material)
{
    Ogre::Technique* technique = nullptr;
    for (unsigned short i = 0; i < material->getNumTechniques() && !technique; ++i)
        if (material->getTechnique(i)->getSchemeName() == kScheme)
            technique = material->getTechnique(i);
    // OGRE falls back to another technique when a material has none for the viewport's scheme,
    // which would draw normal colours into the depth map. A technique without passes draws
    // nothing, so such materials leave no trace there.
    if (!technique) {
        technique = material->createTechnique();
        technique->setSchemeName(kScheme);
        material->compile();
        // Recorded with the handle so that RestoreMaterials can find the material again without
        // keeping it alive.
        m_Added.emplace_back(material->getHandle(), technique);
        return;
    }
    // No passes means the empty technique added at an earlier update, which has no constants to
    // set. A technique of several passes is left as it is too.
    if (technique->getNumPasses() != 1)
        return;
    Ogre::Pass* pass = technique->getPass(0);
    // Saved before the first write and only once per material: a second save at the next update
    // would store the values written below as if they were the original ones.
    if (pass->hasFragmentProgram() && !m_Saved.count(material->getHandle()))
        m_Saved[material->getHandle()] = {pass, CopyParameters(pass->getFragmentProgramParameters())};
    Ogre::SceneNode* node = m_LightShaft->GetLightNode();
    const Ogre::Vector3 position = node ? node->_getDerivedPosition() : Ogre::Vector3::ZERO;
    // Each material and name is reported once, not every frame.
    const std::string owner = "Material '" + material->getName() + "' (depth map of the light shaft)";
    const Ogre::GpuProgramParametersSharedPtr params = FragmentProgramParameters(pass);
    SetProgramConstant(params, "uLightPosition", position, owner, &m_Warned);
    SetProgramConstant(params, "uLightFarClipDistance", m_LightShaft->GetFarDistance(), owner, &m_Warned);
    SetProgramConstant(params, "uLightNearClipDistance", m_LightShaft->GetNearDistance(), owner, &m_Warned);
}

// Puts back saved parameters, then removes the added techniques. Both lists end up empty, so a
// repeated call does nothing, and if the depth map is rendered again the next update saves and
// adds afresh.
void LightDepthMapRttListener::RestoreMaterials()
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    // By handle: a material removed since is gone, one made anew under its name has another.
    for (const auto& saved : m_Saved) {
        Ogre::MaterialPtr material =
            materials ? Ogre::static_pointer_cast<Ogre::Material>(materials->getByHandle(saved.first)) : nullptr;
        // The order of the tests matters: the saved pass is dereferenced only after HasDepthPass
        // has found it in the material.
        if (material && HasDepthPass(*material, saved.second.first) && saved.second.first->hasFragmentProgram())
            saved.second.first->setFragmentProgramParameters(saved.second.second);
    }
    m_Saved.clear();
    for (const auto& added : m_Added) {
        Ogre::MaterialPtr material =
            materials ? Ogre::static_pointer_cast<Ogre::Material>(materials->getByHandle(added.first)) : nullptr;
        if (!material)
            continue;
        // The technique is removed only if it is still in the material, still has the scheme and
        // is still empty. One that has gained passes since belongs to somebody else's work and
        // stays.
        for (unsigned short i = 0; i < material->getNumTechniques(); ++i)
            if (material->getTechnique(i) == added.second && added.second->getSchemeName() == kScheme &&
                added.second->getNumPasses() == 0) {
                // Removal shifts the later techniques down by one, so the index is no longer valid
                // for going on; the break below ends the search.
                material->removeTechnique(i);
                material->compile();
                break;
            }
    }
    m_Added.clear();
}

// --- cl_LightShaft ---

cl_LightShaft::cl_LightShaft(const std::string& id) : cl_BaseEffect("lightshaft", id) {}

cl_LightShaft::~cl_LightShaft()
{
    Unload();
}

// Loading again replaces the former shaft. With a null element or scene manager the effect is left
// unloaded.
void cl_LightShaft::LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager)
{
    Unload();
    if (!element || !sceneManager)
        return;
    m_SceneManager = sceneManager;
    // Data that OGRE refuses leaves nothing half-made.
    if (!LoadEffectOrLog("Light shaft", GetId(), [&] { return Load(element); }))
        Unload();
}

// Builds the shaft, returning false as soon as something is missing. The checks come before the
// first change; a failure after them may leave some objects made, which LoadFromXml clears through
// Unload.
bool cl_LightShaft::Load(TiXmlElement* element)
{
    const st_LightShaftDescription d = ReadLightShaftDescription(element);
    Ogre::SceneNode* parent = FindEffectParentNode(m_SceneManager, d.parent);
    if (!parent)
        return false;
    if (!Ogre::TextureManager::getSingletonPtr()) {
        LOG_ERROR("Light shaft '%s' needs a render system", GetId().c_str());
        return false;
    }
    if (!ShaftPass()) {
        LOG_ERROR("Light shaft '%s': material '%s' is missing", GetId().c_str(), kMaterialName);
        return false;
    }
    // This has to precede SaveBeamMaterial and every creation. On refusal Unload then finds
    // nothing of its own, and the shaft already in the scene keeps its objects and material state.
    if (m_SceneManager->hasCamera(kCameraName) || m_SceneManager->hasBillboardSet(kSlicesName)) {
        LOG_ERROR("Light shaft '%s': the scene already has a light shaft", GetId().c_str());
        return false;
    }
    // SetClipDistances, SetTexture and createLightCameraRTT all write to the shared beam material,
    // so its state must be saved before any of them.
    SaveBeamMaterial();
    m_LightCamera = m_SceneManager->createCamera(kCameraName);
    m_LightCamera->setProjectionType(Ogre::PT_PERSPECTIVE);
    SetClipDistances(d.nearDistance, d.farDistance);
    m_LightCamera->setAspectRatio(1.0f);
    // Angle, aspect ratio and clip distances must all be set before createLightShafts, which
    // measures the camera's frustum.
    SetAngle(d.angleDegrees);

    m_LightNode = parent->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // An OGRE camera looks along its local -Z. Pitching by -90 degrees turns that to -Y, so the
    // beam points down in the parent's own space and turns with the parent.
    m_LightNode->pitch(Ogre::Degree(-90), Ogre::Node::TS_LOCAL);
    m_LightNode->attachObject(m_LightCamera);

    // The pool size of 1 is only a start; a billboard set grows by default as createBillboard asks
    // for more.
    m_Slices = m_SceneManager->createBillboardSet(kSlicesName, 1);
    m_Slices->setMaterialName(kMaterialName, Ogre::RGN_AUTODETECT);
    m_Slices->setBillboardRotationType(Ogre::BBR_VERTEX);
    m_Slices->setCastShadows(false);
    m_Slices->setRenderQueueGroup(kSlicesQueue);
    m_LightNode->attachObject(m_Slices);

    createLightShafts(m_Slices, m_LightCamera, d.billboardCount);
    createLightCameraRTT();
    SetTexture(d.texture);
    return true;
}

// Stores the range for the slices and hands it to the beam's fragment program. The camera's near
// plane stays at 1 whatever nearDistance is; only the far plane follows. Slices already made are
// not moved.
void cl_LightShaft::SetClipDistances(float nearDistance, float farDistance)
{
    m_NearDistance = nearDistance;
    m_FarDistance = farDistance;
    if (m_LightCamera) {
        m_LightCamera->setNearClipDistance(1.0f);
        m_LightCamera->setFarClipDistance(farDistance);
    }
    Ogre::Pass* pass = ShaftPass();
    const std::string owner = "Light shaft '" + GetId() + "'";
    SetProgramConstant(FragmentProgramParameters(pass), "uLightFarClipDistance", farDistance, owner, &m_Warned);
    SetProgramConstant(FragmentProgramParameters(pass), "uLightNearClipDistance", nearDistance, owner, &m_Warned);
}

// Unit 1 of the beam pass holds the light's picture, while unit 0 is kept for the depth map.
void cl_LightShaft::SetTexture(const std::string& textureName)
{
    Ogre::Pass* pass = ShaftPass();
    if (!pass || pass->getNumTextureUnitStates() < 2) {
        LOG_ERROR("Light shaft '%s': material '%s' has no light texture unit", GetId().c_str(), kMaterialName);
        return;
    }
    pass->getTextureUnitState(1)->setTextureName(textureName, Ogre::TEX_TYPE_2D);
}

void cl_LightShaft::SetAngle(float degrees)
{
    if (m_LightCamera)
        m_LightCamera->setFOVy(Ogre::Degree(degrees));
}

void cl_LightShaft::createLightShafts(Ogre::BillboardSet* billboards, Ogre::Camera* camera, int count)
{
    if (!billboards || !camera)
        return;
    // OGRE lists the four near corners first, then the far ones from 4: top right, top left,
    // bottom left, bottom right. So 4 to 5 is the far width and 5 to 6 the far height. With an
    // angle of 90 degrees, an aspect ratio of 1 and a far distance of 100, both are 2 * 100 *
    // tan(45) = 200.
    const Ogre::Vector3* corners = camera->getWorldSpaceCorners();
    const float farWidth = corners[4].distance(corners[5]);
    const float farHeight = corners[5].distance(corners[6]);
    for (const st_LightShaftSlice& slice : LightShaftSlices(m_NearDistance, m_FarDistance, count, farWidth, farHeight))
        billboards->createBillboard(slice.position, Ogre::ColourValue::White)->setDimensions(slice.width, slice.height);
}

void cl_LightShaft::createLightCameraRTT()
{
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        kDepthMapName, kDepthMapGroup, Ogre::TEX_TYPE_2D, kDepthMapSize, kDepthMapSize, 0, Ogre::PF_R8G8B8,
        Ogre::TU_RENDERTARGET);
    // Set only once createManual has succeeded, so an Unload after a failure there does not remove
    // a map of the same name that this effect did not make.
    m_OwnsDepthMap = true;
    Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
    Ogre::Viewport* viewport = AddEffectViewport(target, m_LightCamera, 0xFFFFFFFF, Ogre::ColourValue::White);
    viewport->setMaterialScheme(kScheme);
    m_DepthListener.reset(new LightDepthMapRttListener(m_SceneManager, this));
    // The target keeps a bare pointer, so Unload has to take the listener off before deleting it.
    target->addListener(m_DepthListener.get());
    Ogre::Pass* pass = ShaftPass();
    // By the texture itself: the material may belong to another group than the map.
    if (pass && pass->getNumTextureUnitStates() > 0)
        pass->getTextureUnitState(0)->setTexture(texture);
    else
        LOG_ERROR("Light shaft '%s': material '%s' has no depth map unit", GetId().c_str(), kMaterialName);
}

// Called by the listener before each depth map update, so a light on a moving parent is followed.
// The derived position is the one in world space.
void cl_LightShaft::updatePosition()
{
    if (!m_LightNode)
        return;
    SetProgramConstant(FragmentProgramParameters(ShaftPass()), "uLightPosition", m_LightNode->_getDerivedPosition(),
                       "Light shaft '" + GetId() + "'", &m_Warned);
    updateTextureProjectionMatrix();
}

void cl_LightShaft::updateTextureProjectionMatrix()
{
    if (!m_LightCamera)
        return;
    // The view matrix follows the light node, so this must be computed anew whenever the node
    // moves; updatePosition sees to that.
    m_TexViewProj = LightTextureViewProjection(Ogre::Matrix4(m_LightCamera->getViewMatrix()),
                                               m_LightCamera->getProjectionMatrixWithRSDepth());
    SetProgramConstant(VertexProgramParameters(ShaftPass()), "uTexViewProj", m_TexViewProj,
                       "Light shaft '" + GetId() + "'", &m_Warned);
}

void cl_LightShaft::OnSetActive(bool active)
{
    // An inactive target is not updated, so the listener is no longer called and cannot turn the
    // slices visible again.
    if (m_OwnsDepthMap)
        if (Ogre::RenderTarget* target = DepthMapTarget())
            target->setActive(active);
    if (m_Slices)
        m_Slices->setVisible(active);
    // While off nothing renders the depth map, so no material needs the extra technique.
    if (!active && m_DepthListener)
        m_DepthListener->RestoreMaterials();
}

void cl_LightShaft::SaveBeamMaterial()
{
    Ogre::Pass* pass = ShaftPass();
    if (!pass)
        return;
    // Programs and texture units the pass lacks are saved as null or an empty name, which
    // RestoreBeamMaterial takes into account.
    m_SavedVertexParams = pass->hasVertexProgram() ? CopyParameters(pass->getVertexProgramParameters()) : nullptr;
    m_SavedFragmentParams = pass->hasFragmentProgram() ? CopyParameters(pass->getFragmentProgramParameters()) : nullptr;
    for (unsigned short i = 0; i < 2; ++i)
        m_SavedTextures[i] = i < pass->getNumTextureUnitStates() ? pass->getTextureUnitState(i)->getTextureName() : "";
    m_SavedMaterial = true;
}

void cl_LightShaft::RestoreBeamMaterial()
{
    // Without a save there is nothing to put back, as when Load stopped early; the fields are
    // cleared in either case.
    Ogre::Pass* pass = m_SavedMaterial ? ShaftPass() : nullptr;
    if (pass) {
        if (m_SavedVertexParams && pass->hasVertexProgram())
            pass->setVertexProgramParameters(m_SavedVertexParams);
        if (m_SavedFragmentParams && pass->hasFragmentProgram())
            pass->setFragmentProgramParameters(m_SavedFragmentParams);
        for (unsigned short i = 0; i < 2 && i < pass->getNumTextureUnitStates(); ++i) {
            // An empty name stands for a unit that had no texture, so it is blanked and does not
            // go on holding the depth map or the light picture.
            if (m_SavedTextures[i].empty())
                pass->getTextureUnitState(i)->setBlank();
            else
                pass->getTextureUnitState(i)->setTextureName(m_SavedTextures[i]);
        }
    }
    m_SavedVertexParams.reset();
    m_SavedFragmentParams.reset();
    m_SavedMaterial = false;
}

// Takes down whatever exists, which may be only part of a shaft. Each pointer is cleared before
// its object is destroyed, so a later call does not destroy it twice. The scene manager is cleared
// last and marks the effect as unloaded.
void cl_LightShaft::Unload()
{
    if (!m_SceneManager)
        return;
    if (Ogre::SceneNode* node = m_LightNode) {
        m_LightNode = nullptr;
        // Camera and slices are detached before the node goes, as they are destroyed separately
        // below.
        node->detachAllObjects();
        // Unnamed: by pointer.
        m_SceneManager->destroySceneNode(node);
    }
    if (Ogre::Camera* camera = m_LightCamera) {
        m_LightCamera = nullptr;
        m_SceneManager->destroyCamera(camera);
    }
    if (Ogre::BillboardSet* slices = m_Slices) {
        m_Slices = nullptr;
        m_SceneManager->destroyBillboardSet(slices);
    }
    if (m_OwnsDepthMap) {
        m_OwnsDepthMap = false;
        if (Ogre::RenderTarget* target = DepthMapTarget()) {
            // The viewport refers to the light camera, destroyed above, so it must go before the
            // target could be rendered again.
            target->removeAllViewports();
            if (m_DepthListener)
                target->removeListener(m_DepthListener.get());
            Ogre::TextureManager::getSingleton().remove(kDepthMapName, kDepthMapGroup);
        }
    }
    // The listener's destructor gives the entity materials back their state, so it must run while
    // OGRE's material manager is still there.
    m_DepthListener.reset();
    RestoreBeamMaterial();
    m_LightNode = nullptr;
    m_LightCamera = nullptr;
    m_Slices = nullptr;
    m_SceneManager = nullptr;
}
