#pragma once
#include <string>
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"

class cl_CharacterAsset;
class TiXmlElement;

// One entry of a character's dialogue menus. Whether it is shown, its title and the
// sequence it plays live in the topic's "topic" entry of the game state.
class cl_TopicAsset : public cl_Asset {
public:
    cl_TopicAsset() = default;
    explicit cl_TopicAsset(const std::string& id) : cl_Asset(id) {}

    std::string GetAssetType() const override { return "topic"; }
    void NotifyNewGamestate(cl_GameState* state) override;

    bool IsExitTopic() const { return m_ExitTopic; }
    void SetExitTopic(bool exitTopic) { m_ExitTopic = exitTopic; }
    const std::string& GetParentId() const { return m_Parent; }
    void SetParentId(const std::string& parent) { m_Parent = parent; }
    const std::string& GetPlayerCharacter() const { return m_PlayerCharacter; }
    void SetPlayerCharacter(const std::string& player) { m_PlayerCharacter = player; }
    cl_CharacterAsset* GetCharacter() const { return m_Character; }
    void SetCharacter(cl_CharacterAsset* character) { m_Character = character; }
    TiXmlElement* GetTopicState() const { return m_TopicState; }
    void DropGameState() { m_TopicState = nullptr; }

    bool IsActive() const;
    // Writes the flag and tells the character's logic, also when nothing changed.
    void SetActive(bool active);
    void Choosen();
    std::string GetCurrentTitle() const;
    void SetCurrentTitle(const std::string& textId);
    std::string GetCurrentSequence() const;
    void SetCurrentSeqeunce(const std::string& sequenceId);
    bool CurrentPlayerCharacterFits(const std::string& playerCharacterId) const;

private:
    bool m_ExitTopic = false;
    TiXmlElement* m_TopicState = nullptr;
    cl_CharacterAsset* m_Character = nullptr;
    std::string m_Parent;
    std::string m_PlayerCharacter;
};

// Pool "topics".
class cl_TopicPool : public cl_AssetPool {
public:
    explicit cl_TopicPool(const std::string& name = "topics") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement* element) override;
    void UpdateAsset(cl_Asset* asset, TiXmlElement* element) override;
    cl_TopicAsset* GetTopicAsset(const std::string& id);
};
