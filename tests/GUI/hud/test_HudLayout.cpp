// The HUD's placement arithmetic: pillarbox bars, hot-spot pulse and marker placement, and where
// a text goes above its anchor.
#include <gtest/gtest.h>
#include "GUI/hud/HudLayout.h"

namespace {

// The picture may be between 4:3 and 1.6 wide for its height. At 5:4 the surplus is 1 - 1.25 /
// 1.3333 = 0.0625, half of it for each bar: 0.03125. Aspect 0 needs its own case, as the same
// formula would give two bars of 0.5 that cover everything.
TEST(HudLayout, PillarboxKeepsThePictureInsideTheAspectRange)
{
    struct st_Case {
        const char* name;
        float aspect;
        float pillar;
        float letterbox;
    };
    const st_Case cases[] = {
        {"4:3 inside the range", 4.0f / 3.0f, 0.0f, 0.0f},
        {"16:10 is the maximum", 1.6f, 0.0f, 0.0f},
        {"16:9 gets side bars", 16.0f / 9.0f, (1.0f - 1.6f / (16.0f / 9.0f)) / 2.0f, 0.0f},
        {"5:4 gets top and bottom bars", 1.25f, 0.0f, 0.03125f},
        {"no viewport yet", 0.0f, 0.0f, 0.0f},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const st_Pillarbox box = ComputePillarbox(c.aspect, 4.0f / 3.0f, 1.6f);
        EXPECT_NEAR(box.pillarWidth, c.pillar, 1e-5f);
        EXPECT_NEAR(box.letterboxHeight, c.letterbox, 1e-5f);
    }
    // The table repeats the formula for 16:9; this pins its result as a plain number: (1 - 0.9) /
    // 2 = 0.05.
    EXPECT_NEAR(ComputePillarbox(16.0f / 9.0f, 4.0f / 3.0f, 1.6f).pillarWidth, 0.05f, 1e-5f);
}

TEST(HudLayout, BarsReachOnePixelPastTheEdges)
{
    st_Pillarbox box;
    box.pillarWidth = 0.05f;
    const st_PillarboxBars sides = LayoutPillarboxBars(box, 1600.0f, 900.0f);
    EXPECT_TRUE(sides.sidesShown);
    EXPECT_FALSE(sides.topBottomShown);
    EXPECT_NEAR(sides.left.left, -1.0f / 900.0f, 1e-7f);
    // The bar starts one step outside the screen and is two steps wider than the pillar, so it
    // also reaches one step into the picture and leaves no gap on either side.
    EXPECT_NEAR(sides.left.width, 0.05f + 2.0f / 900.0f, 1e-6f);
    EXPECT_NEAR(sides.right.left + sides.right.width, 1.0f + 1.0f / 900.0f, 1e-6f);
    EXPECT_NEAR(sides.left.height, 1.0f + 2.0f / 1600.0f, 1e-6f);

    // Starts from a new box, or the pillar width set above would still show the side bars.
    box = st_Pillarbox();
    box.letterboxHeight = 0.03125f;
    const st_PillarboxBars lids = LayoutPillarboxBars(box, 1280.0f, 1024.0f);
    EXPECT_FALSE(lids.sidesShown);
    EXPECT_TRUE(lids.topBottomShown);
    EXPECT_NEAR(lids.bottom.top, 1.0f - 0.03125f - 1.0f / 1280.0f, 1e-6f);
    EXPECT_NEAR(lids.top.height, 0.03125f + 2.0f / 1280.0f, 1e-6f);
    // Before the first frame the viewport reads 0 pixels: no division by it.
    const st_PillarboxBars early = LayoutPillarboxBars(box, 0.0f, 0.0f);
    // Without a pixel size the overlap is dropped, and the bar spans exactly 0 to 1.
    EXPECT_FLOAT_EQ(early.top.left, 0.0f);
    EXPECT_FLOAT_EQ(early.top.width, 1.0f);
}

TEST(HudLayout, MarkersPulseOnceASecondAroundTheirCentre)
{
    // The values lie on 1 + 0.2 * sin(2 * pi * clock). The entry at 1.25 repeats the one at 0.25
    // to show the period of one second.
    const struct {
        float clock;
        float scale;
    } pulse[] = {{0.0f, 1.0f}, {0.25f, 1.2f}, {0.5f, 1.0f}, {0.75f, 0.8f}, {1.25f, 1.2f}};
    for (const auto& p : pulse)
        EXPECT_NEAR(HotspotPulseScale(p.clock), p.scale, 1e-5f) << p.clock;

    // The marker grows about its centre: 0.04 * 1.2 = 0.048 wide, so its left edge moves to 0.5 -
    // 0.024 = 0.476. Scaling from the corner would make it drift.
    const st_HudRect marker = PlaceHotspotMarker(0.5f, 0.4f, 0.04f, 0.05f, 1.2f);
    EXPECT_NEAR(marker.width, 0.048f, 1e-6f);
    EXPECT_NEAR(marker.height, 0.06f, 1e-6f);
    EXPECT_NEAR(marker.left + marker.width / 2, 0.5f, 1e-6f);
    EXPECT_NEAR(marker.top + marker.height / 2, 0.4f, 1e-6f);
}

TEST(HudLayout, TextsEndTwoCharacterHeightsAboveTheirAnchorAndStayOnScreen)
{
    struct st_Case {
        const char* name;
        float x, y, w, h, pillar, letterbox;
        float left, top;
    };
    const float f = 0.03375f;
    const st_Case cases[] = {
        {"centred above the anchor", 0.5f, 0.6f, 0.2f, 0.1f, 0, 0, 0.4f, 0.6f - 2 * f - 0.1f},
        {"pushed right of the left edge", 0.01f, 0.6f, 0.2f, 0.1f, 0, 0, 0.02f, 0.6f - 2 * f - 0.1f},
        {"pushed right of a side bar", 0.01f, 0.6f, 0.2f, 0.1f, 0.05f, 0, 0.07f, 0.6f - 2 * f - 0.1f},
        {"kept left of the right edge", 0.99f, 0.6f, 0.2f, 0.1f, 0, 0, 0.78f, 0.6f - 2 * f - 0.1f},
        {"kept below the top bar", 0.5f, 0.05f, 0.2f, 0.1f, 0, 0.03125f, 0.4f, 0.05125f},
        {"too wide: the right bound wins", 0.5f, 0.6f, 1.0f, 0.1f, 0, 0, -0.02f, 0.6f - 2 * f - 0.1f},
        {"too tall: the bottom bound wins", 0.5f, 0.6f, 0.2f, 1.0f, 0, 0, 0.4f, -0.02f},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        st_TextPlacementArea area;
        area.fontSize = f;
        area.pillarWidth = c.pillar;
        area.letterboxHeight = c.letterbox;
        // No row expects 0, so a result that was never written fails the check.
        float left = 0, top = 0;
        PlaceTextAbove(c.x, c.y, c.w, c.h, area, left, top);
        EXPECT_NEAR(left, c.left, 1e-5f);
        EXPECT_NEAR(top, c.top, 1e-5f);
    }
}

} // namespace
