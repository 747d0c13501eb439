// Chapter 2's fire makings on the real game components, with the hero loaded without a scene:
// a click on a carried item takes it in hand, the flint used on the tinder (or the other way
// round) makes the tinderbox, the tinderbox used on the lantern lights it and is used up; a
// hand item that does not fit stays in hand until a right click drops it.
#include <gtest/gtest.h>
#include <deque>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include "support/RecordingReceiver.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_SequenceAsset.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "pools/PoolsTestSupport.h"
#include "support/SeqActionKindsGuard.h"

namespace {

std::string ChapterTwoFolder() { return std::string(RUVO_SOURCE_DIR) + "/data/ruvpdata/chapter2/"; }

class DemoItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.lua.RegisterCmdReceiver(&ruvo, "ruvo");
        world.lua.RegisterCmdReceiver(&scenes, "scenemanager");
        world.state.LoadChapter(DemoCommonFolder(), ChapterTwoFolder(), nullptr);
        // The inventory takes hold of its section when the game state is set.
        components = std::make_unique<cl_GameComponents>();
        std::ifstream file(ChapterTwoFolder() + "gamestate.xml");
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(world.StartGame(text.str()));
        TiXmlDocument definition;
        ParseXml(definition, "<character assetref=\"characters_hero\"/>", "character definition");
        characters.LoadFromXml(definition.RootElement(), "chapter2", false);
        ASSERT_NE(characters.LoadCharacter("characters_hero"), nullptr);
        components->SetAvatar(characters.GetCharacter("characters_hero"));
    }
    void TearDown() override
    {
        if (components)
            components->SetAvatar(nullptr);
        components.reset();
        world.lua.UnRegisterCmdReceiver("scenemanager");
        world.lua.UnRegisterCmdReceiver("ruvo");
    }

    cl_ItemAsset* Item(const std::string& id) { return world.pools.GetItemOrCharacter(id); }
    std::string Hand() { return components->GetHandItem() ? components->GetHandItem()->GetId() : std::string("-"); }
    // The hero's pocket, ids joined with " ".
    std::string Pocket()
    {
        std::list<std::string> items;
        components->GetInventoryItems(items);
        std::string ids;
        for (const std::string& id : items)
            ids += (ids.empty() ? "" : " ") + id;
        return ids;
    }
    // A left click with the mouse over the item, then the game's clock until nothing plays in
    // the foreground; answers the sequences that played, joined with " ".
    std::string ClickOn(const std::string& id)
    {
        components->SetMouseOverItem(Item(id));
        components->Click();
        std::string played;
        for (int frame = 0; frame < 600; ++frame) {
            const std::deque<cl_SequenceAsset*>* queue = components->GetSequencePlayer()->GetQueue(-1);
            if (!queue || queue->empty())
                break;
            const std::string running = queue->front()->IsTemporary() ? "default" : queue->front()->GetId();
            if (played.size() < running.size() || played.compare(played.size() - running.size(), running.size(), running))
                played += (played.empty() ? "" : " ") + running;
            world.clock.TriggerUpdates(0.1f);
        }
        return played;
    }

    SeqActionKindsGuard kinds;
    PoolsWorld world;
    cl_RecordingReceiver ruvo;    // the application: the cellar's arrival is autosaved
    cl_RecordingReceiver scenes;  // the scene manager: the lantern's glow
    cl_CharacterManager characters;
    std::unique_ptr<cl_GameComponents> components;
};

// Either piece used on the other makes the box.
class DemoItemsCombineTest : public DemoItemsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DemoItemsCombineTest, TheFireMakingsAreCombinedIntoTheTinderboxWhichLightsTheLantern)
{
    const std::string first = GetParam() ? "items_flint" : "items_tinder";
    const std::string second = GetParam() ? "items_tinder" : "items_flint";
    ASSERT_EQ(Pocket(), "items_flint items_tinder");
    EXPECT_EQ(ClickOn(first), "default") << "a carried item's take interaction";
    EXPECT_EQ(Hand(), first);
    EXPECT_EQ(ClickOn(second), "sequences_tinderbox_make");
    EXPECT_EQ(Hand(), "-") << "the fitting hand item is used";
    EXPECT_EQ(Pocket(), "items_tinderbox");
    EXPECT_EQ(world.Lua("_globals.tinderbox_made"), "true");

    EXPECT_EQ(ClickOn("items_tinderbox"), "default");
    EXPECT_EQ(Hand(), "items_tinderbox");
    EXPECT_TRUE(Item("items_lantern")->GetLogic()->InState("unlit"));
    EXPECT_EQ(ClickOn("items_lantern"), "sequences_lantern_tinderbox");
    EXPECT_EQ(Hand(), "-");
    EXPECT_EQ(Pocket(), "") << "the tinderbox is used up";
    EXPECT_EQ(world.Lua("_globals.lantern_lit_with"), "items_tinderbox");
    EXPECT_TRUE(Item("items_lantern")->GetLogic()->InState("lit"));
    EXPECT_TRUE(world.pools.GetAsset("cellar")->GetLogic()->InState("light_found")) << "the cellar hears of the light";
    EXPECT_EQ(world.log.CountType(LOGTYPE_ERROR | LOGTYPE_WARNING), 0) << world.log.All();
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, DemoItemsCombineTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FlintOnTinder" : "TinderOnFlint";
                         });

TEST_F(DemoItemsTest, AHandItemThatDoesNotFitStaysInHandUntilARightClickDropsIt)
{
    const struct {
        const char* hand;
        const char* target;
    } kMisfits[] = {
        {"items_flint", "items_lantern"},
        {"items_flint", "items_flint"},
        {"items_tinder", "items_tinder"},
    };
    for (const auto& misfit : kMisfits) {
        SCOPED_TRACE(std::string(misfit.hand) + " on " + misfit.target);
        components->SetHandItem(nullptr);
        ClickOn(misfit.hand);
        ASSERT_EQ(Hand(), misfit.hand);
        EXPECT_EQ(ClickOn(misfit.target), "") << "nothing is queued for a hand item that does not fit";
        EXPECT_EQ(Hand(), misfit.hand);
        EXPECT_EQ(Pocket(), "items_flint items_tinder");
        components->RightClick();
        EXPECT_EQ(Hand(), "-");
    }
    EXPECT_EQ(world.Lua("_globals.lantern_lit_with"), "nil");
    EXPECT_EQ(world.log.CountType(LOGTYPE_ERROR | LOGTYPE_WARNING), 0) << world.log.All();
}

}  // namespace
