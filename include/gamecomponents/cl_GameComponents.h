#pragma once
#include <memory>
#include <string>
#include "assets/IGameComponentsHub.h"
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"
#include "gamecomponents/cl_VideoPlayer.h"
#include "gamecomponents/dialogs/cl_DialogSystem.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "gamecomponents/inventory/cl_Party.h"
#include "gamecomponents/inventory/cl_QuestSystem.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"

class cl_ItemAsset;
class cl_CharacterAsset;
class cl_Character;
class cl_SaveGameManager;

// The game-logic hub: avatar, hand item, mouse-over target and the game's parts.
// It is the assets' IGameComponentsHub from construction to destruction.
class cl_GameComponents : public ISingleton<cl_GameComponents>, public ICommandReceiver,
                          public cl_GameStateListenerBase, public IGameTimeListener, public IGameComponentsHub {
public:
    cl_GameComponents();
    virtual ~cl_GameComponents();

    cl_Inventory* GetInventory() const { return m_Inventory.get(); }
    cl_Party* GetParty() const { return m_Party.get(); }
    cl_QuestSystem* GetQuestSystem() const { return m_Quests.get(); }
    cl_SequencePlayer* GetSequencePlayer() const { return m_Sequences.get(); }
    cl_SaveGameManager* GetSaveGameManager() const { return m_SaveGames.get(); }
    cl_DialogSystem* GetDialogSystem() const { return m_Dialogs.get(); }
    cl_VideoPlayer* GetVideoPlayer() const { return m_Video.get(); }

    cl_Character* GetAvatar() const override { return m_Avatar; }
    void SetAvatar(cl_Character* avatar) override { m_Avatar = avatar; }
    void SetAvatarById(const std::string& id) override;
    cl_ItemAsset* GetHandItem() const { return m_HandItem; }
    void SetHandItem(cl_ItemAsset* item) override { m_HandItem = item; }
    // No sequence player runs the channels yet: nothing waits in a queue.
    void CheckSequenceQueue(int channel) override {}
    void SetMouseOverItem(cl_ItemAsset* item) { m_MouseOverItem = item; }
    cl_ItemAsset* GetMouseOverItem() const { return m_MouseOverItem; }
    void SetMouseOverPartyMember(cl_CharacterAsset* member) { m_MouseOverMember = member; }
    bool MayInteract() const;
    // An item's texts changed: the text under the mouse is worked out again.
    void NotifyItemChanged(cl_ItemAsset* item) override;
    std::string GetInventoryItemTag(const std::string& itemId) const override
    {
        return m_Inventory ? m_Inventory->GetItemTag(itemId) : std::string();
    }
    const std::string& GetMouseOverText() const { return m_MouseOverText; }
    bool Click() { return false; }
    bool RightClick() { return false; }

    // Latches a chapter start; a later tick carries it out once the player may interact.
    void StartChapter(const std::string& chapterId, int difficulty);
    const std::string& GetPendingChapter() const { return m_PendingChapter; }
    // Runs a latched chapter start.
    void Update(float seconds) override;

    bool ExecuteCmd(cl_Command* command) override;

private:
    std::unique_ptr<cl_Inventory> m_Inventory;
    std::unique_ptr<cl_Party> m_Party;
    std::unique_ptr<cl_SequencePlayer> m_Sequences;
    std::unique_ptr<cl_DialogSystem> m_Dialogs;
    std::unique_ptr<cl_QuestSystem> m_Quests;
    std::unique_ptr<cl_SaveGameManager> m_SaveGames;
    std::unique_ptr<cl_VideoPlayer> m_Video;
    cl_Character* m_Avatar = nullptr;
    cl_ItemAsset* m_HandItem = nullptr;
    cl_ItemAsset* m_MouseOverItem = nullptr;
    cl_CharacterAsset* m_MouseOverMember = nullptr;
    std::string m_MouseOverText;
    std::string m_PendingChapter;
    int m_PendingDifficulty = 0;
};
