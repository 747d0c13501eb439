/*
 * Shows single pictures through simple Ogre materials built in code, and takes overlay elements
 * down again. ShowPicture finds or makes the material and puts the texture into its first texture
 * unit, the same place where SetAlpha later sets the opacity. The two destroy functions set the
 * caller's pointers to null, so calling them again does nothing.
 */
#include "minigames/OverlayPicture.h"

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "common/Logger.h"

namespace OverlayPicture {
namespace {

// The first texture unit of the technique's first pass, made when the pass has none.
Ogre::TextureUnitState* FirstUnit(Ogre::Technique* technique)
{
    // Null tells the callers that there is no unit to work on; they then skip the change.
    if (!technique || technique->getNumPasses() == 0)
        return nullptr;
    Ogre::Pass* pass = technique->getPass(0);
    return pass->getNumTextureUnitStates() ? pass->getTextureUnitState(0) : pass->createTextureUnitState();
}

}  // namespace

Ogre::MaterialPtr PlainMaterial(const std::string& name)
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (!materials)
        return Ogre::MaterialPtr();
    // A material that already exists is returned as it stands; the settings below reach only a new
    // one.
    Ogre::MaterialPtr material = materials->getByName(name);
    if (material)
        return material;
    material = materials->create(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // A material newly created by Ogre starts with one technique holding one pass, so both indices
    // are valid.
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    // Without depth check and depth write the picture is drawn whatever the scene has put in the
    // depth buffer, and does not disturb that buffer.
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->createTextureUnitState();
    return material;
}

bool ShowPicture(const std::string& material, const std::string& texture, const char* kind, const char* whenMissing)
{
    Ogre::MaterialPtr picture = PlainMaterial(material);
    Ogre::TextureUnitState* unit = picture ? FirstUnit(picture->getTechnique(0)) : nullptr;
    if (!unit)
        return false;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!textures || !groups.resourceExistsInAnyGroup(texture)) {
        LOG_ERROR("The %s picture '%s' is missing; %s.", kind, texture.c_str(), whenMissing);
        // The material may still hold the texture of an earlier call; blanking the unit keeps that
        // old picture from showing.
        unit->setBlank();
        return false;
    }
    try {
        // A file that exists can still fail to load, for instance when its image data is damaged,
        // and Ogre reports that by throwing.
        unit->setTexture(textures->load(texture, groups.findGroupContainingResource(texture)));
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The %s picture '%s' cannot be loaded: %s", kind, texture.c_str(), error.getDescription().c_str());
        unit->setBlank();
        return false;
    }
    return true;
}

void SetAlpha(const Ogre::MaterialPtr& material, float alpha)
{
    if (!material)
        return;
    // Ogre picks the best technique when it compiles the material, so the load has to come first.
    material->load();
    if (Ogre::TextureUnitState* unit = FirstUnit(material->getBestTechnique()))
        unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha);
}

void DestroyChild(Ogre::OverlayElement* parent, Ogre::OverlayElement*& child)
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (child && overlays) {
        // The parent keeps a pointer to its child, so the child is detached before it is
        // destroyed. The cast is unchecked: parent must really be a container.
        if (parent)
            static_cast<Ogre::OverlayContainer*>(parent)->removeChild(child->getName());
        overlays->destroyOverlayElement(child);
    }
    child = nullptr;
}

void DestroyOverlay(Ogre::Overlay*& overlay, Ogre::OverlayElement*& panel)
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (overlays) {
        if (panel) {
            // The panel leaves the overlay before it is destroyed, or the overlay would keep a
            // dangling pointer to it.
            if (overlay)
                overlay->remove2D(static_cast<Ogre::OverlayContainer*>(panel));
            overlays->destroyOverlayElement(panel);
        }
        if (overlay) {
            overlay->clear();
            overlays->destroy(overlay);
        }
    }
    // Cleared even when the overlay manager is already gone, so the caller never keeps stale
    // pointers.
    panel = nullptr;
    overlay = nullptr;
}

}  // namespace OverlayPicture
