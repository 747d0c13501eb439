/*
 * Drives two assets of different pools through one chart and reads from a shared trace string
 * which scripts ran and in what order. Starting a game sends "game.Started", which moves each
 * logic from idle to busy; "count" then raises a script global that is saved with the game.
 * Reloading shows whether states and globals are back before the logics are told of the start.
 */
#include <gtest/gtest.h>
#include "PoolsTestSupport.h"
#include "common/Command.h"
#include "statechart/cl_SCLuaDataBinding.h"

namespace {

// Leaving a state writes "exit"; "game.Started" records the saved script global.
const char* kChart = R"(<scxml initialstate="idle">
  <state id="idle">
    <onexit><script>trace = trace .. this .. ':exit;'</script></onexit>
    <transition event="game.Started" target="busy"><script>trace = trace .. this .. ':started(' .. tostring(_globals.visits) .. ');'</script></transition>
  </state>
  <state id="busy">
    <onexit><script>trace = trace .. this .. ':exit;'</script></onexit>
    <transition event="game.Started" target="busy"><script>trace = trace .. this .. ':started(' .. tostring(_globals.visits) .. ');'</script></transition>
    <transition event="count" target="busy"><script>_globals.visits = (_globals.visits or 0) + 1</script></transition>
  </state>
</scxml>)";

class GameStateFlowTest : public ::testing::Test {
protected:
    // tasks.xml is written before items.xml, yet the expected traces begin with items_flow, so the
    // order comes from the pools and not from the writing.
    void SetUp() override
    {
        world.WriteChapter("flow.scxml", kChart);
        world.WriteChapter("tasks.xml", R"(<assetpool><asset id="task_flow"><logic statechart="flow.scxml"/></asset></assetpool>)");
        world.WriteChapter("items.xml", R"(<assetpool><asset id="items_flow"><logic statechart="flow.scxml"/></asset></assetpool>)");
        world.LoadChapter();
    }
    PoolsWorld world;
};

TEST_F(GameStateFlowTest, ANewStateStopsLogicsSilentlyRestoresGlobalsThenStartsEveryLogic)
{
    ASSERT_TRUE(world.StartGame("<gamestate/>"));
    EXPECT_EQ(world.Trace(), "items_flow:exit;items_flow:started(nil);task_flow:exit;task_flow:started(nil);");
    // visits goes from nil to 1 to 2. Each "count" also leaves busy and so writes "exit", which is
    // why the trace is cleared before the reload.
    world.pools.SendToAsset("task_flow", "count", cl_Argument(), 0.0f);
    world.pools.SendToAsset("task_flow", "count", cl_Argument(), 0.0f);

    world.ClearTrace();
    world.SaveAndReload();
    // The old logics leave their states with scripts switched off (no "exit" before the
    // restart); every logic resumes in its saved state before "game.Started" goes out,
    // pool by pool, and the script globals are back by then.
    EXPECT_EQ(world.Trace(), "items_flow:exit;items_flow:started(2);task_flow:exit;task_flow:started(2);");
}

TEST_F(GameStateFlowTest, AChapterLoadDestroysLogicsWithoutRunningScripts)
{
    ASSERT_TRUE(world.StartGame("<gamestate/>"));
    world.ClearTrace();
    world.pools.LoadChapter(world.CommonPath(), world.ChapterPath(), nullptr);
    EXPECT_EQ(world.Trace(), "");
    // Scripts must be switched on again, or the logics of the next chapter would stay silent.
    EXPECT_FALSE(world.charts.GetDataBinding()->IsDisabled());
}

TEST_F(GameStateFlowTest, TheLogicStateIsSavedAndResumed)
{
    ASSERT_TRUE(world.StartGame("<gamestate/>"));
    world.SaveAndReload();
    cl_Command query("AssetInState");
    query.GetInArg(-1)->SetString("task_flow");
    query.GetInArg(-1)->SetString("busy");
    world.pools.ExecuteCmd(&query);
    // An asset without a logic gives no out-argument, so the count is checked before the first one
    // is read.
    ASSERT_EQ(query.GetOutArgs().GetCount(), 1);
    EXPECT_TRUE(query.GetOutArg(0)->GetBool());
}

}  // namespace
