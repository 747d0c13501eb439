// The scene's hit tests, picks, hot spots and screen projections.
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>
#include <OgreWireBoundingBox.h>
#include <tinyxml.h>
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "common/Logger.h"
#include "common/Seam.h"
#include "graphics/scene/ISceneNeighbours.h"
#include "graphics/scene/cl_Scene.h"

namespace {

// Fetched at each use and may be null, so callers check it before use.
ISceneNeighbours* Neighbours()
{
    return cl_Seam<ISceneNeighbours>::Get();
}

// A missing attribute and an empty one both give an empty string. Use HasAttr where the difference
// matters.
std::string Attr(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

bool HasAttr(const TiXmlElement* element, const char* name)
{
    return element && element->Attribute(name);
}

// Gives null for a missing pool, and also for an asset that is not a cl_ItemAsset. Characters are
// fetched through this too, so their assets have to derive from that type.
cl_ItemAsset* FromPool(cl_AssetPool* pool, const std::string& id)
{
    return pool ? dynamic_cast<cl_ItemAsset*>(pool->GetAsset(id)) : nullptr;
}

cl_AssetPool* ItemPool()
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools ? pools->GetItemPool() : nullptr;
}

cl_AssetPool* CharacterPool()
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools ? pools->GetCharacterPool() : nullptr;
}

// A name shorter than the prefix, such as "co", simply compares as different.
bool IsClickObjectName(const std::string& name)
{
    return name.compare(0, 3, "co_") == 0;
}

}  // namespace

// Covers strips of 5% at the left, right and top, cut off at 95% of the height. (0.02, 0.5) and
// (0.5, 0.02) are inside, while (0.02, 0.97) and (0.5, 0.97) are not.
bool cl_Scene::IsWithinExitArea(float x, float y)
{
    const double dx = x, dy = y;
    return (dx < 0.05 || dx > 0.95 || dy < 0.05) && dy < 0.95;
}

// True means that the click was used up by the exit, even if there was no neighbour to start the
// fade.
bool cl_Scene::Click(float x, float y)
{
    if (!m_ExitBorder || !IsWithinExitArea(x, y))
        return false;
    if (ISceneNeighbours* neighbours = Neighbours())
        neighbours->FadeToScene(m_ExitTarget);
    return true;
}

// Takes viewport coordinates from 0 to 1, with y running downwards. Without a camera the result is
// OGRE's default ray.
Ogre::Ray cl_Scene::GetSceneRay(float x, float y) const
{
    return m_Camera ? m_Camera->getCameraToViewportRay(x, y) : Ogre::Ray();
}

// One query object is created on first use and then shared by the hit tests. Each call clears the
// previous results and sets ray and mask again, so nothing may hold on to results from an earlier
// call.
Ogre::RaySceneQuery* cl_Scene::PrepareRayQuery(float x, float y, int queryMask)
{
    if (!m_SceneManager || !m_Camera)
        return nullptr;
    const Ogre::Ray ray = GetSceneRay(x, y);
    if (!m_RayQuery) {
        m_RayQuery = m_SceneManager->createRayQuery(ray, 0xFFFFFFFF);
    } else {
        m_RayQuery->clearResults();
        m_RayQuery->setRay(ray);
    }
    m_RayQuery->setQueryMask(Ogre::uint32(queryMask));
    return m_RayQuery;
}

st_SceneHit cl_Scene::HitTest(float x, float y, int queryMask)
{
    Ogre::RaySceneQuery* query = PrepareRayQuery(x, y, queryMask);
    if (!query)
        return st_SceneHit();
    // Sorts the candidates by distance; the 0 means no limit on their number.
    query->setSortByDistance(true, 0);
    return PerTriangleHitTest(query, true);
}

int cl_Scene::HitTest(float x, float y, int queryMask, std::list<st_RayEntityIntersection>& hits)
{
    hits.clear();
    Ogre::RaySceneQuery* query = PrepareRayQuery(x, y, queryMask);
    if (!query)
        return 0;
    // The query would sort by bounding box, which can differ from the order of the triangles hit.
    // Sorting therefore waits until the exact distances are known.
    query->setSortByDistance(false);
    const Ogre::Ray ray = query->getRay();
    for (const Ogre::RaySceneQueryResultEntry& entry : query->execute()) {
        // The cast below is valid only for entities, so other movable types are left out.
        if (!entry.movable || entry.movable->getMovableType() != "Entity")
            continue;
        Ogre::Entity* entity = static_cast<Ogre::Entity*>(entry.movable);
        float distance = -1.0f;
        // The query only finds boxes crossed by the ray. An entity whose triangles are all missed
        // is dropped here.
        if (!NearestTriangleHit(entity, ray, true, distance))
            continue;
        st_RayEntityIntersection hit;
        hit.distance = distance;
        // From origin (0, 0, 10) along (0, 0, -1), a distance of 4 gives the point (0, 0, 6).
        hit.position = ray.getOrigin() + distance * ray.getDirection();
        hit.entity = entity;
        hits.push_back(hit);
    }
    // Stable: equal distances keep the query's order.
    hits.sort([](const st_RayEntityIntersection& a, const st_RayEntityIntersection& b) {
        return a.distance < b.distance;
    });
    return int(hits.size());
}

// A click object carries its id as a string in its user data. The pointer form of any_cast gives
// null instead of throwing if another type is stored, and the entity's name is then looked up like
// any other.
std::string cl_Scene::PickedId(Ogre::Entity* entity) const
{
    if (IsClickObjectName(entity->getName())) {
        const Ogre::Any& value = entity->getUserObjectBindings().getUserAny();
        if (const std::string* id = Ogre::any_cast<std::string>(&value))
            return *id;
    }
    ISceneNeighbours* neighbours = Neighbours();
    return neighbours ? neighbours->GetSceneObjectIdByEntityName(entity->getName()) : std::string();
}

cl_ItemAsset* cl_Scene::PickItem(float x, float y)
{
    ISceneNeighbours* neighbours = Neighbours();
    // The exit cursor is updated at every pick, so it also goes away when the pointer leaves the
    // border.
    if (neighbours)
        neighbours->ShowExitCursor(m_ExitBorder && IsWithinExitArea(x, y));
    std::list<st_RayEntityIntersection> hits;
    HitTest(x, y, 3, hits);
    // Hits run from near to far and those without an interactable asset are skipped, so an item
    // behind plain scenery can still be picked.
    for (const st_RayEntityIntersection& hit : hits) {
        const std::string id = PickedId(hit.entity);
        cl_ItemAsset* asset = FromPool(ItemPool(), id);
        if (!asset)
            asset = FromPool(CharacterPool(), id);
        if (!asset || !asset->IsInteractable())
            continue;
        if (asset->GetInteractionMode().empty())
            LOG_WARNING("The Asset with the Id '%s' has no InteractionMode set. This is a false positive pick!",
                        asset->GetId().c_str());
        DisplayHitBB(hit.entity);
        return asset;
    }
    DisplayHitBB(nullptr);
    return nullptr;
}

// Shows the box of the picked entity in debug view; null hides it. Outside debug view an existing
// box is deleted, and the next debug pick creates a new one.
void cl_Scene::DisplayHitBB(Ogre::Entity* entity)
{
    if (!m_DebugView) {
        if (m_HitBox) {
            if (m_HitBox->getParentSceneNode())
                m_HitBox->getParentSceneNode()->detachObject(m_HitBox);
            delete m_HitBox;
            m_HitBox = nullptr;
        }
        return;
    }
    if (!m_SceneManager)
        return;
    if (!m_HitBox) {
        m_HitBox = new Ogre::WireBoundingBox();
        m_HitBox->setRenderQueueGroup(100);
        // The box is attached to the root node because the bounds it is given are in world
        // coordinates.
        m_SceneManager->getRootSceneNode()->attachObject(m_HitBox);
    }
    if (!entity) {
        m_HitBox->setVisible(false);
        return;
    }
    m_HitBox->setVisible(true);
    // Passing true makes OGRE work out the bounds from the current transform instead of using
    // stored ones.
    m_HitBox->setupBoundingBox(entity->getWorldBoundingBox(true));
}

// The result is true in every case; without a camera the point is set to zero.
bool cl_Scene::GetScreenspaceCoords(const Ogre::Vector3& point, Ogre::Vector2& screen, bool normalised) const
{
    if (!m_Camera) {
        screen = Ogre::Vector2::ZERO;
        return true;
    }
    // OGRE divides by w when it multiplies a matrix by a Vector3, so visible points land between
    // -1 and 1. The normalised form maps this to 0 to 1 and flips y so that it runs downwards:
    // (0.5, 0.5) becomes (0.75, 0.25).
    const Ogre::Vector3 projected = m_Camera->getProjectionMatrix() * (m_Camera->getViewMatrix() * point);
    if (normalised)
        screen = Ogre::Vector2(0.5f * projected.x + 0.5f, 1.0f - (0.5f * projected.y + 0.5f));
    else
        screen = Ogre::Vector2(projected.x, projected.y);
    return true;
}

// Lists the screen positions of the scene's interactable items, then of its characters. An entry
// without a resolvable node is logged and left out.
void cl_Scene::GetHotSpots(std::vector<st_HotSpotEntry>& hotSpots)
{
    hotSpots.clear();
    cl_SceneAsset* asset = GetSceneAsset();
    if (!asset)
        return;
    ISceneNeighbours* neighbours = Neighbours();
    auto focusNode = [&](const std::string& id) -> Ogre::SceneNode* {
        cl_SceneObject* object = neighbours ? neighbours->GetSceneObject(id) : nullptr;
        return object ? neighbours->GetFocusNode(object) : nullptr;
    };
    auto named = [&](const std::string& name) -> Ogre::SceneNode* {
        return m_SceneManager && m_SceneManager->hasSceneNode(name) ? m_SceneManager->getSceneNode(name) : nullptr;
    };
    auto add = [&](Ogre::SceneNode* node, cl_ItemAsset* item, const std::string& id) {
        st_HotSpotEntry entry;
        GetScreenspaceCoords(node->getPosition(), entry.position, true);
        entry.interactionMode = item->GetInteractionMode();
        entry.id = id;
        hotSpots.push_back(entry);
    };
    std::list<TiXmlElement*> elements;
    asset->GetSceneObjects(elements);
    for (TiXmlElement* element : elements) {
        if (!HasAttr(element, "itemref") || !HasAttr(element, "locationref"))
            continue;
        const std::string id = Attr(element, "itemref");
        const std::string location = Attr(element, "locationref");
        cl_ItemAsset* item = FromPool(ItemPool(), id);
        if (!item || !item->IsInteractable())
            continue;
        // The focus node of an existing object comes first. After it comes the click object's node
        // for the location, then the location itself: for "table", "co_table" is tried before
        // "table".
        Ogre::SceneNode* node = focusNode(id);
        if (!node)
            node = named("co_" + location);
        if (!node)
            node = named(location);
        if (!node) {
            LOG_WARNING("Couldn't resolve a the screen position of item '%s'!", id.c_str());
            continue;
        }
        add(node, item, id);
    }
    elements.clear();
    asset->GetPuppets(elements);
    for (TiXmlElement* element : elements) {
        if (!HasAttr(element, "characterref") || !HasAttr(element, "locationref"))
            continue;
        const std::string id = Attr(element, "characterref");
        cl_ItemAsset* character = FromPool(CharacterPool(), id);
        if (!character || !character->IsInteractable())
            continue;
        Ogre::SceneNode* node = focusNode(id);
        // Characters have no click object step and fall back straight to their location.
        if (!node)
            node = named(Attr(element, "locationref"));
        if (!node) {
            LOG_WARNING("Couldn't resolve a the screen position of character '%s'!", id.c_str());
            continue;
        }
        add(node, character, id);
    }
}

void cl_Scene::GetInterestingThings(std::vector<st_ThingEntry>& things)
{
    things.clear();
    cl_SceneAsset* asset = GetSceneAsset();
    if (!asset)
        return;
    ISceneNeighbours* neighbours = Neighbours();
    auto named = [&](const std::string& name) -> Ogre::SceneNode* {
        return m_SceneManager && m_SceneManager->hasSceneNode(name) ? m_SceneManager->getSceneNode(name) : nullptr;
    };
    // Adds an interactable asset as its scene object if there is one, with the kind given by the
    // caller. Otherwise the location node stands in for it with kind 2. If both are missing,
    // nothing is added.
    auto add = [&](const std::string& id, const std::string& location, cl_AssetPool* pool, int objectKind) {
        cl_ItemAsset* item = FromPool(pool, id);
        if (!item || !item->IsInteractable())
            return;
        st_ThingEntry thing;
        thing.id = id;
        thing.object = neighbours ? neighbours->GetSceneObject(id) : nullptr;
        if (thing.object) {
            thing.kind = objectKind;
        } else if ((thing.node = named(location))) {
            thing.kind = 2;
        } else {
            return;
        }
        things.push_back(thing);
    };
    std::list<TiXmlElement*> elements;
    asset->GetPuppets(elements);
    // Characters go in before items, and callers receive them in that order.
    for (TiXmlElement* element : elements)
        if (HasAttr(element, "characterref"))
            add(Attr(element, "characterref"), Attr(element, "locationref"), CharacterPool(), 3);
    elements.clear();
    asset->GetSceneObjects(elements);
    for (TiXmlElement* element : elements)
        if (HasAttr(element, "itemref") && HasAttr(element, "locationref"))
            add(Attr(element, "itemref"), Attr(element, "locationref"), ItemPool(), 1);
}

// Writes an entry for each hit from near to far, including those that PickItem would skip.
void cl_Scene::PickItemDebug(float x, float y, TiXmlElement* element)
{
    if (!element)
        return;
    element->SetDoubleAttribute("x", x);
    element->SetDoubleAttribute("y", y);
    std::list<st_RayEntityIntersection> hits;
    HitTest(x, y, 3, hits);
    ISceneNeighbours* neighbours = Neighbours();
    for (const st_RayEntityIntersection& hit : hits) {
        const std::string& name = hit.entity->getName();
        const std::string objectId = neighbours ? neighbours->GetSceneObjectIdByEntityName(name) : std::string();
        TiXmlElement entry("entity");
        entry.SetAttribute("name", name);
        entry.SetAttribute("visible", hit.entity->isVisible() ? "true" : "false");
        entry.SetAttribute("assetid", objectId);
        cl_ItemAsset* asset = nullptr;
        const char* type = nullptr;
        // Tries the name as a click object first, so "co_lamp" looks for item "lamp". If that
        // finds nothing, the object id is tried as an item and then as a character.
        if (IsClickObjectName(name) && (asset = FromPool(ItemPool(), name.substr(3))))
            type = "clickobject";
        else if ((asset = FromPool(ItemPool(), objectId)))
            type = "item";
        else if ((asset = FromPool(CharacterPool(), objectId)))
            type = "char";
        // Hits without an asset stay in the list, but have no type or interact attribute.
        if (asset) {
            entry.SetAttribute("type", type);
            entry.SetAttribute("interact", asset->GetInteractionMode());
        }
        // A copy of the entry is inserted, so its attributes have to be complete by now.
        element->InsertEndChild(entry);
    }
}
