#pragma once
#include <list>
#include <string>
#include "assets/IGameStateListener.h"
#include "common/cl_ListenerList.h"
#include "assets/IPartyListener.h"

class TiXmlElement;

// The characters of the player's party, kept in the game state's "party" section.
class cl_Party : public IGameStateListener {
public:
    cl_Party();
    virtual ~cl_Party();

    void AddListener(IPartyListener* listener);
    // Removes every registration.
    void RemoveListener(IPartyListener* listener);

    void AddCharacter(const std::string& characterId);
    bool RemoveCharacter(const std::string& characterId);
    bool IsMember(const std::string& characterId) const;
    std::string GetMemberTag(const std::string& characterId) const;
    void SetPartyTag(const std::string& characterId, const std::string& tag);
    // Appends the member ids in the order they joined.
    void GetMembers(std::list<std::string>& members) const;

    void NotifyInvalidGameState() override;
    void NotifyNewChapter() override;
    void NotifyPreNewGameState() override {}
    void NotifyNewGameState(cl_GameState* state) override;
    void NotifyGameStateSaving(cl_GameState*) override {}

private:
    // The first member element of that id; null without one or without a game state.
    TiXmlElement* FindMember(const std::string& characterId) const;

    cl_ListenerList<IPartyListener> m_Listeners;
    TiXmlElement* m_Section = nullptr;
};
