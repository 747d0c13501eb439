// The main menu's way to the save games: the game components install it for their lifetime,
// and it hands the menu the real save list, never an entry outside it.
#include <gtest/gtest.h>
#include "GUI/menu/IMainMenuServices.h"
#include "GUI/menu/cl_MainMenu.h"
#include "SaveGameWorld.h"
#include "gamecomponents/IMinigameControl.h"

using save_test::SaveGameWorld;

namespace {

// Checks that the main menu reaches the save games through a seam which the game components fill
// while they live and clear when they go. Saves made through that interface are read back from it
// and from a menu page built on it, and a request to stop the minigame is passed on to the
// installed IMinigameControl, here a counter.
class StopCounter : public IMinigameControl {
public:
    void StartMinigame(const std::string&, cl_AssetLogic*) override {}
    void StopMinigame() override { ++stops; }
    bool IsGameActive() const override { return false; }
    int stops = 0;
};

} // namespace

TEST(MainMenuServices, TheMenuSeesTheSaveListThroughTheGameComponents)
{
    {
        // The inner block ends the world's life early, so the check after it sees the seam empty.
        SaveGameWorld w;
        IMainMenuServices* services = cl_Seam<IMainMenuServices>::Get();
        ASSERT_NE(services, nullptr);
        EXPECT_FALSE(services->CanLoad());
        ASSERT_TRUE(services->SaveGame("first", -1));
        // The later stamp makes the order certain: the newest save comes first, so "first" moves
        // to index 1.
        w.clock.stamp += 10;
        ASSERT_TRUE(services->SaveGame("second", -1));
        EXPECT_EQ(services->GetSaveEntries().size(), 2u);
        ASSERT_NE(services->GetSaveEntry(1), nullptr);
        EXPECT_EQ(services->GetSaveEntry(1)->name, "first");
        // With two saves, 2 and -1 lie just outside the list on either side.
        const int errors = w.demo.log.Errors();
        EXPECT_EQ(services->GetSaveEntry(2), nullptr);
        EXPECT_EQ(services->GetSaveEntry(-1), nullptr);
        EXPECT_EQ(w.demo.log.Errors(), errors) << "asking is no error";

        w.Saves().UnlockChapter("chapter1");
        std::vector<st_NewGameEntry> chapters;
        services->GetAllowedChapterEntries(chapters);
        ASSERT_FALSE(chapters.empty());
        EXPECT_EQ(chapters.front().chapter, "chapter1");

        StopCounter minigames;
        // Declared after the counter, the guard is destroyed before it, so the seam is not left
        // pointing at a dead object.
        cl_SeamGuard<IMinigameControl> guard(&minigames);
        services->StopMinigame();
        EXPECT_EQ(minigames.stops, 1);

        // The menu lists what the manager holds.
        cl_MainMenu menu;
        menu.PreparePage("LoadGame");
        EXPECT_EQ(menu.GetPage("LoadGame").size(), 2u);
        EXPECT_EQ(menu.GetPage("LoadGame").front().printable.text, "second");
    }
    EXPECT_EQ(cl_Seam<IMainMenuServices>::Get(), nullptr);
}
