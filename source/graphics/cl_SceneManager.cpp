#include "graphics/cl_SceneManager.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"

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
    return false;
}

void cl_SceneManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) {}

void cl_SceneManager::UnloadGroup(const std::string& resourceGroup) {}
