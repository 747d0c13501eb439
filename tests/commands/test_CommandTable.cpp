/*
 * Checks a table that ties command ids to handler functions, and the argument wrapper that those
 * handlers receive. Execute runs the first row with a matching id on the target and returns that
 * handler's result. For an id without a row, a mode given when the table is built decides the
 * result and the log message. The handlers write into the target, so the tests can see which of
 * them ran and in what order.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/CapturingLogger.h"
#include "common/Command.h"
#include "common/cl_CommandTable.h"

namespace {

// Each handler adds a line with its own name and the id it saw, so the list shows both the choice
// of row and the order of calls.
struct Target {
    std::vector<std::string> calls;
};

// The two handlers return different results, so the value from Execute also tells which row ran.
bool First(Target& t, cl_CommandArgs& args)
{
    t.calls.push_back("first " + args.GetId());
    return true;
}

bool Second(Target& t, cl_CommandArgs& args)
{
    t.calls.push_back("second " + args.GetId());
    return false;
}

// Two rows with the same id: only the first one runs.
const st_CommandRow<Target> s_Rows[] = {{"Open", First}, {"Close", Second}, {"Open", Second}};

} // namespace

TEST(CommandTable, FirstMatchingRowRunsAndGivesTheResult)
{
    const cl_CommandTable<Target> table("door", s_Rows, OTHERCMD_IGNORED);
    Target target;
    cl_Command open("Open"), close("Close"), wrongCase("open");
    EXPECT_TRUE(table.Execute(target, &open));
    EXPECT_FALSE(table.Execute(target, &close));
    EXPECT_FALSE(table.Execute(target, &wrongCase)) << "ids are compared exactly";
    // The second "Open" row would have added "second Open", and the id "open" leaves no line at
    // all.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"first Open", "second Close"}));
    EXPECT_STREQ(table.GetReceiverId(), "door");
}

TEST(CommandTable, UpperCasedIdsMatchInAnyCase)
{
    // The row id has to be in upper case in this mode, because the incoming id is raised to upper
    // case before it is compared: "SetFlow" becomes "SETFLOW" and matches.
    const st_CommandRow<Target> rows[] = {{"SETFLOW", First}};
    const cl_CommandTable<Target> table("clock", rows, OTHERCMD_UNKNOWN_ERROR, CMDID_UPPER_CASED);
    cl_CapturingLogger log;
    Target target;
    for (const char* id : {"SETFLOW", "setflow", "SetFlow"}) {
        cl_Command command(id);
        EXPECT_TRUE(table.Execute(target, &command)) << id;
    }
    // Handlers see the id as it was sent; the message about an unknown one, in upper case.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"first SETFLOW", "first setflow", "first SetFlow"}));
    cl_Command unknown("speedUp");
    EXPECT_FALSE(table.Execute(target, &unknown));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Received unknown Cmd 'SPEEDUP'!"), 1);
}

// Just the mode that logs a receipt returns true for an id without a row; the other three return
// false, with or without a message.
TEST(CommandTable, OtherIdsAreAnsweredAsTheReceiverChose)
{
    struct Case {
        en_OtherCommands others;
        bool result;
        int type;            // of the one message logged, 0 for none
        const char* message; // logged for the id "Fly"
    };
    const Case cases[] = {
        {OTHERCMD_IGNORED, false, 0, ""},
        {OTHERCMD_UNKNOWN_ERROR, false, LOGTYPE_ERROR, "Received unknown Cmd 'Fly'!"},
        {OTHERCMD_NOT_BUILT_YET, false, LOGTYPE_WARNING, "Receiver 'door' can't carry out the command 'Fly' yet."},
        {OTHERCMD_RECEIPT_LOGGED, true, LOGTYPE_INFO, "Receiver 'door' received the command 'Fly'."},
    };
    for (const Case& c : cases) {
        // A new logger for each row keeps the messages of one mode out of the count of the next.
        cl_CapturingLogger log;
        const cl_CommandTable<Target> table("door", s_Rows, c.others);
        Target target;
        cl_Command fly("Fly");
        EXPECT_EQ(table.Execute(target, &fly), c.result) << c.message;
        EXPECT_TRUE(target.calls.empty());
        // Even the mode that answers true adds no output argument, so a sender can't take the
        // receipt for a result.
        EXPECT_EQ(fly.GetOutArgs().GetCount(), 0);
        ASSERT_EQ(log.lines.size(), c.type ? 1u : 0u) << c.message;
        if (c.type) {
            EXPECT_EQ(log.Count(c.type, c.message), 1) << c.message;
        }

        // A known id never reaches the answer for other ids.
        cl_Command open("Open");
        log.ClearLogCache();
        EXPECT_TRUE(table.Execute(target, &open));
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST(CommandTable, ReceiverWithoutRowsAndChangingId)
{
    cl_CapturingLogger log;
    const cl_CommandTable<Target> table("root", OTHERCMD_RECEIPT_LOGGED);
    Target target;
    cl_Command hello("hello");
    // The third argument replaces the receiver's name in the message for this call; the next call
    // without it uses "root" again.
    EXPECT_TRUE(table.Execute(target, &hello, "other"));
    EXPECT_EQ(log.Count(LOGTYPE_INFO, "Receiver 'other' received the command 'hello'."), 1);

    // Without a command only the logging receiver speaks (with an empty id).
    EXPECT_TRUE(table.Execute(target, nullptr));
    EXPECT_EQ(log.Count(LOGTYPE_INFO, "Receiver 'root' received the command ''."), 1);
    log.ClearLogCache();
    const cl_CommandTable<Target> quiet("camera", OTHERCMD_NOT_BUILT_YET);
    // This mode logs a warning for an unknown id, but without a command it stays silent and
    // returns false.
    EXPECT_FALSE(quiet.Execute(target, nullptr));
    EXPECT_TRUE(log.lines.empty());
}

TEST(CommandArgs, MissingArgumentsReadAsNil)
{
    cl_CapturingLogger log;
    cl_Command command("Set");
    // A negative index appends, so "lamp" becomes argument 0 and 3 becomes argument 1.
    command.GetInArg(-1)->SetString("lamp");
    command.GetInArg(-1)->SetInt(3);
    cl_CommandArgs args(&command);

    EXPECT_EQ(args.GetCommand(), &command);
    EXPECT_EQ(args.GetId(), "Set");
    EXPECT_EQ(args.Count(), 2);
    EXPECT_TRUE(args.Has(1));
    EXPECT_FALSE(args.Has(2));
    // On the command itself -1 would append, but here it is just an index outside 0 to 1.
    EXPECT_FALSE(args.Has(-1));
    EXPECT_EQ(args.Type(0), cl_Argument::TYPE_STRING);
    EXPECT_EQ(args.Str(0), "lamp");
    EXPECT_EQ(args.Int(1), 3);
    // An int is also readable as a double, so this gives 3.0 without a warning.
    EXPECT_DOUBLE_EQ(args.Double(1), 3.0);
    // The second number is the required argument count: the command has two, so 2 gives the text
    // and 3 does not.
    EXPECT_EQ(args.StrAt(0, 2), "lamp");
    EXPECT_EQ(args.StrAt(0, 3), "") << "only at exactly that many arguments";
    EXPECT_TRUE(log.lines.empty());

    // A missing argument is nil: its readers give the fallback with the usual warning.
    EXPECT_EQ(args.Type(5), cl_Argument::TYPE_NIL);
    EXPECT_TRUE(args.Arg(5).IsNil());
    EXPECT_EQ(args.Str(5), "");
    EXPECT_EQ(args.Int(5), 0);
    EXPECT_FALSE(args.Bool(5));
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not a 'string'."), 1);
    // The searched text is the start of the full warning, which goes on to name 'double'.
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not an 'int'"), 1);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not a 'bool'."), 1);
    EXPECT_EQ(command.GetInArgs().GetCount(), 2) << "reading never adds arguments";

    // Each call appends one output argument to the command, so the results keep the order of the
    // calls: 7 at index 0, "two" at index 1.
    args.AddResult()->SetInt(7);
    args.AddResult()->SetString("two");
    ASSERT_EQ(command.GetOutArgs().GetCount(), 2);
    EXPECT_EQ(command.GetOutArg(0)->GetInt(), 7);
    EXPECT_EQ(command.GetOutArg(1)->GetString(), "two");
}
