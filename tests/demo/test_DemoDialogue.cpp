// The innkeeper's dialogue as chapter 1 authors it: talking to him opens it, goodbyes reach his
// logic, and the follow-up on the rumours opens once they were heard, for the hero alone.
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_SeqAction.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_TopicAsset.h"
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "pools/PoolsTestSupport.h"
#include "support/SeqActionKindsGuard.h"

namespace {

// Writes the "game" commands scripts send: "Id arg arg;".
class RecordingGame : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        calls += command->GetId();
        for (int i = 0; i < command->GetInArgs().GetCount(); ++i)
            calls += " " + command->GetInArg(i)->GetString();
        calls += ";";
        return true;
    }
    std::string calls;
};

class DemoDialogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.lua.RegisterCmdReceiver(&game, "game");
        world.state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), nullptr);
        std::ifstream file(DemoChapterFolder() + "gamestate.xml");
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(world.StartGame(text.str()));
        keeper = dynamic_cast<cl_CharacterAsset*>(world.pools.GetCharacterPool()->GetAsset("characters_innkeeper"));
        ASSERT_NE(keeper, nullptr);
        game.calls.clear();
    }
    void TearDown() override { world.lua.UnRegisterCmdReceiver("game"); }

    void Send(const char* receiver, const char* event)
    {
        cl_Argument none;
        world.pools.SendToAsset(receiver, event, none, 0.0f);
    }
    cl_TopicAsset* Topic(const std::string& id) { return world.pools.GetTopicPool()->GetTopicAsset(id); }
    // The topics the innkeeper offers a player character at a level ("" is the root), by id.
    std::string Offered(const std::string& parent, const std::string& player)
    {
        std::vector<cl_TopicAsset*> topics;
        keeper->GetActiveTopics(parent.empty() ? nullptr : Topic(parent), topics, player);
        std::string ids;
        for (cl_TopicAsset* topic : topics)
            ids += (ids.empty() ? "" : " ") + topic->GetId();
        return ids;
    }
    // A Lua value as text; a prefix keeps a number's text from coming back as a number.
    std::string Lua(const std::string& expression)
    {
        cl_ArgList results;
        world.lua.ExecuteString("return '=' .. tostring(" + expression + ")", results);
        return results.GetCount() ? results.Get(0)->GetString().substr(1) : std::string("<none>");
    }

    SeqActionKindsGuard kinds;
    PoolsWorld world;
    RecordingGame game;
    cl_CharacterAsset* keeper = nullptr;
};

// The talk interaction's sequence walks up to him and then sends him the interaction's event.
TEST_F(DemoDialogueTest, TalkingToTheInnkeeperOpensHisDialogueAndEachGoodbyeIsCounted)
{
    EXPECT_TRUE(keeper->HasTopics());
    cl_SequenceAsset* talk = world.pools.GetSequencePool()->GetSequenceAsset(keeper->GetCurrentSequence("talk"));
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(talk->GetActions().size(), 2u);
    EXPECT_EQ(talk->GetActions().front()->GetType(), "MoveToInteractionTargetAction");
    EXPECT_EQ(talk->GetActions().back()->GetType(), "AutoInteractionAction");

    Send("characters_innkeeper", "talk");
    EXPECT_EQ(game.calls, "StartDialog characters_innkeeper;");
    EXPECT_EQ(Lua("_globals.innkeeper_goodbyes"), "nil");
    Send("characters_innkeeper", "character.DialogExit");
    Send("characters_innkeeper", "character.DialogExit");
    EXPECT_EQ(Lua("_globals.innkeeper_goodbyes"), "2");
    EXPECT_EQ(game.calls, "StartDialog characters_innkeeper;") << "a goodbye opens nothing";
    EXPECT_EQ(world.log.CountType(LOGTYPE_ERROR | LOGTYPE_WARNING), 0) << world.log.All();
}

TEST_F(DemoDialogueTest, TheKeyTopicOpensOnceTheRumoursWereHeardAndOnlyForTheHero)
{
    const struct {
        const char* parent;
        const char* player;
        const char* before;
        const char* after;
    } kLevels[] = {
        {"", "characters_hero", "topics_innkeeper_room topics_innkeeper_rumours topics_innkeeper_bye",
         "topics_innkeeper_room topics_innkeeper_rumours topics_innkeeper_bye"},
        {"topics_innkeeper_rumours", "characters_hero", "topics_innkeeper_rumours_back",
         "topics_innkeeper_rumours_key topics_innkeeper_rumours_back"},
        {"topics_innkeeper_rumours", "characters_stranger", "topics_innkeeper_rumours_back",
         "topics_innkeeper_rumours_back"},
    };
    for (const auto& level : kLevels)
        EXPECT_EQ(Offered(level.parent, level.player), level.before) << level.parent << " for " << level.player;
    Topic("topics_innkeeper_room")->Choosen();
    EXPECT_FALSE(Topic("topics_innkeeper_rumours_key")->IsActive()) << "another topic opens nothing";
    Topic("topics_innkeeper_rumours")->Choosen();
    for (const auto& level : kLevels)
        EXPECT_EQ(Offered(level.parent, level.player), level.after) << level.parent << " for " << level.player;
    // Heard again, nothing changes.
    Topic("topics_innkeeper_rumours")->Choosen();
    EXPECT_EQ(Offered("topics_innkeeper_rumours", "characters_hero"),
              "topics_innkeeper_rumours_key topics_innkeeper_rumours_back");
    EXPECT_EQ(world.log.CountType(LOGTYPE_ERROR | LOGTYPE_WARNING), 0) << world.log.All();
}

}  // namespace
