#pragma once
#include <list>
#include <string>
#include "assets/IGameComponentListener.h"
#include "assets/IInventoryListener.h"

namespace Ogre {
class Overlay;
class OverlayContainer;
class OverlayElement;
}

// The inventory bar: the current character's item icons in a row along the bottom of the
// picture. Closed (icons shrunk away) until the HUD opens it; the hovered icon zooms and
// draws above the others, the icon of the item in hand is half transparent, and a newly
// gained item drops into its slot and fades in, briefly even while the bar is closed.
class cl_InventoryGui : public IInventoryListener, public IGameComponentListener {
public:
    struct st_InventoryItem {
        std::string id;
        Ogre::OverlayElement* element = nullptr;
        float scale = 0.0f;       // 0 hidden, 1 normal, up to 2 zoomed
        bool inHand = false;
        bool hovered = false;     // a child of the foreground panel
        float fadeTimer = 0.0f;   // seconds left of the arrival
        // The icon's own copy of the item's icon material: its opacity changes here, never in
        // the material that the cursor's tag and others share.
        std::string material;
    };

    cl_InventoryGui() = default;
    virtual ~cl_InventoryGui();
    cl_InventoryGui(const cl_InventoryGui&) = delete;
    cl_InventoryGui& operator=(const cl_InventoryGui&) = delete;

    void Init(Ogre::Overlay* background, Ogre::Overlay* foreground);
    void DeInit();

    void SetDimensions(float width, float height);
    void SetPosition(float x, float y);
    float GetCurrentHeight() const;

    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    void Update(float dt);
    // The id of the icon under the point (and it becomes the hovered one); "" when none or
    // while the bar is closed.
    std::string Pick(float x, float y);

    void Rebuild();
    void AddItem(const std::string& id);
    void RemoveItem(const std::string& id);
    void Clear();
    st_InventoryItem* GetItemById(const std::string& id);
    const std::list<st_InventoryItem>& GetItems() const { return m_Items; }
    // The item's icon material, shared by every user of that icon.
    std::string GetMaterialName(const std::string& id) const;
    void SetAlphaOfItem(const std::string& id, float alpha);
    void ReOrder();

    // ---- IInventoryListener ----
    void InventoryItemAdded(const std::string& itemId, bool currentCharacter) override;
    void InventoryItemRemoved(const std::string& itemId, bool currentCharacter) override;
    void InventoryItemChanged(const std::string& itemId) override;
    void InventoryChanged() override;
    // ---- IGameComponentListener ----
    void MouseOverItemChanged(cl_ItemAsset*) override {}
    void HandItemChanged(cl_ItemAsset* item) override;
    void CurrentCharacterChanged(const std::string&) override {}

    Ogre::OverlayContainer* GetBackgroundPanel() const { return m_Background; }
    Ogre::OverlayContainer* GetForegroundPanel() const { return m_Foreground; }

private:
    void StartArrival(st_InventoryItem& item);
    void SetHovered(st_InventoryItem& item, bool hovered);
    void DestroyIcon(st_InventoryItem& item);

    Ogre::Overlay* m_BackgroundOverlay = nullptr;
    Ogre::Overlay* m_ForegroundOverlay = nullptr;
    Ogre::OverlayContainer* m_Background = nullptr;
    Ogre::OverlayContainer* m_Foreground = nullptr;
    std::list<st_InventoryItem> m_Items;
    bool m_Active = false;
    float m_Left = 0.0f, m_Top = 0.0f;
    float m_Width = 1.0f, m_Height = 1.0f;
    // Element names are global in OGRE: each icon gets a name of its own.
    unsigned m_IconSerial = 0;
};
