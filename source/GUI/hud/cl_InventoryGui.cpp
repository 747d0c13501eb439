/*
 * Shows the carried items as a row of icons that grow and fade in a bar. The hub's notifications
 * change m_Items, Update steps each icon's fade and scale, and ReOrder turns these values into
 * rectangles. Two panels of equal place and size hold the icons: the background one normally, the
 * foreground one for the hovered icon. An icon whose shared material is found gets its own copy,
 * so its transparency can change alone. Init must run before icons can exist, and DeInit undoes
 * it.
 */
#include "GUI/hud/cl_InventoryGui.h"
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/ViewportSize.h"
#include "GUI/hud/HudElements.h"
#include "GUI/hud/PanelLayout.h"
#include "assets/IGameComponentsHub.h"
#include "assets/cl_ItemAsset.h"
#include "common/Logger.h"
#include "graphics/items/cl_ItemManager.h"

namespace {

IGameComponentsHub* Hub()
{
    return cl_Seam<IGameComponentsHub>::Get();
}

// Falls back to 4:3 while the size is unknown, and never divides by a zero height.
float ViewportAspect()
{
    float w = 0.0f, h = 0.0f;
    return CurrentViewportSize(w, h) && h > 0.0f ? w / h : 4.0f / 3.0f;
}

// An element has one parent at a time, so it leaves the old panel before it joins the new one.
// With a null argument nothing moves.
void MoveIcon(Ogre::OverlayElement* icon, Ogre::OverlayContainer* from, Ogre::OverlayContainer* to)
{
    if (!icon || !from || !to)
        return;
    from->removeChild(icon->getName());
    to->addChild(icon);
}

} // namespace

cl_InventoryGui::~cl_InventoryGui()
{
    DeInit();
}

void cl_InventoryGui::Init(Ogre::Overlay* background, Ogre::Overlay* foreground)
{
    // The background panel doubles as the sign that Init has run, so a second call does nothing.
    if (m_Background || !background || !foreground || !Ogre::OverlayManager::getSingletonPtr())
        return;
    m_BackgroundOverlay = background;
    m_ForegroundOverlay = foreground;
    if (IGameComponentsHub* hub = Hub()) {
        hub->AddInventoryListener(this);
        hub->AddListener(this);
    }
    m_Background = CreateHudPanel("_inventory_bg");
    m_Foreground = CreateHudPanel("_inventory_fg");
    // Size and position set before Init were stored in the members and take effect here.
    for (Ogre::OverlayContainer* panel : {m_Background, m_Foreground}) {
        panel->setDimensions(m_Width, m_Height);
        panel->setPosition(m_Left, m_Top);
        panel->show();
    }
    background->add2D(m_Background);
    foreground->add2D(m_Foreground);
    // Picks up items that were already carried before this panel listened for changes.
    Rebuild();
}

void cl_InventoryGui::DeInit()
{
    if (!m_Background)
        return;
    // The icons are children of the panels and must go before them.
    Clear();
    if (IGameComponentsHub* hub = Hub()) {
        hub->RemoveListener(this);
        hub->RemoveInventoryListener(this);
    }
    // The overlays belong to the caller: the panels are taken off them, but the overlays are not
    // destroyed.
    m_BackgroundOverlay->remove2D(m_Background);
    m_ForegroundOverlay->remove2D(m_Foreground);
    Ogre::OverlayElement* bg = m_Background;
    Ogre::OverlayElement* fg = m_Foreground;
    DestroyHudElement(bg);
    DestroyHudElement(fg);
    m_Background = m_Foreground = nullptr;
    m_BackgroundOverlay = m_ForegroundOverlay = nullptr;
    m_Active = false;
}

// Both panels are kept identical, so an icon can change panels without its relative position
// changing on screen.
void cl_InventoryGui::SetDimensions(float width, float height)
{
    m_Width = width;
    m_Height = height;
    for (Ogre::OverlayContainer* panel : {m_Background, m_Foreground})
        if (panel)
            panel->setDimensions(width, height);
}

void cl_InventoryGui::SetPosition(float x, float y)
{
    m_Left = x;
    m_Top = y;
    for (Ogre::OverlayContainer* panel : {m_Background, m_Foreground})
        if (panel)
            panel->setPosition(x, y);
}

// Before Init the stored height stands in, so the HUD's mouse test still has a value.
float cl_InventoryGui::GetCurrentHeight() const
{
    return m_Background ? m_Background->getHeight() : m_Height;
}

void cl_InventoryGui::SetActive(bool active)
{
    // The HUD calls this on many mouse moves; only a real change goes further.
    if (active == m_Active)
        return;
    if (active) {
        // An empty bar stays closed.
        if (m_Items.empty())
            return;
        // Opening just sets the flag. The icons change size over the next Update calls, which pass
        // the flag to StepInventoryIconScale.
        m_Active = true;
        ReOrder();
    } else {
        m_Active = false;
    }
}

// ---- Icons ----

void cl_InventoryGui::Rebuild()
{
    // Makes all icons anew from the hub's list, fully opaque and without the arrival effect.
    Clear();
    std::list<std::string> ids;
    if (IGameComponentsHub* hub = Hub())
        hub->GetInventoryItems(ids);
    for (const std::string& id : ids) {
        AddItem(id);
        SetAlphaOfItem(id, 1.0f);
    }
}

void cl_InventoryGui::AddItem(const std::string& id)
{
    if (!m_Background)
        return;
    st_InventoryItem item;
    item.id = id;
    // The serial keeps names unique even when the same id is added twice or replaced: "_inv_7_key"
    // is followed by "_inv_8_key". The same name serves the icon's own material.
    const std::string name = "_inv_" + std::to_string(++m_IconSerial) + "_" + id;
    Ogre::OverlayContainer* icon = CreateHudPanel(name);
    icon->setPosition(0, 0);
    // The icon has no size until ReOrder places it.
    icon->setDimensions(0, 0);
    const std::string shared = GetMaterialName(id);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr base = shared.empty() ? Ogre::MaterialPtr() : materials.getByName(shared, Ogre::RGN_AUTODETECT);
    if (base) {
        if (Ogre::MaterialPtr old = materials.getByName(name, base->getGroup()))
            materials.remove(old);
        // SetAlphaOfItem changes the material itself, so on a shared one it would fade everything
        // else that uses it.
        base->clone(name);
        item.material = name;
        SetHudPanelMaterial(icon, name);
    } else {
        // Without a base material there is no copy. item.material stays empty, and SetAlphaOfItem
        // then leaves this icon alone.
        SetHudPanelMaterial(icon, shared);
    }
    icon->show();
    m_Background->addChild(icon);
    item.element = icon;
    m_Items.push_back(item);
}

void cl_InventoryGui::DestroyIcon(st_InventoryItem& item)
{
    DestroyHudElement(item.element);
    // Only the icon's own copy is removed from the material manager, and only after the element
    // using it is gone; the shared material stays.
    if (!item.material.empty()) {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (Ogre::MaterialPtr own = materials.getByName(item.material, Ogre::RGN_AUTODETECT))
            materials.remove(own);
        item.material.clear();
    }
}

// Removes the first icon with this id only, so a second one of the same id stays.
void cl_InventoryGui::RemoveItem(const std::string& id)
{
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
        if (it->id == id) {
            DestroyIcon(*it);
            m_Items.erase(it);
            return;
        }
}

void cl_InventoryGui::Clear()
{
    for (st_InventoryItem& item : m_Items)
        DestroyIcon(item);
    m_Items.clear();
}

// Gives the first match, or null when no icon has this id.
cl_InventoryGui::st_InventoryItem* cl_InventoryGui::GetItemById(const std::string& id)
{
    for (st_InventoryItem& item : m_Items)
        if (item.id == id)
            return &item;
    return nullptr;
}

std::string cl_InventoryGui::GetMaterialName(const std::string& id) const
{
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    // Without an item manager the name is built directly: "key" becomes "inv_key".
    return items ? items->GetIconMaterialName(id, "inv") : "inv_" + id;
}

void cl_InventoryGui::SetAlphaOfItem(const std::string& id, float alpha)
{
    st_InventoryItem* item = GetItemById(id);
    if (!item || item->material.empty())
        return;
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(item->material, Ogre::RGN_AUTODETECT);
    if (!material)
        return;
    // OGRE picks the best technique when the material is loaded, so this has to come first.
    material->load();
    Ogre::Technique* technique = material->getBestTechnique();
    if (!technique || technique->getNumPasses() == 0 || technique->getPass(0)->getNumTextureUnitStates() == 0)
        return;
    // Multiplies the texture's alpha by the given value: at 0.5 a texel of alpha 0.8 is drawn at
    // 0.4, and transparent parts stay transparent.
    technique->getPass(0)->getTextureUnitState(0)->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL,
                                                                     Ogre::LBS_TEXTURE, alpha);
}

// Lays out every icon again, since each place depends on the number of icons and on its index. The
// rectangles are relative to the panel.
void cl_InventoryGui::ReOrder()
{
    if (!m_Background)
        return;
    const float aspect = ViewportAspect();
    const int count = static_cast<int>(m_Items.size());
    int index = 0;
    for (st_InventoryItem& item : m_Items) {
        const st_HudRect rect = InventoryIconRect(m_Background->getWidth(), m_Background->getHeight(), aspect, count,
                                                  index++, item.scale, item.fadeTimer);
        item.element->setPosition(rect.left, rect.top);
        item.element->setDimensions(rect.width, rect.height);
    }
}

// ---- Animation and picking ----

void cl_InventoryGui::Update(float dt)
{
    bool changed = false;
    for (st_InventoryItem& item : m_Items) {
        if (item.fadeTimer > 0.0f) {
            // With 0.05 left and a step of 0.1 the timer would fall to -0.05, so it is set to
            // exactly zero and the icon ends opaque.
            item.fadeTimer -= dt;
            float alpha;
            if (item.fadeTimer <= 0.0f) {
                item.fadeTimer = 0.0f;
                alpha = 1.0f;
                // An item that arrived while the bar was closed was shown only for its arrival and
                // now disappears.
                if (!m_Active)
                    item.scale = 0.0f;
            } else {
                alpha = InventoryArrivalAlpha(item.fadeTimer, m_Active);
            }
            // The hand item's icon stays half transparent.
            SetAlphaOfItem(item.id, item.inHand ? 0.5f : alpha);
            changed = true;
        }
        // The step depends on whether the bar is open, the icon is hovered and its arrival is
        // still running.
        const float scale =
            StepInventoryIconScale(item.scale, m_Active, item.hovered, item.fadeTimer > 0.0f, dt);
        if (scale != item.scale) {
            item.scale = scale;
            changed = true;
        }
    }
    // The layout is redone only when some icon changed, so an idle bar costs little.
    if (changed)
        ReOrder();
}

void cl_InventoryGui::SetHovered(st_InventoryItem& item, bool hovered)
{
    // MoveIcon needs to know which panel holds the icon, and this flag is the record of it. Moving
    // without a change would take the icon from a panel it is not in.
    if (item.hovered == hovered)
        return;
    item.hovered = hovered;
    if (hovered)
        MoveIcon(item.element, m_Background, m_Foreground);
    else
        MoveIcon(item.element, m_Foreground, m_Background);
}

std::string cl_InventoryGui::Pick(float x, float y)
{
    // A closed bar picks nothing and leaves the hover flags as they are.
    if (!m_Active || !m_Background)
        return std::string();
    const float left = m_Background->getLeft(), top = m_Background->getTop();
    // With the bar ending at 0.96, a mouse at 0.99 is treated as being at 0.94 and can still hit
    // an icon.
    const float bottom = top + m_Background->getHeight();
    // The strip under the bar counts as the bar.
    if (y > bottom)
        y = bottom - 0.02f;
    std::string result;
    bool moved = false;
    for (st_InventoryItem& item : m_Items) {
        // Icon positions are relative to the panel, so its corner is added to compare them with
        // the mouse.
        const st_HudRect rect{left + item.element->getLeft(), top + item.element->getTop(), item.element->getWidth(),
                              item.element->getHeight()};
        // The first icon hit wins, and the item in hand cannot be picked. The loop goes on after a
        // hit, because the icons behind it must still lose their hover.
        const bool hit = result.empty() && !item.inHand && RectContains(rect, x, y);
        if (hit)
            result = item.id;
        if (hit != item.hovered) {
            SetHovered(item, hit);
            moved = true;
        }
    }
    if (moved)
        ReOrder();
    return result;
}

// ---- Notifications ----

void cl_InventoryGui::StartArrival(st_InventoryItem& item)
{
    // The icon starts at full scale but invisible, and Update fades it in as the timer runs down.
    // The full scale lets a new item appear even while the bar is closed.
    item.fadeTimer = kInventoryArrivalTime;
    item.scale = 1.0f;
    SetAlphaOfItem(item.id, 0.0f);
    ReOrder();
}

void cl_InventoryGui::InventoryItemAdded(const std::string& itemId, bool currentCharacter)
{
    // The bar shows the current character's items only.
    if (!currentCharacter)
        return;
    // An item that already has an icon gets no second one; only its arrival effect starts again.
    if (!GetItemById(itemId))
        AddItem(itemId);
    if (st_InventoryItem* item = GetItemById(itemId))
        StartArrival(*item);
}

void cl_InventoryGui::InventoryItemRemoved(const std::string& itemId, bool currentCharacter)
{
    if (!currentCharacter)
        return;
    RemoveItem(itemId);
    // Closes the gap that the removed icon leaves.
    ReOrder();
}

// Replaces the icon so that its material is looked up again. The new icon goes to the end of the
// row and arrives like a new item; an id without an icon is ignored.
void cl_InventoryGui::InventoryItemChanged(const std::string& itemId)
{
    if (!GetItemById(itemId))
        return;
    RemoveItem(itemId);
    AddItem(itemId);
    // The new icon is the last one with that id.
    st_InventoryItem* fresh = nullptr;
    // GetItemById would return the first match, which may be an older icon with the same id.
    for (st_InventoryItem& item : m_Items)
        if (item.id == itemId)
            fresh = &item;
    if (fresh)
        StartArrival(*fresh);
}

void cl_InventoryGui::InventoryChanged()
{
    Rebuild();
    ReOrder();
}

void cl_InventoryGui::HandItemChanged(cl_ItemAsset* item)
{
    // An empty id stands for an empty hand, so the loop below puts back whatever was held.
    const std::string held = item ? item->GetId() : std::string();
    // Only one item is in hand: one taken up in place of another puts that one back.
    for (st_InventoryItem& icon : m_Items)
        if (icon.inHand && icon.id != held) {
            icon.inHand = false;
            SetAlphaOfItem(icon.id, 1.0f);
        }
    if (!item)
        return;
    // The flag keeps the icon out of Pick and makes Update hold it at half transparency through an
    // arrival.
    if (st_InventoryItem* icon = GetItemById(held))
        icon->inHand = true;
    SetAlphaOfItem(held, 0.5f);
}
