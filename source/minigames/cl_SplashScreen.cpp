/*
 * Shows a list of pictures one after another on a single panel, each with its own fade in and out,
 * and sends "done" to the caller when the list has run out. Update advances m_Elapsed and asks
 * SplashAlpha for the opacity; when that reports the picture finished, SetImage starts the next
 * one and resets the clock. Mouse and key input only shift the clock through Skip, so Update
 * remains the place where pictures change. m_NextImage is the index after the picture on show.
 */
#include "minigames/cl_SplashScreen.h"

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "minigames/OverlayPicture.h"

namespace {

// The screensaver uses this element name too. Ogre accepts a name only once, so the two overlays
// cannot exist at the same time.
const char* const kPanelName = "_screensaver_panel";
const char* const kMaterialName = "Screensaver/CurrentImage";

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

}  // namespace

cl_SplashScreen::~cl_SplashScreen()
{
    DestroyOverlay();
}

void cl_SplashScreen::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    m_Timing.minDuration = FiniteAttributeOr(element, "minduration", 0.0f);
    m_Timing.maxDuration = FiniteAttributeOr(element, "maxduration", 5.0f);
    m_Timing.fadeIn = FiniteAttributeOr(element, "fadein", 1.0f);
    m_Timing.fadeOut = FiniteAttributeOr(element, "fadeout", 1.0f);
    const char* skip = element->Attribute("skiponinput");
    m_Timing.skipOnInput = skip && std::string(skip) == "true";
    for (TiXmlElement* image = element->FirstChildElement("image"); image; image = image->NextSiblingElement("image")) {
        const char* texture = image->GetText();
        if (!texture || !*texture) {
            LOG_WARNING("A splash picture without a texture name (row %i) is skipped.", image->Row());
            continue;
        }
        const st_SplashPicture shape = SplashPicture(FiniteAttributeOr(image, "texsize", 2048.0f),
                                                     FiniteAttributeOr(image, "width", 2048.0f),
                                                     FiniteAttributeOr(image, "height", 2048.0f));
        st_SplashImage entry;
        entry.texture = texture;
        entry.u = shape.u;
        entry.v = shape.v;
        entry.aspect = shape.aspect;
        m_Images.push_back(entry);
    }
}

void cl_SplashScreen::OnStart(const std::string& name)
{
    m_NextImage = 0;
    m_Elapsed = 0.0f;
    m_Alpha = 0.0f;
    cl_FullscreenMinigame::OnStart(name);

    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (overlays && overlays->getViewportWidth() > 0 && overlays->getViewportHeight() > 0) {
        m_ViewportWidth = float(overlays->getViewportWidth());
        m_ViewportHeight = float(overlays->getViewportHeight());
    } else if (m_Camera && m_Camera->getViewport() && m_Camera->getViewport()->getActualHeight() > 0) {
        // Before the first overlay render the overlay manager knows no size yet.
        m_ViewportWidth = float(m_Camera->getViewport()->getActualWidth());
        m_ViewportHeight = float(m_Camera->getViewport()->getActualHeight());
    }
    // Passes the viewport's own aspect ratio as both values, about 1.78 twice at 1920 by 1080;
    // OnAbort sets 4:3 and 1.6 instead.
    if (cl_IngameMenu* hud = Hud())
        hud->SetPillarboxByAspectRatio(m_ViewportWidth / m_ViewportHeight, m_ViewportWidth / m_ViewportHeight);

    if (m_Images.empty())
        LOG_WARNING("Splash screen '%s' has no pictures: it ends at once.", name.c_str());
    if (!overlays || !Ogre::MaterialManager::getSingletonPtr()) {
        // The pictures still take their time, unseen.
        LOG_ERROR("Splash screen '%s' has no overlays to show its pictures in.", name.c_str());
    } else {
        try {
            m_Overlay = overlays->create(name);
            m_Panel = overlays->createOverlayElement("Panel", kPanelName);
            m_Panel->setMetricsMode(Ogre::GMM_RELATIVE);
            OverlayPicture::PlainMaterial(kMaterialName);
            m_Panel->setMaterialName(kMaterialName);
        } catch (const Ogre::Exception& error) {
            LOG_ERROR("Splash screen '%s' cannot show its pictures: %s", name.c_str(), error.getDescription().c_str());
            DestroyOverlay();
        }
    }
    // Starts transparent, so that the first picture does not flash up at full strength before its
    // fade in.
    SetAlpha(0.0f);
    // Shows picture 0 and leaves m_NextImage at 1. The result can be ignored, since Update itself
    // ends a show with an empty list.
    SetImage(m_NextImage++);
    // The overlay is shown last, when the panel already has its material, picture and placement.
    if (m_Panel && m_Overlay) {
        m_Panel->show();
        m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_Panel));
        m_Overlay->show();
    }
}

// Returns false for an index outside the list, which is how Update learns that the show is over.
// Without a panel it still resets the clock and returns true, so the pictures keep their timing
// unseen.
bool cl_SplashScreen::SetImage(int index)
{
    if (index < 0 || index >= int(m_Images.size()))
        return false;
    m_Elapsed = 0.0f;
    if (!m_Panel)
        return true;
    const st_SplashImage& image = m_Images[index];
    OverlayPicture::ShowPicture(kMaterialName, image.texture, "splash", "the screen stays black for its time");
    m_Panel->setParameter("uv_coords", Ogre::StringUtil::format("0 0 %f %f", image.u, image.v));
    // Placement depends on the viewport size that OnStart stored; a later resize is not picked up
    // here.
    const st_SplashPlacement placement = SplashPlacement(image.aspect, m_ViewportWidth, m_ViewportHeight);
    m_Panel->setDimensions(placement.width, placement.height);
    m_Panel->setPosition(placement.left, placement.top);
    return true;
}

void cl_SplashScreen::SetAlpha(float alpha)
{
    m_Alpha = alpha;
    // Looks the material up by name on each call, and the pointer is null when there is no
    // material manager or no such material.
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingletonPtr()
                                     ? Ogre::MaterialManager::getSingleton().getByName(kMaterialName)
                                     : Ogre::MaterialPtr();
    OverlayPicture::SetAlpha(material, alpha);
}

bool cl_SplashScreen::Update(float seconds)
{
    if (m_Images.empty()) {
        SendToCaller("done");
        return false;
    }
    m_Elapsed += seconds;
    // SplashAlpha gets the present opacity and overwrites this copy; the material is touched only
    // while the picture is still running.
    float alpha = m_Alpha;
    if (SplashAlpha(m_Timing, m_Elapsed, alpha)) {
        SetAlpha(alpha);
        return true;
    }
    // Starts the next picture in the same call, without carrying over time by which the last one
    // overran.
    if (SetImage(m_NextImage++))
        return true;
    SendToCaller("done");
    return false;
}

// Changes the clock but not the picture; the effect comes with the next Update. SplashSkip
// receives the whole timing, including skipOnInput, and returns the new elapsed time.
void cl_SplashScreen::Skip()
{
    m_Elapsed = SplashSkip(m_Timing, m_Elapsed);
}

// Position and button do not matter: a press anywhere counts.
void cl_SplashScreen::MouseDown(float x, float y, int button)
{
    Skip();
}

void cl_SplashScreen::KeyPressed(int key)
{
    Skip();
}

void cl_SplashScreen::DestroyOverlay()
{
    OverlayPicture::DestroyOverlay(m_Overlay, m_Panel);
}

void cl_SplashScreen::OnAbort()
{
    if (cl_IngameMenu* hud = Hud())
        hud->SetPillarboxByAspectRatio(4.0f / 3.0f, 1.6f);
    DestroyOverlay();
    cl_FullscreenMinigame::OnAbort();
}
