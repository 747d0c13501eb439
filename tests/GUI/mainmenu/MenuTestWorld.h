/*
 * Runs a menu whose requests to the game end up as text lines in one vector, so that a test can
 * check what was asked and in which order. MenuWorld owns all the parts: it writes a small config
 * into its own folder, puts the fakes in place through guards and creates the menu last. Menu data
 * comes in through the loader or a direct LoadFromXml, and the functions at the end turn a page
 * into plain strings to compare. The fakes only refer to the vector, so it has to outlive them.
 */
#pragma once
// A main menu without a window: fake save games and application behind the menu's seams, real
// preferences in a temporary folder, a real localizer and game-data loader, and a logger that
// keeps every line.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>
#include "GUI/menu/IMainMenuServices.h"
#include "GUI/menu/cl_MainMenu.h"
#include "common/IGameApplication.h"
#include "common/cl_Config.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"
#include "support/CapturingLogger.h"

// Records what the menu asks of the game, in one list with the application's calls.
class cl_FakeMenuServices : public IMainMenuServices {
public:
    explicit cl_FakeMenuServices(std::vector<std::string>& calls) : calls(calls) {}
    const std::vector<st_SaveGameEntry>& GetSaveEntries() const override { return saves; }
    const st_SaveGameEntry* GetSaveEntry(int index) const override
    {
        // A negative or too large index gives null. The pointer leads into the vector and is
        // invalid once MakeSaves runs again.
        return index >= 0 && index < int(saves.size()) ? &saves[index] : nullptr;
    }
    bool CanLoad() const override { return !saves.empty(); }
    bool CanAutoLoad() const override { return hasAutosave; }
    void GetAllowedChapterEntries(std::vector<st_NewGameEntry>& out) const override
    {
        // Appends, so entries already in the caller's list stay.
        out.insert(out.end(), chapters.begin(), chapters.end());
    }
    void NewGame(const std::string& chapter, int difficulty) override
    {
        // Chapter "chapter1" at difficulty 2 is recorded as "NewGame chapter1 2".
        calls.push_back("NewGame " + chapter + " " + std::to_string(difficulty));
    }
    bool LoadSaveGame(int index) override
    {
        calls.push_back("LoadSaveGame " + std::to_string(index));
        // Reports success for any index, even one without a save.
        return true;
    }
    bool SaveGame(const std::string& name, int index) override
    {
        calls.push_back("SaveGame " + name + " " + std::to_string(index));
        return true;
    }
    bool AutoLoad() override
    {
        calls.push_back("AutoLoad");
        return true;
    }
    bool AutoSave() override
    {
        calls.push_back("AutoSave");
        return true;
    }
    void StopMinigame() override { calls.push_back("StopMinigame"); }

    // Saves named "save 0", "save 1", ...
    void MakeSaves(int count)
    {
        // Replaces earlier saves instead of adding to them.
        saves.clear();
        for (int i = 0; i < count; ++i) {
            st_SaveGameEntry save;
            save.name = "save " + std::to_string(i);
            save.chapter = "chapter1";
            saves.push_back(save);
        }
    }

    std::vector<st_SaveGameEntry> saves;
    std::vector<st_NewGameEntry> chapters;
    bool hasAutosave = false;
    std::vector<std::string>& calls;
};

class cl_FakeMenuApp : public IGameApplication {
public:
    explicit cl_FakeMenuApp(std::vector<std::string>& calls) : calls(calls) {}
    void Quit() override { calls.push_back("app Quit"); }
    void GoToState(en_RuvoState state) override { calls.push_back("app GoToState " + std::to_string(int(state))); }
    // Stays the same after GoToState, which only records the request.
    en_RuvoState GetState() const override { return RUVOSTATE_MAINMENU; }
    void CurrentPickStateToXml(TiXmlElement*) override {}
    bool SaveScreenshot(const std::string&) override { return false; }
    std::vector<std::string>& calls;
};

struct MenuWorld {
    // The process id and the test's name keep parallel runs out of each other's folder. The name
    // exists only while a test runs, so a MenuWorld cannot be a global.
    MenuWorld()
        : base(std::filesystem::temp_directory_path() /
               ("ruvo_mainmenu_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base / "user");
        std::filesystem::create_directories(base / "app");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // Load reads it.
        std::ofstream(base / "app" / "config.xml")
            << "<?xml version=\"1.0\" ?>\n<config><language>en</language><subtitles>off</subtitles></config>\n";
        config = std::make_unique<cl_Config>((base / "user").string() + "/", (base / "app").string() + "/",
                                             (base / "app").string() + "/");
        config->Load("config.xml");
        menu = std::make_unique<cl_MainMenu>();
    }
    ~MenuWorld()
    {
        // The menu goes before the config, and both before the folder. Left to the members' own
        // destruction, they would outlive their files.
        menu.reset();
        config.reset();
        std::filesystem::remove_all(base);
    }

    // The order of the members matters: calls comes before the fakes that refer to it, and the
    // fakes before their guards. Destruction runs the other way round, so the guards let go first.
    cl_CapturingLogger log;
    std::filesystem::path base;
    cl_RuvodataLoader loader;
    cl_Localizer localizer;
    std::unique_ptr<cl_Config> config;
    std::vector<std::string> calls;  // the services' and the application's, in order
    cl_FakeMenuServices services{calls};
    cl_FakeMenuApp app{calls};
    cl_SeamGuard<IMainMenuServices> servicesGuard{&services};
    cl_SeamGuard<IGameApplication> appGuard{&app};
    std::unique_ptr<cl_MainMenu> menu;
};

// The texts of a page's entries, in order.
inline std::vector<std::string> TextsOf(const std::list<st_PageEntry>& page)
{
    std::vector<std::string> texts;
    for (const st_PageEntry& entry : page)
        texts.push_back(entry.printable.text);
    return texts;
}

// An entry without an event gives an empty string, so positions match those of TextsOf.
inline std::vector<std::string> EventsOf(const std::list<st_PageEntry>& page)
{
    std::vector<std::string> events;
    for (const st_PageEntry& entry : page)
        events.push_back(entry.event);
    return events;
}
