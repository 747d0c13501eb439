// The book's rules that need no scene: the sheets a page turn leaves, the zoom towards the
// opened book and the entry under a point of a page.
#include <list>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "GUI/menu/BookLayout.h"
#include "GUI/menu/cl_MainMenu.h"
#include "common/CommonIncludes.h"

namespace {

using Pages = std::vector<std::string>;

struct st_TurnCase {
    const char* name;
    Pages before;
    std::string page;
    bool turns;
    bool forward;
    const char* animation;  // null when nothing turns
    Pages after;
};

TEST(BookLayout, PageTurnsKeepThePreviousAndTheNewestSpread)
{
    const st_TurnCase cases[] = {
        {"the closed book opens", {}, "MainPage", true, true, kBookOpenAnimation, {"MainPage_left", "MainPage"}},
        {"a second spread turns a sheet",
         {"MainPage_left", "MainPage"},
         "NewGame",
         true,
         true,
         kBookTurnAnimation,
         {"MainPage_left", "MainPage", "NewGame_left", "NewGame"}},
        {"a third spread pushes the first out",
         {"MainPage_left", "MainPage", "NewGame_left", "NewGame"},
         "LoadGame",
         true,
         true,
         kBookTurnAnimation,
         {"NewGame_left", "NewGame", "LoadGame_left", "LoadGame"}},
        {"the page on the right sheet already",
         {"MainPage_left", "MainPage", "NewGame_left", "NewGame"},
         "NewGame",
         false,
         true,
         nullptr,
         {"MainPage_left", "MainPage", "NewGame_left", "NewGame"}},
        {"the previous spread's page is visible too",
         {"MainPage_left", "MainPage", "NewGame_left", "NewGame"},
         "MainPage",
         false,
         true,
         nullptr,
         {"MainPage_left", "MainPage", "NewGame_left", "NewGame"}},
        {"back turns to the previous spread",
         {"MainPage_left", "MainPage", "NewGame_left", "NewGame"},
         "last",
         true,
         false,
         kBookTurnAnimation,
         {"MainPage_left", "MainPage"}},
        {"back with one spread does nothing", {"MainPage_left", "MainPage"}, "last", false, true, nullptr,
         {"MainPage_left", "MainPage"}},
        {"back on the closed book does nothing", {}, "last", false, true, nullptr, {}},
    };
    for (const st_TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pages pages = c.before;
        const st_PageTurn turn = TurnBookTo(pages, c.page);
        EXPECT_EQ(turn.turns, c.turns);
        EXPECT_EQ(pages, c.after);
        if (c.turns) {
            EXPECT_EQ(turn.forward, c.forward);
            EXPECT_STREQ(turn.animation, c.animation);
        }
    }
}

TEST(BookLayout, BackTwiceAfterTwoPageChangesReturnsOneSpread)
{
    Pages pages;
    TurnBookTo(pages, "MainPage");
    TurnBookTo(pages, "NewGame");
    TurnBookTo(pages, "LoadGame");
    EXPECT_TRUE(TurnBookTo(pages, "last").turns);
    EXPECT_EQ(pages, (Pages{"NewGame_left", "NewGame"}));
    EXPECT_FALSE(TurnBookTo(pages, "last").turns);
    EXPECT_EQ(pages, (Pages{"NewGame_left", "NewGame"}));
    // Going on from there turns forward again.
    const st_PageTurn turn = TurnBookTo(pages, "Preferences");
    EXPECT_TRUE(turn.forward);
    EXPECT_STREQ(turn.animation, kBookTurnAnimation);
}

TEST(BookLayout, TheMainPageOfARunningGameIsItsOwn)
{
    EXPECT_EQ(BookPageFor("MainPage", false), "MainPage");
    EXPECT_EQ(BookPageFor("MainPage", true), "MainPageIngame");
    EXPECT_EQ(BookPageFor("NewGame", true), "NewGame");
    EXPECT_EQ(BookPageFor("last", true), "last");
}

TEST(BookLayout, ZoomEasesFromTheClosedBookToTheOpenOneInItsDuration)
{
    float elapsed = 0.0f, duration = 1.0f, zoom = kBookZoomClosed;
    std::vector<float> seen;
    // Steps that add up to the duration exactly.
    for (int i = 0; i < 8; ++i) {
        zoom = AdvanceBookZoom(elapsed, duration, 0.125f, zoom);
        seen.push_back(zoom);
    }
    // Slow at both ends, fastest in the middle; half-way at half the time.
    EXPECT_NEAR(seen[0], 0.79f - 0.29f * EaseInEaseOut(0.125f), 1e-5f);
    EXPECT_NEAR(seen[3], 0.79f - 0.29f * 0.5f, 1e-5f);
    EXPECT_LT(seen[0] - seen[1], seen[3] - seen[4]);
    EXPECT_LT(seen[6] - seen[7], seen[3] - seen[4]) << "slowing down at the end";
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i], seen[i - 1]);
    EXPECT_NEAR(seen[7], kBookZoomOpen, 1e-5f);
    EXPECT_EQ(duration, 1.0f) << "the zoom ends only once the time is beyond its duration";

    // The step beyond the end stops the zoom at the open book.
    zoom = AdvanceBookZoom(elapsed, duration, 0.125f, zoom);
    EXPECT_FLOAT_EQ(zoom, kBookZoomOpen);
    EXPECT_EQ(duration, 0.0f);
    EXPECT_EQ(elapsed, 0.0f);
    // No zoom runs: the zoom stays.
    EXPECT_FLOAT_EQ(AdvanceBookZoom(elapsed, duration, 5.0f, 0.6f), 0.6f);
    EXPECT_EQ(elapsed, 0.0f);
}

TEST(BookLayout, AZoomEndingBetweenFramesStillReachesTheOpenBook)
{
    float elapsed = 0.0f, duration = 1.0f, zoom = kBookZoomClosed;
    zoom = AdvanceBookZoom(elapsed, duration, 0.7f, zoom);
    EXPECT_GT(zoom, 0.55f);
    zoom = AdvanceBookZoom(elapsed, duration, 0.7f, zoom);
    EXPECT_FLOAT_EQ(zoom, kBookZoomOpen);
}

st_PageEntry Text(const std::string& event, float left, float top, float width, float height, int align)
{
    st_PageEntry entry;
    entry.event = event;
    entry.printable.text = event;
    entry.printable.left = left;
    entry.printable.top = top;
    entry.printable.width = width;
    entry.printable.height = height;
    entry.printable.align = align;
    return entry;
}

TEST(BookLayout, TheEntryUnderAPointFollowsItsAlignmentAndItsStrictEdges)
{
    std::list<st_PageEntry> page = {
        Text("left", 0.1f, 0.1f, 0.2f, 0.05f, 0),
        Text("centred", 0.5f, 0.3f, 0.2f, 0.05f, 1),   // 0.4 .. 0.6
        Text("right", 0.9f, 0.5f, 0.2f, 0.05f, 2),     // 0.7 .. 0.9
        Text("under", 0.0f, 0.7f, 1.0f, 0.2f, 0),      // a large picture ...
        Text("over", 0.4f, 0.75f, 0.2f, 0.05f, 0),     // ... with a later entry on top
    };
    struct st_Point {
        float u, v;
        const char* entry;  // null: none
    };
    const st_Point points[] = {
        {0.2f, 0.12f, "left"},
        {0.1f, 0.12f, nullptr},    // on the left edge: outside
        {0.3f, 0.12f, nullptr},    // on the right edge
        {0.2f, 0.1f, nullptr},     // on the top edge
        {0.2f, 0.15f, nullptr},    // on the bottom edge
        {0.45f, 0.32f, "centred"},
        {0.55f, 0.32f, "centred"},
        {0.65f, 0.32f, nullptr},   // inside left .. left + width, but the text is centred on left
        {0.75f, 0.52f, "right"},
        {0.95f, 0.52f, nullptr},   // beyond the right edge where right-aligned text ends
        {0.5f, 0.77f, "over"},     // the last entry that holds the point
        {0.2f, 0.77f, "under"},
        {0.5f, 0.95f, nullptr},
    };
    for (const st_Point& p : points) {
        SCOPED_TRACE(std::to_string(p.u) + ", " + std::to_string(p.v));
        st_PageEntry* found = EntryUnder(page, p.u, p.v);
        if (!p.entry) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->event, p.entry);
        }
    }
}

TEST(BookLayout, AWiderTextIsHitOverItsNewWidth)
{
    std::list<st_PageEntry> page = {Text("name", 0.5f, 0.2f, 0.1f, 0.06f, 1)};
    EXPECT_EQ(EntryUnder(page, 0.58f, 0.22f), nullptr);
    // Printed again with a longer text: the printer measured it wider.
    page.front().printable.width = 0.3f;
    EXPECT_NE(EntryUnder(page, 0.58f, 0.22f), nullptr);
    EXPECT_NE(EntryUnder(page, 0.36f, 0.22f), nullptr);
}

TEST(BookLayout, OnlyThePageEntitiesHaveFaces)
{
    EXPECT_EQ(BookFaceOf("_page1"), -1);
    EXPECT_EQ(BookFaceOf("_page2"), 0);
    EXPECT_EQ(BookFaceOf("_page3"), 1);
    EXPECT_EQ(BookFaceOf("_page4"), 2);
    EXPECT_EQ(BookFaceOf("_page5"), 3);
    EXPECT_EQ(BookFaceOf("_page6"), -1);
    EXPECT_EQ(BookFaceOf(""), -1);
}

}  // namespace
