/*
 * Holds the scenes and the current one, and connects them to the data, command and game-state
 * registries. The constructor also installs the visual-state world in a global seam, where other
 * code can reach it. Quality changes and unloading go through m_Loader, while saving and restoring
 * a game state passes the camera's settings through a "scenemanager" section of the state tree.
 */
#include "graphics/cl_SceneManager.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"
#include "graphics/cl_Curtain.h"
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_GameState.h"
#include "common/Seam.h"
#include "graphics/cl_Character.h"
#include "graphics/cl_Camera.h"
#include "graphics/cl_SceneVisualStateWorld.h"

cl_SceneManager::cl_SceneManager() : m_Curtain(new cl_Curtain()), m_VisualStateWorld(new cl_SceneVisualStateWorld())
{
    cl_Seam<IVisualStateWorld>::Install(m_VisualStateWorld.get());
    RegisterDataParserIfAny("scene", this);
    RegisterCmdReceiverIfAny(this, "scenemanager");
    RegisterGameStateListenerIfAny(this);
}

cl_SceneManager::~cl_SceneManager()
{
    // The seam holds a raw pointer to an object this manager owns, so it is emptied before the
    // members are destroyed.
    cl_Seam<IVisualStateWorld>::Uninstall(m_VisualStateWorld.get());
    UnregisterGameStateListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("scenemanager");
    RemoveDataParserIfAny("scene", this);
}

// Keeps both pointers without taking ownership; the destructor does not release them.
void cl_SceneManager::Init(Ogre::SceneManager* sceneManager, Ogre::Camera* camera)
{
    m_OgreSceneManager = sceneManager;
    m_Camera = camera;
}

bool cl_SceneManager::MayInteract() const
{
    return true;
}

// Reloads the current scene at the new level. An unchanged level returns at once, which spares a
// costly reload, and without a scene the level is just remembered.
void cl_SceneManager::SetQualityThreshold(int level)
{
    if (level == m_Quality)
        return;
    m_Quality = level;
    if (!m_CurrentScene)
        return;
    // The avatar stands where it was, in the state it had, in the reloaded scene.
    IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
    cl_Character* avatar = components ? components->GetAvatar() : nullptr;
    // Copied into a string before Reset, since the reset and the reload may change the avatar's
    // state; it is put back once the new scene content exists.
    const std::string visualState = avatar ? avatar->GetVisualState() : std::string();
    if (avatar)
        avatar->Reset();
    m_Loader.Reload(m_CurrentScene, nullptr, level);
    if (avatar)
        avatar->SetVisualState(visualState);
}

void cl_SceneManager::ReleaseCurrentScene()
{
    if (m_CurrentScene)
        m_Loader.Unload(m_CurrentScene);
    // Cleared after unloading so that no later call, such as a quality change, reaches the
    // released scene.
    m_CurrentScene = nullptr;
}

void cl_SceneManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) {}

void cl_SceneManager::UnloadGroup(const std::string& resourceGroup) {}

// Does nothing without a state tree or a camera, so an older section then stays in the tree.
void cl_SceneManager::NotifyGameStateSaving(cl_GameState* state)
{
    TiXmlElement* tree = state ? state->GetStateTree() : nullptr;
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (!tree || !camera)
        return;
    // Replaced on every save.
    while (TiXmlElement* old = tree->FirstChildElement("scenemanager"))
        tree->RemoveChild(old);
    // TinyXML's InsertEndChild stores a copy, which is why these can live on the stack. It also
    // fixes the order: the camera element is filled before it goes into the section, and the
    // section before it goes into the tree.
    TiXmlElement section("scenemanager");
    TiXmlElement element("camera");
    camera->WriteCameraElement(&element);
    section.InsertEndChild(element);
    tree->InsertEndChild(section);
}

void cl_SceneManager::NotifyNewGameState(cl_GameState* state)
{
    TiXmlElement* tree = state ? state->GetStateTree() : nullptr;
    TiXmlElement* section = tree ? tree->FirstChildElement("scenemanager") : nullptr;
    // The camera is called even when the state has no saved section; it then receives null instead
    // of an element.
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->ReadCameraElement(section ? section->FirstChildElement("camera") : nullptr);
}

// Empty while a scene change is under way, so callers cannot take the old name for the current
// one.
std::string cl_SceneManager::GetCurrentSceneName() const
{
    return m_Changing ? std::string() : m_CurrentSceneId;
}

// Null for an unknown id. The map keeps ownership, so the pointer is good only while the entry
// exists.
cl_Scene* cl_SceneManager::GetScene(const std::string& id) const
{
    auto it = m_Scenes.find(id);
    return it == m_Scenes.end() ? nullptr : it->second.get();
}

void cl_SceneManager::FadeToScene(const std::string& id) {}
void cl_SceneManager::LeaveToScene(const std::string& id) {}
void cl_SceneManager::VisualizeNextSceneChangeAsLeave(bool leave, const std::string& visualisation) {}
void cl_SceneManager::LoadScene(const std::string& id, const std::string& backdrop, bool sendEvents) {}
void cl_SceneManager::GoToScene(const std::string& id, const std::string& backdrop, bool sendEvents, bool place) {}
void cl_SceneManager::FadeToBlack(float seconds) {}
void cl_SceneManager::FadeFromBlack(float seconds) {}
void cl_SceneManager::NotifyOnLeavingSceneSoon(float seconds)
{
    m_Loader.NotifyOnLeavingSceneSoon(seconds);
}
void cl_SceneManager::OnClick() {}
void cl_SceneManager::SwitchAvatar(const std::string& characterId) {}
void cl_SceneManager::ImmediateSwitch() {}
void cl_SceneManager::FadeToSwitch() {}
void cl_SceneManager::SetShadowType(en_ShadowType type)
{
    m_ShadowType = type;
}
void cl_SceneManager::UnloadSceneNode(TiXmlElement* element) {}
void cl_SceneManager::UnloadAll() {}
void cl_SceneManager::notifyRenderSingleObject(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                                               const Ogre::AutoParamDataSource* source,
                                               const Ogre::LightList* lights, bool suppressRenderStateChanges)
{
}
void cl_SceneManager::OnCurtainDown() {}
void cl_SceneManager::OnCurtainUp() {}
void cl_SceneManager::NotifyNewChapter() {}
void cl_SceneManager::NotifyPreNewGameState() {}
void cl_SceneManager::OnDone(en_ActionResult result) {}
