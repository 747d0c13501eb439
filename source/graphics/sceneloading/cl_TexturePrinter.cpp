#include "graphics/sceneloading/cl_TexturePrinter.h"

#include <Ogre.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreTextAreaOverlayElement.h>
#include "common/Logger.h"

namespace {

// Any declared font will do for the printer; without one, texts are skipped.
Ogre::FontPtr FirstFont()
{
    Ogre::FontManager* fonts = Ogre::FontManager::getSingletonPtr();
    if (!fonts)
        return Ogre::FontPtr();
    Ogre::ResourceManager::ResourceMapIterator it = fonts->getResourceIterator();
    while (it.hasMoreElements())
        if (Ogre::FontPtr font = Ogre::static_pointer_cast<Ogre::Font>(it.getNext()))
            return font;
    return Ogre::FontPtr();
}

std::string UniqueName(const char* kind)
{
    static int counter = 0;
    return std::string("TexturePrinter/") + kind + Ogre::StringConverter::toString(++counter);
}

}  // namespace

cl_TexturePrinter::cl_TexturePrinter(Ogre::SceneManager* sceneManager, const std::string& textureName)
    : m_SceneManager(sceneManager)
{
    if (!m_SceneManager) {
        LOG_ERROR("Texture printer without scene manager");
        return;
    }
    if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr())
        m_Texture = textures->getByName(textureName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (!m_Texture || !(m_Texture->getUsage() & Ogre::TU_RENDERTARGET)) {
        LOG_ERROR("Texture printer: render texture '%s' does not exist", textureName.c_str());
        m_Texture.reset();
        return;
    }
    if (m_SceneManager->hasCamera("RTTCamera")) {
        LOG_ERROR("Texture printer: the scene already has a printer camera");
        m_Texture.reset();
        return;
    }
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays) {
        LOG_ERROR("Texture printer: no overlay manager");
        m_Texture.reset();
        return;
    }
    try {
        m_Target = m_Texture->getBuffer()->getRenderTarget();
        m_Camera = m_SceneManager->createCamera("RTTCamera");
        m_Camera->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
        m_Camera->setOrthoWindow(1.0f, 1.0f);
        m_Camera->setNearClipDistance(0.1f);
        m_Target->removeAllViewports();
        m_Viewport = m_Target->addViewport(m_Camera);
        // Only the printer's own elements go into the texture: no scene, no screen overlays.
        m_Viewport->setVisibilityMask(0);
        m_Viewport->setOverlaysEnabled(false);
        m_Viewport->setSkiesEnabled(false);
        m_Viewport->setShadowsEnabled(false);
        m_Viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 0));
        m_Target->setAutoUpdated(false);

        m_Overlay = overlays->create(UniqueName("Overlay"));
        m_Image = overlays->createOverlayElement("Panel", UniqueName("Image"));
        m_Image->setMetricsMode(Ogre::GMM_RELATIVE);
        m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_Image));
        // A text area needs a container: a transparent one covering the whole texture.
        m_TextHolder = static_cast<Ogre::OverlayContainer*>(overlays->createOverlayElement("Panel", UniqueName("TextHolder")));
        m_TextHolder->setMetricsMode(Ogre::GMM_RELATIVE);
        m_TextHolder->setDimensions(1.0f, 1.0f);
        m_Overlay->add2D(m_TextHolder);
        m_Text = overlays->createOverlayElement("TextArea", UniqueName("Text"));
        m_Text->setMetricsMode(Ogre::GMM_RELATIVE);
        m_TextHolder->addChild(m_Text);
        // Shown overlays build their geometry on first show; this one is never shown.
        m_Image->initialise();
        m_TextHolder->initialise();
        m_Text->initialise();
        if (Ogre::FontPtr font = FirstFont()) {
            // The glyph metrics exist only once the font texture is loaded; the first text's
            // layout would otherwise use empty glyphs.
            font->load();
            if (font->getMaterial())
                font->getMaterial()->load();
            static_cast<Ogre::TextAreaOverlayElement*>(m_Text)->setFontName(font->getName(), font->getGroup());
            m_HasFont = true;
        } else {
            LOG_WARNING("Texture printer: no font declared, texts are not drawn");
        }
        m_SceneManager->addRenderQueueListener(this);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Texture printer for '%s' failed: %s", textureName.c_str(), e.getDescription().c_str());
        if (m_Target)
            m_Target->removeAllViewports();
        m_Viewport = nullptr;
    }
}

cl_TexturePrinter::~cl_TexturePrinter()
{
    if (m_SceneManager)
        m_SceneManager->removeRenderQueueListener(this);
    if (m_Target)
        m_Target->removeAllViewports();
    if (m_Camera && m_SceneManager)
        m_SceneManager->destroyCamera(m_Camera);
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr()) {
        if (m_Overlay)
            overlays->destroy(m_Overlay);  // detaches, does not destroy the elements
        if (m_Text)
            overlays->destroyOverlayElement(m_Text);
        if (m_TextHolder)
            overlays->destroyOverlayElement(m_TextHolder);
        if (m_Image)
            overlays->destroyOverlayElement(m_Image);
    }
}

void cl_TexturePrinter::Start()
{
    if (!IsValid())
        return;
    m_Drawing = true;
    m_Cleared = false;
    m_Printed = 0;
}

void cl_TexturePrinter::Print(const st_Printable& printable)
{
    if (!IsValid() || !m_Drawing)
        return;
    try {
        if (printable.isImage) {
            float left = printable.left;
            if (printable.align == 1)
                left -= printable.width * 0.5f;
            else if (printable.align == 2)
                left -= printable.width;
            m_Image->setMaterialName(printable.text);
            m_Image->setParameter("uv_coords", "0 0 1 1");
            for (const auto& param : printable.params)
                m_Image->setParameter(param.first, param.second);
            m_Image->setDimensions(printable.width, printable.height);
            m_Image->setPosition(left, printable.top);
            m_Current = static_cast<Ogre::OverlayContainer*>(m_Image);
        } else {
            if (!m_HasFont)
                return;
            auto* text = static_cast<Ogre::TextAreaOverlayElement*>(m_Text);
            text->setCharHeight(printable.charHeight);
            text->setColour(printable.colour);
            text->setAlignment(printable.align == 1   ? Ogre::TextAreaOverlayElement::Center
                               : printable.align == 2 ? Ogre::TextAreaOverlayElement::Right
                                                      : Ogre::TextAreaOverlayElement::Left);
            text->setPosition(printable.left, printable.top);
            text->setCaption(printable.text);
            m_Current = m_TextHolder;
        }
        Render();
        ++m_Printed;
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Texture printer cannot draw '%s': %s", printable.text.c_str(), e.getDescription().c_str());
    }
    m_Current = nullptr;
}

void cl_TexturePrinter::Finish()
{
    if (!IsValid() || !m_Drawing)
        return;
    // Nothing drawn still leaves a cleared texture.
    if (!m_Cleared) {
        m_Current = nullptr;
        try {
            Render();
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Texture printer cannot clear its texture: %s", e.getDescription().c_str());
        }
    }
    m_Drawing = false;
}

void cl_TexturePrinter::Render()
{
    // The first render after Start clears to transparent black; later ones draw on top.
    m_Viewport->setClearEveryFrame(!m_Cleared, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
    m_Target->update(false);
    m_Cleared = true;
}

void cl_TexturePrinter::preRenderQueues()
{
    if (!m_Current || m_SceneManager->getCurrentViewport() != m_Viewport)
        return;
    // Text metrics follow the overlay manager's last viewport: make that the texture. The
    // screen's own overlays queued along the way are dropped with the scratch queue.
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr()) {
        Ogre::RenderQueue scratch;
        overlays->_queueOverlaysForRendering(m_Camera, &scratch, m_Viewport);
    }
    if (m_Current == m_TextHolder) {
        m_TextHolder->_update();
        m_Text->_updateRenderQueue(m_SceneManager->getRenderQueue());
    } else {
        m_Current->_update();
        m_Current->_updateRenderQueue(m_SceneManager->getRenderQueue());
    }
}
