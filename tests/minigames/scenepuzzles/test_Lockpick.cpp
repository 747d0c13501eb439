// The lockpick's limits, its tumblers and whole drags, without a scene.
#include <gtest/gtest.h>
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_MGLockpick.h"
#include "minigames/cl_MGLockpickBarrier.h"

namespace {

// Heights grow downwards, so 0.29 lies above minY 0.3 and 0.71 below maxY 0.7. Steepness is taken
// from the keyhole's height 0.5: at x 0.2 a tip at 0.66 gives 0.16 / 0.2 = 0.8 and is refused,
// while 0.64 gives 0.7 and passes. Past maxX the tip has to lie in a narrow slot around 0.5, which
// is why 0.47 and 0.52 both fail there.
TEST(LockpickRules, ThePinStaysWithinItsLimits)
{
    struct {
        float x, y;
        bool refused;
        const char* what;
    } cases[] = {
        {0.05f, 0.5f, false, "the keyhole"},
        {0.039f, 0.5f, true, "left of the keyhole"},
        {0.5f, 0.29f, true, "above minY"},
        {0.5f, 0.71f, true, "below maxY"},
        {0.95f, 0.5f, false, "beyond maxX inside the slot"},
        {0.95f, 0.47f, true, "beyond maxX above the slot"},
        {0.95f, 0.52f, true, "beyond maxX on the slot's edge"},
        {0.9f, 0.6f, false, "at maxX"},
        {0.2f, 0.66f, true, "steeper than 0.75 downwards"},
        {0.2f, 0.34f, true, "steeper than 0.75 upwards"},
        {0.2f, 0.64f, false, "just flat enough"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LockpickRefuses(Ogre::Vector2(c.x, c.y), 0.3f, 0.7f, 0.9f), c.refused) << c.what;
}

// A tumbler at x 0.5 standing 0.2 above the bottom, 0.4 high, with a margin of 0.1 above; its
// hole is 0.1 high, centred 0.2 above its lower end: at lock height 0.6 while at rest.
std::unique_ptr<cl_MGLockpickBarrier> Barrier(const char* holes = R"(<hole position="0.2" size="0.1"/>)")
{
    // In lock heights the lower end is at 1 - 0.2 = 0.8, the upper end at 0.4 and the hole runs
    // from 0.55 to 0.65. The margin lets the upper end rise from 0.4 to 0.1, so the greatest lift
    // is 0.3.
    auto barrier = std::make_unique<cl_MGLockpickBarrier>(Ogre::Vector2::ZERO, Ogre::Vector2(100, 100));
    auto element = ParseElement(std::string(R"(<barrier textureIndex="0" position="0.5" size="0.4" bottom="0.2" top="0.1">)") +
                                holes + "</barrier>");
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(barrier->FromXml(element.get()));
    return barrier;
}

// Tips on the line from the keyhole (0, 0.5) that cross the tumbler (x 0.5) at a height.
Ogre::Vector2 Crossing(float height, float x = 1.0f)
{
    // Scales the slope so that the line passes x 0.5 at the given height. Crossing(0.6, 0.6) gives
    // y = 0.5 + 0.1 * 0.6 / 0.5 = 0.62, and the default x of 1 gives 0.7 for the same crossing.
    return Ogre::Vector2(x, 0.5f + (height - 0.5f) * x / 0.5f);
}

TEST(LockpickBarrier, MoveFollowsThePinThroughItsHole)
{
    const float w = 0.02f;
    struct {
        float crossing;
        bool allowed;
        float target;
        const char* what;
    } cases[] = {
        {0.6f, true, 0.0f, "through the hole's middle"},
        {0.56f, true, 0.0f, "resting on the hole's top"},
        {0.54f, true, 0.02f, "pushing up lifts"},
        {0.3f, true, 0.26f, "lifted high"},
        {0.25f, false, 0.3f, "past the top margin"},
        {0.65f, false, 0.0f, "below the hole's lower limit"},
    };
    for (const auto& c : cases) {
        // A new tumbler for each case, since the chosen hole and the lift carry over from one Move
        // to the next.
        auto barrier = Barrier();
        // The hole is picked when the pin first crosses the tumbler, so the pin goes in through
        // the middle before the crossing under test. Heights such as 0.3 lie outside the resting
        // hole and can be reached only once the hole holds the pin.
        const Ogre::Vector2 entry = Crossing(0.6f);
        ASSERT_TRUE(barrier->Move(entry.x, entry.y, w));
        const Ogre::Vector2 tip = Crossing(c.crossing);
        EXPECT_EQ(barrier->Move(tip.x, tip.y, w), c.allowed) << c.what;
        EXPECT_NEAR(barrier->targetOffset, c.target, 1e-5) << c.what;
    }
}

TEST(LockpickBarrier, TheHoleIsChosenOnEntryAndFreedBehindTheTumbler)
{
    // The holes span 0.55 to 0.65 and 0.7 to 0.8 at rest. A crossing of 0.45 is in neither, and
    // 0.75 picks the second.
    auto barrier = Barrier(R"(<hole position="0.2" size="0.1"/><hole position="0.05" size="0.1"/>)");
    const float w = 0.02f;
    EXPECT_TRUE(barrier->Move(0.4f, 0.5f, w)) << "the pin has not got there";
    EXPECT_EQ(barrier->GetCurrentHole(), nullptr);
    Ogre::Vector2 tip = Crossing(0.45f);
    EXPECT_FALSE(barrier->Move(tip.x, tip.y, w)) << "between the holes";
    tip = Crossing(0.75f);
    EXPECT_TRUE(barrier->Move(tip.x, tip.y, w));
    EXPECT_EQ(barrier->GetCurrentHole(), barrier->GetHoles()[1].get());
    // At rest this height belongs to the first hole, yet the second one stays chosen and is pulled
    // up to the pin: 0.7 + 0.01 - 0.6 = 0.11.
    tip = Crossing(0.6f);
    EXPECT_TRUE(barrier->Move(tip.x, tip.y, w)) << "the chosen hole lifts the tumbler";
    EXPECT_NEAR(barrier->targetOffset, 0.11f, 1e-5);
    // A tip at x 0.3 is short of the tumbler at 0.5, which frees the hole. The same crossing of
    // 0.6 then picks the first hole.
    EXPECT_TRUE(barrier->Move(0.3f, 0.5f, w));
    EXPECT_EQ(barrier->GetCurrentHole(), nullptr);
    tip = Crossing(0.6f);
    EXPECT_TRUE(barrier->Move(tip.x, tip.y, w));
    EXPECT_EQ(barrier->GetCurrentHole(), barrier->GetHoles()[0].get());
}

// Two tumblers in the order the pin meets them. The layout holds plain pointers into the two
// unique_ptr members, so it must not be used after this struct is gone.
struct st_Lock {
    std::unique_ptr<cl_MGLockpickBarrier> first = Barrier();
    std::unique_ptr<cl_MGLockpickBarrier> second;
    st_MGLockpickData layout;
    Ogre::Vector2 tip = Ogre::Vector2(0.05f, 0.5f);

    st_Lock()
    {
        // The lower end is at 1 - 0.35 = 0.65 and the hole is centred at 0.5, from 0.4 to 0.6. A
        // level pin fits it at rest, but does not fit the first tumbler's resting hole.
        second = std::make_unique<cl_MGLockpickBarrier>(Ogre::Vector2::ZERO, Ogre::Vector2(100, 100));
        auto element = ParseElement(R"(<barrier textureIndex="1" position="0.7" size="0.3" bottom="0.35" top="0.1">
            <hole position="0.15" size="0.2"/></barrier>)");
        second->FromXml(element.get());
        layout.minY = 0.1f;
        layout.maxY = 0.9f;
        layout.maxX = 0.9f;
        layout.barriers = {first.get(), second.get()};
    }
    // Targets are absolute positions while the drag takes a movement, so the current tip is
    // subtracted.
    st_LockpickDrag To(const Ogre::Vector2& target) { return LockpickDragPin(tip, target - tip, layout, 0.02f); }
};

TEST(LockpickDrag, ABlockedMoveChangesNothing)
{
    st_Lock lock;
    // x 0.6 lies between the tumblers at 0.5 and 0.7, so the first one alone decides these moves.
    ASSERT_FALSE(lock.To(Crossing(0.6f, 0.6f)).blocked);
    // A crossing of 0.55 lifts the tumbler by 0.56 - 0.55 = 0.01, giving the blocked drag a state
    // it could spoil.
    ASSERT_FALSE(lock.To(Crossing(0.55f, 0.6f)).blocked);
    EXPECT_GT(lock.first->offset, 0.0f);
    const Ogre::Vector2 before = lock.tip;
    const float lifted = lock.first->offset;
    // Down through the first tumbler's wall.
    const st_LockpickDrag drag = lock.To(Crossing(0.7f, 0.6f));
    EXPECT_TRUE(drag.blocked);
    EXPECT_EQ(lock.tip, before);
    EXPECT_FLOAT_EQ(lock.first->offset, lifted);
}

TEST(LockpickDrag, TheFirstBlockingTumblerStopsTheAsking)
{
    st_Lock lock;
    // Across the first tumbler outside its hole: the second is not asked to choose a hole.
    const st_LockpickDrag drag = lock.To(Crossing(0.45f, 0.8f));
    EXPECT_TRUE(drag.blocked);
    EXPECT_EQ(lock.second->GetCurrentHole(), nullptr);
}

TEST(LockpickDrag, LiftingPlaysHitAndDroppingPlaysReset)
{
    st_Lock lock;
    EXPECT_EQ(lock.To(Crossing(0.6f, 0.6f)).hits, 0);
    // The lift goes from 0 to 0.04 here, then to 0.06, and back to 0 at the crossing of 0.6. One
    // hit is reported for leaving the rest position and one reset for the fall.
    st_LockpickDrag drag = lock.To(Crossing(0.52f, 0.6f));
    EXPECT_EQ(drag.hits, 1);
    drag = lock.To(Crossing(0.5f, 0.6f));
    EXPECT_EQ(drag.hits, 0) << "already lifted";
    drag = lock.To(Crossing(0.6f, 0.6f));
    EXPECT_EQ(drag.resets, 1);
    // A lift of at most 0.015 falls back silently.
    lock.To(Crossing(0.55f, 0.6f));
    drag = lock.To(Crossing(0.6f, 0.6f));
    EXPECT_EQ(drag.resets, 0);
}

TEST(LockpickDrag, TheTipInTheSlotAtTheEndOpensTheLock)
{
    st_Lock lock;
    // Up the first tumbler's hole until the second one's hole lines up, then on to the end.
    const Ogre::Vector2 path[] = {Crossing(0.6f, 0.6f), {0.8f, 0.5f}, {0.95f, 0.5f}};
    for (const Ogre::Vector2& point : path)
        ASSERT_FALSE(lock.To(point).blocked) << point;
    EXPECT_FALSE(lock.To(Ogre::Vector2(0.99f, 0.52f)).win) << "the slot's bounds are strict";
    EXPECT_TRUE(lock.To(Ogre::Vector2(0.99f, 0.5f)).win);
}

TEST(LockpickDrag, ARefusedMoveDoesNotReachTheTumblers)
{
    st_Lock lock;
    const st_LockpickDrag drag = lock.To(Ogre::Vector2(0.03f, 0.5f));
    EXPECT_TRUE(drag.refused);
    EXPECT_EQ(lock.tip, Ogre::Vector2(0.05f, 0.5f));
}

// Mode 0 repeats the tumbler that Barrier() builds, so the Crossing heights hold for it too. Mode
// 1 appears twice to show which layout is kept.
const char* const kLockXml = R"(<minigame name="schloss" type="lockpick" scene="lockroom" pinWidth="0.02"
    barrierTexture="pins.png" barrierOffset="40" barrierWidth="30" barrierHeight="200">
  <sounds><hit>lock\hit</hit><reset>lock\reset</reset><solved>lock\solved</solved></sounds>
  <barriers mode="0" background="lock.png" x="100" y="50" width="400" height="200" minY="0.1" maxY="0.9" maxX="0.9">
    <barrier textureIndex="0" position="0.5" size="0.4" bottom="0.2" top="0.1"><hole position="0.2" size="0.1"/></barrier>
  </barriers>
  <barriers mode="1" background="hard.png" x="0" y="0" width="1" height="1" minY="0.1" maxY="0.9" maxX="0.9"/>
  <barriers mode="1" background="harder.png" x="0" y="0" width="1" height="1" minY="0.1" maxY="0.9" maxX="0.9"/>
</minigame>)";

// The using declaration makes DragBy public, so that tests can move the pin without mouse input.
class cl_TestLockpick : public cl_MGLockpick {
public:
    using cl_MGLockpick::DragBy;
};

TEST(Lockpick, ReadsLayoutsAndFallsBackForAMissingDifficulty)
{
    cl_CapturingLogger log;
    cl_TestLockpick game;
    auto element = ParseElement(kLockXml);
    game.FromXml(element.get());
    ASSERT_EQ(game.GetLayouts().size(), 2u);
    EXPECT_EQ(game.GetLayouts().at(1).background, "harder.png") << "the later of two layouts wins";
    EXPECT_EQ(game.GetLayouts().at(0).barriers.size(), 1u);
    EXPECT_FLOAT_EQ(game.GetPinWidth(), 0.02f);
    EXPECT_EQ(game.ChooseLayout(0)->background, "lock.png");
    // Counted after the exact match, so that the difference covers just the two fallbacks: -1
    // lands on layout 0 and 5 on layout 1.
    const int warnings = log.CountType(LOGTYPE_WARNING);
    EXPECT_EQ(game.ChooseLayout(-1)->background, "lock.png");
    EXPECT_EQ(game.ChooseLayout(5)->background, "harder.png");
    EXPECT_EQ(log.CountType(LOGTYPE_WARNING), warnings + 2);
}

TEST(Lockpick, SendsWinOncePerRun)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_TestLockpick game;
    auto element = ParseElement(kLockXml);
    game.FromXml(element.get());
    game.Start("schloss", &caller.logic);  // no scene manager here: the layout is chosen all the same
    EXPECT_EQ(game.GetCurrent().background, "lock.png");
    // DragBy takes a movement, hence the subtraction of the tip. The first drag enters the hole
    // and the second lifts the tumbler on the way into the slot.
    game.DragBy(Crossing(0.6f, 0.6f) - game.GetTip());
    game.DragBy(Ogre::Vector2(0.99f, 0.5f) - game.GetTip());
    // Steps of 0.001 keep the tip in the slot at the end, where each of them would win again if
    // the run did not remember its win.
    game.DragBy(Ogre::Vector2(0.0f, 0.001f));
    game.DragBy(Ogre::Vector2(0.0f, -0.001f));
    EXPECT_EQ(caller.Count("win"), 1);
    game.Abort();
    game.Start("schloss", &caller.logic);
    // A movement of zero is enough, because the tip is still at the end after Abort and Start.
    // Code that puts the pin back on Start would need a full drag here.
    game.DragBy(Ogre::Vector2(0.0f, 0.0f));
    EXPECT_EQ(caller.Count("win"), 2) << "a new run may win again";
}

// The cases are an empty definition, a pin width that is no number, and a layout of no size whose
// tumbler has no hole. One error or warning is enough for each, and the game must then still get
// through a start, a drag and an abort.
TEST(Lockpick, BadDefinitionsAreReported)
{
    const char* const cases[] = {
        R"(<minigame type="lockpick"/>)",
        R"(<minigame type="lockpick" pinWidth="x"><barriers><barrier position="0.5"><hole/></barrier></barriers></minigame>)",
        R"(<minigame type="lockpick" pinWidth="0.02"><barriers mode="0" x="0" y="0" width="0" height="0" minY="0" maxY="1" maxX="1"><barrier textureIndex="0" position="0.5" size="0.4" bottom="0.2" top="0.1"/></barriers></minigame>)",
    };
    for (const char* xml : cases) {
        SCOPED_TRACE(xml);
        cl_CapturingLogger log;
        st_EventCaller caller{log};
        cl_TestLockpick game;
        auto element = ParseElement(xml);
        game.FromXml(element.get());
        EXPECT_GT(log.Errors() + log.CountType(LOGTYPE_WARNING), 0);
        game.Start("bad", &caller.logic);
        game.DragBy(Ogre::Vector2(0.5f, 0.0f));
        game.Abort();
    }
}

}  // namespace
