/*
 * Turns loading callbacks into a progress value and redraws the window after each change. The
 * range is split into three shares that add up to 1: script parsing gets (1 - data) * init,
 * resource loading (1 - data) * (1 - init), and extra data the data share. The callbacks that open
 * a phase set m_Step, and the ended ones add it through Step. Start must come first, as it stores
 * the group counts the steps are divided by. Subclasses supply the picture through OnStart, OnStep
 * and OnFinish; the simple one here widens a bar.
 */
#include "graphics/sceneloading/cl_LoadingScreen.h"

#include <Ogre.h>
#include <OgreOverlayManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayContainer.h>
#include "common/Logger.h"

void cl_LoadingScreen::resourceGroupScriptingStarted(const Ogre::String& groupName, size_t scriptCount)
{
    // The extra one is the group's own end, which also steps. With data 0.2, init 0.5, one group
    // and 3 scripts a step is 0.8 * 0.5 / 4 = 0.1, and four steps fill the share of 0.4.
    m_Step = (1.0f - m_DataShare) * m_InitShare / float(scriptCount + 1) / float(m_GroupsToInitialise);
    SetInfoString("Parsing scripts...");
}

void cl_LoadingScreen::scriptParseStarted(const Ogre::String& scriptName, bool& skipThisScript)
{
    SetInfoString(scriptName);
}

void cl_LoadingScreen::scriptParseEnded(const Ogre::String& scriptName, bool skipped)
{
    Step();
}

void cl_LoadingScreen::resourceGroupScriptingEnded(const Ogre::String& groupName)
{
    Step();
}

void cl_LoadingScreen::resourceGroupLoadStarted(const Ogre::String& groupName, size_t resourceCount)
{
    m_Step = (1.0f - m_InitShare) * (1.0f - m_DataShare) / float(resourceCount + 1) / float(m_GroupsToLoad);
    SetInfoString("Loading resources...");
}

void cl_LoadingScreen::resourceLoadStarted(const Ogre::ResourcePtr& resource)
{
    SetInfoString(resource ? resource->getName() : std::string());
}

void cl_LoadingScreen::resourceLoadEnded()
{
    Step();
}

void cl_LoadingScreen::worldGeometryStageStarted(const Ogre::String& description)
{
    SetInfoString(description);
}

void cl_LoadingScreen::worldGeometryStageEnded()
{
    Step();
}

void cl_LoadingScreen::resourceGroupLoadEnded(const Ogre::String& groupName)
{
    Step();
}

void cl_LoadingScreen::OnDataLoadStarted(int stepCount)
{
    if (m_DataLoads == 0) {
        // An unannounced load counts as the only one, which keeps the division below defined.
        LOG_ERROR("Not prepared to load additional data!");
        m_DataLoads = 1;
    }
    // A load without steps adds nothing rather than an infinite step.
    m_Step = stepCount > 0 ? m_DataShare / float(stepCount) / float(m_DataLoads) : 0.0f;
}

void cl_LoadingScreen::OnDataLoadStepDone()
{
    Step();
}

void cl_LoadingScreen::Start(Ogre::RenderWindow* window, int groupsToInitialise, int groupsToLoad, float dataShare,
                             int dataLoads)
{
    m_Window = window;
    // Zero counts would divide by zero; one group is the least a step can mean.
    m_GroupsToInitialise = groupsToInitialise > 0 ? groupsToInitialise : 1;
    m_GroupsToLoad = groupsToLoad > 0 ? groupsToLoad : 1;
    m_DataShare = dataShare;
    m_DataLoads = dataLoads;
    m_Progress = 0.0f;
    // The subclass builds its visuals before the listener is added, so that no callback reaches
    // half-built ones; m_Window and m_Progress are set by then for it to read.
    OnStart();
    Rerender();
    if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
        groups->addResourceGroupListener(this);
        m_Listening = true;
    }
}

void cl_LoadingScreen::Finish()
{
    OnFinish();
    m_Window = nullptr;
    // The flag keeps a second Finish from removing the listener again.
    if (m_Listening) {
        if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr())
            groups->removeResourceGroupListener(this);
        m_Listening = false;
    }
}

void cl_LoadingScreen::SetInfoString(const std::string& caption)
{
    m_Caption = caption;
    OnCaptionChanged();
    Rerender();
}

void cl_LoadingScreen::Step()
{
    m_Progress += m_Step;
    OnStep();
    Rerender();
}

void cl_LoadingScreen::Rerender()
{
    // Draws and swaps at once, as the loader calls back in the middle of its work and no other
    // frame may come until it returns.
    if (m_Window)
        m_Window->update(true);
}

void cl_GameLoadingScreen::OnStart()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    m_Overlay = overlays ? overlays->create("GameLoadScreen") : nullptr;
    if (!m_Overlay) {
        LOG_ERROR("Cannot create loading overlay");
        return;
    }
    m_Overlay->setZOrder(510);
    m_Overlay->show();
    m_Bar = overlays->createOverlayElement("Panel", "GameLoadScreen/Screen/Bar/Progress");
    m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_Bar));
    m_Bar->setMetricsMode(Ogre::GMM_RELATIVE);
    m_Bar->setHeight(0.05f);
    m_Bar->setTop(0.9f);
    m_Bar->setLeft(0.1f);
    m_Bar->setMaterialName("BaseWhiteNoLighting");
    // Starts empty; OnStep widens it from the left edge at 0.1 by m_Progress times the full width.
    m_Bar->setWidth(0.0f);
}

void cl_GameLoadingScreen::OnStep()
{
    if (m_Bar)
        m_Bar->setWidth(m_Progress * m_FullWidth);
}

float cl_GameLoadingScreen::GetBarWidth() const
{
    return m_Bar ? m_Bar->getWidth() : 0.0f;
}

void cl_GameLoadingScreen::OnFinish()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!m_Overlay || !overlays)
        return;
    m_Overlay->hide();
    if (m_Bar) {
        // Taken out of the overlay first, then destroyed, and the pointer cleared so that OnStep
        // and GetBarWidth see there is no bar.
        m_Overlay->remove2D(static_cast<Ogre::OverlayContainer*>(m_Bar));
        overlays->destroyOverlayElement(m_Bar);
        m_Bar = nullptr;
    }
    overlays->destroy(m_Overlay);
    m_Overlay = nullptr;
}
