#pragma once
#include <string>

// The in-game HUD: cursor, texts, subtitles and panels.
class cl_IngameMenu {
public:
    void Show() { m_Shown = true; }
    void Hide() { m_Shown = false; }
    bool IsShown() const { return m_Shown; }
    void Reset() {}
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

private:
    bool m_Shown = false;
    bool m_MouseHidden = false;
    bool m_HWCursor = false;
    bool m_Subtitles = false;
    float m_FontSize = 0.0f;
};
