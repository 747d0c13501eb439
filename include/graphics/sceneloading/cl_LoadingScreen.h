/*
 * Receives two sets of load notices, OGRE's resource-group callbacks and the data-load callbacks,
 * and keeps one progress value and one caption for both. OGRE sends the scripting callbacks while
 * a group is being initialised and the load callbacks while its resources load. The base class
 * holds the shared state and offers hooks for drawing; the start-up screen overrides those for
 * start, step and finish.
 */
#pragma once
#include <string>
#include <OgreResourceGroupManager.h>
#include "common/Interfaces/IDataLoadListener.h"

namespace Ogre {
class RenderWindow;
class Overlay;
class OverlayElement;
}

// Turns the progress of a blocking load into a value 0..1 and re-renders the
// window after every step, so the screen stays alive while the loop is blocked.
class cl_LoadingScreen : public Ogre::ResourceGroupListener, public IDataLoadListener {
public:
    cl_LoadingScreen() = default;
    // Neither deletes the window nor unregisters the listener from OGRE, so a registered screen
    // has to be removed there before it is destroyed.
    virtual ~cl_LoadingScreen() = default;

    void resourceGroupScriptingStarted(const Ogre::String& groupName, size_t scriptCount) override;
    // OGRE reads skipThisScript after the call; setting it to true leaves the script unparsed.
    void scriptParseStarted(const Ogre::String& scriptName, bool& skipThisScript) override;
    void scriptParseEnded(const Ogre::String& scriptName, bool skipped) override;
    void resourceGroupScriptingEnded(const Ogre::String& groupName) override;
    void resourceGroupLoadStarted(const Ogre::String& groupName, size_t resourceCount) override;
    void resourceLoadStarted(const Ogre::ResourcePtr& resource) override;
    void resourceLoadEnded() override;
    void worldGeometryStageStarted(const Ogre::String& description) override;
    void worldGeometryStageEnded() override;
    void resourceGroupLoadEnded(const Ogre::String& groupName) override;

    void OnDataLoadStarted(int stepCount) override;
    void OnDataLoadStepDone() override;
    void OnDataLoadEnded() override {}

    void Start(Ogre::RenderWindow* window, int groupsToInitialise, int groupsToLoad, float dataShare, int dataLoads);
    void Finish();
    // Stores the share unclamped and leaves m_Progress as it is.
    void SetInitProportion(float share) { m_InitShare = share; }
    void SetInfoString(const std::string& caption);
    void Step();

    float GetProgress() const { return m_Progress; }
    const std::string& GetCaption() const { return m_Caption; }

protected:
    // The hooks are empty, not pure, so the base class can be used without any drawing.
    virtual void OnStart() {}
    virtual void OnStep() {}
    virtual void OnCaptionChanged() {}
    virtual void OnFinish() {}

    void Rerender();

    Ogre::RenderWindow* m_Window = nullptr;
    float m_Step = 0.0f;
    float m_Progress = 0.0f;
    std::string m_Caption;
    float m_InitShare = 0.7f;
    float m_DataShare = 0.0f;
    int m_GroupsToInitialise = 0;
    int m_GroupsToLoad = 0;
    int m_DataLoads = 0;
    bool m_Listening = false;
};

// The start-up screen: a plain overlay bar.
class cl_GameLoadingScreen : public cl_LoadingScreen {
public:
    float GetBarWidth() const;

protected:
    void OnStart() override;
    void OnStep() override;
    void OnFinish() override;

private:
    // Not deleted by the implicit destructor, and neither is m_Overlay.
    Ogre::OverlayElement* m_Bar = nullptr;
    Ogre::Overlay* m_Overlay = nullptr;
    float m_FullWidth = 0.8f;
};
