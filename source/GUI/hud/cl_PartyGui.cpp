/*
 * Keeps a portrait panel for each party member inside one container panel on the HUD overlay. The
 * hub's notifications change the member list or the current character and end in ReOrder, which
 * places the portraits, picks their materials and decides whether the container shows. Pick tests
 * a point against the rectangles that ReOrder wrote last and calls ReOrder again when the
 * selection moves. Init must have created the container before members can be added; DeInit
 * destroys the portraits first and the container last.
 */
#include "GUI/hud/cl_PartyGui.h"
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/ViewportSize.h"
#include "GUI/hud/HudElements.h"
#include "GUI/hud/PanelLayout.h"
#include "assets/IGameComponentsHub.h"
#include "assets/cl_GameState.h"
#include "common/Logger.h"

namespace {

const char* const kPortraitGroup = "GAMEDATA";

IGameComponentsHub* Hub()
{
    return cl_Seam<IGameComponentsHub>::Get();
}

float ViewportAspect()
{
    float w = 0.0f, h = 0.0f;
    // An unknown viewport size or a zero height falls back to 4:3, which also keeps the division
    // valid.
    return CurrentViewportSize(w, h) && h > 0.0f ? w / h : 4.0f / 3.0f;
}

} // namespace

cl_PartyGui::~cl_PartyGui()
{
    DeInit();
}

void cl_PartyGui::Init(Ogre::Overlay* overlay)
{
    // A second Init does nothing while a container exists, so the listeners are not added twice.
    if (m_Container || !overlay || !Ogre::OverlayManager::getSingletonPtr())
        return;
    m_Overlay = overlay;
    if (IGameComponentsHub* hub = Hub()) {
        hub->AddListener(this);
        hub->AddPartyListener(this);
    }
    m_Container = CreateHudPanel("_party_container");
    m_Container->setDimensions(m_Width, m_Height);
    m_Container->setPosition(m_Left, m_Top);
    m_Container->show();
    overlay->add2D(m_Container);
    // The flag outlives DeInit, so a new container has to take over its state here.
    if (!m_Active)
        m_Container->hide();
    Rebuild();
}

void cl_PartyGui::DeInit()
{
    if (!m_Container)
        return;
    // The portraits are children of the container and must go while it still exists.
    Clear();
    if (IGameComponentsHub* hub = Hub()) {
        hub->RemoveListener(this);
        hub->RemovePartyListener(this);
    }
    m_Overlay->remove2D(m_Container);
    Ogre::OverlayElement* container = m_Container;
    DestroyHudElement(container);
    m_Container = nullptr;
    m_Overlay = nullptr;
}

void cl_PartyGui::SetPosition(float x, float y)
{
    m_Left = x;
    m_Top = y;
    if (m_Container)
        m_Container->setPosition(x, y);
}

void cl_PartyGui::SetDimensions(float width, float height)
{
    m_Width = width;
    m_Height = height;
    if (m_Container)
        m_Container->setDimensions(width, height);
}

void cl_PartyGui::SetActive(bool active)
{
    // A party of one is not shown: SetActive(true) with a single member hides the container.
    if (m_Members.size() < 2)
        active = false;
    if (active == m_Active)
        return;
    m_Active = active;
    if (m_Container) {
        if (active)
            m_Container->show();
        else
            m_Container->hide();
    }
}

void cl_PartyGui::AddMember(const std::string& id)
{
    // Nothing is lost without a container, because Init reads the members from the hub again.
    if (!m_Container)
        return;
    st_PartyMember member;
    member.id = id;
    if (IGameComponentsHub* hub = Hub())
        member.tag = hub->GetPartyMemberTag(id);
    // Ogre refuses two overlay elements of one name. The serial keeps names apart even when the
    // same id leaves and joins again.
    Ogre::OverlayContainer* portrait = CreateHudPanel("_party_" + std::to_string(++m_PortraitSerial) + "_" + id);
    // The portrait has no size until ReOrder gives it a rectangle.
    portrait->setPosition(0, 0);
    portrait->setDimensions(0, 0);
    SetHudPanelMaterial(portrait, GetMaterialName(id, member.tag, false, false));
    portrait->show();
    m_Container->addChild(portrait);
    member.element = portrait;
    m_Members.push_back(member);
}

void cl_PartyGui::RemoveMember(const std::string& id)
{
    for (auto it = m_Members.begin(); it != m_Members.end(); ++it)
        if (it->id == id) {
            DestroyHudElement(it->element);
            m_Members.erase(it);
            // The erase has made the iterator invalid, so the loop must end here; a second entry
            // with the same id would stay.
            return;
        }
}

void cl_PartyGui::Clear()
{
    for (st_PartyMember& member : m_Members)
        DestroyHudElement(member.element);
    m_Members.clear();
}

void cl_PartyGui::Rebuild()
{
    // Without a hub the list ends up empty. The new portraits still need a ReOrder to get their
    // place and size.
    Clear();
    std::list<std::string> ids;
    if (IGameComponentsHub* hub = Hub())
        hub->GetPartyMembers(ids);
    for (const std::string& id : ids)
        AddMember(id);
}

std::string cl_PartyGui::GetMaterialName(const std::string& id, const std::string& tag, bool active, bool selected)
{
    // The name stands for one combination of id, tag and states. Its material is created on first
    // use and found by name afterwards; the name is returned even if no material could be made.
    const std::string name = PartyPortraitMaterialName(id, tag, active, selected);
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (!materials || materials->getByName(name, Ogre::RGN_AUTODETECT))
        return name;
    if (!Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(kPortraitGroup)) {
        LOG_ERROR("No portrait material '%s': the resource group '%s' does not exist.", name.c_str(), kPortraitGroup);
        return name;
    }
    Ogre::MaterialPtr material = materials->create(name, kPortraitGroup);
    material->setLightingEnabled(false);
    material->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->createTextureUnitState()->setTextureName(name + ".tga", Ogre::TEX_TYPE_2D);
    return name;
}

void cl_PartyGui::ReOrder()
{
    const float aspect = ViewportAspect();
    int index = 0;
    for (st_PartyMember& member : m_Members) {
        // The position in the list decides the slot, so removing a member moves the later ones up.
        const st_HudRect rect = PartyPortraitRect(index++, aspect);
        member.element->setPosition(rect.left, rect.top);
        member.element->setDimensions(rect.width, rect.height);
        member.active = member.id == m_CurrentCharacter;
        const std::string material = GetMaterialName(member.id, member.tag, member.active, member.selected);
        // An unchanged material is not set again.
        if (member.element->getMaterialName() != material)
            SetHudPanelMaterial(member.element, material);
    }
    SetActive(m_Members.size() > 1);
}

std::string cl_PartyGui::Pick(float x, float y)
{
    if (!m_Active || !m_Container)
        return std::string();
    const float left = m_Container->getLeft(), top = m_Container->getTop();
    std::string result;
    bool changed = false;
    for (st_PartyMember& member : m_Members) {
        // Portrait positions are relative to the container, so its corner is added to compare them
        // with the point.
        const st_HudRect rect{left + member.element->getLeft(), top + member.element->getTop(),
                              member.element->getWidth(), member.element->getHeight()};
        // The first hit wins. Once result is filled, later portraits take the other branch and
        // lose their selection.
        if (result.empty() && RectContains(rect, x, y)) {
            result = member.id;
            if (!member.selected) {
                member.selected = true;
                changed = true;
            }
        } else if (member.selected) {
            member.selected = false;
            changed = true;
        }
    }
    if (changed)
        ReOrder();
    return result;
}

void cl_PartyGui::PartyMemberAdded(const std::string& characterId)
{
    AddMember(characterId);
    ReOrder();
}

void cl_PartyGui::PartyMemberRemoved(const std::string& characterId)
{
    RemoveMember(characterId);
    ReOrder();
}

void cl_PartyGui::PartyChanged()
{
    Rebuild();
    cl_GameState* state = cl_GameState::GetSingleton();
    // The current character must be known before ReOrder, which compares it with the member ids.
    m_CurrentCharacter = state ? state->GetCurrentCharacterId() : std::string();
    ReOrder();
}

void cl_PartyGui::CurrentCharacterChanged(const std::string& characterId)
{
    m_CurrentCharacter = characterId;
    ReOrder();
}
