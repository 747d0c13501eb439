#pragma once
#include <string>

class TiXmlElement;
class cl_Scene;
namespace Ogre {
class Camera;
class SceneManager;
}

// The steps of the scene loader that the scene manager's scene changes take. The scene
// manager uses its own loader unless another implementation is put in its place (tests).
class ISceneLoaderSteps {
public:
    virtual void Load(cl_Scene* scene, Ogre::SceneManager* sceneManager, Ogre::Camera* camera,
                      const std::string& backdrop, int qualityLevel) = 0;
    virtual void Reload(cl_Scene* scene, TiXmlElement* description, int qualityLevel) = 0;
    virtual void Unload(cl_Scene* scene) = 0;
    virtual void NotifyOnLeavingSceneSoon(float seconds) = 0;
    // Sets up the shadows of the scene loaded last again, as its layout and level allow.
    virtual void InitShadows() = 0;

protected:
    ~ISceneLoaderSteps() = default;
};
