#include "graphics/cl_SceneManager.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_SceneManager> s_Commands("scenemanager", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_SceneManager::cl_SceneManager()
{
    RegisterDataParserIfAny("scene", this);
    RegisterCmdReceiverIfAny(this, "scenemanager");
    RegisterGameStateListenerIfAny(this);
}

cl_SceneManager::~cl_SceneManager()
{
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
    m_Quality = level;
}

void cl_SceneManager::ReleaseCurrentScene()
{
    m_CurrentScene = nullptr;
}

bool cl_SceneManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_SceneManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) {}

void cl_SceneManager::UnloadGroup(const std::string& resourceGroup) {}
