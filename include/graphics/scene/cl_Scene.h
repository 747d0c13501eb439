#pragma once
#include <list>
#include <map>
#include <string>
#include <vector>
#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <OgreVector.h>
#include "assets/ISceneStateListener.h"
#include "graphics/scene/MeshPicking.h"

class TiXmlElement;
class cl_ItemAsset;
class cl_SceneAsset;
class cl_Backdrop;
class cl_Patch;
class cl_Navmesh;
class cl_SceneObject;

namespace Ogre {
class Camera;
class Entity;
class Light;
class RaySceneQuery;
class SceneManager;
class SceneNode;
class WireBoundingBox;
}

// Nearest exact hit under a screen point.
typedef st_HitResult st_SceneHit;

// One navmesh of the scene and where its mesh was placed.
struct st_NavMeshData {
    std::string name;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    cl_Navmesh* navmesh = nullptr;
};

// One hit of the all-hits test.
struct st_RayEntityIntersection {
    float distance = 0.0f;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Entity* entity = nullptr;
};

// A hot spot for the HUD: screen position (0..1, y down), interaction mode and id.
struct st_HotSpotEntry {
    Ogre::Vector2 position = Ogre::Vector2::ZERO;
    std::string interactionMode;
    std::string id;
};

// Something characters may glance at: 1 an item's scene object, 2 an item or character known
// only by its location node, 3 a character's scene object.
struct st_ThingEntry {
    cl_SceneObject* object = nullptr;
    Ogre::SceneNode* node = nullptr;
    std::string id;
    int kind = 0;
};

enum en_ShadowType { SHADOWTYPE_NONE = 0, SHADOWTYPE_TEXTURE = 1 };

// One loaded location: backdrops seen through the game camera, patches, the exported layout's
// entities and helper nodes, navmeshes and lights; what every click and pick is tested against.
class cl_Scene : public ISceneStateListener {
public:
    cl_Scene();
    virtual ~cl_Scene();
    cl_Scene(const cl_Scene&) = delete;
    cl_Scene& operator=(const cl_Scene&) = delete;

    // ISceneStateListener
    void SceneObjectAdded(TiXmlElement* element) override;
    void SceneObjectRemoved(TiXmlElement* element) override;
    void PuppetAdded(TiXmlElement* element) override;
    void PuppetRemoved(TiXmlElement* element) override;
    void SpawnAllObjects() override { SpawnSceneObjects(); }
    void RemoveAllObjects() override { RemoveSceneObjects(); }
    void SavingScene() override { BackupAtmoObjects(); }
    void MoveSceneObject(const std::string& itemId, const std::string& oldLocation,
                         const std::string& newLocation) override;
    void MovePuppet(const std::string& characterId, const std::string& oldLocation,
                    const std::string& newLocation) override;

    // What the scene loader fills in.
    void SetOgreSceneManager(Ogre::SceneManager* sceneManager) { m_SceneManager = sceneManager; }
    Ogre::SceneManager* GetOgreSceneManager() const { return m_SceneManager; }
    void SetCamera(Ogre::Camera* camera) { m_Camera = camera; }
    Ogre::Camera* GetCamera() const { return m_Camera; }
    // Sorts a layout entity into its list by its name's prefix, with its query flags and visibility.
    void AddLayoutEntity(Ogre::Entity* entity);
    void AddLight(Ogre::Light* light) { m_Lights.push_back(light); }
    const std::list<Ogre::Light*>& GetLights() const { return m_Lights; }
    void AddHelper(const std::string& name, Ogre::SceneNode* node) { m_Helpers[name] = node; }
    void AddClickObjectName(const std::string& itemAndLocation, const std::string& entityName)
    {
        m_ClickObjectNames[itemAndLocation] = entityName;
    }
    void AddPatch(const std::string& id, cl_Patch* patch) { m_Patches[id] = patch; }
    void SetExit(bool border, const std::string& target)
    {
        m_ExitBorder = border;
        m_ExitTarget = target;
    }
    void SetOverlay(bool overlay) { m_Overlay = overlay; }
    bool IsOverlay() const { return m_Overlay; }
    void SetEnvironment(int type, float navmeshRim, float runningAllowed, int surfaceId);
    int GetEnvironmentType() const { return m_EnvironmentType; }
    float GetNavmeshRim() const { return m_NavmeshRim; }
    float GetRunningAllowed() const { return m_RunningAllowed; }
    // Empties what the loader filled (click-object names, patches, lights, entities, helpers).
    void ClearLayout();
    // The loader's teardown empties these one by one, after destroying what they hold.
    void ClearClickObjectNames() { m_ClickObjectNames.clear(); }
    void ClearPatches() { m_Patches.clear(); }
    void ClearLights() { m_Lights.clear(); }
    void ClearLayoutEntities()
    {
        m_ShadowReceivers.clear();
        m_ClickEntities.clear();
        m_VisibleEntities.clear();
    }
    const std::map<std::string, Ogre::SceneNode*>& GetHelpers() const { return m_Helpers; }
    void ClearHelpers() { m_Helpers.clear(); }
    int GetSurfaceId() const { return m_SurfaceId; }
    bool HasExitBorder() const { return m_ExitBorder; }
    const std::string& GetExitTarget() const { return m_ExitTarget; }
    const std::vector<Ogre::Entity*>& GetClickEntities() const { return m_ClickEntities; }
    const std::vector<Ogre::Entity*>& GetVisibleEntities() const { return m_VisibleEntities; }
    const std::vector<Ogre::Entity*>& GetShadowReceivers() const { return m_ShadowReceivers; }

    // Places and nodes.
    Ogre::SceneNode* GetHelper(const std::string& name) const;
    Ogre::Entity* GetEntityByName(const std::string& name) const;
    Ogre::Entity* GetClickEntity(const std::string& name) const { return GetEntityByName(name); }
    Ogre::SceneNode* GetSceneRoot() const;
    Ogre::SceneNode* GetSceneNode(const std::string& name) const;
    Ogre::SceneNode* GetSpawnPointNode(const std::string& previousSceneId, const std::string& locationId) const;
    Ogre::SceneNode* GetSpawnTargetNode(const std::string& previousSceneId, const std::string& locationId) const;
    Ogre::SceneNode* GetCharacterOffPosition(const std::string& characterId) const;
    Ogre::SceneNode* GetCharacterOffPositionTarget(const std::string& characterId) const;
    Ogre::SceneNode* GetClickObjectPosition(const std::string& itemId, const std::string& locationId) const;
    Ogre::Entity* GetClickObjectEntity(const std::string& itemId, const std::string& locationId) const;

    // Backdrops and patches.
    void AddBackdrop(cl_Backdrop* backdrop, const std::string& name);
    void ActivateBackdrop(const std::string& name);
    std::string GetBackdropName(const cl_Backdrop* backdrop = nullptr) const;
    cl_Backdrop* GetBackdropByCamera(const std::string& cameraName) const;
    // Every backdrop made for that export camera, each once.
    std::vector<cl_Backdrop*> GetBackdropsByCamera(const std::string& cameraName) const;
    cl_Backdrop* GetBackdrop(const std::string& name) const;
    cl_Backdrop* GetCurrentBackdrop() const { return m_CurrentBackdrop; }
    bool HasActiveBackdrop() const { return m_CurrentBackdrop != nullptr || m_HasActiveBackdrop; }
    void ClearBackdrops();
    cl_Patch* GetPatchByName(const std::string& id) const;

    // Content and life cycle.
    void SetSceneDescription(TiXmlElement* description);
    TiXmlElement* GetSceneDescription() const { return m_Description; }
    void PreLoad();
    bool IsPreloaded() const { return m_Preloaded; }
    // False (logged) when the scene has no scene asset: nothing is spawned then.
    bool Init();
    void DeInit();
    void UnloadGroup(const std::string& group) { m_Preloaded = false; }
    void NullifyPointers() { m_SceneAsset = nullptr; }
    cl_SceneAsset* GetSceneAsset();
    void SpawnSceneObjects();
    void RemoveSceneObjects();
    void BackupAtmoObjects();
    void AddSceneObject(const std::string& itemId, const std::string& locationId);
    void RemoveSceneObject(const std::string& itemId, const std::string& locationId);
    void AddPuppet(const std::string& characterId, const std::string& locationId);
    void RemovePuppet(const std::string& characterId, const std::string& locationId);
    bool AddNavmesh(const std::string& meshName, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                    const Ogre::Vector3& scale);
    // Takes a navmesh built elsewhere (owned from now on).
    void AddNavmesh(const st_NavMeshData& data);
    void SetNavmesh(const std::string& name);
    cl_Navmesh* GetNavmesh();
    std::string GetNavmeshId();
    void UpdateNavmesh();
    void ClearNavmeshes();

    // Display settings.
    void SetShadowType(int type);
    void SwitchAllLights(bool on);
    void ToggleDebugView();
    void EnableDebugView();
    void DisableDebugView();
    bool IsDebugView() const { return m_DebugView; }
    void SetClickObjectsVisible(bool visible);
    void VisualizeSceneNode(const std::string& nodeName);

    // Debug dumps.
    void AddThings(TiXmlElement* element) const;
    void AddSceneNodesToList(TiXmlElement* element) const;
    bool GetSceneNodeAsXml(const std::string& nodeName, TiXmlElement* element) const;
    std::string GetSceneNodeAsString(const std::string& nodeName) const;

    // Picking and screen queries.
    static bool IsWithinExitArea(float x, float y);
    virtual bool Click(float x, float y);
    virtual st_SceneHit HitTest(float x, float y, int queryMask);
    int HitTest(float x, float y, int queryMask, std::list<st_RayEntityIntersection>& hits);
    // The nearest interactable item or character under the point, or null.
    virtual cl_ItemAsset* PickItem(float x, float y);
    void GetHotSpots(std::vector<st_HotSpotEntry>& hotSpots);
    void GetInterestingThings(std::vector<st_ThingEntry>& things);
    bool GetScreenspaceCoords(const Ogre::Vector3& point, Ogre::Vector2& screen, bool normalised) const;
    Ogre::Ray GetSceneRay(float x, float y) const;
    void DisplayHitBB(Ogre::Entity* entity);
    virtual void PickItemDebug(float x, float y, TiXmlElement* element);

protected:
    // Tests without backdrops say whether picking would run.
    bool m_HasActiveBackdrop = false;

private:
    Ogre::RaySceneQuery* PrepareRayQuery(float x, float y, int queryMask);
    std::string PickedId(Ogre::Entity* entity) const;
    void AttachClickEntity(const std::string& itemId, const std::string& locationId);
    void DetachClickEntity(const std::string& itemId, const std::string& locationId);
    void ApplyNavmesh(cl_Navmesh* navmesh);

    std::map<std::string, st_NavMeshData> m_Navmeshes;
    bool m_Overlay = false;
    bool m_Preloaded = false;
    TiXmlElement* m_Description = nullptr;
    std::map<std::string, cl_Backdrop*> m_Backdrops;
    cl_Backdrop* m_CurrentBackdrop = nullptr;
    cl_SceneAsset* m_SceneAsset = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    Ogre::RaySceneQuery* m_RayQuery = nullptr;
    Ogre::SceneManager* m_SceneManager = nullptr;
    std::vector<Ogre::Entity*> m_ShadowReceivers;
    std::vector<Ogre::Entity*> m_ClickEntities;
    std::vector<Ogre::Entity*> m_VisibleEntities;
    Ogre::Entity* m_NodeMarker = nullptr;
    Ogre::WireBoundingBox* m_HitBox = nullptr;
    std::list<Ogre::Light*> m_Lights;
    bool m_DebugView = false;
    std::map<std::string, std::string> m_ClickObjectNames;
    std::map<std::string, cl_Patch*> m_Patches;
    std::map<std::string, Ogre::SceneNode*> m_Helpers;
    int m_EnvironmentType = 2;
    float m_NavmeshRim = 0.0f;
    float m_RunningAllowed = 1.0f;
    int m_SurfaceId = 0;
    bool m_ExitBorder = false;
    std::string m_ExitTarget;
};
