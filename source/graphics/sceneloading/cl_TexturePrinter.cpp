/*
 * Prints a batch of images and texts into an existing render texture by drawing overlay elements
 * with the scene manager's help. A run goes Start, Print for each item, then Finish, and
 * BatchPrint wraps all three. Print draws nothing: it lays out and measures the item and queues it
 * in m_Draws. Finish updates the texture once, and during that update preRenderQueues draws the
 * queue in order, so later items cover earlier ones. One image element and one text element are
 * shared by all items, so each is set up afresh before it is drawn. Start and Finish also switch
 * the overlay manager to the texture's size and back.
 */
#include "graphics/sceneloading/cl_TexturePrinter.h"

#include <exception>
#include <Ogre.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreTextAreaOverlayElement.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/sceneloading/IMeasuredText.h"

namespace {

const char* const kCameraName = "RTTCamera";
const char* const kImageName = "_Back";
const char* const kTextName = "_pups";
const char* const kOverlayName = "_TexturePrinter";
const char* const kTextType = "RuvoTextArea";
const char* const kDefaultFont = "Dauphin";

// Turns the anchor point into a left edge. With left 0.5 and width 0.2, align 1 centres the item
// at 0.4, align 2 ends it at the anchor and gives 0.3, and other values start it at 0.5.
float AlignedLeft(const st_Printable& printable, float width)
{
    if (printable.align == 1)
        return printable.left - 0.5f * width;
    if (printable.align == 2)
        return printable.left - width;
    return printable.left;
}

// A viewport that shows overlays, of the given size: the one the overlay manager measured by
// before a print run (the window's).
Ogre::Viewport* OverlayViewport(Ogre::RenderSystem* system, Ogre::Viewport* preferred, int width, int height)
{
    // The size must match exactly, because the overlay manager takes over the size of the viewport
    // it is shown. A viewport with overlays turned off is passed over even if its size fits.
    auto fits = [&](Ogre::Viewport* v) {
        return v && v->getCamera() && v->getOverlaysEnabled() && v->getActualWidth() == width &&
               v->getActualHeight() == height;
    };
    if (fits(preferred))
        return preferred;
    // The viewport that was active before the run may be one without overlays or of another size,
    // so the viewports of every render target are searched for the first that fits.
    Ogre::RenderSystem::RenderTargetIterator targets = system->getRenderTargetIterator();
    while (targets.hasMoreElements()) {
        Ogre::RenderTarget* target = targets.getNext();
        for (unsigned short i = 0; i < target->getNumViewports(); ++i)
            if (fits(target->getViewport(i)))
                return target->getViewport(i);
    }
    // With no match Finish skips the switch back and leaves the overlay manager's size alone.
    return nullptr;
}

}  // namespace

// Builds the camera, the two elements and the viewport, or logs why it cannot. The destructor
// releases whatever is not null, so after an early return or a failure halfway it destroys only
// what this printer got hold of.
cl_TexturePrinter::cl_TexturePrinter(Ogre::SceneManager* sceneManager, const std::string& textureName)
    : m_SceneManager(sceneManager)
{
    if (!m_SceneManager) {
        LOG_ERROR("Texture printer without scene manager");
        return;
    }
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!overlays || !textures) {
        LOG_ERROR("Texture printer: no overlay or texture manager");
        return;
    }
    Ogre::TexturePtr texture =
        textures->getByName(textureName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    // A texture made without render target usage has no render target to attach a viewport to, so
    // it is refused like a missing one.
    if (!texture || !(texture->getUsage() & Ogre::TU_RENDERTARGET)) {
        LOG_ERROR("Texture printer: render texture '%s' does not exist", textureName.c_str());
        return;
    }
    // The names are fixed: a second printer would take the first one's camera and elements.
    if (m_SceneManager->hasCamera(kCameraName) || overlays->hasOverlayElement(kImageName) ||
        overlays->hasOverlayElement(kTextName)) {
        LOG_ERROR("Texture printer for '%s' refused: another printer exists", textureName.c_str());
        return;
    }
    try {
        // Only the bare pointer is kept, which does not hold the texture in memory. The texture
        // has to outlive the printer, since MeasureText and the destructor still use it and its
        // target.
        m_Texture = texture.get();
        m_Target = texture->getBuffer()->getRenderTarget();

        m_Camera = m_SceneManager->createCamera(kCameraName);
        m_Camera->setAutoAspectRatio(false);
        m_Camera->setAspectRatio(1.0f);
        m_Camera->setFOVy(Ogre::Degree(90.0f));
        m_Camera->setNearClipDistance(0.01f);
        m_Camera->setFarClipDistance(50.0f);
        Ogre::Matrix4 ortho;
        MakeOrtho2D(-1.0f, 1.0f, -1.0f, 1.0f, 0.01f, 1000.0f, ortho);
        // From here on the custom matrix is the camera's projection, in place of the one derived
        // from the field of view and clip distances above.
        m_Camera->setCustomProjectionMatrix(true, ortho);
        m_Camera->setAspectRatio(1.0f);
        m_CameraNode = m_SceneManager->getRootSceneNode()->createChildSceneNode();
        m_CameraNode->attachObject(m_Camera);
        m_CameraNode->setPosition(0.0f, 0.0f, 51.0f);
        m_CameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);

        // Neither element is shown; the hidden overlay only gives them their transform.
        m_Overlay = overlays->create(kOverlayName);
        m_ImageElement = overlays->createOverlayElement("Panel", kImageName);
        m_ImageElement->setMetricsMode(Ogre::GMM_RELATIVE);
        // The element gets the overlay as its parent without being added to it, so the overlay
        // never queues it for drawing. Drawing happens only through preRenderQueues.
        m_ImageElement->_notifyParent(nullptr, m_Overlay);
        m_ImageElement->initialise();
        m_ImageElement->show();

        // Creating an element of an unregistered type throws, so the factory map is asked first.
        if (overlays->getOverlayElementFactoryMap().count(kTextType)) {
            m_TextElement = overlays->createOverlayElement(kTextType, kTextName);
            // Stays null if the element does not offer IMeasuredText. MeasureText then casts it to
            // OGRE's TextAreaOverlayElement, so a type registered under this name must be one or
            // the other.
            m_Measure = dynamic_cast<IMeasuredText*>(m_TextElement);
        } else {
            static bool logged = false;
            if (!logged)
                LOG_WARNING("Texture printer: no '%s' element type registered; texts use OGRE's TextArea", kTextType);
            logged = true;
            m_TextElement = overlays->createOverlayElement("TextArea", kTextName);
        }
        // Relative metrics make positions and sizes fractions of the viewport, so 0.5 is the
        // middle of the texture whatever its resolution.
        m_TextElement->setMetricsMode(Ogre::GMM_RELATIVE);
        m_TextElement->_notifyParent(nullptr, m_Overlay);
        // A missing default font is no failure of the printer: m_HasFont stays false, texts are
        // skipped and images still print.
        SetFont(kDefaultFont);
        if (m_Measure) {
            m_TextElement->setParameter("spacing_offset", "0");
            m_TextElement->setParameter("line_spacing", "0.8");
        }
        m_TextElement->setParameter("char_height", "0.1");
        m_TextElement->initialise();
        m_TextElement->show();

        m_Target->removeAllViewports();
        m_Viewport = m_Target->addViewport(m_Camera, 0, 0.0f, 0.0f, 1.0f, 1.0f);
        // Only the printer's own draws go into the texture: no scene, no screen overlays.
        m_Viewport->setVisibilityMask(0);
        m_Viewport->setOverlaysEnabled(false);
        m_Viewport->setSkiesEnabled(false);
        m_Viewport->setShadowsEnabled(false);
        // The zero colour has zero alpha too, so parts of the texture that nothing is printed on
        // stay transparent.
        m_Viewport->setBackgroundColour(Ogre::ColourValue::ZERO);
        // Without this the texture would be redrawn with every frame, and since m_Draws is empty
        // outside a run, the next frame would wipe what was printed. Render asks for the one
        // update needed.
        m_Target->setAutoUpdated(false);
        // Registered last, once everything preRenderQueues uses exists.
        m_SceneManager->addRenderQueueListener(this);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Texture printer for '%s' failed: %s", textureName.c_str(), e.getDescription().c_str());
        // The viewport refers to the camera, so it is taken off the target at once. The other
        // members keep their values for the destructor to release.
        if (m_Target)
            m_Target->removeAllViewports();
        m_Viewport = nullptr;
    }
}

// Ends a run that was left open, then takes things down in order of use: the listener first, the
// viewport before its camera, and the elements before the overlay they have as parent.
cl_TexturePrinter::~cl_TexturePrinter()
{
    if (m_RenderSystem)
        Finish();
    if (m_SceneManager)
        m_SceneManager->removeRenderQueueListener(this);
    if (m_Target)
        m_Target->removeAllViewports();
    if (m_Camera)
        m_SceneManager->destroyCamera(m_Camera);
    if (m_CameraNode)
        m_SceneManager->destroySceneNode(m_CameraNode);
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr()) {
        if (m_TextElement)
            overlays->destroyOverlayElement(m_TextElement);
        if (m_ImageElement)
            overlays->destroyOverlayElement(m_ImageElement);
        if (m_Overlay)
            overlays->destroy(m_Overlay);
    }
}

// Runs one whole print with a temporary printer. The list is not const because Print writes the
// measured width and height of each text back into its entry.
void cl_TexturePrinter::BatchPrint(Ogre::SceneManager* sceneManager, const std::string& textureName,
                                   std::list<st_Printable>& printables)
{
    cl_TexturePrinter printer(sceneManager, textureName);
    printer.Start();
    for (st_Printable& printable : printables)
        printer.Print(printable);
    printer.Finish();
}

// Choose the font before the first Print of a run. Texts are measured in Print but drawn in
// Finish, and both use the font the shared element has at that moment.
void cl_TexturePrinter::SetFont(const std::string& fontName)
{
    if (!m_TextElement)
        return;
    Ogre::FontManager* fonts = Ogre::FontManager::getSingletonPtr();
    Ogre::FontPtr font =
        fonts ? fonts->getByName(fontName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME) : Ogre::FontPtr();
    if (!font) {
        LOG_ERROR("Texture printer: font '%s' does not exist%s", fontName.c_str(),
                  m_HasFont ? "; the font stays as it was" : "; texts are not printed");
        return;
    }
    try {
        // The glyph measures exist only once the font and its texture are loaded.
        font->load();
        if (font->getMaterial())
            font->getMaterial()->load();
        m_TextElement->setParameter("font_name", fontName);
        m_HasFont = true;
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Texture printer: font '%s' cannot be used: %s", fontName.c_str(), e.getDescription().c_str());
    }
}

// Opens a run. A non-null m_RenderSystem marks the run as open: Print refuses to work without it,
// and the destructor finishes a run that still has it.
void cl_TexturePrinter::Start()
{
    if (!IsValid())
        return;
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    m_RenderSystem = root ? root->getRenderSystem() : nullptr;
    if (!m_RenderSystem) {
        LOG_ERROR("Texture printer: no render system");
        return;
    }
    // Remembered before anything switches viewports, so that Finish can hand it back. Start and
    // Finish must come in pairs, because another Start in between would save the texture's size as
    // the one to restore.
    m_PreviousViewport = m_RenderSystem->_getViewport();
    m_Draws.clear();
    m_Printed = 0;
    // Texts are measured and laid out in the texture's proportions.
    ShowOverlaysViewport(m_Viewport);
}

// Queues one item. Exceptions stop here, so an item that fails is logged and the rest of the batch
// still prints.
void cl_TexturePrinter::Print(st_Printable& printable)
{
    if (!IsValid())
        return;
    if (!m_RenderSystem) {
        LOG_ERROR("Texture printer: '%s' printed outside a print run", printable.text.c_str());
        return;
    }
    try {
        if (printable.isImage)
            printImage(printable);
        else
            printText(printable);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Texture printer cannot print '%s': %s", printable.text.c_str(), e.getDescription().c_str());
    } catch (const std::exception& e) {
        LOG_ERROR("Texture printer cannot print '%s': %s", printable.text.c_str(), e.what());
    }
}

void cl_TexturePrinter::Finish()
{
    if (!IsValid() || !m_RenderSystem)
        return;
    // One update for the whole run: every update of its own would make software GL go over
    // the whole texture again. A run that drew nothing still leaves a cleared texture.
    try {
        Render();
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Texture printer cannot draw into its texture: %s", e.getDescription().c_str());
    }
    // The draws are dropped even if rendering failed, so they cannot turn up in a later run.
    m_Draws.clear();
    // Give the window back its viewport, and the overlay manager the window's size, so that
    // what is measured or drawn next is not taken for the texture.
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    Ogre::Viewport* screen = nullptr;
    // A width of 0 means the overlay manager had not measured a viewport before the run, so there
    // is no size to give back.
    if (overlays && m_LastOverlayWidth > 0)
        screen = OverlayViewport(m_RenderSystem, m_PreviousViewport, m_LastOverlayWidth, m_LastOverlayHeight);
    if (screen)
        ShowOverlaysViewport(screen);
    if (m_PreviousViewport && m_PreviousViewport != m_Viewport)
        m_RenderSystem->_setViewport(m_PreviousViewport);
    // Clearing these closes the run: a second Finish does nothing, and Print reports an error
    // until the next Start.
    m_PreviousViewport = nullptr;
    m_RenderSystem = nullptr;
}

void cl_TexturePrinter::printText(st_Printable& printable)
{
    if (!m_HasFont)
        return;
    // The caption, character height and parameters must be on the element before it can be
    // measured. The width is not known yet, so 0 stands in, and the position is not final either.
    LayOutText(printable, printable.left, 0.0f);
    const float width = MeasureText();
    printable.width = width;
    // The height is that of one line, even if the text has line breaks.
    printable.height = printable.charHeight;
    // The edge is worked out now from the measured width. A text anchored at 0.5 with align 2 and
    // measured at 0.3 is queued with its left edge at 0.2.
    m_Draws.push_back({printable, AlignedLeft(printable, width), width});
    ++m_Printed;
}

// Puts a text on the shared element, once to measure it and once more to draw it. The extra
// parameters go first, so the item's own height, caption, position and colour win over them.
void cl_TexturePrinter::LayOutText(const st_Printable& printable, float left, float width)
{
    for (const auto& param : printable.params)
        m_TextElement->setParameter(param.first, param.second);
    m_TextElement->setParameter("char_height", Ogre::StringConverter::toString(printable.charHeight));
    m_TextElement->setCaption(Ogre::DisplayString(printable.text));
    m_TextElement->setDimensions(width, printable.charHeight);
    m_TextElement->setPosition(left, printable.top);
    m_TextElement->setColour(printable.colour);
}

// Queues an image, whose text field holds the name of its material. Width and height are taken as
// the caller gave them, unlike those of a text.
void cl_TexturePrinter::printImage(st_Printable& printable)
{
    if (printable.text.empty())
        return;
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        printable.text, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (!material) {
        LOG_ERROR("Texture printer: material '%s' does not exist", printable.text.c_str());
        return;
    }
    // Loaded now, so that a material that throws on loading is logged in Print and never reaches
    // the queue.
    material->load();
    m_Draws.push_back({printable, AlignedLeft(printable, printable.width), printable.width});
    ++m_Printed;
}

// Draws the image element with one pass of its current material. The material must already be set
// and the pass must exist; preRenderQueues sees to both.
void cl_TexturePrinter::printImagePass(int pass)
{
    Ogre::Technique* technique = m_ImageElement->getMaterial()->getTechnique(0);
    // The last argument turns off shadow derivation, so the given pass is used as it is.
    m_SceneManager->_injectRenderWithPass(technique->getPass(static_cast<unsigned short>(pass)), m_ImageElement,
                                          false);
}

// Returns the width of the text now on the element, as a fraction of the texture's width.
// LayOutText has to run first.
float cl_TexturePrinter::MeasureText()
{
    if (m_Measure)
        return m_Measure->GetStringWidth();
    // OGRE's own text area: the glyphs' advances up to the first line break, a space as wide
    // as a "0", in the texture's proportions.
    auto* text = static_cast<Ogre::TextAreaOverlayElement*>(m_TextElement);
    const Ogre::FontPtr& font = text->getFont();
    // Avoids a division by zero. With a width of 0 every alignment gives the same left edge.
    if (!font || m_Texture->getWidth() == 0)
        return 0.0f;
    // Character heights are fractions of the texture's height but widths are fractions of its
    // width. On a 1024 by 512 texture the factor is 0.5, so a glyph of aspect 0.6 at height 0.1
    // adds 0.6 * 0.1 * 0.5 = 0.03.
    const float aspect = float(m_Texture->getHeight()) / float(m_Texture->getWidth());
    const float height = text->getCharHeight();
    float width = 0.0f;
    for (Ogre::UTFString::unicode_char c : text->getCaption().asUTF32()) {
        if (c == '\r' || c == '\n' || c == 0x85)
            break;
        width += font->getGlyphAspectRatio(c == ' ' ? '0' : c) * height * aspect;
    }
    return width;
}

// Makes the overlay manager take on the size of the given viewport, which relative positions and
// text proportions are computed from.
void cl_TexturePrinter::ShowOverlaysViewport(Ogre::Viewport* viewport)
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays || !viewport || !viewport->getCamera())
        return;
    // Going to the texture, the size in force until now is saved first, because the call below
    // replaces it. Finish needs it to find the viewport to return to.
    if (viewport == m_Viewport) {
        m_LastOverlayWidth = overlays->getViewportWidth();
        m_LastOverlayHeight = overlays->getViewportHeight();
    }
    // The screen's overlays queued along the way are dropped with the scratch queue.
    Ogre::RenderQueue scratch;
    // Called for its side effect: while queuing, the overlay manager stores the viewport's size
    // and has its overlays adapt to it.
    overlays->_queueOverlaysForRendering(viewport->getCamera(), &scratch, viewport);
}

// Clears the texture and draws the queue through preRenderQueues. Because of the clear, each run
// replaces the whole content and adds nothing to an earlier one.
void cl_TexturePrinter::Render()
{
    m_Viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL);
    // The argument false leaves out the buffer swap.
    m_Target->update(false);
}

// Called by the scene manager for each viewport it renders, the window's included, so anything but
// the printer's own viewport is left alone. A draw that throws is logged and the next one goes on.
void cl_TexturePrinter::preRenderQueues()
{
    if (m_SceneManager->getCurrentViewport() != m_Viewport)
        return;
    for (const st_Draw& draw : m_Draws) {
        const st_Printable& printable = draw.printable;
        try {
            if (printable.isImage) {
                m_ImageElement->setMaterialName(printable.text, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
                // Resets the texture coordinates an earlier image may have set on the shared
                // element. The item's parameters follow, so they can still choose their own.
                m_ImageElement->setParameter("uv_coords", "0 0 1 1");
                for (const auto& param : printable.params)
                    m_ImageElement->setParameter(param.first, param.second);
                m_ImageElement->setDimensions(printable.width, printable.height);
                m_ImageElement->setPosition(draw.left, printable.top);
                // The hidden overlay never updates its elements, so the new position and size only
                // reach the geometry through this call.
                m_ImageElement->_update();
                const Ogre::MaterialPtr& material = m_ImageElement->getMaterial();
                // An image is drawn with all passes of its first technique, one after the other,
                // while a text below uses just the first pass.
                if (material && material->getNumTechniques() > 0)
                    for (unsigned short i = 0; i < material->getTechnique(0)->getNumPasses(); ++i)
                        printImagePass(int(i));
            } else {
                // Laid out again because the element still holds the text measured last, and this
                // time with the aligned edge and the real width.
                LayOutText(printable, draw.left, draw.width);
                m_TextElement->_update();
                const Ogre::MaterialPtr& material = m_TextElement->getMaterial();
                if (material && material->getNumTechniques() > 0 && material->getTechnique(0)->getNumPasses() > 0)
                    m_SceneManager->_injectRenderWithPass(material->getTechnique(0)->getPass(0), m_TextElement, false);
            }
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Texture printer cannot draw '%s': %s", printable.text.c_str(), e.getDescription().c_str());
        }
    }
}
