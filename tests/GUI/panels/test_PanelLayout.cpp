// The panels' arithmetic without OGRE: inventory row, arrival, zoom steps, portraits and the
// dialogue panel's roll and hover index.
#include <gtest/gtest.h>
#include "GUI/hud/PanelLayout.h"

namespace {

TEST(InventoryLayout, RowOfSixteenSlotsCentredAndNarrowerWhenMoreIconsMustFit)
{
    // The expected icon width is one sixteenth of the bar up to 16 icons and one part in count
    // beyond that, so 20 icons share the bar at 1/20 each.
    struct st_Case {
        int count;
        float iconWidth;   // fraction of the bar's width
        float firstLeft;
    };
    const float barWidth = 1.0f, barHeight = 0.125f, aspect = 4.0f / 3.0f;
    // Three icons take 3/16 of the bar, so the row starts 1.5/16 left of the middle, at 0.40625.
    const st_Case cases[] = {
        {3, 1.0f / 16, 0.5f - 1.5f / 16},  // centred
        {16, 1.0f / 16, 0.0f},
        {20, 1.0f / 20, 0.0f},             // fills the bar
    };
    for (const st_Case& c : cases) {
        for (int k = 0; k < c.count; ++k) {
            const st_HudRect r = InventoryIconRect(barWidth, barHeight, aspect, c.count, k, 1.0f, 0.0f);
            EXPECT_NEAR(r.width, c.iconWidth, 1e-6f) << c.count << " icons";
            // Widths are fractions of the screen's width and heights of its height, so a square
            // needs the aspect ratio: 1/16 wide gives about 0.083 high at 4:3.
            EXPECT_NEAR(r.height, c.iconWidth * aspect, 1e-6f) << "square on screen";
            EXPECT_NEAR(r.left, c.firstLeft + k * c.iconWidth, 1e-6f) << c.count << " icons, icon " << k;
            EXPECT_NEAR(r.top + r.height, barHeight, 1e-6f) << "stands on the bar's bottom edge";
        }
        const st_HudRect last = InventoryIconRect(barWidth, barHeight, aspect, c.count, c.count - 1, 1.0f, 0.0f);
        // The space right of the last icon must equal the space left of the first.
        EXPECT_NEAR(last.left + last.width, barWidth - c.firstLeft, 1e-6f) << c.count << " icons: symmetric";
    }
}

TEST(InventoryLayout, ZoomGrowsAroundTheCentreAndArrivalStartsAboveLeft)
{
    const float w = 1.0f / 16, h = w * 1.25f;
    const st_HudRect normal = InventoryIconRect(1.0f, 0.125f, 1.25f, 3, 1, 1.0f, 0.0f);
    const st_HudRect zoomed = InventoryIconRect(1.0f, 0.125f, 1.25f, 3, 1, 2.0f, 0.0f);
    EXPECT_NEAR(zoomed.left + zoomed.width / 2, normal.left + normal.width / 2, 1e-6f);
    // The bottom edge stays on the bar while the icon grows, so all extra height goes upwards.
    // Here h is 0.078125, which puts the top at -0.03125, above the bar's own top edge.
    EXPECT_NEAR(zoomed.top, 0.125f - 2 * h, 1e-6f);
    const st_HudRect hidden = InventoryIconRect(1.0f, 0.125f, 1.25f, 3, 1, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(hidden.width, 0.0f);

    // Arrival: 0.05 left and 0.1 above the slot at its start, in the slot at its end.
    const st_HudRect start = InventoryIconRect(1.0f, 0.125f, 1.25f, 3, 1, 1.0f, kInventoryArrivalTime);
    EXPECT_NEAR(start.left, normal.left - 0.05f, 1e-6f);
    EXPECT_NEAR(start.top, normal.top - 0.1f, 1e-6f);
    const st_HudRect half = InventoryIconRect(1.0f, 0.125f, 1.25f, 3, 1, 1.0f, kInventoryArrivalTime / 2);
    EXPECT_NEAR(half.left, normal.left - 0.025f, 1e-6f) << "eased: half-way at half time";
    // The height at half time is only bounded, while the sideways movement is checked exactly.
    EXPECT_GT(half.top, start.top);
    EXPECT_LT(half.top, normal.top);
    (void)w;
}

TEST(InventoryArrival, FadesInHoldsAndFadesOutWhileClosedButStaysWhileOpen)
{
    struct st_Case {
        float remaining;  // seconds of the 1.5 left
        bool open;
        float alpha;
    };
    // v = EaseInEaseOut(remaining / 1.5): above 0.9 alpha = 10 (1 - v), up to 0.9 it holds 1,
    // from 0.5 down alpha = 2 v; an open bar holds 1 from half-way on.
    const st_Case cases[] = {
        {1.5f, false, 0.0f},          {1.2f, false, 0.8f},  // v = 0.92
        {1.05f, false, 1.0f},         {0.75f, false, 1.0f},
        {0.6f, false, 0.64f},         {0.3f, false, 0.16f}, // v = 0.32, 0.08
        {0.6f, true, 1.0f},           {0.3f, true, 1.0f},
        {1.2f, true, 0.8f},
    };
    for (const st_Case& c : cases)
        EXPECT_NEAR(InventoryArrivalAlpha(c.remaining, c.open), c.alpha, 1e-5f)
            << "remaining " << c.remaining << (c.open ? " open" : " closed");
}

TEST(InventoryScale, StepsOfTenPerSecondZoomInATenthAndOpenOrCloseInAFiftieth)
{
    struct st_Case {
        float scale;
        bool open, hovered, arriving;
        float dt;
        float next;
    };
    // Zooming moves by 10 * dt and opening or closing by 20 * dt, so 0.02 seconds closes from 1 to
    // 0.6. The step stops at its target instead of passing it: 1.2 goes to 1, not 0.7. In the last
    // case the bar is closed, so hovering does not hold the zoom.
    const st_Case cases[] = {
        {1.0f, true, true, false, 0.05f, 1.5f},   // zoom: 0.1 s from 1 to 2
        {1.5f, true, true, false, 0.05f, 2.0f},
        {2.0f, true, true, false, 0.05f, 2.0f},   // at most 2
        {2.0f, true, false, false, 0.05f, 1.5f},  // back towards 1
        {1.2f, true, false, false, 0.05f, 1.0f},  // not below 1
        {0.0f, true, false, false, 0.05f, 1.0f},  // opening: 0.05 s
        {0.0f, true, false, false, 0.02f, 0.4f},
        {1.0f, false, false, false, 0.02f, 0.6f}, // closing: twice the step
        {1.0f, false, false, false, 0.05f, 0.0f},
        {0.0f, false, false, true, 0.05f, 1.0f},  // arriving while closed: shown at 1
        {2.0f, false, true, false, 0.05f, 1.0f},
    };
    for (const st_Case& c : cases)
        EXPECT_NEAR(StepInventoryIconScale(c.scale, c.open, c.hovered, c.arriving, c.dt), c.next, 1e-6f)
            << "scale " << c.scale << " open " << c.open << " hovered " << c.hovered << " arriving " << c.arriving
            << " dt " << c.dt;
}

TEST(PartyLayout, PortraitsInARowSquareOnScreenWithTheirImageNames)
{
    // Portraits are numbered from 0, so the third starts after two widths of 0.0625.
    const st_HudRect third = PartyPortraitRect(2, 16.0f / 9.0f);
    EXPECT_FLOAT_EQ(third.left, 0.125f);
    EXPECT_FLOAT_EQ(third.top, 0.0f);
    EXPECT_FLOAT_EQ(third.width, 0.0625f);
    EXPECT_NEAR(third.height, 0.0625f * 16.0f / 9.0f, 1e-6f);

    struct st_Case {
        const char* tag;
        bool active, selected;
        const char* name;
    };
    // The name is put together in a fixed order: character, then the tag if there is one, then the
    // state. An empty tag must not leave a second underscore behind.
    const st_Case cases[] = {
        {"", false, false, "icon_characters_hero"},
        {"", true, false, "icon_characters_hero_active"},
        {"", true, true, "icon_characters_hero_active"},  // the current character, even hovered
        {"", false, true, "icon_characters_hero_selected"},
        {"wet", false, true, "icon_characters_hero_wet_selected"},
        {"wet", false, false, "icon_characters_hero_wet"},
    };
    for (const st_Case& c : cases)
        EXPECT_EQ(PartyPortraitMaterialName("characters_hero", c.tag, c.active, c.selected), c.name);
}

TEST(DialogPanel, HeightMovesAtMostSpeedTimesDtAndEndsOnTheTarget)
{
    struct st_Case {
        float height, target, speed, dt, next;
    };
    // The largest step is speed times dt, 0.08 for 0.1 seconds. From 0.19 that would pass 0.2, so
    // the height ends on the target; the first case would move 0.8 and is held the same way. The
    // last case needs no speed because it has already arrived.
    const st_Case cases[] = {
        {0.0f, 0.2f, 0.8f, 1.0f, 0.2f},     // rolls up within a quarter second: one big step is enough
        {0.0f, 0.2f, 0.8f, 0.1f, 0.08f},
        {0.2f, 0.0f, 0.8f, 0.1f, 0.12f},    // down
        {0.19f, 0.2f, 0.8f, 0.1f, 0.2f},
        {0.15f, 0.15f, 0.0f, 0.1f, 0.15f},
    };
    for (const st_Case& c : cases)
        EXPECT_NEAR(StepPanelHeight(c.height, c.target, c.speed, c.dt), c.next, 1e-6f)
            << c.height << " -> " << c.target;
}

TEST(DialogPanel, HoverIndexNamesALineOrNone)
{
    // An index past the end becomes -1 and not the last line, so a hover left over from a longer
    // list does not pick a line by mistake.
    EXPECT_EQ(ClampChoiceIndex(5, 3), -1);
    EXPECT_EQ(ClampChoiceIndex(3, 3), -1);
    EXPECT_EQ(ClampChoiceIndex(2, 3), 2);
    EXPECT_EQ(ClampChoiceIndex(0, 3), 0);
    EXPECT_EQ(ClampChoiceIndex(-1, 3), -1);
    EXPECT_EQ(ClampChoiceIndex(0, 0), -1);

    // Three lines in a panel, a gap of 0.01 between them.
    const st_HudRect panel{0.05f, 0.8f, 0.9f, 0.2f};
    // The rectangles are left, top, width and height. The first line ends at 0.86 and the second
    // begins at 0.87, so a point at 0.865 belongs to neither.
    const std::vector<st_HudRect> lines = {
        {0.07f, 0.82f, 0.86f, 0.04f}, {0.07f, 0.87f, 0.86f, 0.04f}, {0.07f, 0.92f, 0.86f, 0.04f}};
    struct st_Case {
        float x, y;
        int index;
        bool inside;
    };
    // The two results are independent: in a gap or the margin no line is hit, yet the point is
    // still inside the panel. The last point, at 0.7, lies above the panel's top of 0.8 and misses
    // both.
    const st_Case cases[] = {
        {0.5f, 0.83f, 0, true},  {0.5f, 0.89f, 1, true},   {0.5f, 0.95f, 2, true},
        {0.5f, 0.865f, -1, true}, // the gap between two lines
        {0.06f, 0.83f, -1, true}, // the side margin
        {0.5f, 0.7f, -1, false},
    };
    for (const st_Case& c : cases) {
        EXPECT_EQ(ChoiceIndexAt(lines, c.x, c.y), c.index) << c.x << "," << c.y;
        EXPECT_EQ(RectContains(panel, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

} // namespace
