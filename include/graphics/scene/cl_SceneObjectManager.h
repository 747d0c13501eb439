#pragma once
#include <set>
#include <string>
#include "common/ISceneObjectTagPoints.h"
#include "common/Seam.h"
#include "graphics/scene/IScenePuppets.h"

class cl_Puppet;
class cl_SceneObject;
namespace Ogre {
class Entity;
class SceneNode;
}

// The lookup over all scene objects: the characters of the character manager and the scene
// items of the item manager. The lookups are static; an instance answers the lower layers'
// questions about scene objects (tag points, puppets) for as long as it lives.
class cl_SceneObjectManager final : public ISceneObjectTagPoints, public IScenePuppets {
public:
    cl_SceneObjectManager();
    ~cl_SceneObjectManager();
    cl_SceneObjectManager(const cl_SceneObjectManager&) = delete;
    cl_SceneObjectManager& operator=(const cl_SceneObjectManager&) = delete;

    // "" and "avatar" give the avatar; characters win over items of the same id.
    static cl_SceneObject* GetSceneObject(const std::string& id);
    // As GetSceneObject, else the item manager loads the scene item.
    static cl_SceneObject* LoadSceneObject(const std::string& id);
    static int GetActiveSceneObjects(std::set<cl_SceneObject*>& objects);
    static int GetActiveSceneObjectEntities(std::set<Ogre::Entity*>& entities);
    // The id behind a picked entity: a sub-mesh's own asset reference, else the owner's id;
    // "" when no active scene object has an entity of that name.
    static std::string GetSceneObjectIdByEntityName(const std::string& entity);

    bool ApplyTagPoint(const std::string& sceneObjectId, const std::string& slaveId, const std::string& bone,
                       Ogre::SceneNode* node) override;
    cl_Puppet* GetScenePuppet(const std::string& sceneObjectId) override;

private:
    cl_SeamGuard<ISceneObjectTagPoints> m_TagPointsSeam;
    cl_SeamGuard<IScenePuppets> m_PuppetsSeam;
};
