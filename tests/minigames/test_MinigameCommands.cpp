// The "game" commands that start, stop and ask for minigames.
#include <gtest/gtest.h>
#include "gamecomponents/hub/HubTestSupport.h"
#include "support/ArgumentMakers.h"
#include "assets/cl_AssetLogic.h"
#include "common/Command.h"
#include "gamecomponents/IMinigameControl.h"

using namespace hub_test;

namespace {

// Stands in for the minigame manager and writes each start and stop into one string, so a row can
// compare what was called, in which order and for whom.
class cl_FakeMinigames : public IMinigameControl {
public:
    void StartMinigame(const std::string& name, cl_AssetLogic* caller) override
    {
        calls += "start " + name + (caller ? " for " + caller->GetId() : " for nobody") + ";";
        active = true;
    }
    void StopMinigame() override
    {
        calls += "stop;";
        active = false;
    }
    bool IsGameActive() const override { return active; }
    std::string calls;
    bool active = false;
};

TEST(MinigameCommands, StartStopAndAskThroughTheMinigames)
{
    // An empty calls string means that no minigame call may be made; out is the command's boolean
    // results written one after another, empty if there are none.
    struct st_Row {
        const char* what;
        const char* id;
        std::vector<cl_Argument> args;
        bool activeBefore;
        std::string calls;
        std::string out;
    };
    // With exactly two arguments the first is the caller's id and the second a key looked up in
    // that caller, here key_seq giving seq_script. A missing key gives an empty name, hence the
    // two spaces in "start  for task_story;". With one or three arguments the first is the game's
    // name and there is no caller.
    const st_Row rows[] = {
        {"a name alone: nobody hears the game", "StartMinigame", {S("cauldron")}, false, "start cauldron for nobody;", ""},
        {"the caller's key names the game", "StartMinigame", {S("task_story"), S("key_seq")}, false,
         "start seq_script for task_story;", ""},
        {"a caller nobody knows starts nothing", "StartMinigame", {S("task_nobody"), S("key_seq")}, false, "", ""},
        {"a key the caller lacks names no game", "StartMinigame", {S("task_story"), S("key_missing")}, false,
         "start  for task_story;", ""},
        {"three arguments: the first is the name", "StartMinigame", {S("map"), S("task_story"), S("key_seq")}, false,
         "start map for nobody;", ""},
        {"no argument starts nothing", "StartMinigame", {}, false, "", ""},
        {"stop", "StopMinigame", {}, true, "stop;", ""},
        {"a game runs", "IsMinigameActive", {}, true, "", "true"},
        {"no game runs", "IsMinigameActive", {}, false, "", "false"},
    };
    for (const st_Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a new world and a new fake, so no call or active state carries over from
        // the row before.
        HubWorld w;
        cl_FakeMinigames minigames;
        minigames.active = row.activeBefore;
        // The hub reaches the minigames through this seam, so the guard must stand before the
        // command is run. It is declared after the fake and so is destroyed before it.
        cl_SeamGuard<IMinigameControl> guard(&minigames);
        cl_Command command(row.id);
        for (const cl_Argument& a : row.args)
            *command.GetInArg(-1) = a;
        // The command counts as handled in every row, including those where no game is started;
        // the outcome shows only in the calls and the results.
        EXPECT_TRUE(w.hub.ExecuteCmd(&command));
        EXPECT_EQ(row.calls, minigames.calls);
        std::string out;
        // All results are joined, so a start or stop command that returned a value would fail
        // against its empty string.
        for (int i = 0; i < command.GetOutArgs().GetCount(); ++i)
            out += command.GetOutArgs().Get(i)->GetBool() ? "true" : "false";
        EXPECT_EQ(row.out, out);
    }
}

TEST(MinigameCommands, WithoutTheMinigamesNothingRunsAndNoneIsActive)
{
    // No guard is set here, so the hub finds no minigames behind the seam. Starting must still
    // count as handled, and the question must still be answered.
    HubWorld w;
    cl_Command start("StartMinigame");
    *start.GetInArg(-1) = S("cauldron");
    EXPECT_TRUE(w.hub.ExecuteCmd(&start));
    cl_Command active("IsMinigameActive");
    EXPECT_TRUE(w.hub.ExecuteCmd(&active));
    // The answer has to be an explicit false, not a missing result; the assertion also protects
    // the access to the first result.
    ASSERT_EQ(active.GetOutArgs().GetCount(), 1);
    EXPECT_FALSE(active.GetOutArgs().Get(0)->GetBool());
}

}  // namespace
