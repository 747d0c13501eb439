/*
 * Renders the scene behind a surface, and on request its mirror image too, into textures which the
 * surface's material combines. Load checks the parent, the material template and the mesh before
 * making anything, then creates the entity, one camera and target per image, and a clone of the
 * template that receives textures and shader constants. OGRE calls back around each target's
 * update: the cameras take over the game camera's view and the surface is hidden until that target
 * is done. Unload undoes all this and also serves as the clean-up for a failed load.
 */
#include "graphics/effects/cl_RefractionEffect.h"
#include <Ogre.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/effects/EffectOgreHelpers.h"
#include "graphics/scene/PictureMipmaps.h"
#include "graphics/effects/SurfaceEffectDescription.h"

namespace {

// Visibility bits of the two images. Particle effects set the same bits through their "reflection"
// and "refraction" attributes, so the values must stay in step with theirs.
const Ogre::uint32 kReflectionMask = 2;
const Ogre::uint32 kRefractionMask = 4;
const unsigned kTextureSize = 512;
const float kCameraNearClip = 5.0f;

} // namespace

cl_RefractionEffect::cl_RefractionEffect(const std::string& id) : cl_BaseEffect("refraction", id) {}

cl_RefractionEffect::~cl_RefractionEffect()
{
    Unload();
}

// Loading again starts by removing the former surface. With a null element or scene manager the
// effect stays empty.
void cl_RefractionEffect::LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager)
{
    Unload();
    m_SceneManager = sceneManager;
    if (!element || !sceneManager)
        return;
    // Data that OGRE refuses leaves nothing half-made.
    if (!LoadEffectOrLog("Refraction effect", GetId(), [&] { return Load(element); }))
        Unload();
}

bool cl_RefractionEffect::Load(TiXmlElement* element)
{
    const st_RefractionDescription d = ReadRefractionDescription(element);
    m_ParentNode = FindEffectParentNode(m_SceneManager, d.parent);
    if (!m_ParentNode)
        return false;
    const std::string& p = m_ParentNode->getName();
    if (!Ogre::TextureManager::getSingletonPtr()) {
        LOG_ERROR("Refraction effect '%s' needs a render system", GetId().c_str());
        return false;
    }
    const std::string templateName = d.reflection ? "Ruvo/FresnelReflectionRefraction" : "Ruvo/SimpleRefraction";
    // Without its template nothing could be shown, so nothing is made.
    Ogre::MaterialPtr templ = Ogre::MaterialManager::getSingleton().getByName(templateName, Ogre::RGN_AUTODETECT);
    // The highest unit used below is 2 with reflection and 1 without, so the template needs 3 or 2
    // units. Checking this here spares a failure after the entity and cameras exist.
    const unsigned units = d.reflection ? 3 : 2;
    if (!templ || templ->getNumTechniques() == 0 || templ->getTechnique(0)->getNumPasses() == 0 ||
        templ->getTechnique(0)->getPass(0)->getNumTextureUnitStates() < units) {
        LOG_ERROR("Refraction effect '%s': material template '%s' is missing or has too few texture units",
                  GetId().c_str(), templateName.c_str());
        return false;
    }
    if (d.mesh.empty()) {
        LOG_ERROR("Refraction effect '%s' needs a mesh", GetId().c_str());
        return false;
    }
    m_Surface = m_SceneManager->createEntity(p + "_Ent", d.mesh, Ogre::RGN_AUTODETECT);
    m_ParentNode->attachObject(m_Surface);

    const Ogre::Plane plane = SurfaceMirrorPlane(m_ParentNode->getPosition(), m_ParentNode->getOrientation());
    m_RefractionCamera = CreateEffectCamera(m_SceneManager, p + "_RfrCam");
    m_RefractionCamera->setNearClipDistance(kCameraNearClip);
    m_RefractionCamera->enableCustomNearClipPlane(plane);
    // Without reflection the mirror camera and its target stay null, and the methods below test
    // for that.
    if (d.reflection) {
        m_MirrorCamera = CreateEffectCamera(m_SceneManager, p + "_RflCam");
        m_MirrorCamera->setNearClipDistance(kCameraNearClip);
        m_MirrorCamera->enableReflection(plane);
    }

    m_MaterialName = GetId() + "_mtrl";
    // Textures and constants go into a copy, so other effects can use the same template with their
    // own values.
    Ogre::MaterialPtr material = templ->clone(m_MaterialName);

    // Outlives the block that fills it because the texture is bound to the material further down.
    Ogre::TexturePtr reflection;
    if (d.reflection) {
        m_ReflectionTextureName = GetId() + "_Reflection";
        reflection = CreateTarget(m_ReflectionTextureName, m_MirrorCamera, kReflectionMask, m_ReflectionTarget);
    }
    m_RefractionTextureName = GetId() + "_Refraction";
    Ogre::TexturePtr refraction =
        CreateTarget(m_RefractionTextureName, m_RefractionCamera, kRefractionMask, m_RefractionTarget);

    // By the textures themselves: the template may belong to another group than they.
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    // The meaning of unit 1 depends on the template: it takes the mirror image if there is one,
    // otherwise the refraction. Unit 0 is left as the template has it.
    if (d.reflection) {
        pass->getTextureUnitState(1)->setTexture(reflection);
        pass->getTextureUnitState(2)->setTexture(refraction);
    } else {
        pass->getTextureUnitState(1)->setTexture(refraction);
    }

    const std::string owner = "Refraction effect '" + GetId() + "'";
    for (const auto& constant : d.vertexConstants)
        SetVertexConstant(pass, constant.first, constant.second, owner);
    for (const auto& constant : d.fragmentConstants)
        SetFragmentConstant(pass, constant.first, constant.second, owner);
    // Written after the listed constants, so tint and specular win if the list contains the same
    // names.
    SetFragmentConstant(pass, "tintColour", d.tint, owner);
    SetFragmentConstant(pass, "specColour", d.specular, owner);

    // Its own pictures (the noise) get mipmaps made on the CPU; see PictureMipmaps.h.
    LoadMaterialPictures(material);
    // A clone stays in its template's group, which need not be the default one, so the group is
    // asked from the material.
    m_Surface->setMaterialName(m_MaterialName, material->getGroup());
    // With no query flags the surface is passed over by scene queries such as ray casts.
    m_Surface->setQueryFlags(0);
    m_Surface->setRenderQueueGroup(d.renderQueue);
    m_Surface->setCastShadows(false);
    return true;
}

// Makes one 512 by 512 image drawn by the given camera and returns its texture. The target is
// handed back through the reference, straight into the member that Unload and OnSetActive use.
Ogre::TexturePtr cl_RefractionEffect::CreateTarget(const std::string& name, Ogre::Camera* camera, Ogre::uint32 mask,
                                                   Ogre::RenderTarget*& target)
{
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        name, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, kTextureSize, kTextureSize, 0, Ogre::PF_R8G8B8,
        Ogre::TU_RENDERTARGET);
    // Stored before viewport and listener are added, so if one of those steps throws, Unload still
    // finds the target and can detach this object from it.
    target = texture->getBuffer()->getRenderTarget();
    AddEffectViewport(target, camera, mask, Ogre::ColourValue::Black);
    target->addListener(this);
    return texture;
}

void cl_RefractionEffect::Unload()
{
    // Goes over the addresses of the members, so that setting null inside the loop reaches the
    // members themselves. Viewports and listener are removed before the cameras they depend on are
    // destroyed.
    for (Ogre::RenderTarget** target : {&m_ReflectionTarget, &m_RefractionTarget}) {
        if (!*target)
            continue;
        (*target)->removeAllViewports();
        (*target)->removeListener(this);
        (*target)->setActive(false);
        *target = nullptr;
    }
    if (m_SceneManager) {
        DestroyEffectCamera(m_SceneManager, m_MirrorCamera);
        DestroyEffectCamera(m_SceneManager, m_RefractionCamera);
        // The entity wears the cloned material, which in turn holds the textures, so they are
        // taken down in that order.
        if (m_Surface)
            m_SceneManager->destroyEntity(m_Surface);
    }
    m_Surface = nullptr;
    RemoveEffectResource(Ogre::MaterialManager::getSingletonPtr(), m_MaterialName);
    RemoveEffectResource(Ogre::TextureManager::getSingletonPtr(), m_ReflectionTextureName);
    RemoveEffectResource(Ogre::TextureManager::getSingletonPtr(), m_RefractionTextureName);
    m_MaterialName.clear();
    m_ReflectionTextureName.clear();
    m_RefractionTextureName.clear();
    m_ParentNode = nullptr;
}

// Stopping the targets saves their rendering and also ends the callbacks, which would otherwise
// show the surface again after it was hidden here.
void cl_RefractionEffect::OnSetActive(bool active)
{
    if (m_ReflectionTarget)
        m_ReflectionTarget->setActive(active);
    if (m_RefractionTarget)
        m_RefractionTarget->setActive(active);
    if (m_Surface)
        m_Surface->setVisible(active);
}

// Does nothing if either camera is null, as the mirror camera is without reflection. The copied
// projection brings along the game view's aspect ratio, although the target is square.
void cl_RefractionEffect::FollowGameCamera(Ogre::Camera* camera, const Ogre::Camera* game)
{
    if (!camera || !game)
        return;
    // The game camera's frustum offsets carry over with its projection.
    camera->setCustomProjectionMatrix(true, game->getProjectionMatrix());
    camera->setFOVy(game->getFOVy());
    PlaceEffectCamera(camera, game);
}

// Called once for each target, so with reflection on both cameras are placed twice a frame. The
// result is the same, and there is no need to tell which target is being updated.
void cl_RefractionEffect::preRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    const Ogre::Camera* game = EffectGameCamera();
    FollowGameCamera(m_RefractionCamera, game);
    FollowGameCamera(m_MirrorCamera, game);
    // Hidden for each target anew, because the end of the previous target's update has shown it
    // again. The surface's material reads these textures, so it must not be drawn into them.
    if (m_Surface)
        m_Surface->setVisible(false);
}

void cl_RefractionEffect::postRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    if (m_Surface)
        m_Surface->setVisible(true);
}
