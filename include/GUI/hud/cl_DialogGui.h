#pragma once
#include <vector>
#include <OgreColourValue.h>
#include "GUI/IDialogChoicePanel.h"
#include "GUI/hud/ITextFormatListener.h"
#include "assets/IDialogSystemListener.h"

namespace Ogre {
class Overlay;
class OverlayContainer;
}
class cl_IngameMenu;
class cl_RuvoTextAreaOverlayElement;

// The dialogue choice panel at the bottom of the HUD: the open dialogue's topics or a choice
// query's answers, one (wrapped) text line each, the one under the mouse in the speaking
// character's colour. It rolls up from its bottom edge to fit its lines and down again when
// they go. Clicks are the game components' business: while initialised the panel answers
// them through cl_Seam<IDialogChoicePanel> which line is hovered.
class cl_DialogGui : public IDialogSystemListener, public ITextFormatListener, public IDialogChoicePanel {
public:
    // hud: the owner, whose text format the lines take; may be null (plain lines).
    explicit cl_DialogGui(cl_IngameMenu* hud);
    virtual ~cl_DialogGui();
    cl_DialogGui(const cl_DialogGui&) = delete;
    cl_DialogGui& operator=(const cl_DialogGui&) = delete;

    void Init(Ogre::Overlay* overlay);
    void DeInit();

    // The panel's size becomes (width, 0); it grows upwards from where SetPosition puts it.
    void SetWidth(float width);
    void SetPosition(float left, float top);
    float GetCurrentHeight() const;

    bool IsActive() const { return m_Active; }
    bool Inside() const override { return m_Inside; }
    int GetSelectedIndex() const override { return m_SelectedIndex; }

    void SetActive(bool active);
    void SetSelectedIndex(int index);
    void MouseMoved(float x, float y);
    void Update(float dt);
    void BuildList();
    void ClearList();

    // ---- IDialogSystemListener ----
    void OnQueryChoiceStarted() override;
    void OnQueryChoosen() override;
    void OnDialogStart() override;
    void OnDialogExit() override;
    void OnDialogChanged() override;
    // ---- ITextFormatListener ----
    void TextFormatChanged() override;

    // What the panel shows.
    Ogre::OverlayContainer* GetPanel() const { return m_Panel; }
    const std::vector<cl_RuvoTextAreaOverlayElement*>& GetLines() const { return m_Lines; }
    float GetTargetHeight() const { return m_TargetHeight; }
    bool IsDialogOpen() const { return m_DialogOpen; }
    bool IsChoicePending() const { return m_ChoicePending; }
    const Ogre::ColourValue& GetHoverColour() const { return m_HoverColour; }

private:
    void TakeSpeakerColour();
    void ClearMouseOverText();

    cl_IngameMenu* m_Hud;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayContainer* m_Panel = nullptr;
    std::vector<cl_RuvoTextAreaOverlayElement*> m_Lines;
    bool m_Active = false;
    bool m_DialogOpen = false;
    bool m_ChoicePending = false;
    bool m_Inside = false;
    float m_LineGap = 0.01f;
    float m_TargetHeight = 0.0f;
    int m_SelectedIndex = -1;
    float m_SideMargin = 0.02f;
    float m_VerticalInset = 0.02f;
    float m_HeightSpeed = 0.0f;
    Ogre::ColourValue m_HoverColour = Ogre::ColourValue::Green;
    // Placement given before Init, applied when the panel is made.
    float m_Left = 0.0f, m_Top = 0.0f, m_Width = 0.0f;
};
