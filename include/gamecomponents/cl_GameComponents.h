#pragma once
#include <memory>
#include <string>
#include "assets/IGameComponentsHub.h"
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"
#include "common/cl_ListenerList.h"
#include "assets/IGameComponentListener.h"
#include "gamecomponents/dialogs/cl_DialogSystem.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "gamecomponents/inventory/cl_Party.h"
#include "gamecomponents/inventory/cl_QuestSystem.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"

class cl_ItemAsset;
class cl_CharacterAsset;
class cl_Character;
class cl_MainMenuServices;
class cl_SaveGameManager;
class cl_VideoPlayer;

// The game-logic hub between the player's input and the story: it owns the game's components,
// knows the avatar, the hand item and what lies under the mouse, turns clicks into story events
// and interaction sequences, and carries out the chapter start and game over that scripts latch.
// It is the receiver "game" and, for its lifetime, the assets' IGameComponentsHub.
class cl_GameComponents : public ISingleton<cl_GameComponents>, public ICommandReceiver, public IGameStateListener,
                          public IGameTimeListener, public ISequencePlayerListener, public IGameComponentsHub {
public:
    cl_GameComponents();
    virtual ~cl_GameComponents();

    cl_Inventory* GetInventory() const { return m_Inventory.get(); }
    cl_Party* GetParty() const { return m_Party.get(); }
    cl_QuestSystem* GetQuestSystem() const { return m_Quests.get(); }
    cl_SequencePlayer* GetSequencePlayer() const { return m_Sequences.get(); }
    cl_DialogSystem* GetDialogSystem() const { return m_Dialogs.get(); }
    cl_SaveGameManager* GetSaveGameManager() const { return m_SaveGames.get(); }
    cl_VideoPlayer* GetVideoPlayer() const { return m_Video.get(); }

    cl_Character* GetAvatar() const override { return m_Avatar; }
    // Switches the controlled character to the loaded character of the id; "" leaves none.
    void SetAvatar(const std::string& characterId);
    // The same with the character object itself, which need not be registered (tools, tests).
    void SetAvatar(cl_Character* character) override;
    void SetAvatarById(const std::string& characterId) override { SetAvatar(characterId); }

    cl_ItemAsset* GetHandItem() const override { return m_HandItem; }
    // Tells every listener, also when the item did not change.
    void SetHandItem(cl_ItemAsset* item) override;
    void UseItem(cl_ItemAsset* item) { SetHandItem(item); }
    cl_ItemAsset* GetMouseOverItem() const override { return m_MouseOverItem; }
    void SetMouseOverItem(cl_ItemAsset* item);
    cl_CharacterAsset* GetMouseOverPartyMember() const { return m_MouseOverMember; }
    void SetMouseOverPartyMember(cl_CharacterAsset* member);
    // An item's state changed: the text under the mouse is worked out again.
    void NotifyItemChanged(cl_ItemAsset* item) override;
    std::string GetInventoryItemTag(const std::string& itemId) const override;
    void CheckSequenceQueue(int channel) override;

    bool MayInteract() const override;
    bool IsDialogActive() const override;
    // True when the click was used up here; otherwise the application offers it to the scene.
    bool Click();
    void RightClick();
    void UpdateMouseOverText();
    // The text last given to the HUD.
    const std::string& GetMouseOverText() const { return m_MouseOverText; }
    // Clears the play state: mouse-over, hand item, sequences and avatar.
    void Reset();

    void AddListener(IGameComponentListener* listener) override;
    // Removes every registration.
    void RemoveListener(IGameComponentListener* listener) override;

    // ---- What the HUD's panels mirror ----
    void AddDialogListener(IDialogSystemListener* listener) override;
    void RemoveDialogListener(IDialogSystemListener* listener) override;
    void GetChoiceStrings(std::list<std::string>& strings) const override;
    bool IsSequenceActive() const override;
    bool SequencesAllowInteraction() const override;
    void AddInventoryListener(IInventoryListener* listener) override;
    void RemoveInventoryListener(IInventoryListener* listener) override;
    void GetInventoryItems(std::list<std::string>& items) const override;
    void AddPartyListener(IPartyListener* listener) override;
    void RemovePartyListener(IPartyListener* listener) override;
    void GetPartyMembers(std::list<std::string>& members) const override;
    std::string GetPartyMemberTag(const std::string& characterId) const override;

    // Latched requests, carried out on a later tick once the player may interact.
    void GameOver() { m_GameOver = true; }
    bool IsGameOverPending() const { return m_GameOver; }
    void StartChapter(const std::string& chapterId, int difficulty);
    const std::string& GetPendingChapter() const { return m_PendingChapter; }
    int GetPendingDifficulty() const { return m_PendingDifficulty; }

    void SetInventory(cl_Inventory* inventory);
    void SetSequencePlayer(cl_SequencePlayer* player);
    void SetDialogSystem(cl_DialogSystem* dialogs);

    // Writes a debug snapshot (state, log, screenshot) into the user folder "slogs"; answers 0.
    int PrintCurrentState();

    void Update(float seconds) override;
    bool ExecuteCmd(cl_Command* command) override;

    // ---- IGameStateListener ----
    void NotifyInvalidGameState() override { Reset(); }
    void NotifyNewChapter() override { Reset(); }
    void NotifyPreNewGameState() override {}
    void NotifyNewGameState(cl_GameState*) override { Reset(); }
    void NotifyGameStateSaving(cl_GameState*) override {}

    // ---- ISequencePlayerListener ----
    void OnSequenceStarted(cl_SequenceAsset*, int) override { UpdateMouseOverText(); }
    void OnSequenceLocked(cl_SequenceAsset*) override { UpdateMouseOverText(); }
    void OnSequenceAborted(cl_SequenceAsset*) override { UpdateMouseOverText(); }
    void OnSeqeuenceDone(cl_SequenceAsset*) override { UpdateMouseOverText(); }

private:
    // Both SetAvatar forms: `found` is the character that becomes the avatar (may be null).
    void SwitchAvatar(const std::string& characterId, cl_Character* found);
    std::string CurrentMouseOverText() const;
    // Marks a running foreground sequence to be aborted at the channel's next check.
    void AbortForegroundNextCheck();

    cl_ItemAsset* m_MouseOverItem = nullptr;
    cl_CharacterAsset* m_MouseOverMember = nullptr;
    cl_ItemAsset* m_HandItem = nullptr;
    cl_Character* m_Avatar = nullptr;
    // Made in this order; the dialogue system registers with the sequence player.
    std::unique_ptr<cl_Inventory> m_Inventory;
    std::unique_ptr<cl_Party> m_Party;
    std::unique_ptr<cl_SequencePlayer> m_Sequences;
    std::unique_ptr<cl_DialogSystem> m_Dialogs;
    std::unique_ptr<cl_QuestSystem> m_Quests;
    std::unique_ptr<cl_SaveGameManager> m_SaveGames;
    // The main menu's way to the save games; installed while the hub lives.
    std::unique_ptr<cl_MainMenuServices> m_MenuServices;
    std::unique_ptr<cl_VideoPlayer> m_Video;
    bool m_GameOver = false;
    cl_ListenerList<IGameComponentListener> m_Listeners;
    std::string m_PendingChapter;
    int m_PendingDifficulty = 0;
    std::string m_MouseOverText;
};
