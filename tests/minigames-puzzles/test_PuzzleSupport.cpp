// What the symbol puzzles share about their scene and their saved places: the node look-up, a
// turn by one step, and the table of the script globals that keeps each circle between runs.
#include <cmath>
#include <gtest/gtest.h>
#include <Ogre.h>
#include "common/Argument.h"
#include "common/ScriptSystem.h"
#include "minigames/PuzzleSupport.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

namespace {

class PuzzleSupportTest : public ::testing::Test {
protected:
    void SetUp() override { scene = cl_HeadlessOgre::Shared().Root().createSceneManager(); }
    void TearDown() override { cl_HeadlessOgre::Shared().Root().destroySceneManager(scene); }

    std::string Lua(const std::string& expression)
    {
        cl_ArgList results;
        if (!lua.ExecuteString("return tostring(" + expression + ")", results) || !results.GetCount())
            return "<none>";
        return results.Get(0)->GetType() == cl_Argument::TYPE_STRING ? results.Get(0)->GetString()
                                                                      : results.Get(0)->ToString();
    }

    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    Ogre::SceneManager* scene = nullptr;
};

TEST_F(PuzzleSupportTest, NodesAreFoundByNameAndAMissingOneIsLoggedWithItsOwner)
{
    Ogre::SceneNode* named = scene->getRootSceneNode()->createChildSceneNode("wheel_a");
    scene->getRootSceneNode()->createChildSceneNode();  // unnamed
    EXPECT_EQ(PuzzleSupport::FindNode(scene, "wheel_a", "stonewheel"), named);
    EXPECT_EQ(log.Errors(), 0);

    EXPECT_EQ(PuzzleSupport::FindNode(scene, "wheel_b", "stonewheel", "the wheel 'b'"), nullptr);
    EXPECT_EQ(log.Count("Minigame of type 'stonewheel': the scene has no scene node 'wheel_b' for the wheel 'b'."), 1)
        << log.All();
    // A missing name never picks one of the scene's unnamed nodes.
    EXPECT_EQ(PuzzleSupport::FindNode(scene, "", "panel"), nullptr);
    EXPECT_EQ(PuzzleSupport::FindNode(nullptr, "wheel_a", "panel"), nullptr);
    EXPECT_EQ(log.Count("Minigame of type 'panel': the scene has no scene node"), 2) << log.All();
}

TEST_F(PuzzleSupportTest, ATurnMovesTheNodeByExactlyOneStepInItsDirection)
{
    const float step = Ogre::Math::HALF_PI;  // four symbols
    for (const bool counterClockwise : {true, false}) {
        SCOPED_TRACE(counterClockwise ? "counter-clockwise" : "clockwise");
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
        float turned = 0.0f;
        // Two steps a second in frames of 0.15 s: the fourth frame ends the step, cut short.
        int frames = 0;
        bool ended = false;
        while (!ended && frames < 10) {
            ended = PuzzleSupport::TurnByStep(node, turned, step, 2.0f, 0.15f, counterClockwise);
            ++frames;
            if (!ended) {
                EXPECT_NEAR(turned, frames * 0.15f * 2.0f * step, 1e-5f);
            }
        }
        EXPECT_EQ(frames, 4);
        EXPECT_EQ(turned, 0.0f);
        const float yaw = node->getOrientation().getYaw().valueRadians();
        EXPECT_NEAR(yaw, counterClockwise ? step : -step, 1e-5f);
        // No time, no turn.
        EXPECT_FALSE(PuzzleSupport::TurnByStep(node, turned, step, 2.0f, 0.0f, counterClockwise));
        EXPECT_NEAR(node->getOrientation().getYaw().valueRadians(), yaw, 1e-6f);
    }
    // A circle without its node still finishes its step.
    float turned = 0.0f;
    EXPECT_TRUE(PuzzleSupport::TurnByStep(nullptr, turned, step, 1.0f, 2.0f, true));
}

TEST_F(PuzzleSupportTest, SavedCirclesReplaceTheTableAndReadBack)
{
    lua.ExecuteString("_globals = {} _globals.mg_test = {stale = {symbol = 9}}");
    PuzzleSupport::SaveCircles("_globals.mg_test", {{"a", 90, 2}, {"b\"] = 1 _globals.hacked = true --", -45, 0}});
    EXPECT_EQ(Lua("_globals.mg_test.stale"), "nil");
    EXPECT_EQ(Lua("_globals.mg_test.a.degree"), "90");
    EXPECT_EQ(Lua("_globals.mg_test.a.symbol"), "2");
    EXPECT_EQ(Lua("_globals.hacked"), "nil");

    int value = -1;
    EXPECT_TRUE(PuzzleSupport::SavedInteger("return " + PuzzleSupport::SavedKey("_globals.mg_test", "a") + ".symbol", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(PuzzleSupport::SavedInteger(
        "return " + PuzzleSupport::SavedKey("_globals.mg_test", "b\"] = 1 _globals.hacked = true --") + ".degree", value));
    EXPECT_EQ(value, -45);
    // Nothing saved: no result leaves the value alone, and so does a failed query (logged).
    value = 7;
    const std::string missing = PuzzleSupport::SavedKey("_globals.mg_test", "c");
    EXPECT_FALSE(PuzzleSupport::SavedInteger("if " + missing + " ~= nil then return " + missing + ".symbol end", value));
    EXPECT_EQ(log.Errors(), 0) << log.All();
    EXPECT_FALSE(PuzzleSupport::SavedInteger("return " + missing + ".symbol", value));
    EXPECT_EQ(log.Errors(), 1) << log.All();
    EXPECT_EQ(value, 7);
}

}  // namespace
