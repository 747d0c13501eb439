#pragma once
#include "GUI/menu/IMainMenuServices.h"

class cl_SaveGameManager;

// The main menu's way to the save games and the running minigame. The game-components hub
// owns one and installs it for its own lifetime.
class cl_MainMenuServices : public IMainMenuServices {
public:
    explicit cl_MainMenuServices(cl_SaveGameManager* saves);
    virtual ~cl_MainMenuServices() = default;

    const std::vector<st_SaveGameEntry>& GetSaveEntries() const override;
    // The menu asks for any number it holds; one outside the list is null, quietly.
    const st_SaveGameEntry* GetSaveEntry(int index) const override;
    bool CanLoad() const override;
    bool CanAutoLoad() const override;
    void GetAllowedChapterEntries(std::vector<st_NewGameEntry>& chapters) const override;

    void NewGame(const std::string& chapter, int difficulty) override;
    bool LoadSaveGame(int index) override;
    bool SaveGame(const std::string& name, int index) override;
    bool AutoLoad() override;
    bool AutoSave() override;
    void StopMinigame() override;

private:
    cl_SaveGameManager* m_Saves;
};
