#include "minigames/cl_SceneMinigame.h"

#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

// The name that shows the camera's view again after a load: the followed generator, else the
// fixed shot.
std::string CurrentView()
{
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (!camera)
        return "";
    const std::string& generator = camera->GetGeneratorName();
    const std::string& shot = camera->GetShotName();
    if (camera->IsFollowing())
        return generator.empty() ? shot : generator;
    return shot.empty() ? generator : shot;
}

}  // namespace

cl_SceneMinigame::~cl_SceneMinigame()
{
    StopListening();
}

void cl_SceneMinigame::StopListening()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    if (scenes && scenes->GetCurtain())
        scenes->GetCurtain()->RemoveListener(this);
}

bool cl_SceneMinigame::Update(float seconds)
{
    if (m_Failed)
        return false;
    return cl_Minigame::Update(seconds);
}

void cl_SceneMinigame::FromXml(TiXmlElement* element)
{
    const char* scene = element ? element->Attribute("scene") : nullptr;
    m_Scene = scene ? scene : "";
}

void cl_SceneMinigame::OnStart(const std::string& name)
{
    m_GameName = name;
    m_Faded = false;
    m_SceneLoaded = false;
    m_Failed = false;
    m_PreviousView.clear();
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    m_PreviousScene = scenes ? scenes->GetCurrentSceneName() : "";
    if (m_Scene == m_PreviousScene) {
        // Already there: nothing to fade, so the game is set up at once.
        m_SceneLoaded = true;
        OnSceneLoaded(m_GameName);
        return;
    }
    cl_Curtain* curtain = scenes ? scenes->GetCurtain() : nullptr;
    if (!curtain || !scenes->GetScene(m_Scene)) {
        LOG_ERROR("Minigame '%s' cannot play in the scene '%s': there is no such scene; the game ends.",
                  name.c_str(), m_Scene.c_str());
        m_Failed = true;
        return;
    }
    // Reloaded on the way back, the scene would show its default shot, which need not be
    // the view the player left (nor one where the things are that the player clicks on).
    m_PreviousView = CurrentView();
    // The scene manager listened first, so it has switched scenes when we hear the curtain.
    curtain->AddListener(this);
    m_Listening = true;
    m_Faded = true;
    scenes->FadeToScene(m_Scene);
    // A refused fade (an overlay scene) leaves nothing under way that would ever tell us.
    if (m_Listening && !scenes->IsChanging() && !scenes->HasQueuedChange()) {
        LOG_ERROR("Minigame '%s' cannot play in the scene '%s': the scene manager refused to go there; the game ends.",
                  name.c_str(), m_Scene.c_str());
        StopListening();
        m_Faded = false;
        m_Failed = true;
    }
}

void cl_SceneMinigame::OnCurtainDown()
{
    StopListening();
    m_SceneLoaded = true;
    OnSceneLoaded(m_GameName);
}

void cl_SceneMinigame::OnAbort()
{
    StopListening();
    // Started during another scene change, the game has no scene to go back to.
    if (m_Faded && !m_PreviousScene.empty()) {
        if (cl_SceneManager* scenes = cl_SceneManager::GetSingleton()) {
            // Told first: behind a closed curtain the scene loads within FadeToScene.
            cl_Camera* camera = cl_Camera::GetSingleton();
            if (camera && !m_PreviousView.empty())
                camera->ActivateAfterLoad(m_PreviousView);
            // The avatar did not walk anywhere: he comes back where he stood, not at the
            // scene's entrance, and a camera that follows him shows what it showed before.
            scenes->SetKeepAvatar(true);
            scenes->FadeToScene(m_PreviousScene);
            // A refused change must not hand the avatar or the view to whatever change comes next.
            const bool going = (scenes->IsChanging() && scenes->GetTargetSceneId() == m_PreviousScene) ||
                               scenes->HasQueuedChange();
            if (!going)
                scenes->SetKeepAvatar(false);
            if (camera && !going && !m_PreviousView.empty() && camera->GetShotAfterLoad() == m_PreviousView)
                camera->ActivateAfterLoad("");
        }
    }
    m_PreviousView.clear();
    m_Faded = false;
    m_SceneLoaded = false;
    m_Failed = false;
}
