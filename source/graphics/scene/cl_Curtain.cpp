/*
 * Fades the screen to black and back with an overlay panel whose alpha runs from 0 (clear) to 1
 * (black). Down and Up start a fade and the clock's Update carries it on, while SetDown and SetUp
 * jump to the end state without telling the listeners. m_Remaining holds the phase: above 0 a fade
 * runs, exactly 0 means it has ended but is not yet reported, and -1 means rest. During a fade
 * m_Up is still the state being left. Nothing can be seen until InitOverlay has succeeded.
 */
#include "graphics/scene/cl_Curtain.h"
#include <algorithm>
#include <cmath>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "common/Logger.h"
#include "common/Registration.h"

namespace {
const char* const kMaterialName = "Material/Fade";
const char* const kOverlayName = "Overlay/Fade";
const char* const kPanelName = "FadePanel";

// A fade time that is no finite number would never run out; the curtain arrives at once instead.
float FiniteFadeTime(float seconds)
{
    if (std::isfinite(seconds))
        return seconds;
    LOG_WARNING("Curtain fade time %f is not a finite number; the curtain arrives at once.", double(seconds));
    return 0.0f;
}
} // namespace

cl_Curtain::cl_Curtain()
{
    RegisterClockListenerIfAny(this, "default", 0);
}

cl_Curtain::~cl_Curtain()
{
    UnregisterClockListenerIfAny(this);
    DestroyOverlay();
    m_Listeners.Clear();
}

// The overlay and material go with the curtain, so a later curtain can build them again.
void cl_Curtain::DestroyOverlay()
{
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr()) {
        // The overlay goes first because it still refers to the panel.
        if (m_Overlay)
            overlays->destroy(m_Overlay);
        if (m_Panel)
            overlays->destroyOverlayElement(m_Panel);
    }
    m_Overlay = nullptr;
    m_Panel = nullptr;
    m_TextureUnit = nullptr;
    if (m_Material) {
        if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
            materials->remove(m_Material);
        m_Material.reset();
    }
}

// Builds the panel once. A second call returns false and changes nothing, and so does a call while
// the fixed names are taken, for instance by another curtain.
bool cl_Curtain::InitOverlay(bool up)
{
    if (m_Overlay)
        return false;
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!materials || !overlays) {
        LOG_ERROR("The curtain needs the material and overlay managers.");
        return false;
    }
    if (materials->resourceExists(kMaterialName, "General") || overlays->getByName(kOverlayName) ||
        overlays->hasOverlayElement(kPanelName)) {
        LOG_ERROR("The curtain's overlay exists already.");
        return false;
    }
    m_Material = materials->create(kMaterialName, "General");
    if (!m_Material)
        return false;
    Ogre::Pass* pass = m_Material->getTechnique(0)->getPass(0);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    m_TextureUnit = pass->createTextureUnitState();
    // Alpha and colour are given by hand and not read from a texture. The colour stays black;
    // SetAlpha later changes only the alpha.
    m_TextureUnit->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, 0.0f, 1.0f, 0.0f);
    m_TextureUnit->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT,
                                        Ogre::ColourValue::Black, Ogre::ColourValue::White, 0.0f);

    m_Overlay = overlays->create(kOverlayName);
    if (!m_Overlay) {
        DestroyOverlay();
        return false;
    }
    m_Panel = overlays->createOverlayElement("Panel", kPanelName);
    m_Panel->setMetricsMode(Ogre::GMM_RELATIVE);
    m_Panel->setPosition(0.0f, 0.0f);
    // In relative metrics 1 by 1 covers the whole screen.
    m_Panel->setDimensions(1.0f, 1.0f);
    m_Panel->setMaterialName(kMaterialName);
    m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_Panel));
    m_Overlay->show();

    m_Up = up;
    SetAlpha(up ? 0.0f : 1.0f);
    return true;
}

void cl_Curtain::SetAlpha(float alpha)
{
    m_Alpha = alpha;
    if (m_TextureUnit)
        m_TextureUnit->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, alpha, 1.0f, 0.0f);
}

// A timed fade starts from clear, whatever the alpha was before. With a time of 0 or less the
// curtain is down at once, and the listeners are told within this call.
void cl_Curtain::Down(float seconds)
{
    seconds = FiniteFadeTime(seconds);
    if (seconds > 0.0f) {
        m_Up = true;
        SetAlpha(0.0f);
        // Equal values mark a fade that has not yet made its first step; Update relies on this.
        m_Remaining = m_Duration = seconds;
        return;
    }
    m_Up = false;
    m_Remaining = -1.0f;
    SetAlpha(1.0f);
    Notify();
}

// The reverse of Down: a timed fade starts from black, and m_Up turns true only when it is
// reported.
void cl_Curtain::Up(float seconds)
{
    seconds = FiniteFadeTime(seconds);
    if (seconds > 0.0f) {
        m_Up = false;
        SetAlpha(1.0f);
        m_Remaining = m_Duration = seconds;
        return;
    }
    m_Up = true;
    m_Remaining = -1.0f;
    SetAlpha(0.0f);
    Notify();
}

void cl_Curtain::SetDown()
{
    m_Up = false;
    m_Remaining = -1.0f;
    SetAlpha(1.0f);
}

void cl_Curtain::SetUp()
{
    m_Up = true;
    m_Remaining = -1.0f;
    SetAlpha(0.0f);
}

void cl_Curtain::Update(float seconds)
{
    const float step = std::min(seconds, kMaxStep);
    // kFirstStep has to be above 0, or the two values would stay equal and the fade would never
    // move.
    if (m_Remaining > 0.0f) {
        // A long first frame (often the one that started the fade) must not eat the fade.
        if (m_Remaining == m_Duration)
            m_Remaining = std::max(0.0f, m_Remaining - kFirstStep);
        else
            m_Remaining = std::max(0.0f, m_Remaining - step);
        // With 2 seconds in all and 0.5 left this is 0.25: a curtain coming down then has alpha
        // 0.75, one going up 0.25.
        const float left = m_Remaining / m_Duration;
        SetAlpha(m_Up ? 1.0f - left : left);
    } else if (m_Remaining == 0.0f) {
        // Comes one tick after the final alpha was set. The state is settled before Notify, so a
        // listener may start a new fade from its callback without having it overwritten here.
        m_Remaining = -1.0f;
        m_Up = !m_Up;
        Notify();
    }
    if (m_OverlayWanted && m_Overlay && !m_Overlay->isVisible()) {
        m_Overlay->show();
        SetAlpha(m_Up ? 0.0f : 1.0f);
    } else if (!m_OverlayWanted && m_Overlay && m_Overlay->isVisible()) {
        m_Overlay->hide();
    }
}

void cl_Curtain::Notify()
{
    // Copied, so that the listeners all hear the same event even if one of them turns the curtain
    // round.
    const bool up = m_Up;
    m_Listeners.Notify([up](ICurtainListener* listener) {
        if (up)
            listener->OnCurtainUp();
        else
            listener->OnCurtainDown();
    });
}
