#pragma once
#include <string>
#include "graphics/cl_SceneObject.h"

// The 3D body of an item in a scene: a scene object that owns its puppet. Playing
// animations on request needs the item's animation control, which this body does not
// carry yet: every request fails at once.
class cl_SceneItem : public cl_SceneObject {
public:
    cl_SceneItem(Ogre::SceneManager* sceneManager, const std::string& id);
    ~cl_SceneItem() override;

    bool PlayAnimation(const std::string& anim, IActionInitiator* initiator) override;
    bool PlayAnimation(const std::string& anim, const std::string& position, Ogre::Vector3 offset,
                       Ogre::Quaternion rotation, IActionInitiator* initiator) override;
    void StopAnimation() override;
    void Reset() override;
    void SetActive(bool on) override;

    int GetExamineDistance() const { return m_ExamineDistance; }
    void SetExamineDistance(int distance) { m_ExamineDistance = distance; }

private:
    int m_ExamineDistance = -1;
};
