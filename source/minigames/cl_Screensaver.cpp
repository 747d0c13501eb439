/*
 * Runs a slideshow on two stacked panels: the main panel holds the next picture and its child, the
 * current panel, covers it with the present one. Update counts m_Remaining down and lowers the
 * current panel's alpha near the end, so the next picture shows through. When the time is up,
 * NextImage moves both panels one picture on. OnStart builds the overlay and calls NextImage for
 * the first picture; DestroyOverlay takes the overlay down on abort, on destruction and when
 * building fails.
 */
#include "minigames/cl_Screensaver.h"

#include <algorithm>
#include <cstdlib>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "minigames/OverlayPicture.h"

namespace {

const char* const kMainMaterial = "Screensaver/MainPanel";
const char* const kCurrentMaterial = "Screensaver/CurrentImage";
// Must agree with the char_height text given to the caption in OnStart, as a share of the screen
// height.
const float kCaptionHeight = 0.0375f;

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

}  // namespace

cl_Screensaver::~cl_Screensaver()
{
    DestroyOverlay();
}

void cl_Screensaver::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    // Read before the pictures, because each picture without its own duration falls back to this
    // value.
    m_DefaultDuration = FiniteAttributeOr(element, "defaultduration", 10.0f);
    m_FadeTime = FiniteAttributeOr(element, "fadetime", 1.0f);
    const char* loop = element->Attribute("loop");
    m_Loop = loop && std::string(loop) == "true";
    for (TiXmlElement* image = element->FirstChildElement("image"); image; image = image->NextSiblingElement("image")) {
        const char* texture = image->GetText();
        if (!texture || !*texture) {
            LOG_WARNING("A screensaver picture without a texture name (row %i) is left out.", image->Row());
            continue;
        }
        float texSize = FiniteAttributeOr(image, "texsize", 2048.0f);
        if (texSize <= 0.0f)
            texSize = 1024.0f;
        st_ScreensaverImage entry;
        entry.texture = texture;
        entry.caption = image->Attribute("caption") ? image->Attribute("caption") : "";
        entry.duration = FiniteAttributeOr(image, "duration", m_DefaultDuration);
        // The share of the texture that the picture fills: a width of 1600 in a 2048 texture gives
        // 0.78125, and NextImage uses it as the right edge of the uv window.
        entry.u = FiniteAttributeOr(image, "width", 2048.0f) / texSize;
        entry.v = FiniteAttributeOr(image, "height", 2048.0f) / texSize;
        m_Images.push_back(entry);
    }
}

// Width of a 16:10 panel of full screen height, as a fraction of the screen width. At 1920 by 1080
// it is 1728 / 1920 = 0.9; at 1024 by 768 it is 1.2, so the panel reaches past both sides.
float cl_Screensaver::PanelWidth(float viewportWidth, float viewportHeight)
{
    return viewportWidth > 0.0f ? (viewportHeight / 10.0f * 16.0f) / viewportWidth : 1.0f;
}

float cl_Screensaver::CaptionLeft(float panelLeft, float captionWidth)
{
    return (1.0f - panelLeft - captionWidth) * 0.5f;
}

// An empty preference means the default limit. Text that is not wholly a number, such as "5m", and
// limits of zero or below turn the screensaver off instead of falling back to the default.
bool cl_Screensaver::IsDue(float idleSeconds, const std::string& preference)
{
    float limit = kDefaultIdleSeconds;
    if (!preference.empty()) {
        char* end = nullptr;
        limit = std::strtof(preference.c_str(), &end);
        // Written as a negated comparison so that a parsed NaN is refused as well.
        if (end == preference.c_str() || *end != '\0' || !(limit > 0.0f))
            return false;
    }
    return idleSeconds >= limit;
}

void cl_Screensaver::OnStart(const std::string& name)
{
    cl_FullscreenMinigame::OnStart(name);
    if (cl_IngameMenu* hud = Hud())
        hud->SetPillarboxByAspectRatio(4.0f / 3.0f, 1.6f);
    m_Remaining = 0.0f;
    m_Alpha = 1.0f;
    m_Caption.clear();
    if (m_Images.empty())
        LOG_WARNING("The screensaver '%s' has no pictures: it ends at once.", name.c_str());

    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (overlays && overlays->getViewportWidth() > 0 && Ogre::MaterialManager::getSingletonPtr()) {
        const float width = PanelWidth(float(overlays->getViewportWidth()), float(overlays->getViewportHeight()));
        // Centres the panel; a width of 0.9 leaves 0.05 on each side, and a width above 1 gives a
        // negative left edge.
        m_PanelLeft = (1.0f - width) / 2.0f;
        // Ogre throws when an overlay or element name is already taken, so a failure halfway must
        // remove what was already built.
        try {
            m_Overlay = overlays->create(name);
            m_Overlay->show();
            // The data may define the two materials; they are made plain when it does not.
            OverlayPicture::PlainMaterial(kMainMaterial);
            OverlayPicture::PlainMaterial(kCurrentMaterial);
            m_MainPanel = overlays->createOverlayElement("Panel", "_screensaver_panel");
            m_MainPanel->setMetricsMode(Ogre::GMM_RELATIVE);
            m_MainPanel->show();
            m_MainPanel->setMaterialName(kMainMaterial);
            m_MainPanel->setParameter("uv_coords", "0 0 1 1");
            m_MainPanel->setDimensions(width, 1.0f);
            m_MainPanel->setPosition(m_PanelLeft, 0.0f);
            m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_MainPanel));
            m_CurrentPanel = overlays->createOverlayElement("Panel", "_screensaver_currentimage");
            m_CurrentPanel->setMetricsMode(Ogre::GMM_RELATIVE);
            m_CurrentPanel->show();
            m_CurrentPanel->setMaterialName(kCurrentMaterial);
            m_CurrentPanel->setParameter("uv_coords", "0 0 1 1");
            m_CurrentPanel->setDimensions(width, 1.0f);
            // A child's position counts from its parent's corner, so zero puts this panel exactly
            // over the main one.
            m_CurrentPanel->setPosition(0.0f, 0.0f);
            static_cast<Ogre::OverlayContainer*>(m_MainPanel)->addChild(m_CurrentPanel);
            m_CaptionText = overlays->createOverlayElement("RuvoTextArea", "_screensaver_caption");
            m_CaptionText->setMetricsMode(Ogre::GMM_RELATIVE);
            m_CaptionText->setDimensions(1.0f, 0.0f);
            m_CaptionText->setPosition(0.0f, 0.0f);
            m_CaptionText->setParameter("font_name", "FormalOutline");
            m_CaptionText->setParameter("char_height", "0.0375");
            m_CaptionText->setParameter("spacing_offset", "-0.002");
            m_CaptionText->setParameter("line_spacing", "1");
            m_CaptionText->setColour(Ogre::ColourValue::White);
            m_CaptionText->show();
            if (auto* text = dynamic_cast<cl_RuvoTextAreaOverlayElement*>(m_CaptionText))
                text->SetShrinkingMaxWidth(false);
            static_cast<Ogre::OverlayContainer*>(m_MainPanel)->addChild(m_CaptionText);
        } catch (const Ogre::Exception& error) {
            LOG_ERROR("The screensaver '%s' cannot show its pictures: %s", name.c_str(), error.getDescription().c_str());
            DestroyOverlay();
        }
    } else {
        LOG_ERROR("The screensaver '%s' has no overlays to show its pictures in.", name.c_str());
    }
    // NextImage steps forward before it shows anything, so starting at -1 makes picture 0 the
    // first.
    m_CurrentIndex = -1;
    NextImage();
}

// Makes the next picture current and prepares the one after it on the main panel. The result tells
// whether a following picture exists; Update passes it on, while OnStart ignores it. Without
// panels the indices and times still advance.
bool cl_Screensaver::NextImage()
{
    const int n = int(m_Images.size());
    // Nothing to show: also a looping show ends here instead of dividing by zero.
    if (n == 0 || m_CurrentIndex >= n)
        return false;
    m_CurrentIndex += 1;
    if (m_Loop)
        m_CurrentIndex %= n;
    if (m_CurrentIndex < n) {
        const st_ScreensaverImage& image = m_Images[m_CurrentIndex];
        // The fade comes on top of the picture's own duration: 10 seconds with a fade time of 1
        // gives 11, of which the first 10 are fully opaque.
        m_Remaining = image.duration + m_FadeTime;
        if (m_CurrentPanel) {
            OverlayPicture::ShowPicture(kCurrentMaterial, image.texture, "screensaver", "its place stays empty");
            m_CurrentPanel->setParameter("uv_coords", Ogre::StringUtil::format("0 0 %f %f", image.u, image.v));
        }
        // The current panel now carries the picture that was showing through from below, so making
        // it opaque again causes no visible jump.
        SetAlpha(1.0f);
    }
    m_NextIndex = m_CurrentIndex + 1;
    // In a loop the last picture is followed by the first: with three pictures, index 2 gives 3 %
    // 3 = 0.
    if (m_Loop)
        m_NextIndex %= n;
    if (m_NextIndex >= n)
        return false;
    const st_ScreensaverImage& next = m_Images[m_NextIndex];
    if (m_MainPanel) {
        OverlayPicture::ShowPicture(kMainMaterial, next.texture, "screensaver", "its place stays empty");
        m_MainPanel->setParameter("uv_coords", Ogre::StringUtil::format("0 0 %f %f", next.u, next.v));
    }
    m_Caption = m_Images[m_CurrentIndex].caption;
    if (m_CaptionText) {
        m_CaptionText->setCaption(m_Caption);
        auto* text = dynamic_cast<cl_RuvoTextAreaOverlayElement*>(m_CaptionText);
        const float width = text ? text->GetStringWidth() : 0.0f;
        m_CaptionText->setDimensions(width, kCaptionHeight);
        m_CaptionText->setPosition(CaptionLeft(m_PanelLeft, width), 1.0f - kCaptionHeight);
    }
    return true;
}

void cl_Screensaver::SetAlpha(float alpha)
{
    m_Alpha = alpha;
    if (!m_CurrentPanel)
        return;
    OverlayPicture::SetAlpha(OverlayPicture::PlainMaterial(kCurrentMaterial), alpha);
}

bool cl_Screensaver::Update(float seconds)
{
    m_Remaining -= seconds;
    // The test for a positive fade time also guards the division; with no fade the pictures switch
    // hard. With a fade time of 2 and 0.5 seconds left, alpha is 0.25. A long frame can push the
    // remaining time below zero, hence the lower bound.
    if (m_Remaining < m_FadeTime && m_FadeTime > 0.0f)
        SetAlpha(std::max(0.0f, m_Remaining / m_FadeTime));
    if (m_Remaining <= 0.0f)
        return NextImage();
    return true;
}

// The children go before the main panel that holds them, and the main panel goes together with the
// overlay.
void cl_Screensaver::DestroyOverlay()
{
    OverlayPicture::DestroyChild(m_MainPanel, m_CaptionText);
    OverlayPicture::DestroyChild(m_MainPanel, m_CurrentPanel);
    OverlayPicture::DestroyOverlay(m_Overlay, m_MainPanel);
}

void cl_Screensaver::OnAbort()
{
    if (cl_IngameMenu* hud = Hud())
        hud->SetPillarboxByAspectRatio(4.0f / 3.0f, 1.6f);
    DestroyOverlay();
    cl_FullscreenMinigame::OnAbort();
}
