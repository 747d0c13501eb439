#pragma once
#include <list>
#include <map>
#include <string>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/cl_ListenerList.h"
#include "assets/IInventoryListener.h"

class TiXmlElement;

// The items each character carries, kept in the game state's "inventory" section, and an icon
// tag per item kept in memory (written into the section when the game is saved). Receiver
// "inventory". Without a game state every query is empty and every change does nothing.
class cl_Inventory : public IGameStateListener, public ICommandReceiver {
public:
    cl_Inventory();
    virtual ~cl_Inventory();

    void AddListener(IInventoryListener* listener);
    // Removes every registration.
    void RemoveListener(IInventoryListener* listener);

    void AddItem(const std::string& itemId, const std::string& characterId);
    void RemoveItem(const std::string& itemId, const std::string& characterId);
    void Clear(const std::string& characterId);
    bool Contains(const std::string& itemId) const;
    bool Contains(const std::string& itemId, const std::string& characterId) const;
    // Appends the item ids in the order they were added.
    void GetItems(std::list<std::string>& items) const;
    void GetItems(std::list<std::string>& items, const std::string& characterId) const;
    std::string GetItemTag(const std::string& itemId) const;
    void SetItemTag(const std::string& itemId, const std::string& tag);
    void SetCurrentCharacter(const std::string& characterId);
    const std::string& GetCurrentCharacter() const { return m_CurrentCharacter; }

    bool ExecuteCmd(cl_Command* command) override;

    void NotifyInvalidGameState() override;
    void NotifyNewChapter() override;
    void NotifyPreNewGameState() override {}
    void NotifyNewGameState(cl_GameState* state) override;
    void NotifyGameStateSaving(cl_GameState* state) override;

private:
    // The character's element in the section; null without one or without a game state.
    TiXmlElement* FindCharacter(const std::string& characterId) const;

    TiXmlElement* m_Section = nullptr;
    cl_ListenerList<IInventoryListener> m_Listeners;
    std::string m_CurrentCharacter;
    std::map<std::string, std::string> m_IconTags;
};
