// What scene changes ask of the in-game HUD: the busy cursor, the mouse-over line, the reset
// between games and hiding the spoken texts.
#include <gtest/gtest.h>
#include "GUI/cl_IngameMenu.h"

namespace {

TEST(IngameHud, ResetClosesPanelsHidesSubtitlesAndClearsTheTexts)
{
    cl_IngameMenu hud;
    hud.OpenPanel("inventory");
    hud.OpenPanel("party");
    hud.ShowSubtitle("Hallo");
    hud.SetMouseOverText("Tür");
    hud.SetHint("Klick!");
    hud.SetText("st_1", "Hallo");
    hud.SetBusy(true);
    hud.Reset();
    EXPECT_FALSE(hud.HasOpenPanels());
    EXPECT_FALSE(hud.IsSubtitleVisible());
    EXPECT_EQ("", hud.GetMouseOverText());
    EXPECT_EQ("", hud.GetHint());
    // Neither the keyed texts nor the cursor belong to the reset.
    EXPECT_TRUE(hud.IsTextVisible("st_1"));
    EXPECT_TRUE(hud.IsBusy());
}

TEST(IngameHud, OnlyTextsKeyedAsSpokenAreHidden)
{
    struct st_Case {
        const char* key;
        bool visibleAfter;
    };
    const st_Case cases[] = {{"st_hero_1", false}, {"st_", false}, {"ST_x", true}, {"hint_st_1", true}, {"s", true}, {"", true}};
    cl_IngameMenu hud;
    for (const st_Case& c : cases)
        hud.SetText(c.key, "text");
    hud.RemoveSpokenTexts();
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.visibleAfter, hud.IsTextVisible(c.key));
        EXPECT_NE(nullptr, hud.GetText(c.key)) << "hidden, not removed";
    }
}

TEST(IngameHud, BusyCursorAndMouseOverLine)
{
    cl_IngameMenu hud;
    EXPECT_FALSE(hud.IsBusy());
    IIngameHud& seam = hud;
    seam.SetBusy(true);
    seam.SetMouseOverText("Diese Szene gibt es noch nicht!");
    EXPECT_TRUE(hud.IsBusy());
    EXPECT_EQ("Diese Szene gibt es noch nicht!", hud.GetMouseOverText());
    seam.SetBusy(false);
    EXPECT_FALSE(hud.IsBusy());
}

} // namespace
