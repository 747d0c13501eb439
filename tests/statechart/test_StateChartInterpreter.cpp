/*
 * Runs StateChartInterpreter on small inline charts and checks four kinds of result: the active
 * configuration, the listener's notifications, the trace of the scripts, and the number of logged
 * messages. Most tests go through Harness, which parses a chart, wires a scripted binding and a
 * recording listener to one interpreter, starts named instances and feeds them events. Two large
 * tables cover single behaviours, the event outcomes on shared charts and the pattern matcher. The
 * later tests pin down ordering, queued sends, loop limits, and saving and restoring. Scripts call
 * back into the interpreter through the binding, so the binding needs its interpreter pointer
 * before an instance starts.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include "StateChartTestUtil.h"
#include "statechart/Transition.h"

namespace {

// One interpreter with a scripted binding and a recording listener.
struct Harness {
    // With withBinding false the interpreter gets a null binding, but the member is still there
    // and still knows the interpreter. A test can then check that its trace and call counters
    // stayed untouched.
    explicit Harness(const std::string& scxml, bool withBinding = true)
    {
        auto chart = ParseChart(scxml);
        EXPECT_TRUE(chart);
        // The chart moves into the interpreter, so a test that wants to change states has to do so
        // on the parsed chart beforehand, as ActivitiesAndListeners does. The binding is passed by
        // address, which ties the interpreter to this Harness object: moving the Harness would
        // leave that address behind.
        interpreter = std::make_unique<StateChartInterpreter>(withBinding ? &binding : nullptr, std::move(chart));
        binding.interpreter = interpreter.get();
        interpreter->AddListener(&listener);
    }
    // Produces a fresh start through the chart's initial state. Tests that restore saved states
    // skip this helper and call StartInstance with state and history lists instead.
    void Start(const std::string& instance = "main")
    {
        interpreter->AddInstance(instance);
        interpreter->StartInstance(instance);
    }
    // "event", "event@instance" or "!command" run through the binding.
    void Step(const std::string& step)
    {
        // A command changes the binding or calls it without any event reaching the chart.
        // "!set:ready" runs the script "set:ready", which raises the flag but does not by itself
        // make a waiting transition fire.
        if (!step.empty() && step[0] == '!') {
            cl_ScriptAction script(step.substr(1));
            binding.ExecuteAction(&script, nullptr, "test");
            return;
        }
        // "pong@other" becomes event "pong" for instance "other", while "go" without an @ goes to
        // "main". An empty step would be sent as an event with an empty name, which is why the
        // table loops filter it out first.
        size_t at = step.find('@');
        if (at == std::string::npos)
            interpreter->SendEvent(step, nullptr, "main");
        else
            interpreter->SendEvent(step.substr(0, at), nullptr, step.substr(at + 1));
    }
    // The string holds active ancestors as well as the innermost states, in byte order, so
    // capitals sort before small letters: "G R1 R2 f1 r2". It is empty when nothing is active.
    std::string Config(const std::string& instance = "main") { return Configuration(*interpreter, instance); }

    // Binding and listener are declared before the interpreter because members are destroyed in
    // reverse order: the interpreter goes first, while the objects it points to still exist.
    ScriptedBinding binding;
    RecordingListener listener;
    std::unique_ptr<StateChartInterpreter> interpreter;
};

// "both" is handled by A1 and by S, so ending in A2 rather than B shows that the innermost state
// gets the first chance. "go" is known to A but not to A1, so it has to climb one level. "self"
// leaves and re-enters A, which resets A2 to the initial child A1.
const char* kNested = R"(<scxml initialstate="S">
  <state id="S">
    <initial id="Si"><transition target="A"/></initial>
    <state id="A">
      <initial id="Ai"><transition target="A1"/></initial>
      <state id="A1"><transition event="both" target="A2"/><transition event="toB" target="B"/></state>
      <state id="A2"/>
      <transition event="go" target="B"/>
      <transition event="self" target="A"/>
      <transition event="down" target="A2"/>
    </state>
    <state id="B">
      <initial id="Bi"><transition target="B1"/></initial>
      <state id="B1"/>
    </state>
    <transition event="both" target="B"/>
  </state>
  <state id="Z"/>
</scxml>)";

// Both regions react to "x", yet one event moves one region: the first "x" takes R1a to R1b, and
// the second, which R1b does not handle, takes R2a to R2b. "cross" leaves R1 for a target in R2,
// and R1 is not entered again, giving "P R2 R2b". The transition directly under the root belongs
// to no state and must be tolerated without an error.
const char* kParallel = R"(<scxml initialstate="P">
  <parallel id="P">
    <state id="R1">
      <initial id="R1i"><transition target="R1a"/></initial>
      <state id="R1a"><transition event="x" target="R1b"/><transition event="cross" target="R2b"/></state>
      <state id="R1b"/>
    </state>
    <state id="R2">
      <initial id="R2i"><transition target="R2a"/></initial>
      <state id="R2a"><transition event="x" target="R2b"/></state>
      <state id="R2b"/>
    </state>
  </parallel>
  <state id="out"><transition event="in" target="R2b"/></state>
  <transition id="never-a-transition"/>
</scxml>)";

// Entering P by way of R2b activates the sibling region R1 too, but not R1's initial child: the
// expected result is "P R1 R2 R2b", without R1a.
const char* kParallelOutside = R"(<scxml initialstate="out">
  <parallel id="P">
    <state id="R1"><initial id="R1i"><transition target="R1a"/></initial><state id="R1a"/></state>
    <state id="R2"><initial id="R2i"><transition target="R2a"/></initial><state id="R2a"/><state id="R2b"/></state>
  </parallel>
  <state id="out"><transition event="in" target="R2b"/></state>
</scxml>)";

// TYPE is a placeholder that Replace fills in. With S2b active when S is left, shallow history
// remembers S2 and comes back through its initial child to S2a, while deep history comes back to
// S2b itself.
const char* kHistory = R"(<scxml initialstate="S">
  <state id="S">
    <initial id="Si"><transition target="S1"/></initial>
    <history id="H" type="TYPE"/>
    <state id="S1"><transition event="next" target="S2"/></state>
    <state id="S2">
      <initial id="S2i"><transition target="S2a"/></initial>
      <state id="S2a"><transition event="next" target="S2b"/></state>
      <state id="S2b"/>
    </state>
    <transition event="out" target="X"/>
  </state>
  <state id="X"><transition event="back" target="H"/></state>
</scxml>)";

// Nothing has been recorded when X sends its event, since S was not active before. H then follows
// its own transition to S2, whereas Hbare has none and remains active itself, giving "Hbare S".
const char* kHistoryDefault = R"(<scxml initialstate="X">
  <state id="S">
    <history id="H"><transition target="S2"/></history>
    <history id="Hbare" type="deep"/>
    <state id="S1"/><state id="S2"/>
  </state>
  <state id="X"><transition event="back" target="H"/><transition event="bare" target="Hbare"/></state>
</scxml>)";

// Entering F raises a completion event named after the parent S. The transition is spelled
// "s.done" in small letters, so this chart also depends on event names being compared without
// regard to case.
const char* kDone = R"(<scxml initialstate="S">
  <state id="S">
    <initial id="i"><transition target="A"/></initial>
    <state id="A"><transition event="finish" target="F"/></state>
    <final id="F"/>
    <transition event="s.done" target="T"/>
  </state>
  <state id="T"/>
</scxml>)";

// After "a" the first region sits in f1 and G stays active. G's completion event comes once "b"
// has brought the second region to f2 as well.
const char* kParallelDone = R"(<scxml initialstate="G">
  <parallel id="G">
    <state id="R1"><initial id="i1"><transition target="r1"/></initial>
      <state id="r1"><transition event="a" target="f1"/></state><final id="f1"/></state>
    <state id="R2"><initial id="i2"><transition target="r2"/></initial>
      <state id="r2"><transition event="b" target="f2"/></state><final id="f2"/></state>
    <transition event="G.Done" target="Z"/>
  </parallel>
  <state id="Z"/>
</scxml>)";

// "end" matches both transitions of a, and the earlier one in the document wins. The "*"
// transitions would react to a later event in a or b, so an empty configuration after "anything"
// shows that the instance has really stopped.
const char* kTopFinal = R"(<scxml initialstate="a">
  <state id="a"><transition event="end" target="F"/><transition event="*" target="b"/></state>
  <final id="F"/>
  <state id="b"><transition event="*" target="a"/></state>
</scxml>)";

// "go" runs through b in the same step, because b's transition waits for no event. In c the
// conditional transition stands before "poke": with "ready" set, "poke" leads to d, otherwise to
// c2.
const char* kEventless = R"(<scxml initialstate="a">
  <state id="a"><transition event="go" target="b"/></state>
  <state id="b"><transition target="c"/></state>
  <state id="c"><transition cond="ready" target="d"/><transition event="poke" target="c2"/></state>
  <state id="c2"/>
  <state id="d"/>
</scxml>)";

// The order of the transitions matters. "*" matches whatever the earlier patterns refuse, so
// placing it first would send all four test events to "any".
const char* kWildcards = R"(<scxml initialstate="a">
  <state id="a">
    <transition event="character.*" target="chr"/>
    <transition event="SEQUENCE.DONE" target="seq"/>
    <transition event="a?c" target="q"/>
    <transition event="*" target="any"/>
  </state>
  <state id="chr"/><state id="seq"/><state id="q"/><state id="any"/>
</scxml>)";

// "ping" makes one instance send to another from inside its script. "twice" sends to its own
// instance, and "again" is understood by state one but not by idle, so it works only if it waits
// until the transition is complete. "quit" removes its own instance and then still sends to it.
const char* kSends = R"(<scxml initialstate="idle">
  <state id="idle">
    <transition event="ping" target="pinged"><script>send:other:pong</script></transition>
    <transition event="pong" target="ponged"/>
    <transition event="twice" target="one"><script>send:main:again</script></transition>
    <transition event="quit" target="gone"><script>remove:main;send:main:again</script></transition>
  </state>
  <state id="pinged"/>
  <state id="ponged"><transition event="pong" target="idle"/></state>
  <state id="one"><transition event="again" target="two"/></state>
  <state id="two"/>
  <state id="gone"/>
</scxml>)";

// One row is one run of a chart. Steps build on each other, so an expected configuration depends
// on the steps before it in the same row.
struct ChartCase {
    const char* name;
    std::string scxml;
    std::vector<std::string> instances;
    // Step and the configuration of every instance afterwards, joined by " | ".
    std::vector<std::pair<std::string, std::string>> steps;
};

// Replaces the first occurrence only. The searched text has to be present: otherwise find returns
// npos and replace throws std::out_of_range.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

} // namespace

TEST(StateChartInterpreter, ChartsReachTheExpectedConfigurations)
{
    // Reading a row: "parallel completion" starts G with r1 and r2, sends "a" and expects "G R1 R2
    // f1 r2", then sends "b" and expects "Z". In "nested send to another instance", "ping" goes to
    // main alone, but the result after it shows both instances changed.
    const std::vector<ChartCase> cases = {
        {"start enters initial children", kNested, {"main"}, {{"", "A A1 S"}}},
        {"deepest state wins", kNested, {"main"}, {{"both", "A A2 S"}}},
        {"ancestor when children refuse", kNested, {"main"}, {{"go", "B B1 S"}}},
        {"child to ancestor's sibling", kNested, {"main"}, {{"toB", "B B1 S"}}},
        {"self transition re-enters initial", kNested, {"main"}, {{"down", "A A2 S"}, {"self", "A A1 S"}}},
        {"transition to descendant", kNested, {"main"}, {{"down", "A A2 S"}}},
        {"unmatched event dropped", kNested, {"main"}, {{"nothing", "A A1 S"}, {"", "A A1 S"}}},
        {"parallel start", kParallel, {"main"}, {{"", "P R1 R1a R2 R2a"}}},
        {"one transition per event", kParallel, {"main"}, {{"x", "P R1 R1b R2 R2a"}, {"x", "P R1 R1b R2 R2b"}}},
        {"cross region", kParallel, {"main"}, {{"cross", "P R2 R2b"}}},
        {"enter region from outside", kParallelOutside, {"main"}, {{"", "out"}, {"in", "P R1 R2 R2b"}}},
        {"shallow history", Replace(kHistory, "TYPE", "shallow"), {"main"},
         {{"next", "S S2 S2a"}, {"next", "S S2 S2b"}, {"out", "X"}, {"back", "S S2 S2a"}}},
        {"deep history", Replace(kHistory, "TYPE", "deep"), {"main"},
         {{"next", "S S2 S2a"}, {"next", "S S2 S2b"}, {"out", "X"}, {"back", "S S2 S2b"}}},
        {"history recorded on the first exit", Replace(kHistory, "TYPE", "deep"), {"main"},
         {{"out", "X"}, {"back", "S S1"}}},
        {"history default transition", kHistoryDefault, {"main"}, {{"back", "S S2"}}},
        {"history without default stays", kHistoryDefault, {"main"}, {{"bare", "Hbare S"}}},
        {"final sends parent.Done", kDone, {"main"}, {{"finish", "T"}}},
        {"parallel completion", kParallelDone, {"main"},
         {{"a", "G R1 R2 f1 r2"}, {"b", "Z"}}},
        {"top-level final stops", kTopFinal, {"main"}, {{"end", ""}, {"anything", ""}}},
        {"eventless", kEventless, {"main"},
         {{"go", "c"}, {"poke", "c2"}}},
        {"condition-only transition sees every event", kEventless, {"main"},
         {{"go", "c"}, {"!set:ready", "c"}, {"poke", "d"}}},
        {"wildcard prefix", kWildcards, {"main"}, {{"Character.Interact", "chr"}}},
        {"case-insensitive", kWildcards, {"main"}, {{"sequence.Done", "seq"}}},
        {"question mark", kWildcards, {"main"}, {{"abc", "q"}}},
        {"question mark needs a character", kWildcards, {"main"}, {{"ac", "any"}}},
        {"nested send to another instance", kSends, {"main", "other"},
         {{"", "idle | idle"}, {"ping", "pinged | ponged"}, {"pong@other", "pinged | idle"}}},
        {"queued send to the same instance", kSends, {"main"}, {{"twice", "two"}}},
        {"never-added instance", kSends, {"main"}, {{"ping@ghost", "idle"}}},
    };
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the Harness so that it is in place while the chart is parsed and
        // started, not just during the steps. The error check after the loop therefore covers the
        // whole row.
        cl_CapturingLogger log;
        Harness h(c.scxml);
        for (const std::string& instance : c.instances)
            h.Start(instance);
        for (const auto& step : c.steps) {
            SCOPED_TRACE("after '" + step.first + "'");
            if (!step.first.empty())
                h.Step(step.first);
            std::vector<std::string> configs;
            for (const std::string& instance : c.instances)
                configs.push_back(h.Config(instance));
            // The separator is added once something is already in the string, so "pinged" and
            // "ponged" give "pinged | ponged". An empty leading configuration adds neither text
            // nor separator.
            std::string joined;
            for (const std::string& config : configs)
                joined += (joined.empty() ? "" : " | ") + config;
            EXPECT_EQ(joined, step.second);
        }
        EXPECT_EQ(log.Errors(), 0);
    }
}

TEST(StateChartInterpreter, MatchEventStrings)
{
    struct Case {
        const char* pattern;
        const char* event;
        bool match;
    };
    // An empty pattern accepts an event of any name, even an empty one, while a lone "*" refuses
    // the empty event. After a prefix a star may stand for nothing: "character.*" accepts
    // "character.". "a*bc" against "abcbc" needs backtracking: with the star empty, "bc" matches
    // too early and leaves text over, so the star has to grow to "bc". "scene.Enter2" fails
    // because the whole event must be consumed.
    const Case cases[] = {
        {"", "", true},          {"", "anything", true},    {"*", "", false},
        {"*", "x", true},        {"a", "", false},          {"sequence.Done", "SEQUENCE.DONE", true},
        {"character.*", "character.Interact", true},        {"CHARACTER.*", "character.", true},
        {"character.*", "character", false},                {"a?c", "abc", true},
        {"a?c", "ac", false},    {"a?c", "abbc", false},    {"*.Done", "scene.done", true},
        {"a*b*c", "axxbyyc", true},                         {"a*b*c", "axxbyy", false},
        {"a*bc", "abcbc", true}, {"a**", "abc", true},      {"a*?", "a", false},
        {"scene.Enter", "scene.Enter2", false},             {"x*", "xyz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.event);
        EXPECT_EQ(StateChartInterpreter::MatchEventStrings(c.pattern, c.event), c.match);
    }
}

TEST(StateChartInterpreter, ExitAndEntryOrder)
{
    // Each stage of the move logs its own name: children exit before parents, then the
    // transition's content runs, then parents enter before children. The content of B's initial
    // transition falls between entering B and entering B1. B's eventless transition has to wait
    // until B1 is active, which is why B1 is entered and left again on the way to C.
    Harness h(R"(<scxml initialstate="S">
      <state id="S">
        <initial id="Si"><transition target="A"/></initial>
        <state id="A">
          <initial id="Ai"><transition target="A1"/></initial>
          <onexit><script>log:exit-A</script></onexit>
          <state id="A1"><onexit><script>log:exit-A1</script></onexit></state>
          <state id="A2"/>
          <transition event="go" target="B"><script>log:transition</script></transition>
        </state>
        <state id="B">
          <onentry><script>log:enter-B</script></onentry>
          <initial id="Bi"><transition target="B1"><script>log:initial-B</script></transition></initial>
          <state id="B1"><onentry><script>log:enter-B1</script></onentry></state>
          <transition target="C"><script>log:eventless-B</script></transition>
        </state>
        <state id="C"/>
      </state>
    </scxml>)");
    h.Start();
    // Drops the notifications of the start. The script trace needs no clearing, because S, A and
    // A1 have no entry scripts.
    h.listener.events.clear();
    h.Step("go");
    EXPECT_EQ(Join(h.listener.events), "-A1@main -A@main +B@main +B1@main -B1@main -B@main +C@main");
    EXPECT_EQ(Join(h.binding.trace),
              "main/exit-A1 main/exit-A main/transition main/enter-B main/initial-B main/enter-B1 main/eventless-B");
}

TEST(StateChartInterpreter, FreshStartReportsThePseudoState)
{
    // A fresh start first enters and leaves a state with an empty name, seen as "+@main -@main".
    // Then the target's ancestors are entered from the outside in, although the chart names only
    // x. Restoring saved states does not produce this leading pair.
    Harness h(R"(<scxml initialstate="x">
      <state id="T"><state id="D"><state id="x"/></state></state>
    </scxml>)");
    h.Start();
    EXPECT_EQ(Join(h.listener.events), "+@main -@main +T@main +D@main +x@main");
}

TEST(StateChartInterpreter, ChartWithoutInitialStateStaysInactive)
{
    // Without an initialstate there is nowhere to go, so even the nameless starting state is not
    // reported.
    Harness h(R"(<scxml><state id="a"/></scxml>)");
    h.Start();
    EXPECT_EQ(h.Config(), "");
    EXPECT_TRUE(h.listener.events.empty());
}

TEST(StateChartInterpreter, TransitionContentGetsTheEventDataEntryAndExitContentDoNot)
{
    // One script in each of the three places shows who receives the data: the payload appears in
    // brackets behind the transition's entry, while exit and entry run without it even though the
    // same event caused them.
    Harness h(R"(<scxml initialstate="a">
      <state id="a">
        <onexit><script>log:exit</script></onexit>
        <transition event="go" target="b"><script>log:transition</script></transition>
      </state>
      <state id="b"><onentry><script>log:entry</script></onentry></state>
    </scxml>)");
    h.Start();
    cl_Argument data;
    data.SetString("payload");
    h.interpreter->SendEvent("go", &data, "main");
    EXPECT_EQ(Join(h.binding.trace), "main/exit main/transition(payload) main/entry");
}

TEST(StateChartInterpreter, QueuedAndNestedSendsKeepTheirOrder)
{
    // "second" is handled by busy but not by idle, so running it at once would lose it. "poke"
    // goes to an instance that is not processing anything, so its script is traced before
    // "go-done", the last command of the script that sent it.
    Harness h(R"(<scxml initialstate="idle">
      <state id="idle">
        <transition event="go" target="busy"><script>send:main:second;send:other:poke;log:go-done</script></transition>
        <transition event="poke" target="poked"><script>log:poked</script></transition>
      </state>
      <state id="busy"><onentry><script>log:busy</script></onentry>
        <transition event="second" target="done"><script>log:second</script></transition></state>
      <state id="poked"/><state id="done"/>
    </scxml>)");
    h.Start("main");
    h.Start("other");
    h.Step("go");
    // "second" waits for "go" to finish; "poke" to another instance runs at once.
    EXPECT_EQ(Join(h.binding.trace), "other/poked main/go-done main/busy main/second");
    EXPECT_EQ(h.Config("main"), "done");
    EXPECT_EQ(h.Config("other"), "poked");
}

TEST(StateChartInterpreter, QueuedEventsKeepTheirDataAfterTheSenderIsGone)
{
    // "later" carries the data "kept" and "later2" carries none, so the trace shows both that the
    // data survives the wait and that it does not leak into the next event. Order matters as well:
    // state b ignores "later2", so handling it first would leave the instance in c instead of d.
    Harness h(R"(<scxml initialstate="a">
      <state id="a"><transition event="go" target="b"><script>send:main:later:kept;send:main:later2</script></transition></state>
      <state id="b"><transition event="later" target="c"><script>log:later</script></transition></state>
      <state id="c"><transition event="later2" target="d"><script>log:later2</script></transition></state>
      <state id="d"/>
    </scxml>)");
    h.Start();
    h.Step("go");
    EXPECT_EQ(Join(h.binding.trace), "main/later(kept) main/later2");
    EXPECT_EQ(h.Config(), "d");
}

TEST(StateChartInterpreter, RemovingTheInstanceWhileItProcessesDropsItsQueue)
{
    cl_CapturingLogger log;
    Harness h(kSends);
    h.Start();
    h.Step("quit");
    // The removal comes from the transition's own script, and the transition is still carried
    // through to its target. The configuration therefore reads "gone" although the name is no
    // longer listed.
    EXPECT_EQ(h.Config(), "gone");
    std::vector<std::string> instances;
    h.interpreter->GetInstances(instances);
    EXPECT_TRUE(instances.empty());
    // A new instance of the same name starts clean.
    h.Start();
    EXPECT_EQ(h.Config(), "idle");
    // "twice" relies on the queue, so reaching "two" shows that a send to itself is again held
    // back and then delivered under the reused name.
    h.Step("twice");
    EXPECT_EQ(h.Config(), "two");
    EXPECT_EQ(log.Errors(), 0);
}

TEST(StateChartInterpreter, RunawayLoopsAreCutOffWithAnError)
{
    // The first two charts loop without an event and are already cut off during the start. The
    // third needs the step "x" to begin its endless sending.
    const char* charts[] = {
        // Two states bouncing on eventless transitions.
        R"(<scxml initialstate="a"><state id="a"><transition target="b"/></state>
           <state id="b"><transition target="a"/></state></scxml>)",
        // An initial transition that re-enters its own parent.
        R"(<scxml initialstate="S"><state id="S"><initial id="i"><transition target="S"/></initial></state></scxml>)",
        // A state that keeps sending itself the event it reacts to.
        R"(<scxml initialstate="a"><state id="a"><transition event="x" target="a"><script>send:main:x</script>
           </transition></state></scxml>)",
    };
    for (const char* chart : charts) {
        SCOPED_TRACE(chart);
        cl_CapturingLogger log;
        Harness h(chart);
        h.Start();
        h.Step("x");
        // Start and Step may report one error apiece, hence a range of one to two for all three
        // charts. The configuration must not be empty afterwards: cutting off a loop leaves the
        // instance in some state.
        EXPECT_GE(log.Errors(), 1);
        EXPECT_LE(log.Errors(), 2);
        EXPECT_NE(h.Config(), "");
        // The instance keeps working afterwards.
        log.lines.clear();
        h.interpreter->StopInstance("main");
        EXPECT_EQ(h.Config(), "");
    }
}

TEST(StateChartInterpreter, BranchingTransitionsAreBoundedInTotalNotOnlyInDepth)
{
    // Each eventless step enters two states that both step again: within the depth bound alone
    // that is 2^100 steps. The conditions keep it from being recognised as a loop: they might
    // end it.
    const char* chart = R"(<scxml initialstate="a">
        <state id="a"><transition cond="on" target="a b"/></state>
        <state id="b"><transition cond="on" target="a b"/></state></scxml>)";
    cl_CapturingLogger log;
    Harness h(chart);
    // Set before the start because the branching begins as soon as a is entered. With the flag
    // unset the condition would fail and the chart would rest in a.
    h.binding.flags["on"] = true;
    h.Start();
    EXPECT_EQ(log.Count("takes more than 10000 transitions for one event"), 1);
    // A generous ceiling on notifications that scales with the constant. The message searched for
    // in the log spells out 10000 itself.
    EXPECT_LT(h.listener.events.size(), 8u * StateChartInterpreter::MAX_TRANSITIONS_PER_EVENT);

    // The budget is per event: the next one gets its own, and is cut off again.
    log.lines.clear();
    h.listener.events.clear();
    // No transition names "x", but a transition with just a condition is tried on every event, so
    // "x" sets off the branching anew.
    h.Step("x");
    EXPECT_EQ(log.Count("takes more than 10000 transitions for one event"), 1);
    EXPECT_LT(h.listener.events.size(), 8u * StateChartInterpreter::MAX_TRANSITIONS_PER_EVENT);

    // A transition built in code with a target twice is bounded the same way.
    auto built = ParseChart(R"(<scxml initialstate="s"><state id="s"/></scxml>)");
    // The state has to be looked up before the chart is handed to the interpreter below. Harness
    // takes chart text, so this part wires up its own binding and interpreter.
    BasicState* s = built->GetStateByName("s");
    Transition* twice = new Transition();
    twice->AddTarget(s);
    twice->AddTarget(s);
    twice->SetCondition("on");
    // The new transition is handed to the state and not deleted here.
    s->AddTransition(twice);
    log.lines.clear();
    ScriptedBinding binding;
    binding.flags["on"] = true;
    StateChartInterpreter interpreter(&binding, std::move(built));
    interpreter.AddInstance("main");
    interpreter.StartInstance("main");
    EXPECT_EQ(log.Count("takes more than 10000 transitions for one event"), 1);
}

TEST(StateChartInterpreter, SavedEntriesNamingAStateTwiceAreRestoredOnce)
{
    // Entering "a" through the history steps back into the history at once; a record holding
    // "a" twice would double the work at every one of those steps.
    const char* chart = R"(<scxml initialstate="x">
        <state id="S"><history id="H" type="deep"/><state id="a"><transition target="H"/></state></state>
        <state id="x"><transition event="back" target="H"/></state></scxml>)";
    cl_CapturingLogger log;
    Harness h(chart);
    h.interpreter->AddInstance("main");
    // The first mention of a name counts and each further one is warned about: two entries of x
    // give one warning, three of a give two. The activation and the history read back below hold
    // each name once.
    h.interpreter->StartInstance("main", {"x", "x"}, {{"H", {"a", "a", "a"}}});
    EXPECT_EQ(log.Count("names the state 'x' twice in its active states", LOGTYPE_WARNING), 1);
    EXPECT_EQ(log.Count("names the state 'a' twice in the history 'H'", LOGTYPE_WARNING), 2);
    EXPECT_EQ(Join(h.listener.events), "+x@main");
    StateChartInterpreter::HistoryIdMap history;
    h.interpreter->SnapHistoryIds("main", history);
    EXPECT_EQ(Join(history["H"]), "a");

    // The loop through the history is recognised where it closes, after a few steps.
    h.listener.events.clear();
    // "back" enters a through H, and a leads straight to H again. No condition is involved, so the
    // repetition can be recognised as a loop at once instead of using up the transition budget.
    h.Step("back");
    EXPECT_EQ(log.Count("loops through transitions without an event"), 1);
    EXPECT_LT(h.listener.events.size(), 20u);
}

// The seed chart of the state-chart fuzz target: X steps into itself without an event, and so
// does its child X1, beside a parallel state and a deep history. Every event that reaches the
// loop costs one error and a few transitions, also after a save and a restore.
TEST(StateChartInterpreter, EventlessLoopsStopWhereTheyCloseWithOneErrorPerEvent)
{
    const std::string path = std::string(RUVO_SOURCE_DIR) + "/fuzz/corpus/scxml_import/eventless_self_loop.scxml";
    std::ifstream file(path);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration. A file that cannot be opened gives an empty string, which the
    // assertion below reports together with the path.
    const std::string chart((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(chart.empty()) << path;
    const char* kLoop = "loops through transitions without an event";
    const size_t kFewNotifications = 40;
    cl_CapturingLogger log;
    // Without a binding, conditions count as met and scripts do not run, so what the loop does
    // depends on the chart's structure alone.
    Harness h(chart, false);
    h.Start();
    EXPECT_EQ(h.Config(), "S S1");
    // The second field is the exact number of loop errors expected for that event. It is compared
    // with the total error count too, so an error of another kind fails the step. The log and the
    // notifications are cleared before each event to keep the counts separate.
    const struct {
        const char* event;
        int loops;
    } steps[] = {{"next", 0}, {"out", 1}, {"in", 1}, {"y", 1}, {"back", 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event);
        log.lines.clear();
        h.listener.events.clear();
        h.Step(step.event);
        EXPECT_EQ(log.Count(kLoop), step.loops);
        EXPECT_EQ(log.Errors(), step.loops);
        EXPECT_LT(h.listener.events.size(), kFewNotifications);
    }
    // The chart goes on working: the history brings back the state left before the loop.
    EXPECT_EQ(h.Config(), "S S2");

    // Restored inside the loop.
    log.lines.clear();
    Harness restored(chart, false);
    // Restoring activates X1 directly, without an event, and the loop must be noticed during
    // StartInstance itself. The instance is not added beforehand.
    restored.interpreter->StartInstance("main", {"X1"}, {{"H", {"S2"}}});
    EXPECT_EQ(log.Count(kLoop), 1);
    EXPECT_LT(restored.listener.events.size(), kFewNotifications);

    // The fuzz target's whole run: at most one error for each of its 34 steps.
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXml(doc, chart, path));
    RecordingListener all;
    log.lines.clear();
    StartStepSaveRestore(doc.FirstChildElement("scxml"), &all);
    // The ceiling is one loop error per step, and the next check makes sure that no other error
    // hides among them. The notifications are bounded in the same proportion: 34 times 40, so
    // fewer than 1360.
    EXPECT_LE(log.Count(kLoop), 34);
    EXPECT_EQ(log.Errors(), log.Count(kLoop));
    EXPECT_LT(all.events.size(), 34 * kFewNotifications);
}

// A circle of eventless steps that a condition ends is no loop: it runs until the condition fails.
TEST(StateChartInterpreter, EventlessCirclesThatAConditionEndsRunToTheirEnd)
{
    const char* chart = R"(<scxml initialstate="a">
        <state id="a"><transition target="b"/></state>
        <state id="b"><transition cond="again" target="a"><script>clear:again</script></transition></state></scxml>)";
    cl_CapturingLogger log;
    Harness h(chart);
    // The trace of the start: a, b, then back to a with the script clearing the flag, then b
    // again, where the condition now fails. That makes two activations of a and rest in b. A
    // detector that called every repeated state a loop would stop this too early.
    h.binding.flags["again"] = true;
    h.Start();
    EXPECT_EQ(h.Config(), "b");
    EXPECT_EQ(std::count(h.listener.events.begin(), h.listener.events.end(), "+a@main"), 2);
    EXPECT_EQ(log.Errors(), 0);
}

TEST(StateChartInterpreter, StopExitsTheConfigurationAndKeepsHistory)
{
    Harness h(Replace(kHistory, "TYPE", "deep"));
    h.Start();
    // Two steps reach S2b, and "out" then "back" record it in the history and restore it. The
    // history therefore has something to lose when everything is stopped.
    h.Step("next");
    h.Step("next");
    h.Step("out");
    h.Step("back");
    EXPECT_EQ(h.Config(), "S S2 S2b");
    h.listener.events.clear();
    h.interpreter->Stop();
    EXPECT_EQ(h.Config(), "");
    EXPECT_EQ(Join(h.listener.events), "-S2b@main -S2@main -S@main");
    // Stopped: events find nobody.
    h.Step("out");
    EXPECT_EQ(h.Config(), "");
    StateChartInterpreter::HistoryIdMap history;
    h.interpreter->SnapHistoryIds("main", history);
    EXPECT_EQ(Join(history["H"]), "S2b");
    // A fresh start goes through the initial states, not the history.
    h.interpreter->StartInstance("main");
    EXPECT_EQ(h.Config(), "S S1");
}

TEST(StateChartInterpreter, RestoreActivatesSavedStatesWithoutEntryContent)
{
    const char* chart = R"(<scxml initialstate="T">
      <state id="T"><onentry><script>log:enter-T</script></onentry>
        <state id="D"><onentry><script>log:enter-D</script></onentry>
          <state id="x"><onentry><script>log:enter-x</script></onentry>
            <transition cond="leave" target="y"><script>log:leave-x</script></transition></state>
          <state id="y"><onentry><script>log:enter-y</script></onentry></state>
        </state>
      </state>
    </scxml>)";
    {
        Harness h(chart);
        h.interpreter->AddInstance("main");
        // Naming x is enough: its ancestors T and D are activated with it, outermost first.
        // Listeners hear of all three, but the entry scripts stay silent, since they already ran
        // before the save.
        h.interpreter->StartInstance("main", {"x"}, {});
        EXPECT_EQ(Join(h.listener.events), "+T@main +D@main +x@main");
        EXPECT_TRUE(h.binding.trace.empty());
        EXPECT_EQ(h.Config(), "D T x");
    }
    {
        // Eventless transitions of restored states run with their content.
        Harness h(chart);
        h.binding.flags["leave"] = true;
        // Unknown names, the state "ghost" and the history "nowhere", do not keep x from being
        // restored. Entering y is a normal transition, so its entry script runs, unlike those of
        // the restored states.
        h.interpreter->StartInstance("main", {"ghost", "x"}, {{"nowhere", {"x"}}});
        EXPECT_EQ(Join(h.binding.trace), "main/leave-x main/enter-y");
        EXPECT_EQ(h.Config(), "D T y");
    }
}

TEST(StateChartInterpreter, SnapshotRestoreRoundTrip)
{
    const std::string chart = R"(<scxml initialstate="P">
      <parallel id="P">
        <state id="R1">
          <initial id="i1"><transition target="a"/></initial>
          <history id="H1" type="deep"/>
          <state id="a"><transition event="toC" target="c"/></state>
          <state id="c"><state id="c1"/><initial id="ci"><transition target="c1"/></initial></state>
        </state>
        <state id="R2"><initial id="i2"><transition target="b"/></initial><state id="b"/><state id="b2"/></state>
        <transition event="leave" target="Q"/>
      </parallel>
      <state id="Q"><transition event="back" target="H1"/></state>
    </scxml>)";
    Harness first(chart);
    first.Start();
    StateChartInterpreter::StateIdList ids;
    first.interpreter->SnapStateIds("main", ids);
    // A snapshot holds the innermost states, one for each region here. The parents can be left out
    // because a restore activates them again.
    EXPECT_EQ(Join(ids), "a b");

    first.Step("toC");
    first.Step("leave");
    first.Step("back");
    // Going back through H1 restores c1 in R1 and activates R2 as the sibling region, but without
    // a child: neither b nor b2 is in the configuration.
    EXPECT_EQ(first.Config(), "P R1 R2 c c1");
    first.Step("leave");

    ids.clear();
    StateChartInterpreter::HistoryIdMap history;
    first.interpreter->SnapStateIds("main", ids);
    first.interpreter->SnapHistoryIds("main", history);
    EXPECT_EQ(Join(ids), "Q");
    // Checked before the lookup, because indexing with a missing key would add an empty entry.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(Join(history["H1"]), "c1");

    Harness second(chart);
    second.interpreter->AddInstance("main");
    second.interpreter->StartInstance("main", ids, history);
    EXPECT_EQ(second.Config(), "Q");
    second.Step("back");
    // Both charts take the same step from Q, so the restored instance is compared with one that
    // ran through without interruption.
    first.Step("back");
    EXPECT_EQ(second.Config(), "P R1 R2 c c1");
    EXPECT_EQ(second.Config(), first.Config());
}

TEST(StateChartInterpreter, ActivitiesAndListeners)
{
    auto chart = ParseChart(R"(<scxml initialstate="a"><state id="a"><transition event="go" target="b"/></state>
      <state id="b"/></scxml>)");
    // The activity is set on the chart object, before it moves into the interpreter.
    chart->GetStateByName("a")->GetActivity().name = "idle-anim";
    ScriptedBinding binding;
    StateChartInterpreter interpreter(&binding, std::move(chart));
    binding.interpreter = &interpreter;
    RecordingListener first, second;
    interpreter.AddListener(&first);
    interpreter.AddListener(&second);
    // Removed before the start, so this listener must not hear even the first activation.
    interpreter.RemoveListener(&second);
    interpreter.AddInstance("main");
    interpreter.StartInstance("main");
    EXPECT_EQ(Join(binding.trace), "main/invoke:idle-anim@a");
    // Starting also leaves the nameless starting state, which may already have cancelled.
    // Comparing with a count taken here isolates the exit from a.
    int cancelsBefore = binding.cancelCalls;
    interpreter.SendEvent("go", nullptr, "main");
    // Every exit cancels, whether or not the state has an activity.
    EXPECT_EQ(binding.cancelCalls, cancelsBefore + 1);
    EXPECT_FALSE(first.events.empty());
    EXPECT_TRUE(second.events.empty());
    EXPECT_EQ(interpreter.GetDataBinding(), &binding);
}

TEST(StateChartInterpreter, WithoutBindingConditionsHoldAndNothingRuns)
{
    Harness h(kEventless, false);
    h.Start();
    h.Step("go");
    // The same chart rests in c when a binding is present and "ready" is unset. Without one the
    // condition counts as met, so "go" runs on to d.
    EXPECT_EQ(h.Config(), "d");
    EXPECT_TRUE(h.binding.trace.empty());
    EXPECT_EQ(h.binding.conditionCalls, 0);
}

TEST(StateChartInterpreter, InstancesAreIndependent)
{
    Harness h(kNested);
    h.Start("one");
    h.Start("two");
    // Adding a name that already exists must leave its running state alone: the next step still
    // finds A active and moves it to B.
    h.interpreter->AddInstance("one");
    h.Step("go@one");
    EXPECT_EQ(h.Config("one"), "B B1 S");
    EXPECT_EQ(h.Config("two"), "A A1 S");
    EXPECT_TRUE(h.interpreter->IsActive("A1", "two"));
    // State names are compared exactly, unlike event names. An unknown instance gives false rather
    // than an error.
    EXPECT_FALSE(h.interpreter->IsActive("a1", "two"));
    EXPECT_FALSE(h.interpreter->IsActive("A1", "never"));
    std::vector<std::string> instances;
    h.interpreter->GetInstances(instances);
    EXPECT_EQ(Join(instances), "one two");
    h.interpreter->RemoveInstance("one");
    EXPECT_FALSE(h.interpreter->IsActive("B", "one"));
    EXPECT_TRUE(h.interpreter->IsActive("A", "two"));
}

namespace {

// A quest of two parallel regions that each end in a final state, inside a compound state
// with a deep history, next to a menu and a top-level final state.
const char* kQuest = R"(<scxml initialstate="Game">
  <state id="Game">
    <initial id="Gi"><transition target="Quest"/></initial>
    <history id="GH" type="deep"/>
    <parallel id="Quest">
      <onentry><script>log:enter-Quest</script></onentry>
      <onexit><script>log:exit-Quest</script></onexit>
      <state id="Keys">
        <initial id="Ki"><transition target="K0"/></initial>
        <onexit><script>log:exit-Keys</script></onexit>
        <state id="K0"><transition event="key" target="K1"/></state>
        <state id="K1">
          <onentry><script>log:enter-K1</script></onentry>
          <onexit><script>log:exit-K1</script></onexit>
          <transition event="key" target="Kdone"/>
        </state>
        <final id="Kdone"><onentry><script>log:enter-Kdone</script></onentry></final>
      </state>
      <state id="Door">
        <initial id="Di"><transition target="Closed"/></initial>
        <state id="Closed">
          <onentry><script>log:enter-Closed</script></onentry>
          <onexit><script>log:exit-Closed</script></onexit>
          <transition event="open" target="Open"/>
        </state>
        <state id="Open"><transition event="enter" target="Ddone"/></state>
        <final id="Ddone"/>
      </state>
      <transition event="Quest.Done" target="Won"><script>log:quest-done</script></transition>
    </parallel>
    <state id="Won"/>
    <transition event="menu" target="Menu"/>
  </state>
  <state id="Menu">
    <onentry><script>log:enter-Menu</script></onentry>
    <onexit><script>log:exit-Menu</script></onexit>
    <transition event="back" target="GH"/>
    <transition event="quit" target="End"/>
  </state>
  <final id="End"><onentry><script>log:enter-End</script></onentry></final>
</scxml>)";

// Writes activations and deactivations into the binding's trace, between the scripts.
class TraceListener : public IStateChartListener {
public:
    // The listener shares the binding's vector instead of keeping its own, so notifications and
    // scripts appear in the order in which they happened. The vector has to outlive the listener.
    explicit TraceListener(std::vector<std::string>& trace) : m_Trace(trace) {}
    void StateActivated(const std::string& stateId, std::string) override { m_Trace.push_back("+" + stateId); }
    void StateDeactivated(const std::string& stateId, std::string) override { m_Trace.push_back("-" + stateId); }

private:
    std::vector<std::string>& m_Trace;
};

} // namespace

TEST(StateChartInterpreter, ParallelRegionsHistoryAndFinalStatesTogether)
{
    cl_CapturingLogger log;
    Harness h(kQuest);
    h.Start();
    // "enter" sets off a chain: Ddone completes Door, and since Keys already rests in Kdone, Quest
    // is complete and moves on to Won. "quit" reaches a final state at the top level, which stops
    // the instance, so the last "back" changes nothing.
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"", "Closed Door Game K0 Keys Quest"},
        {"key", "Closed Door Game K1 Keys Quest"},
        {"menu", "Menu"},
        // Deep history brings back both regions' atomic states at once.
        {"back", "Closed Door Game K1 Keys Quest"},
        // One region done: the quest goes on.
        {"key", "Closed Door Game Kdone Keys Quest"},
        {"open", "Door Game Kdone Keys Open Quest"},
        // The last region done: the region's, then the parallel state's completion event.
        {"enter", "Game Won"},
        {"menu", "Menu"},
        {"back", "Game Won"},
        {"menu", "Menu"},
        {"quit", ""},
        {"back", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.first);
        if (*step.first)
            h.Step(step.first);
        EXPECT_EQ(h.Config(), step.second);
    }
    // The trace spans all steps without clearing. On "menu" the exits go by depth across both
    // regions: K1 and Closed first, then Keys, then Quest. On "back" Quest is entered first, then
    // K1 and Closed, without passing through K0.
    EXPECT_EQ(Join(h.binding.trace),
              "main/enter-Quest main/enter-Closed main/enter-K1 main/exit-K1 main/exit-Closed main/exit-Keys "
              "main/exit-Quest main/enter-Menu main/exit-Menu main/enter-Quest main/enter-K1 main/enter-Closed "
              "main/exit-K1 main/enter-Kdone main/exit-Closed main/exit-Keys main/exit-Quest main/quest-done "
              "main/enter-Menu main/exit-Menu main/enter-Menu main/exit-Menu main/enter-End");
    EXPECT_EQ(log.Errors(), 0);
}

TEST(StateChartInterpreter, ListenersHearOfAStateBeforeItsEntryOrExitScriptRuns)
{
    Harness h(kQuest);
    TraceListener listener(h.binding.trace);
    h.interpreter->AddListener(&listener);
    h.Start();
    // Moves on to K1, which has both an entry and an exit script, while K0 has neither.
    h.Step("key");
    // The history state GH is itself reported as entered and left before the saved states follow.
    // Entries go level by level, Keys and Door before K1 and Closed, the reverse of how the levels
    // are left.
    const struct {
        const char* step;
        const char* trace;
    } steps[] = {
        {"menu", "-K1 main/exit-K1 -Closed main/exit-Closed -Keys main/exit-Keys -Door -Quest main/exit-Quest "
                 "-Game +Menu main/enter-Menu"},
        {"back", "-Menu main/exit-Menu +Game +GH -GH +Quest main/enter-Quest +Keys +Door +K1 main/enter-K1 "
                 "+Closed main/enter-Closed"},
        {"quit", ""},  // not an event of the quest
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        h.binding.trace.clear();
        h.Step(step.step);
        EXPECT_EQ(Join(h.binding.trace), step.trace);
    }
    // The listener is declared after the Harness and is destroyed before it. Taking it out here
    // keeps the interpreter from holding a pointer to a destroyed object.
    h.interpreter->RemoveListener(&listener);
}
