#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "common/GameTime.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/SaveGameEntry.h"

class TiXmlDocument;
class TiXmlElement;
class cl_SaveFileWriter;

// The player's save games in the folder "savegames" of the user data directory: numbered slots,
// one quick save and one autosave, written on a timer while the game is quiet. Also starts new
// games and chapters and keeps which chapters the new-game menu may offer.
class cl_SaveGameManager : public IGameTimeListener {
public:
    // Shared with the menus, which live below this layer.
    using st_SaveGameEntry = ::st_SaveGameEntry;
    using st_NewGameEntry = ::st_NewGameEntry;

    cl_SaveGameManager();
    virtual ~cl_SaveGameManager();

    // The autosave rule, every frame of group "gamecomponents" once Init ran.
    void Update(float elapsed) override;
    // Lists the save folder and registers with the game clock.
    virtual void Init();
    // Saves the autosave while a chapter runs; it is written in the background and listed once
    // it is on disk. False when no chapter runs.
    virtual bool AutoSave();

    // The listed saves, newest first; the autosave among them, never the quick save.
    const std::vector<st_SaveGameEntry>& GetEntries() const { return m_Entries; }
    // Null (and logged) for an index outside the list.
    st_SaveGameEntry* GetEntry(int index);
    bool CanLoad() const { return !m_Entries.empty(); }
    bool CanAutoLoad() const { return m_AutosaveEntry.datetime.m_TimeStamp != 0; }
    bool CanQuickLoad() const { return m_QuicksaveEntry.datetime.m_TimeStamp != 0; }

    // Saves into listed slot index, or into a new numbered file for -1. False when the file
    // could not be written (the list then stays as it was) or the index is not in the list.
    bool SaveGame(const std::string& name, int index);
    // False when index is outside the list or the load fails; a failed load changes nothing.
    bool LoadSaveGame(int index);
    // The quick save is written in the background like the autosave; false when no chapter runs.
    bool QuickSave();
    // Loads false when there is nothing to load or the load failed.
    bool QuickLoad();
    bool AutoLoad();

    // Waits for the quick save and autosave still being written, and takes in their outcome.
    void FinishWrites();

    // A new game: an empty chapter is "chapter1" at difficulty 0. The played time starts at 0.
    void NewGame(const std::string& chapter, int difficulty);
    // Loads the chapter afresh with the initial game state of its script-data folder and shows
    // its start scene with scene events. False, with the running game untouched, when the
    // chapter is not declared or has no initial game state.
    bool StartChapter(const std::string& chapter, int difficulty);
    // Ends the running game: its chapter and game state are unloaded.
    void GameOver();

    // Marks a chapter as startable from the new-game menu and saves the preferences at once.
    void UnlockChapter(const std::string& chapter);
    // Appends the chapters the new-game menu may offer, in ascending id order.
    void GetAllowedChapterEntries(std::vector<st_NewGameEntry>& chapters) const;
    // In the game, in a scene, free to interact, and no minigame, movie or dialogue running.
    static bool IsAutoSavePossible();

    // The entry last saved, loaded or started.
    const st_SaveGameEntry& GetLastSaveEntry() const { return m_LastSaveEntry; }
    const st_SaveGameEntry& GetQuicksaveEntry() const { return m_QuicksaveEntry; }
    const st_SaveGameEntry& GetAutosaveEntry() const { return m_AutosaveEntry; }
    // The save folder with a trailing separator; "" before Init or when it cannot be made.
    const std::string& GetFolder() const { return m_Folder; }

    // The format version of a save file's root; "1.00" for a file without one.
    static std::string GetVersionTag(const TiXmlElement* root);
    static void SetVersionTag(TiXmlElement* root, const std::string& version);
    // Repairs, in memory, story state that older builds saved inconsistently.
    static void PatchSaveGame(TiXmlElement* root);

    // The five header elements of a save file, appended to its root.
    static void EntryToNode(const st_SaveGameEntry& entry, TiXmlElement* root);
    // Reads a save file's header into entry.
    static void LoadSaveGameEntry(st_SaveGameEntry& entry, const std::string& path, TiXmlElement* root);

protected:
    // Writes one file from the running game; false when it could not be written.
    bool SaveEntry(st_SaveGameEntry& entry);
    // The same, handed to the background writer; the entry named by target takes the saved
    // values once the file is on disk.
    void SaveEntryInBackground(st_SaveGameEntry& target);
    bool LoadEntry(const st_SaveGameEntry& entry);
    bool LoadGameState(const std::string& chapter, TiXmlElement* gamestate);
    // The path of the lowest numbered slot whose file does not exist yet.
    std::string GetFreeFilename() const;
    void SortEntries();
    void UpdateLastSaveEntry(const st_SaveGameEntry& entry);
    // False when the file cannot be read or parsed.
    virtual bool GetEntryXmlDocument(const st_SaveGameEntry& entry, TiXmlDocument& document);
    // Written through a temporary file; false when any step failed (the old file then stays).
    virtual bool SaveEntryXmlDocument(const st_SaveGameEntry& entry, TiXmlDocument& document);
    virtual void CreateNewEntry(st_SaveGameEntry& entry);

private:
    void CollectSaveFiles(std::vector<std::string>& paths) const;
    // Fills the entry's values from the running game and builds its file.
    void BuildSave(st_SaveGameEntry& entry, TiXmlDocument& document);
    // Takes in the outcome of the background writes finished so far.
    void CollectWrites();
    void ListAutosave();

    std::vector<st_SaveGameEntry> m_Entries;
    int m_LastSavePlayed = -1;
    int m_AutosavePossibleSince = -1;
    st_SaveGameEntry m_AutosaveEntry;
    st_SaveGameEntry m_QuicksaveEntry;
    st_SaveGameEntry m_LastSaveEntry;
    std::string m_Folder;
    bool m_Registered = false;
    std::unique_ptr<cl_SaveFileWriter> m_Writer;
    // Background writes not yet taken in: ticket -> the entry saved and the one it updates.
    std::map<int, std::pair<st_SaveGameEntry, st_SaveGameEntry*>> m_PendingWrites;
};
