// The travel map's trail: where marks go as the icon moves.
#include "minigames/maps/TravelRules.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The frames (from 1) in which a mark goes, for an icon moving by step pixels a frame.
std::string MarkedFrames(float distance, float stepX, float stepY, int frames)
{
    cl_TravelTrail trail(distance);
    // Start sets the first mark and refuses a distance that is not above 0. Advance must then
    // refuse too, or the "none" rows would gain frame numbers.
    std::string marked = trail.Start({100.0f, 50.0f}) ? "start" : "none";
    for (int frame = 1; frame <= frames; ++frame)
        if (trail.Advance({100.0f + stepX * frame, 50.0f + stepY * frame}))
            marked += " " + std::to_string(frame);
    return marked;
}

}  // namespace

TEST(TravelRules, AMarkEachTimeTheIconHasComeTheDistance)
{
    // At 5 px a frame the fourth frame is 20 px from the last mark, which is just enough, and
    // counting begins anew there. A 3-4 step is also 5 px long, so the distance is measured in a
    // straight line.
    const struct {
        const char* what;
        float distance, stepX, stepY;
        const char* marks;
    } cases[] = {
        {"5 px a frame, distance 20", 20.0f, 5.0f, 0.0f, "start 4 8 12"},
        {"3-4-5 steps, distance 20", 20.0f, 3.0f, 4.0f, "start 4 8 12"},
        {"standing still", 20.0f, 0.0f, 0.0f, "start"},
        {"faster than the distance: at most one a frame", 20.0f, 50.0f, 0.0f, "start 1 2 3 4 5 6 7 8 9 10 11 12"},
        {"backwards", 20.0f, -10.0f, 0.0f, "start 2 4 6 8 10 12"},
        {"distance 0 is refused", 0.0f, 5.0f, 0.0f, "none"},
        {"a negative distance is refused", -5.0f, 5.0f, 0.0f, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkedFrames(c.distance, c.stepX, c.stepY, 12), c.marks) << c.what;
}

TEST(TravelRules, TheLastMarkIsWhereTheIconWas)
{
    cl_TravelTrail trail(10.0f);
    ASSERT_TRUE(trail.Start({1.0f, 2.0f}));
    EXPECT_FALSE(trail.Advance({6.0f, 2.0f}));
    EXPECT_FLOAT_EQ(trail.GetLast().x, 1.0f);
    // 10.5 px from the first mark is past the distance of 10; the new mark goes to the icon at
    // 11.5, not to 11.
    EXPECT_TRUE(trail.Advance({11.5f, 2.0f}));
    EXPECT_FLOAT_EQ(trail.GetLast().x, 11.5f);
    EXPECT_FLOAT_EQ(trail.GetLast().y, 2.0f);
    EXPECT_FALSE(cl_TravelTrail::IsUsableDistance(0.0f));
    EXPECT_TRUE(cl_TravelTrail::IsUsableDistance(0.5f));
}
