#include "minigames/maps/MapGeometry.h"

#include <gtest/gtest.h>

TEST(MapGeometry, ParseVector2SplitsAtTheFirstBlank)
{
    const struct {
        const char* text;
        float x, y;
    } cases[] = {
        {"0.25 0.75", 0.25f, 0.75f},
        {"0.5", 0.0f, 0.5f},          // no blank: all of it is y
        {"", 0.0f, 0.0f},
        {"abc 0.5", 0.0f, 0.5f},      // unreadable x
        {"0.5 abc", 0.5f, 0.0f},      // unreadable y
        {"1 2 3", 1.0f, 2.0f},        // the rest after the first blank is y
        {"-0.1 1e-1", -0.1f, 0.1f},
    };
    for (const auto& c : cases) {
        const st_MapPoint p = parseVector2(c.text);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.text;
    }
}

TEST(MapGeometry, RectEdgesAreInsideCircleRimIsNot)
{
    const st_MapPoint ul{0.25f, 0.5f}, br{0.5f, 0.75f};
    EXPECT_TRUE(InsideMapRect(ul, br, {0.25f, 0.5f}));
    EXPECT_TRUE(InsideMapRect(ul, br, {0.5f, 0.75f}));
    EXPECT_TRUE(InsideMapRect(ul, br, {0.375f, 0.625f}));
    EXPECT_FALSE(InsideMapRect(ul, br, {0.2499f, 0.6f}));
    EXPECT_FALSE(InsideMapRect(ul, br, {0.3f, 0.7501f}));

    const st_MapPoint c{0.5f, 0.5f};
    EXPECT_TRUE(InsideMapCircle(c, 0.25f, {0.5f, 0.5f}));
    EXPECT_TRUE(InsideMapCircle(c, 0.25f, {0.7f, 0.5f}));
    EXPECT_FALSE(InsideMapCircle(c, 0.25f, {0.75f, 0.5f})); // exactly on the rim
    EXPECT_FALSE(InsideMapCircle(c, 0.25f, {0.5f, 0.25f}));
    EXPECT_FALSE(InsideMapCircle(c, 0.0f, {0.5f, 0.5f}));   // no radius, no area
}
