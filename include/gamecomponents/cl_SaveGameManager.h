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

    bool QuickLoad() { return false; }
    bool QuickSave() { return false; }
    bool AutoLoad() { return false; }
    bool AutoSave() { return false; }

private:
    std::string m_Folder;
};
