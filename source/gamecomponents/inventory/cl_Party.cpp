/*
 * Keeps the party as "member" elements in an XML section taken from the game state, each with a
 * character id and an optional tag. Lookups walk that section, so members are listed in the order
 * in which they stand there. Without a section, queries find nothing and changes do nothing.
 * Listeners are told once the XML has changed, so they can query the new party from within the
 * call.
 */
#include "gamecomponents/inventory/cl_Party.h"
#include <tinyxml.h>
#include "assets/GameStateRegistration.h"
#include "assets/cl_GameState.h"

namespace {

// A member without an id matches nobody, not even an empty characterId.
bool IsMemberElement(const TiXmlElement* member, const std::string& characterId)
{
    const char* id = member->Attribute("characterid");
    return id && characterId == id;
}

}  // namespace

cl_Party::cl_Party()
{
    RegisterGameStateListenerIfAny(this);
}

cl_Party::~cl_Party()
{
    UnregisterGameStateListenerIfAny(this);
}

void cl_Party::AddListener(IPartyListener* listener)
{
    m_Listeners.Add(listener);
}

void cl_Party::RemoveListener(IPartyListener* listener)
{
    m_Listeners.Remove(listener);
}

TiXmlElement* cl_Party::FindMember(const std::string& characterId) const
{
    for (TiXmlElement* member = m_Section ? m_Section->FirstChildElement("member") : nullptr; member;
         member = member->NextSiblingElement("member"))
        if (IsMemberElement(member, characterId))
            return member;
    return nullptr;
}

void cl_Party::AddCharacter(const std::string& characterId)
{
    // Adding a present member again changes nothing and tells nobody.
    if (!m_Section || FindMember(characterId))
        return;
    TiXmlElement member("member");
    member.SetAttribute("characterid", characterId);
    m_Section->InsertEndChild(member);
    m_Listeners.Notify([&](IPartyListener* l) { l->PartyMemberAdded(characterId); });
}

bool cl_Party::RemoveCharacter(const std::string& characterId)
{
    TiXmlElement* member = FindMember(characterId);
    if (!member)
        return false;
    // m_Section needs no test here, since FindMember finds nothing without one. The element is
    // deleted, so member is invalid afterwards.
    m_Section->RemoveChild(member);
    m_Listeners.Notify([&](IPartyListener* l) { l->PartyMemberRemoved(characterId); });
    return true;
}

bool cl_Party::IsMember(const std::string& characterId) const
{
    return FindMember(characterId) != nullptr;
}

std::string cl_Party::GetMemberTag(const std::string& characterId) const
{
    const TiXmlElement* member = FindMember(characterId);
    const char* tag = member ? member->Attribute("tag") : nullptr;
    // A character outside the party and a member without a tag give the same empty string;
    // IsMember tells them apart.
    return tag ? tag : "";
}

void cl_Party::SetPartyTag(const std::string& characterId, const std::string& tag)
{
    // A hand-made section may name a member twice: each such member gets the tag and is told
    // of. The listeners hear after the loop, so that they may change the party.
    int changed = 0;
    for (TiXmlElement* member = m_Section ? m_Section->FirstChildElement("member") : nullptr; member;
         member = member->NextSiblingElement("member")) {
        if (!IsMemberElement(member, characterId))
            continue;
        // An empty tag removes the attribute, so an untagged member has one form in the saved
        // state.
        if (tag.empty())
            member->RemoveAttribute("tag");
        else
            member->SetAttribute("tag", tag);
        ++changed;
    }
    // An id that matches nobody leaves the count at 0, and no listener is called.
    for (int i = 0; i < changed; ++i)
        m_Listeners.Notify([](IPartyListener* l) { l->PartyChanged(); });
}

void cl_Party::GetMembers(std::list<std::string>& members) const
{
    for (const TiXmlElement* member = m_Section ? m_Section->FirstChildElement("member") : nullptr; member;
         member = member->NextSiblingElement("member"))
        if (const char* id = member->Attribute("characterid"))
            members.push_back(id);
}

void cl_Party::NotifyInvalidGameState()
{
    m_Section = nullptr;
}

void cl_Party::NotifyNewChapter()
{
    // The section is dropped before the listeners are told: one that asks for the members during
    // this call gets an empty list.
    m_Section = nullptr;
    m_Listeners.Notify([](IPartyListener* l) { l->PartyChanged(); });
}

void cl_Party::NotifyNewGameState(cl_GameState* state)
{
    // A null state gives an empty party, and the listeners are told all the same.
    m_Section = state ? state->GetPartyState() : nullptr;
    m_Listeners.Notify([](IPartyListener* l) { l->PartyChanged(); });
}
