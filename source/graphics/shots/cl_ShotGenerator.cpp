/*
 * Gives shot generators one way to reach the camera, the current scene, its backdrop and its
 * helpers. The scene is looked up anew on each call, and without one the backdrop and helper
 * lookups give null.
 */
#include "graphics/shots/cl_ShotGenerator.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"

cl_Camera* cl_ShotGenerator::GetCamera()
{
    return cl_Camera::GetSingleton();
}

cl_Scene* cl_ShotGenerator::GetScene()
{
    cl_SceneManager* manager = cl_SceneManager::GetSingleton();
    return manager ? manager->GetCurrentScene() : nullptr;
}

cl_Backdrop* cl_ShotGenerator::GetBackdrop()
{
    cl_Scene* scene = GetScene();
    return scene ? scene->GetCurrentBackdrop() : nullptr;
}

Ogre::SceneNode* cl_ShotGenerator::GetHelper(const std::string& name)
{
    cl_Scene* scene = GetScene();
    return scene ? scene->GetHelper(name) : nullptr;
}
