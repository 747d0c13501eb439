// The rules of the symbol puzzles as plain tables: panel scoring and lamps, wheel turns,
// combinations, lock positions and the wheel of fortune's spin.
#include <cmath>
#include <gtest/gtest.h>
#include "minigames/PuzzleRules.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

TEST(PanelScore, CountsGreenThenEachNeededSymbolOnceThenRed)
{
    struct st_Case {
        std::vector<int> right;
        std::vector<int> shown;
        int green, yellow, red;
    };
    const st_Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 3, 0, 0},
        {{1, 2, 3}, {2, 1, 1}, 0, 2, 1},  // the needed 1 counts once
        {{4, 2, 3}, {4, 3, 3}, 2, 0, 1},  // a 3 right at its own place makes no other 3 yellow
        {{1, 2, 3}, {3, 1, 2}, 0, 3, 0},
        {{1, 1, 2}, {2, 2, 1}, 0, 2, 1},
        {{5, 6}, {7, 8}, 0, 0, 2},
        {{}, {}, 0, 0, 0},
    };
    for (const st_Case& c : cases) {
        const st_PanelScore score = ScorePanel(c.right, c.shown);
        EXPECT_EQ(score.green, c.green);
        EXPECT_EQ(score.yellow, c.yellow);
        EXPECT_EQ(score.red, c.red);
        // Lamp i shows the i-th of greens, yellows, reds, not the state of circle i.
        std::vector<int> lamps(static_cast<size_t>(c.green), LAMPCOLOUR_GREEN);
        lamps.insert(lamps.end(), static_cast<size_t>(c.yellow), LAMPCOLOUR_YELLOW);
        lamps.insert(lamps.end(), static_cast<size_t>(c.red), LAMPCOLOUR_RED);
        EXPECT_EQ(score.lamps, lamps);
    }
}

TEST(PanelLamps, CycleRedYellowGreenWithTheAnimationOfTheArrival)
{
    EXPECT_EQ(NextLampColour(LAMPCOLOUR_RED), LAMPCOLOUR_YELLOW);
    EXPECT_EQ(NextLampColour(LAMPCOLOUR_YELLOW), LAMPCOLOUR_GREEN);
    EXPECT_EQ(NextLampColour(LAMPCOLOUR_GREEN), LAMPCOLOUR_RED);
    EXPECT_STREQ(LampAnimation(LAMPCOLOUR_YELLOW), "r_to_y");
    EXPECT_STREQ(LampAnimation(LAMPCOLOUR_GREEN), "y_to_g");
    EXPECT_STREQ(LampAnimation(LAMPCOLOUR_RED), "g_to_r");
    // Green to yellow goes by way of red: two steps.
    int colour = LAMPCOLOUR_GREEN;
    std::vector<std::string> played;
    while (colour != LAMPCOLOUR_YELLOW) {
        colour = NextLampColour(colour);
        played.push_back(LampAnimation(colour));
    }
    EXPECT_EQ(played, (std::vector<std::string>{"g_to_r", "r_to_y"}));
}

TEST(WrapIndexTest, WrapsAtBothEnds)
{
    struct st_Case {
        int index, delta, count, expected;
    } const cases[] = {
        {0, -1, 5, 4}, {4, 1, 5, 0}, {2, 1, 5, 3}, {2, -1, 5, 1}, {0, 0, 1, 0}, {3, 0, 0, 0}, {7, 0, 5, 2}, {-6, 0, 5, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapIndex(c.index, c.delta, c.count), c.expected) << c.index << " " << c.delta << " " << c.count;
}

TEST(StoneWheelTurn, WrapsAndFollowsTheLastOccurrence)
{
    const std::vector<int> symbols{10, 20, 30, 20, 40};
    EXPECT_EQ(LastIndexOf(symbols, 20), 3);
    EXPECT_EQ(LastIndexOf(symbols, 10), 0);
    EXPECT_EQ(LastIndexOf(symbols, 99), -1);
    struct st_Case {
        int symbol, direction, expected;
    } const cases[] = {
        {10, 1, 40},   // left from the first symbol selects the last
        {40, -2, 10},  // right from the last wraps to the first
        {30, 1, 20},
        {30, -2, 20},
        {20, 1, 30},   // positioned by the later 20
        {20, -2, 40},
    };
    for (const auto& c : cases) {
        int turned = -1;
        ASSERT_TRUE(TurnStoneWheel(symbols, c.symbol, c.direction, turned));
        EXPECT_EQ(turned, c.expected) << c.symbol << " " << c.direction;
    }
    int untouched = 7;
    EXPECT_FALSE(TurnStoneWheel(symbols, 99, 1, untouched));
    EXPECT_EQ(untouched, 7);
}

TEST(StoneWheelCombination, FirstWhoseEveryEntryMatches)
{
    std::vector<st_WheelCombination> codes(4);
    codes[0].entries = {{"a", 1}, {"ghost", 2}};  // names no wheel: unreachable
    codes[1].entries = {{"a", 1}, {"b", 2}};
    codes[2].entries = {{"a", 1}, {"b", 2}};  // same symbols as the one before
    codes[3].entries = {{"b", 3}};
    const std::vector<std::pair<std::string, int>> wheels{{"a", 1}, {"b", 2}, {"a", 5}};
    EXPECT_EQ(MatchCombination(codes, wheels), 1);
    EXPECT_EQ(MatchCombination(codes, {{"a", 1}, {"b", 3}}), 3);
    EXPECT_EQ(MatchCombination(codes, {{"a", 2}, {"b", 2}}), -1);
    // The first wheel of an id counts: a later "a" showing 1 does not help.
    EXPECT_EQ(MatchCombination(codes, {{"a", 5}, {"b", 2}, {"a", 1}}), -1);
    EXPECT_EQ(MatchCombination({}, wheels), -1);
}

TEST(SymbolLockPositions, WrapWithinEightAndOpenAtThreeFiveSeven)
{
    struct st_Case {
        int position, delta, expected;
    } const cases[] = {{0, -1, 7}, {7, 1, 0}, {3, 1, 4}, {3, -1, 2}, {-5, 0, 7}, {12, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MoveLockPosition(c.position, c.delta), c.expected) << c.position << " " << c.delta;
    EXPECT_TRUE(IsLockSolution(3, 5, 7));
    EXPECT_FALSE(IsLockSolution(3, 5, 6));
    EXPECT_FALSE(IsLockSolution(7, 5, 3));
}

TEST(FortuneCount, LandsOnAFieldOfTheTargetColour)
{
    struct st_Case {
        int colours, repeats, rounds, startField, answer, fieldsToGo, endColour;
    } const cases[] = {
        {4, 3, 2, 0, 3, 26, 2},  // ends on field 26 % 12 = 2
        {4, 1, 1, 5, 1, 3, 0},   // start field 5 reads as colour 1: one less to go
        {3, 2, 1, 1, 3, 7, 2},
    };
    for (const auto& c : cases) {
        const float fieldAngle = kTwoPi / static_cast<float>(c.colours * c.repeats);
        const float angle = (c.startField + 0.5f) * fieldAngle;
        const int selected = FortuneSelectedColour(angle, fieldAngle, c.colours);
        const int toGo = FortuneFieldsToGo(c.colours, c.rounds, c.repeats, c.answer - 1, selected);
        EXPECT_EQ(toGo, c.fieldsToGo);
        EXPECT_EQ((c.startField + toGo) % c.colours, c.endColour);
    }
    EXPECT_EQ(FortuneSelectedColour(1.0f, 0.0f, 4), 0);
    EXPECT_EQ(FortuneSelectedColour(1.0f, 0.5f, 0), 0);
}

// Runs a spin frame by frame; the number of frames, clicks and whether it ended.
struct st_SpinRun {
    int frames = 0;
    int clicks = 0;
    bool ended = false;
    float turned = 0.0f;
};
st_SpinRun RunSpin(int fieldsToGo, float fieldAngle, float maxFieldSpeed, float speed, float seconds, int maxFrames)
{
    st_FortuneSpin spin;
    spin.fieldsToGo = fieldsToGo;
    spin.spinning = true;
    st_SpinRun run;
    while (run.frames < maxFrames && !run.ended) {
        const st_FortuneFrame frame = FortuneAdvance(spin, fieldAngle, maxFieldSpeed, speed, seconds);
        ++run.frames;
        run.clicks += frame.clicked;
        run.ended = frame.ended;
        run.turned += frame.step;
    }
    return run;
}

TEST(FortuneSpin, SlowsDownAndEndsAfterItsFields)
{
    const float fieldAngle = kTwoPi / 12.0f;
    struct st_Case {
        int fieldsToGo;
        float maxFieldSpeed, speed, seconds;
        bool clicksEveryField;
    } const cases[] = {
        {26, 0.5f, 2.0f, 1.0f / 60.0f, true},   // below one field per frame: every field clicks
        {26, 3.0f, 2.0f, 1.0f / 30.0f, false},  // whole fields within a frame pass silently
        {26, 3.0f, 10.0f, 0.1f, false},         // speed x frame time reaches 1: still ends
        {5, 100.0f, 50.0f, 0.1f, false},
        {1, 1.0f, 1.0f, 0.1f, true},
    };
    for (const auto& c : cases) {
        const st_SpinRun run = RunSpin(c.fieldsToGo, fieldAngle, c.maxFieldSpeed, c.speed, c.seconds, 100000);
        EXPECT_TRUE(run.ended) << c.speed << " " << c.seconds;
        EXPECT_LT(run.frames, 100000);
        if (c.clicksEveryField)
            EXPECT_EQ(run.clicks, c.fieldsToGo);
        EXPECT_LE(run.clicks, c.fieldsToGo);
        // The wheel turns the fields it had to go, up to less than one field.
        EXPECT_GT(run.turned, (c.fieldsToGo - 1) * fieldAngle);
        EXPECT_LT(run.turned, (c.fieldsToGo + 1) * fieldAngle);
    }
}

TEST(FortuneSpin, DoesNothingWhenNotSpinning)
{
    st_FortuneSpin idle;
    idle.fieldsToGo = 3;
    const st_FortuneFrame frame = FortuneAdvance(idle, 0.5f, 1.0f, 1.0f, 0.1f);
    EXPECT_EQ(frame.step, 0.0f);
    EXPECT_FALSE(frame.ended);
    EXPECT_EQ(idle.fieldsToGo, 3);
}

TEST(LuaQuoteTest, MakesAnyTextAStringLiteral)
{
    EXPECT_EQ(LuaQuote("circle1"), "\"circle1\"");
    EXPECT_EQ(LuaQuote("1"), "\"1\"");
    EXPECT_EQ(LuaQuote("a\"] = os.exit() --"), "\"a\\\"] = os.exit() --\"");
    EXPECT_EQ(LuaQuote("back\\slash"), "\"back\\\\slash\"");
    EXPECT_EQ(LuaQuote(std::string("x\ny", 3)), "\"x\\010y\"");
}

}  // namespace
