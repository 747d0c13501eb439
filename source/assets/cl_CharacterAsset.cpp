/*
 * Decides which conversation topics a character offers and which sequence it plays, on top of the
 * item behaviour it builds on. UpdateAsset fills the list of topic ids from XML, and CollectTopics
 * resolves those ids in the topic pool at each call, so the answer follows the topics' present
 * state. GetCurrentSequence asks HasTopics whether "talk" should give way to a no-topic sequence.
 * Such sequences are stored as interaction entries of the item state, so they can only be set
 * while a game state is attached.
 */
#include "assets/cl_CharacterAsset.h"
#include <OgreStringConverter.h>
#include "assets/AssetXml.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_TopicAsset.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"

namespace {

// Null while there is no pool manager; the queries below then act as if the character had no
// topics.
cl_TopicPool* Topics()
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools ? pools->GetTopicPool() : nullptr;
}

std::string CurrentPlayerCharacter()
{
    cl_GameState* state = cl_GameState::GetSingleton();
    return state ? state->GetCurrentCharacterId() : std::string();
}

// The item lookup answers "none" for a missing entry, so that word has to count as no sequence
// just like an empty string.
bool IsUsableSequence(const std::string& sequence)
{
    return !sequence.empty() && sequence != "none";
}

}  // namespace

void cl_CharacterAsset::AddTopic(const std::string& topicId)
{
    // The id is kept even if the topic is not in the pool; only the link back to this character is
    // left out then.
    m_Topics.push_back(topicId);
    if (cl_TopicPool* topics = Topics()) {
        if (cl_TopicAsset* topic = topics->GetTopicAsset(topicId))
            topic->SetCharacter(this);
    }
}

bool cl_CharacterAsset::HasTopics()
{
    cl_TopicPool* topics = Topics();
    if (!topics)
        return false;
    const std::string player = CurrentPlayerCharacter();
    for (const std::string& id : m_Topics) {
        cl_TopicAsset* topic = topics->GetTopicAsset(id);
        // A parent id of "none" marks a top-level topic. Sub topics and exit topics do not count,
        // so a character left with only an exit topic has no topics here.
        if (topic && topic->GetParentId() == "none" && topic->IsActive() && !topic->IsExitTopic() &&
            topic->CurrentPlayerCharacterFits(player))
            return true;
    }
    return false;
}

// Appends to result in the order of m_Topics and does not clear it, which lets GetActiveTopics
// join two passes.
void cl_CharacterAsset::CollectTopics(cl_TopicAsset* parent, bool exitTopics, const std::string& playerCharacterId,
                                      std::vector<cl_TopicAsset*>& result)
{
    cl_TopicPool* topics = Topics();
    if (!topics)
        return;
    for (const std::string& id : m_Topics) {
        cl_TopicAsset* topic = topics->GetTopicAsset(id);
        if (!topic || topic->IsExitTopic() != exitTopics)
            continue;
        // Compares pointers, so a null parent selects the topics whose parent id finds no asset.
        if (topics->GetTopicAsset(topic->GetParentId()) != parent)
            continue;
        if (topic->IsActive() && topic->CurrentPlayerCharacterFits(playerCharacterId))
            result.push_back(topic);
    }
}

void cl_CharacterAsset::GetActiveTopics(cl_TopicAsset* parent, std::vector<cl_TopicAsset*>& topics,
                                        const std::string& playerCharacterId)
{
    // Two passes put the exit topics last: from a, bye (exit) and b the result is a, b, bye.
    CollectTopics(parent, false, playerCharacterId, topics);
    CollectTopics(parent, true, playerCharacterId, topics);
}

int cl_CharacterAsset::GetActiveSubTopicCount(cl_TopicAsset* parent, const std::string& playerCharacterId)
{
    std::vector<cl_TopicAsset*> topics;
    CollectTopics(parent, false, playerCharacterId, topics);
    return static_cast<int>(topics.size());
}

std::string cl_CharacterAsset::GetCurrentSequence(const std::string& mode)
{
    if (mode == "talk") {
        const std::string noTopic = GetNoTopicSequence();
        // With a topic left to offer, or without a usable no-topic sequence, the normal "talk"
        // entry is used.
        if (IsUsableSequence(noTopic) && !HasTopics())
            return noTopic;
    }
    return cl_ItemAsset::GetCurrentSequence(mode);
}

// An entry for the current player character beats the general one: for the player "hero" it looks
// for "notopic_hero" first and for "notopic" second.
std::string cl_CharacterAsset::GetNoTopicSequence()
{
    const std::string own = cl_ItemAsset::GetCurrentSequence("notopic_" + CurrentPlayerCharacter());
    if (IsUsableSequence(own))
        return own;
    return cl_ItemAsset::GetCurrentSequence("notopic");
}

// Builds the same keys that GetNoTopicSequence reads; an empty character id sets the general
// entry.
void cl_CharacterAsset::SetNoTopicSequence(const std::string& sequenceId, const std::string& characterId)
{
    SetInteractionSequence(characterId.empty() ? std::string("notopic") : "notopic_" + characterId, sequenceId);
}

void cl_CharacterAsset::SetNotAllowedInteractionSequence(const std::string& sequenceId)
{
    SetInteractionSequence("forbiddeninteract", sequenceId);
}

std::string cl_CharacterAsset::GetNotAllowedInteractionSequence()
{
    return cl_ItemAsset::GetCurrentSequence("forbiddeninteract");
}

cl_Asset* cl_CharacterPool::CreateAsset(TiXmlElement* element)
{
    cl_CharacterAsset* character = new cl_CharacterAsset();
    UpdateAsset(character, element);
    return character;
}

// Also works on a character that is already filled. With a null element nothing changes, which is
// the case for temporary assets.
void cl_CharacterPool::UpdateAsset(cl_Asset* asset, TiXmlElement* element)
{
    cl_CharacterAsset* character = dynamic_cast<cl_CharacterAsset*>(asset);
    if (!character || !element)
        return;
    if (const char* colour = element->Attribute("speechcolor")) {
        std::string rest;
        const std::string red = string_split(colour, ",", rest);
        const std::string green = string_split(rest, ",", rest);
        const std::string blue = rest;
        if (!red.empty() && !green.empty() && !blue.empty()) {
            // Components from 0 to 255 are scaled to the range 0 to 1: "255,128,0" gives 1.0,
            // about 0.5 and 0.0. Alpha is fixed at 1.
            character->SetColor(Ogre::ColourValue(Ogre::StringConverter::parseInt(red) / 255.0f,
                                                  Ogre::StringConverter::parseInt(green) / 255.0f,
                                                  Ogre::StringConverter::parseInt(blue) / 255.0f, 1.0f));
        } else {
            LOG_ERROR("Speechcolor of character could not be parsed. Defaulting to Black");
            character->SetColor(Ogre::ColourValue(0, 0, 0, 1));
        }
    }
    // Emptied first, or a second update would append the same ids again. An element without topics
    // therefore leaves the list empty.
    character->RemoveAllTopics();
    if (TiXmlElement* topics = element->FirstChildElement("topics")) {
        for (TiXmlElement* topic = topics->FirstChildElement("topic"); topic;
             topic = topic->NextSiblingElement("topic")) {
            if (const char* ref = topic->Attribute("topicref"))
                character->AddTopic(ref);
        }
    }
}
