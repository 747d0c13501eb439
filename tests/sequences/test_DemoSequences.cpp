#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include "SequenceTestSupport.h"
#include "support/RecordingReceiver.h"
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "gamecomponents/sequenceactions/MovementSeqActions.h"
#include "gamecomponents/sequenceactions/PresentationSeqActions.h"

namespace {

// Plays what "game" "PlaySequence" and "EnqueueSequence" ask for, as the sequence player
// does: the key is resolved through the caller's parameters; a played sequence replaces
// whatever ran before, a queued one waits until the running one is done. Sequences that
// need the room (the opening, played in it by test_OpeningSequence) are only recorded; the
// test ends them with an event.
class StandInPlayer : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        const bool enqueue = command->GetId() == "EnqueueSequence";
        if (!enqueue && command->GetId() != "PlaySequence")
            return false;
        cl_Asset* caller = cl_PoolManager::GetSingleton()->GetAsset(command->GetInArg(0)->GetString());
        if (!caller || !caller->GetLogic())
            return false;
        const std::string id = caller->GetLogic()->ResolveParameter(command->GetInArg(1)->GetString());
        cl_SequenceAsset* sequence = cl_PoolManager::GetSingleton()->GetSequencePool()->GetSequenceAsset(id);
        if (!sequence)
            return false;
        sequence->SetCaller(caller->GetLogic());
        if (enqueue && current && !current->IsDone())
            waiting.push_back(sequence);
        else
            Play(sequence);
        return true;
    }
    void Play(cl_SequenceAsset* sequence)
    {
        played.push_back(sequence->GetId());
        current = sequence;
        if (sequence->GetId() != "sequences_opening")
            sequence->Start();
    }
    // Ends a recorded sequence as the player would: "sequence.Done" with its id, or "sequence.Abort".
    void End(bool done)
    {
        cl_SequenceAsset* ended = current;
        current = nullptr;
        cl_Argument id;
        id.SetString(ended->GetId());
        ended->GetCaller()->Send(done ? "sequence.Done" : "sequence.Abort", done ? &id : nullptr);
    }
    // Frames of 0.25 s until nothing plays or the limit is reached.
    void RunFrames(int limit)
    {
        for (int frame = 0; frame < limit && current; ++frame) {
            cl_SequenceAsset* running = current;
            running->Update(0.25f);
            if (running->IsDone() && current == running) {
                current = nullptr;
                if (!waiting.empty()) {
                    Play(waiting.front());
                    waiting.erase(waiting.begin());
                }
            }
        }
    }
    std::vector<std::string> played;
    std::vector<cl_SequenceAsset*> waiting;
    cl_SequenceAsset* current = nullptr;
};

class DemoSequencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chapter's sequences use the kinds the game components register.
        RegisterMovementSeqActions();
        RegisterPresentationSeqActions();
        world.lua.RegisterCmdReceiver(&player, "game");
        world.lua.RegisterCmdReceiver(&ruvo, "ruvo");
        world.lua.RegisterCmdReceiver(&camera, "camera");
        world.state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), nullptr);
        std::ifstream file(DemoChapterFolder() + "gamestate.xml");
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(world.StartGame(text.str()));
    }
    void TearDown() override
    {
        world.lua.UnRegisterCmdReceiver("game");
        world.lua.UnRegisterCmdReceiver("ruvo");
        world.lua.UnRegisterCmdReceiver("camera");
        UnregisterPresentationSeqActions();
        UnregisterMovementSeqActions();
    }
    bool Holds(const std::string& expression) { return cl_SeqAction::IsConditionMet(expression); }
    // Plays the task's sequences up to the given one, aborts that and expects the task to end there.
    void AbortAndExpectTheEnd(const std::string& aborted, const std::vector<std::string>& played)
    {
        world.pools.Update(0.05f);
        ASSERT_TRUE(player.current);
        if (player.current->GetId() != aborted)
            player.End(true);
        player.RunFrames(1);
        ASSERT_TRUE(player.current);
        ASSERT_EQ(player.current->GetId(), aborted);
        if (aborted == "sequences_opening")
            player.End(false);
        else
            player.current->Abort();
        EXPECT_TRUE(Holds("_globals.sequence_demo_done == true"));
        EXPECT_EQ(player.played, played);
    }

    PoolsWorld world;
    RecordingHost host;
    StandInPlayer player;
    cl_RecordingReceiver ruvo;    // the application: autosaves
    cl_RecordingReceiver camera;  // the scene camera: shots
};

TEST_F(DemoSequencesTest, TheDemoSequencesLoadCleanlyAndUseEveryFlowKindAndTrigger)
{
    EXPECT_EQ(world.log.Count("", LOGTYPE_ERROR | LOGTYPE_WARNING), 0);
    std::set<std::string> kinds;
    std::set<std::string> triggers;
    for (const char* id : {"sequences_intro", "sequences_candle_check"}) {
        cl_SequenceAsset* sequence = world.pools.GetSequencePool()->GetSequenceAsset(id);
        ASSERT_TRUE(sequence) << id;
        for (cl_SeqAction* action : sequence->GetActions())
            kinds.insert(action->GetType());
        TiXmlElement element("asset");
        world.pools.GetSequencePool()->AssetToNode(&element, sequence);
        for (TiXmlElement* trigger = element.FirstChildElement("ruvostructure")->FirstChildElement("trigger");
             trigger; trigger = trigger->NextSiblingElement("trigger"))
            triggers.insert(trigger->Attribute("type"));
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"ConditionAction", "ScriptAction", "MarkerAction", "GoToAction",
                                            "WaitAction", "LogicalAndAction", "StubAction", "InteractAction",
                                            "AutoInteractionAction"}));
    EXPECT_EQ(triggers, (std::set<std::string>{"OnStart", "Delayed", "OnDone", "OnSuccess", "OnFailed"}));
}

// "game.Started" comes while the new game state is set, before the start scene is loaded: the
// task waits for the game's clock to run before it plays the opening in that scene.
TEST_F(DemoSequencesTest, TheChaptersTaskPlaysTheOpeningThenTheIntroAndTheCandleCheck)
{
    EXPECT_EQ(player.played, std::vector<std::string>{}) << "nothing plays before the scene is there";
    world.pools.Update(0.0f);
    EXPECT_EQ(player.played, std::vector<std::string>{}) << "nor while the game's clock stands still";
    world.pools.Update(0.05f);
    ASSERT_EQ(player.played, std::vector<std::string>{"sequences_opening"});
    player.End(true);
    ASSERT_EQ(player.played, (std::vector<std::string>{"sequences_opening", "sequences_intro"}));
    player.RunFrames(40);
    EXPECT_EQ(player.played,
              (std::vector<std::string>{"sequences_opening", "sequences_intro", "sequences_candle_check"}));
    EXPECT_TRUE(Holds("_globals.intro_seen == 1"));
    EXPECT_TRUE(Holds("_globals.intro_caller == 'tasks_sequence_demo'"));
    EXPECT_TRUE(Holds("_globals.candle_lit == true"));
    EXPECT_TRUE(Holds("_globals.candle_checked_by == 'tasks_sequence_demo'"));
    EXPECT_TRUE(Holds("_globals.sequence_demo_done == true"));
    EXPECT_EQ(player.current, nullptr);
    EXPECT_EQ(world.log.Count("", LOGTYPE_ERROR | LOGTYPE_WARNING), 0);
    EXPECT_EQ(host.Calls(), "done:sequences_intro;done:sequences_candle_check;");
    EXPECT_EQ(ruvo.commands, std::vector<std::string>{"autosave"}) << "the opening's end is autosaved";
    EXPECT_EQ(camera.commands, std::vector<std::string>{"ActivateShot"}) << "and shows the room whole";
}

TEST_F(DemoSequencesTest, AbortingTheOpeningEndsTheTask)
{
    AbortAndExpectTheEnd("sequences_opening", {"sequences_opening"});
}

TEST_F(DemoSequencesTest, AbortingTheIntroEndsTheTask)
{
    AbortAndExpectTheEnd("sequences_intro", {"sequences_opening", "sequences_intro"});
}

}  // namespace
