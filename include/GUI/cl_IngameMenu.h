/*
 * Holds the HUD's state as plain values: flags, a font size, a few strings and two maps. The
 * inline setters only store what they are given, and the getters read it back, so nothing is drawn
 * or passed on here. Each inline setter touches its own part of the state, so they can be called
 * in any order.
 */
#pragma once
#include <map>
#include <string>
#include "graphics/sceneloading/IIngameHud.h"

// The in-game HUD: cursor, texts, subtitles and panels. What scene changes ask of it comes
// through IIngameHud.
class cl_IngameMenu : public IIngameHud {
public:
    // One keyed text on the screen.
    struct st_ScreenText {
        std::string text;
        bool visible = true;
    };

    void Show() { m_Shown = true; }
    // Leaves the cursor flag, open panels and texts as they are, so a later Show() brings back the
    // same state.
    void Hide() { m_Shown = false; }
    bool IsShown() const { return m_Shown; }
    void ShowMouse() { m_MouseHidden = false; }
    void HideMouse() { m_MouseHidden = true; }
    bool IsMouseHidden() const { return m_MouseHidden; }
    void SetFontSize(float charHeight) { m_FontSize = charHeight; }
    float GetFontSize() const { return m_FontSize; }
    void EnableHWCursor(bool enable) { m_HWCursor = enable; }
    bool IsHWCursor() const { return m_HWCursor; }
    void EnableSubtitles(bool enable) { m_Subtitles = enable; }
    bool AreSubtitlesEnabled() const { return m_Subtitles; }
    std::string Pick(float x, float y) const { return std::string(); }

    // ---- IIngameHud ----
    void SetBusy(bool busy) override { m_Busy = busy; }
    bool IsBusy() const { return m_Busy; }
    void Reset() override;
    void SetMouseOverText(const std::string& text) override { m_MouseOverText = text; }
    const std::string& GetMouseOverText() const { return m_MouseOverText; }
    void RemoveSpokenTexts() override;

    // ---- Panels, subtitles, hints ----
    void OpenPanel(const std::string& name) { m_OpenPanels[name] = true; }
    // Erases the entry instead of storing false, because IsPanelOpen() and HasOpenPanels() test
    // only for presence. Closing a panel that is not open does nothing.
    void ClosePanel(const std::string& name) { m_OpenPanels.erase(name); }
    bool IsPanelOpen(const std::string& name) const { return m_OpenPanels.count(name) != 0; }
    bool HasOpenPanels() const { return !m_OpenPanels.empty(); }
    void ShowSubtitle(const std::string& text)
    {
        // Stored even while m_Subtitles is false; callers that respect the setting must ask
        // AreSubtitlesEnabled().
        m_Subtitle = text;
        m_SubtitleVisible = true;
    }
    bool IsSubtitleVisible() const { return m_SubtitleVisible; }
    const std::string& GetSubtitle() const { return m_Subtitle; }
    void SetHint(const std::string& hint) { m_Hint = hint; }
    const std::string& GetHint() const { return m_Hint; }

    // ---- Keyed on-screen texts ----
    void SetText(const std::string& key, const std::string& text) { m_Texts[key] = st_ScreenText{text, true}; }
    void RemoveText(const std::string& key) { m_Texts.erase(key); }
    // Null when no text has the key.
    const st_ScreenText* GetText(const std::string& key) const;
    bool IsTextVisible(const std::string& key) const;

private:
    bool m_Shown = false;
    bool m_MouseHidden = false;
    bool m_HWCursor = false;
    bool m_Subtitles = false;
    float m_FontSize = 0.0f;
    bool m_Busy = false;
    std::string m_MouseOverText;
    // A key's presence means open; the bool is not consulted by the inline queries.
    std::map<std::string, bool> m_OpenPanels;
    std::string m_Subtitle;
    bool m_SubtitleVisible = false;
    std::string m_Hint;
    // SetText() replaces the whole entry, so a text that was invisible becomes visible again under
    // the same key.
    std::map<std::string, st_ScreenText> m_Texts;
};
