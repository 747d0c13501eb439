/*
 * Drives the game clock by hand with TriggerUpdates and records the steps its listeners get. A raw
 * frame time is multiplied by the flow of the listener's group and then held within the group's
 * caps, and a group without a record of its own follows "default". Listeners run by rising
 * priority and may register or unregister others in the middle of a dispatch, which several tests
 * do on purpose. The rest covers the separate critical list, date conversion, and the same
 * settings made through script commands.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "common/Command.h"
#include "common/OgreGameTime.h"
#include "common/ScriptSystem.h"

namespace {

// Records the steps it receives and can run an action from inside Update.
struct Recorder : IGameTimeListener {
    explicit Recorder(std::vector<std::string>* order = nullptr, std::string name = "")
        : order(order), name(std::move(name)) {}
    // Records before it runs the action, so a listener that unregisters itself or others still
    // shows up in the order.
    void Update(float dt) override
    {
        steps.push_back(dt);
        if (order)
            order->push_back(name);
        if (action)
            action();
    }
    std::vector<float> steps;
    // Shared by several recorders to show the order between them; null when a test looks only at
    // step sizes.
    std::vector<std::string>* order;
    std::string name;
    std::function<void()> action;
};

class GameTimeTest : public ::testing::Test {
protected:
    cl_OgreGameTime clock;
};

TEST_F(GameTimeTest, GroupsScaleAndCapSteps)
{
    clock.SetTimeFlow("default", 1.0f);
    clock.SetTimeMaxCap("default", 1.0f);
    clock.SetTimeMaxCap("gui", 0.1f);
    clock.SetTimeMaxCap("fx", 0.2f);
    Recorder def, gui, fx, seq;
    clock.RegisterListener(&def, "default", 0);
    clock.RegisterListener(&gui, "gui", 0);
    clock.RegisterListener(&fx, "fx", 0);
    clock.RegisterListener(&seq, "sequences", 0);  // never configured: follows "default"

    // All flows are 1 here, so 2.5 is cut to each group's own cap: 1, 0.1 and 0.2.
    clock.TriggerUpdates(2.5f);
    EXPECT_FLOAT_EQ(def.steps.at(0), 1.0f);
    EXPECT_FLOAT_EQ(gui.steps.at(0), 0.1f);
    EXPECT_FLOAT_EQ(fx.steps.at(0), 0.2f);
    EXPECT_FLOAT_EQ(seq.steps.at(0), 1.0f);

    // Freezing "default" also stops "sequences", which follows it, while "gui" has its own record
    // and keeps running.
    clock.SetTimeFlow("default", 0.0f);
    clock.TriggerUpdates(0.5f);
    EXPECT_FLOAT_EQ(def.steps.at(1), 0.0f);
    EXPECT_FLOAT_EQ(seq.steps.at(1), 0.0f);
    EXPECT_FLOAT_EQ(gui.steps.at(1), 0.1f);
    // Played time runs on the raw frame time, also while "default" is frozen.
    EXPECT_FLOAT_EQ(clock.GetPlayedTime(), 3.0f);
}

TEST_F(GameTimeTest, NewGroupStartsWithFlowOneAndCapAppliesAfterFlow)
{
    // Setting just a cap creates the whole record, and its flow starts at 1 whatever "default"
    // has.
    clock.SetTimeMaxCap("sound", 0.1f);
    EXPECT_FLOAT_EQ(clock.GetTimeFlow("sound"), 1.0f);
    EXPECT_FLOAT_EQ(clock.GetTimeMinCap("sound"), -1.0f);
    Recorder sound;
    clock.RegisterListener(&sound, "sound", 0);
    clock.TriggerUpdates(0.5f);
    clock.TriggerUpdates(0.05f);
    EXPECT_FLOAT_EQ(sound.steps.at(0), 0.1f);
    EXPECT_FLOAT_EQ(sound.steps.at(1), 0.05f);

    clock.SetTimeFlow("slow", 0.5f);
    clock.SetTimeMaxCap("slow", 1.0f);
    Recorder slow;
    clock.RegisterListener(&slow, "slow", 0);
    clock.TriggerUpdates(3.0f);
    // 3.0 * 0.5 = 1.5, then cut to 1.0. Capping first would give 1.0 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(slow.steps.at(0), 1.0f);
}

TEST_F(GameTimeTest, NegativeStepsAndSmallestStep)
{
    Recorder a;
    clock.RegisterListener(&a, "free", 0);
    clock.TriggerUpdates(-0.25f);
    // A negative step passes through until a smallest step of 0 is set for the group.
    EXPECT_FLOAT_EQ(a.steps.at(0), -0.25f);
    clock.SetTimeMinCap("free", 0.0f);
    clock.TriggerUpdates(-0.25f);
    EXPECT_FLOAT_EQ(a.steps.at(1), 0.0f);
    EXPECT_FLOAT_EQ(clock.ApplyCap("free", -3.0f), 0.0f);
}

TEST_F(GameTimeTest, LookupsOfUnknownGroupsDoNotCreateThem)
{
    clock.SetTimeFlow("default", 0.25f);
    // Had this lookup made a record, the second one could not follow "default" to 0.75.
    EXPECT_FLOAT_EQ(clock.GetTimeFlow("nothing"), 0.25f);
    clock.SetTimeFlow("default", 0.75f);
    EXPECT_FLOAT_EQ(clock.GetTimeFlow("nothing"), 0.75f);  // still following "default"

    clock.SetTimeFlow("gui", 2.0f);
    // Clearing drops the group's record, so the flow of 2 is gone and "default" answers again.
    clock.Clear("gui");
    EXPECT_FLOAT_EQ(clock.GetTimeFlow("gui"), 0.75f);
}

TEST_F(GameTimeTest, PriorityOrderAndReRegistration)
{
    std::vector<std::string> order;
    Recorder a(&order, "A"), b(&order, "B"), late(&order, "late"), early(&order, "early");
    clock.RegisterListener(&late, "default", 999);
    clock.RegisterListener(&a, "default", 0);
    clock.RegisterListener(&b, "default", 0);
    clock.RegisterListener(&early, "default", -5);
    clock.RegisterListener(nullptr, "default", 0);  // ignored
    clock.TriggerUpdates(0.1f);
    // Lower numbers run first, negative ones included, and equal priorities keep the order of
    // registration.
    EXPECT_EQ(order, (std::vector<std::string>{"early", "A", "B", "late"}));

    order.clear();
    // A listener has one entry at most: registering it again takes the old one out and adds a new
    // one behind its equals.
    clock.RegisterListener(&a, "default", 0);  // moves A behind B
    clock.TriggerUpdates(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "B", "A", "late"}));

    EXPECT_TRUE(clock.UnregisterListener(&a));
    // The result tells whether an entry was removed, so a second call for the same listener gives
    // false.
    EXPECT_FALSE(clock.UnregisterListener(&a));
    EXPECT_FALSE(clock.UnregisterListener(nullptr));
}

TEST_F(GameTimeTest, UnregisteringDuringDispatch)
{
    std::vector<std::string> order;
    Recorder a(&order, "A"), b(&order, "B"), c(&order, "C"), d(&order, "D");
    clock.RegisterListener(&a, "default", 0);
    clock.RegisterListener(&b, "default", 1);
    clock.RegisterListener(&c, "default", 2);
    clock.RegisterListener(&d, "default", 3);

    // A removes the one due next (B) and itself; C removes D, which is due after it.
    a.action = [&] {
        // B is the very entry the dispatch would visit next, so the position it holds has to move
        // on when that entry goes.
        clock.UnregisterListener(&b);
        clock.UnregisterListener(&a);
    };
    c.action = [&] { clock.UnregisterListener(&d); };
    clock.TriggerUpdates(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "C"}));

    order.clear();
    c.action = nullptr;
    clock.TriggerUpdates(0.1f);
    // A, B and D must stay gone in the following frame too, not just be skipped once.
    EXPECT_EQ(order, (std::vector<std::string>{"C"}));

    // The last listener removing itself ends the dispatch cleanly.
    order.clear();
    c.action = [&] { clock.UnregisterListener(&c); };
    clock.TriggerUpdates(0.1f);
    // Runs on an empty list and must add nothing, so "C" appears once.
    clock.TriggerUpdates(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"C"}));
}

TEST_F(GameTimeTest, RegisteringDuringDispatch)
{
    std::vector<std::string> order;
    Recorder a(&order, "A"), b(&order, "B"), afterCursor(&order, "after"), beforeCursor(&order, "before");
    clock.RegisterListener(&a, "default", 0);
    clock.RegisterListener(&b, "default", 10);
    // While A runs, B is due next: an entry behind B runs this frame, one before it does not.
    a.action = [&] {
        clock.RegisterListener(&afterCursor, "default", 20);
        clock.RegisterListener(&beforeCursor, "default", 5);
        a.action = nullptr;
    };
    clock.TriggerUpdates(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "after"}));
    order.clear();
    clock.TriggerUpdates(0.1f);
    // In the next frame the entry with priority 5 takes its sorted place between A at 0 and B at
    // 10.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "before", "B", "after"}));
}

TEST_F(GameTimeTest, ListenersFollowTheirGroupByNameWhenItIsMadeClearedOrMadeAgain)
{
    // Names past the short-string length, registered before their group exists.
    const std::string group = "a-group-name-longer-than-fifteen";
    const std::string other = "another-group-name-quite-long";
    Recorder a, b;
    // Registering does not create the group's record, so the first step still comes from
    // "default".
    clock.RegisterListener(&a, group, 0);
    clock.RegisterListener(&b, other, 1);
    clock.SetTimeFlow("default", 0.5f);
    clock.TriggerUpdates(1.0f);
    EXPECT_FLOAT_EQ(a.steps.back(), 0.5f);  // follows "default"

    clock.SetTimeFlow(group, 0.25f);
    clock.TriggerUpdates(1.0f);
    EXPECT_FLOAT_EQ(a.steps.back(), 0.25f);
    EXPECT_FLOAT_EQ(b.steps.back(), 0.5f);

    clock.Clear(group);
    clock.TriggerUpdates(1.0f);
    EXPECT_FLOAT_EQ(a.steps.back(), 0.5f);

    // Made again by a setter: a fresh record with flow 1, not the flow it had before.
    clock.SetTimeMaxCap(group, 0.1f);
    EXPECT_FLOAT_EQ(clock.GetTimeFlow(group), 1.0f);
    clock.TriggerUpdates(0.2f);
    // 0.2 * 1 is cut to 0.1. Had the old flow of 0.25 come back, the step would be 0.05, below the
    // cap.
    EXPECT_FLOAT_EQ(a.steps.back(), 0.1f);

    // Without a "default" record one with flow 1 is made again.
    clock.Clear("default");
    clock.TriggerUpdates(2.0f);
    EXPECT_FLOAT_EQ(b.steps.back(), 2.0f);
    EXPECT_FLOAT_EQ(clock.GetTimeFlow(other), 1.0f);

    // A listener that brings many new group names during the dispatch; the rest still runs.
    std::vector<Recorder> extra(40);
    a.action = [&] {
        for (int i = 0; i < 40; ++i)
            clock.RegisterListener(&extra[i], "group-made-while-dispatching-" + std::to_string(i), 5);
        a.action = nullptr;
    };
    clock.SetTimeFlow(other, 3.0f);
    clock.TriggerUpdates(1.0f);
    // b must still find its own group's flow of 3 after 40 new names came in during the dispatch.
    EXPECT_FLOAT_EQ(b.steps.back(), 3.0f);
    EXPECT_EQ(extra.back().steps.size(), 1u);
}

TEST_F(GameTimeTest, CriticalListenersGetZero)
{
    Recorder sound, other;
    clock.RegisterCriticalListener(&sound);
    clock.RegisterCriticalListener(&sound);  // no duplicate
    clock.RegisterCriticalListener(nullptr);
    // Critical listeners have their own list and trigger. The step is 0, so they can do their work
    // without time moving on.
    clock.TriggerCriticalUpdates();
    ASSERT_EQ(sound.steps.size(), 1u);
    EXPECT_EQ(sound.steps[0], 0.0f);
    EXPECT_TRUE(clock.UnregisterCricitalListener(&sound));
    EXPECT_FALSE(clock.UnregisterCricitalListener(&other));
    clock.TriggerCriticalUpdates();
    EXPECT_EQ(sound.steps.size(), 1u);
}

TEST_F(GameTimeTest, DateTimeFromStamp)
{
    // The conversion uses local time, so the zone is fixed; otherwise the expected hour and even
    // the day would depend on the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    st_DateTime dt;
    clock.DateTimeFromStamp(951782400L + 3 * 3600 + 4 * 60 + 5, dt);  // 2000-02-29 03:04:05 UTC, a Tuesday
    EXPECT_EQ(dt.m_Year, 2000);
    // Months count from 1 and years are given in full, unlike the fields of the C library's tm.
    // The leap day also checks the calendar.
    EXPECT_EQ(dt.m_Month, 2);
    EXPECT_EQ(dt.m_Day, 29);
    EXPECT_EQ(dt.m_WeekDay, 2);
    EXPECT_EQ(dt.m_Hour, 3);
    EXPECT_EQ(dt.m_Minute, 4);
    EXPECT_EQ(dt.m_Second, 5);
    EXPECT_EQ(dt.m_TimeStamp, 951782400 + 3 * 3600 + 4 * 60 + 5);

    st_DateTime now;
    clock.GetDateTime(now);
    // Only a lower bound is possible, since this reads the real clock.
    EXPECT_GE(now.m_Year, 2024);
}

TEST_F(GameTimeTest, TimerWorksWithoutOgreRoot)
{
    // No Ogre root is created in this test, so the timer has to work on its own.
    const int t0 = clock.GetTimeNow();
    clock.TriggerUpdates(0.0f);
    EXPECT_GE(clock.GetTimeSinceLastUpdate(), 0.0f);
    EXPECT_LT(clock.GetTimeSinceLastUpdate(), 1000.0f);
    EXPECT_GE(clock.GetTimeNow(), t0);
}

TEST(GameTimeCommands, ReceiverGametime)
{
    // Must exist before the clock, which makes itself known here as "gametime", and must outlive
    // it, because the clock signs off when destroyed.
    cl_LuaScriptSystem scripts;
    {
        cl_OgreGameTime clock;
        // Command names match in any case, as this one, "SetMinCap" and "SETMAXCAP" show.
        cl_Command lower("settimeflow");
        // Index -1 adds a new argument, so the two calls in a row give the group first and the
        // value second.
        lower.GetInArg(-1)->SetString("fx");
        // The value may be a whole number or, as with SetMinCap below, a double.
        lower.GetInArg(-1)->SetInt(0);
        EXPECT_TRUE(scripts.SendCmd("gametime", &lower));
        EXPECT_FLOAT_EQ(clock.GetTimeFlow("fx"), 0.0f);

        cl_Command noArgs("SETMAXCAP");  // both warnings, then default / 1
        EXPECT_TRUE(clock.ExecuteCmd(&noArgs));
        EXPECT_FLOAT_EQ(clock.GetTimeMaxCap("default"), 1.0f);

        cl_Command minCap("SetMinCap");
        minCap.GetInArg(-1)->SetString("gui");
        minCap.GetInArg(-1)->SetDouble(0.05);
        EXPECT_TRUE(clock.ExecuteCmd(&minCap));
        EXPECT_FLOAT_EQ(clock.GetTimeMinCap("gui"), 0.05f);

        cl_Command wrongType("SETTIMEFLOW");
        wrongType.GetInArg(-1)->SetString("gui");
        // Text in place of a number does not make the command fail: it still counts as handled,
        // and the flow reads 1.
        wrongType.GetInArg(-1)->SetString("fast");
        EXPECT_TRUE(clock.ExecuteCmd(&wrongType));
        EXPECT_FLOAT_EQ(clock.GetTimeFlow("gui"), 1.0f);

        cl_Command unknown("SPEEDUP");
        // False is kept for a command name the clock does not know; bad or absent arguments still
        // give true.
        EXPECT_FALSE(clock.ExecuteCmd(&unknown));
    }
    // The destructor unregistered the receiver.
    cl_Command later("SETTIMEFLOW");
    EXPECT_FALSE(scripts.SendCmd("gametime", &later));
}

}  // namespace
