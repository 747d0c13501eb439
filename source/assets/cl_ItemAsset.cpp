/*
 * Reads and writes an item's changeable values directly in its element of the game state, so there
 * is no second copy here to keep in step. NotifyNewGamestate attaches that element, and without it
 * the setters return without effect. Sequences and mouse-over texts are child elements chosen by
 * mode, item and condition, where a condition names a state of the other item's logic. In these
 * lookups a conditional entry that holds beats the unconditional one, whatever their order.
 */
#include "assets/cl_ItemAsset.h"
#include "assets/AssetXml.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_GameState.h"
#include "common/Logger.h"

using AssetXml::Attr;

void cl_ItemAsset::NotifyNewGamestate(cl_GameState* state)
{
    // The element belongs to the game state and must be fetched again for each new one. This
    // happens before the base class call, so whatever that sets off already sees the new element.
    // GetItemState creates a missing entry with default values.
    m_ItemState = state ? state->GetItemState(GetId()) : nullptr;
    cl_Asset::NotifyNewGamestate(state);
}

// An empty state id never holds, and neither does one asked of an asset without logic.
bool cl_ItemAsset::LogicInState(cl_Asset* asset, const std::string& stateId)
{
    if (!asset || stateId.empty())
        return false;
    cl_AssetLogic* logic = asset->GetLogic();
    return logic && logic->InState(stateId);
}

std::string cl_ItemAsset::GetInteractionMode() const { return Attr(m_ItemState, "interactionmode"); }

void cl_ItemAsset::SetInteractionMode(const std::string& mode)
{
    if (m_ItemState)
        m_ItemState->SetAttribute("interactionmode", mode);
}

// A missing element, a missing attribute and a value that is not a number all read as 0, that is,
// no flag set.
int cl_ItemAsset::GetInteractionFlags() const
{
    int flags = 0;
    if (m_ItemState && m_ItemState->QueryIntAttribute("interactionflags", &flags) == TIXML_SUCCESS)
        return flags;
    return 0;
}

void cl_ItemAsset::SetInteractionFlags(int flags)
{
    if (m_ItemState)
        m_ItemState->SetAttribute("interactionflags", flags);
}

std::string cl_ItemAsset::GetVisualState() const { return Attr(m_ItemState, "visualisation"); }

void cl_ItemAsset::SetVisualState(const std::string& state)
{
    if (m_ItemState)
        m_ItemState->SetAttribute("visualisation", state);
}

std::string cl_ItemAsset::GetCurrentScene() const { return Attr(m_ItemState, "currentscene"); }

void cl_ItemAsset::SetCurrentScene(const std::string& sceneId)
{
    if (m_ItemState)
        m_ItemState->SetAttribute("currentscene", sceneId);
}

std::string cl_ItemAsset::GetCurrentNameId() const { return Attr(m_ItemState, "nameref"); }

void cl_ItemAsset::SetName(const std::string& textId)
{
    if (m_ItemState)
        m_ItemState->SetAttribute("nameref", textId);
}

bool cl_ItemAsset::IsInteractable() const
{
    // Either flag overrules the mode, so the item stays out of reach even when its mode is not
    // "none".
    if (GetInteractionFlags() & (INTERACTIONFLAG_NEVER_INTERACTABLE | INTERACTIONFLAG_NO_MOUSEOVER))
        return false;
    return GetInteractionMode() != "none";
}

// A mode without an entry answers "none", a word that callers have to test for as well as for an
// empty string.
std::string cl_ItemAsset::GetCurrentSequence(const std::string& mode)
{
    TiXmlElement* entry = AssetXml::FindChild(m_ItemState, "interaction", "mode", mode);
    if (!entry)
        return "none";
    return Attr(entry, "sequenceref");
}

void cl_ItemAsset::SetInteractionSequence(const std::string& mode, const std::string& sequenceId)
{
    if (!m_ItemState)
        return;
    TiXmlElement* entry = AssetXml::FindChild(m_ItemState, "interaction", "mode", mode);
    // One entry per mode: a known mode gets its sequence overwritten, and a new one gets an entry.
    if (!entry) {
        entry = AssetXml::AppendChild(m_ItemState, "interaction");
        entry->SetAttribute("mode", mode);
    }
    entry->SetAttribute("sequenceref", sequenceId);
}

// Entries are keyed by used item and condition together. The same pair overwrites its sequence,
// while another condition for the same item adds a second entry beside the first.
void cl_ItemAsset::SetUsedByInteractionSequence(const std::string& usedItemId, const std::string& sequenceId,
                                                const std::string& condition)
{
    if (!m_ItemState)
        return;
    for (TiXmlElement* entry = m_ItemState->FirstChildElement("interaction"); entry;
         entry = entry->NextSiblingElement("interaction")) {
        // The HasAttr test keeps an entry that has no item attribute from matching an empty item
        // id.
        if (Attr(entry, "mode") == "used_by" && Attr(entry, "item") == usedItemId &&
            AssetXml::HasAttr(entry, "item") && Attr(entry, "condition") == condition) {
            entry->SetAttribute("sequenceref", sequenceId);
            return;
        }
    }
    TiXmlElement* entry = AssetXml::AppendChild(m_ItemState, "interaction");
    entry->SetAttribute("mode", "used_by");
    entry->SetAttribute("item", usedItemId);
    entry->SetAttribute("condition", condition);
    entry->SetAttribute("sequenceref", sequenceId);
}

// The first entry whose condition holds wins; otherwise the last unconditional one is used. With
// s1 unconditional and s2 for "lit", the result is s2 while the used item's logic is in "lit" and
// s1 at other times.
std::string cl_ItemAsset::GetCurrentUsedBySequence(cl_ItemAsset* usedItem)
{
    if (!usedItem || !m_ItemState)
        return std::string();
    const TiXmlElement* remembered = nullptr;
    for (TiXmlElement* entry = m_ItemState->FirstChildElement("interaction"); entry;
         entry = entry->NextSiblingElement("interaction")) {
        if (Attr(entry, "mode") != "used_by" || !AssetXml::HasAttr(entry, "item") ||
            Attr(entry, "item") != usedItem->GetId())
            continue;
        const std::string condition = Attr(entry, "condition");
        // Only remembered, since a later entry may have a condition that holds.
        if (condition.empty())
            remembered = entry;
        else if (LogicInState(usedItem, condition))
            return Attr(entry, "sequenceref");
    }
    return Attr(remembered, "sequenceref");
}

// With an item in hand the text comes from the entries for that item, and without one from the
// item's own attribute. The flag against mouse-over and a refused interaction give an empty text
// without an error.
std::string cl_ItemAsset::GetCurrentMouseOverTextId(cl_ItemAsset* handItem)
{
    if (GetInteractionFlags() & INTERACTIONFLAG_NO_MOUSEOVER)
        return std::string();
    if (handItem) {
        cl_AssetLogic* logic = GetLogic();
        // An item without logic accepts no hand item at all.
        if (!logic || !logic->CanInteractWith(handItem))
            return std::string();
        const TiXmlElement* remembered = nullptr;
        for (TiXmlElement* entry = m_ItemState ? m_ItemState->FirstChildElement("interactmouseover") : nullptr;
             entry; entry = entry->NextSiblingElement("interactmouseover")) {
            if (!AssetXml::HasAttr(entry, "itemref") || Attr(entry, "itemref") != handItem->GetId())
                continue;
            // The presence of the attribute decides here, not its text: an entry with an empty
            // condition is never chosen, because LogicInState rejects an empty state id.
            if (AssetXml::HasAttr(entry, "condition")) {
                if (LogicInState(handItem, Attr(entry, "condition")) && AssetXml::HasAttr(entry, "textref"))
                    return Attr(entry, "textref");
            } else {
                remembered = entry;
            }
        }
        if (AssetXml::HasAttr(remembered, "textref"))
            return Attr(remembered, "textref");
    } else if (AssetXml::HasAttr(m_ItemState, "mouseoverref")) {
        return Attr(m_ItemState, "mouseoverref");
    }
    // Reached when neither the entries for the hand item nor the item's own attribute supplied a
    // text, which includes having no state element.
    LOG_ERROR("Current MouseOver-Text couldn't be retrieved for item-asset '%s'. State corrupted?", GetId().c_str());
    return std::string();
}

// Writes one of three places: the item's own text without a hand item, the entry for hand item and
// condition, or the hand item's entry without a condition.
void cl_ItemAsset::SetCurrentMouseOverText(const std::string& textId, const std::string& handItemId,
                                           const std::string& condition)
{
    if (!m_ItemState)
        return;
    if (handItemId.empty()) {
        // Stores "none" for an empty text, so the attribute always has a value to find.
        m_ItemState->SetAttribute("mouseoverref", textId.empty() ? std::string("none") : textId);
        return;
    }
    if (!condition.empty()) {
        TiXmlElement* found = nullptr;
        for (TiXmlElement* entry = m_ItemState->FirstChildElement("interactmouseover"); entry && !found;
             entry = entry->NextSiblingElement("interactmouseover")) {
            if (AssetXml::HasAttr(entry, "itemref") && Attr(entry, "itemref") == handItemId &&
                AssetXml::HasAttr(entry, "condition") && Attr(entry, "condition") == condition)
                found = entry;
        }
        if (!found) {
            found = AssetXml::AppendChild(m_ItemState, "interactmouseover");
            found->SetAttribute("itemref", handItemId);
            found->SetAttribute("condition", condition);
        }
        found->SetAttribute("textref", textId);
        return;
    }
    for (TiXmlElement* entry = m_ItemState->FirstChildElement("interactmouseover"); entry;
         entry = entry->NextSiblingElement("interactmouseover")) {
        // Entries with a condition are passed over, or setting the general text would overwrite a
        // conditional one.
        if (AssetXml::HasAttr(entry, "itemref") && Attr(entry, "itemref") == handItemId &&
            !AssetXml::HasAttr(entry, "condition")) {
            entry->SetAttribute("textref", textId.empty() ? std::string("none") : textId);
            return;
        }
    }
    // No condition attribute is written, and its absence is what makes GetCurrentMouseOverTextId
    // treat the entry as the fallback.
    TiXmlElement* entry = AssetXml::AppendChild(m_ItemState, "interactmouseover");
    entry->SetAttribute("itemref", handItemId);
    entry->SetAttribute("textref", textId);
}

// The element is not needed: LoadAsset applies id, name, tags and logic itself, and the changeable
// values come from the game state.
cl_Asset* cl_ItemPool::CreateAsset(TiXmlElement*)
{
    return new cl_ItemAsset();
}
