/*
 * Creates, destroys and textures HUD overlay elements through OGRE's managers. The overlay manager
 * owns the elements, so callers hold plain pointers and must give them back through
 * DestroyHudElement.
 */
#include "GUI/hud/HudElements.h"
#include <set>
#include <OgreMaterialManager.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "common/Logger.h"

Ogre::OverlayContainer* CreateHudPanel(const std::string& name)
{
    Ogre::OverlayManager& om = Ogre::OverlayManager::getSingleton();
    // Element names are unique in OGRE and creating a duplicate throws, so a leftover of the same
    // name goes first.
    if (om.hasOverlayElement(name))
        om.destroyOverlayElement(name);
    auto* panel = static_cast<Ogre::OverlayContainer*>(om.createOverlayElement("Panel", name));
    panel->setMetricsMode(Ogre::GMM_RELATIVE);
    return panel;
}

void DestroyHudElement(Ogre::OverlayElement*& element)
{
    if (!element)
        return;
    // Detached first, or the parent would keep a pointer to a destroyed child.
    if (Ogre::OverlayContainer* parent = element->getParent())
        parent->removeChild(element->getName());
    Ogre::OverlayManager::getSingleton().destroyOverlayElement(element);
    element = nullptr;
}

void SetHudPanelMaterial(Ogre::OverlayElement* element, const std::string& material)
{
    if (!element || material.empty())
        return;
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.getByName(material, Ogre::RGN_AUTODETECT)) {
        element->setMaterialName(material, Ogre::RGN_AUTODETECT);
        return;
    }
    static std::set<std::string> s_Missing;
    // The insert succeeds once per name, so a material requested every frame is logged a single
    // time.
    if (s_Missing.insert(material).second)
        LOG_ERROR("The HUD material '%s' is missing; plain white is drawn instead.", material.c_str());
    if (materials.getByName("BaseWhiteNoLighting"))
        element->setMaterialName("BaseWhiteNoLighting");
}
