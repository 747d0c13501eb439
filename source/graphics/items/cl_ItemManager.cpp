/*
 * Keeps the item definitions by id and alias, builds items from them on demand and places, lists
 * and saves them. LoadFromXml only stores a definition; LoadItem turns it into a cl_Item and
 * enters the same object in m_Items under the main id and each alias, so loops over m_Items can
 * meet one item several times. AddItem loads when needed, while MoveItem and RemoveItem touch
 * loaded items only. m_StateSection points into the tree of the current game state: saving writes
 * there, and bodies get their state from it when they are loaded or when the state changes.
 */
#include "graphics/items/cl_ItemManager.h"
#include <vector>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <tinyxml.h>
#include "assets/GameStateRegistration.h"
#include "assets/IGameComponentsHub.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/Seam.h"
#include "common/XmlParse.h"
#include "graphics/items/cl_Item.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {
const char* const kIconGroup = "CHAPTERDATA";

// The alias ids of a definition, in document order.
std::vector<std::string> AliasIds(TiXmlElement* definition)
{
    std::vector<std::string> ids;
    // One "alias" element holds all aliases as children, and the text of each child is an id. A
    // child without text yields an empty id.
    TiXmlElement* aliases = definition ? definition->FirstChildElement("alias") : nullptr;
    for (TiXmlElement* alias = aliases ? aliases->FirstChildElement() : nullptr; alias;
         alias = alias->NextSiblingElement())
        ids.push_back(alias->GetText() ? alias->GetText() : "");
    return ids;
}

// Saved bodies are written under every alias too: an alias that cannot be an element name goes
// from the copy, logged with the place of the original.
void RefuseUnnamableAliases(TiXmlElement* copy, TiXmlElement* original)
{
    TiXmlElement* aliases = copy->FirstChildElement("alias");
    if (!aliases)
        return;
    for (TiXmlElement* alias = aliases->FirstChildElement(); alias;) {
        // Fetched before RemoveChild, which deletes the element and its sibling link with it.
        TiXmlElement* next = alias->NextSiblingElement();
        const std::string id = alias->GetText() ? alias->GetText() : "";
        if (!IsXmlElementName(id)) {
            LOG_ERROR("Alias '%s' of item '%s' (%s) cannot name an element of the saved game; the alias is refused.",
                      id.c_str(), copy->Attribute("assetref"), XmlSourceOf(original).c_str());
            aliases->RemoveChild(alias);
        }
        alias = next;
    }
}

TiXmlElement* FirstChild(TiXmlElement* parent, const std::string& name)
{
    return parent->FirstChildElement(name.c_str());
}
}  // namespace

cl_ItemManager::cl_ItemManager()
{
    RegisterClockListenerIfAny(this, "gamecomponents", 100);
    RegisterCmdReceiverIfAny(this, "itemmanager");
    RegisterDataParserIfAny("item", this);
    RegisterDataParserIfAny("patchitem", this);
    RegisterGameStateListenerIfAny(this);
}

cl_ItemManager::~cl_ItemManager()
{
    // All registrations are withdrawn before the items go, so that no tick, command or parser call
    // arrives while m_Items is being cleared.
    UnregisterClockListenerIfAny(this);
    UnregisterGameStateListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("itemmanager");
    RemoveDataParserIfAny("item", this);
    RemoveDataParserIfAny("patchitem", this);
    // Bodies go before the OGRE scene manager does.
    m_Items.clear();
}


// ---- Definitions ----

void cl_ItemManager::LoadFromXml(TiXmlElement* element, const std::string& group, bool reload)
{
    const char* assetref = element ? element->Attribute("assetref") : nullptr;
    if (!assetref)
        return;
    const std::string id = assetref;
    if (!IsXmlElementName(id)) {
        LOG_ERROR("Item id '%s' (%s) cannot name an element of the saved game; the item is refused.", id.c_str(),
                  XmlSourceOf(element).c_str());
        return;
    }
    // The manager keeps its own copy and so does not depend on how long the parsed document lives.
    std::unique_ptr<TiXmlElement> copy(static_cast<TiXmlElement*>(element->Clone()));
    RefuseUnnamableAliases(copy.get(), element);
    // Each alias owns a full copy of the definition, whose assetref still names the main item;
    // LoadItem relies on that to get from an alias to the main id.
    for (const std::string& alias : AliasIds(copy.get())) {
        m_Definitions[alias].reset(static_cast<TiXmlElement*>(copy->Clone()));
        m_DefinitionGroups[alias] = group;
    }
    // Comes after the loop, which still clones from copy. It also lets the main entry win if an
    // alias repeats the main id.
    m_Definitions[id] = std::move(copy);
    m_DefinitionGroups[id] = group;
    // One reload is enough for all aliases, since they share the item. An item that is not loaded
    // stays unloaded and uses the new definition when it is first needed.
    if (reload)
        ReloadItem(id);
}

void cl_ItemManager::UnloadGroup(const std::string& group)
{
    for (auto it = m_DefinitionGroups.begin(); it != m_DefinitionGroups.end();) {
        if (it->second != group) {
            ++it;
            continue;
        }
        // it->first serves as the key for both calls, so the group entry itself has to be erased
        // last.
        UnloadItem(it->first);
        m_Definitions.erase(it->first);
        it = m_DefinitionGroups.erase(it);
    }
}

// ---- Lookup and loading ----

cl_Item* cl_ItemManager::GetItem(const std::string& id) const
{
    auto it = m_Items.find(id);
    return it == m_Items.end() ? nullptr : it->second.get();
}

cl_SceneItem* cl_ItemManager::GetSceneItem(const std::string& id) const
{
    cl_Item* item = GetItem(id);
    return item ? item->GetSceneItem() : nullptr;
}

cl_PatchItem* cl_ItemManager::GetPatchItem(const std::string& id) const
{
    cl_Item* item = GetItem(id);
    return item ? item->GetPatchItem() : nullptr;
}

cl_Item* cl_ItemManager::LoadItem(const std::string& id)
{
    cl_Item* item = GetItem(id);
    auto definition = m_Definitions.find(id);
    if (!item && definition != m_Definitions.end()) {
        TiXmlElement* element = definition->second.get();
        // The id asked for may be an alias. If "lamp" has the alias "lamp_lit", loading "lamp_lit"
        // creates the item "lamp" and enters it under both names, so a later request for either
        // finds the same object.
        const std::string mainId = element->Attribute("assetref");
        LOG_INFO("Loading Item '%s'", mainId.c_str());
        auto created = std::make_shared<cl_Item>(mainId);
        created->Load(m_SceneManager, element);
        m_Items[mainId] = created;
        for (const std::string& alias : AliasIds(element)) {
            created->AddAlias(alias);
            m_Items[alias] = created;
        }
        item = created.get();
        // Catches up on the saved state: NotifyNewGameState reaches only bodies that exist at that
        // moment.
        if (m_StateSection && item->IsSceneItem())
            item->GetSceneItem()->LoadState(FirstChild(m_StateSection, id));
        // Gives the body the id that was asked for, which may be an alias.
        item->SetAssetRef(id);
    }
    if (!item)
        return nullptr;

    // Runs on every call, not just on the first load, so an item already loaded also takes on the
    // visual state of the asset belonging to this id. Aliases can thus look different while
    // sharing a body.
    if (cl_PoolManager* pools = cl_PoolManager::GetSingleton()) {
        cl_ItemAsset* asset = pools->GetItemOrCharacter(id);
        if (!asset) {
            asset = dynamic_cast<cl_ItemAsset*>(pools->CreateItemAsset(id));
            LOG_INFO("Creating temp asset for item '%s'.", id.c_str());
        }
        // Still null if the pool created nothing or something other than an item asset; the visual
        // state is then left as it is.
        if (asset)
            item->SetVisualState(asset->GetVisualState());
    }
    return item;
}

cl_SceneItem* cl_ItemManager::LoadSceneItem(const std::string& id)
{
    cl_Item* item = LoadItem(id);
    return item ? item->GetSceneItem() : nullptr;
}

cl_PatchItem* cl_ItemManager::LoadPatchItem(const std::string& id)
{
    cl_Item* item = LoadItem(id);
    return item ? item->GetPatchItem() : nullptr;
}

void cl_ItemManager::ReloadItem(const std::string& id)
{
    cl_Item* item = GetItem(id);
    auto definition = m_Definitions.find(id);
    if (item && definition != m_Definitions.end())
        item->Reload(definition->second.get());
}

bool cl_ItemManager::UnloadItem(const std::string& id)
{
    auto it = m_Items.find(id);
    if (it == m_Items.end())
        return false;
    // Frees the body at once, although other ids may still hold the shared item.
    it->second->Unload();
    m_Items.erase(it);
    return true;
}

void cl_ItemManager::UnloadAllItems()
{
    // Walks the definitions because UnloadItem erases from m_Items, which would break a loop over
    // that map. Aliases have definitions of their own, so their entries go too; unloading a shared
    // item again finds nothing left to free.
    for (const auto& definition : m_Definitions)
        UnloadItem(definition.first);
}

// ---- Placement ----

void cl_ItemManager::AddItem(const std::string& id, const std::string& location)
{
    cl_Item* item = LoadItem(id);
    if (!item) {
        LOG_WARNING("Failed to add item '%s'!", id.c_str());
        return;
    }
    item->Place(id, location);
}

void cl_ItemManager::AddItem(const std::string& id)
{
    cl_Item* item = LoadItem(id);
    if (!item) {
        LOG_WARNING("Failed to add item '%s'!", id.c_str());
        return;
    }
    // A patch item is loaded by this call but has no place in the scene, so it is not marked as
    // placed.
    if (!item->IsSceneItem())
        return;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    if (scene) {
        item->Place(id, scene->GetSceneNode("SceneRoot"));
    } else {
        // Place takes the location by non-const reference, so a named object is needed. The id
        // counts as placed even without a current scene.
        st_SceneObjectLocation nowhere;
        item->Place(id, nowhere);
    }
}

void cl_ItemManager::MoveItem(const std::string& id, const std::string& location)
{
    // Does not load the item. One that is loaded but not yet placed becomes placed by the move.
    if (cl_Item* item = GetItem(id))
        item->Place(id, location);
}

void cl_ItemManager::RemoveItem(const std::string& id)
{
    if (cl_Item* item = GetItem(id))
        item->Remove(id);
}

void cl_ItemManager::RemoveAll()
{
    // Goes through every id, aliases included. The body of an item with aliases leaves the scene
    // only at the next Validate, when no id is placed any more.
    for (const auto& entry : m_Items)
        entry.second->Remove(entry.first);
}

void cl_ItemManager::Update(float)
{
    // Settles the changes since the last tick. A shared item is visited once per id, but its first
    // visit clears m_Changed and the others return at once.
    for (const auto& entry : m_Items)
        entry.second->Validate();
}

// ---- Listing ----

int cl_ItemManager::GetActiveSceneItems(std::list<cl_SceneItem*>& items)
{
    items.clear();
    int count = 0;
    // Goes by id, not by body: an item placed under two of its ids is listed and counted twice.
    for (const auto& entry : m_Items)
        if (entry.second->IsSceneItem() && entry.second->IsActive(entry.first)) {
            items.push_back(entry.second->GetSceneItem());
            ++count;
        }
    return count;
}

int cl_ItemManager::GetPersistentAtmoObjects(std::map<std::string, cl_SceneItem*>& objects)
{
    objects.clear();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    for (const auto& entry : m_Items) {
        cl_SceneItem* body = entry.second->GetSceneItem();
        if (!body || !entry.second->IsActive(entry.first) || !body->IsPersistent())
            continue;
        // Two things must hold: the body is persistent and the asset of this very id is temporary.
        // Without a pool manager the result is empty.
        cl_ItemAsset* asset = pools ? pools->GetItemOrCharacter(entry.first) : nullptr;
        if (asset && asset->IsTemporary())
            objects[entry.first] = body;
    }
    return static_cast<int>(objects.size());
}

// ---- Picking and icons ----

void cl_ItemManager::SetItemPickFlag(const std::string& id, int flags)
{
    if (m_SceneManager && m_SceneManager->hasEntity(id))
        m_SceneManager->getEntity(id)->setQueryFlags(static_cast<Ogre::uint32>(flags));
    // An entity named after the item gets the flags in any case. For the item "lamp" the entity
    // "co_lamp" is looked up next, and only if it does not exist does the loaded body get the
    // flags instead.
    const std::string collision = "co_" + id;
    if (m_SceneManager && m_SceneManager->hasEntity(collision))
        m_SceneManager->getEntity(collision)->setQueryFlags(static_cast<Ogre::uint32>(flags));
    else if (cl_SceneItem* body = GetSceneItem(id))
        body->SetQueryFlags(static_cast<unsigned>(flags));
}

std::string cl_ItemManager::GetIconMaterialName(const std::string& itemId, const std::string& prefix)
{
    IGameComponentsHub* game = cl_Seam<IGameComponentsHub>::Get();
    const std::string tag = game ? game->GetInventoryItemTag(itemId) : std::string();
    // With prefix "inv", item "key" and tag "_old" the material is "inv_key_old". The name is
    // returned even when the material cannot be made, so callers cannot tell a failure from it.
    const std::string name = prefix + "_" + itemId + tag;
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (!materials) {
        LOG_ERROR("No icon material '%s' without OGRE.", name.c_str());
        return name;
    }
    // An icon made earlier is reused; OGRE throws when a material is created twice under one name.
    if (materials->getByName(name, Ogre::RGN_AUTODETECT))
        return name;
    // OGRE throws for a missing group; there is none before a chapter is loaded.
    if (!Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(kIconGroup)) {
        LOG_ERROR("No icon material '%s': the resource group '%s' does not exist.", name.c_str(), kIconGroup);
        return name;
    }
    Ogre::MaterialPtr material = materials->create(name, kIconGroup);
    material->setLightingEnabled(false);
    // A newly created OGRE material comes with one technique and one pass, so index 0 exists here.
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    material->setDepthCheckEnabled(false);
    material->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    // The texture name leaves the prefix out: "inv_key_old" uses "icon_key_old.dds", and the same
    // item under another prefix shares that texture.
    pass->createTextureUnitState()->setTextureName("icon_" + itemId + tag + ".dds", Ogre::TEX_TYPE_2D);
    return name;
}

// ---- Scene includes and debugging ----

void cl_ItemManager::LoadSceneIncludes(TiXmlElement* items)
{
    if (!items)
        return;
    for (TiXmlElement* include = items->FirstChildElement("include"); include;
         include = include->NextSiblingElement("include")) {
        const char* file = include->Attribute("itemfile");
        if (!file)
            continue;
        TiXmlDocument document;
        if (!LoadXmlDoc(document, file))
            continue;
        // The file only tells which item to load, and only its first "item" element counts.
        // LoadItem builds from m_Definitions, so an id without a stored definition loads nothing.
        TiXmlElement* root = document.FirstChildElement("ruvodata");
        TiXmlElement* item = root ? root->FirstChildElement("item") : nullptr;
        const char* assetref = item ? item->Attribute("assetref") : nullptr;
        if (assetref)
            LoadItem(assetref);
    }
}

void cl_ItemManager::AddThings(TiXmlElement* element) const
{
    if (!element)
        return;
    // Lists every known id, aliases included, whether loaded or not. InsertEndChild stores a copy,
    // so the local element may go out of scope.
    for (const auto& definition : m_Definitions) {
        TiXmlElement thing("thing");
        thing.SetAttribute("name", definition.first);
        thing.SetAttribute("type", "item");
        element->InsertEndChild(thing);
    }
}

// ---- Game state ----

void cl_ItemManager::NotifyGameStateSaving(cl_GameState*)
{
    if (!m_StateSection) {
        LOG_ERROR("ItemManager could not save because it has no gamestate to save to.");
        return;
    }
    for (const auto& entry : m_Items) {
        cl_SceneItem* body = entry.second->GetSceneItem();
        // Inactive bodies write nothing, and an element saved for them earlier stays as it was.
        if (!body || !body->IsActive())
            continue;
        // An existing element is reused, so saving repeatedly does not pile up duplicates. A
        // shared body is written under each of its ids, which is why aliases must be valid element
        // names.
        TiXmlElement* element = FirstChild(m_StateSection, entry.first);
        if (!element)
            element = m_StateSection->InsertEndChild(TiXmlElement(entry.first))->ToElement();
        body->SaveState(element);
    }
}

void cl_ItemManager::NotifyNewGameState(cl_GameState* state)
{
    TiXmlElement* root = state ? state->GetStateTree() : nullptr;
    if (!root) {
        // The section belongs to the state's tree. Without a tree the pointer must not be kept,
        // and a null here makes NotifyGameStateSaving log an error instead of writing.
        m_StateSection = nullptr;
        return;
    }
    m_StateSection = root->FirstChildElement("itemmanager");
    // A new game has no section yet, so an empty one is added; InsertEndChild returns the stored
    // copy, which is the one to keep.
    if (!m_StateSection)
        m_StateSection = root->InsertEndChild(TiXmlElement("itemmanager"))->ToElement();
    // Only items already loaded take their state here; the others read theirs in LoadItem.
    for (TiXmlElement* child = m_StateSection->FirstChildElement(); child; child = child->NextSiblingElement())
        if (cl_SceneItem* body = GetSceneItem(child->ValueStr()))
            body->LoadState(child);
}
