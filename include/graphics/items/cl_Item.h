#pragma once
#include <map>
#include <memory>
#include <string>
#include "graphics/scene/SceneObjectLocation.h"

class TiXmlElement;
class cl_PatchItem;
class cl_SceneItem;
namespace Ogre {
class SceneManager;
class SceneNode;
}

// An item's body, 3D or 2D, and the further ids (aliases) under which the same body is
// shown. Each id is placed in the scene or not; a 3D body shared by aliases carries the
// first placed id and leaves the scene when none is placed.
class cl_Item {
public:
    explicit cl_Item(const std::string& id);
    ~cl_Item();
    cl_Item(const cl_Item&) = delete;
    cl_Item& operator=(const cl_Item&) = delete;

    // The element's name picks the face: "item" a 3D body, "patchitem" a 2D one.
    void Load(Ogre::SceneManager* sceneManager, TiXmlElement* definition);
    void Unload();
    void Reload(TiXmlElement* definition);
    void AddAlias(const std::string& id);

    bool IsSceneItem() const { return m_SceneItem != nullptr; }
    bool IsPatchItem() const { return m_PatchItem != nullptr; }
    cl_PatchItem* GetPatchItem() const { return m_PatchItem.get(); }
    // Validated first, so a shared body carries the id it is placed under.
    cl_SceneItem* GetSceneItem();
    void SetAssetRef(const std::string& id);
    void SetVisualState(const std::string& name);

    bool IsActive(const std::string& id) const;
    bool HasAliases() const { return m_HasAliases; }
    void Place(const std::string& id, const Ogre::SceneNode* node);
    void Place(const std::string& id, st_SceneObjectLocation& location);
    void Place(const std::string& id, const std::string& locationName);
    void Remove(const std::string& id);
    // Brings a body shared by aliases in line with its placements; only after a change.
    void Validate();

private:
    void SetPlaced(const std::string& id, bool placed);
    void Activate();
    void TakeOut();

    std::unique_ptr<cl_SceneItem> m_SceneItem;
    std::unique_ptr<cl_PatchItem> m_PatchItem;
    bool m_HasAliases = false;
    std::map<std::string, bool> m_Placements;
    // Placements or the body's id changed since the last validation.
    bool m_Changed = true;
};
