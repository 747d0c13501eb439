#pragma once
#include <string>
#include <vector>
#include "common/SaveGameEntry.h"
#include "common/Seam.h"

// What the main menu asks of the game above it: the save games, new games and the running
// minigame. The game-components hub installs itself through cl_Seam<IMainMenuServices>;
// without it the menu lists nothing and its game events are logged and skipped.
class IMainMenuServices {
public:
    // The listed saves, newest first.
    virtual const std::vector<st_SaveGameEntry>& GetSaveEntries() const = 0;
    // Null for an index outside the list.
    virtual const st_SaveGameEntry* GetSaveEntry(int index) const = 0;
    virtual bool CanLoad() const = 0;
    virtual bool CanAutoLoad() const = 0;
    virtual void GetAllowedChapterEntries(std::vector<st_NewGameEntry>& chapters) const = 0;

    virtual void NewGame(const std::string& chapter, int difficulty) = 0;
    virtual bool LoadSaveGame(int index) = 0;
    // index -1: a new slot.
    virtual bool SaveGame(const std::string& name, int index) = 0;
    virtual bool AutoLoad() = 0;
    virtual bool AutoSave() = 0;
    virtual void StopMinigame() = 0;

protected:
    ~IMainMenuServices() = default;
};
