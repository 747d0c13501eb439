#pragma once
#include <string>

// Hears every change of the inventory (the inventory bar).
class IInventoryListener {
public:
    // The bool says whether the item went to (left) the current character.
    virtual void InventoryItemAdded(const std::string& itemId, bool currentCharacter) = 0;
    virtual void InventoryItemRemoved(const std::string& itemId, bool currentCharacter) = 0;
    // An item of the current character got another icon tag.
    virtual void InventoryItemChanged(const std::string& itemId) = 0;
    // Anything may have changed: rebuild.
    virtual void InventoryChanged() = 0;

protected:
    ~IInventoryListener() = default;
};
