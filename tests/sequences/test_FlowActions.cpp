/*
 * Runs small sequences, most of them read from inline XML, and compares what their actions report
 * with exact strings. A test builds a sequence, drives it by hand with Start, Update, Skip or
 * TimeOut, then reads the results from the shared world: the event trace, Lua globals, the log and
 * the calls made to the host. Time passes through the arguments of Update, so no test waits for a
 * real clock. In the traces "act" and "start" are followed by "done1" for success or "done0" for
 * failure. The last tests write actions back to XML and compare the printed text.
 */
#include <gtest/gtest.h>
#include "SequenceTestSupport.h"
#include "common/SyncManager.h"

namespace {

// GoogleTest builds a new fixture, and so a new world, for each test. Within one test the trace,
// log and Lua globals keep growing, which is why loops and second runs clear them or remember a
// start position.
class FlowActionsTest : public ::testing::Test {
protected:
    SequenceWorld w;
};

// One action alone in a sequence: what it reports, what it leaves behind, what it logs.
struct FlowCase {
    // Shown when a case fails, but also compared as text in the loop below: the row "script error
    // still succeeds" is exempt from the check for an empty log, so renaming it there alone makes
    // that row fail.
    const char* name;
    const char* xml;
    bool withCaller;
    // Compared as a whole, so order and count matter; an empty string means that the action must
    // report nothing at all.
    const char* events;      // reports of the action "a" after Start and the updates
    const char* luaCheck;    // Lua expression that must hold afterwards ("" = none)
    // Searched for among errors and warnings only; a plain information message with the same text
    // does not satisfy it.
    const char* logged;      // part of a message logged ("" = no error or warning)
    int updates;             // sequence updates of 0.5 s after Start
};

const FlowCase kFlowCases[] = {
    {"marker", R"(<action type="MarkerAction" id="a" marker="m"/>)", false, "a:act a:start a:done1", "", "", 0},
    {"global script", R"(<action type="RuvoScriptAction" id="a">ran = 'global'</action>)", false,
     "a:act a:start a:done1", "ran == 'global'", "", 0},
    {"script in caller", R"(<action type="ScriptAction" id="a">ran = this</action>)", true,
     "a:act a:start a:done1", "ran == 'caller'", "", 0},
    {"global script with caller runs in caller", R"(<action type="RuvoScriptAction" id="a">ran = this</action>)",
     true, "a:act a:start a:done1", "ran == 'caller'", "", 0},
    {"script without caller", R"(<action type="ScriptAction" id="a">ran = 'never'</action>)", false,
     "a:act a:start a:done1", "ran == nil", "ScriptSeqAction 'a' failed to execute!", 0},
    {"script error still succeeds", R"(<action type="RuvoScriptAction" id="a">this is not lua</action>)", false,
     "a:act a:start a:done1", "", "", 0},
    {"global condition true after string", R"(<action type="RuvoConditionAction" id="a" condition="'x', true"/>)",
     false, "a:act a:start a:done1", "", "", 0},
    // The result list holds a script's results last-to-first; its first bool decides.
    {"global condition first bool of the list wins",
     R"(<action type="RuvoConditionAction" id="a" condition="false, true"/>)", false, "a:act a:start a:done1", "", "",
     0},
    {"global condition skips a later non-bool", R"(<action type="RuvoConditionAction" id="a" condition="false, 'x'"/>)",
     false, "a:act a:start a:done0", "", "", 0},
    {"global condition without bool", R"(<action type="RuvoConditionAction" id="a" condition="nil"/>)", false,
     "a:act a:start a:done0", "", "A condition could not be evaluated: nil. Assuming a 'failed'!", 0},
    {"caller condition", R"(<action type="ConditionAction" id="a" condition="this == 'caller'"/>)", true,
     "a:act a:start a:done1", "", "", 0},
    {"condition without caller", R"(<action type="ConditionAction" id="a" condition="true"/>)", false,
     "a:act a:start a:done0", "", "Condition Actions may not be called without an active Caller.", 0},
    {"wait zero", R"(<action type="WaitAction" id="a"/>)", false, "a:act a:start a:done1", "", "", 0},
    {"wait 1.5 not yet", R"(<action type="WaitAction" id="a" duration="1.5"/>)", false, "a:act a:start", "", "", 2},
    {"wait 1.5 reached", R"(<action type="WaitAction" id="a" duration="1.5"/>)", false,
     "a:act a:start a:done1", "", "", 3},
    {"wait for condition", R"(<action type="WaitAction" id="a" duration="0.5">gate == true</action>)", false,
     "a:act a:start", "", "", 4},
    {"stub", R"(<action type="StubAction" id="a" stubtype="say">Hello</action>)", false, "a:act a:start a:done1", "",
     "", 0},
    {"logical and alone", R"(<action type="LogicalAndAction" id="a"/>)", false, "a:act a:start a:done1", "", "", 0},
    {"interact", R"(<action type="InteractAction" id="a" itemref="lamp" handitemref="key" interactionmode="use"/>)",
     false, "a:act a:start a:done1", "trace == 'lamp:use(key);'", "", 0},
    {"interact without hand item",
     R"(<action type="InteractAction" id="a" itemref="lamp" interactionmode="look"/>)", false,
     "a:act a:start a:done1", "trace == 'lamp:look();'", "", 0},
    {"interact with unknown item", R"(<action type="InteractAction" id="a" itemref="ghost" interactionmode="use"/>)",
     false, "a:act a:start a:done1", "trace == ''", "", 0},
    {"kind whose layer is not there", R"(<action type="MoveToAction" id="a" character="avatar"/>)", false, "", "",
     "Failed to create SequenceAction. Requested type 'MoveToAction' is unknown!", 0},
    {"unmet start condition", R"(<action type="MarkerAction" id="a"><condition>false</condition></action>)", false,
     "", "", "", 0},
};

TEST_F(FlowActionsTest, EachKindReportsItsEvents)
{
    for (const FlowCase& c : kFlowCases) {
        SCOPED_TRACE(c.name);
        // Without this reset a row could pass or fail on its predecessor's values: "script without
        // caller" expects ran to be nil, right after a row that set it to 'caller'.
        w.world.lua.ExecuteString("ran = nil; gate = nil; trace = ''");
        w.trace.entries.clear();
        // The log is not cleared between cases, so the messages of this case are those from this
        // index on.
        const size_t logStart = w.world.log.lines.size();
        auto sequence = w.Read(c.xml, "s");
        // The caller has to be set before Start, since actions that need no time run and finish
        // inside Start; the rows with zero updates rely on that.
        if (c.withCaller)
            sequence->SetCaller(w.Caller());
        sequence->Start();
        for (int i = 0; i < c.updates; ++i)
            sequence->Update(0.5f);
        EXPECT_EQ(w.trace.All(), c.events);
        if (*c.luaCheck) {
            EXPECT_TRUE(w.LuaIs(c.luaCheck)) << c.luaCheck;
        }
        std::string problems;
        for (size_t i = logStart; i < w.world.log.lines.size(); ++i) {
            // The second member holds the message type as bit flags, so one mask picks out errors
            // and warnings together.
            if (w.world.log.lines[i].second & (LOGTYPE_ERROR | LOGTYPE_WARNING))
                problems += w.world.log.lines[i].first + "\n";
        }
        if (*c.logged) {
            EXPECT_NE(problems.find(c.logged), std::string::npos) << problems;
        } else if (std::string(c.name) != "script error still succeeds") {
            // A row that names no message must leave no error or warning. The broken script is
            // left out: for it the success event is checked, not the log.
            EXPECT_EQ(problems, "");
        }
    }
}

// Calls the static check directly, with no sequence or caller. An empty condition holds, while
// nil, numbers, strings and text that does not parse count as false instead of stopping the run.
// Conditions work with or without a leading "return". With several values the last one decides:
// "return true, 1" yields 1 first and fails, "1, true" yields true first and holds.
TEST_F(FlowActionsTest, StartConditionsNeedTheBooleanTrue)
{
    const struct {
        const char* condition;
        bool holds;
    } cases[] = {
        {"", true},          {"true", true},         {"return true", true}, {"false", false},
        {"1", false},        {"'yes'", false},       {"nil", false},        {"no such (", false},
        {"1 == 1", true},    {"return 1 == 2", false},
        // The first entry of the result list, i.e. the value returned last, must be true.
        {"false, true", true}, {"true, false", false}, {"return true, 1", false}, {"1, true", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cl_SeqAction::IsConditionMet(c.condition), c.holds) << c.condition;
}

TEST_F(FlowActionsTest, ActivatingTwiceInOneRunIsRefusedSilently)
{
    // Five seconds without an update keep the action running, so the second Activate falls into
    // the same run.
    auto sequence = w.Read(R"(<action type="WaitAction" id="a" duration="5"/>)");
    sequence->Start();
    cl_SeqAction* a = sequence->GetActionById("a");
    w.trace.entries.clear();
    EXPECT_FALSE(a->Activate());
    EXPECT_EQ(w.trace.All(), "");
}

// Two things hold the wait back in turn. Skip must not end it, and at 1.0 s the duration is
// reached but gate is still nil, so it goes on waiting.
TEST_F(FlowActionsTest, WaitIsNotShortenedBySkipAndPollsItsConditionOnceTimeIsUp)
{
    auto sequence = w.Read(R"(<action type="WaitAction" id="a" duration="1">gate == true</action>)");
    sequence->Start();
    sequence->Skip();
    sequence->Update(1.0f);
    EXPECT_FALSE(sequence->IsDone());
    auto* wait = static_cast<cl_WaitAction*>(sequence->GetActionById("a"));
    EXPECT_FALSE(wait->IsFeelingDone());
    w.world.lua.ExecuteString("gate = true");
    // An update of zero length adds no time, so the finish here comes from the condition being
    // asked again, not from the clock.
    sequence->Update(0.0f);
    EXPECT_EQ(w.trace.All(), "a:act a:start a:done1");
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(FlowActionsTest, SkippedStubClearsTheHintText)
{
    auto sequence = w.Read(R"(<action type="WaitAction" id="w" duration="5"/>
        <ruvostructure start="w"><trigger type="OnStart"><input actionid="w"/><output listenerid="s"/></trigger>
        </ruvostructure><action type="StubAction" id="s" stubtype="hint"/>)");
    sequence->Start();
    // Drops what Start made the host do, so the comparison below sees the calls caused by Skip
    // alone.
    w.host.calls.clear();
    sequence->Skip();
    EXPECT_EQ(w.host.Calls(), "removetext:hint;");
    // The filter lists every action that reported abort1; the running wait "w" is not among them.
    EXPECT_EQ(w.trace.Filter(":abort1"), "s");
}

// Target, event and hand item come from the sequence, not from the action's XML, so they are set
// before each Start. w.Trace() is the items' own record of interactions, separate from the action
// events in w.trace. Without a hand item the parentheses stay empty; without a target nothing is
// sent, yet the action still finishes and cannot block its sequence.
TEST_F(FlowActionsTest, AutoInteractionSendsTheEventToTheTargetWithTheHandItem)
{
    auto sequence = w.Read(R"(<action type="AutoInteractionAction" id="a"/>)");
    sequence->SetInteractionTarget(w.Item("lamp"));
    sequence->SetInteractionEvent("use");
    sequence->SetHandItem(w.Item("key"));
    sequence->Start();
    EXPECT_EQ(w.Trace(), "lamp:use(key);");
    w.world.ClearTrace();
    sequence->SetHandItem(nullptr);
    sequence->SetInteractionEvent("look");
    sequence->Start();
    EXPECT_EQ(w.Trace(), "lamp:look();");
    sequence->SetInteractionTarget(nullptr);
    w.world.ClearTrace();
    sequence->Start();
    EXPECT_EQ(w.Trace(), "");
    EXPECT_TRUE(sequence->GetActionById("a")->IsDone());
}

// "go" starts three waits together, which end after 1, 2 and 3 s. Each end triggers "and", but the
// first two must not even activate it, so the loop looks for "act" events and not just for starts.
TEST_F(FlowActionsTest, LogicalAndWaitsForEveryIncomingTrigger)
{
    auto sequence = w.Read(R"(
        <action type="MarkerAction" id="go"/>
        <action type="WaitAction" id="w1" duration="1"/>
        <action type="WaitAction" id="w2" duration="2"/>
        <action type="WaitAction" id="w3" duration="3"/>
        <action type="LogicalAndAction" id="and"/>
        <ruvostructure start="go">
          <trigger type="OnStart"><input actionid="go"/><output listenerid="w1"/><output listenerid="w2"/><output listenerid="w3"/></trigger>
          <trigger type="OnDone"><input actionid="w1"/><output listenerid="and"/></trigger>
          <trigger type="OnDone"><input actionid="w2"/><output listenerid="and"/></trigger>
          <trigger type="OnDone"><input actionid="w3"/><output listenerid="and"/></trigger>
        </ruvostructure>)");
    sequence->Start();
    for (int i = 0; i < 2; ++i) {
        sequence->Update(1.0f);
        EXPECT_EQ(w.trace.Filter(":act").find("and"), std::string::npos) << "after " << i + 1 << " s";
    }
    sequence->Update(1.0f);
    EXPECT_EQ(w.trace.Starts(), "go w1 w2 w3 and");
    sequence->Update(0.0f);
    EXPECT_TRUE(sequence->IsDone());
    // The count starts again with the next run.
    w.trace.entries.clear();
    sequence->Start();
    // One step of 3.0 s ends all three waits within a single update; "and" must still start
    // exactly once.
    sequence->Update(3.0f);
    EXPECT_EQ(w.trace.Starts(), "go w1 w2 w3 and");
}

// An engine-driven action for the base: it finishes on the engine's report,
// counting only completion as success.
class EngineAction : public cl_NonInstantSeqAction {
public:
    explicit EngineAction(TiXmlElement* element) : cl_NonInstantSeqAction(element) {}
    std::string GetType() override { return "EngineTestAction"; }
    // Left empty on purpose of the test's flow: activation alone neither reports a start nor
    // finishes the action, which stays open until OnDone or TimeOut.
    void Start() override {}
    // The "start" event comes from this call and not from Start, so a run in which the engine
    // never reports a start has no such entry in its trace.
    void OnStart() override { NotifyOnStart(); }
    void OnDone(en_ActionResult result) override { SetDone(result == ACTIONRESULT_COMPLETED); }
    void OnSequenceStop(bool aborted) override
    {
        // The flag is noted for the test, then the call goes on to the base class so that its own
        // handling of a stop still takes place.
        stops.push_back(aborted);
        cl_NonInstantSeqAction::OnSequenceStop(aborted);
    }
    std::vector<bool> stops;
};

TEST_F(FlowActionsTest, TimeOutFinishesAnEngineActionAsInterruptedAndTheSequenceGoesOn)
{
    // Declared first and therefore destroyed last, so the manager outlives the sequence and the
    // actions that hold its tokens.
    cl_SyncManager sync;
    TiXmlElement element("action");
    element.SetAttribute("id", "walk");
    element.SetAttribute("syncgroup", "g");
    cl_SequenceAsset sequence;
    sequence.SetId("s");
    auto* engine = new EngineAction(&element);
    auto* after = new cl_MarkerSeqAction(nullptr);
    after->SetId("next");
    // Ownership moves into the sequence here. The raw pointers engine and after stay usable only
    // as long as the sequence lives.
    sequence.AddAction(std::unique_ptr<cl_SeqAction>(engine));
    sequence.AddAction(std::unique_ptr<cl_SeqAction>(after));
    // This trigger type fires on the end of an action whatever its result, so "next" runs even
    // though the walk fails.
    auto* chain = new cl_TimelineActionTrigger(cl_TimelineActionTrigger::TYPE_ONFINISHED);
    chain->AddInput(engine);
    chain->AddOutput(after);
    sequence.AddTrigger(std::unique_ptr<cl_BaseActionTrigger>(chain));
    w.trace.Attach(&sequence);

    // The token is not taken on construction or on AddAction; it becomes valid when the sequence
    // starts and is invalid again once the run is over.
    EXPECT_FALSE(engine->GetSyncToken().IsValid());
    sequence.Start();
    EXPECT_TRUE(engine->GetSyncToken().IsValid());
    EXPECT_TRUE(engine->IsSyncRequired());
    EXPECT_EQ(engine->GetName(), "walk");

    // With zero seconds the message ends right after "TimeOut."; with 2.5, as further down, it
    // names the time with six decimals.
    engine->TimeOut(0.0f);
    EXPECT_EQ(w.world.log.Count("The 'EngineTestAction' Action with the Id 'walk' suffered a TimeOut.", LOGTYPE_WARNING), 1);
    sequence.Update(0.1f);
    EXPECT_TRUE(sequence.IsDone());
    // "next" runs to its end before the walk's own "done0" is reported, as the trigger fires while
    // the walk is finishing. There is no "walk:start" because nothing called OnStart.
    EXPECT_EQ(w.trace.All(), "walk:act next:act next:start next:done1 walk:done0");
    EXPECT_FALSE(engine->GetSyncToken().IsValid());
    // One stop, not flagged as aborted: a timed-out action fails, but its sequence ends normally.
    EXPECT_EQ(engine->stops, std::vector<bool>{false});

    sequence.Start();
    engine->TimeOut(2.5f);
    EXPECT_EQ(w.world.log.Count("suffered a TimeOut after 2.500000 seconds.", LOGTYPE_WARNING), 1);

    TiXmlElement written("action");
    engine->ToXml(&written);
    EXPECT_STREQ(written.Attribute("syncgroup"), "g");
}

TEST_F(FlowActionsTest, ARestartWithoutStopReturnsTheOldTokenFirst)
{
    cl_SyncManager sync;
    TiXmlElement element("action");
    element.SetAttribute("syncgroup", "g");
    EngineAction engine(&element);
    engine.OnSequenceStart();
    engine.OnSequenceStart();
    st_SyncToken token = engine.GetSyncToken();
    ASSERT_TRUE(token.IsValid());
    // Marks one token ready. With a second token of the same run still registered in "g", the
    // group would have one ready member of two and would not be ready.
    token.SetReady();
    EXPECT_TRUE(token.IsGroupReady()) << "a leaked first token would keep the group waiting";
    // No sequence owns this action, so the test ends the run itself.
    engine.OnSequenceStop(true);
}

// A manager exists here too, so the missing attribute alone keeps the token invalid. Writing back
// leaves the attribute out entirely instead of writing an empty one, hence the null pointer.
TEST_F(FlowActionsTest, WithoutSyncGroupTheTokenStaysInvalid)
{
    cl_SyncManager sync;
    TiXmlElement element("action");
    EngineAction engine(&element);
    engine.OnSequenceStart();
    EXPECT_FALSE(engine.GetSyncToken().IsValid());
    TiXmlElement written("action");
    engine.ToXml(&written);
    EXPECT_EQ(written.Attribute("syncgroup"), nullptr);
}

// The comparison is on printed text, so attribute order counts: id, type, then the kind's own.
// Some kinds write more than they read: InteractAction adds empty handitemref and interactionmode,
// and a script without text is written as an open and close pair.
TEST_F(FlowActionsTest, WritingBackKeepsEachKindsAttributes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(<action type="RuvoConditionAction" id="k" condition="x"/>)",
         R"(<action id="k" type="RuvoConditionAction" condition="x" />)"},
        {R"(<action type="ScriptAction" id="s"/>)", R"(<action id="s" type="ScriptAction"></action>)"},
        {R"(<action type="MarkerAction" id="m" marker="0"><condition>ok</condition></action>)",
         R"(<action id="m" type="MarkerAction" marker="0"><condition>ok</condition></action>)"},
        {R"(<action type="GoToAction" id="g" targetmarker="random 3"/>)",
         R"(<action id="g" type="GoToAction" targetmarker="random 3" />)"},
        {R"(<action type="WaitAction" id="w" duration="1.5">gate</action>)",
         R"(<action id="w" type="WaitAction" duration="1.5">gate</action>)"},
        {R"(<action type="StubAction" id="t" stubtype="say">Hi</action>)",
         R"(<action id="t" type="StubAction" stubtype="say">Hi</action>)"},
        {R"(<action type="InteractAction" id="i" itemref="lamp"/>)",
         R"(<action id="i" type="InteractAction" itemref="lamp" handitemref="" interactionmode="" />)"},
        {R"(<action type="LogicalAndAction" id="l"/>)", R"(<action id="l" type="LogicalAndAction" />)"},
    };
    for (const auto& c : cases) {
        TiXmlDocument document;
        document.Parse(c.in);
        std::unique_ptr<cl_SeqAction> action = cl_SequencePool::ActionFromNode(document.RootElement());
        ASSERT_TRUE(action) << c.in;
        TiXmlElement written("action");
        action->ToXml(&written);
        EXPECT_EQ(PrintXml(&written), c.out);
    }
}

// The input has the script before the condition, the output has it after, so the second read must
// find the text behind a child element. It must also keep the condition's "true" out of the
// script.
TEST_F(FlowActionsTest, ScriptsWithAStartConditionSurviveBeingWrittenBack)
{
    TiXmlDocument document;
    document.Parse(R"(<action type="RuvoScriptAction" id="s">ran = 'yes'<condition>true</condition></action>)");
    std::unique_ptr<cl_SeqAction> action = cl_SequencePool::ActionFromNode(document.RootElement());
    TiXmlElement written("action");
    action->ToXml(&written);
    EXPECT_EQ(PrintXml(&written),
              R"(<action id="s" type="RuvoScriptAction"><condition>true</condition>ran = &apos;yes&apos;</action>)");
    // Reads from the element tree, not from the printed text, so the &apos; seen above is an
    // escape made in printing and never reaches the script.
    std::unique_ptr<cl_SeqAction> reread = cl_SequencePool::ActionFromNode(&written);
    EXPECT_EQ(static_cast<cl_ScriptSeqAction*>(reread.get())->GetScript(), "ran = 'yes'");
    EXPECT_EQ(reread->GetStartCondition(), "true");
}

}  // namespace
