// Where the demo story starts the teaser: examining the letter the hero carries.
#include <fstream>
#include <sstream>
#include <vector>
#include <gtest/gtest.h>
#include "assets/cl_AssetLogic.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_SeqAction.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "common/Command.h"
#include "common/Registration.h"
#include "pools/PoolsTestSupport.h"
#include "support/SeqActionKindsGuard.h"

namespace {

// Stands in for the game components' receiver "game": keeps the commands it is sent.
class cl_GameCommandRecorder : public ICommandReceiver {
public:
    cl_GameCommandRecorder() { RegisterCmdReceiverIfAny(this, "game"); }
    ~cl_GameCommandRecorder() { UnRegisterCmdReceiverIfAny("game"); }
    bool ExecuteCmd(cl_Command* command) override
    {
        ids.push_back(command->GetId());
        return true;
    }
    std::vector<std::string> ids;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(MovieStoryHook, ExaminingTheLetterStartsTheTeaser)
{
    SeqActionKindsGuard kinds;
    PoolsWorld world;
    world.state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), nullptr);
    ASSERT_TRUE(world.StartGame(ReadText(DemoChapterFolder() + "gamestate.xml")));
    cl_GameCommandRecorder game;

    cl_ItemAsset* letter = world.pools.GetItemOrCharacter("items_letter");
    ASSERT_NE(letter, nullptr);
    ASSERT_NE(letter->GetLogic(), nullptr);
    // Examining (a click on it in the inventory) plays its sequence, which hands the letter's
    // logic the interaction's event.
    EXPECT_EQ(letter->GetCurrentSequence("examine"), "sequences_letter_read");
    cl_SequenceAsset* sequence = world.pools.GetSequencePool()->GetSequenceAsset("sequences_letter_read");
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->GetActions().size(), 1u);
    EXPECT_EQ(sequence->GetActions().front()->GetType(), "AutoInteractionAction");

    letter->GetLogic()->Send("examine", nullptr);
    EXPECT_EQ(game.ids, std::vector<std::string>{"StartMovie"});
    letter->GetLogic()->Send("examine", nullptr);
    EXPECT_EQ(game.ids.size(), 2u) << "the letter can be read again";
    EXPECT_EQ(world.log.Errors(), 0) << world.log.All();
}
