/*
 * Shows the dialogue's choices as text lines in a panel that grows and shrinks. Dialogue callbacks
 * mostly set flags and a target height; Update then moves the panel towards it. Once the panel has
 * shrunk to nothing, Update either hides it or fills it with the next topics, depending on
 * m_DialogOpen. Init must have created the panel before choices can be listed, and the lines are
 * children of that panel, so they are removed before it is.
 */
#include "GUI/hud/cl_DialogGui.h"
#include <list>
#include <string>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/hud/HudElements.h"
#include "GUI/hud/PanelLayout.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "assets/IGameComponentsHub.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "common/Logger.h"

namespace {

IGameComponentsHub* Hub()
{
    return cl_Seam<IGameComponentsHub>::Get();
}

} // namespace

cl_DialogGui::cl_DialogGui(cl_IngameMenu* hud) : m_Hud(hud) {}

cl_DialogGui::~cl_DialogGui()
{
    DeInit();
}

void cl_DialogGui::Init(Ogre::Overlay* overlay)
{
    // m_Panel doubles as the initialised flag, so a repeated Init changes nothing.
    if (m_Panel || !overlay || !Ogre::OverlayManager::getSingletonPtr())
        return;
    m_Overlay = overlay;
    m_Panel = CreateHudPanel("_dialog");
    m_Panel->setPosition(m_Left, m_Top);
    m_Panel->setDimensions(m_Width, 0.0f);
    m_Panel->show();
    SetHudPanelMaterial(m_Panel, "gui/dialog_back");
    m_Overlay->add2D(m_Panel);
    // Shown only while active.
    if (!m_Active)
        m_Panel->hide();
    // Registered after the panel exists, so callbacks can use it.
    if (IGameComponentsHub* hub = Hub())
        hub->AddDialogListener(this);
    if (m_Hud)
        m_Hud->AddListener(this);
    cl_Seam<IDialogChoicePanel>::Install(this);
}

void cl_DialogGui::DeInit()
{
    if (!m_Panel)
        return;
    cl_Seam<IDialogChoicePanel>::Uninstall(this);
    m_Overlay->remove2D(m_Panel);
    // Needs m_Panel to be still set, because it detaches the lines from the panel.
    ClearList();
    // DestroyHudElement takes a reference to a base-class pointer and clears that copy; m_Panel
    // itself is cleared below.
    Ogre::OverlayElement* panel = m_Panel;
    DestroyHudElement(panel);
    if (m_Hud)
        m_Hud->RemoveListener(this);
    if (IGameComponentsHub* hub = Hub())
        hub->RemoveDialogListener(this);
    m_Overlay = nullptr;
    m_Panel = nullptr;
    m_Inside = false;
    m_SelectedIndex = -1;
}

void cl_DialogGui::SetWidth(float width)
{
    m_Width = width;
    if (m_Panel)
        m_Panel->setDimensions(width, 0.0f);
}

void cl_DialogGui::SetPosition(float left, float top)
{
    m_Left = left;
    m_Top = top;
    if (m_Panel)
        m_Panel->setPosition(left, top);
}

float cl_DialogGui::GetCurrentHeight() const
{
    return m_Panel ? m_Panel->getHeight() : 0.0f;
}

void cl_DialogGui::SetActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (m_Panel) {
        if (active)
            m_Panel->show();
        else
            m_Panel->hide();
    }
    SetSelectedIndex(-1);
}

void cl_DialogGui::SetSelectedIndex(int index)
{
    const int count = static_cast<int>(m_Lines.size());
    // The old index is checked too, since the list may have changed. The old line turns white
    // before the new one is coloured, so choosing the same line again leaves it highlighted.
    if (ClampChoiceIndex(m_SelectedIndex, count) >= 0)
        m_Lines[m_SelectedIndex]->setColour(Ogre::ColourValue::White);
    m_SelectedIndex = ClampChoiceIndex(index, count);
    if (m_SelectedIndex >= 0)
        m_Lines[m_SelectedIndex]->setColour(m_HoverColour);
}

void cl_DialogGui::MouseMoved(float x, float y)
{
    if (!m_Active || !m_Panel)
        return;
    const float left = m_Panel->getLeft(), top = m_Panel->getTop();
    m_Inside = RectContains({left, top, m_Panel->getWidth(), m_Panel->getHeight()}, x, y);
    std::vector<st_HudRect> lines;
    lines.reserve(m_Lines.size());
    // Line positions are relative to the panel, so its corner is added before they are compared
    // with the mouse.
    for (cl_RuvoTextAreaOverlayElement* line : m_Lines)
        lines.push_back({left + line->getLeft(), top + line->getTop(), line->getWidth(), line->getHeight()});
    SetSelectedIndex(ChoiceIndexAt(lines, x, y));
}

void cl_DialogGui::ClearList()
{
    // The highlight goes with its line.
    m_SelectedIndex = -1;
    Ogre::OverlayManager* om = Ogre::OverlayManager::getSingletonPtr();
    for (cl_RuvoTextAreaOverlayElement* line : m_Lines) {
        // Detached before it is destroyed, so the panel keeps no dangling child.
        if (m_Panel)
            m_Panel->removeChild(line->getName());
        if (om)
            om->destroyOverlayElement(line);
    }
    m_Lines.clear();
    m_TargetHeight = 0.0f;
    // Four times the current height per second closes the panel in a quarter of a second, whatever
    // its size: 0.2 high shrinks at 0.8 per second.
    m_HeightSpeed = 4.0f * GetCurrentHeight();
}

void cl_DialogGui::BuildList()
{
    // Destroys the old lines first, which frees the names choice0, choice1 and so on for reuse.
    ClearList();
    std::list<std::string> texts;
    if (IGameComponentsHub* hub = Hub())
        hub->GetChoiceStrings(texts);
    float y = m_VerticalInset;
    if (m_Panel && m_Hud) {
        const float width = m_Panel->getWidth() - 2.0f * m_SideMargin;
        int i = 0;
        for (auto it = texts.begin(); it != texts.end(); ++it, ++i) {
            const std::string name = string_format("choice%i", i);
            Ogre::OverlayElement* element = m_Hud->CreateTextOverlay(name, m_SideMargin, y, width, 0.0f);
            if (!element)
                break;
            auto* line = static_cast<cl_RuvoTextAreaOverlayElement*>(element);
            line->setCaption(Ogre::DisplayString(*it));
            line->setColour(Ogre::ColourValue::White);
            m_Panel->addChild(line);
            line->show();
            m_Lines.push_back(line);
            y += line->GetTextHeight();
            // Gaps go between lines only. With insets of 0.01, two lines of 0.03 and a gap of
            // 0.005, the panel is 0.085 high.
            if (std::next(it) != texts.end())
                y += m_LineGap;
        }
    } else if (!texts.empty()) {
        LOG_ERROR("The dialogue panel cannot show %i choices: it is not initialised.", static_cast<int>(texts.size()));
    }
    if (!m_Lines.empty()) {
        m_TargetHeight = y + m_VerticalInset;
    } else {
        m_TargetHeight = 0.0f;
        // No choices means the dialogue has nothing left to offer, so Update will hide the panel
        // once it has closed.
        m_DialogOpen = false;
    }
    // Replaces the closing speed set by ClearList, so that opening from zero also takes a quarter
    // of a second.
    m_HeightSpeed = 4.0f * m_TargetHeight;
    LOG_INFO("Dialogue panel: %i choice lines, height %.3f.", static_cast<int>(m_Lines.size()), m_TargetHeight);
}

void cl_DialogGui::Update(float dt)
{
    if (m_Active) {
        const float height = GetCurrentHeight();
        if (m_Panel && height != m_TargetHeight) {
            const float next = StepPanelHeight(height, m_TargetHeight, m_HeightSpeed, dt);
            // The bottom edge stays where it is.
            m_Panel->setTop(m_Panel->getTop() + height - next);
            m_Panel->setHeight(next);
        }
        // Exact comparison works because StepPanelHeight returns the target itself on its last
        // step.
        if (GetCurrentHeight() == 0.0f && m_TargetHeight == 0.0f) {
            IGameComponentsHub* hub = Hub();
            if (!m_DialogOpen) {
                ClearList();
                SetActive(false);
            } else if (!(hub && hub->IsSequenceActive())) {
                // A topic's sequence has ended: the dialogue's new topics.
                ClearList();
                BuildList();
            }
        }
    } else if (m_ChoicePending) {
        IGameComponentsHub* hub = Hub();
        // A pending choice waits here until the running sequences allow interaction; without a hub
        // it opens at once.
        if (!hub || hub->SequencesAllowInteraction())
            SetActive(true);
    }
}

void cl_DialogGui::TakeSpeakerColour()
{
    // Green remains if the game state, the pool or the character's asset is missing.
    m_HoverColour = Ogre::ColourValue::Green;
    cl_GameState* state = cl_GameState::GetSingleton();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    if (!state || !pools || !pools->GetCharacterPool())
        return;
    if (cl_Asset* asset = pools->GetCharacterPool()->GetAsset(state->GetCurrentCharacterId()))
        m_HoverColour = static_cast<cl_CharacterAsset*>(asset)->GetColor();
}

void cl_DialogGui::ClearMouseOverText()
{
    if (m_Hud)
        m_Hud->SetMouseOverText("");
}

// Builds no list itself. With the panel closed, Update sees m_DialogOpen and builds the topics as
// soon as no sequence is active.
void cl_DialogGui::OnDialogStart()
{
    TakeSpeakerColour();
    SetActive(true);
    m_DialogOpen = true;
    ClearMouseOverText();
}

// Builds the lines at once but does not activate the panel; Update does that through
// m_ChoicePending.
void cl_DialogGui::OnQueryChoiceStarted()
{
    TakeSpeakerColour();
    ClearMouseOverText();
    m_ChoicePending = true;
    BuildList();
}

void cl_DialogGui::OnQueryChoosen()
{
    // Cleared so that Update does not open the panel again for a choice already made.
    m_ChoicePending = false;
    ClearList();
}

// The lines stay while the panel shrinks; Update then removes them and hides it.
void cl_DialogGui::OnDialogExit()
{
    m_TargetHeight = 0.0f;
    m_DialogOpen = false;
}

// m_DialogOpen stays as it is, so in an open dialogue the panel closes and Update refills it with
// the new topics.
void cl_DialogGui::OnDialogChanged()
{
    m_TargetHeight = 0.0f;
}

void cl_DialogGui::TextFormatChanged()
{
    if (!m_Hud)
        return;
    for (cl_RuvoTextAreaOverlayElement* line : m_Lines)
        m_Hud->FormatTextOverlay(line);
}
