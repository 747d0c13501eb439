#include <gtest/gtest.h>
#include "PoolsTestSupport.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_TopicAsset.h"

namespace {

// The demo's chapter 1 as the bundle carries it, driven from Lua.
TEST(DemoChapter, EveryAssetKindLoadsAndAnswersThePoolManagerCommands)
{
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
    EXPECT_EQ(innkeeper->GetTopics().size(), 4u);
    EXPECT_EQ(world.pools.GetTopicPool()->GetTopicAsset("topics_innkeeper_bye")->GetCharacter(), innkeeper);
    EXPECT_TRUE(world.pools.GetTopicPool()->GetTopicAsset("topics_innkeeper_bye")->IsExitTopic());
    EXPECT_EQ(world.pools.GetTextPool()->GetTextById("texts_topic_rumours"), "Heard any rumours?");

    // The chapter's game state holds an entry for every stateful asset: nothing is
    // created with a complaint.
    for (const auto& line : world.log.lines)
        EXPECT_FALSE(line.second & LOGTYPE_ERROR) << line.first;
}

}  // namespace
