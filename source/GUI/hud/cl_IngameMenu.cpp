/*
 * Runs the in-game HUD: mouse pointer, pillarbox bars, hot-spot markers and custom overlays, plus
 * the inventory, party and dialogue panels it owns. Init builds the overlays first and hangs every
 * element on them, and DeInit takes the elements off again before it destroys the overlays. Update
 * drives each frame: it follows the window size, refreshes markers and cursor, then passes the
 * time on to the three panels. Layout flows from the viewport size through m_Pillarbox to
 * ArrangePanels, so bars, panels and texts share the same insets. All positions are fractions of
 * the screen, from 0 to 1.
 */
#include "GUI/hud/cl_IngameMenu.h"
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgrePanelOverlayElement.h>
#include "GUI/IDialogChoicePanel.h"
#include "GUI/IMinigameInput.h"
#include "GUI/ViewportSize.h"
#include "GUI/hud/HudElements.h"
#include "GUI/hud/CursorRules.h"
#include "GUI/hud/cl_DialogGui.h"
#include "GUI/hud/cl_InventoryGui.h"
#include "GUI/hud/cl_PartyGui.h"
#include "assets/IGameComponentsHub.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_ItemAsset.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/cl_Config.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

// Holding this key shows the hot-spots: KeyPressed and KeyReleased both compare against it.
const int kKeySpace = 57;
// The bottom five lines of a 768-line screen open the inventory bar.
const float kInventoryBarEdge = 763.0f / 768.0f;

// Null until OGRE's overlay manager exists; Init tests for that before it builds anything.
Ogre::OverlayManager* Overlays()
{
    return Ogre::OverlayManager::getSingletonPtr();
}

// Takes over an overlay that already has this name, because OGRE throws when one is created twice.
// The overlay comes back shown, and a higher zOrder draws on top.
Ogre::Overlay* CreateOverlay(const std::string& name, unsigned short zOrder)
{
    Ogre::OverlayManager* om = Overlays();
    Ogre::Overlay* overlay = om->getByName(name);
    if (!overlay)
        overlay = om->create(name);
    overlay->setZOrder(zOrder);
    overlay->show();
    return overlay;
}

IGameComponentsHub* Hub()
{
    return cl_Seam<IGameComponentsHub>::Get();
}

} // namespace

// The three panels exist from construction on, so calls such as Show or Reset can reach them
// before Init has given them overlays.
cl_IngameMenu::cl_IngameMenu()
    : m_InventoryGui(new cl_InventoryGui), m_PartyGui(new cl_PartyGui), m_DialogGui(new cl_DialogGui(this))
{
}

// Does nothing if Init never succeeded or DeInit has already run.
cl_IngameMenu::~cl_IngameMenu()
{
    DeInit();
}

// ---- Lifecycle ----

void cl_IngameMenu::Init()
{
    // A second call changes nothing. Without an overlay manager the flag stays false, so a later
    // call can still succeed.
    if (m_Initialised || !Overlays())
        return;
    m_InventoryBarEnabled = true;
    // Must come before the cursor is sized, since its height is derived from the aspect ratio.
    RefreshViewportAspect();

    // Back to front the order is 600 background, 601 foreground, 630 bars, 648 hot-spots, 649
    // pointer tag, 650 pointer. The bars thus cover the panels, while markers and pointer stay
    // above the bars.
    m_OverlayFg = CreateOverlay("_ingamemenu", 601);
    m_OverlayBg = CreateOverlay("_ingamemenu_bg", 600);
    m_OverlayBars = CreateOverlay("_ol_pillarbox", 630);
    CreateBars();
    m_OverlayMouse = CreateOverlay("_ol_mouse", 650);
    m_OverlayMouseTag = CreateOverlay("_ol_mousetag", 649);
    m_OverlayHotspots = CreateOverlay("_ol_hotspots", 648);

    // The inventory needs both overlays, because a hovered icon moves from the background panel to
    // the foreground one.
    m_InventoryGui->Init(m_OverlayBg, m_OverlayFg);
    m_PartyGui->Init(m_OverlayBg);
    m_DialogGui->Init(m_OverlayFg);

    CreateTextElements();

    m_CursorWidth = 0.04f;
    // Width and height are fractions of different lengths, so the aspect ratio makes the pointer
    // square in pixels. At 1024 by 768 the width is 0.04 * 1024 = 41 pixels and the height 0.04 *
    // 1.333 * 768 = 41 pixels.
    m_CursorHeight = 0.04f * m_ViewportAspect;
    m_MousePointer = CreateHudPanel("_mousepointer");
    m_MousePointer->setPosition(0, 0);
    m_MousePointer->setDimensions(m_CursorWidth, m_CursorHeight);
    SetHudPanelMaterial(m_MousePointer, "gui/mp_none");
    m_OverlayMouse->add2D(m_MousePointer);
    m_MousePointer->show();

    m_MouseTag = CreateHudPanel("_mousetag");
    m_MouseTag->setPosition(0, 0);
    m_MouseTag->setDimensions(m_CursorWidth, m_CursorHeight);
    SetHudPanelMaterial(m_MouseTag, "BaseWhiteNoLighting");
    m_OverlayMouseTag->add2D(m_MouseTag);
    m_MouseTag->show();

    m_Initialised = true;
    // CreateOverlay has shown every overlay, so a HUD that was hidden before Init must be hidden
    // again here.
    if (!m_Visible) {
        m_OverlayFg->hide();
        m_OverlayBg->hide();
    }
    // Sets the allowed range of aspect ratios, which Update reuses later. The call also places the
    // three panels, so it has to follow their Init.
    SetPillarboxByAspectRatio(4.0f / 3.0f, 1.6f);
    // The box grows with the font: a font size of 0.04 gives 0.3 * 0.04 * 60 = 0.72 of the screen
    // width. SetFontSize uses the same formula, so change both together.
    m_TextBoxWidth = 0.3f * m_FontSize * 60.0f;
    // Registered last, so that a notification finds the pointer and its tag already built.
    if (IGameComponentsHub* hub = Hub())
        hub->AddListener(this);
}

void cl_IngameMenu::DeInit()
{
    if (!m_Initialised)
        return;
    // Unregistered first, so that no notification arrives while the elements are being taken down.
    if (IGameComponentsHub* hub = Hub())
        hub->RemoveListener(this);
    // The panels were given the overlays in Init and must let go of them before those are
    // destroyed below.
    m_DialogGui->DeInit();
    m_PartyGui->DeInit();
    m_InventoryGui->DeInit();
    ClearHotSpots();
    // Elements from AddCustomOverlay hang directly on the foreground overlay and have no parent,
    // so they are removed from it before they are destroyed. Texts have the text layer as parent,
    // which is why this loop runs before DestroyTextElements.
    for (auto& named : m_NamedElements) {
        Ogre::OverlayElement* element = named.second;
        if (!element->getParent() && m_OverlayFg && element->isContainer())
            m_OverlayFg->remove2D(static_cast<Ogre::OverlayContainer*>(element));
        DestroyHudElement(element);
    }
    m_NamedElements.clear();
    DestroyTextElements();
    // The loop variable is a reference, so the array itself is cleared. SetPillarboxByAspectRatio
    // takes a null first bar to mean that there are no bars to lay out.
    for (Ogre::OverlayContainer*& bar : m_Bars) {
        m_OverlayBars->remove2D(bar);
        Ogre::OverlayElement* element = bar;
        DestroyHudElement(element);
        bar = nullptr;
    }
    m_OverlayMouse->remove2D(m_MousePointer);
    m_OverlayMouseTag->remove2D(m_MouseTag);
    Ogre::OverlayElement* pointer = m_MousePointer;
    Ogre::OverlayElement* tag = m_MouseTag;
    DestroyHudElement(pointer);
    DestroyHudElement(tag);
    // The mouse handlers and SetMousePointerTag test these pointers, so they stay callable after
    // DeInit.
    m_MousePointer = m_MouseTag = nullptr;
    // Only the HUD's own overlays: the scenes' curtains and the menus destroy theirs.
    for (Ogre::Overlay* overlay : {m_OverlayFg, m_OverlayBg, m_OverlayBars, m_OverlayHotspots, m_OverlayMouse,
                                   m_OverlayMouseTag})
        Overlays()->destroy(overlay);
    m_OverlayFg = m_OverlayBg = m_OverlayBars = m_OverlayHotspots = m_OverlayMouse = m_OverlayMouseTag = nullptr;
    m_Initialised = false;
}

// The flag is kept before Init too, so the HUD comes up as the game state left it.
void cl_IngameMenu::Show()
{
    // Done on every call, even when the HUD is already visible, because Reset switches the party
    // panel off without touching m_Visible.
    m_PartyGui->SetActive(true);
    m_Visible = true;
    if (m_Initialised) {
        m_OverlayFg->show();
        m_OverlayBg->show();
    }
}

// Hides only the background and foreground overlays; the pointer, hot-spots and bars lie on
// overlays of their own and stay.
void cl_IngameMenu::Hide()
{
    if (!m_Visible)
        return;
    m_Visible = false;
    if (m_Initialised) {
        m_OverlayFg->hide();
        m_OverlayBg->hide();
    }
}

// Returns the HUD to a neutral state without destroying its overlays. Custom overlays other than
// the hint's fade stay, and so does the visibility set by Show and Hide.
void cl_IngameMenu::Reset()
{
    m_InventoryBarEnabled = true;
    m_InventoryGui->SetActive(false);
    m_PartyGui->SetActive(false);
    m_DialogGui->SetActive(false);
    RemoveSpokenTexts();
    if (m_MouseTag)
        m_MouseTag->hide();
    SetMouseOverText("");
    if (m_MousePointer)
        m_MousePointer->show();
    m_HotspotsShown = false;
    ClearHotSpots();
    // Clearing the flag is enough: the next ChangeMouseCursor sees it and shows the pointer
    // overlays.
    m_MouseHidden = false;
    RemoveHotspotHint();
    RemoveGameHint();
}

void cl_IngameMenu::Update(float dt)
{
    // Runs on even without markers; KeyPressed sets it back to zero so that the pulse starts from
    // its beginning.
    m_PulseClock += dt;
    // The window's size is known only once a frame has drawn, and may change with the
    // video mode: bars and cursor follow it.
    if (m_Initialised && RefreshViewportAspect()) {
        m_CursorHeight = 0.04f * m_ViewportAspect;
        m_MousePointer->setDimensions(m_CursorWidth, m_CursorHeight);
        m_MouseTag->setDimensions(m_CursorWidth, m_CursorHeight);
        // Repeats the layout with the limits of the last call, which also moves the panels to the
        // new insets.
        SetPillarboxByAspectRatio(m_MinAspect, m_MaxAspect);
    }
    // Repeated each frame, so markers follow moving targets and come and go with them while the
    // key is held.
    if (m_HotspotsShown)
        UpdateHotSpots();
    UpdateMouseCursor();
    m_InventoryGui->Update(dt);
    m_PartyGui->Update(dt);
    m_DialogGui->Update(dt);
}

// Returns true only when a size could be read and differs from the last one, so Update redoes the
// layout only on a change. On false the previous size and aspect stay in force. Going from 1024 by
// 768 to 1280 by 720 gives true once, with an aspect of 1.778.
bool cl_IngameMenu::RefreshViewportAspect()
{
    float w = 0.0f, h = 0.0f;
    if (!CurrentViewportSize(w, h) || (w == m_ViewportWidthPx && h == m_ViewportHeightPx))
        return false;
    m_ViewportWidthPx = w;
    m_ViewportHeightPx = h;
    m_ViewportAspect = w / h;
    return true;
}

// ---- Cursor ----

void cl_IngameMenu::SetExit(bool on)
{
    // Like the four setters below, this picks the pointer again at once instead of waiting for the
    // next Update.
    m_Exit = on;
    UpdateMouseCursor();
}

void cl_IngameMenu::SetBusy(bool on)
{
    m_Busy = on;
    UpdateMouseCursor();
}

void cl_IngameMenu::SetUse(bool on)
{
    m_Use = on;
    UpdateMouseCursor();
}

void cl_IngameMenu::SetTake(bool on)
{
    m_Take = on;
    UpdateMouseCursor();
}

void cl_IngameMenu::SetSelected(bool on)
{
    m_Selected = on;
    UpdateMouseCursor();
}

// Collects everything the choice of pointer depends on into one snapshot, so that the choice
// itself needs no access to the game.
void cl_IngameMenu::GatherCursorInputs(st_CursorInputs& in) const
{
    in.exit = m_Exit;
    in.busy = m_Busy;
    in.use = m_Use;
    in.take = m_Take;
    in.selected = m_Selected;
    IGameComponentsHub* hub = Hub();
    // Without a hub the remaining inputs keep the defaults of the struct.
    if (!hub)
        return;
    in.dialogActive = hub->IsDialogActive();
    if (in.dialogActive)
        if (IDialogChoicePanel* panel = cl_Seam<IDialogChoicePanel>::Get())
            in.dialogSelectedIndex = panel->GetSelectedIndex();
    in.mayInteract = hub->MayInteract();
    cl_ItemAsset* over = hub->GetMouseOverItem();
    cl_ItemAsset* hand = hub->GetHandItem();
    in.hasMouseOverItem = over != nullptr;
    in.hasHandItem = hand != nullptr;
    // The item under the mouse decides whether it accepts the item in hand, so both must be
    // present and the former must have logic.
    if (over) {
        in.mouseOverInteractionMode = over->GetInteractionMode();
        if (hand && over->GetLogic())
            in.handItemAccepted = over->GetLogic()->CanInteractWith(hand);
    }
}

void cl_IngameMenu::UpdateMouseCursor()
{
    st_CursorInputs in;
    GatherCursorInputs(in);
    ChangeMouseCursor(ChooseCursorMaterial(in));
}

void cl_IngameMenu::ChangeMouseCursor(const std::string& material)
{
    // Every frame asks again; the panel changes only when the look does.
    if (material != m_CursorMaterial) {
        m_CursorMaterial = material;
        SetHudPanelMaterial(m_MousePointer, material);
    }
    // A pointer hidden by HideMouse therefore stays hidden through the frame updates until
    // ShowMouse or Reset.
    if (!m_MouseHidden)
        ShowMouse();
}

// Shows the overlays only: a tag panel hidden by SetMousePointerTag stays hidden.
void cl_IngameMenu::ShowMouse()
{
    m_MouseHidden = false;
    if (m_OverlayMouse) {
        m_OverlayMouse->show();
        m_OverlayMouseTag->show();
    }
}

void cl_IngameMenu::HideMouse()
{
    m_MouseHidden = true;
    if (m_OverlayMouse) {
        m_OverlayMouse->hide();
        m_OverlayMouseTag->hide();
    }
}

// An empty name hides the tag, which is how HandItemChanged clears it when nothing is held.
void cl_IngameMenu::SetMousePointerTag(const std::string& materialName)
{
    if (!m_MouseTag)
        return;
    if (materialName.empty()) {
        m_MouseTag->hide();
        return;
    }
    SetHudPanelMaterial(m_MouseTag, materialName);
    // Only panels have texture coordinates; this makes the tag show its whole texture.
    if (auto* panel = dynamic_cast<Ogre::PanelOverlayElement*>(m_MouseTag))
        panel->setUV(0, 0, 1, 1);
    m_MouseTag->show();
}

// Asks for the "mpt" icon of the item, where the inventory asks for "inv". Without an item manager
// the name is empty and the tag is hidden.
std::string cl_IngameMenu::GetMaterialName(const std::string& itemId) const
{
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    return items ? items->GetIconMaterialName(itemId, "mpt") : std::string();
}

// The argument is not needed, since GatherCursorInputs asks the hub for the current item.
void cl_IngameMenu::MouseOverItemChanged(cl_ItemAsset*)
{
    UpdateMouseCursor();
}

void cl_IngameMenu::HandItemChanged(cl_ItemAsset* item)
{
    SetMousePointerTag(item ? GetMaterialName(item->GetId()) : std::string());
}

// ---- Input ----

void cl_IngameMenu::KeyPressed(int keyCode)
{
    // Repeated key events while the markers are up are ignored; otherwise each would restart the
    // pulse and rebuild the markers.
    if (keyCode != kKeySpace || m_HotspotsShown)
        return;
    // When markers are not allowed, a hint takes their place. The game hint is shown in both
    // cases.
    if (CanShowHotspots()) {
        m_HotspotsShown = true;
        m_PulseClock = 0.0f;
        GetHotSpots();
    } else {
        ShowHotspotHint();
    }
    ShowGameHint();
}

void cl_IngameMenu::KeyReleased(int keyCode)
{
    if (keyCode != kKeySpace)
        return;
    // The flag tells which of the two things KeyPressed put up, so only that one is taken down.
    if (m_HotspotsShown) {
        m_HotspotsShown = false;
        m_PulseClock = 0.0f;
        ClearHotSpots();
        RemoveGameHint();
    } else {
        RemoveHotspotHint();
        RemoveGameHint();
    }
}

// Opens the inventory at the bottom edge and closes it only once the mouse is clearly above the
// bar. With a font size of 0.04 and a bar height of 0.125 it opens from y = 0.9935 and closes
// below 0.835; in between it stays as it was, so it does not flicker. An active dialogue keeps it
// closed.
void cl_IngameMenu::MouseMoved(float x, float y)
{
    if (m_DialogGui->IsActive()) {
        m_InventoryGui->SetActive(false);
        m_DialogGui->MouseMoved(x, y);
    } else if (y >= kInventoryBarEdge) {
        m_InventoryGui->SetActive(m_InventoryBarEnabled);
    } else if (y < 1.0f - m_FontSize - m_InventoryGui->GetCurrentHeight()) {
        m_InventoryGui->SetActive(false);
    }
    if (m_MousePointer) {
        m_MousePointer->setPosition(x, y);
        // The small offset puts the tag to the lower right of the pointer's corner.
        m_MouseTag->setPosition(x + 0.01f, y + 0.01f);
    }
}

// Shrinks the pointer to nine tenths as click feedback, from 0.04 to 0.036 in width. The upper
// left corner stays in place, so the pointed position does not shift.
void cl_IngameMenu::MousePressed(float, float)
{
    if (m_MousePointer)
        m_MousePointer->setDimensions(0.9f * m_CursorWidth, 0.9f * m_CursorHeight);
}

void cl_IngameMenu::MouseReleased(float, float)
{
    if (m_MousePointer)
        m_MousePointer->setDimensions(m_CursorWidth, m_CursorHeight);
}

// The party panel wins where both could answer. The inventory's Pick also updates its hovered
// icon, and that step is skipped when the party panel has a hit.
std::string cl_IngameMenu::Pick(float x, float y)
{
    std::string id = m_PartyGui->Pick(x, y);
    if (id.empty())
        id = m_InventoryGui->Pick(x, y);
    return id;
}

// ---- Layout ----

void cl_IngameMenu::CreateBars()
{
    // The order left, right, top, bottom is relied on by SetPillarboxByAspectRatio, which treats
    // the first two as the sides.
    static const char* const kNames[4] = {"_leftpillarbox", "_rightpillarbox", "_toppillarbox", "_bottompillarbox"};
    for (int i = 0; i < 4; ++i) {
        m_Bars[i] = CreateHudPanel(kNames[i]);
        SetHudPanelMaterial(m_Bars[i], "gui/pillarbox");
        m_Bars[i]->setColour(Ogre::ColourValue::Black);
        m_Bars[i]->hide();
        m_OverlayBars->add2D(m_Bars[i]);
    }
}

void cl_IngameMenu::SetPillarboxByAspectRatio(float minAspect, float maxAspect)
{
    // Kept so that Update can repeat the layout after a change of window size.
    m_MinAspect = minAspect;
    m_MaxAspect = maxAspect;
    RefreshViewportAspect();
    m_Pillarbox = ComputePillarbox(m_ViewportAspect, minAspect, maxAspect);
    // Before Init there are no bars, but the insets are computed all the same, and the panels are
    // placed by them.
    if (m_Bars[0]) {
        const st_PillarboxBars bars = LayoutPillarboxBars(m_Pillarbox, m_ViewportWidthPx, m_ViewportHeightPx);
        const st_HudRect* rects[4] = {&bars.left, &bars.right, &bars.top, &bars.bottom};
        for (int i = 0; i < 4; ++i) {
            const bool shown = i < 2 ? bars.sidesShown : bars.topBottomShown;
            m_Bars[i]->setPosition(rects[i]->left, rects[i]->top);
            m_Bars[i]->setDimensions(rects[i]->width, rects[i]->height);
            if (shown)
                m_Bars[i]->show();
            else
                m_Bars[i]->hide();
        }
    }
    ArrangePanels();
}

// Keeps the panels inside the bars. With a pillar width of 0.1, no letterbox and a font size of
// 0.04, the inventory is 0.8 wide and spans y = 0.835 to 0.96. The strip below it, one font
// height, is where SetMouseOverText puts its line.
void cl_IngameMenu::ArrangePanels()
{
    const float p = m_Pillarbox.pillarWidth, l = m_Pillarbox.letterboxHeight;
    m_InventoryGui->SetDimensions(1.0f - 2.0f * p, 0.125f);
    m_InventoryGui->SetPosition(p, 0.875f - m_FontSize - l);
    // Icon rectangles are computed from the panel's size, so they must be redone after it changes.
    m_InventoryGui->ReOrder();
    m_PartyGui->SetDimensions(1.0f - 2.0f * p, 0.125f);
    m_PartyGui->SetPosition(p + 0.02f, l + 0.02f);
    // The dialogue panel grows upwards from the bottom bar.
    m_DialogGui->SetWidth(0.9f - 2.0f * p);
    // With a pillar width of 0.1 the panel runs from x = 0.15 to 0.85, leaving 0.05 on either
    // side.
    m_DialogGui->SetPosition(0.05f + p, 1.0f - l);
}

// Creates the named panel on first use. A name already in use is only moved, resized and shown,
// and keeps the material it has.
void cl_IngameMenu::AddCustomOverlay(const std::string& name, const std::string& material, float left, float top,
                                     float width, float height)
{
    if (!m_Initialised)
        return;
    Ogre::OverlayElement* element = GetNamedElement(name);
    if (!element) {
        Ogre::OverlayContainer* panel = CreateHudPanel(name);
        panel->setDimensions(width, height);
        panel->setPosition(left, top);
        SetHudPanelMaterial(panel, material);
        m_OverlayFg->add2D(panel);
        m_NamedElements[name] = panel;
        element = panel;
    } else {
        element->setPosition(left, top);
        element->setDimensions(width, height);
    }
    element->show();
}

void cl_IngameMenu::RemoveCustomOverlay(const std::string& name)
{
    // An unknown name is ignored, so hints can be removed without asking whether they were shown.
    auto it = m_NamedElements.find(name);
    if (it == m_NamedElements.end())
        return;
    Ogre::OverlayElement* element = it->second;
    m_NamedElements.erase(it);
    // An element without a parent sits directly on the overlay, which must drop it before it is
    // destroyed.
    if (!element->getParent() && element->isContainer())
        m_OverlayFg->remove2D(static_cast<Ogre::OverlayContainer*>(element));
    DestroyHudElement(element);
}

// Custom overlays and on-screen texts share this map; the texts' keys begin with "st_".
Ogre::OverlayElement* cl_IngameMenu::GetNamedElement(const std::string& name) const
{
    auto it = m_NamedElements.find(name);
    return it == m_NamedElements.end() ? nullptr : it->second;
}

// ---- Hot-spot markers ----

bool cl_IngameMenu::CanShowHotspots() const
{
    // The setting "off" forbids markers at every difficulty. An unset value counts as "default",
    // which forbids them only at difficulty 1. Another value, such as "on", allows them there too.
    std::string value;
    if (cl_Config* config = cl_Config::GetSingleton())
        value = config->GetValue("hotspots");
    if (value.empty())
        value = "default";
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    const int difficulty = scripts ? scripts->GetDifficulty() : 0;
    if (difficulty == 1 && value == "default")
        return false;
    return value != "off";
}

void cl_IngameMenu::GatherSceneHotSpots(std::vector<st_HotSpotEntry>& entries) const
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    if (cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr)
        scene->GetHotSpots(entries);
}

void cl_IngameMenu::GetHotSpots()
{
    // Starts from an empty set. The update at the end then gathers once more, adds the hot-spots
    // of a running minigame and gives the markers their size and place.
    ClearHotSpots();
    std::vector<st_HotSpotEntry> entries;
    GatherSceneHotSpots(entries);
    for (const st_HotSpotEntry& entry : entries)
        AddHotspot(entry);
    UpdateHotSpots();
}

void cl_IngameMenu::UpdateHotSpots()
{
    std::vector<st_HotSpotEntry> entries;
    GatherSceneHotSpots(entries);
    if (IMinigameInput* minigame = cl_Seam<IMinigameInput>::Get())
        if (minigame->IsGameActive())
            minigame->FillHotSpots(entries);
    const float scale = HotspotPulseScale(m_PulseClock);
    // Marks every marker as unseen, lets AddHotspot mark those still reported, then removes the
    // rest. If A and B are up and the scene now reports B and C, then A is destroyed, B is moved
    // and C is created.
    for (auto& marker : m_HotSpots)
        marker.second.seen = false;
    for (const st_HotSpotEntry& entry : entries)
        AddHotspot(entry);
    for (auto it = m_HotSpots.begin(); it != m_HotSpots.end();) {
        if (!it->second.seen) {
            DestroyMarker(it->second);
            // Erasing yields the next position, so the loop must not advance again.
            it = m_HotSpots.erase(it);
            continue;
        }
        const st_HotSpot& marker = it->second;
        const st_HudRect rect =
            PlaceHotspotMarker(marker.position.x, marker.position.y, marker.width, marker.height, scale);
        marker.element->setDimensions(rect.width, rect.height);
        marker.element->setPosition(rect.left, rect.top);
        ++it;
    }
}

// Finds or creates the marker for this id and refreshes its position and look. It does not place
// the element; UpdateHotSpots does that with the current pulse.
void cl_IngameMenu::AddHotspot(const st_HotSpotEntry& entry)
{
    if (!m_Initialised)
        return;
    auto it = m_HotSpots.find(entry.id);
    if (it == m_HotSpots.end()) {
        st_HotSpot marker;
        marker.id = entry.id;
        marker.element = CreateHudPanel("_olc_hotspot_" + entry.id);
        marker.width = 0.04f;
        marker.height = 0.04f * m_ViewportAspect;
        m_OverlayHotspots->add2D(marker.element);
        marker.element->show();
        it = m_HotSpots.emplace(entry.id, marker).first;
    }
    st_HotSpot& marker = it->second;
    marker.seen = true;
    marker.position = entry.position;
    // The look follows the interaction mode, which may change while the marker is up. The
    // comparison avoids setting the same material every frame.
    const std::string material = "gui/hs_" + entry.interactionMode;
    if (marker.element->getMaterialName() != material)
        SetHudPanelMaterial(marker.element, material);
}

// Frees only the element. The map entry is left to the caller, which erases it or clears the map.
void cl_IngameMenu::DestroyMarker(st_HotSpot& marker)
{
    if (m_OverlayHotspots && marker.element)
        m_OverlayHotspots->remove2D(marker.element);
    Ogre::OverlayElement* element = marker.element;
    DestroyHudElement(element);
    marker.element = nullptr;
}

void cl_IngameMenu::ClearHotSpots()
{
    for (auto& marker : m_HotSpots)
        DestroyMarker(marker.second);
    m_HotSpots.clear();
}
