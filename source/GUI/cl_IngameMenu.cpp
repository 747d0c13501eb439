#include "GUI/cl_IngameMenu.h"

void cl_IngameMenu::Reset()
{
    m_OpenPanels.clear();
    m_SubtitleVisible = false;
    m_MouseOverText.clear();
    m_Hint.clear();
}

void cl_IngameMenu::RemoveSpokenTexts()
{
    // Hidden, not removed: the speech that owns a text removes it by its key later.
    for (auto& entry : m_Texts)
        if (entry.first.compare(0, 3, "st_") == 0)
            entry.second.visible = false;
}

const cl_IngameMenu::st_ScreenText* cl_IngameMenu::GetText(const std::string& key) const
{
    const auto it = m_Texts.find(key);
    return it == m_Texts.end() ? nullptr : &it->second;
}

bool cl_IngameMenu::IsTextVisible(const std::string& key) const
{
    const st_ScreenText* text = GetText(key);
    return text && text->visible;
}
