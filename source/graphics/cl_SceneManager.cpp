#include "graphics/cl_SceneManager.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_GameState.h"
#include "common/Seam.h"
#include "graphics/cl_Character.h"
#include "graphics/cl_Camera.h"
#include "graphics/cl_SceneVisualStateWorld.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_SceneManager> s_Commands("scenemanager", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_SceneManager::cl_SceneManager() : m_VisualStateWorld(new cl_SceneVisualStateWorld())
{
    cl_Seam<IVisualStateWorld>::Install(m_VisualStateWorld.get());
    RegisterDataParserIfAny("scene", this);
    RegisterCmdReceiverIfAny(this, "scenemanager");
    RegisterGameStateListenerIfAny(this);
}

cl_SceneManager::~cl_SceneManager()
{
    cl_Seam<IVisualStateWorld>::Uninstall(m_VisualStateWorld.get());
    UnregisterGameStateListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("scenemanager");
    RemoveDataParserIfAny("scene", this);
}

void cl_SceneManager::Init(Ogre::SceneManager* sceneManager, Ogre::Camera* camera)
{
    m_OgreSceneManager = sceneManager;
    m_Camera = camera;
}

bool cl_SceneManager::MayInteract() const
{
    return true;
}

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
    m_CurrentScene = nullptr;
}

bool cl_SceneManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_SceneManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) {}

void cl_SceneManager::UnloadGroup(const std::string& resourceGroup) {}

void cl_SceneManager::NotifyGameStateSaving(cl_GameState* state)
{
    TiXmlElement* tree = state ? state->GetStateTree() : nullptr;
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (!tree || !camera)
        return;
    // Replaced on every save.
    while (TiXmlElement* old = tree->FirstChildElement("scenemanager"))
        tree->RemoveChild(old);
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
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->ReadCameraElement(section ? section->FirstChildElement("camera") : nullptr);
}
