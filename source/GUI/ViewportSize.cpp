/*
 * Finds a viewport size in pixels by trying the overlay manager, then the render system's current
 * viewport, then the render targets' viewports. The first source with a positive width and height
 * wins. If none has one, it returns false and leaves both outputs as they were.
 */
#include "GUI/ViewportSize.h"
#include <OgreRenderSystem.h>
#include <OgreRenderTarget.h>
#include <OgreRoot.h>
#include <OgreViewport.h>
#include <Overlay/OgreOverlayManager.h>

bool CurrentViewportSize(float& width, float& height)
{
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr()) {
        if (overlays->getViewportWidth() > 0 && overlays->getViewportHeight() > 0) {
            width = float(overlays->getViewportWidth());
            height = float(overlays->getViewportHeight());
            return true;
        }
    }
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
    if (!system)
        return false;
    const Ogre::Viewport* viewport = system->_getViewport();
    // The render system may have no current viewport, or an empty one, for example before anything
    // has been drawn.
    if (!viewport || viewport->getActualWidth() <= 0 || viewport->getActualHeight() <= 0) {
        viewport = nullptr;
        Ogre::RenderSystem::RenderTargetIterator targets = system->getRenderTargetIterator();
        // The break below leaves only the inner loop; the test on viewport here ends the search
        // over targets.
        while (!viewport && targets.hasMoreElements()) {
            Ogre::RenderTarget* target = targets.getNext();
            for (unsigned short i = 0; i < target->getNumViewports(); ++i) {
                const Ogre::Viewport* candidate = target->getViewport(i);
                if (candidate->getActualWidth() > 0 && candidate->getActualHeight() > 0) {
                    viewport = candidate;
                    break;
                }
            }
        }
    }
    if (!viewport)
        return false;
    width = float(viewport->getActualWidth());
    height = float(viewport->getActualHeight());
    return true;
}
