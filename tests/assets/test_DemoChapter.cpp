/*
 * Runs the demo's first chapter through the real game state and the real pool manager, where other
 * tests put fake pools. Loading the chapter fills the pools and reports progress, and loading the
 * game state then sets the logics going. After that the test sends events by way of the pool
 * manager, first to the room and then to the door. At the end it saves and reloads the game state
 * to see that both charts come back where they were.
 */
#include <gtest/gtest.h>
#include "AssetTestSupport.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "common/Interfaces/IDataLoadListener.h"
#include "common/ScriptSystem.h"
#include "support/SeqActionKindsGuard.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// Keeps the announced number of steps apart from the steps done, so that the two can be compared.
class CountingProgress : public IDataLoadListener {
public:
    void OnDataLoadStarted(int steps) override { started = steps; }
    void OnDataLoadStepDone() override { ++done; }
    void OnDataLoadEnded() override { ended = true; }
    int started = 0;
    int done = 0;
    bool ended = false;
};

// The demo's chapter 1 through the engine's own path: game state, pool
// manager, every pool, the game state of a new game and the start room.
TEST(DemoChapter, LoadsThroughTheGameStateAndReactsToSceneEnter)
{
    cl_CapturingLogger log;
    cl_CountingClock clock;
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    cl_GameState state;
    cl_PoolManager pools;
    SeqActionKindsGuard kinds;

    CountingProgress progress;
    state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), &progress);
    // The number of steps announced must match the steps reported, or a progress bar would stop
    // short or run over.
    EXPECT_EQ(progress.started, 10);
    EXPECT_EQ(progress.done, 10);
    EXPECT_TRUE(progress.ended);
    for (const char* id : {"startroom", "items_door", "items_key", "characters_hero", "startsplash", "texts_yes",
                           "chapter1_welcome", "spokentexts_hero_hello", "topics_hello", "tasks_open_door",
                           "cutscenes_intro"})
        EXPECT_NE(pools.GetAsset(id), nullptr) << id;

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile((DemoChapterFolder() + "gamestate.xml").c_str()));
    // No init or start call follows: the pool manager does this when the game state reports a new
    // state, so the game state must be loaded after the pools.
    ASSERT_TRUE(state.LoadGameState(document.RootElement()));
    EXPECT_EQ(state.GetCurrentHint(), "Perhaps the key fits the door.");

    cl_Asset* room = pools.GetAsset("startroom");
    // An ASSERT, as the lines below use the logic without a further check.
    ASSERT_TRUE(room->GetLogic() && room->GetLogic()->IsRunning());
    cl_Argument previous;
    previous.SetString("");
    pools.SendToAsset(room, "scene.Enter", previous, 0.0f);
    EXPECT_TRUE(room->GetLogic()->InState("firstvisit"));

    // The key may be used on the door, and opens it.
    cl_Asset* door = pools.GetAsset("items_door");
    // The allowed pair comes from the interaction list in the chapter's game state, not from code
    // in this test.
    EXPECT_TRUE(door->GetLogic()->CanInteractWith(pools.GetAsset("items_key")));
    cl_Argument key;
    key.SetString("items_key");
    pools.SendToAsset("items_door", "character.Interact", key, 0.0f);
    EXPECT_TRUE(door->GetLogic()->InState("open"));

    // The configuration survives a save.
    TiXmlElement save("savegame");
    // No logic is told to save here. ToXml first notifies of the saving, which makes the running
    // logics write their states, and then copies the tree.
    state.ToXml(&save);
    ASSERT_TRUE(state.LoadGameState(save.FirstChildElement("gamestate")));
    EXPECT_TRUE(pools.GetAsset("items_door")->GetLogic()->InState("open"));
    EXPECT_TRUE(pools.GetAsset("startroom")->GetLogic()->InState("firstvisit"));

    EXPECT_EQ(log.Errors(), 0);
    // Repeats the text of each logged error as a failure, since the count alone would not tell
    // what went wrong.
    for (const auto& line : log.lines)
        if (line.second & LOGTYPE_ERROR)
            ADD_FAILURE() << line.first;
}

}  // namespace
