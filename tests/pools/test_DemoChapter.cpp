#include <gtest/gtest.h>
#include "PoolsTestSupport.h"
#include "support/SeqActionKindsGuard.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_TopicAsset.h"

namespace {

// The demo's chapter 1 as the bundle carries it, driven from Lua.
TEST(DemoChapter, EveryAssetKindLoadsAndAnswersThePoolManagerCommands)
{
    SeqActionKindsGuard actionKinds;  // the opening sequence uses them
    PoolsWorld world;
    const std::string root = std::string(RUVO_SOURCE_DIR) + "/data/ruvpdata/";
    world.state.LoadChapter(root + "common/", root + "chapter1/", nullptr);
    TiXmlDocument gamestate;
    ASSERT_TRUE(gamestate.LoadFile(root + "chapter1/gamestate.xml"));
    ASSERT_TRUE(world.state.LoadGameState(gamestate.RootElement()));

    ASSERT_TRUE(world.lua.ExecuteString(R"(
kinds = ''
for _, id in ipairs({'items_door', 'items_key', 'items_candle', 'characters_hero', 'characters_innkeeper',
                     'startroom', 'texts_hero_name', 'spokentexts_innkeeper_key', 'topics_innkeeper_rumours',
                     'tasks_open_door', 'startsplash', 'cutscenes_intro'}) do
  kinds = kinds .. sendcmd('poolmanager', 'GetAssetType', id) .. ' '
end
door = sendcmd('poolmanager', 'GetParam', 'startroom', 'door')
heroTopics = sendcmd('poolmanager', 'GetActiveSubTopicCount', 'startroom', 'hero', '')
sendcmd('poolmanager', 'SetInteractionMode', 'items_candle', 'take')
light = 0
for k, v in pairs(sendcmd('poolmanager', 'GetTaggedAssets', 'light')) do light = light + 1 end
)"));
    cl_Argument kinds, door, heroTopics, light;
    world.lua.GetGlobal("kinds", kinds);
    world.lua.GetGlobal("door", door);
    world.lua.GetGlobal("heroTopics", heroTopics);
    world.lua.GetGlobal("light", light);
    EXPECT_EQ(kinds.GetString(),
              "item item item character character scene text spokentext topic task minigame cutscene ");
    EXPECT_EQ(door.GetString(), "items_door");
    EXPECT_EQ(heroTopics.ToString(), "1");
    EXPECT_EQ(light.ToString(), "1");
    EXPECT_EQ(world.pools.GetItemOrCharacter("items_candle")->GetInteractionMode(), "take");

    auto* innkeeper = dynamic_cast<cl_CharacterAsset*>(world.pools.GetAsset("characters_innkeeper"));
    ASSERT_NE(innkeeper, nullptr);
    EXPECT_EQ(innkeeper->GetTopics().size(), 5u);
    EXPECT_EQ(world.pools.GetTopicPool()->GetTopicAsset("topics_innkeeper_bye")->GetCharacter(), innkeeper);
    EXPECT_TRUE(world.pools.GetTopicPool()->GetTopicAsset("topics_innkeeper_bye")->IsExitTopic());
    EXPECT_EQ(world.pools.GetTextPool()->GetTextById("texts_topic_rumours"), "Heard any rumours?");

    // The chapter's game state holds an entry for every stateful asset: nothing is
    // created with a complaint.
    for (const auto& line : world.log.lines)
        EXPECT_FALSE(line.second & LOGTYPE_ERROR) << line.first;
}

}  // namespace

namespace {

std::string LuaText(PoolsWorld& world, const std::string& expression)
{
    cl_ArgList results;
    world.lua.ExecuteString("return tostring(" + expression + ")", results);
    return results.GetCount() ? results.Get(0)->GetString() : std::string("<none>");
}

// The demo's chapter 2 with its game state, driven from Lua; its items' use sequences walk.
class ChapterTwoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string root = std::string(RUVO_SOURCE_DIR) + "/data/ruvpdata/";
        world.state.LoadChapter(root + "common/", root + "chapter2/", nullptr);
        TiXmlDocument gamestate;
        ASSERT_TRUE(gamestate.LoadFile(root + "chapter2/gamestate.xml"));
        ASSERT_TRUE(world.state.LoadGameState(gamestate.RootElement()));
        ASSERT_TRUE(world.lua.ExecuteString("_globals = _globals or {}"));
    }
    std::string InState(const char* asset, const char* stateId)
    {
        return LuaText(world, std::string("sendcmd('poolmanager', 'AssetInState', '") + asset + "', '" + stateId + "')");
    }

    SeqActionKindsGuard actionKinds;
    PoolsWorld world;
};

}  // namespace

// Chapter 2's logics: a lantern with a shallow history and a delayed event, a barrel, and a
// cellar whose two parallel regions each end in a final state.
TEST_F(ChapterTwoTest, LogicsRunWithoutErrors)
{

    auto send = [&](const char* receiver, const char* event) {
        cl_Argument none;
        world.pools.SendToAsset(receiver, event, none, 0.0f);
    };
    cl_ItemAsset* lantern = world.pools.GetItemOrCharacter("items_lantern");
    ASSERT_NE(lantern, nullptr);

    // Lit: the lantern becomes usable, the cellar's light region is done, a flicker is pending.
    send("items_lantern", "character.Interact");
    EXPECT_EQ(InState("items_lantern", "bright"), "true");
    EXPECT_EQ(lantern->GetInteractionMode(), "use");
    EXPECT_EQ(InState("cellar", "light_found"), "true");
    EXPECT_EQ(InState("cellar", "exploring"), "true");
    ASSERT_EQ(world.pools.GetDelayedSends().size(), 1u);

    // Two seconds on the game clock later it flickers down.
    world.pools.Update(1.5f);
    EXPECT_EQ(InState("items_lantern", "bright"), "true");
    world.pools.Update(0.6f);
    EXPECT_EQ(InState("items_lantern", "dim"), "true");

    // Blown out and lit again: back to dim through the history, usable again.
    send("items_lantern", "wind.Gust");
    EXPECT_EQ(InState("items_lantern", "blownout"), "true");
    EXPECT_EQ(lantern->GetInteractionMode(), "examine");
    send("items_lantern", "character.Interact");
    EXPECT_EQ(InState("items_lantern", "dim"), "true");
    EXPECT_EQ(lantern->GetInteractionMode(), "use");

    // The barrel completes the second region, and with it the exploration.
    EXPECT_EQ(LuaText(world, "_globals.cellar_explored"), "nil");
    send("items_barrel", "character.Interact");
    EXPECT_EQ(InState("items_barrel", "open"), "true");
    EXPECT_EQ(InState("cellar", "explored"), "true");
    EXPECT_EQ(InState("cellar", "exploring"), "false");
    EXPECT_EQ(LuaText(world, "_globals.cellar_explored"), "true");

    for (const auto& line : world.log.lines)
        EXPECT_FALSE(line.second & LOGTYPE_ERROR) << line.first;
}

// A player's click on the cellar's things reaches the hero's logic as "character.Interact" with
// the item's id; his hand on the lantern lights it and on the barrel opens it, and the two end
// the cellar. A click on anything else leaves them as they are.
TEST_F(ChapterTwoTest, ClicksOnTheLanternAndTheBarrelEndTheCellar)
{

    auto click = [&](const char* item) {
        cl_Argument id;
        id.SetString(item);
        world.pools.SendToAsset("characters_hero", "character.Interact", id, 0.0f);
    };
    // Both are used by a click, each with a sequence of its own.
    for (const char* id : {"items_lantern", "items_barrel"}) {
        cl_ItemAsset* item = world.pools.GetItemOrCharacter(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetInteractionMode(), "use") << id;
        EXPECT_NE(world.pools.GetSequencePool()->GetSequenceAsset(item->GetCurrentSequence("use")), nullptr) << id;
    }

    const struct {
        const char* clicked;
        const char* lantern;
        const char* barrel;
        const char* cellar;
    } kClicks[] = {
        {"items_nothing", "unlit", "closed", "exploring"},
        {"items_barrel", "unlit", "open", "exploring"},
        {"items_lantern", "bright", "open", "explored"},
    };
    for (const auto& c : kClicks) {
        SCOPED_TRACE(c.clicked);
        click(c.clicked);
        EXPECT_EQ(InState("items_lantern", c.lantern), "true");
        EXPECT_EQ(InState("items_barrel", c.barrel), "true");
        EXPECT_EQ(InState("cellar", c.cellar), "true");
    }
    EXPECT_EQ(LuaText(world, "_globals.cellar_explored"), "true");
    for (const auto& line : world.log.lines)
        EXPECT_FALSE(line.second & LOGTYPE_ERROR) << line.first;
}
