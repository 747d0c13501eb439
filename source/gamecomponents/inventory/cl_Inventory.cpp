/*
 * Keeps each character's pocket directly in an XML section that the game state hands over: a
 * "character" element holds "item" elements, so no second copy has to be kept in step. While there
 * is no section, lookups find nothing and additions are dropped. Icon tags are the exception: they
 * live in a map that is filled when a game state arrives and written back into the section when
 * the state is about to be saved. Listeners are told after a change is made, so they can already
 * ask for the new contents.
 */
#include "gamecomponents/inventory/cl_Inventory.h"
#include <OgreLogManager.h>
#include <tinyxml.h>
#include "assets/GameStateRegistration.h"
#include "assets/cl_GameState.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/XmlParse.h"

namespace {

// Changes of a pocket go into the game's log file, where end-to-end runs follow the story.
void LogPocketChange(const std::string& itemId, const std::string& characterId, const char* change)
{
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage("Inventory of '" + characterId + "': '" + itemId + "' " + change);
}

// The first child of that name whose attribute holds the value; children without it are passed over.
TiXmlElement* FindChild(TiXmlElement* parent, const char* name, const char* attribute, const std::string& value)
{
    // A null parent finds nothing. This lets lookups be nested: a missing section or character
    // passes through as null without a test at each level.
    for (TiXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr; child;
         child = child->NextSiblingElement(name)) {
        const char* text = child->Attribute(attribute);
        if (text && value == text)
            return child;
    }
    return nullptr;
}

// Appends to the list without clearing it; items that lack an id are left out, and a null
// character adds nothing.
void AppendItemIds(const TiXmlElement* character, std::list<std::string>& items)
{
    for (const TiXmlElement* item = character ? character->FirstChildElement("item") : nullptr; item;
         item = item->NextSiblingElement("item"))
        if (const char* id = item->Attribute("itemid"))
            items.push_back(id);
}

}  // namespace

cl_Inventory::cl_Inventory()
{
    RegisterGameStateListenerIfAny(this);
    RegisterCmdReceiverIfAny(this, "inventory");
}

cl_Inventory::~cl_Inventory()
{
    UnRegisterCmdReceiverIfAny("inventory");
    UnregisterGameStateListenerIfAny(this);
}

void cl_Inventory::AddListener(IInventoryListener* listener)
{
    m_Listeners.Add(listener);
}

void cl_Inventory::RemoveListener(IInventoryListener* listener)
{
    m_Listeners.Remove(listener);
}

TiXmlElement* cl_Inventory::FindCharacter(const std::string& characterId) const
{
    return FindChild(m_Section, "character", "characterid", characterId);
}

void cl_Inventory::AddItem(const std::string& itemId, const std::string& characterId)
{
    // An item that the character already holds is not added again and nobody is told, so additions
    // never put the same id twice into one pocket.
    if (!m_Section || Contains(itemId, characterId))
        return;
    TiXmlElement* character = FindCharacter(characterId);
    if (!character) {
        TiXmlElement element("character");
        element.SetAttribute("characterid", characterId);
        // InsertEndChild stores a copy and returns it. The pointer has to come from that result,
        // because the local element dies at the end of this block.
        character = m_Section->InsertEndChild(element)->ToElement();
    }
    TiXmlElement item("item");
    item.SetAttribute("itemid", itemId);
    character->InsertEndChild(item);
    LogPocketChange(itemId, characterId, "added");
    // Listeners learn only whether the pocket is the current character's, not whose it is: with
    // "a" current, an item for "b" is announced with false.
    const bool current = characterId == m_CurrentCharacter;
    m_Listeners.Notify([&](IInventoryListener* l) { l->InventoryItemAdded(itemId, current); });
}

void cl_Inventory::RemoveItem(const std::string& itemId, const std::string& characterId)
{
    TiXmlElement* character = FindCharacter(characterId);
    TiXmlElement* item = FindChild(character, "item", "itemid", itemId);
    if (!item)
        return;
    // RemoveChild also deletes the element, so item must not be used after this line.
    character->RemoveChild(item);
    LogPocketChange(itemId, characterId, "removed");
    const bool current = characterId == m_CurrentCharacter;
    m_Listeners.Notify([&](IInventoryListener* l) { l->InventoryItemRemoved(itemId, current); });
}

void cl_Inventory::Clear(const std::string& characterId)
{
    TiXmlElement* character = FindCharacter(characterId);
    if (!character)
        return;
    // The character's element stays, emptied of its items only.
    while (TiXmlElement* item = character->FirstChildElement("item"))
        character->RemoveChild(item);
    m_Listeners.Notify([](IInventoryListener* l) { l->InventoryChanged(); });
}

bool cl_Inventory::Contains(const std::string& itemId) const
{
    return Contains(itemId, m_CurrentCharacter);
}

bool cl_Inventory::Contains(const std::string& itemId, const std::string& characterId) const
{
    return FindChild(FindCharacter(characterId), "item", "itemid", itemId) != nullptr;
}

void cl_Inventory::GetItems(std::list<std::string>& items) const
{
    GetItems(items, m_CurrentCharacter);
}

void cl_Inventory::GetItems(std::list<std::string>& items, const std::string& characterId) const
{
    AppendItemIds(FindCharacter(characterId), items);
}

std::string cl_Inventory::GetItemTag(const std::string& itemId) const
{
    const auto it = m_IconTags.find(itemId);
    return it != m_IconTags.end() ? it->second : std::string();
}

void cl_Inventory::SetItemTag(const std::string& itemId, const std::string& tag)
{
    // An empty tag means no tag, so the entry is erased. GetItemTag gives an empty string for an
    // unknown item anyway.
    if (tag.empty()) {
        m_IconTags.erase(itemId);
    } else if (IsXmlElementName(itemId)) {
        m_IconTags[itemId] = tag;
    } else {
        // Saved tags are elements named after their items: this one would spoil the saved game.
        LOG_ERROR("Item id '%s' cannot name an element of the saved game; its icon tag '%s' is refused.",
                  itemId.c_str(), tag.c_str());
        return;
    }
    // Only the current character's pocket counts here: a tag for an item held elsewhere is stored
    // without a notification.
    if (Contains(itemId))
        m_Listeners.Notify([&](IInventoryListener* l) { l->InventoryItemChanged(itemId); });
}

void cl_Inventory::SetCurrentCharacter(const std::string& characterId)
{
    // The character may be set before a game state exists. The id is then just kept, and listeners
    // hear of the pocket when the state arrives.
    m_CurrentCharacter = characterId;
    if (m_Section)
        m_Listeners.Notify([](IInventoryListener* l) { l->InventoryChanged(); });
}

void cl_Inventory::NotifyInvalidGameState()
{
    // Nobody is told here, unlike in the two handlers below; until a new section comes, queries
    // answer as if the pockets were empty.
    m_Section = nullptr;
}

void cl_Inventory::NotifyNewChapter()
{
    // The icon tags outlive the chapter's state; the new state may replace them.
    m_Section = nullptr;
    m_Listeners.Notify([](IInventoryListener* l) { l->InventoryChanged(); });
}

void cl_Inventory::NotifyNewGameState(cl_GameState* state)
{
    m_Section = state ? state->GetInventoryState() : nullptr;
    // Cleared even when the state is null, so that tags of the previous game do not show up in the
    // next one.
    m_IconTags.clear();
    TiXmlElement* tags = m_Section ? m_Section->FirstChildElement("icontags") : nullptr;
    for (TiXmlElement* tag = tags ? tags->FirstChildElement() : nullptr; tag; tag = tag->NextSiblingElement()) {
        const char* text = tag->GetText();
        m_IconTags[tag->ValueStr()] = text ? text : "";
    }
    m_Listeners.Notify([](IInventoryListener* l) { l->InventoryChanged(); });
}

void cl_Inventory::NotifyGameStateSaving(cl_GameState*)
{
    if (!m_Section)
        return;
    TiXmlElement* tags = m_Section->FirstChildElement("icontags");
    // The old tags are emptied first, or they would pile up: two saves with three tags would leave
    // six elements.
    if (tags)
        tags->Clear();
    else
        tags = m_Section->InsertEndChild(TiXmlElement("icontags"))->ToElement();
    for (const auto& entry : m_IconTags) {
        // The item id becomes the element's name and the tag its text, the form that
        // NotifyNewGameState reads back. This is why SetItemTag accepts only ids that can name an
        // element.
        TiXmlElement tag(entry.first);
        if (!entry.second.empty())
            tag.InsertEndChild(TiXmlText(entry.second));
        tags->InsertEndChild(tag);
    }
}
