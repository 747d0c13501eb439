/*
 * Holds the one body of an item, a scene item or a patch item, which the main id and its aliases
 * share. Place and Remove only note per id in m_Placements who is placed and raise m_Changed.
 * Validate later settles which id the scene body carries, or takes it out when no id is placed.
 */
#include "graphics/items/cl_Item.h"
#include <tinyxml.h>
#include "graphics/items/cl_PatchItem.h"
#include "graphics/items/cl_PatchItemLoader.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/items/cl_SceneItemLoader.h"

cl_Item::cl_Item(const std::string& id) { m_Placements[id] = false; }

cl_Item::~cl_Item() { Unload(); }

void cl_Item::Load(Ogre::SceneManager* sceneManager, TiXmlElement* definition)
{
    // Only the loader of the element's kind is asked: the other one would refuse it with an
    // error although nothing is wrong.
    if (definition && definition->ValueStr() == "patchitem")
        m_PatchItem.reset(cl_PatchItemLoader::Load(sceneManager, definition));
    else
        m_SceneItem.reset(cl_SceneItemLoader::Load(sceneManager, definition));
    m_Changed = true;
}

// The loaders take the released bodies over, and both pointers are null afterwards. A second call,
// such as the one from the destructor, therefore does nothing.
void cl_Item::Unload()
{
    if (m_SceneItem) {
        m_SceneItem->Reset();
        cl_SceneItemLoader::Unload(m_SceneItem.release());
    }
    if (m_PatchItem) {
        m_PatchItem->StopAnimation();
        cl_PatchItemLoader::Unload(m_PatchItem.release());
    }
}

void cl_Item::Reload(TiXmlElement* definition)
{
    if (m_SceneItem) {
        m_SceneItem->Reset();
        cl_SceneItemLoader::Reload(m_SceneItem.get(), definition);
    }
    if (m_PatchItem) {
        m_PatchItem->StopAnimation();
        cl_PatchItemLoader::Reload(m_PatchItem.get(), definition);
        const std::string state = m_PatchItem->GetVisualState();
        m_PatchItem->SetVisualState(state);
    }
}

void cl_Item::AddAlias(const std::string& id)
{
    // emplace leaves an existing entry alone, so an alias equal to the main id does not lose its
    // placement.
    m_Placements.emplace(id, false);
    m_HasAliases = true;
    m_Changed = true;
}

cl_SceneItem* cl_Item::GetSceneItem()
{
    // A pending change is settled first, so the caller gets the body with its current id and
    // location.
    Validate();
    return m_SceneItem.get();
}

void cl_Item::SetAssetRef(const std::string& id)
{
    if (!m_SceneItem || m_SceneItem->GetId() == id)
        return;
    m_SceneItem->SetId(id);
    m_Changed = true;
}

void cl_Item::SetVisualState(const std::string& name)
{
    if (m_PatchItem)
        m_PatchItem->SetVisualState(name);
    if (m_SceneItem)
        m_SceneItem->SetVisualState(name);
}

bool cl_Item::IsActive(const std::string& id) const
{
    auto it = m_Placements.find(id);
    return it != m_Placements.end() && it->second;
}

void cl_Item::SetPlaced(const std::string& id, bool placed)
{
    // An id not listed yet is added here.
    m_Placements[id] = placed;
    m_Changed = true;
}

void cl_Item::Activate()
{
    if (m_SceneItem)
        m_SceneItem->SetActive(true);
}

void cl_Item::TakeOut()
{
    // Needs a scene body; both callers check for one.
    m_SceneItem->SetLocation(st_SceneObjectLocation());
    m_SceneItem->SetActive(false);
}

void cl_Item::Place(const std::string& id, const Ogre::SceneNode* node)
{
    SetPlaced(id, true);
    if (m_SceneItem) {
        m_SceneItem->SetLocation(node);
        Activate();
    }
}

void cl_Item::Place(const std::string& id, st_SceneObjectLocation& location)
{
    SetPlaced(id, true);
    if (m_SceneItem) {
        m_SceneItem->SetLocation(location);
        Activate();
    }
}

void cl_Item::Place(const std::string& id, const std::string& locationName)
{
    SetPlaced(id, true);
    if (m_SceneItem) {
        m_SceneItem->SetLocation(locationName);
        Activate();
    }
}

void cl_Item::Remove(const std::string& id)
{
    SetPlaced(id, false);
    // With aliases the body may still stand for another placed id, so the decision is left to
    // Validate.
    if (m_SceneItem && !m_HasAliases)
        TakeOut();
    if (m_PatchItem)
        m_PatchItem->StopAnimation();
}

void cl_Item::Validate()
{
    if (!m_Changed)
        return;
    m_Changed = false;
    if (!m_HasAliases || !m_SceneItem)
        return;
    // The first placed entry gets the body. If ids a and b are placed and a is removed, the body
    // is renamed to b and stays where it is.
    for (const auto& placement : m_Placements)
        if (placement.second) {
            if (m_SceneItem->GetId() != placement.first)
                m_SceneItem->SetId(placement.first);
            return;
        }
    TakeOut();
}
