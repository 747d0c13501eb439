/*
 * Takes inventory, icon tags, party and quest log through saving and loading, and checks what each
 * holds afterwards. The fixture ties all the components to one game state; tests change them, call
 * SaveAndReload, and compare both the saved text and the summaries of the loaded sections. Further
 * tests follow the components through a chapter change, through sections with missing or foreign
 * parts, and through icon tags that could not be saved as XML.
 */
#include <gtest/gtest.h>
#include "InventoryTestSupport.h"
#include "assets/AssetTestSupport.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "gamecomponents/inventory/cl_Party.h"
#include "gamecomponents/inventory/cl_QuestSystem.h"

namespace {

// The components in the order the hub makes them, which is the order the game state tells them in.
class SavedStateTest : public ::testing::Test {
protected:
    SavedStateTest()
    {
        // The pools are installed before a test can load a state, and they are removed in the
        // destructor's body, while the components still exist.
        cl_Seam<IGameStatePools>::Install(&pools);
        inventory.AddListener(&listener);
        party.AddListener(&listener);
    }
    ~SavedStateTest() override { cl_Seam<IGameStatePools>::Uninstall(&pools); }

    // Can be called repeatedly in a test to replace the running game with another state. The trace
    // is emptied at the end, so notifications from loading do not count.
    void Start(const char* xml = kHeroAndSageState)
    {
        ASSERT_TRUE(StartGame(state, xml));
        inventory.SetCurrentCharacter("char_hero");
        listener.trace.clear();
    }
    // Gives "id=tag" pairs separated by spaces. An item without a tag ends at its equals sign, as
    // in "items_lamp=lit items_map=".
    std::string Tags(std::initializer_list<const char*> ids)
    {
        std::string text;
        for (const char* id : ids)
            text += std::string(text.empty() ? "" : " ") + id + "=" + inventory.GetItemTag(id);
        return text;
    }

    cl_CapturingLogger log;
    cl_FakePools pools;
    cl_GameState state;
    cl_Inventory inventory;
    cl_Party party;
    cl_QuestSystem quests;
    cl_TraceListener listener;
};

TEST_F(SavedStateTest, InventoryAndIconTagsComeBackFromASavedGame)
{
    Start();
    inventory.AddItem("items_key", "char_sage");
    inventory.SetItemTag("items_rope", "frayed");
    inventory.SetItemTag("items_lamp", "lit");
    inventory.SetItemTag("items_ghost", "pale");  // nobody carries it: kept all the same
    inventory.SetItemTag("items_map", "torn");
    // Emptying a tag removes it, so items_map must not appear in the saved list.
    inventory.SetItemTag("items_map", "");
    listener.trace.clear();

    // Returns the saved game as text; an empty text means that saving or reloading failed.
    const std::string saved = SaveAndReload(state);
    ASSERT_NE(saved, "");
    // The tags were set in the order rope, lamp, ghost but are saved sorted by id, which makes the
    // text predictable.
    EXPECT_NE(saved.find("<icontags><items_ghost>pale</items_ghost><items_lamp>lit</items_lamp>"
                         "<items_rope>frayed</items_rope></icontags>"),
              std::string::npos)
        << saved;
    // Saving and reloading together tell each component's listeners once, the inventory's before
    // the party's.
    EXPECT_EQ(listener.trace, "inventory|party");

    // A game without icon tags has none; the saved one brings them back, with the items.
    Start("<gamestate/>");
    // The tags live in the inventory object, so loading a game without any must empty them, or
    // they would leak from one game into the next.
    EXPECT_EQ(Tags({"items_lamp", "items_rope", "items_ghost"}), "items_lamp= items_rope= items_ghost=");
    EXPECT_EQ(InventorySummary(state.GetInventoryState()), "");
    Start(saved.c_str());
    EXPECT_EQ(Tags({"items_lamp", "items_rope", "items_ghost", "items_map"}),
              "items_lamp=lit items_rope=frayed items_ghost=pale items_map=");
    EXPECT_EQ(InventorySummary(state.GetInventoryState()),
              "char_hero[items_lamp items_map] char_sage[items_rope items_key]");
    EXPECT_TRUE(inventory.Contains("items_lamp"));
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

TEST_F(SavedStateTest, EachSaveRewritesTheOneIconTagList)
{
    Start();
    inventory.SetItemTag("items_lamp", "lit");
    // The first save leaves a list with the lamp's tag. The second must replace it: the lamp is
    // gone and only the rope remains.
    SaveAndReload(state);
    inventory.SetItemTag("items_lamp", "");
    inventory.SetItemTag("items_rope", "frayed");
    const std::string saved = SaveAndReload(state);
    EXPECT_NE(saved.find("<icontags><items_rope>frayed</items_rope></icontags>"), std::string::npos) << saved;
    // Searches on from the end of the first list for another opening tag, which would mean that
    // the second save had added a list of its own.
    EXPECT_EQ(saved.find("<icontags", saved.find("</icontags>")), std::string::npos) << saved;
    EXPECT_EQ(Tags({"items_lamp", "items_rope"}), "items_lamp= items_rope=frayed");
}

TEST_F(SavedStateTest, PartyComesBackFromASavedGame)
{
    Start();
    party.AddCharacter("char_dog");
    party.SetPartyTag("char_dog", "muddy");
    party.SetPartyTag("char_hero", "");
    ASSERT_NE(SaveAndReload(state), "");
    EXPECT_EQ(PartySummary(state.GetPartyState()), "char_hero char_sage char_dog(muddy)");
    EXPECT_EQ(party.GetMemberTag("char_dog"), "muddy");
    // The party works on the loaded tree.
    EXPECT_TRUE(party.RemoveCharacter("char_sage"));
    EXPECT_EQ(PartySummary(state.GetPartyState()), "char_hero char_dog(muddy)");
}

TEST_F(SavedStateTest, QuestLogComesBackFromASavedGame)
{
    Start();
    EXPECT_TRUE(quests.IsEmpty());
    // No call creates a quest explicitly: the first slot text, title or text for an unknown id
    // does so.
    quests.SetQuestSlotText("q_well", "1", "t_find", false);
    quests.SetQuestTitle("q_well", "t_well");
    quests.SetQuestSlotText("q_well", "2", "t_climb", false);
    // Updates in place, so slot 1 stays ahead of slot 2 and only its text and flag change.
    quests.SetQuestSlotText("q_well", "1", "t_found", true);  // the same slot, updated
    quests.AddQuestText("q_well", "t_dark");
    quests.AddQuestText("q_well", "t_deep");
    quests.AddQuestText("q_well", "t_dark");  // there already
    quests.AddQuestText("q_bell", "t_ring");
    quests.SetQuestTitle("q_gone", "t_gone");
    quests.DeleteQuest("q_gone");
    // Deleting a quest that was never there is allowed and changes nothing.
    quests.DeleteQuest("q_never");
    EXPECT_FALSE(quests.IsEmpty());
    // Each quest reads as id, title in quotes, slots in braces and texts in angle brackets. q_bell
    // got only a text, so its title shows as "-" and it has no slots part.
    const char* expected = "q_well't_well'{1=t_found:true 2=t_climb:false}<t_dark t_deep>; q_bell'-'<t_ring>";
    EXPECT_EQ(QuestSummary(state.GetQuestlogState()), expected);

    ASSERT_NE(SaveAndReload(state), "");
    EXPECT_EQ(QuestSummary(state.GetQuestlogState()), expected);
    // The log works on the loaded tree.
    quests.SetQuestSlotText("q_bell", "a", "t_rung", true);
    quests.DeleteQuest("q_well");
    EXPECT_EQ(QuestSummary(state.GetQuestlogState()), "q_bell'-'{a=t_rung:true}<t_ring>");
}

TEST_F(SavedStateTest, ANewChapterEmptiesInventoryAndPartyUntilTheNewStateWhileIconTagsStay)
{
    Start();
    inventory.SetItemTag("items_lamp", "lit");
    quests.SetQuestTitle("q_well", "t_well");
    listener.trace.clear();

    // From here until the next state is loaded, inventory and party answer as if empty, and both
    // tell their listeners so.
    state.LoadChapter("common/", "chapter2/", nullptr);
    EXPECT_EQ(listener.trace, "inventory|party");
    EXPECT_FALSE(inventory.Contains("items_lamp"));
    std::list<std::string> ids;
    inventory.GetItems(ids);
    party.GetMembers(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(party.IsMember("char_hero"));
    EXPECT_EQ(inventory.GetItemTag("items_lamp"), "lit");
    // Changes wait for the new state; the quest log keeps its section.
    inventory.AddItem("items_key", "char_hero");
    party.AddCharacter("char_dog");
    quests.AddQuestText("q_well", "t_dark");
    // The two changes just made were dropped without a notification, so the trace still holds only
    // what the chapter change caused.
    EXPECT_EQ(listener.trace, "inventory|party");
    // The old section is still in the game state, unchanged; only the inventory has stopped
    // working on it.
    EXPECT_EQ(InventorySummary(state.GetInventoryState()), "char_hero[items_lamp items_map] char_sage[items_rope]");
    EXPECT_EQ(QuestSummary(state.GetQuestlogState()), "q_well't_well'<t_dark>");

    // The chapter's state brings its own inventory, party and icon tags.
    Start(R"(<gamestate><inventory><character characterid="char_hero"><item itemid="items_key"/></character>
      <icontags><items_key>rusty</items_key><items_bare/></icontags></inventory>
      <party><member characterid="char_dog"/></party></gamestate>)");
    EXPECT_TRUE(inventory.Contains("items_key"));
    // The new state replaces the whole tag list: the lamp's tag is gone, and an element without
    // text counts as no tag.
    EXPECT_EQ(Tags({"items_lamp", "items_key", "items_bare"}), "items_lamp= items_key=rusty items_bare=");
    EXPECT_TRUE(party.IsMember("char_dog"));
}

// Sections written by hand or by an older game: whatever does not fit is passed over.
TEST_F(SavedStateTest, MalformedSectionsAreReadAroundAndStillWork)
{
    Start(R"(<gamestate>
  <inventory>
    stray text
    <character><item itemid="items_orphan"/></character>
    <character characterid="char_hero"><item/><junk itemid="items_junk"/><item itemid="items_lamp"/>text</character>
    <icontags><items_lamp>lit</items_lamp><items_nested><b>bold</b></items_nested></icontags>
    <other characterid="char_hero"/>
  </inventory>
  <party><member/><guest characterid="char_dog"/><member characterid="char_hero" tag=""/></party>
  <questlog><quest><slots/></quest>
    <quest id="q_well"><slots><slot/><slot id="1" textref="t_old"/></slots><slots/><texts><text/>
      <text textref="t_dark"/></texts></quest></questlog>
</gamestate>)");
    // GetItems fills a list passed to it, so the lambda wraps the call into a value that Join can
    // take.
    EXPECT_EQ(Join([this] {
                  std::list<std::string> items;
                  inventory.GetItems(items);
                  return items;
              }()),
              "items_lamp");
    EXPECT_FALSE(inventory.Contains("items_junk"));
    // The nested entry holds an element where text is expected, so it yields no tag.
    EXPECT_EQ(Tags({"items_lamp", "items_nested"}), "items_lamp=lit items_nested=");
    std::list<std::string> members;
    party.GetMembers(members);
    EXPECT_EQ(Join(members), "char_hero");
    EXPECT_FALSE(party.IsMember("char_dog"));
    // The member element without an id must not turn into a member with an empty id.
    EXPECT_FALSE(party.IsMember(""));

    inventory.AddItem("items_key", "char_hero");
    inventory.RemoveItem("items_lamp", "char_hero");
    inventory.Clear("char_hero");
    EXPECT_EQ(listener.trace, "added items_key current|removed items_lamp current|inventory");
    EXPECT_FALSE(party.RemoveCharacter("char_dog"));
    party.SetPartyTag("char_hero", "lead");
    EXPECT_EQ(party.GetMemberTag("char_hero"), "lead");
    // Slot 1 exists and is updated in place, past the slot without an id. t_dark is there already
    // and is not added twice, while t_deep goes to the end.
    quests.SetQuestSlotText("q_well", "1", "t_new", true);
    quests.AddQuestText("q_well", "t_dark");
    quests.AddQuestText("q_well", "t_deep");
    // Unfit entries are skipped but not removed: the quest without an id, the bare slot and the
    // bare text still show as "-". The second, empty slots element stays too, as the extra "{}".
    EXPECT_EQ(QuestSummary(state.GetQuestlogState()), "-'-'{}; q_well'-'{-=-:- 1=t_new:true}{}<- t_dark t_deep>");

    ASSERT_NE(SaveAndReload(state), "");
    EXPECT_EQ(inventory.GetItemTag("items_lamp"), "lit");
}

// An icon tag is saved under the item id as an element name: an id that cannot be one would make
// the saved game unreadable, so its tag is refused.
TEST_F(SavedStateTest, AnIconTagForAnIdThatCannotNameAnElementIsRefused)
{
    Start();
    inventory.SetItemTag("items_lamp", "lit");
    // XML names can neither contain a space nor begin with a digit, so this id and the next are
    // both refused, each with its own error.
    inventory.SetItemTag("old lamp", "dim");
    inventory.SetItemTag("1lamp", "dim");
    EXPECT_EQ(log.Count("cannot name an element"), 2) << log.All();
    EXPECT_EQ(Tags({"old lamp", "1lamp"}), "old lamp= 1lamp=");

    // The valid tag was set next to the refused ones, and the save still reads back with it.
    const std::string saved = SaveAndReload(state);
    ASSERT_NE(saved, "") << log.All();
    EXPECT_EQ(inventory.GetItemTag("items_lamp"), "lit");
}

}  // namespace
