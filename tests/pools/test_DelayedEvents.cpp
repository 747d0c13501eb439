/*
 * Tests how the pool manager sends events to assets, at once or after a delay, and how pending
 * ones are saved and restored. The fixture loads two assets with a recording statechart and one
 * without logic, and each delivery shows up as text in the world's trace. Tests queue events with
 * SendToAsset, advance the clock with Tick, then compare the trace and the remaining queue. The
 * last test works without the fixture and feeds broken XML straight to the reader of saved event
 * data.
 */
#include <gtest/gtest.h>
#include "PoolsTestSupport.h"

namespace {

cl_Argument Str(const char* text)
{
    cl_Argument argument;
    argument.SetString(text);
    return argument;
}

class DelayedEventsTest : public ::testing::Test {
protected:
    // The chapter files are written before LoadChapter reads them, and the game starts only after
    // that. Starting it makes each logic record "started", so the trace is cleared last and a test
    // sees only its own deliveries.
    void SetUp() override
    {
        world.WriteChapter("recorder.scxml", RecorderChart());
        world.WriteChapter("tasks.xml", R"(<assetpool>
  <asset id="task_a"><logic statechart="recorder.scxml"/></asset>
  <asset id="task_b"><logic statechart="recorder.scxml"/></asset>
  <asset id="task_plain"/>
</assetpool>)");
        world.LoadChapter();
        ASSERT_TRUE(world.StartGame("<gamestate/>"));
        world.ClearTrace();
    }
    void Tick(float dt) { world.clock.TriggerUpdates(dt); }
    cl_PoolManager& pools() { return world.pools; }

    PoolsWorld world;
};

TEST_F(DelayedEventsTest, ADelayCountsDownOverTicksAndZeroDeliversAtOnce)
{
    pools().SendToAsset("task_a", "ping", Str("late"), 2.0f);
    pools().SendToAsset("task_b", "ping", Str("now"), 0.0f);
    // A zero delay is delivered inside SendToAsset itself, before any tick, so task_b overtakes
    // task_a although it was sent second.
    EXPECT_EQ(world.Trace(), "task_b:string=now;");
    // Three ticks of 0.5 take the delay from 2.0 to 0.5, so nothing may arrive yet. The fourth
    // brings it to exactly 0, which already counts as due.
    for (int tick = 1; tick <= 3; ++tick) {
        Tick(0.5f);
        EXPECT_EQ(world.Trace(), "task_b:string=now;") << "tick " << tick;
    }
    Tick(0.5f);
    EXPECT_EQ(world.Trace(), "task_b:string=now;task_a:string=late;");
    EXPECT_TRUE(pools().GetDelayedSends().empty());
}

TEST_F(DelayedEventsTest, DueEventsOfOneTickArriveInQueueOrder)
{
    // The delays are deliberately out of order: delivery follows the queue, not the due time. With
    // a tick of 0.5 the entries of 0.3, 0.1 and 0.2 are due and arrive as 1, 2, 4, while 0.9 stays
    // with 0.4 left.
    pools().SendToAsset("task_b", "ping", Str("1"), 0.3f);
    pools().SendToAsset("task_a", "ping", Str("2"), 0.1f);
    pools().SendToAsset("task_a", "ping", Str("3"), 0.9f);
    pools().SendToAsset("task_a", "ping", Str("4"), 0.2f);
    Tick(0.5f);
    EXPECT_EQ(world.Trace(), "task_b:string=1;task_a:string=2;task_a:string=4;");
    ASSERT_EQ(pools().GetDelayedSends().size(), 1u);
    EXPECT_NEAR(pools().GetDelayedSends().front().delay, 0.4f, 1e-5f);
}

TEST_F(DelayedEventsTest, MissingReceiversAndAssetsWithoutLogicDropEventsSilently)
{
    // Both paths are covered, the delayed one and the immediate one. An undeliverable entry still
    // leaves the queue when it falls due, and no error is logged.
    pools().SendToAsset("nobody", "ping", Str("x"), 0.1f);
    pools().SendToAsset("task_plain", "ping", Str("x"), 0.1f);
    pools().SendToAsset("nobody", "ping", Str("x"), 0.0f);
    Tick(0.5f);
    EXPECT_EQ(world.Trace(), "");
    EXPECT_TRUE(pools().GetDelayedSends().empty());
    EXPECT_EQ(world.log.Errors(), 0);
}

TEST_F(DelayedEventsTest, DelaysStandStillWhileTheDefaultGroupIsFrozen)
{
    pools().SendToAsset("task_a", "ping", Str("x"), 0.5f);
    // With a time flow of 0 each tick of 1.0 would exceed the 0.5 delay if it counted, yet nothing
    // is delivered until the flow is back at 1.
    world.clock.SetTimeFlow("default", 0.0f);
    Tick(1.0f);
    Tick(1.0f);
    EXPECT_EQ(world.Trace(), "");
    world.clock.SetTimeFlow("default", 1.0f);
    Tick(0.5f);
    EXPECT_EQ(world.Trace(), "task_a:string=x;");
}

TEST_F(DelayedEventsTest, AnEventQueuedByADeliveredEventFallsDueInTheSameTick)
{
    // "chain" is the last entry, so its follower is appended behind the walk's end.
    pools().SendToAsset("task_a", "chain", cl_Argument(), 0.1f);
    // The follower was not in the queue when the tick began, yet the same walk reaches it and
    // charges it the full 0.5, so one tick empties the queue.
    Tick(0.5f);
    EXPECT_EQ(world.Trace(), "task_a:chain;task_a:string=chained;");
    EXPECT_TRUE(pools().GetDelayedSends().empty());
}

TEST_F(DelayedEventsTest, AnEventThatReplacesPendingCopiesDuringTheWalkLeavesTheQueueSound)
{
    // Delivering "requeue" removes both pending pings to task_a and queues a new one with the text
    // "again". "old1" vanishes just as the walk is about to visit it, so a walk that remembered
    // its next entry would step onto a removed one. The ping to task_b survives because its
    // receiver differs.
    pools().SendToAsset("task_a", "requeue", cl_Argument(), 0.1f);
    pools().SendToAsset("task_a", "ping", Str("old1"), 0.2f);  // the walk's next entry
    pools().SendToAsset("task_b", "ping", Str("other"), 0.2f);
    pools().SendToAsset("task_a", "ping", Str("old2"), 3.0f);
    Tick(0.5f);
    EXPECT_EQ(world.Trace(), "task_a:requeue;task_b:string=other;");
    ASSERT_EQ(pools().GetDelayedSends().size(), 1u);
    const st_DelayedSendToAsset& left = pools().GetDelayedSends().front();
    EXPECT_EQ(left.argument.GetString(), "again");
    EXPECT_NEAR(left.delay, 4.5f, 1e-5f);  // appended during the walk, so it counted this tick too
}

TEST_F(DelayedEventsTest, NestedDeliveriesKeepTheirArgumentsUntilTheOutermostReturns)
{
    // The logic sends the inner event while the outer one is still being delivered, so argument
    // copies of both are in use at once and may not be freed when the inner delivery returns.
    pools().SendToAsset("task_a", "nested", cl_Argument(), 0.0f);
    EXPECT_EQ(world.Trace(), "task_a:nested;task_a:string=inner;");
    // The bracket is balanced again: another delivery works and frees its copy.
    pools().SendToAsset("task_b", "ping", Str("after"), 0.0f);
    EXPECT_EQ(world.Trace(), "task_a:nested;task_a:string=inner;task_b:string=after;");
}

TEST_F(DelayedEventsTest, PendingEventsTravelThroughASaveWithKindsAndDelays)
{
    cl_Argument number;
    number.SetInt(5);
    cl_Argument real;
    real.SetDouble(1.25);
    cl_Argument flag;
    flag.SetBool(true);
    cl_Argument table;
    table.SetTable();
    // GetValue creates the entry when the key is absent. A text key and a numeric key are mixed so
    // that both kinds of key go through the save.
    table.GetTable()->GetValue("key")->SetString("value");
    table.GetTable()->GetValue(3)->SetDouble(0.5);
    cl_Argument list;
    list.SetList();
    // Get(-1) appends a new element, so the two calls give a list of "first" and -2.
    list.GetList()->Get(-1)->SetString("first");
    list.GetList()->Get(-1)->SetInt(-2);

    pools().SendToAsset("task_a", "ping", Str("text"), 1.0f);
    pools().SendToAsset("task_b", "ping", number, 2.0f);
    pools().SendToAsset("task_a", "ping", real, 3.0f);
    pools().SendToAsset("task_a", "ping", flag, 4.0f);
    pools().SendToAsset("task_a", "ping", table, 5.0f);
    pools().SendToAsset("task_a", "ping", list, 6.0f);
    pools().SendToAsset("task_a", "ping", cl_Argument(), 7.0f);
    // Ticking before the save shows that the remaining delay is stored, not the original one: 2.0
    // is saved as 1.5.
    Tick(0.5f);

    // Saving twice leaves one set of elements; strings keep the plain form.
    TiXmlElement first("savegame");
    world.state.ToXml(&first);
    TiXmlElement holder("savegame");
    world.state.ToXml(&holder);
    const TiXmlElement* saved = holder.FirstChildElement("gamestate");
    std::vector<const TiXmlElement*> events;
    for (const TiXmlElement* e = saved->FirstChildElement("delayedevent"); e; e = e->NextSiblingElement("delayedevent"))
        events.push_back(e);
    // A fatal check, because the lines below index into the vector.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_STREQ(events[0]->Attribute("receiver"), "task_a");
    EXPECT_STREQ(events[0]->Attribute("eventstring"), "ping");
    EXPECT_STREQ(events[0]->Attribute("eventdata"), "text");
    // Strings are written without a type, and the reader takes a missing type as a string.
    EXPECT_EQ(events[0]->Attribute("eventdatatype"), nullptr);
    double delay = 0;
    events[1]->QueryDoubleAttribute("delay", &delay);
    EXPECT_NEAR(delay, 1.5, 1e-6);

    TiXmlElement copy(*saved);
    world.state.LoadGameState(&copy);
    const auto& restored = pools().GetDelayedSends();
    ASSERT_EQ(restored.size(), 7u);
    auto it = restored.begin();
    EXPECT_EQ(it->argument.GetString(), "text");
    EXPECT_NEAR(it->delay, 0.5f, 1e-5f);
    ++it;
    EXPECT_EQ(it->receiver, "task_b");
    // The kind is asserted before the value is read, so a wrong kind ends the test before a getter
    // for another kind is used.
    ASSERT_EQ(it->argument.GetType(), cl_Argument::TYPE_INT);
    EXPECT_EQ(it->argument.GetInt(), 5);
    ++it;
    ASSERT_EQ(it->argument.GetType(), cl_Argument::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(it->argument.GetDouble(), 1.25);
    ++it;
    ASSERT_EQ(it->argument.GetType(), cl_Argument::TYPE_BOOL);
    EXPECT_TRUE(it->argument.GetBool());
    ++it;
    ASSERT_EQ(it->argument.GetType(), cl_Argument::TYPE_TABLE);
    EXPECT_EQ(it->argument.GetTable()->GetValue("key")->GetString(), "value");
    EXPECT_DOUBLE_EQ(it->argument.GetTable()->GetValue(3)->GetDouble(), 0.5);
    ++it;
    ASSERT_EQ(it->argument.GetType(), cl_Argument::TYPE_LIST);
    ASSERT_EQ(it->argument.GetList()->GetCount(), 2);
    EXPECT_EQ(it->argument.GetList()->Get(0)->GetString(), "first");
    EXPECT_EQ(it->argument.GetList()->Get(1)->GetInt(), -2);
    ++it;
    EXPECT_TRUE(it->argument.IsNil());
    // The restored elements left the live tree; the queue is their only home now.
    EXPECT_EQ(world.state.GetStateTree()->FirstChildElement("delayedevent"), nullptr);

    world.ClearTrace();
    // The restored delays run on from the save: "text" had 0.5 left and arrives in the first tick,
    // the number had 1.5 and arrives in the second. The next one, with 2.5, still waits.
    Tick(0.5f);
    Tick(1.0f);
    EXPECT_EQ(world.Trace(), "task_a:string=text;task_b:number=5;");
}

TEST_F(DelayedEventsTest, RestoredEntriesWithoutAUsableDelayFallDueAtTheNextTick)
{
    // The first entry has no delay and the second has one that is not a number; both are restored
    // as already due. The third has a valid delay and has to stay queued.
    ASSERT_TRUE(world.StartGame(R"(<gamestate>
  <delayedevent receiver="task_a" eventstring="ping" eventdata="old save"/>
  <delayedevent receiver="task_b" eventstring="ping" delay="soon"/>
  <delayedevent receiver="task_a" eventstring="ping" eventdata="later" delay="10"/>
</gamestate>)"));
    world.ClearTrace();
    // A tick of zero length is enough, since a remaining delay of 0 needs no time to pass.
    Tick(0.0f);
    EXPECT_EQ(world.Trace(), "task_a:string=old save;task_b:string=;");
    EXPECT_EQ(pools().GetDelayedSends().size(), 1u);
}

TEST_F(DelayedEventsTest, ANewGameStateDiscardsPendingEventsAndStartsEveryLogic)
{
    pools().SendToAsset("task_a", "ping", Str("x"), 1.0f);
    // Starting again replaces the queue as well as the state, so "x" never reaches the trace and
    // only the two "started" records appear.
    ASSERT_TRUE(world.StartGame("<gamestate/>"));
    EXPECT_TRUE(pools().GetDelayedSends().empty());
    EXPECT_EQ(world.Trace(), "task_a:started;task_b:started;");
}

}  // namespace

namespace {

TEST(DelayedEventData, MalformedAndOverlyDeepSavedDataReadsSafely)
{
    cl_CapturingLogger log;
    // 40 nested lists: the part below 32 levels reads as nil.
    std::string xml;
    // The root element is a list too, which makes 41 levels in all. The innermost list is empty,
    // so without the limit the loop below would count 40.
    for (int i = 0; i < 40; ++i)
        xml += "<value eventdatatype=\"list\">";
    for (int i = 0; i < 40; ++i)
        xml += "</value>";
    TiXmlDocument document;
    document.Parse(("<delayedevent eventdatatype=\"list\">" + xml + "</delayedevent>").c_str());
    cl_Argument argument = ReadDelayedEventData(document.RootElement());
    int depth = 0;
    const cl_Argument* level = &argument;
    // Each step enters the first element of a list. The lists at depth 0 to 31 are kept and the
    // element at depth 32 is nil, which ends the loop with 32.
    while (level->GetType() == cl_Argument::TYPE_LIST && level->GetList()->GetCount() > 0) {
        level = level->GetList()->Get(0);
        ++depth;
    }
    EXPECT_EQ(depth, 32);
    // One warning covers the whole cut-off part, as the levels below the limit are not visited.
    EXPECT_EQ(log.Count("nested too deeply", LOGTYPE_WARNING), 1);

    // Bad values keep their declared kind: "7x" gives its leading 7, "x" gives 0, and "TRUE" is
    // false because the case matters. An unknown kind falls back to a string with the text kept. A
    // pair with a key but no value is skipped, so that table has no entries and its text column is
    // unused.
    const struct {
        const char* xml;
        int type;
        const char* text;
    } rows[] = {
        {R"(<delayedevent eventdata="7x" eventdatatype="int"/>)", cl_Argument::TYPE_INT, "7"},
        {R"(<delayedevent eventdata="x" eventdatatype="double"/>)", cl_Argument::TYPE_DOUBLE, "0.000000"},
        {R"(<delayedevent eventdata="TRUE" eventdatatype="bool"/>)", cl_Argument::TYPE_BOOL, "false"},
        {R"(<delayedevent eventdata="kept" eventdatatype="martian"/>)", cl_Argument::TYPE_STRING, "kept"},
        {R"(<delayedevent eventdatatype="table"><pair><key eventdata="k"/></pair></delayedevent>)", cl_Argument::TYPE_TABLE, ""},
    };
    for (const auto& row : rows) {
        TiXmlDocument one;
        one.Parse(row.xml);
        const cl_Argument read = ReadDelayedEventData(one.RootElement());
        EXPECT_EQ(read.GetType(), row.type) << row.xml;
        if (row.type == cl_Argument::TYPE_TABLE)
            EXPECT_EQ(read.GetTable()->GetCount(), 0) << row.xml;
        else if (row.type == cl_Argument::TYPE_STRING)
            EXPECT_EQ(read.GetString(), row.text);
        else
            EXPECT_EQ(read.ToString(), row.text) << row.xml;
    }
}

}  // namespace
