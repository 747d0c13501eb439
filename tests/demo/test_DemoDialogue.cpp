// The innkeeper's dialogue as chapter 1 authors it, on the real game components (sequence
// player and dialogue system) with the hero and the innkeeper loaded without a scene and no
// sound, so the lines are timed by their length: talking to him opens it, his topics play
// their lines, the follow-up on the rumours opens once they were heard (for the hero alone),
// and the goodbye reaches his logic.
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <sstream>
#include "support/RecordingReceiver.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_SeqAction.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_TopicAsset.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/dialogs/cl_DialogSystem.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "pools/PoolsTestSupport.h"
#include "support/SeqActionKindsGuard.h"

namespace {

class DemoDialogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.lua.RegisterCmdReceiver(&ruvo, "ruvo");
        world.state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), nullptr);
        std::ifstream file(DemoChapterFolder() + "gamestate.xml");
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(world.StartGame(text.str()));
        // The chapter's task would play the opening on the first tick; it needs the room.
        const cl_PoolManager::DelayedSendList pending = world.pools.GetDelayedSends();
        for (const st_DelayedSendToAsset& send : pending)
            world.pools.RemoveDelayedSendToAsset(send.receiver, send.event);
        for (const char* id : {"characters_hero", "characters_innkeeper"}) {
            TiXmlDocument definition;
            ParseXml(definition, std::string("<character assetref=\"") + id + "\"/>", "character definition");
            characters.LoadFromXml(definition.RootElement(), "chapter1", false);
            ASSERT_NE(characters.LoadCharacter(id), nullptr) << id;
        }
        components = std::make_unique<cl_GameComponents>();
        components->SetAvatar(characters.GetCharacter("characters_hero"));
        keeper = dynamic_cast<cl_CharacterAsset*>(world.pools.GetCharacterPool()->GetAsset("characters_innkeeper"));
        ASSERT_NE(keeper, nullptr);
    }
    void TearDown() override
    {
        if (components)
            components->SetAvatar(nullptr);
        components.reset();
        world.lua.UnRegisterCmdReceiver("ruvo");
    }

    cl_DialogSystem* Dialogs() { return components->GetDialogSystem(); }
    cl_TopicAsset* Topic(const std::string& id) { return world.pools.GetTopicPool()->GetTopicAsset(id); }
    // The titles the dialogue offers, joined with "|".
    std::string Titles()
    {
        std::list<std::string> strings;
        Dialogs()->GetChoiceStrings(strings);
        std::string titles;
        for (const std::string& s : strings)
            titles += (titles.empty() ? "" : "|") + s;
        return titles;
    }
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
    // What plays in the foreground: "<sequence id>", or "" when nothing does.
    std::string Playing()
    {
        const std::deque<cl_SequenceAsset*>* queue = components->GetSequencePlayer()->GetQueue(-1);
        return queue && !queue->empty() ? queue->front()->GetId() : std::string();
    }
    // Frames of the game clock until nothing plays in the foreground; false after a minute.
    bool PlayOut()
    {
        for (int frame = 0; frame < 600 && !Playing().empty(); ++frame)
            world.clock.TriggerUpdates(0.1f);
        return Playing().empty();
    }

    SeqActionKindsGuard kinds;
    PoolsWorld world;
    cl_RecordingReceiver ruvo;  // the application: autosaves
    cl_CharacterManager characters;
    std::unique_ptr<cl_GameComponents> components;
    cl_CharacterAsset* keeper = nullptr;
};

// The talk interaction's sequence walks up to him and then sends him the interaction's event,
// "talk"; here the event comes straight, since there is no room to walk in. Each step as the
// player takes it: with Escape (the first way out of the level) or a topic of the panel.
TEST_F(DemoDialogueTest, TalkingToTheInnkeeperThroughHisTopicsToTheGoodbye)
{
    cl_SequenceAsset* talk = world.pools.GetSequencePool()->GetSequenceAsset(keeper->GetCurrentSequence("talk"));
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(talk->GetActions().size(), 2u);
    EXPECT_EQ(talk->GetActions().front()->GetType(), "MoveToInteractionTargetAction");
    EXPECT_EQ(talk->GetActions().back()->GetType(), "AutoInteractionAction");

    const struct {
        const char* name;
        std::function<void()> step;
        const char* plays;   // the topic's sequence, "" for none
        const char* offered; // after it has played
        bool active;
    } kSteps[] = {
        {"talk", [&] { world.pools.SendToAsset("characters_innkeeper", "talk", cl_Argument(), 0.0f); }, "",
         "Do you have a room?|Heard any rumours?|I have to go.", true},
        {"the room", [&] { Dialogs()->ChooseByIndex(0); }, "sequences_innkeeper_room",
         "Do you have a room?|Heard any rumours?|I have to go.", true},
        {"the rumours", [&] { Dialogs()->ChooseByIndex(1); }, "sequences_innkeeper_rumours",
         "What about the old key?|Let us talk about something else.", true},
        {"the key", [&] { Dialogs()->ChooseByIndex(0); }, "sequences_innkeeper_key",
         "What about the old key?|Let us talk about something else.", true},
        {"back", [&] { Dialogs()->AutoChooseExit(); }, "",
         "Do you have a room?|Heard any rumours?|I have to go.", true},
        {"goodbye", [&] { Dialogs()->AutoChooseExit(); }, "sequences_innkeeper_bye", "", false},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.name);
        step.step();
        EXPECT_EQ(Playing(), step.plays);
        ASSERT_TRUE(PlayOut());
        EXPECT_EQ(Titles(), step.offered);
        EXPECT_EQ(Dialogs()->IsDialogActive(), step.active);
    }
    EXPECT_EQ(world.Lua("_globals.innkeeper_goodbyes"), "1");
    EXPECT_EQ(world.log.CountType(LOGTYPE_ERROR | LOGTYPE_WARNING), 0) << world.log.All();
    EXPECT_EQ(ruvo.commands, std::vector<std::string>{"autosave"}) << "the goodbye is autosaved";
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
