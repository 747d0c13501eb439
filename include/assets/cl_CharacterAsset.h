#pragma once
#include <string>
#include <vector>
#include <OgreColourValue.h>
#include "assets/cl_ItemAsset.h"

class cl_TopicAsset;

// A character: an item that speaks in its own colour and lists its dialogue topics.
class cl_CharacterAsset : public cl_ItemAsset {
public:
    cl_CharacterAsset() = default;
    explicit cl_CharacterAsset(const std::string& id) : cl_ItemAsset(id) {}

    std::string GetAssetType() const override { return "character"; }
    std::string GetThingType() const override { return "character"; }
    bool IsGlobalThing() const override { return true; }
    std::string GetCurrentSequence(const std::string& mode) override;

    void SetColor(const Ogre::ColourValue& colour) { m_SpeechColour = colour; }
    const Ogre::ColourValue& GetColor() const { return m_SpeechColour; }

    void AddTopic(const std::string& topicId);
    void RemoveAllTopics() { m_Topics.clear(); }
    const std::vector<std::string>& GetTopics() const { return m_Topics; }

    bool HasTopics();
    void GetActiveTopics(cl_TopicAsset* parent, std::vector<cl_TopicAsset*>& topics,
                         const std::string& playerCharacterId);
    int GetActiveSubTopicCount(cl_TopicAsset* parent, const std::string& playerCharacterId);

    std::string GetNoTopicSequence();
    void SetNoTopicSequence(const std::string& sequenceId, const std::string& characterId);
    void SetNotAllowedInteractionSequence(const std::string& sequenceId);
    std::string GetNotAllowedInteractionSequence();

private:
    // Topics under parent that are active and fit the player, non-exit or exit ones.
    void CollectTopics(cl_TopicAsset* parent, bool exitTopics, const std::string& playerCharacterId,
                       std::vector<cl_TopicAsset*>& topics);

    Ogre::ColourValue m_SpeechColour = Ogre::ColourValue(1, 1, 1, 1);
    std::vector<std::string> m_Topics;
};

// Pool "characters": reads the speech colour and the topic list.
class cl_CharacterPool : public cl_AssetPool {
public:
    explicit cl_CharacterPool(const std::string& name = "characters") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement* element) override;
    void UpdateAsset(cl_Asset* asset, TiXmlElement* element) override;
};
