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
    // Loads the chapter afresh with the initial game state of its script-data folder and shows
    // its start scene with scene events. False when the chapter cannot be loaded or has no
    // initial game state.
    bool StartChapter(const std::string& chapterId, int difficulty);

    // Ends the running game: its chapter and game state are unloaded.
    void GameOver();
    // The file of the save game last written or read; "" when none.
    const std::string& GetLastSaveFile() const { return m_LastSaveFile; }

    // Save games are not written or read yet: each of these logs a warning and gives false.
    bool QuickLoad();
    bool QuickSave();
    bool AutoLoad();
    bool AutoSave();

private:
    std::string m_Folder;
    std::string m_LastSaveFile;
};
