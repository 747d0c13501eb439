#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <OgreColourValue.h>
#include <OgreVector.h>
#include "GUI/IHudTexts.h"
#include "GUI/hud/HudLayout.h"
#include "GUI/hud/ITextFormatListener.h"
#include "assets/IGameComponentListener.h"
#include "common/cl_ListenerList.h"
#include "graphics/sceneloading/IIngameHud.h"

namespace Ogre {
class Overlay;
class OverlayContainer;
class OverlayElement;
}
class cl_RuvoTextAreaOverlayElement;
class cl_InventoryGui;
class cl_PartyGui;
class cl_DialogGui;
struct st_HotSpotEntry;
struct st_CursorInputs;

// The in-game HUD over scenes and minigames: the software cursor and the held item's tag,
// hot-spot markers while SPACE is held, pillarbox bars, custom overlays, the panels, and the
// texts (mouse-over line, hints, on-screen texts and subtitles). Scenes reach it through
// IIngameHud, sequences through IHudTexts.
class cl_IngameMenu : public IGameComponentListener, public IIngameHud, public IHudTexts {
public:
    struct st_HotSpot {
        Ogre::Vector2 position = Ogre::Vector2::ZERO;
        float width = 0.0f;
        float height = 0.0f;
        Ogre::OverlayContainer* element = nullptr;
        std::string id;
        bool seen = false;
    };
    struct st_OnscreenTextOwner {
        Ogre::Vector2 position = Ogre::Vector2(0.5f, 0.5f);
        Ogre::ColourValue colour = Ogre::ColourValue::White;
    };

    cl_IngameMenu();
    virtual ~cl_IngameMenu();

    // ---- Lifecycle and visibility ----
    void Init();
    void DeInit();
    void Show();
    void Hide();
    bool IsVisible() const { return m_Visible; }
    void Reset() override;
    void Update(float dt);

    cl_InventoryGui* GetInventoryGui() const { return m_InventoryGui.get(); }
    cl_PartyGui* GetPartyGui() const { return m_PartyGui.get(); }
    cl_DialogGui* GetDialogGui() const { return m_DialogGui.get(); }
    // The preference is kept, but this platform has no hardware cursor of its own: the
    // software cursor is drawn either way.
    void EnableHWCursor(bool enable) { m_HWCursorPreferred = enable; }
    bool IsHWCursor() const { return false; }
    void EnableInventoryBar(bool enable) { m_InventoryBarEnabled = enable; }
    void EnableSubtitles(bool enable) { m_SubtitlesEnabled = enable; }
    bool AreSubtitlesEnabled() const { return m_SubtitlesEnabled; }

    // ---- Cursor ----
    void SetExit(bool on);
    void SetBusy(bool on) override;
    void SetUse(bool on);
    void SetTake(bool on);
    void SetSelected(bool on);
    void UpdateMouseCursor();
    const std::string& GetCursorMaterial() const { return m_CursorMaterial; }
    void ShowMouse();
    void HideMouse();
    bool IsMouseHidden() const { return m_MouseHidden; }
    virtual void SetMousePointerTag(const std::string& materialName);
    std::string GetMaterialName(const std::string& itemId) const;

    // ---- IGameComponentListener ----
    void MouseOverItemChanged(cl_ItemAsset* item) override;
    void HandItemChanged(cl_ItemAsset* item) override;
    void CurrentCharacterChanged(const std::string& characterId) override {}

    // ---- Input, coordinates 0..1 with y downwards ----
    void KeyPressed(int keyCode);
    void KeyReleased(int keyCode);
    void MouseMoved(float x, float y);
    void MousePressed(float x, float y);
    void MouseReleased(float x, float y);
    // The party portrait or inventory icon under the point; "" when none.
    std::string Pick(float x, float y);

    // ---- Layout and overlays ----
    void SetPillarboxByAspectRatio(float minAspect, float maxAspect);
    void AddCustomOverlay(const std::string& name, const std::string& material, float left, float top, float width,
                          float height);
    void RemoveCustomOverlay(const std::string& name);
    // The named element (custom overlay, or on-screen text under "st_" + id); null when none.
    Ogre::OverlayElement* GetNamedElement(const std::string& name) const;

    // ---- Hot-spot markers ----
    bool CanShowHotspots() const;
    bool AreHotspotsShown() const { return m_HotspotsShown; }
    void GetHotSpots();
    void AddHotspot(const st_HotSpotEntry& entry);
    void UpdateHotSpots();
    void ClearHotSpots();
    const std::map<std::string, st_HotSpot>& GetHotspotMarkers() const { return m_HotSpots; }

    // ---- Texts ----
    void AddListener(ITextFormatListener* listener) { m_TextFormatListeners.Add(listener); }
    void RemoveListener(ITextFormatListener* listener) { m_TextFormatListeners.RemoveFirst(listener); }
    void OnTextFormatChanged();
    // A new text area, formatted as the HUD's texts; the caller adds it to an overlay.
    Ogre::OverlayElement* CreateTextOverlay(const std::string& name, float left, float top, float width,
                                            float height);
    void FormatTextOverlay(Ogre::OverlayElement* element);
    void SetFontSize(float size);
    float GetFontSize() const { return m_FontSize; }
    float GetTextBoxWidth() const { return m_TextBoxWidth; }
    void SetMouseOverText(const std::string& text) override;
    const std::string& GetMouseOverText() const { return m_MouseOverCaption; }
    void ShowText(const std::string& text, const std::string& id) override;
    void RemoveText(const std::string& id) override;
    void ShowSpokenText(const std::string& text, const std::string& speakerId) override;
    void RemoveSpokenTexts() override;
    bool IsTextVisible(const std::string& id) const;
    void PlaceOnScreen(cl_RuvoTextAreaOverlayElement* element, const Ogre::Vector2& anchor);
    void ShowGameHint();
    void RemoveGameHint();
    void ShowHotspotHint();
    void RemoveHotspotHint();
    Ogre::OverlayElement* GetMouseOverElement() const { return m_MouseOverText; }

private:
    void CreateBars();
    void CreateTextElements();
    void DestroyTextElements();
    void ArrangePanels();
    void ChangeMouseCursor(const std::string& material);
    void GatherCursorInputs(st_CursorInputs& in) const;
    void GatherSceneHotSpots(std::vector<st_HotSpotEntry>& entries) const;
    void DestroyMarker(st_HotSpot& marker);
    // Re-reads the viewport's size; without any viewport the last known (or a 4:3 default)
    // aspect is kept.
    bool RefreshViewportAspect();
    cl_RuvoTextAreaOverlayElement* TextElement(const std::string& key, bool& created);
    void SetTextCaption(Ogre::OverlayElement* element, const std::string& text);
    float TextWidth(Ogre::OverlayElement* element) const;

    std::unique_ptr<cl_InventoryGui> m_InventoryGui;
    std::unique_ptr<cl_PartyGui> m_PartyGui;
    std::unique_ptr<cl_DialogGui> m_DialogGui;

    bool m_Initialised = false;
    bool m_HWCursorPreferred = false;
    Ogre::Overlay* m_OverlayFg = nullptr;      // "_ingamemenu"
    Ogre::Overlay* m_OverlayBg = nullptr;      // "_ingamemenu_bg"
    Ogre::Overlay* m_OverlayBars = nullptr;    // "_ol_pillarbox"
    Ogre::Overlay* m_OverlayHotspots = nullptr;
    Ogre::Overlay* m_OverlayMouseTag = nullptr;
    Ogre::Overlay* m_OverlayMouse = nullptr;
    Ogre::OverlayContainer* m_MousePointer = nullptr;
    Ogre::OverlayContainer* m_MouseTag = nullptr;
    std::map<std::string, Ogre::OverlayElement*> m_NamedElements;
    std::map<std::string, st_HotSpot> m_HotSpots;

    bool m_Exit = false, m_Busy = false, m_Use = false, m_Take = false, m_Selected = false;
    std::string m_CursorMaterial = "gui/mp_none";
    float m_ScreenMargin = 0.02f;
    bool m_Visible = true;
    bool m_InventoryBarEnabled = true;
    bool m_HotspotsShown = false;
    bool m_MouseHidden = false;
    st_Pillarbox m_Pillarbox;
    float m_MinAspect = 4.0f / 3.0f;
    float m_MaxAspect = 1.6f;
    Ogre::OverlayContainer* m_Bars[4] = {nullptr, nullptr, nullptr, nullptr};
    float m_CursorWidth = 0.04f;
    float m_CursorHeight = 0.04f;
    float m_PulseClock = 0.0f;
    float m_ViewportAspect = 4.0f / 3.0f;
    float m_ViewportWidthPx = 0.0f;
    float m_ViewportHeightPx = 0.0f;

    // ---- Text side ----
    cl_ListenerList<ITextFormatListener> m_TextFormatListeners;
    // Texts hang in one transparent full-screen container, so they draw above the custom
    // overlays of the same overlay.
    Ogre::OverlayContainer* m_TextLayer = nullptr;
    Ogre::OverlayElement* m_MouseOverText = nullptr;
    Ogre::OverlayElement* m_HintText = nullptr;
    std::string m_MouseOverCaption;
    float m_FontSize = 0.0375f;
    float m_SpacingOffset = -0.002f;
    float m_TextBoxWidth = 0.3f * 0.0375f * 60.0f;
    bool m_SubtitlesEnabled = true;
    std::map<std::string, st_OnscreenTextOwner> m_TextOwners;
};
