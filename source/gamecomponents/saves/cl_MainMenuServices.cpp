/*
 * Passes the main menu's requests on to the save-game manager and hands its answers straight back.
 * Only the lookup of a single entry and the stopping of a minigame do more than forward. The
 * manager given at construction must not be null, since the calls use it untested.
 */
#include "gamecomponents/saves/cl_MainMenuServices.h"
#include "gamecomponents/IMinigameControl.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"

cl_MainMenuServices::cl_MainMenuServices(cl_SaveGameManager* saves) : m_Saves(saves) {}

const std::vector<st_SaveGameEntry>& cl_MainMenuServices::GetSaveEntries() const
{
    return m_Saves->GetEntries();
}

const st_SaveGameEntry* cl_MainMenuServices::GetSaveEntry(int index) const
{
    const std::vector<st_SaveGameEntry>& entries = m_Saves->GetEntries();
    // An index out of range gives null quietly. A valid pointer leads into the manager's list,
    // which saving can extend and re-sort, so it should not be kept across a save.
    return index >= 0 && index < int(entries.size()) ? &entries[index] : nullptr;
}

bool cl_MainMenuServices::CanLoad() const
{
    return m_Saves->CanLoad();
}

bool cl_MainMenuServices::CanAutoLoad() const
{
    return m_Saves->CanAutoLoad();
}

void cl_MainMenuServices::GetAllowedChapterEntries(std::vector<st_NewGameEntry>& chapters) const
{
    m_Saves->GetAllowedChapterEntries(chapters);
}

void cl_MainMenuServices::NewGame(const std::string& chapter, int difficulty)
{
    m_Saves->NewGame(chapter, difficulty);
}

bool cl_MainMenuServices::LoadSaveGame(int index)
{
    return m_Saves->LoadSaveGame(index);
}

bool cl_MainMenuServices::SaveGame(const std::string& name, int index)
{
    return m_Saves->SaveGame(name, index);
}

bool cl_MainMenuServices::AutoLoad()
{
    return m_Saves->AutoLoad();
}

bool cl_MainMenuServices::AutoSave()
{
    return m_Saves->AutoSave();
}

void cl_MainMenuServices::StopMinigame()
{
    // Without a minigame control there is nothing to stop, and the call does nothing.
    if (IMinigameControl* minigames = cl_Seam<IMinigameControl>::Get())
        minigames->StopMinigame();
}
