/*
 * Models topics whose fixed data comes from asset XML, while the changeable part (active flag,
 * title and sequence) lives in a node of the current game state. NotifyNewGamestate() points the
 * topic at that node, and the getters and setters work on it directly, so there is no second copy
 * to keep in step. Without a node the setters store nothing.
 */
#include "assets/cl_TopicAsset.h"
#include <boost/algorithm/string/case_conv.hpp>
#include "assets/AssetXml.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"

using AssetXml::Attr;

void cl_TopicAsset::NotifyNewGamestate(cl_GameState* state)
{
    // Dropping the pointer on null keeps the topic from using a node of the former state.
    m_TopicState = state ? state->GetTopicState(GetId()) : nullptr;
    cl_Asset::NotifyNewGamestate(state);
}

bool cl_TopicAsset::IsActive() const
{
    // Compared in lower case, so "True" counts as active; no node means inactive.
    return m_TopicState && boost::algorithm::to_lower_copy(Attr(m_TopicState, "active")) == "true";
}

void cl_TopicAsset::SetActive(bool active)
{
    if (m_TopicState)
        m_TopicState->SetAttribute("active", active ? "true" : "false");
    // The event goes out even when no node could store the flag, and also when the flag hasn't
    // changed.
    if (m_Character && m_Character->GetLogic()) {
        m_Character->GetLogic()->Send(active ? "character.TopicActivated" : "character.TopicDeactivated",
                                      GetArgumentPtr());
    }
}

void cl_TopicAsset::Choosen()
{
    if (cl_AssetLogic* logic = GetLogic())
        logic->Send("choosen", nullptr);
}

std::string cl_TopicAsset::GetCurrentTitle() const { return Attr(m_TopicState, "titleref"); }

void cl_TopicAsset::SetCurrentTitle(const std::string& textId)
{
    if (m_TopicState)
        m_TopicState->SetAttribute("titleref", textId);
}

std::string cl_TopicAsset::GetCurrentSequence() const { return Attr(m_TopicState, "sequenceref"); }

void cl_TopicAsset::SetCurrentSeqeunce(const std::string& sequenceId)
{
    if (m_TopicState)
        m_TopicState->SetAttribute("sequenceref", sequenceId);
}

bool cl_TopicAsset::CurrentPlayerCharacterFits(const std::string& playerCharacterId) const
{
    // An empty value or "none" means that the topic fits whoever is played.
    return m_PlayerCharacter.empty() || m_PlayerCharacter == "none" || m_PlayerCharacter == playerCharacterId;
}

cl_Asset* cl_TopicPool::CreateAsset(TiXmlElement* element)
{
    cl_TopicAsset* topic = new cl_TopicAsset();
    UpdateAsset(topic, element);
    return topic;
}

void cl_TopicPool::UpdateAsset(cl_Asset* asset, TiXmlElement* element)
{
    cl_TopicAsset* topic = dynamic_cast<cl_TopicAsset*>(asset);
    if (!topic || !element)
        return;
    // Missing attributes leave the earlier values untouched, so an update may carry just some of
    // them.
    if (const char* parent = element->Attribute("parentref"))
        topic->SetParentId(parent);
    if (const char* player = element->Attribute("playercharref"))
        topic->SetPlayerCharacter(player);
    if (const char* exitTopic = element->Attribute("exittopic"))
        topic->SetExitTopic(boost::algorithm::to_lower_copy(std::string(exitTopic)) == "true");
}

cl_TopicAsset* cl_TopicPool::GetTopicAsset(const std::string& id)
{
    return dynamic_cast<cl_TopicAsset*>(GetAsset(id));
}
