/*
 * Plays the cauldron minigame without a window by feeding it mouse positions and game time, then
 * reads back its step, shelf, swirl and the events sent to the caller. The layout tests call the
 * geometry directly; the others use a fixture whose helpers turn a drop, a stir or a wait into the
 * calls that input and frames would cause. PlayTo chains these helpers into the recipe up to a
 * chosen step, so a test can begin in the middle and try one rule there. Start has to come first,
 * because the helpers read icons, centre and sector from the running game.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_MGAlchemy.h"
#include "minigames/cl_Mixture.h"

namespace {

typedef cl_MGAlchemy G;

TEST(CauldronLayout, SidePanelsAndCentreFor4To3And16To9)
{
    struct st_Case {
        float aspect, width, startX, endX, centreX;
    };
    // Panel width and the centre's shift to the left shrink with the aspect. 1.6 is 1.2 times 4/3,
    // which gives 0.25 / 1.2 and 0.1275 / 1.2. The end position is the start less the width, as in
    // 0.95 - 0.1875 = 0.7625.
    const st_Case cases[] = {
        {4.0f / 3.0f, 0.25f, 1.0f, 0.75f, 0.3725f},
        {16.0f / 9.0f, 0.1875f, 0.95f, 0.7625f, 0.5f - 0.1275f * 0.75f},
        {1.6f, 0.25f / 1.2f, 1.0f, 1.0f - 0.25f / 1.2f, 0.5f - 0.1275f / 1.2f},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        const st_AlchemyLayout layout(c.aspect);
        EXPECT_NEAR(layout.panelWidth, c.width, 1e-5f);
        EXPECT_NEAR(layout.panelStartX, c.startX, 1e-5f);
        EXPECT_NEAR(layout.panelEndX, c.endX, 1e-5f);
        EXPECT_NEAR(layout.centre.x, c.centreX, 1e-5f);
        EXPECT_FLOAT_EQ(layout.centre.y, 0.5f);
    }
}

TEST(CauldronLayout, SectorsCountClockwiseFromStraightUp)
{
    const Ogre::Vector2 c(0.4f, 0.5f);
    struct st_Case {
        float x, y;
        int sector;
    };
    // The first eight points lie slightly to either side of the axes. The last four lie exactly on
    // them and belong to the sector that begins there clockwise: straight right is 90 degrees, and
    // 90 / 45 gives 2.
    const st_Case cases[] = {
        {0.41f, 0.3f, 0},  {0.6f, 0.49f, 1}, {0.6f, 0.51f, 2}, {0.41f, 0.7f, 3}, {0.39f, 0.7f, 4},
        {0.2f, 0.51f, 5},  {0.2f, 0.49f, 6}, {0.39f, 0.3f, 7}, {0.4f, 0.3f, 0},  {0.4f, 0.7f, 4},
        {0.6f, 0.5f, 2},   {0.2f, 0.5f, 6},
    };
    for (const st_Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.x << "," << k.y);
        EXPECT_EQ(G::SectorOf(Ogre::Vector2(k.x, k.y), c, 8), k.sector);
    }
}

// The cauldron without a window: no scene, overlays or sound, but the shelf, the stirring and
// the whole recipe work on the game clock given by the test.
class CauldronTest : public ::testing::Test {
protected:
    // The caller decides what a mistake does: with one the game sends "wrong" and stays in its
    // step, without one the recipe restarts.
    void Start(bool withCaller)
    {
        game.Start("minigames_kopftopf", withCaller ? &caller.logic : nullptr);
    }
    void TearDown() override { game.Abort(); }

    // The margin of 1e-4 keeps rounding in the summed time from adding a frame, so one second at
    // 0.05 gives 20 updates.
    void Run(float seconds, float step = 0.05f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
            game.Update(step);
    }
    // Screen point of a shelf icon's centre (where it rests now).
    Ogre::Vector2 IconAt(const std::string& id) const
    {
        // Icon positions are relative to the sliding panel, so a point taken during the slide is
        // stale after the next update. Invisible icons are found too, which lets a test aim at an
        // empty place on the shelf.
        for (const auto& ingredient : game.GetIngredients())
            if (ingredient.id == id)
                return Ogre::Vector2(game.GetPanelX() + ingredient.x, 0.333f + ingredient.y);
        // Marks the test as failed without ending it, so a point still has to be returned.
        ADD_FAILURE() << "no icon " << id;
        return Ogre::Vector2::ZERO;
    }
    // The game acts on releases: the first takes the ingredient in hand, the second lets it go
    // just below the centre, well inside the mixture. No frame is needed for the step to change,
    // so tests check it right after a drop.
    void Drop(const std::string& id)
    {
        const Ogre::Vector2 icon = IconAt(id);
        game.MouseUp(icon.x, icon.y, 0);
        game.MouseUp(game.GetCentre().x, game.GetCentre().y + 0.05f, 0);
    }
    Ogre::Vector2 SectorPoint(int sector) const
    {
        // The added half aims at the middle of the sector, away from its borders: sector 0 gives
        // 22.5 degrees. Screen y grows downwards, hence the minus before the cosine.
        const float a = (float(sector) + 0.5f) * Ogre::Math::PI / 4.0f;
        return game.GetCentre() + 0.15f * Ogre::Vector2(std::sin(a), -std::cos(a));
    }
    // One sector further (clockwise +1, counter-clockwise -1, or a jump of 2), then a frame.
    void Stir(int by, float dt = 0.05f)
    {
        // Adding 8 keeps the remainder from going negative: one back from sector 0 is 7, not -1.
        const int next = (game.GetCurrentSector() + by + 8) % 8;
        const Ogre::Vector2 p = SectorPoint(next);
        game.MouseMoved(p.x, p.y);
        game.Update(dt);
    }
    void StirUntil(int by, int step, int limit = 2000)
    {
        // The limit ends the loop when the game does not advance; the assertion then fails, as it
        // does when one stir runs past the wanted step.
        for (int i = 0; i < limit && game.GetStep() < step; ++i)
            Stir(by);
        ASSERT_EQ(game.GetStep(), step);
    }
    void RunUntil(int step, float limit = 30.0f)
    {
        for (float t = 0.0f; t < limit && game.GetStep() < step; t += 0.05f)
            game.Update(0.05f);
        ASSERT_EQ(game.GetStep(), step);
    }
    // Plays the recipe right up to the step; each move runs while the game is before its end.
    void PlayTo(int step)
    {
        struct st_Move {
            int until;
            std::function<void()> play;
        };
        // A move is skipped once its end step is reached, so a test can call this again from
        // wherever the game stands. Moves that span several steps cap their goal: for step 5 the
        // stirring stops at 5, where a goal of 7 would overshoot and fail the last check.
        const std::vector<st_Move> moves = {
            {0, [&] { RunUntil(0); }},                                  // intro
            {1, [&] { Drop(G::ING_GEISTERPILZE); }},                    // 0
            {2, [&] { StirUntil(1, 2); }},                              // 1: either way past 120 degrees
            {3, [&] { RunUntil(3); }},                                  // 2: calm down
            {4, [&] { Drop(G::ING_SCHIMMELSCHLEIM); }},                 // 3
            {7, [&] { StirUntil(-1, std::min(step, 7)); }},             // 4 to 6: counter-clockwise
            {8, [&] { Drop(G::ING_SCHWEISSAXERLN); }},                  // 7
            {9, [&] { RunUntil(9); }},                                  // 8
            {10, [&] { StirUntil(2, 10); }},                            // 9: fast
            {11, [&] { RunUntil(11); }},                                // 10
            {12, [&] { Drop(G::ING_GEWEIHPULVER); }},                   // 11
            {20, [&] { RunUntil(std::min(step, 20)); }},                // 12 to 19: colours
            {21, [&] { Drop(G::ING_KNOCHENWUERMER); }},                 // 20
            {22, [&] { Drop(G::ING_SPECKMADEN); }},                     // 21
            {23, [&] { StirUntil(1, 23); }},                            // 22
            {24, [&] { StirUntil(-1, 24); }},                           // 23
            {25, [&] { StirUntil(1, 25); }},                            // 24
            {26, [&] { Drop(G::ING_PFEFFERMINZE); }},                   // 25
            {27, [&] { StirUntil(1, 27); }},                            // 26
            {28, [&] { RunUntil(28); }},                                // 27
        };
        for (const st_Move& move : moves) {
            if (game.GetStep() >= step)
                break;
            if (game.GetStep() >= move.until)
                continue;
            move.play();
            // A failed ASSERT leaves only the helper it stands in, so without this check the
            // remaining moves would play on in the wrong step.
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_EQ(game.GetStep(), step);
    }

    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGAlchemy game;
};

TEST_F(CauldronTest, StartsWithTheIntroAndTheFirstInstruction)
{
    Start(true);
    EXPECT_EQ(game.GetStep(), -2);
    EXPECT_FLOAT_EQ(game.GetStepTimer(), 3.0f);
    EXPECT_EQ(game.GetExpected(), G::ING_GEISTERPILZE);
    EXPECT_EQ(game.GetStepTitle(), " 1:");
    ASSERT_EQ(game.GetIngredients().size(), 7u);
    EXPECT_EQ(game.GetIngredients()[0].id, G::ING_GEISTERPILZE);
    // 4:3: square icons are size high and size / aspect wide.
    EXPECT_NEAR(game.GetIngredients()[0].width, 0.24746667f * 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(game.GetPanelX(), 1.0f);
    // One frame more than the 3 seconds of the timer, so that rounding cannot leave the intro a
    // frame short. With the next wait this makes the 4.1 seconds other tests run to reach step 0.
    Run(3.05f);
    EXPECT_EQ(game.GetStep(), -1);
    Run(1.05f);
    EXPECT_EQ(game.GetStep(), 0);
    // The panels stop where the last frame of the slide put them, near their end.
    EXPECT_NEAR(game.GetPanelX(), 0.75f, 0.01f);
}

TEST_F(CauldronTest, ShelfPicksSwapsAndPutsBack)
{
    Start(true);
    Run(4.1f);
    const Ogre::Vector2 mushrooms = IconAt(G::ING_GEISTERPILZE);
    game.MouseUp(mushrooms.x, mushrooms.y, 0);
    EXPECT_EQ(game.GetGrabbed(), G::ING_GEISTERPILZE);
    EXPECT_FALSE(game.GetIngredients()[0].visible);
    // Picking with a full hand swaps: the mint, fourth on the shelf, is taken and the mushrooms go
    // back to their place.
    const Ogre::Vector2 mint = IconAt(G::ING_PFEFFERMINZE);
    game.MouseUp(mint.x, mint.y, 0);
    EXPECT_EQ(game.GetGrabbed(), G::ING_PFEFFERMINZE);
    EXPECT_TRUE(game.GetIngredients()[0].visible);
    EXPECT_FALSE(game.GetIngredients()[3].visible);
    game.MouseUp(0.05f, 0.05f, 0);  // neither shelf nor cauldron
    EXPECT_EQ(game.GetGrabbed(), "");
    EXPECT_TRUE(game.GetIngredients()[3].visible);
    game.MouseUp(game.GetCentre().x, game.GetCentre().y, 0);  // nothing held
    // Picking, swapping and putting back tell the caller nothing, and neither does a release over
    // the cauldron with an empty hand.
    EXPECT_EQ(caller.Events(), std::vector<std::string>{});

    // Hovering zooms to 1.3 within 0.03 s and back.
    game.MouseMoved(mint.x, mint.y);
    game.Update(0.03f);
    EXPECT_FLOAT_EQ(game.GetIngredients()[3].scale, 1.3f);
    game.MouseMoved(0.05f, 0.05f);
    game.Update(0.03f);
    EXPECT_FLOAT_EQ(game.GetIngredients()[3].scale, 1.0f);
}

TEST_F(CauldronTest, InsideMixtureIsACircleCorrectedForTheAspect)
{
    Start(true);
    const Ogre::Vector2 c = game.GetCentre();
    EXPECT_TRUE(game.InsideMixture(c.x, c.y));
    EXPECT_TRUE(game.InsideMixture(c.x + 0.29f, c.y));   // 0.29 * 4/3 < 0.4
    EXPECT_FALSE(game.InsideMixture(c.x + 0.31f, c.y));  // 0.31 * 4/3 > 0.4
    EXPECT_TRUE(game.InsideMixture(c.x, c.y + 0.39f));
    EXPECT_FALSE(game.InsideMixture(c.x, c.y - 0.41f));
}

TEST_F(CauldronTest, SectorStepsCountPerDirectionAndChangeTheSwirl)
{
    Start(true);
    struct st_Case {
        int by;
        float speed;
        int clockwise, counter;
    };
    // From sector 0, counters at -1.
    const st_Case cases[] = {
        {1, -0.07f, 0, -1}, {2, -0.21f, 2, -1}, {-1, -0.14f, -1, 0}, {-2, 0.0f, -1, 2}, {4, 0.0f, -1, 2}, {3, 0.0f, -1, 2},
    };
    // The rows build on each other, as swirl and counters carry over. A clockwise sector adds
    // -0.07 and a counter-clockwise one +0.07, so +1, +2, -1 and -2 lead to -0.07, -0.21, -0.14
    // and 0. Turning round puts the other counter back to -1. Jumps of 3 or 4 sectors count for
    // neither direction.
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.by);
        game.SetNewSector((game.GetCurrentSector() + c.by + 8) % 8);
        EXPECT_NEAR(game.GetMixture()->GetVortexSpeed(), c.speed, 1e-5f);
        EXPECT_EQ(game.GetClockwiseSteps(), c.clockwise);
        EXPECT_EQ(game.GetCounterClockwiseSteps(), c.counter);
    }
}

TEST_F(CauldronTest, TheWholeRecipeWinsOnTheNextRelease)
{
    Start(true);
    PlayTo(28);
    EXPECT_EQ(caller.Count("wrong"), 0) << log.All();
    const Ogre::Vector2 icon = IconAt(G::ING_GEISTERPILZE);
    game.MouseUp(icon.x, icon.y, 0);  // even over the shelf
    game.MouseUp(0.1f, 0.1f, 0);
    EXPECT_EQ(caller.Count("right"), 2);
}

TEST_F(CauldronTest, ClockwiseRunNeedsThirtyOneSectors)
{
    Start(true);
    PlayTo(22);
    // The counter starts at -1, so 30 sectors bring it to 29 and the next one to 30, which ends
    // the step.
    for (int i = 0; i < 30; ++i)
        Stir(1, 0.01f);
    EXPECT_EQ(game.GetClockwiseSteps(), 29);
    EXPECT_EQ(game.GetStep(), 22);
    Stir(1, 0.01f);
    EXPECT_EQ(game.GetStep(), 23);
    EXPECT_EQ(caller.Count("wrong"), 0);
}

TEST_F(CauldronTest, WrongWayStirringFailsOncePerRun)
{
    Start(true);
    PlayTo(22);
    for (int i = 0; i < 3; ++i)
        Stir(-1);
    EXPECT_EQ(caller.Count("wrong"), 0);  // three are tolerated
    Stir(-1);
    Run(1.0f);
    EXPECT_EQ(caller.Count("wrong"), 1);  // once, not every frame
    EXPECT_EQ(game.GetStep(), 22);
    Stir(1);  // a right-way sector forgives
    // The count began anew, so again the fourth sector is the one that fails.
    for (int i = 0; i < 4; ++i)
        Stir(-1);
    EXPECT_EQ(caller.Count("wrong"), 2);
}

TEST_F(CauldronTest, SlowSwirlInStepNineFailsOnceWithACaller)
{
    Start(true);
    PlayTo(9);
    // Nobody stirs, so the swirl stays too slow for longer than the step allows; with a caller the
    // step stays open afterwards.
    Run(5.5f);
    EXPECT_EQ(caller.Count("wrong"), 1);
    // Stirring by -2 makes the speed positive where the recipe's +2 makes it negative, so the next
    // lines show that its size counts and not its sign.
    EXPECT_EQ(game.GetStep(), 9);
    // Fast enough, even late and the other way round, still moves on.
    StirUntil(-2, 10);
}

TEST_F(CauldronTest, SpeedWindowOfStepNine)
{
    Start(true);
    PlayTo(9);
    // Just under 1.0 keeps waiting, 1.0 passes.
    game.GetMixture()->AddVortexSpeed(0.999f - game.GetMixture()->GetVortexSpeed());
    // The check is called directly because an update would first let the swirl decay and spoil the
    // exact speed.
    game.CheckList();
    EXPECT_EQ(game.GetStep(), 9);
    game.GetMixture()->AddVortexSpeed(1.0001f - game.GetMixture()->GetVortexSpeed());
    game.CheckList();
    EXPECT_EQ(game.GetStep(), 10);
}

TEST_F(CauldronTest, WrongDropsFailWithACallerAndRestartWithout)
{
    Start(true);
    Run(4.1f);
    Drop(G::ING_PFEFFERMINZE);
    EXPECT_EQ(caller.Count("wrong"), 1);
    EXPECT_EQ(game.GetStep(), 0);
    EXPECT_TRUE(game.GetIngredients()[3].visible);  // back on the shelf
    Drop(G::ING_GEISTERPILZE);
    EXPECT_EQ(game.GetStep(), 1);
    PlayTo(12);
    // While the colours change no ingredient is expected: any drop fails, once per drop.
    Drop(G::ING_KNOCHENWUERMER);
    Drop(G::ING_KNOCHENWUERMER);
    // One from the mint and one for each of the two drops here.
    EXPECT_EQ(caller.Count("wrong"), 3);
    EXPECT_EQ(game.GetStep(), 12);
}

TEST_F(CauldronTest, FailureWithoutACallerStartsTheRecipeAgain)
{
    Start(false);
    PlayTo(20);
    // Missing the three seconds of the last blue restarts at step 0 with everything on the shelf.
    Run(3.1f);
    // Step 0 and not -2: the intro takes about 4 seconds and could not have been repeated within
    // these 3.1.
    EXPECT_EQ(game.GetStep(), 0);
    EXPECT_EQ(game.GetExpected(), G::ING_GEISTERPILZE);
    for (const auto& ingredient : game.GetIngredients())
        EXPECT_TRUE(ingredient.visible) << ingredient.id;
    EXPECT_EQ(game.GetStepTitle(), " 1:");
}

TEST_F(CauldronTest, BoneWormsOnlyDuringTheLastBlue)
{
    Start(true);
    PlayTo(19);
    Drop(G::ING_KNOCHENWUERMER);  // too early
    EXPECT_EQ(caller.Count("wrong"), 1);
    RunUntil(20);
    Run(3.1f);
    EXPECT_EQ(caller.Count("wrong"), 2);  // too late, told once
    Drop(G::ING_KNOCHENWUERMER);
    // With a caller the missed time does not close step 20, so the late drop still moves the
    // recipe on.
    EXPECT_EQ(game.GetStep(), 21);
    EXPECT_EQ(game.GetExpected(), G::ING_SPECKMADEN);
}

TEST_F(CauldronTest, StepsFourToSixCountOnlyCounterClockwise)
{
    Start(true);
    PlayTo(4);
    // These 20 seconds of game time neither advance the step nor spoil the counter-clockwise run
    // that follows.
    for (int i = 0; i < 400; ++i)
        Stir(1);
    EXPECT_EQ(game.GetStep(), 4);
    StirUntil(-1, 7);
}

} // namespace
