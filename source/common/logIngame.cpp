/*
 * Shows log messages as text lines in an OGRE overlay, the newest at the bottom, and removes them
 * once they are old or the stack gets too tall. start creates the overlay and registers with the
 * clock and the logger; Log then filters and adds messages, and Update ages them. m_Lines owns the
 * items, whose text elements may be null when nothing can be shown. stop, which the destructor
 * also calls, unregisters before it frees lines and overlay.
 */
#include "common/logIngame.h"
#include <OgreHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreStringConverter.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "common/GameTime.h"
#include "common/Logger.h"

namespace {
const char* const kOverlayName = "overlay_logIngame";
const char* const kContainerName = "_logIngame_Container";
const char* const kFontName = "FormalOutline";
const float kLineHeight = 0.0275f;
const float kMaxAge = 5.0f;
// Relative to the screen height. At 0.0275 a line, 27 lines reach 0.7425 and fit, while the 28th
// reaches 0.77 and pushes out the oldest.
const float kMaxBottom = 0.75f;

// Written to OGRE's log directly: going through the logger would come back here.
void NoteProblem(const std::string& text)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(">>> WARNING:" + text, Ogre::LML_NORMAL);
}

// The game's own text element when the GUI registered it, else OGRE's.
std::string TextElementType(Ogre::OverlayManager& manager)
{
    const auto& factories = manager.getOverlayElementFactoryMap();
    return factories.count("RuvoTextArea") ? "RuvoTextArea" : "TextArea";
}

// Returns a null pointer when there is no font manager or no font at all; callers have to test for
// it.
Ogre::FontPtr FindFont()
{
    Ogre::FontManager* fonts = Ogre::FontManager::getSingletonPtr();
    if (!fonts)
        return Ogre::FontPtr();
    Ogre::FontPtr font = fonts->getByName(kFontName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (font)
        return font;
    // The interface font is not part of every data set: any declared font will do.
    Ogre::ResourceManager::ResourceMapIterator it = fonts->getResourceIterator();
    while (it.hasMoreElements())
        if (Ogre::FontPtr other = Ogre::static_pointer_cast<Ogre::Font>(it.getNext()))
            return other;
    return Ogre::FontPtr();
}

// Width of the text in relative screen units at the given character height.
float TextWidth(const Ogre::FontPtr& font, const std::string& text, float charHeight)
{
    if (!font)
        return 0.0f;
    // Glyph ratios are width to height, but relative widths count in screen widths, so the result
    // is divided by the viewport's aspect. At 16:9 a glyph of ratio 0.5 and height 0.0275 is about
    // 0.0077 wide.
    float aspect = 1.0f;
    if (Ogre::OverlayManager* manager = Ogre::OverlayManager::getSingletonPtr()) {
        // Viewport sizes read 0 before the first overlay render.
        if (manager->getViewportWidth() > 0 && manager->getViewportHeight() > 0)
            aspect = manager->getViewportAspectRatio();
    }
    float width = 0.0f;
    // Unsigned, so bytes above 127 do not turn into negative glyph codes. Each byte is measured as
    // one glyph.
    for (unsigned char c : text) {
        if (c == ' ')
            width += font->getGlyphAspectRatio('0') * charHeight / aspect;
        else
            width += font->getGlyphAspectRatio(c) * charHeight / aspect;
    }
    return width;
}
}  // namespace

cl_logIngame::cl_logIngame() = default;

cl_logIngame::~cl_logIngame()
{
    stop();
}

bool cl_logIngame::init()
{
    // Something already created counts as success, so repeated calls build nothing twice.
    if (m_Overlay || m_Container)
        return true;
    m_LineCounter = 0;
    Ogre::OverlayManager* manager = Ogre::OverlayManager::getSingletonPtr();
    // Overlay elements build vertex buffers: without a buffer manager (no render system) they crash.
    if (!manager || !Ogre::HardwareBufferManager::getSingletonPtr()) {
        NoteProblem("On-screen log: no overlay system, lines are kept but not shown.");
        return false;
    }
    try {
        m_Overlay = manager->getByName(kOverlayName);
        if (!m_Overlay)
            m_Overlay = manager->create(kOverlayName);
        m_Overlay->show();
        m_Container = static_cast<Ogre::OverlayContainer*>(manager->createOverlayElement("Panel", kContainerName));
        m_Container->setMetricsMode(Ogre::GMM_RELATIVE);
        m_Container->setPosition(0, 0);
        m_Container->setDimensions(1, 1);
        m_Overlay->add2D(m_Container);
    } catch (const Ogre::Exception& e) {
        NoteProblem("On-screen log cannot create its overlay: " + e.getDescription());
        // Clears away whatever was created before the exception, so a later init starts afresh.
        deinit();
        return false;
    }
    return true;
}

// Takes things down from the inside out: lines leave the container, the container leaves the
// overlay, and the overlay goes last. It also copes with a half-finished init, where some of these
// are null.
void cl_logIngame::deinit()
{
    for (size_t i = m_Lines.size(); i > 0; --i)
        removeLine(i - 1);
    Ogre::OverlayManager* manager = Ogre::OverlayManager::getSingletonPtr();
    if (manager) {
        if (m_Container) {
            if (m_Overlay)
                m_Overlay->remove2D(m_Container);
            manager->destroyOverlayElement(m_Container);
        }
        if (m_Overlay)
            manager->destroy(m_Overlay);
    }
    m_Container = nullptr;
    m_Overlay = nullptr;
}

// The result of init is not needed: without an overlay the lines are still collected and aged. A
// call while already started registers nothing again.
void cl_logIngame::start()
{
    if (!m_Overlay && !m_Container)
        init();
    if (m_Started)
        return;
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->RegisterListener(this, "default", 0);
    if (cl_Logger* logger = cl_Logger::GetSingleton())
        logger->AddLogListener(this);
    addLine("IngameLogger started!");
    m_Started = true;
}

// The listeners are removed first, so neither the clock nor the logger calls in while the lines
// are being freed.
void cl_logIngame::stop()
{
    if (!m_Started)
        return;
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->UnregisterListener(this);
    if (cl_Logger* logger = cl_Logger::GetSingleton())
        logger->RemoveLogListener(this);
    m_Started = false;
    deinit();
}

// The type is tested as a bit against m_Filter. A message filtered out returns true as well.
bool cl_logIngame::Log(const std::string& message, en_LogTypeFlag type)
{
    if ((static_cast<int>(type) & m_Filter) != 0)
        addLine(message);
    return true;
}

void cl_logIngame::addLine(const std::string& message)
{
    logItem* item = new logItem();
    item->age = 0.0f;
    Ogre::OverlayManager* manager = Ogre::OverlayManager::getSingletonPtr();
    if (manager && m_Container) {
        // The counter gives each line its own element name, as in "LogIngame_msg07". init sets it
        // back to 0, so an element left under the same name is destroyed first.
        const std::string name = string_format("LogIngame_msg%02i", m_LineCounter);
        Ogre::OverlayElement* element = nullptr;
        try {
            if (manager->hasOverlayElement(name))
                manager->destroyOverlayElement(name);
            element = manager->createOverlayElement(TextElementType(*manager), name);
            element->setMetricsMode(Ogre::GMM_RELATIVE);
            Ogre::FontPtr font = FindFont();
            if (!font) {
                // Static, so the missing font is reported once per program run and not for every
                // line.
                static bool warned = false;
                if (!warned)
                    NoteProblem(string_format("On-screen log: no font ('%s' or any other), lines are not shown.", kFontName));
                warned = true;
                manager->destroyOverlayElement(element);
                // The line stays in the list without an element; setPosOfLabels then counts it
                // with the standard height.
                element = nullptr;
            } else {
                element->setParameter("font_name", font->getName());
                element->setParameter("char_height", Ogre::StringConverter::toString(kLineHeight));
                element->setParameter("spacing_offset", Ogre::StringConverter::toString(-0.002f));
                element->setParameter("line_spacing", Ogre::StringConverter::toString(1));
                element->setColour(Ogre::ColourValue::White);
                element->setCaption(message);
                element->setWidth(TextWidth(font, message, kLineHeight));
                element->setHeight(kLineHeight);
                element->setParameter("shrink_to_fit", "false");
                element->show();
                m_Container->addChild(element);
            }
        } catch (const Ogre::Exception& e) {
            NoteProblem("On-screen log cannot show a line: " + e.getDescription());
            // The element may have failed halfway through its setup, so it is destroyed and the
            // line is kept without one.
            if (element && manager->hasOverlayElement(name))
                manager->destroyOverlayElement(element);
            element = nullptr;
        }
        item->element = element;
    }
    m_Lines.push_back(item);
    ++m_LineCounter;
    setPosOfLabels();
}

// Detaches the element from the container before destroying it, then frees the item. An index past
// the end is ignored.
void cl_logIngame::removeLine(size_t index)
{
    if (index >= m_Lines.size())
        return;
    logItem* item = m_Lines[index];
    m_Lines.erase(m_Lines.begin() + static_cast<long>(index));
    if (item->element) {
        if (m_Container)
            m_Container->removeChild(item->element->getName());
        if (Ogre::OverlayManager* manager = Ogre::OverlayManager::getSingletonPtr())
            manager->destroyOverlayElement(item->element);
    }
    delete item;
}

// Stacks the lines from the top. Removing the oldest invalidates the loop's iterator, so the pass
// stops and starts over; it ends because every restart leaves one line fewer.
void cl_logIngame::setPosOfLabels()
{
    bool restart = true;
    while (restart) {
        restart = false;
        float y = 0.0f;
        for (logItem* item : m_Lines) {
            if (item->element)
                item->element->setPosition(0.0f, y);
            y += item->element ? item->element->getHeight() : kLineHeight;
            if (y >= kMaxBottom) {
                removeLine(0);
                restart = true;
                break;
            }
        }
    }
}

void cl_logIngame::Update(float dt)
{
    bool removed = false;
    for (logItem* item : m_Lines)
        item->age += dt;
    // Goes backwards, so an erased line does not shift the ones still to be checked.
    for (size_t i = m_Lines.size(); i > 0; --i) {
        if (m_Lines[i - 1]->age > kMaxAge) {
            removeLine(i - 1);
            removed = true;
        }
    }
    // Moves the remaining lines up into the gaps; without a removal the positions are still right.
    if (removed)
        setPosOfLabels();
}
