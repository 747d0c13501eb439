/*
 * Shows a mirror image on a surface mesh attached to a scene node. Load creates the mesh entity, a
 * camera reflected in the surface's plane, a texture it renders into, and a material that projects
 * this texture back on the mesh, shaped by a mask picture. The effect listens to its own render
 * target: before each update it lines the camera up with the game camera and hides the surface,
 * afterwards it shows the surface again. Entity, camera, texture and material take their names
 * from the parent node.
 */
#include "graphics/effects/cl_ReflectionEffect.h"
#include <Ogre.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/effects/EffectOgreHelpers.h"
#include "graphics/effects/SurfaceEffectDescription.h"

namespace {

// Only objects whose visibility flags contain this bit are meant to appear in the mirror; particle
// effects set it through their "reflection" attribute.
const Ogre::uint32 kReflectionMask = 2;
// Above OGRE's main queue group (50), so the surface is drawn when the scene it blends over is
// already there.
const Ogre::uint8 kSurfaceQueue = 79;

} // namespace

cl_ReflectionEffect::cl_ReflectionEffect(const std::string& id) : cl_BaseEffect("reflection", id) {}

cl_ReflectionEffect::~cl_ReflectionEffect()
{
    Unload();
}

// Any former state is taken down first. The scene manager is stored before the check, as Unload
// needs it to destroy what a failed Load has made.
void cl_ReflectionEffect::LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager)
{
    Unload();
    m_SceneManager = sceneManager;
    if (!element || !sceneManager)
        return;
    // Data that OGRE refuses leaves nothing half-made.
    if (!LoadEffectOrLog("Reflection effect", GetId(), [&] { return Load(element); }))
        Unload();
}

bool cl_ReflectionEffect::Load(TiXmlElement* element)
{
    const st_ReflectionDescription d = ReadReflectionDescription(element);
    m_ParentNode = FindEffectParentNode(m_SceneManager, d.parent);
    if (!m_ParentNode)
        return false;
    const std::string& p = m_ParentNode->getName();
    if (d.mesh.empty() || d.texture.empty()) {
        LOG_ERROR("Reflection effect '%s' needs a mesh and a mask texture", GetId().c_str());
        return false;
    }
    if (!Ogre::TextureManager::getSingletonPtr()) {
        LOG_ERROR("Reflection effect '%s' needs a render system", GetId().c_str());
        return false;
    }
    // The mask first: without it there is nothing to show, so nothing is made.
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    Ogre::TexturePtr mask;
    try {
        // Greyscale loaded as alpha.
        mask = textures.load(d.texture, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, Ogre::PF_A8);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Reflection effect '%s': mask texture '%s' cannot be loaded", GetId().c_str(), d.texture.c_str());
        return false;
    }

    m_Surface = m_SceneManager->createEntity(p + "_Ent", d.mesh, Ogre::RGN_AUTODETECT);
    m_ParentNode->attachObject(m_Surface);

    m_TextureName = p + "_RflTex";
    // A texture already there under this name is used again with the size it has; only a new one
    // takes the size of the mask.
    Ogre::TexturePtr texture = textures.getByName(m_TextureName, Ogre::RGN_DEFAULT);
    if (!texture)
        texture = textures.createManual(m_TextureName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, mask->getWidth(),
                                        mask->getHeight(), 0, Ogre::PF_R8G8B8A8, Ogre::TU_RENDERTARGET);

    m_MirrorCamera = CreateEffectCamera(m_SceneManager, p + "_RflCam");
    if (d.hasNear)
        m_MirrorCamera->setNearClipDistance(d.nearClip);
    if (d.hasFar)
        m_MirrorCamera->setFarClipDistance(d.farClip);
    if (d.hasFov)
        m_MirrorCamera->setFOVy(Ogre::Degree(d.fovDegrees));
    // The plane is worked out once, from where the node stands at load. Moving the node later does
    // not move the mirror plane.
    const Ogre::Plane plane = SurfaceMirrorPlane(m_ParentNode->getPosition(), m_ParentNode->getOrientation());
    m_MirrorCamera->enableReflection(plane);
    // Nothing below the mirror shows in it.
    m_MirrorCamera->enableCustomNearClipPlane(plane);

    m_RenderTarget = texture->getBuffer()->getRenderTarget();
    // Cleared to alpha 0, so places where nothing was mirrored stay transparent on the surface.
    // This is why the texture needs an alpha channel.
    AddEffectViewport(m_RenderTarget, m_MirrorCamera, kReflectionMask, Ogre::ColourValue(0, 0, 0, 0));
    m_RenderTarget->addListener(this);

    m_MaterialName = p + "_RflMat";
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(m_MaterialName, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    // The surface is blended, so it must not hide things drawn after it by writing depth.
    pass->setDepthWriteEnabled(false);
    pass->createTextureUnitState()->setTexture(mask);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setTexture(texture);
    // The mask is alpha only (its colour reads black), so it shapes the alpha and the mirror
    // image keeps its own colour.
    unit->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT);
    // Alpha is mask times image: a mask of 0.5 over a mirrored object with alpha 1 gives 0.5, over
    // empty background 0.5 * 0 = 0.
    unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT);
    // Projected coordinates can fall outside 0 to 1; clamping repeats the edge there, where
    // wrapping would bring in the opposite side.
    unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    // Texture coordinates come from the mirror camera's view and projection, so the image lies on
    // the mesh as that camera saw it, whatever the mesh's own coordinates are.
    unit->setProjectiveTexturing(true, m_MirrorCamera);

    m_Surface->setMaterialName(m_MaterialName, Ogre::RGN_DEFAULT);
    // Scene queries compare their mask with these flags, so with 0 a ray never hits the surface.
    m_Surface->setQueryFlags(0);
    m_Surface->setRenderQueueGroup(kSurfaceQueue);
    m_Surface->setCastShadows(false);
    return true;
}

// Works on a partly built effect as well, since each object is checked. The target is silenced
// first because its viewport uses the mirror camera and its listener is this object; the entity
// goes before the material it wears.
void cl_ReflectionEffect::Unload()
{
    if (m_RenderTarget) {
        m_RenderTarget->removeAllViewports();
        m_RenderTarget->removeListener(this);
        m_RenderTarget->setActive(false);
        m_RenderTarget = nullptr;
    }
    if (m_SceneManager) {
        DestroyEffectCamera(m_SceneManager, m_MirrorCamera);
        if (m_Surface)
            m_SceneManager->destroyEntity(m_Surface);
    }
    m_Surface = nullptr;
    RemoveEffectResource(Ogre::MaterialManager::getSingletonPtr(), m_MaterialName);
    RemoveEffectResource(Ogre::TextureManager::getSingletonPtr(), m_TextureName);
    m_MaterialName.clear();
    m_TextureName.clear();
    m_ParentNode = nullptr;
}

void cl_ReflectionEffect::OnSetActive(bool active)
{
    // A stopped target sends no more events, so postRenderTargetUpdate cannot make the hidden
    // surface visible again.
    if (m_RenderTarget)
        m_RenderTarget->setActive(active);
    if (m_Surface)
        m_Surface->setVisible(active);
}

void cl_ReflectionEffect::preRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    // The camera takes its place from the game camera; the reflection enabled in Load then turns
    // that into the mirrored view.
    if (m_MirrorCamera)
        PlaceEffectCamera(m_MirrorCamera, EffectGameCamera());
    // The surface would otherwise show in, and read from, the very texture being rendered.
    if (m_Surface)
        m_Surface->setVisible(false);
}

void cl_ReflectionEffect::postRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    if (m_Surface)
        m_Surface->setVisible(true);
}
