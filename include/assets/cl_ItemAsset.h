#pragma once
#include <string>
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"

class TiXmlElement;

// Interaction flags kept in an item's state.
enum en_InteractionFlag {
    INTERACTIONFLAG_NEVER_INTERACTABLE = 0x10000,
    INTERACTIONFLAG_NO_MOUSEOVER = 0x20000,
};

// An item: its authored file holds nothing of its own; what it does lives in its
// "item" entry of the game state, which scripts change while the game runs.
class cl_ItemAsset : public cl_Asset {
public:
    cl_ItemAsset() = default;
    explicit cl_ItemAsset(const std::string& id) : cl_Asset(id) {}

    std::string GetAssetType() const override { return "item"; }
    std::string GetThingType() const override { return "item"; }
    void NotifyNewGamestate(cl_GameState* state) override;

    virtual std::string GetCurrentMouseOverTextId(cl_ItemAsset* handItem);
    virtual std::string GetCurrentSequence(const std::string& mode);

    TiXmlElement* GetItemState() const { return m_ItemState; }
    // The game state's tree is gone: reads are empty and writes do nothing until the next one.
    void DropGameState() { m_ItemState = nullptr; }

    std::string GetInteractionMode() const;
    void SetInteractionMode(const std::string& mode);
    int GetInteractionFlags() const;
    void SetInteractionFlags(int flags);
    std::string GetVisualState() const;
    void SetVisualState(const std::string& state);
    std::string GetCurrentScene() const;
    void SetCurrentScene(const std::string& sceneId);
    std::string GetCurrentNameId() const;
    void SetName(const std::string& textId);

    bool IsInteractable() const;
    void SetInteractionSequence(const std::string& mode, const std::string& sequenceId);
    void SetUsedByInteractionSequence(const std::string& usedItemId, const std::string& sequenceId,
                                      const std::string& condition);
    std::string GetCurrentUsedBySequence(cl_ItemAsset* usedItem);
    void SetCurrentMouseOverText(const std::string& textId, const std::string& handItemId,
                                 const std::string& condition);

protected:
    // Whether the asset's logic has the state active (false without a logic or state name).
    static bool LogicInState(cl_Asset* asset, const std::string& stateId);

    TiXmlElement* m_ItemState = nullptr;
};

// Pool "items"; the element of an item is not read.
class cl_ItemPool : public cl_AssetPool {
public:
    explicit cl_ItemPool(const std::string& name = "items") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement* element) override;
    void UpdateAsset(cl_Asset* asset, TiXmlElement* element) override {}
};
