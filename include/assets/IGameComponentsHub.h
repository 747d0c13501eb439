#pragma once
#include <list>
#include <string>
#include "common/Seam.h"

class cl_Character;
class cl_ItemAsset;
class IGameComponentListener;
class IDialogSystemListener;
class IInventoryListener;
class IPartyListener;

// What assets, sequences and scenes ask of the game components, which sit above them:
// the character the player controls, the item in hand, the foreground sequences, a fresh
// look at the text under the mouse after an item's texts changed, an item's icon tag
// in the inventory, and what the HUD shows of the play state. Reached
// through cl_Seam<IGameComponentsHub>; the game components install themselves.
// Without them there is no avatar, nothing to refresh and no icon tag.
class IGameComponentsHub {
public:
    // The character the player currently controls, or null.
    virtual cl_Character* GetAvatar() const = 0;
    // Hubs without a player (tools, tests) ignore it.
    virtual void SetAvatar(cl_Character*) {}
    // Makes the character of the id the one the player controls and the game state's current
    // character; "" leaves the player without an avatar. The character need not be loaded.
    virtual void SetAvatarById(const std::string&) {}
    // The item on the cursor; null drops it.
    virtual void SetHandItem(cl_ItemAsset*) {}
    // Advances the queue of a sequence channel (-1: the foreground channel).
    virtual void CheckSequenceQueue(int channel) {}
    virtual void NotifyItemChanged(cl_ItemAsset* item) = 0;
    // The item's icon tag in the inventory, "" when it has none.
    virtual std::string GetInventoryItemTag(const std::string& itemId) const = 0;

    // What the HUD's cursor reflects. Without a player nothing is held or under the mouse.
    virtual bool MayInteract() const { return true; }
    virtual bool IsDialogActive() const { return false; }
    virtual cl_ItemAsset* GetHandItem() const { return nullptr; }
    virtual cl_ItemAsset* GetMouseOverItem() const { return nullptr; }
    virtual void AddListener(IGameComponentListener*) {}
    virtual void RemoveListener(IGameComponentListener*) {}

    // What the HUD's panels mirror. Without a player there is no dialogue, inventory or party.
    virtual void AddDialogListener(IDialogSystemListener*) {}
    virtual void RemoveDialogListener(IDialogSystemListener*) {}
    // The open dialogue's topic titles or the pending query's choice texts, in order.
    virtual void GetChoiceStrings(std::list<std::string>& strings) const {}
    // A foreground sequence runs.
    virtual bool IsSequenceActive() const { return false; }
    // The sequences alone allow the player to interact (no other conditions).
    virtual bool SequencesAllowInteraction() const { return true; }
    virtual void AddInventoryListener(IInventoryListener*) {}
    virtual void RemoveInventoryListener(IInventoryListener*) {}
    // The current character's item ids, in inventory order.
    virtual void GetInventoryItems(std::list<std::string>& items) const {}
    virtual void AddPartyListener(IPartyListener*) {}
    virtual void RemovePartyListener(IPartyListener*) {}
    // The party's character ids, in party order.
    virtual void GetPartyMembers(std::list<std::string>& members) const {}
    virtual std::string GetPartyMemberTag(const std::string& characterId) const { return std::string(); }

protected:
    ~IGameComponentsHub() = default;
};
