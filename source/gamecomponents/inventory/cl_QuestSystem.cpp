/*
 * Writes the quest log straight into an XML section of the game state, where each quest holds a
 * title, a list of texts and a set of slots. The setters go through GetQuest, which creates a
 * quest when it is first mentioned, so none has to be set up beforehand. Without a section they do
 * nothing. Changes are not announced to anyone.
 */
#include "gamecomponents/inventory/cl_QuestSystem.h"
#include <tinyxml.h>
#include "assets/GameStateRegistration.h"
#include "assets/cl_GameState.h"

namespace {

// The parent must not be null; callers test the section first or pass an element they have just
// found or made.
TiXmlElement* FindChild(TiXmlElement* parent, const char* name, const char* attribute, const std::string& value)
{
    for (TiXmlElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
        const char* text = child->Attribute(attribute);
        if (text && value == text)
            return child;
    }
    return nullptr;
}

// The temporary element is copied into the tree. The returned pointer is to that copy and holds
// until it or a parent is removed.
TiXmlElement* Append(TiXmlElement* parent, const char* name)
{
    return parent->InsertEndChild(TiXmlElement(name))->ToElement();
}

TiXmlElement* FirstOrNew(TiXmlElement* parent, const char* name)
{
    TiXmlElement* child = parent->FirstChildElement(name);
    return child ? child : Append(parent, name);
}

}  // namespace

cl_QuestSystem::cl_QuestSystem()
{
    RegisterGameStateListenerIfAny(this);
}

cl_QuestSystem::~cl_QuestSystem()
{
    UnregisterGameStateListenerIfAny(this);
}

// This is no test for existence: asking for an unknown id adds an empty quest, after which IsEmpty
// is false. Null comes back only when there is no section.
TiXmlElement* cl_QuestSystem::GetQuest(const std::string& questId)
{
    if (!m_Section)
        return nullptr;
    if (TiXmlElement* quest = FindChild(m_Section, "quest", "id", questId))
        return quest;
    TiXmlElement* quest = Append(m_Section, "quest");
    quest->SetAttribute("id", questId);
    return quest;
}

void cl_QuestSystem::DeleteQuest(const std::string& questId)
{
    if (!m_Section)
        return;
    // Repeats until nothing matches, so quests that share the id go too. Each removal frees the
    // element, so the search starts afresh.
    while (TiXmlElement* quest = FindChild(m_Section, "quest", "id", questId))
        m_Section->RemoveChild(quest);
}

void cl_QuestSystem::SetQuestTitle(const std::string& questId, const std::string& textId)
{
    if (TiXmlElement* quest = GetQuest(questId))
        quest->SetAttribute("titleref", textId);
}

void cl_QuestSystem::AddQuestText(const std::string& questId, const std::string& textId)
{
    TiXmlElement* quest = GetQuest(questId);
    if (!quest)
        return;
    TiXmlElement* texts = FirstOrNew(quest, "texts");
    // A text already in the quest is not added again and keeps its place.
    if (FindChild(texts, "text", "textref", textId))
        return;
    Append(texts, "text")->SetAttribute("textref", textId);
}

void cl_QuestSystem::SetQuestSlotText(const std::string& questId, const std::string& slotId,
                                      const std::string& textId, bool done)
{
    TiXmlElement* quest = GetQuest(questId);
    if (!quest)
        return;
    TiXmlElement* slots = FirstOrNew(quest, "slots");
    TiXmlElement* slot = FindChild(slots, "slot", "id", slotId);
    if (!slot) {
        slot = Append(slots, "slot");
        slot->SetAttribute("id", slotId);
    }
    // A known slot is overwritten in place: text "t1" and then "t2" for one slot leave a single
    // slot with "t2".
    slot->SetAttribute("textref", textId);
    slot->SetAttribute("done", done ? "true" : "false");
}

bool cl_QuestSystem::IsEmpty() const
{
    return !m_Section || !m_Section->FirstChildElement("quest");
}

void cl_QuestSystem::NotifyInvalidGameState()
{
    m_Section = nullptr;
}

void cl_QuestSystem::NotifyNewGameState(cl_GameState* state)
{
    m_Section = state ? state->GetQuestlogState() : nullptr;
}
