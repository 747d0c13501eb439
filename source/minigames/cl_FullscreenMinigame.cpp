#include "minigames/cl_FullscreenMinigame.h"

#include <Ogre.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "common/GameTime.h"
#include "common/IGameApplication.h"
#include "common/Logger.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/dialogs/cl_DialogSystem.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

// The window remembers one camera only: a view that took it while the game ran (the chapter's
// loading screen) hands it back to this game's camera, and the game's own restore then finds
// nothing remembered. Whatever still shows the game's camera gets the adventure's camera, so
// no viewport keeps a camera that is about to be destroyed.
void ReleaseViewports(Ogre::Camera* camera)
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
    if (!camera || !system)
        return;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    Ogre::Camera* fallback = scenes ? scenes->GetOgreCamera() : nullptr;
    auto targets = system->getRenderTargetIterator();
    while (targets.hasMoreElements()) {
        Ogre::RenderTarget* target = targets.getNext();
        for (unsigned short i = target->getNumViewports(); i-- > 0;) {
            Ogre::Viewport* viewport = target->getViewport(i);
            if (viewport->getCamera() != camera)
                continue;
            if (fallback && fallback->getSceneManager() != camera->getSceneManager())
                viewport->setCamera(fallback);
            else
                LOG_ERROR("A viewport still shows the minigame camera '%s' and there is no other camera to show.",
                          camera->getName().c_str());
        }
    }
}

}  // namespace

void cl_FullscreenMinigame::OnStart(const std::string& name)
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (root && root->hasSceneManager("minigame_" + name)) {
        // Only a game that was never ended leaves its scene behind.
        LOG_ERROR("Minigame '%s': its scene manager exists already; it runs without a scene of its own.", name.c_str());
    } else if (root) {
        m_SceneManager = root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "minigame_" + name);
        m_Camera = m_SceneManager->createCamera("MinigameCam_" + name);
        m_Camera->setFOVy(Ogre::Degree(45.0f));
        m_Camera->setNearClipDistance(5.0f);
        // 1.12 cameras hang on a node; the node carries position and view direction.
        Ogre::SceneNode* cameraNode = m_SceneManager->getRootSceneNode()->createChildSceneNode();
        cameraNode->attachObject(m_Camera);
        cameraNode->setPosition(0.0f, 0.0f, -100.0f);
        cameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        m_RootNode = m_SceneManager->getRootSceneNode()->createChildSceneNode("_root_" + name);
        m_RootNode->setPosition(Ogre::Vector3::ZERO);
        m_RootNode->setOrientation(Ogre::Quaternion::IDENTITY);
        if (IGameApplication* app = cl_Seam<IGameApplication>::Get())
            app->SetCamera(m_Camera);
        m_SceneManager->setAmbientLight(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f));
    } else {
        LOG_ERROR("Minigame '%s' has no OGRE root: it runs without a scene of its own.", name.c_str());
    }

    cl_GameTime* clock = cl_GameTime::GetSingleton();
    m_SavedFlow = clock ? clock->GetTimeFlow("default") : 1.0f;
    cl_IngameMenu* hud = Hud();
    m_HudWasVisible = hud && hud->IsVisible();
    if (cl_GameComponents* components = cl_GameComponents::GetSingleton())
        components->GetDialogSystem()->ExitAll();
    if (hud) {
        hud->Reset();
        hud->Hide();
        hud->SetBusy(false);
    }
}

void cl_FullscreenMinigame::OnAbort()
{
    if (m_SceneManager) {
        if (IGameApplication* app = cl_Seam<IGameApplication>::Get())
            app->RestoreCamera();
        ReleaseViewports(m_Camera);
        if (Ogre::Root* root = Ogre::Root::getSingletonPtr())
            root->destroySceneManager(m_SceneManager);
    }
    m_SceneManager = nullptr;
    m_Camera = nullptr;
    m_RootNode = nullptr;
    if (cl_IngameMenu* hud = Hud()) {
        hud->Reset();
        if (m_HudWasVisible)
            hud->Show();
        else
            hud->Hide();
    }
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->SetTimeFlow("default", m_SavedFlow);
}
