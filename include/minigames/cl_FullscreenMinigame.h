#pragma once
#include "minigames/cl_Minigame.h"

namespace Ogre {
class Camera;
class SceneManager;
class SceneNode;
}

// A minigame in an OGRE scene of its own: its camera fills the window, the HUD is hidden and
// the adventure's clock group keeps the flow it had, to be given back at the end.
class cl_FullscreenMinigame : public cl_Minigame {
public:
    // Derived games call these first in their own OnStart and last in their OnAbort.
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    Ogre::SceneManager* GetSceneManager() const { return m_SceneManager; }
    Ogre::Camera* GetCamera() const { return m_Camera; }
    Ogre::SceneNode* GetRootNode() const { return m_RootNode; }

protected:
    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    Ogre::SceneNode* m_RootNode = nullptr;
    float m_SavedFlow = 1.0f;
    bool m_HudWasVisible = false;
};
