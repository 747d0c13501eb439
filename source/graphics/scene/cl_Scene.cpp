/*
 * Ties the Ogre nodes and entities of one scene to the game's items, characters, backdrops and
 * navmeshes. Init looks up the scene asset, registers as its listener and spawns what it lists;
 * DeInit saves the atmosphere objects back to the asset and undoes the spawning. Changes in
 * between arrive through the listener methods and take the same add and remove paths as the
 * initial spawn. Items and characters themselves are handled behind ISceneNeighbours, which may be
 * absent, so its users test for null. Layout containers only refer to Ogre objects, while
 * backdrops, navmeshes and the description are deleted here.
 */
#include "graphics/scene/cl_Scene.h"
#include <algorithm>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreLight.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>
#include <OgreStringConverter.h>
#include <OgreWireBoundingBox.h>
#include <tinyxml.h>
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/Seam.h"
#include "graphics/scene/ISceneNeighbours.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/navmesh/cl_Navmesh.h"

namespace {

ISceneNeighbours* Neighbours()
{
    return cl_Seam<ISceneNeighbours>::Get();
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so "co" does not start with "co_".
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string Attr(const TiXmlElement* element, const char* name)
{
    // A missing element and a missing attribute both read as an empty string, so callers cannot
    // tell them apart.
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

int NowMs()
{
    cl_GameTime* time = cl_GameTime::GetSingleton();
    // Without a game clock both ends of a measurement are 0 and the logged duration is 0 ms.
    return time ? time->GetTimeNow() : 0;
}

}  // namespace

cl_Scene::cl_Scene() = default;

cl_Scene::~cl_Scene()
{
    delete m_Description;
    // Queries must go back to the scene manager that made them. DeInit nulls the pointer, so the
    // query is not destroyed twice.
    if (m_RayQuery && m_SceneManager)
        m_SceneManager->destroyQuery(m_RayQuery);
    // The parent node keeps a raw pointer to the box, so the box is detached before it is deleted.
    if (m_HitBox) {
        if (m_HitBox->getParentSceneNode())
            m_HitBox->getParentSceneNode()->detachObject(m_HitBox);
        delete m_HitBox;
    }
    // Navmeshes are owned; a scene left without DeInit still frees them.
    for (auto& entry : m_Navmeshes)
        delete entry.second.navmesh;
}

// ---- Scene-state listener ----

void cl_Scene::SceneObjectAdded(TiXmlElement* element)
{
    AddSceneObject(Attr(element, "itemref"), Attr(element, "locationref"));
}

void cl_Scene::SceneObjectRemoved(TiXmlElement* element)
{
    RemoveSceneObject(Attr(element, "itemref"), Attr(element, "locationref"));
}

void cl_Scene::PuppetAdded(TiXmlElement* element)
{
    AddPuppet(Attr(element, "characterref"), Attr(element, "locationref"));
}

void cl_Scene::PuppetRemoved(TiXmlElement* element)
{
    RemovePuppet(Attr(element, "characterref"), Attr(element, "locationref"));
}

void cl_Scene::MoveSceneObject(const std::string& itemId, const std::string& oldLocation,
                               const std::string& newLocation)
{
    // Only the click entity is moved here; the neighbours move the item itself, even when there is
    // no click entity or no node for the new place.
    DetachClickEntity(itemId, oldLocation);
    AttachClickEntity(itemId, newLocation);
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->MoveItem(itemId, newLocation);
}

void cl_Scene::MovePuppet(const std::string& characterId, const std::string& oldLocation,
                          const std::string& newLocation)
{
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->MoveCharacter(characterId, newLocation);
}

// ---- Layout ----

void cl_Scene::AddLayoutEntity(Ogre::Entity* entity)
{
    if (!entity)
        return;
    // The name prefix decides the entity's role, and an entity with another prefix is ignored. The
    // query flags are separate bits (1, 4, 8), so a query mask can combine roles.
    const std::string& name = entity->getName();
    if (StartsWith(name, "co_") || StartsWith(name, "cm_")) {
        entity->setQueryFlags(StartsWith(name, "co_") ? 1 : 4);
        // Click entities start in the current debug state, so those added while the debug view is
        // on show at once.
        entity->setVisible(m_DebugView);
        m_ClickEntities.push_back(entity);
    } else if (StartsWith(name, "ao_") || StartsWith(name, "Box")) {
        entity->setQueryFlags(8);
        m_VisibleEntities.push_back(entity);
    } else if (StartsWith(name, "sm_") || StartsWith(name, "smx_")) {
        // SetShadowType later shows or hides these together with the shadow technique.
        m_ShadowReceivers.push_back(entity);
    }
}

void cl_Scene::SetEnvironment(int type, float navmeshRim, float runningAllowed, int surfaceId)
{
    // Values are only stored. The surface is read when AddNavmesh builds and the rim when
    // ApplyNavmesh runs, so set them before those calls; a later change does not reach a navmesh
    // already built or applied.
    m_EnvironmentType = type;
    m_NavmeshRim = navmeshRim;
    m_RunningAllowed = runningAllowed;
    m_SurfaceId = surfaceId;
}

void cl_Scene::ClearLayout()
{
    // Forgets the pointers without deleting anything. Call it when the Ogre objects go away, or
    // the lookups below would return stale pointers.
    m_ClickObjectNames.clear();
    m_Patches.clear();
    m_Lights.clear();
    m_ShadowReceivers.clear();
    m_ClickEntities.clear();
    m_VisibleEntities.clear();
    m_Helpers.clear();
}

// ---- Places and nodes ----

Ogre::SceneNode* cl_Scene::GetHelper(const std::string& name) const
{
    const auto it = m_Helpers.find(name);
    return it == m_Helpers.end() ? nullptr : it->second;
}

Ogre::Entity* cl_Scene::GetEntityByName(const std::string& name) const
{
    // Visible entities are searched first and win if a click entity has the same name.
    for (Ogre::Entity* entity : m_VisibleEntities)
        if (entity->getName() == name)
            return entity;
    for (Ogre::Entity* entity : m_ClickEntities)
        if (entity->getName() == name)
            return entity;
    return nullptr;
}

Ogre::SceneNode* cl_Scene::GetSceneRoot() const
{
    if (!m_SceneManager) {
        LOG_ERROR("Cannot retrieve SceneRoot because this scene is not loaded.");
        return nullptr;
    }
    return m_SceneManager->hasSceneNode("_game") ? m_SceneManager->getSceneNode("_game") : nullptr;
}

Ogre::SceneNode* cl_Scene::GetSceneNode(const std::string& name) const
{
    if (!m_SceneManager) {
        LOG_ERROR("Cannot retrieve scenenode '%s' because this scene is not loaded.", name.c_str());
        return nullptr;
    }
    // "SceneRoot" is an alias, not a node name: it leads to the node called "_game".
    if (name == "SceneRoot")
        return GetSceneRoot();
    return m_SceneManager->hasSceneNode(name) ? m_SceneManager->getSceneNode(name) : nullptr;
}

Ogre::SceneNode* cl_Scene::GetSpawnPointNode(const std::string& previousSceneId, const std::string& locationId) const
{
    // Candidates run from the most specific to the most general. Location "items_cellar" tries
    // "sp_cellar", then "sp_" plus the previous scene's id, then "sp_default". After a warning,
    // the first helper starting with "sp_" is taken.
    if (StartsWith(locationId, "items_"))
        if (Ogre::SceneNode* node = GetHelper("sp_" + locationId.substr(6)))
            return node;
    if (Ogre::SceneNode* node = GetHelper("sp_" + previousSceneId))
        return node;
    if (Ogre::SceneNode* node = GetHelper("sp_default"))
        return node;
    LOG_WARNING("No spawnpoint defined for entering the current scene from scene '%s'!", previousSceneId.c_str());
    for (const auto& helper : m_Helpers)
        if (StartsWith(helper.first, "sp_"))
            return helper.second;
    return nullptr;
}

Ogre::SceneNode* cl_Scene::GetSpawnTargetNode(const std::string& previousSceneId, const std::string& locationId) const
{
    // The target belongs to the spawn point actually chosen: if the search fell back to
    // "sp_default", the result is "sp_default_target", or null if no such helper exists.
    Ogre::SceneNode* spawn = GetSpawnPointNode(previousSceneId, locationId);
    if (!spawn)
        return nullptr;
    // The helper's own name: helpers may be stored under names other than their node's.
    for (const auto& helper : m_Helpers)
        if (helper.second == spawn)
            return GetHelper(helper.first + "_target");
    return nullptr;
}

Ogre::SceneNode* cl_Scene::GetCharacterOffPosition(const std::string& characterId) const
{
    std::string custom, visualState;
    ISceneNeighbours* neighbours = Neighbours();
    // A custom helper from the placement wins, then the one for the visual state, then the plain
    // one. For "guard" in state "asleep" without a custom helper that means "op_guard_asleep",
    // then "op_guard". An empty or unknown custom name simply falls through.
    if (neighbours && neighbours->GetCharacterPlacement(characterId, true, custom, visualState)) {
        Ogre::SceneNode* node = custom.empty() ? nullptr : GetHelper(custom);
        if (!node)
            node = GetHelper("op_" + characterId + "_" + visualState);
        if (node)
            return node;
    }
    return GetHelper("op_" + characterId);
}

Ogre::SceneNode* cl_Scene::GetCharacterOffPositionTarget(const std::string& characterId) const
{
    std::string custom, visualState;
    ISceneNeighbours* neighbours = Neighbours();
    // Same order as for the position, but the state comes after the word target:
    // "op_guard_target_asleep", then "op_guard_target".
    if (neighbours && neighbours->GetCharacterPlacement(characterId, false, custom, visualState)) {
        if (Ogre::SceneNode* node = GetHelper(custom + "_target"))
            return node;
        if (Ogre::SceneNode* node = GetHelper("op_" + characterId + "_target_" + visualState))
            return node;
    }
    return GetHelper("op_" + characterId + "_target");
}

Ogre::SceneNode* cl_Scene::GetClickObjectPosition(const std::string& itemId, const std::string& locationId) const
{
    // The node is found by location alone, so items placed at the same location share it.
    const std::string name = "co_" + locationId;
    if (!m_SceneManager || !m_SceneManager->hasSceneNode(name))
        return nullptr;
    return m_SceneManager->getSceneNode(name);
}

Ogre::Entity* cl_Scene::GetClickObjectEntity(const std::string& itemId, const std::string& locationId) const
{
    std::string name = "co_" + itemId;
    // The key is item id and location id joined without a separator; code that fills the map must
    // join them the same way. An entry replaces the default name, "co_" plus the item id.
    const auto it = m_ClickObjectNames.find(itemId + locationId);
    if (it != m_ClickObjectNames.end())
        name = it->second;
    if (!m_SceneManager || !m_SceneManager->hasEntity(name))
        return nullptr;
    return m_SceneManager->getEntity(name);
}

void cl_Scene::AttachClickEntity(const std::string& itemId, const std::string& locationId)
{
    Ogre::SceneNode* node = GetClickObjectPosition(itemId, locationId);
    Ogre::Entity* entity = GetClickObjectEntity(itemId, locationId);
    if (!node || !entity)
        return;
    // The entity carries the item id, so code holding only the entity can get back to the item.
    entity->getUserObjectBindings().setUserAny(Ogre::Any(itemId));
    // Ogre throws when an object that already has a parent is attached, so it is released first,
    // wherever it hangs.
    if (entity->isAttached())
        entity->detachFromParent();
    node->attachObject(entity);
}

void cl_Scene::DetachClickEntity(const std::string& itemId, const std::string& locationId)
{
    Ogre::SceneNode* node = GetClickObjectPosition(itemId, locationId);
    Ogre::Entity* entity = GetClickObjectEntity(itemId, locationId);
    // Detaches only from the node of the given location. If the entity has already moved
    // elsewhere, a call with the old location leaves it alone.
    if (node && entity && entity->getParentSceneNode() == node)
        node->detachObject(entity);
}

void cl_Scene::AddSceneObject(const std::string& itemId, const std::string& locationId)
{
    // An item can show up in three ways: as a click entity, as a patch stored under its id and as
    // an item of the neighbours. Each is optional, and RemoveSceneObject undoes all three.
    AttachClickEntity(itemId, locationId);
    if (cl_Patch* patch = GetPatchByName(itemId))
        patch->Show();
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->AddItem(itemId, locationId);
}

void cl_Scene::RemoveSceneObject(const std::string& itemId, const std::string& locationId)
{
    // This case uses the bare ids as entity and node names, without the "co_" prefix that
    // DetachClickEntity works with.
    if (m_SceneManager && m_SceneManager->hasSceneNode(locationId) && m_SceneManager->hasEntity(itemId)) {
        Ogre::SceneNode* node = m_SceneManager->getSceneNode(locationId);
        Ogre::Entity* entity = m_SceneManager->getEntity(itemId);
        if (entity->getParentSceneNode() == node)
            node->detachObject(entity);
    }
    DetachClickEntity(itemId, locationId);
    if (cl_Patch* patch = GetPatchByName(itemId))
        patch->Hide();
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->RemoveItem(itemId);
}

void cl_Scene::AddPuppet(const std::string& characterId, const std::string& locationId)
{
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->AddCharacter(characterId, locationId);
}

void cl_Scene::RemovePuppet(const std::string& characterId, const std::string& locationId)
{
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->RemoveCharacter(characterId);
}

// ---- Backdrops ----

void cl_Scene::AddBackdrop(cl_Backdrop* backdrop, const std::string& name)
{
    // The scene takes ownership: the backdrop is deleted by ClearBackdrops or when another one
    // replaces it. Adding the same backdrop again under its name changes nothing.
    const auto it = m_Backdrops.find(name);
    if (it != m_Backdrops.end() && it->second != backdrop) {
        // The later one wins; the replaced one would otherwise never be freed.
        LOG_WARNING("Scene '%s' has two backdrops named '%s'; the later one is used.",
                    Attr(m_Description, "id").c_str(), name.c_str());
        cl_Backdrop* replaced = it->second;
        it->second = backdrop;
        // The replaced backdrop may still be stored under a second name; it is deleted only when
        // no entry refers to it any more.
        for (const auto& entry : m_Backdrops)
            if (entry.second == replaced)
                return;
        // Cleared before the delete, since ActivateBackdrop would otherwise call Deactivate on a
        // freed object.
        if (m_CurrentBackdrop == replaced)
            m_CurrentBackdrop = nullptr;
        delete replaced;
        return;
    }
    m_Backdrops[name] = backdrop;
}

void cl_Scene::ActivateBackdrop(const std::string& name)
{
    const auto it = m_Backdrops.find(name);
    // Compares backdrops, not names: switching to a second name of the current backdrop does
    // nothing, and the game state keeps the first name.
    if (it == m_Backdrops.end() || it->second == m_CurrentBackdrop)
        return;
    if (m_CurrentBackdrop)
        m_CurrentBackdrop->Deactivate();
    m_CurrentBackdrop = it->second;
    // The old backdrop is off and the game state already holds the new name when Activate runs;
    // the camera is told last.
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->SetCurrentBackdropName(name);
    m_CurrentBackdrop->Activate();
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->NotifyBackdropChanged(name);
}

std::string cl_Scene::GetBackdropName(const cl_Backdrop* backdrop) const
{
    // Null asks for the current backdrop. One stored under several names yields the first match,
    // and "default" is returned if nothing matches.
    if (!backdrop)
        backdrop = m_CurrentBackdrop;
    if (backdrop)
        for (const auto& entry : m_Backdrops)
            if (entry.second == backdrop)
                return entry.first;
    return "default";
}

cl_Backdrop* cl_Scene::GetBackdropByCamera(const std::string& cameraName) const
{
    for (const auto& entry : m_Backdrops)
        if (entry.second && entry.second->GetCameraName() == cameraName)
            return entry.second;
    return nullptr;
}

std::vector<cl_Backdrop*> cl_Scene::GetBackdropsByCamera(const std::string& cameraName) const
{
    std::vector<cl_Backdrop*> backdrops;
    // A backdrop stored under two names would match twice, so those already collected are skipped.
    for (const auto& entry : m_Backdrops)
        if (entry.second && entry.second->GetCameraName() == cameraName &&
            std::find(backdrops.begin(), backdrops.end(), entry.second) == backdrops.end())
            backdrops.push_back(entry.second);
    return backdrops;
}

cl_Backdrop* cl_Scene::GetBackdrop(const std::string& name) const
{
    const auto it = m_Backdrops.find(name);
    return it == m_Backdrops.end() ? nullptr : it->second;
}

void cl_Scene::ClearBackdrops()
{
    // A backdrop stored under two names is deleted once.
    std::vector<cl_Backdrop*> deleted;
    for (auto& entry : m_Backdrops) {
        if (std::find(deleted.begin(), deleted.end(), entry.second) != deleted.end())
            continue;
        deleted.push_back(entry.second);
        delete entry.second;
    }
    m_Backdrops.clear();
    m_CurrentBackdrop = nullptr;
}

cl_Patch* cl_Scene::GetPatchByName(const std::string& id) const
{
    const auto it = m_Patches.find(id);
    return it == m_Patches.end() ? nullptr : it->second;
}

// ---- Content and life cycle ----

void cl_Scene::SetSceneDescription(TiXmlElement* description)
{
    delete m_Description;
    // Stores a deep copy, so the caller keeps its own element. The argument must not be the
    // description already held here, because that one is deleted first.
    m_Description = description ? static_cast<TiXmlElement*>(description->Clone()) : nullptr;
}

cl_SceneAsset* cl_Scene::GetSceneAsset()
{
    // The asset is looked up on first use and then kept. A failed lookup is not remembered, so the
    // next call tries again; an asset of another type also counts as not found.
    if (!m_SceneAsset) {
        cl_PoolManager* pools = cl_PoolManager::GetSingleton();
        const std::string id = Attr(m_Description, "assetref");
        if (pools && pools->GetScenePool())
            m_SceneAsset = dynamic_cast<cl_SceneAsset*>(pools->GetScenePool()->GetAsset(id));
    }
    return m_SceneAsset;
}

void cl_Scene::PreLoad()
{
    ISceneNeighbours* neighbours = Neighbours();
    TiXmlElement* preload = m_Description ? m_Description->FirstChildElement("preload") : nullptr;
    for (TiXmlElement* item = preload ? preload->FirstChildElement("patchitem") : nullptr; item;
         item = item->NextSiblingElement("patchitem")) {
        const char* id = item->Attribute("id");
        if (id && neighbours)
            neighbours->LoadItem(id);
    }
    // Either child element may be missing and is then passed as null.
    if (neighbours && m_Description)
        neighbours->LoadSceneIncludes(m_Description->FirstChildElement("characters"),
                                      m_Description->FirstChildElement("items"));
    m_Preloaded = true;
}

bool cl_Scene::Init()
{
    // PreLoad may have been called earlier; the flag keeps Init from loading everything a second
    // time.
    if (!m_Preloaded)
        PreLoad();
    // On a repeated Init the old registration goes first, then the cached asset is dropped so that
    // the current description's assetref is looked up afresh.
    if (m_SceneAsset)
        m_SceneAsset->RemoveListener(this);
    m_SceneAsset = nullptr;
    cl_SceneAsset* asset = GetSceneAsset();
    if (!asset) {
        // Without its asset the scene has nothing to spawn; it is still shown.
        LOG_ERROR("Scene '%s' has no scene asset '%s'; its items, characters and navmesh are left out.",
                  Attr(m_Description, "id").c_str(), Attr(m_Description, "assetref").c_str());
        return false;
    }
    asset->AddListener(this);
    SpawnSceneObjects();
    // Comes after spawning, so the navmesh is handed out when the characters have been added. If
    // the asset names none, the first registered navmesh is chosen and SetNavmesh writes its name
    // into the asset.
    if (!asset->GetNavmeshId().empty())
        UpdateNavmesh();
    else if (!m_Navmeshes.empty())
        SetNavmesh(m_Navmeshes.begin()->first);
    return true;
}

void cl_Scene::DeInit()
{
    ClearNavmeshes();
    // Needs m_SceneAsset, which supplies the lists of what to remove, and so comes before the
    // scene stops listening.
    RemoveSceneObjects();
    if (m_SceneAsset)
        m_SceneAsset->RemoveListener(this);
    if (m_RayQuery && m_SceneManager)
        m_SceneManager->destroyQuery(m_RayQuery);
    m_RayQuery = nullptr;
    if (m_NodeMarker && m_SceneManager)
        m_SceneManager->destroyEntity(m_NodeMarker);
    // Nulling the marker lets VisualizeSceneNode create a new one after a later Init.
    m_NodeMarker = nullptr;
}

void cl_Scene::SpawnSceneObjects()
{
    cl_SceneAsset* asset = m_SceneAsset;
    if (!asset)
        return;
    std::list<TiXmlElement*> elements;
    asset->GetSceneObjects(elements);
    for (TiXmlElement* element : elements) {
        const int start = NowMs();
        const std::string id = Attr(element, "itemref");
        AddSceneObject(id, Attr(element, "locationref"));
        LOG_INFO("Adding Sceneobject %s took %i ms", id.c_str(), NowMs() - start);
    }
    elements.clear();
    asset->GetPuppets(elements);
    for (TiXmlElement* element : elements) {
        const int start = NowMs();
        const std::string id = Attr(element, "characterref");
        AddPuppet(id, Attr(element, "locationref"));
        LOG_INFO("Adding Puppet %s took %i ms", id.c_str(), NowMs() - start);
    }
    elements.clear();
    asset->GetAtmoObjects(elements);
    ISceneNeighbours* neighbours = Neighbours();
    for (TiXmlElement* element : elements) {
        const std::string id = Attr(element, "itemref");
        const std::string parent = Attr(element, "parent");
        st_SceneObjectLocation location;
        // An unknown parent gives null; the item is then still added below, but not placed.
        location.parent = m_SceneManager && m_SceneManager->hasSceneNode(parent) ? m_SceneManager->getSceneNode(parent)
                                                                                  : nullptr;
        // A missing or unreadable offset becomes zero and a missing or unreadable rotation the
        // identity, so a bare entry sits exactly at its parent.
        location.offset = Ogre::StringConverter::parseVector3(Attr(element, "offset"), Ogre::Vector3::ZERO);
        location.rotation =
            Ogre::StringConverter::parseQuaternion(Attr(element, "rotation"), Ogre::Quaternion::IDENTITY);
        if (!neighbours)
            continue;
        // The item has to be added before it can be given a location.
        neighbours->AddItem(id);
        if (!location.parent) {
            LOG_WARNING("Atmo object '%s' names no scene node '%s'; it stays where it was added.", id.c_str(),
                        parent.c_str());
            continue;
        }
        neighbours->SetSceneItemLocation(id, location);
    }
}

void cl_Scene::RemoveSceneObjects()
{
    cl_SceneAsset* asset = m_SceneAsset;
    if (!asset)
        return;
    // Saved first, while the neighbours can still report where the objects are.
    BackupAtmoObjects();
    std::list<TiXmlElement*> elements;
    asset->GetSceneObjects(elements);
    for (TiXmlElement* element : elements)
        RemoveSceneObject(Attr(element, "itemref"), Attr(element, "locationref"));
    elements.clear();
    asset->GetPuppets(elements);
    for (TiXmlElement* element : elements)
        RemovePuppet(Attr(element, "characterref"), Attr(element, "locationref"));
}

void cl_Scene::BackupAtmoObjects()
{
    cl_SceneAsset* asset = m_SceneAsset;
    if (!asset)
        return;
    asset->ClearAtmoObjects();
    ISceneNeighbours* neighbours = Neighbours();
    if (!neighbours)
        return;
    std::map<std::string, st_SceneObjectLocation> objects;
    neighbours->GetPersistentAtmoObjects(objects);
    for (const auto& entry : objects) {
        // A place is saved relative to a parent node's name, so an object without a parent has
        // nothing that could be restored.
        if (!entry.second.parent)
            continue;
        TiXmlElement* element = asset->GetAtmoObject(entry.first);
        if (!element)
            continue;
        // Writes the attributes SpawnSceneObjects reads, in the text form its parsers expect:
        // offset (1, 0, 2) becomes "1 0 2" and is read back as the same vector.
        element->SetAttribute("parent", entry.second.parent->getName());
        element->SetAttribute("offset", Ogre::StringConverter::toString(entry.second.offset));
        element->SetAttribute("rotation", Ogre::StringConverter::toString(entry.second.rotation));
    }
}

// ---- Navmeshes ----

bool cl_Scene::AddNavmesh(const std::string& meshName, const Ogre::Vector3& position,
                          const Ogre::Quaternion& orientation, const Ogre::Vector3& scale)
{
    st_NavMeshData data;
    data.name = meshName;
    data.position = position;
    data.orientation = orientation;
    data.scale = scale;
    data.navmesh = new cl_Navmesh();
    bool built = false;
    // Ogre reports a missing mesh by an exception. It is caught so that the scene goes on loading;
    // the navmesh is registered even then, and only the return value tells that building failed.
    try {
        built = data.navmesh->BuildFromMesh(meshName, position, orientation, scale, m_SurfaceId);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Navmesh '%s' could not be built: %s", meshName.c_str(), e.getDescription().c_str());
    }
    AddNavmesh(data);
    return built;
}

void cl_Scene::AddNavmesh(const st_NavMeshData& data)
{
    auto it = m_Navmeshes.find(data.name);
    // The map owns its navmeshes, so one replaced under the same name is freed, unless it is the
    // same object registered again. Do not register one navmesh under two names: ClearNavmeshes
    // deletes per entry.
    if (it != m_Navmeshes.end() && it->second.navmesh != data.navmesh)
        delete it->second.navmesh;
    m_Navmeshes[data.name] = data;
}

void cl_Scene::ApplyNavmesh(cl_Navmesh* navmesh)
{
    // A rim of zero or less turns avoidance off and leaves the navmesh's rim distance as it was.
    navmesh->SetRimAvoidance(m_NavmeshRim > 0.0f);
    if (m_NavmeshRim > 0.0f)
        navmesh->SetRimDistance(m_NavmeshRim);
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->ApplyNavmeshToAll(navmesh);
}

void cl_Scene::SetNavmesh(const std::string& name)
{
    // The name is written to the asset even if no such navmesh is registered. In that case nothing
    // is applied, and GetNavmesh returns null until one is added under that name.
    if (cl_SceneAsset* asset = GetSceneAsset())
        asset->SetNavmeshId(name);
    const auto it = m_Navmeshes.find(name);
    if (it != m_Navmeshes.end() && it->second.navmesh)
        ApplyNavmesh(it->second.navmesh);
}

cl_Navmesh* cl_Scene::GetNavmesh()
{
    // The current navmesh is not kept as a pointer: the asset holds its id, and each call looks it
    // up.
    const auto it = m_Navmeshes.find(GetNavmeshId());
    return it == m_Navmeshes.end() ? nullptr : it->second.navmesh;
}

std::string cl_Scene::GetNavmeshId()
{
    cl_SceneAsset* asset = GetSceneAsset();
    return asset ? asset->GetNavmeshId() : std::string();
}

void cl_Scene::UpdateNavmesh()
{
    if (cl_Navmesh* navmesh = GetNavmesh())
        ApplyNavmesh(navmesh);
}

void cl_Scene::ClearNavmeshes()
{
    for (auto& entry : m_Navmeshes)
        delete entry.second.navmesh;
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->ApplyNavmeshToAll(nullptr);
    m_Navmeshes.clear();
}

// ---- Display settings ----

void cl_Scene::SetShadowType(int type)
{
    // Types other than none and texture are ignored, leaving the present technique in place.
    if (!m_SceneManager || (type != SHADOWTYPE_NONE && type != SHADOWTYPE_TEXTURE))
        return;
    const bool on = type == SHADOWTYPE_TEXTURE;
    m_SceneManager->setShadowTechnique(on ? Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED : Ogre::SHADOWTYPE_NONE);
    // The receiver entities are shown only while texture shadows are on.
    for (Ogre::Entity* entity : m_ShadowReceivers)
        entity->setVisible(on);
}

void cl_Scene::SwitchAllLights(bool on)
{
    for (Ogre::Light* light : m_Lights)
        light->setVisible(on);
}

void cl_Scene::SetClickObjectsVisible(bool visible)
{
    for (Ogre::Entity* entity : m_ClickEntities)
        entity->setVisible(visible);
}

void cl_Scene::ToggleDebugView()
{
    m_DebugView = !m_DebugView;
    // Visibility follows the flag. SetClickObjectsVisible does not change the flag, so after a
    // direct call to it the next toggle still goes by the flag, not by what is on screen.
    SetClickObjectsVisible(m_DebugView);
}

void cl_Scene::EnableDebugView()
{
    // Toggling only when the state differs makes repeated calls harmless.
    if (!m_DebugView)
        ToggleDebugView();
}

void cl_Scene::DisableDebugView()
{
    if (m_DebugView)
        ToggleDebugView();
}

void cl_Scene::VisualizeSceneNode(const std::string& nodeName)
{
    if (!m_SceneManager)
        return;
    // One marker is made on first use and then moved from node to node, because Ogre entity names
    // must be unique within a scene manager.
    if (!m_NodeMarker) {
        try {
            m_NodeMarker = m_SceneManager->createEntity("sceneNodeVis", "axes.mesh");
            m_NodeMarker->setMaterialName("BaseWhiteNoLighting");
            m_NodeMarker->setRenderQueueGroup(100);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("The scene node marker could not be made: %s", e.getDescription().c_str());
            return;
        }
    }
    // Detached even if the new name is unknown, so the marker then disappears instead of staying
    // at the old node.
    if (m_NodeMarker->isAttached())
        m_NodeMarker->detachFromParent();
    if (m_SceneManager->hasSceneNode(nodeName))
        m_SceneManager->getSceneNode(nodeName)->attachObject(m_NodeMarker);
}

// ---- Debug dumps ----

void cl_Scene::AddThings(TiXmlElement* element) const
{
    if (!element)
        return;
    for (const auto& helper : m_Helpers) {
        TiXmlElement thing("thing");
        thing.SetAttribute("name", helper.first);
        thing.SetAttribute("type", "helper");
        // TinyXML inserts a copy, so the local element may go out of scope.
        element->InsertEndChild(thing);
    }
}

void cl_Scene::AddSceneNodesToList(TiXmlElement* element) const
{
    if (!element)
        return;
    for (const auto& helper : m_Helpers) {
        if (!helper.second)
            continue;
        TiXmlElement node("scnode");
        // Lists the node's own name, which can differ from the helper name that AddThings writes.
        node.SetAttribute("name", helper.second->getName());
        element->InsertEndChild(node);
    }
}

bool cl_Scene::GetSceneNodeAsXml(const std::string& nodeName, TiXmlElement* element) const
{
    // On failure the element is left untouched.
    if (!element || !m_SceneManager || !m_SceneManager->hasSceneNode(nodeName))
        return false;
    Ogre::SceneNode* node = m_SceneManager->getSceneNode(nodeName);
    element->SetAttribute("name", nodeName);
    // These are local values, relative to the parent node, not world coordinates.
    const Ogre::Vector3& p = node->getPosition();
    const Ogre::Quaternion& q = node->getOrientation();
    const Ogre::Vector3& s = node->getScale();
    TiXmlElement position("position");
    position.SetDoubleAttribute("x", p.x);
    position.SetDoubleAttribute("y", p.y);
    position.SetDoubleAttribute("z", p.z);
    element->InsertEndChild(position);
    TiXmlElement rotation("rotation");
    rotation.SetDoubleAttribute("x", q.x);
    rotation.SetDoubleAttribute("y", q.y);
    rotation.SetDoubleAttribute("z", q.z);
    rotation.SetDoubleAttribute("w", q.w);
    element->InsertEndChild(rotation);
    TiXmlElement scale("scale");
    scale.SetDoubleAttribute("x", s.x);
    scale.SetDoubleAttribute("y", s.y);
    scale.SetDoubleAttribute("z", s.z);
    element->InsertEndChild(scale);
    return true;
}

std::string cl_Scene::GetSceneNodeAsString(const std::string& nodeName) const
{
    TiXmlDocument document;
    // The document clones the temporary and returns a pointer to its own copy, which must be the
    // one filled in. An unknown node leaves it without attributes or children, and that empty
    // element is what gets printed.
    TiXmlElement* element = static_cast<TiXmlElement*>(document.InsertEndChild(TiXmlElement("scenenode")));
    GetSceneNodeAsXml(nodeName, element);
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    document.Accept(&printer);
    return printer.Str();
}
