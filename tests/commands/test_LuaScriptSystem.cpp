/*
 * Runs small Lua scripts through a real cl_LuaScriptSystem and checks what crosses between Lua and
 * C++ in both directions. A script calls sendcmd, which hands a command to the receiver registered
 * under the first argument; the receivers here record the in-arguments and fill in out-arguments,
 * which return to the script as the results of the call. The fixture registers one receiver as
 * 'test', and a test that adds its own removes them before those objects die. Values are mostly
 * compared as text, where ToString puts strings in single quotes, and failures are checked through
 * the captured log. Many tests end with the height of the Lua stack, since a value left behind
 * would pile up over calls.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <lua.hpp>
#include <tinyxml.h>
#include "support/CapturingLogger.h"
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/LuaArgumentConverter.h"
#include "common/LuaCommandReceiver.h"
#include "common/ScriptSystem.h"

namespace {

// Keeps a copy of what it receives and answers with preset out-arguments.
class ScriptedReceiver final : public ICommandReceiver {
public:
    // Tests look at the copied id and arguments after the script has ended, so nothing depends on
    // the command outliving the call.
    bool ExecuteCmd(cl_Command* command) override
    {
        ++calls;
        lastId = command->GetId();
        lastIn = command->GetInArgs();
        // Index -1 appends a new argument, so a reply of 7 and 0.5 becomes the first and second
        // out-argument.
        for (int i = 0; i < reply.GetCount(); ++i)
            *command->GetOutArg(-1) = *reply.Get(i);
        // The hook comes after the out-arguments are filled, so a hook that throws does so with a
        // reply already in place, and one that runs a nested script can show whether that reply
        // survives.
        if (onCommand)
            onCommand();
        return true;
    }
    int calls = 0;
    // Only the latest command is kept: a later or nested command to the same receiver overwrites
    // the id and the arguments.
    std::string lastId;
    cl_ArgList lastIn;
    // Stays in force for every call until the test changes it; left empty, the script gets no
    // results.
    cl_ArgList reply;
    std::function<void()> onCommand;
};

// googletest builds a new fixture for each test, so Lua globals and registrations do not carry
// over from one test to the next.
class LuaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua.GetLuaVM();
        // The system must already be running once it is constructed; no test calls Start() before
        // its first script.
        ASSERT_NE(L, nullptr);
        lua.RegisterCmdReceiver(&receiver, "test");
    }
    // The receiver is destroyed before the script system, being declared after it, so its
    // registration is taken away while both still exist.
    void TearDown() override { lua.UnRegisterCmdReceiver("test"); }

    // Runs a script that must succeed, returning its results in script order.
    std::vector<std::string> Run(const std::string& script)
    {
        cl_ArgList results;
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void. A failing script is recorded with its text and the caller still gets whatever was
        // listed.
        EXPECT_TRUE(lua.ExecuteString(script, results)) << script;
        std::vector<std::string> texts;
        // ExecuteString lists the last result first, so the walk goes backwards: return 1, 'a'
        // gives the list ('a', 1), and the texts come out as 1, 'a'.
        for (int i = results.GetCount() - 1; i >= 0; --i)
            texts.push_back(results.Get(i)->ToString());
        return texts;
    }

    // Declared before the script system so that it is constructed first and destroyed last, and is
    // there for messages logged during both.
    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    // A plain copy of the pointer, stale once lua.Stop() has run; a test that restarts the system
    // has to ask for it again.
    lua_State* L = nullptr;
    ScriptedReceiver receiver;
};

} // namespace

TEST_F(LuaTest, ScriptValuesBecomeArguments)
{
    // The type follows the value, not its spelling: 3.0 is whole and becomes an int, while 2^40 is
    // too large for a 32-bit int and stays a double. Text ends at a zero byte. An empty table
    // counts as a list, but {[2] = 5} has no element 1 and so is a table. A function inside a list
    // turns into nil and keeps its place, so 'z' remains the third element.
    struct Case {
        const char* expression;
        int type;
        const char* text;
    } cases[] = {
        {"'42'", cl_Argument::TYPE_INT, "42"},
        {"'2.5'", cl_Argument::TYPE_DOUBLE, "2.500000"},
        {"3.0", cl_Argument::TYPE_INT, "3"},
        {"-7", cl_Argument::TYPE_INT, "-7"},
        {"2^40", cl_Argument::TYPE_DOUBLE, "1099511627776.000000"},
        {"true", cl_Argument::TYPE_BOOL, "true"},
        {"'abc'", cl_Argument::TYPE_STRING, "'abc'"},
        {"'a\\0b'", cl_Argument::TYPE_STRING, "'a'"},
        {"{10, 20, 30}", cl_Argument::TYPE_LIST, "(10, 20, 30)"},
        {"{}", cl_Argument::TYPE_LIST, "()"},
        {"{x = 1}", cl_Argument::TYPE_TABLE, "{['x']=1}"},
        {"{[2] = 5}", cl_Argument::TYPE_TABLE, "{[2]=5}"},
        {"{1, print, 'z'}", cl_Argument::TYPE_LIST, "(1, nil, 'z')"},
        {"{a = {b = {1, '2'}}}", cl_Argument::TYPE_TABLE, "{['a']={['b']=(1, 2)}}"},
        {"{{}, {{}}}", cl_Argument::TYPE_LIST, "((), (()))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Emptied first, so that a command that does not arrive fails on the count instead of
        // being judged by the arguments of the case before.
        receiver.lastIn.Clear();
        ASSERT_TRUE(lua.ExecuteString(std::string("sendcmd('test', 'cap', ") + c.expression + ")"));
        ASSERT_EQ(receiver.lastIn.GetCount(), 1);
        EXPECT_EQ(receiver.lastIn.Get(0)->GetType(), c.type);
        EXPECT_EQ(receiver.lastIn.Get(0)->ToString(), c.text);
        // Checked inside the loop so that a value left on the stack is pinned to the expression
        // that caused it.
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // Even the function inside {1, print, 'z'} is replaced without an error in the log.
    EXPECT_EQ(log.CountType(LOGTYPE_ERROR), 0);

    // NaN has no int value, and converting it to one is undefined in C++. Only the type is
    // compared, because the printed form of NaN differs between platforms.
    ASSERT_TRUE(lua.ExecuteString("sendcmd('test', 'cap', 0/0)"));
    EXPECT_EQ(receiver.lastIn.Get(0)->GetType(), cl_Argument::TYPE_DOUBLE) << "NaN stays a double";
}

TEST_F(LuaTest, StringsAreNumbersExactlyWhenLuaReadsThemAsNumbers)
{
    // The whole string has to read as a number: ' 5' gives 5, '0x10' gives 16 and '1e3' gives the
    // int 1000, but '5 apples' stays text. 'info', 'nil', 'e5' and 'x1' begin with letters that
    // also occur in spellings of numbers, so the first character alone does not decide.
    struct Case {
        const char* expression;
        int type;
        const char* text;
    } cases[] = {
        {"' 5'", cl_Argument::TYPE_INT, "5"},
        {"'-3'", cl_Argument::TYPE_INT, "-3"},
        {"'+.5'", cl_Argument::TYPE_DOUBLE, "0.500000"},
        {"'0x10'", cl_Argument::TYPE_INT, "16"},
        {"'1e3'", cl_Argument::TYPE_INT, "1000"},
        {"'inf'", cl_Argument::TYPE_DOUBLE, "inf"},
        {"'INF'", cl_Argument::TYPE_DOUBLE, "inf"},
        {"'info'", cl_Argument::TYPE_STRING, "'info'"},
        {"'nil'", cl_Argument::TYPE_STRING, "'nil'"},
        {"'e5'", cl_Argument::TYPE_STRING, "'e5'"},
        {"'x1'", cl_Argument::TYPE_STRING, "'x1'"},
        {"'5 apples'", cl_Argument::TYPE_STRING, "'5 apples'"},
        {"''", cl_Argument::TYPE_STRING, "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        ASSERT_TRUE(lua.ExecuteString(std::string("sendcmd('test', 'cap', ") + c.expression + ")"));
        ASSERT_EQ(receiver.lastIn.GetCount(), 1);
        EXPECT_EQ(receiver.lastIn.Get(0)->GetType(), c.type);
        EXPECT_EQ(receiver.lastIn.Get(0)->ToString(), c.text);
    }
}

// Reads its in-arguments only after running a script that sends a command of its own.
class NestingReceiver : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        // Runs once: the inner command reaches this receiver too.
        std::function<void()> run = std::move(inner);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
        // otherwise the inner command could start the same script again and nest without end.
        inner = nullptr;
        if (run)
            run();
        // Id and arguments are read after the nested script on purpose: if the inner sendcmd had
        // written into the storage of this command, the text would show the inner values.
        const std::string seen = command->GetId() + command->GetInArgs().ToString();
        command->GetOutArg(-1)->SetString(seen);
        return true;
    }
    std::function<void()> inner;
};

TEST_F(LuaTest, EachSendCmdSeesOnlyItsOwnArgumentsAndResults)
{
    // This receiver echoes the id and the full argument list, so anything left over from an
    // earlier or nested call shows up in the compared text.
    NestingReceiver nesting;
    lua.RegisterCmdReceiver(&nesting, "nesting");
    // One after another: fewer arguments, other kinds, no results left over.
    EXPECT_EQ(Run("return sendcmd('nesting', 'first', 'a text too long to be kept inline', {1, {2}}, 3)"),
              std::vector<std::string>{"'first('a text too long to be kept inline', (1, (2)), 3)'"});
    EXPECT_EQ(Run("return sendcmd('nesting', 'second', {k = 'v'})"),
              std::vector<std::string>{"'second({['k']='v'})'"});
    EXPECT_EQ(Run("return sendcmd('nesting', 'third')"), std::vector<std::string>{"'third()'"});

    // Nested: the inner command leaves the outer one as it was.
    cl_ArgList innerResults;
    // The inner results get a list of their own, because the outer script has not returned yet
    // when they arrive.
    nesting.inner = [&] {
        lua.ExecuteString("return sendcmd('nesting', 'inner', 'other', 9, 10)", innerResults);
    };
    EXPECT_EQ(Run("return sendcmd('nesting', 'outer', 'mine')"), std::vector<std::string>{"'outer('mine')'"});
    ASSERT_EQ(innerResults.GetCount(), 1);
    // GetString gives the bare text, without the quotes that ToString adds in the comparisons
    // above.
    EXPECT_EQ(innerResults.Get(0)->GetString(), "inner('other', 9, 10)");
    EXPECT_EQ(lua_gettop(L), 0);
    lua.UnRegisterCmdReceiver("nesting");
}

TEST_F(LuaTest, SelfContainingTablesDoNotRecurseForever)
{
    // t[2] points back to t, so following it would recurse until the C++ stack ran out. The
    // repeated table becomes nil instead, the rest is converted as usual, and the command is still
    // delivered although an error is logged.
    ASSERT_TRUE(lua.ExecuteString("local t = {1}; t[2] = t; local u = {k = t}; sendcmd('test', 'cap', u)"));
    EXPECT_EQ(receiver.lastIn.Get(0)->ToString(), "{['k']=(1, nil)}");
    EXPECT_GE(log.CountType(LOGTYPE_ERROR), 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTest, OutArgumentsComeBackToTheScriptInOrder)
{
    receiver.reply.Get(-1)->SetInt(7);
    receiver.reply.Get(-1)->SetDouble(0.5);
    receiver.reply.Get(-1)->SetString("s");
    receiver.reply.Get(-1)->SetBool(false);
    // The list is filled through this pointer before the next argument is appended, so it does not
    // matter whether appending moves the elements.
    cl_Argument* list = receiver.reply.Get(-1);
    list->SetList();
    list->GetList()->Get(-1)->SetInt(1);
    list->GetList()->Get(-1)->SetString("two");
    cl_Argument* table = receiver.reply.Get(-1);
    table->SetTable();
    // GetValue creates the entry on first use and finds the same one again afterwards, so the next
    // line reaches into the table made here.
    table->GetTable()->GetValue("k")->SetTable();
    table->GetTable()->GetValue("k")->GetTable()->GetValue(3)->SetBool(true);

    std::vector<std::string> expected = {"7", "0.500000", "'s'", "false", "(1, 'two')", "{['k']={[3]=true}}"};
    EXPECT_EQ(Run("return sendcmd('test', 'out', 'in1', 2)"), expected);
    EXPECT_EQ(receiver.lastId, "out");
    EXPECT_EQ(receiver.lastIn.ToString(), "('in1', 2)");
    // The types are asked for inside Lua, because the text alone can mislead: a string '7' would
    // turn into the number 7 on its way out and look just like a real number.
    EXPECT_EQ(Run("local a, b, c, d, e, f = sendcmd('test', 'out'); return type(a), type(d), e[2], f.k[3]"),
              (std::vector<std::string>{"'number'", "'boolean'", "'two'", "true"}));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTest, SendCmdFailuresReturnNothingAndSendNothing)
{
    // The argument number in a message counts the receiver name and the command id as well, so the
    // first value after them is argument 3.
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"sendcmd('test')", "'sendcmd' failed. Not enough arguments!"},
        {"sendcmd()", "'sendcmd' failed. Not enough arguments!"},
        {"sendcmd('test', 'x', nil)", "'sendcmd' failed. Couldn't handle argument 3!"},
        {"sendcmd('test', 'x', 1, print)", "'sendcmd' failed. Couldn't handle argument 4!"},
        {"sendcmd({}, 'x')", "'sendcmd' failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        log.ClearLogCache();
        // select('#') counts results, which tells returning nothing from returning nil; the count
        // must be 0.
        EXPECT_EQ(Run(std::string("return select('#', ") + c.call + ")"), std::vector<std::string>{"0"});
        EXPECT_EQ(log.Count(LOGTYPE_ERROR, c.error), 1);
        // The counter is not reset between the cases, so it shows that none of them reached the
        // receiver, even where an earlier argument was usable.
        EXPECT_EQ(receiver.calls, 0);
    }

    log.ClearLogCache();
    receiver.reply.Get(-1); // a nil out-argument
    // Here the command does arrive, and only the way back fails. The script receives nothing for
    // the call and carries on with its next statement.
    EXPECT_EQ(Run("local n = select('#', sendcmd('test', 'x')); return n, 'went on'"),
              (std::vector<std::string>{"0", "'went on'"}));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "'sendcmd' failed. Couldn't return value 1!"), 1);
    EXPECT_EQ(receiver.calls, 1);

    log.ClearLogCache();
    // An unknown receiver is logged as a warning, not as an error, and also yields no results.
    EXPECT_EQ(Run("return select('#', sendcmd('nobody', 'x'))"), std::vector<std::string>{"0"});
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "A Command-Receiver with the name 'nobody' does not exist!"), 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTest, NumericIdsAreTakenAsText)
{
    // The fixture's receiver is now registered under two names at once, 'test' and '12'. The Lua
    // number 12 has to find the second one, and the command id 34 arrives as the text '34'.
    lua.RegisterCmdReceiver(&receiver, "12");
    ASSERT_TRUE(lua.ExecuteString("sendcmd(12, 34)"));
    EXPECT_EQ(receiver.lastId, "34");
    lua.UnRegisterCmdReceiver("12");
}

// sendcmd remembers which receiver an id string reached; each call below passes the same Lua
// string, so each one after the first may take the remembered receiver. Registrations made
// since, even from inside a command, must be seen at once.
TEST_F(LuaTest, RegistrationsBetweenCallsOfOneIdAreSeenAtOnce)
{
    ScriptedReceiver first, second;
    first.reply.Get(-1)->SetString("first");
    second.reply.Get(-1)->SetString("second");
    ASSERT_TRUE(lua.ExecuteString("function ring() return sendcmd('door', 'Ring') end"));
    const std::string unknown = "A Command-Receiver with the name 'door' does not exist!";
    // Each step first makes its change, if it has one, and then rings once; a step without a
    // change repeats the call under the same registrations.
    struct Step {
        std::function<void()> change;
        const char* answer;  // null: nobody answers, with a warning
    } steps[] = {
        {[&] { lua.RegisterCmdReceiver(&first, "door"); }, "'first'"},
        {nullptr, "'first'"},
        {[&] { lua.UnRegisterCmdReceiver("door"); }, nullptr},
        {nullptr, nullptr},  // an unknown id warns every time
        {[&] { lua.RegisterCmdReceiver(&second, "door"); }, "'second'"},
        {[&] { lua.UnRegisterCmdReceiver("door"); lua.RegisterCmdReceiver(&first, "door"); }, "'first'"},
        // The receiver hands its id over while it carries out the command.
        {[&] {
             // The hook fires during the ring of this step, so first still completes the command
             // it has begun and answers, and second takes over from the next ring on.
             first.onCommand = [&] {
                 lua.UnRegisterCmdReceiver("door");
                 lua.RegisterCmdReceiver(&second, "door");
             };
         },
         "'first'"},
        {[&] { first.onCommand = nullptr; }, "'second'"},
        // Another id coming and going leaves this one as it is.
        {[&] { lua.RegisterCmdReceiver(&first, "gate"); lua.UnRegisterCmdReceiver("gate"); }, "'second'"},
    };
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(step++);
        if (s.change)
            s.change();
        // Cleared after the change, so that only messages from the ring itself are counted.
        log.ClearLogCache();
        const std::vector<std::string> answered = Run("return ring()");
        EXPECT_EQ(answered, s.answer ? std::vector<std::string>{s.answer} : std::vector<std::string>{});
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, unknown), s.answer ? 0 : 1);
    }
    // Seven of the nine rings are answered: first takes steps 0, 1, 5 and 6, second takes steps 4,
    // 7 and 8, and steps 2 and 3 find nobody.
    EXPECT_EQ(first.calls, 4);
    EXPECT_EQ(second.calls, 3);
    lua.UnRegisterCmdReceiver("door");
}

// More ids than sendcmd remembers, called over and over in turns: each call still reaches the
// receiver of its own id, also ids that differ only after a zero byte or come as numbers. The ids
// are made anew for every call and collected often, so new ones take the places of old ones.
TEST_F(LuaTest, ManyIdsInTurnEachReachTheirOwnReceiver)
{
    const int count = 150;
    // Sized once at the start, because the addresses of the elements are registered; growing the
    // vector later could move them and leave those pointers dangling.
    std::vector<ScriptedReceiver> receivers(count);
    for (int i = 0; i < count; ++i) {
        receivers[i].reply.Get(-1)->SetInt(i);
        lua.RegisterCmdReceiver(&receivers[i], "r" + std::to_string(i));
    }
    lua.RegisterCmdReceiver(&receiver, "7");
    // A negative answer cannot be mistaken for that of receiver 'r7', which is 7.
    receiver.reply.Get(-1)->SetInt(-7);
    // 37 and 150 have no common factor, so each round visits every receiver once in scattered
    // order: with round 1 the first values of j are 1, 38 and 75. The receiver name ends at the
    // zero byte, so 'r1\0tail' has to reach 'r1' too. The script counts wrong answers, so a
    // perfect run returns 0.
    ASSERT_TRUE(lua.ExecuteString("function sweep(count)\n"
                                  "  local wrong = 0\n"
                                  "  for round = 1, 3 do\n"
                                  "    for i = 0, count - 1 do\n"
                                  "      local j = (i * 37 + round) % count\n"
                                  "      if i % 8 == 0 then collectgarbage() end\n"
                                  "      if sendcmd('r' .. j, 'Which') ~= j then wrong = wrong + 1 end\n"
                                  "      if sendcmd('r' .. j .. '\\0tail', 'Which') ~= j then wrong = wrong + 1 end\n"
                                  "    end\n"
                                  "    if sendcmd(7, 'Which') ~= -7 then wrong = wrong + 1 end\n"
                                  "  end\n"
                                  "  return wrong\n"
                                  "end"));
    EXPECT_EQ(Run("return sweep(" + std::to_string(count) + ")"), std::vector<std::string>{"0"});
    for (int i = 0; i < count; ++i) {
        // Three rounds with two calls each, one with the plain id and one with the tail.
        EXPECT_EQ(receivers[i].calls, 6) << i;
        lua.UnRegisterCmdReceiver("r" + std::to_string(i));
    }
    // The numeric id is used once at the end of each of the three rounds.
    EXPECT_EQ(receiver.calls, 3);
    lua.UnRegisterCmdReceiver("7");
}

TEST_F(LuaTest, AReceiverThatThrowsIsReportedAndTheScriptGoesOn)
{
    ScriptedReceiver thrower;
    lua.RegisterCmdReceiver(&thrower, "thrower");
    thrower.reply.Get(-1)->SetInt(1);
    // The exception must be stopped inside sendcmd, because the caller is the Lua interpreter, and
    // unwinding C++ exceptions through C frames is not defined.
    thrower.onCommand = [] { throw std::runtime_error("broken"); };
    EXPECT_EQ(Run("return select('#', sendcmd('thrower', 'go', 1)), 'went on'"),
              (std::vector<std::string>{"0", "'went on'"}));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "'sendcmd' failed. Receiver 'thrower' threw on 'go': broken"), 1);

    // Later calls, nested ones too, work as before.
    thrower.onCommand = [&] { lua.ExecuteString("sendcmd('test', 'inner')"); };
    // The reply of 1, dropped when the receiver threw, now comes back, so the failed call has left
    // nothing behind that disturbs delivery.
    EXPECT_EQ(Run("return sendcmd('thrower', 'again')"), std::vector<std::string>{"1"});
    EXPECT_EQ(receiver.lastId, "inner");
    EXPECT_EQ(lua_gettop(L), 0);
    lua.UnRegisterCmdReceiver("thrower");
}

TEST_F(LuaTest, ReceiversMayRunScriptsWhileACommandIsDelivered)
{
    ScriptedReceiver outer;
    lua.RegisterCmdReceiver(&outer, "outer");
    receiver.reply.Get(-1)->SetString("inner result");
    cl_ArgList innerResults;
    // The nested script runs in the same Lua state while the outer sendcmd is still waiting for
    // its receiver, so both calls share one Lua stack.
    outer.onCommand = [&] { lua.ExecuteString("return sendcmd('test', 'x')", innerResults); };
    outer.reply.Get(-1)->SetInt(1);

    // Only the outer reply may come back here; the text from the nested call belongs in
    // innerResults.
    EXPECT_EQ(Run("return sendcmd('outer', 'go', 5)"), std::vector<std::string>{"1"});
    ASSERT_EQ(innerResults.GetCount(), 1);
    EXPECT_EQ(innerResults.Get(0)->GetString(), "inner result");
    EXPECT_EQ(lua_gettop(L), 0);
    lua.UnRegisterCmdReceiver("outer");
}

TEST_F(LuaTest, ExecuteStringListsResultsLastFirst)
{
    cl_ArgList results;
    ASSERT_TRUE(lua.ExecuteString("return 1, 'a'", results));
    ASSERT_EQ(results.GetCount(), 2);
    EXPECT_EQ(results.Get(0)->GetString(), "a");
    EXPECT_EQ(results.Get(1)->GetInt(), 1);

    // The entry already there stays at index 0, so a caller who uses a list twice has to clear it
    // or skip the old entries.
    cl_ArgList appended;
    appended.Get(-1)->SetString("kept");
    ASSERT_TRUE(lua.ExecuteString("return true", appended));
    EXPECT_EQ(appended.ToString(), "('kept', true)") << "results are appended";
}

// Every failure path leaves values that were on the stack before untouched.
TEST_F(LuaTest, FailuresAreLoggedAndKeepTheStackBalanced)
{
    // Two known values lie at the bottom. Their count shows a path that leaves something behind,
    // and the value checked at the end shows one that removed too much.
    lua_pushstring(L, "sentinel");
    lua_pushnumber(L, 3);

    // Results are numbered from the last one, so for return nil, 2 the 2 is result 1 and the nil
    // is result 2. Conversion stops at the first value it can't handle, but that value still has
    // an entry: listed is 2 there, and 1 for return 1, nil, where the 1 is not reached. A listed
    // of 0 marks scripts that fail in Lua itself.
    struct Case {
        const char* script;
        const char* error;
        int listed;
    } cases[] = {
        {"return nil", "Execute String failed. Couldn't handle result 1!", 1},
        {"return 1, nil", "Execute String failed. Couldn't handle result 1!", 1},
        {"return nil, 2", "Execute String failed. Couldn't handle result 2!", 2},
        {"return print", "Execute String failed. Couldn't handle result 1!", 1},
        {"this is not lua", "[string \"this is not lua\"]:1:", 0},
        {"local x = 1\nerror('boom')", ":2: boom", 0},
        {"return nosuchfunction()", ":1: attempt to call global 'nosuchfunction'", 0},
        {"error({})", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        log.ClearLogCache();
        cl_ArgList results;
        EXPECT_FALSE(lua.ExecuteString(c.script, results));
        EXPECT_EQ(results.GetCount(), c.listed);
        EXPECT_EQ(log.Count(LOGTYPE_ERROR, c.error), 1);
        EXPECT_EQ(lua_gettop(L), 2);
        log.ClearLogCache();
        bool ok = lua.ExecuteString(c.script);
        // With no list to fill, the results are not converted, so return nil succeeds here
        // although it failed above.
        EXPECT_EQ(ok, c.listed > 0) << "without results only Lua errors fail";
        EXPECT_EQ(lua_gettop(L), 2);
    }

    cl_Argument arg;
    EXPECT_FALSE(lua.GetGlobal("unset", arg));
    // The argument is still nil after the failed read, and a nil argument is refused.
    EXPECT_FALSE(lua.SetGlobal("unset", arg));
    EXPECT_EQ(lua.GetDifficulty(), 0);
    EXPECT_FALSE(lua.LoadLuaFile("/nonexistent/Functions.lua"));
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_STREQ(lua_tostring(L, 1), "sentinel");
    lua_settop(L, 0);
}

TEST_F(LuaTest, ATextRunAgainBehavesAsIfCompiledAfresh)
{
    // Fresh locals on every run; globals carry over.
    for (int run = 1; run <= 3; ++run) {
        // The n on the right of the local statement is the global n, which no script sets, so the
        // local comes out as 1 on each run. counter is a real global and follows the run number.
        EXPECT_EQ(Run("local n = (n or 0) + 1; counter = (counter or 0) + 1; return n, counter"),
                  (std::vector<std::string>{"1", std::to_string(run)}));
    }
    // A script that moves its own environment does not take the next run with it.
    const std::string mover = "if marker then error('old environment') end; setfenv(1, {marker = true})";
    // setfenv(1, ...) replaces the environment of the running function. If a second run took over
    // that function together with its environment, it would find marker set and raise the error.
    for (int run = 0; run < 2; ++run)
        EXPECT_TRUE(lua.ExecuteString(mover)) << run;
    // A text that does not compile is reported on every run.
    for (int run = 0; run < 3; ++run)
        EXPECT_FALSE(lua.ExecuteString("this is not lua either"));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "this is not lua either"), 3);
    // Thousands of different texts (a game that builds them on the fly) keep every text working.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(lua.ExecuteString("generated = " + std::to_string(i)));
    EXPECT_EQ(Run("return generated"), (std::vector<std::string>{"4999"}));
    // The same text as at the start, now after thousands of others: counter goes from 3 to 4, so
    // the globals are intact and the text still runs properly.
    EXPECT_EQ(Run("local n = (n or 0) + 1; counter = (counter or 0) + 1; return n, counter"),
              (std::vector<std::string>{"1", "4"}));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTest, FirstBoolOfAnExpressionFollowsTheResultList)
{
    // The search goes through the list from the last result of the expression, so false, true
    // gives true. In true, nil the nil comes first and ends the list before any bool is found; in
    // nil, true the bool is already listed when the nil fails, so a value is found and an error is
    // logged as well. The text is run with return in front, which is why the syntax error names
    // "return x ==".
    struct Case {
        const char* expression;
        bool found;
        bool value;
        const char* error;
    } cases[] = {
        {"true", true, true, nullptr},
        {"1 == 2", true, false, nullptr},
        {"false, true", true, true, nullptr},  // the list holds the last result first
        {"true, 'x'", true, true, nullptr},
        {"'x', 3", false, false, nullptr},
        {"", false, false, nullptr},
        {"true, nil", false, false, "Couldn't handle result 1!"},  // the list ends at nil
        {"nil, true", true, true, "Couldn't handle result 2!"},
        {"x ==", false, false, "[string \"return x ==\"]"},
        {"error('no')", false, false, "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        log.ClearLogCache();
        // Evaluated twice, so that a repeated expression gives the same answer and logs its error
        // again, which makes two errors per failing case.
        for (int run = 0; run < 2; ++run) {
            // Starts as the opposite of the expected value, so a call that reports success without
            // writing the value is noticed.
            bool value = !c.value;
            EXPECT_EQ(lua.EvaluateFirstBool(c.expression, value), c.found);
            if (c.found) {
                EXPECT_EQ(value, c.value);
            }
        }
        EXPECT_EQ(log.CountType(LOGTYPE_ERROR), c.error ? 2 : 0);
        if (c.error) {
            EXPECT_EQ(log.Count(LOGTYPE_ERROR, c.error), 2);
        }
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

// Conditions come back through the same string objects; one whose text changes, many that take
// turns, and a restarted script system all get the chunk of the text they hold now.
TEST_F(LuaTest, ExpressionsFollowTheTextOfTheirString)
{
    lua.ExecuteString("flag = 2");
    // One string object takes three texts of equal length in turn, such as "flag == 1" and "flag
    // == 2", so neither its address nor its length tells which text it holds.
    std::string expression;
    bool value = false;
    for (int run = 0; run < 2; ++run) {
        for (int k = 1; k <= 3; ++k) {
            expression = "flag == " + std::to_string(k);
            ASSERT_TRUE(lua.EvaluateFirstBool(expression, value)) << k;
            EXPECT_EQ(value, k == 2) << k;
        }
    }
    // 300 separate objects share only five texts. With flag at 2, those where k % 5 is 2 are true,
    // for example k = 2, 7 and 12.
    std::vector<std::string> many;
    for (int k = 0; k < 300; ++k)
        many.push_back("flag == " + std::to_string(k % 5));
    for (int run = 0; run < 2; ++run) {
        for (size_t k = 0; k < many.size(); ++k) {
            ASSERT_TRUE(lua.EvaluateFirstBool(many[k], value)) << k;
            ASSERT_EQ(value, k % 5 == 2) << k;
        }
    }
    // The receiver is taken off and put back around the restart, so TearDown finds it registered
    // as usual.
    lua.UnRegisterCmdReceiver("test");
    lua.Stop();
    ASSERT_TRUE(lua.Start());
    lua.RegisterCmdReceiver(&receiver, "test");
    lua.ExecuteString("flag = 3");
    // The string objects are the same as before, but a function compiled in the closed Lua state
    // can't be used in the new one. With flag now 3, the objects where k % 5 is 3 must be true.
    for (size_t k = 0; k < many.size(); ++k) {
        ASSERT_TRUE(lua.EvaluateFirstBool(many[k], value)) << k;
        ASSERT_EQ(value, k % 5 == 3) << k;
    }
    EXPECT_EQ(lua_gettop(lua.GetLuaVM()), 0);
}

TEST_F(LuaTest, NamedChunksAppearInErrorMessages)
{
    EXPECT_FALSE(lua.ExecuteChunk("local a = 1\n\nerror('bad door')", "=door.scxml", nullptr));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "door.scxml:3: bad door"), 1);
    cl_ArgList results;
    EXPECT_TRUE(lua.ExecuteChunk("return 4", "cond", &results));
    EXPECT_EQ(results.ToString(), "(4)");
}

TEST_F(LuaTest, DifficultyIsTheWholePartOfTheGlobal)
{
    lua.ExecuteString("_globals = {difficulty = 2.9}");
    EXPECT_EQ(lua.GetDifficulty(), 2);
    lua.ExecuteString("_globals = {}");
    // A missing difficulty reads as nil, which logs an error and falls back to 0; the log is
    // emptied first so that only this message counts.
    log.ClearLogCache();
    EXPECT_EQ(lua.GetDifficulty(), 0);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Couldn't handle result 1!"), 1);
}

TEST_F(LuaTest, GlobalsRoundTripThroughArguments)
{
    // A text key next to the number key 1 keeps the outer value a table, while the list inside it
    // must come back as a list.
    cl_Argument value;
    value.SetTable();
    value.GetTable()->GetValue("name")->SetString("Quenfold");
    value.GetTable()->GetValue(1)->SetList();
    value.GetTable()->GetValue(1)->GetList()->Get(-1)->SetDouble(0.25);
    ASSERT_TRUE(lua.SetGlobal("g", value));
    EXPECT_EQ(Run("return g.name, g[1][1]"), (std::vector<std::string>{"'Quenfold'", "0.250000"}));

    cl_Argument back;
    ASSERT_TRUE(lua.GetGlobal("g", back));
    EXPECT_EQ(back.ToString(), value.ToString());

    // An untouched argument is nil, and the append to withNil below adds one such element without
    // giving it a value.
    cl_Argument nil, ptr, withNil;
    ptr.SetPtr(this);
    withNil.SetList();
    withNil.GetList()->Get(-1);
    EXPECT_FALSE(lua.SetGlobal("g", nil)) << "a nil argument never clears a global";
    EXPECT_FALSE(lua.SetGlobal("g", ptr));
    EXPECT_FALSE(lua.SetGlobal("g", withNil)) << "a list with a nil element fails as a whole";
    EXPECT_FALSE(lua.SetGlobal("g", static_cast<const cl_Argument*>(nullptr)));
    // The table stored earlier is still there after four refused writes, so a failed SetGlobal
    // leaves the old value in place.
    EXPECT_EQ(Run("return type(g)"), std::vector<std::string>{"'table'"});

    log.ClearLogCache();
    cl_Argument untouched;
    // A failed read does not touch the argument, so a caller can put a default in it beforehand.
    untouched.SetInt(9);
    EXPECT_FALSE(lua.GetGlobal("missing", untouched));
    EXPECT_EQ(untouched.GetInt(), 9);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "GetGlobal failed. Couldn't read the global 'missing'!"), 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTest, GlobalAccessIgnoresMetatablesOnTheGlobals)
{
    // A strict-mode metatable must not raise errors outside a protected call.
    lua.ExecuteString("setmetatable(_G, {__index = function() error('strict') end,"
                      " __newindex = function() error('strict') end})");
    // Lua consults __index and __newindex only for keys that are missing, so the names used here
    // are ones no script has set. An error raised outside a protected call would end in Lua's
    // panic function and abort the program.
    cl_Argument arg;
    EXPECT_FALSE(lua.GetGlobal("undeclared", arg));
    arg.SetInt(1);
    EXPECT_TRUE(lua.SetGlobal("declared", arg));
    EXPECT_TRUE(lua.GetGlobal("declared", arg));
    TiXmlElement section("databinding");
    // _globals is missing too at this point: the save reads a missing global and the load creates
    // one, and neither may run into the metatable.
    lua.GlobalsToXml(&section);
    lua.GlobalsFromXml(&section);
    EXPECT_TRUE(lua.GetGlobal("_globals", arg));
    EXPECT_EQ(arg.GetType(), cl_Argument::TYPE_LIST) << "an empty table";
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTest, ExecuteAndTestfunc)
{
    // The text given to execute runs on the same globals as the script that calls it, so x is
    // visible afterwards.
    EXPECT_EQ(Run("execute('x = 5'); return x"), std::vector<std::string>{"5"});
    // A syntax error inside the executed text is logged but not raised, so the calling script goes
    // on.
    EXPECT_EQ(Run("execute('(('); return 'went on'"), std::vector<std::string>{"'went on'"});
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "[string \"((\"]:1:"), 1);
    EXPECT_TRUE(lua.ExecuteString("execute()"));
    EXPECT_TRUE(lua.ExecuteString("execute('a = 1', 'b = 2')"));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "'execute' failed. Wrong number of arguments!"), 2);
    EXPECT_TRUE(lua.ExecuteString("execute({})"));
    // The shorter text also matches the two messages about the number of arguments, so the call
    // with a table brings the count from 2 to 3.
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "'execute' failed."), 3);
    EXPECT_TRUE(lua.ExecuteString("testfunc(1, 2)"));
    EXPECT_EQ(log.Count(LOGTYPE_INFO, "testfunc called from lua!"), 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTest, LoadsLuaFilesAndReportsTheirErrors)
{
    std::string good = ::testing::TempDir() + "commands_good.lua";
    std::string bad = ::testing::TempDir() + "commands_bad.lua";
    // The temporary stream is destroyed at the end of the statement, which closes the file and
    // writes it out before it is loaded below.
    std::ofstream(good) << "function Twice(x) return 2 * x end\nreturn 'ignored'\n";
    std::ofstream(bad) << "local a = 1\nlocal b = nil + 1\n";

    EXPECT_TRUE(lua.LoadLuaFile(good));
    EXPECT_EQ(Run("return Twice(21)"), std::vector<std::string>{"42"});
    EXPECT_FALSE(lua.LoadLuaFile(bad));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "commands_bad.lua:2:"), 1);
    EXPECT_FALSE(lua.LoadLuaFile(::testing::TempDir() + "missing.lua"));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "missing.lua"), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST_F(LuaTest, StopAndStartGiveAFreshState)
{
    lua.ExecuteString("kept = 1");
    EXPECT_TRUE(lua.Stop());
    EXPECT_EQ(lua.GetLuaVM(), nullptr);
    EXPECT_FALSE(lua.Stop());
    // With no Lua state left, running and loading report failure instead of using a null pointer.
    EXPECT_FALSE(lua.ExecuteString("return 1"));
    EXPECT_FALSE(lua.LoadLuaFile("x.lua"));
    EXPECT_TRUE(lua.Start());
    EXPECT_TRUE(lua.Start()) << "starting a running system does nothing";
    L = lua.GetLuaVM();
    // The old global is gone, while sendcmd and the standard library are set up again by Start().
    EXPECT_EQ(Run("return type(kept), type(sendcmd), type(string.format)"),
              (std::vector<std::string>{"'nil'", "'function'", "'function'"}));
}

TEST_F(LuaTest, RootReceiverLogsWhatItReceives)
{
    EXPECT_EQ(cl_LuaScriptSystem::GetSingleton(), &lua);
    {
        // The receiver is given only an id, yet it turns up in the fixture's script system, which
        // is the singleton checked above.
        cl_LuaCommandReceiver root("root");
        EXPECT_EQ(lua.ResolveCmdReceiverId(&root), "root");
        EXPECT_EQ(Run("return select('#', sendcmd('root', 'hello', 1))"), std::vector<std::string>{"0"});
        EXPECT_EQ(log.Count(LOGTYPE_INFO, "Receiver 'root' received the command 'hello'."), 1);

        // Changing the id moves the registration: the old name stops working at once and the new
        // one reaches the same object.
        root.SetReceiverId("other");
        EXPECT_EQ(lua.ResolveCmdReceiverId(&root), "other");
        cl_Command command("x");
        EXPECT_FALSE(lua.SendCmd("root", &command));
        EXPECT_TRUE(lua.SendCmd("other", &command));

        // A second receiver that could not take the id must not remove the owner.
        { cl_LuaCommandReceiver clash("other"); }
        // The second receiver has already been destroyed here, so its destructor has run without
        // touching the entry that belongs to root.
        EXPECT_EQ(lua.ResolveCmdReceiverId(&root), "other");
    }
    cl_Command command("x");
    log.ClearLogCache();
    EXPECT_FALSE(lua.SendCmd("other", &command)) << "the destructor unregisters";
}
