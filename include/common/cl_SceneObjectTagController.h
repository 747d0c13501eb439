#pragma once
#include <string>
#include "common/Interfaces/IGameTimeListener.h"
#include "common/cl_Controller.h"

namespace Ogre {
class SceneNode;
}

// Keeps a scene node on a bone of a character's or item's skeleton, every frame
// after the other default-group listeners.
class cl_SceneObjectTagController : public cl_Controller, public IGameTimeListener {
public:
    cl_SceneObjectTagController();
    ~cl_SceneObjectTagController() override;

    void SetSceneObjectName(const std::string& name) { m_SceneObjectName = name; }
    void SetSlaveObjectName(const std::string& name) { m_SlaveObjectName = name; }
    void SetBoneName(const std::string& name) { m_BoneName = name; }
    void SetSceneNode(Ogre::SceneNode* node) { m_SceneNode = node; }

    void Update(float dt) override;

private:
    std::string m_SceneObjectName;
    std::string m_SlaveObjectName;
    std::string m_BoneName;
    Ogre::SceneNode* m_SceneNode = nullptr;
};
