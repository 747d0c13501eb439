#pragma once
#include <string>

// Save games, quick save and autosave in the user data directory.
class cl_SaveGameManager {
public:
    // Reads the save-game folder (created when missing); false when it cannot be made.
    bool Init();
    // Marks a chapter as unlocked in the preferences and saves them.
    void UnlockChapter(const std::string& chapterId);
    const std::string& GetFolder() const { return m_Folder; }

    // Save games are not written or read yet: each of these logs a warning and gives false.
    bool QuickLoad();
    bool QuickSave();
    bool AutoLoad();
    bool AutoSave();

private:
    std::string m_Folder;
};
