/*
 * Runs conditions and scripts through the Lua data binding on a live Lua system and reads back
 * what they saw from Lua globals. The instance id names a Lua global whose value becomes "this"
 * for the length of a call, and event data becomes "eventdata"; afterwards both must hold their
 * former values, even when the script failed. Some tests put an interpreter on top, so that events
 * pass through conditions and actions into Lua. A script can send further events with sendcmd,
 * which reaches the interpreter again through the command receiver while the outer script is still
 * running.
 */
#include <gtest/gtest.h>
#include "StateChartTestUtil.h"
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_SCLuaDataBinding.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// "sendcmd('sc', 'send', instance, event [, data])" sends an event to the
// interpreter under test, as an asset logic would.
class SendReceiver : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        // The count check must come before the arguments are read: two are required, and the third
        // is fetched only if it is there.
        if (!interpreter || command->GetId() != "send" || command->GetInArgs().GetCount() < 2)
            return false;
        const std::string instance = command->GetInArg(0)->GetString();
        const std::string event = command->GetInArg(1)->GetString();
        cl_Argument* data = command->GetInArgs().GetCount() > 2 ? command->GetInArg(2) : nullptr;
        // The event is handled inside this call, so the calling script goes on only after the
        // other instance has reacted.
        interpreter->SendEvent(event, data, instance);
        return true;
    }
    // Not owned. It is null until MakeInterpreter sets it, and until then commands are refused.
    StateChartInterpreter* interpreter = nullptr;
};

class LuaBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        binding = system.GetDataBinding();
        lua.RegisterCmdReceiver(&receiver, "sc");
        // The instance ids used in the tests are names of these globals. "a" and "b" hold
        // upper-case texts, so a result such as "A/outer" shows that "this" got the value of the
        // global and not the id.
        Run("door = 'door'; a = 'A'; b = 'B'");
    }
    void TearDown() override { lua.UnRegisterCmdReceiver("sc"); }

    void Run(const std::string& script) { EXPECT_TRUE(lua.ExecuteString(script)) << script; }
    // tostring() of a Lua expression.
    std::string Eval(const std::string& expression)
    {
        cl_ArgList results;
        // tostring makes nil and booleans comparable as text: an unset global gives "nil", and
        // true gives "true".
        EXPECT_TRUE(lua.ExecuteString("return tostring(" + expression + ")", results)) << expression;
        if (results.GetCount() == 0)
            return "<none>";
        // Numeric texts come back from Lua as numbers.
        const cl_Argument* result = results.Get(0);
        return result->GetType() == cl_Argument::TYPE_STRING ? result->GetString() : result->ToString();
    }
    // A plain "/" means that both globals are empty strings; an unset one would show as "nil".
    std::string Context() { return Eval("this") + "/" + Eval("eventdata"); }

    // The chart moves into the interpreter, and the caller owns the result. The receiver keeps a
    // bare pointer to the latest interpreter made, so sendcmd reaches that one.
    std::unique_ptr<StateChartInterpreter> MakeInterpreter(const std::string& scxml)
    {
        auto chart = ParseChart(scxml);
        EXPECT_TRUE(chart);
        auto interpreter = std::make_unique<StateChartInterpreter>(binding, std::move(chart));
        receiver.interpreter = interpreter.get();
        return interpreter;
    }

    // Members are built in this order and destroyed in reverse, so the log exists before Lua
    // starts, and the state-chart system goes before the Lua system.
    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    cl_StateChartSystem system;
    cl_SCLuaDataBinding* binding = nullptr;
    SendReceiver receiver;
};

cl_Argument StringArg(const char* text)
{
    cl_Argument argument;
    argument.SetString(text);
    return argument;
}

} // namespace

TEST_F(LuaBindingTest, SystemOwnsOneBindingThatStartsWithEmptyGlobals)
{
    EXPECT_EQ(cl_StateChartSystem::GetSingleton(), &system);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(Context(), "/");
    // The type matters because scripts join these globals with "..", which raises a Lua error on
    // nil.
    EXPECT_EQ(Eval("type(this)"), "string");
}

TEST_F(LuaBindingTest, Conditions)
{
    struct Case {
        const char* condition;
        bool result;
        int unevaluated; // "could not be evaluated" lines
        int errors;      // all error lines
    };
    // A condition that yields no bool counts as true and logs one "could not be evaluated" line.
    // If Lua itself fails, its own error line is added, so "x ==" has 1 and 2. In the last rows,
    // "false, 'x'" is read as 'x', false: the string is passed over and false decides.
    const Case cases[] = {
        {"true", true, 0, 0},
        {"false", false, 0, 0},
        {"1 == 2", false, 0, 0},
        {"this == 'door' and eventdata == 'knock'", true, 0, 0},
        {"42", true, 1, 1},
        {"'text'", true, 1, 1},
        {"nil", true, 1, 2},
        {"x ==", true, 1, 2},
        {"error('broken')", true, 1, 2},
        // The result list holds the script's results last-to-first; its first bool decides.
        {"false, true", true, 0, 0},
        {"true, false", false, 0, 0},
        {"false, 'x'", false, 0, 0},
        {"true, 7", true, 0, 0},
    };
    cl_Argument knock = StringArg("knock");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        // The lines are dropped for each case, so the exact counts below belong to one condition.
        log.lines.clear();
        EXPECT_EQ(binding->EvaluateCondition(c.condition, &knock, "door"), c.result);
        EXPECT_EQ(log.Count(std::string("A condition could not be evaluated: ") + c.condition), c.unevaluated);
        EXPECT_EQ(log.Errors(), c.errors);
        EXPECT_EQ(Context(), "/");
    }
}

TEST_F(LuaBindingTest, MissingInstanceGlobalOrDataLeavesTheGlobals)
{
    Run("this = 'outer'; eventdata = 'outer data'");
    // No global is called "nobody" and the data is null, so nothing is bound and the condition
    // sees the outer values.
    EXPECT_TRUE(binding->EvaluateCondition("this == 'outer' and eventdata == 'outer data'", nullptr, "nobody"));
    EXPECT_EQ(Context(), "outer/outer data");
    // Tables travel as equal copies.
    cl_Argument list;
    list.SetList();
    // Get(-1) appends a new element, so the list becomes 7, 'x', which Lua sees at indices 1 and
    // 2.
    list.GetList()->Get(-1)->SetInt(7);
    list.GetList()->Get(-1)->SetString("x");
    EXPECT_TRUE(binding->EvaluateCondition("eventdata[1] == 7 and eventdata[2] == 'x'", &list, "door"));
    EXPECT_EQ(Context(), "outer/outer data");
}

TEST_F(LuaBindingTest, ScriptsSeeTheirContextAndRestoreItAfterErrors)
{
    cl_Argument data = StringArg("payload");
    // The script records its context in "seen", a global that outlives the call, and then
    // overwrites both bound globals to show that restoring does not depend on the script leaving
    // them alone.
    cl_ScriptAction script("seen = this .. '/' .. eventdata; eventdata = 'changed'; this = 'changed'");
    binding->ExecuteAction(&script, &data, "door");
    EXPECT_EQ(Eval("seen"), "door/payload");
    EXPECT_EQ(Context(), "/");

    cl_ScriptAction failing("seen = this .. '/' .. eventdata; error('boom')");
    binding->ExecuteAction(&failing, &data, "a");
    EXPECT_EQ(Eval("seen"), "A/payload");
    EXPECT_EQ(log.Count("boom"), 1);
    EXPECT_EQ(Context(), "/");

    // ExecuteScript binds "this" only.
    Run("eventdata = 'kept'");
    binding->ExecuteScript("seen = this .. '/' .. eventdata", "door");
    EXPECT_EQ(Eval("seen"), "door/kept");
    binding->ExecuteScript("this = 1; error('again')", "door");
    // "this" goes back to the empty string although the script changed it and then failed;
    // "eventdata" was not bound and keeps its value.
    EXPECT_EQ(Context(), "/kept");

    // Only script actions run.
    IAction other;
    binding->ExecuteAction(&other, &data, "door");
    binding->ExecuteAction(nullptr, &data, "door");
    EXPECT_EQ(Context(), "/kept");
}

TEST_F(LuaBindingTest, DisabledBindingRunsNothing)
{
    binding->SetDisabled(true);
    // A disabled binding answers false, unlike a condition that cannot be evaluated, which counts
    // as true.
    EXPECT_FALSE(binding->EvaluateCondition("true", nullptr, "door"));
    cl_ScriptAction script("touched = true");
    binding->ExecuteAction(&script, nullptr, "door");
    binding->ExecuteScript("touched = true", "door");
    EXPECT_EQ(Eval("touched"), "nil");
    EXPECT_EQ(log.Errors(), 0);
    binding->SetDisabled(false);
    EXPECT_TRUE(binding->EvaluateCondition("true", nullptr, "door"));
}

TEST_F(LuaBindingTest, NestedEventsBetweenInstancesRestoreTheOuterContext)
{
    auto interpreter = MakeInterpreter(R"(<scxml initialstate="idle">
      <state id="idle">
        <transition event="go" target="busy"><script>
          outer_before = this .. '/' .. eventdata
          sendcmd('sc', 'send', 'b', 'poke', 'inner')
          sendcmd('sc', 'send', 'b', 'fail', 'inner2')
          outer_after = this .. '/' .. eventdata
        </script></transition>
        <transition event="poke" target="poked"><script>inner = this .. '/' .. eventdata</script></transition>
      </state>
      <state id="busy"><onentry><script>busy_entry = this .. '/' .. eventdata</script></onentry></state>
      <state id="poked">
        <onentry><script>poked_entry = this .. '/' .. eventdata</script></onentry>
        <transition event="fail" target="failed"><script>error('inner failure')</script></transition>
      </state>
      <state id="failed"/>
    </scxml>)");
    for (const char* instance : {"a", "b"}) {
        interpreter->AddInstance(instance);
        interpreter->StartInstance(instance);
    }
    cl_Argument outer = StringArg("outer");
    // "go" runs the script of "a" with A/outer. Its first sendcmd moves "b" to "poked": the
    // transition script sees B/inner, but that data is taken back before the entry script runs,
    // which therefore finds the "outer" of the call around it. The second sendcmd fails inside
    // "b", and the script of "a" must still go on with its own context.
    interpreter->SendEvent("go", &outer, "a");

    EXPECT_EQ(Eval("outer_before"), "A/outer");
    EXPECT_EQ(Eval("inner"), "B/inner");
    // Entry content has no data of its own: it sees whatever call it runs in.
    EXPECT_EQ(Eval("poked_entry"), "B/outer");
    EXPECT_EQ(Eval("outer_after"), "A/outer");
    // The entry script of "busy" runs after the transition script has ended, so "outer" has
    // already been replaced by the empty string.
    EXPECT_EQ(Eval("busy_entry"), "A/");
    EXPECT_EQ(log.Count("inner failure"), 1);
    // A failing transition script is logged but does not hold back the change of state.
    EXPECT_TRUE(interpreter->IsActive("failed", "b"));
    EXPECT_TRUE(interpreter->IsActive("busy", "a"));
    EXPECT_EQ(Context(), "/");
}

TEST_F(LuaBindingTest, ConditionsDecideTransitions)
{
    auto interpreter = MakeInterpreter(R"(<scxml initialstate="idle">
      <state id="idle">
        <transition event="use" cond="eventdata == 'key' and _globals.unlocked ~= true" target="open">
          <script>_globals.unlocked = true</script></transition>
        <transition event="use" target="rattled"/>
      </state>
      <state id="open"/><state id="rattled"/>
    </scxml>)");
    // The condition indexes this table once the data is 'key'. Without the table that would be a
    // Lua error, and a condition that fails counts as true.
    Run("_globals = {}");
    interpreter->AddInstance("door");
    interpreter->StartInstance("door");
    cl_Argument stick = StringArg("stick");
    // With "stick" the first transition's condition is false, so the next one for the same event
    // is taken.
    interpreter->SendEvent("use", &stick, "door");
    EXPECT_TRUE(interpreter->IsActive("rattled", "door"));

    interpreter->StopInstance("door");
    // Starting again puts the instance back in "idle", the only state here that reacts to "use".
    interpreter->StartInstance("door");
    cl_Argument key = StringArg("key");
    interpreter->SendEvent("use", &key, "door");
    EXPECT_TRUE(interpreter->IsActive("open", "door"));
    EXPECT_EQ(Eval("_globals.unlocked"), "true");
}

TEST_F(LuaBindingTest, GlobalsSaveAndRestoreThroughTheDataBindingSection)
{
    Run("_globals = {difficulty = 1, flags = {true, 'x'}, name = 'Ida'}");
    TiXmlElement section("databinding");
    binding->NotifyGameStateSaving(&section);
    TiXmlPrinter first;
    section.Accept(&first);
    // Saving into the same section again must replace the old element, not add another: the text
    // stays the same and there is one child. Each pass has its own printer because a TiXmlPrinter
    // adds to what it already holds.
    binding->NotifyGameStateSaving(&section);
    TiXmlPrinter second;
    section.Accept(&second);
    EXPECT_EQ(first.Str(), second.Str());
    int children = 0;
    for (TiXmlElement* child = section.FirstChildElement(); child; child = child->NextSiblingElement())
        ++children;
    EXPECT_EQ(children, 1);
    ASSERT_TRUE(section.FirstChildElement("_globals"));

    // One value is changed and the others are dropped, so the load has to bring back the whole
    // table and not just overwrite a number.
    Run("_globals = {difficulty = 3}");
    binding->NotifyNewGameState(&section);
    EXPECT_EQ(Eval("_globals.difficulty"), "1");
    EXPECT_EQ(Eval("_globals.flags[1]"), "true");
    EXPECT_EQ(Eval("_globals.flags[2]"), "x");
    EXPECT_EQ(Eval("_globals.name"), "Ida");

    // A missing section is reported and changes nothing.
    binding->NotifyGameStateSaving(nullptr);
    EXPECT_EQ(log.Count("databinding"), 1);
    EXPECT_EQ(Eval("_globals.name"), "Ida");
}

TEST_F(LuaBindingTest, ChartFromFileRunsItsScripts)
{
    std::unique_ptr<StateChartTemplate> chart(
        cl_SCXMLImporter::FromFile(std::string(RUVO_TEST_DATA_DIR) + "/statechart/door.scxml"));
    ASSERT_TRUE(chart);
    StateChartInterpreter interpreter(binding, std::move(chart));
    interpreter.AddInstance("door");
    interpreter.StartInstance("door");
    EXPECT_TRUE(interpreter.IsActive("closed", "door"));
    interpreter.SendEvent("DOOR.OPEN", nullptr, "door");
    EXPECT_TRUE(interpreter.IsActive("open", "door"));
    // Nothing in this test sets "opened", so it must come from a script in the chart file.
    EXPECT_EQ(Eval("opened"), "true");
    EXPECT_EQ(log.Errors(), 0);
}
