#pragma once
#include <string>
#include "assets/IGameStateListener.h"

class TiXmlElement;

// The quest log, kept in the game state's "questlog" section and written by the "game" commands.
class cl_QuestSystem : public IGameStateListener {
public:
    cl_QuestSystem();
    virtual ~cl_QuestSystem();

    void DeleteQuest(const std::string& questId);
    void SetQuestTitle(const std::string& questId, const std::string& textId);
    void AddQuestText(const std::string& questId, const std::string& textId);
    void SetQuestSlotText(const std::string& questId, const std::string& slotId, const std::string& textId, bool done);
    bool IsEmpty() const;

    void NotifyInvalidGameState() override;
    void NotifyNewChapter() override {}
    void NotifyPreNewGameState() override {}
    void NotifyNewGameState(cl_GameState* state) override;
    void NotifyGameStateSaving(cl_GameState*) override {}

private:
    // The quest's element, appended when missing; null without a game state.
    TiXmlElement* GetQuest(const std::string& questId);

    TiXmlElement* m_Section = nullptr;
};
