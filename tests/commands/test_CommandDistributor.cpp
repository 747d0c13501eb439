/*
 * Checks how a command travels from a distributor to the receiver registered under an id, and how
 * the answer comes back. The command is passed by pointer and the receiver adds its name to the
 * output arguments, so a test can read from the command itself who handled it. The receiver also
 * keeps the ids it was sent, which shows when it was not called.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "support/CapturingLogger.h"
#include "common/Command.h"
#include "common/CommandDistributor.h"
#include "common/Interfaces/ICommandReceiver.h"

namespace {

class RecordingReceiver : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        received.push_back(command->GetId());
        // Appends the name as a new output argument. A command sent twice would still show the
        // first receiver at index 0, so the tests use a new command for each send.
        command->GetOutArg(-1)->SetString(name.c_str());
        return result;
    }
    std::string name;
    bool result = true;
    std::vector<std::string> received;
};

class DistributorTest : public ::testing::Test {
protected:
    cl_CapturingLogger log;
    cl_CommandDistributor distributor;
};

} // namespace

TEST(Command, DefaultHasUndefinedIdAndNoArguments)
{
    cl_Command command;
    EXPECT_EQ(command.GetId(), "undefined");
    EXPECT_EQ(command.GetInArgs().GetCount(), 0);
    EXPECT_EQ(command.GetOutArgs().GetCount(), 0);
    // Reading index 0 of an empty list gives null and adds no argument.
    EXPECT_EQ(command.GetInArg(0), nullptr);

    cl_Command named("Move");
    named.GetOutArg(-1)->SetInt(4);
    EXPECT_EQ(named.GetId(), "Move");
    EXPECT_EQ(named.GetOutArgs().GetCount(), 1);
    EXPECT_EQ(named.GetOutArg(0)->GetInt(), 4);
}

TEST_F(DistributorTest, RoutesByExactIdAndReturnsTheReceiversResult)
{
    RecordingReceiver camera, sound;
    camera.name = "camera";
    sound.name = "sound";
    // A false result differs from the default, so it shows that SendCmd returns the receiver's
    // result and not merely that a receiver was found.
    sound.result = false;
    ASSERT_TRUE(distributor.RegisterCmdReceiver(&camera, "camera"));
    ASSERT_TRUE(distributor.RegisterCmdReceiver(&sound, "sound"));

    cl_Command c1("SetShot");
    EXPECT_TRUE(distributor.SendCmd("camera", &c1));
    EXPECT_EQ(c1.GetOutArg(0)->GetString(), "camera");
    cl_Command c2("Play");
    EXPECT_FALSE(distributor.SendCmd("sound", &c2)) << "the receiver's own result is passed on";
    EXPECT_EQ(sound.received, std::vector<std::string>{"Play"});

    cl_Command c3("SetShot");
    EXPECT_FALSE(distributor.SendCmd("Camera", &c3)) << "ids are case-sensitive";
    // With no receiver found the command stays as it was, without output arguments.
    EXPECT_EQ(c3.GetOutArgs().GetCount(), 0);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "A Command-Receiver with the name 'Camera' does not exist!"), 1);
    EXPECT_EQ(camera.received.size(), 1u);
}

TEST_F(DistributorTest, DuplicateAndUnknownIdsWarnAndChangeNothing)
{
    RecordingReceiver first, second;
    first.name = "first";
    second.name = "second";
    EXPECT_TRUE(distributor.RegisterCmdReceiver(&first, "camera"));
    EXPECT_FALSE(distributor.RegisterCmdReceiver(&second, "camera"));
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "A CmdReceiver with the name camera is allready registered!"), 1);

    cl_Command command("x");
    // The name in the output shows that the refused registration left the first receiver in place.
    distributor.SendCmd("camera", &command);
    EXPECT_EQ(command.GetOutArg(0)->GetString(), "first");

    EXPECT_FALSE(distributor.UnRegisterCmdReceiver("gui"));
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "A CmdReceiver with the name gui does not exist!"), 1);
    EXPECT_TRUE(distributor.UnRegisterCmdReceiver("camera"));
    cl_Command after("x");
    EXPECT_FALSE(distributor.SendCmd("camera", &after));
    EXPECT_EQ(first.received.size(), 1u) << "no call after unregistering";
}

TEST_F(DistributorTest, ResolvesTheFirstIdInIdOrder)
{
    RecordingReceiver r, other;
    // "zeta" is registered before "alpha", so the expected "alpha" can come only from the order of
    // the ids and not from the order of registration.
    distributor.RegisterCmdReceiver(&r, "zeta");
    distributor.RegisterCmdReceiver(&r, "alpha");
    EXPECT_EQ(distributor.ResolveCmdReceiverId(&r), "alpha");
    EXPECT_EQ(distributor.ResolveCmdReceiverId(&other), "");
}
