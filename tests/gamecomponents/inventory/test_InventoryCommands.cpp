/*
 * Sends script commands to a live inventory and compares the resulting inventory section, icon tag
 * and log with a table. InventoryCommandWorld loads a small chapter and game state, then passes
 * each command to ExecuteCmd directly. The table test builds a new world for each row, so rows
 * cannot affect one another. Two further tests cover the case with no current character and the
 * route through Lua, which works by the receiver's id and ends when the inventory is destroyed.
 */
#include <gtest/gtest.h>
#include <vector>
#include "InventoryTestSupport.h"
#include "support/ArgumentMakers.h"
#include "common/Command.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "pools/PoolsTestSupport.h"

namespace {

// Parameters name the characters that get or give items: items_key and items_rope belong to the
// sage, the cat to the sage, the dog to the hero.
const char* kItems = R"(<assetpool>
  <asset id="items_key"><logic><parameter key="owner" assetid="char_sage"/></logic></asset>
  <asset id="items_rope"><logic><parameter key="owner" assetid="char_sage"/></logic></asset>
  <asset id="items_lamp"/>
  <asset id="items_rock"/>
</assetpool>)";

// The hero owns the dog and the sage owns the cat, so a command that goes through a character's
// "owner" parameter can end at a different character than the current one.
const char* kCharacters = R"(<assetpool>
  <asset id="char_hero"/>
  <asset id="char_sage"/>
  <asset id="char_cat"><logic><parameter key="owner" assetid="char_sage"/></logic></asset>
  <asset id="char_dog"><logic><parameter key="owner" assetid="char_hero"/></logic></asset>
</assetpool>)";

// The key starts in nobody's pocket, so adding it to either character shows up in the summary. The
// hero carries the dog, which is a character id held as an inventory entry.
const char* kState = R"(<gamestate>
  <items><item idref="items_key"/><item idref="items_rope"/><item idref="items_lamp"/><item idref="items_rock"/></items>
  <inventory>
    <character characterid="char_hero"><item itemid="items_lamp"/><item itemid="char_dog"/></character>
    <character characterid="char_sage"><item itemid="items_rope"/></character>
  </inventory>
</gamestate>)";

// The summary of kState before any command runs. It must be edited together with kState, because
// rows that expect no effect compare against it.
const char* kUnchanged = "char_hero[items_lamp char_dog] char_sage[items_rope]";

// Owns the game and the inventory for one test. The inventory sits behind a pointer so that a test
// can destroy it while the game goes on.
class InventoryCommandWorld {
public:
    InventoryCommandWorld()
    {
        // Made before the game starts, as the hub makes it.
        inventory = std::make_unique<cl_Inventory>();
        // Both asset files are written before the chapter is loaded, and the state, whose ids
        // refer to those assets, is started last.
        world.WriteChapter("items.xml", kItems);
        world.WriteChapter("characters.xml", kCharacters);
        world.LoadChapter();
        world.StartGame(kState);
        // The one-argument forms of the commands act on this character, so in the table they
        // change the hero's pocket.
        inventory->SetCurrentCharacter("char_hero");
    }
    // Builds a command from the id and arguments and returns what ExecuteCmd answers, which tells
    // whether the id was handled and not whether anything changed.
    bool Run(const char* id, const std::vector<cl_Argument>& args)
    {
        cl_Command command(id);
        // Each GetInArg(-1) yields a fresh slot at the end, so the arguments keep their order.
        // Three of them give the "3 given" that one row expects in the log.
        for (const cl_Argument& a : args)
            *command.GetInArg(-1) = a;
        return inventory->ExecuteCmd(&command);
    }
    std::string Summary() { return InventorySummary(world.state.GetInventoryState()); }

    // Declared before the inventory, so the inventory is destroyed first, while the game it works
    // on still exists.
    PoolsWorld world;
    std::unique_ptr<cl_Inventory> inventory;
};

struct st_CommandCase {
    const char* what;
    const char* id;
    std::vector<cl_Argument> args;
    // The expected answer of ExecuteCmd. Commands with wrong or missing arguments still give true;
    // false is for an id the inventory does not know.
    bool result;
    const char* after;  // the section, as InventorySummary gives it
    const char* tag;    // icon tag of items_lamp
    const char* error;  // an error that must be logged; null: none may be
};

// Failures name the case.
void PrintTo(const st_CommandCase& row, std::ostream* os) { *os << row.what; }

// With "owner" as second argument, the item's own parameter picks the receiver: items_key names
// char_sage, so the key lands behind the rope in "char_sage[items_rope items_key]". AddItem
// follows parameters of items and characters, but RemoveItem only those of items, so char_dog is
// refused although its owner, the hero, carries it. ClearInventory does not look up a parameter:
// "owner" is taken as a character id that has no pocket, which changes nothing and logs no error.
// Ids are case-sensitive, as "additem" shows.
const st_CommandCase kCommandCases[] = {
    {"AddItem to the current character", "AddItem", {S("items_key")}, true,
     "char_hero[items_lamp char_dog items_key] char_sage[items_rope]", "", nullptr},
    {"AddItem to the character an item's parameter names", "AddItem", {S("items_key"), S("owner")}, true,
     "char_hero[items_lamp char_dog] char_sage[items_rope items_key]", "", nullptr},
    {"AddItem to the character a character's parameter names", "AddItem", {S("char_cat"), S("owner")}, true,
     "char_hero[items_lamp char_dog] char_sage[items_rope char_cat]", "", nullptr},
    {"AddItem through an asset without logic", "AddItem", {S("items_rock"), S("owner")}, true, kUnchanged, "",
     "'items_rock' has no logic"},
    {"AddItem through an unknown asset", "AddItem", {S("items_none"), S("owner")}, true, kUnchanged, "",
     "no item or character 'items_none'"},
    {"AddItem with a key the logic lacks", "AddItem", {S("items_key"), S("thief")}, true, kUnchanged, "",
     "no parameter 'thief'"},
    {"AddItem without arguments", "AddItem", {}, true, kUnchanged, "", "1 or 2 arguments, 0 given"},
    {"AddItem with three arguments", "AddItem", {S("items_key"), S("owner"), S("owner")}, true, kUnchanged, "",
     "1 or 2 arguments, 3 given"},
    {"AddItem of a number", "AddItem", {I(5)}, true, kUnchanged, "", "needs an item id"},
    {"ClearInventory of the current character", "ClearInventory", {}, true, "char_hero[] char_sage[items_rope]", "",
     nullptr},
    {"ClearInventory of the given character", "ClearInventory", {S("char_sage")}, true,
     "char_hero[items_lamp char_dog] char_sage[]", "", nullptr},
    {"ClearInventory takes the id as it is", "ClearInventory", {S("owner")}, true, kUnchanged, "", nullptr},
    {"ClearInventory with two arguments", "ClearInventory", {S("char_sage"), S("char_hero")}, true, kUnchanged, "",
     "0 or 1 arguments, 2 given"},
    {"RemoveItem from the current character", "RemoveItem", {S("items_lamp")}, true,
     "char_hero[char_dog] char_sage[items_rope]", "", nullptr},
    {"RemoveItem from the character an item's parameter names", "RemoveItem", {S("items_rope"), S("owner")}, true,
     "char_hero[items_lamp char_dog] char_sage[]", "", nullptr},
    {"RemoveItem looks among the items only", "RemoveItem", {S("char_dog"), S("owner")}, true, kUnchanged, "",
     "no item 'char_dog'"},
    {"RemoveItem through an item without logic", "RemoveItem", {S("items_rock"), S("owner")}, true, kUnchanged, "",
     "'items_rock' has no logic"},
    {"RemoveItem without arguments", "RemoveItem", {}, true, kUnchanged, "", "1 or 2 arguments, 0 given"},
    {"SetItemIconTag", "SetItemIconTag", {S("items_lamp"), S("lit")}, true, kUnchanged, "lit", nullptr},
    {"SetItemIconTag without a tag", "SetItemIconTag", {S("items_lamp")}, true, kUnchanged, "", "needs 2 arguments"},
    {"other command ids are not handled", "additem", {S("items_key")}, false, kUnchanged, "", nullptr},
};

class InventoryCommandTest : public ::testing::TestWithParam<st_CommandCase> {};

TEST_P(InventoryCommandTest, RunsAsTabled)
{
    const st_CommandCase& row = GetParam();
    InventoryCommandWorld world;
    // Stops the row if the world did not start as expected, since the later comparisons would then
    // say nothing about the command.
    ASSERT_EQ(world.Summary(), kUnchanged);
    // The log is checked as a whole below, so an error from set-up would be mistaken for one from
    // the command.
    ASSERT_EQ(world.world.log.Errors(), 0) << world.world.log.All();

    EXPECT_EQ(world.Run(row.id, row.args), row.result);
    EXPECT_EQ(world.Summary(), row.after);
    EXPECT_EQ(world.inventory->GetItemTag("items_lamp"), row.tag);
    // A row with an error text wants that text logged exactly once; a row without one wants no
    // errors at all.
    if (row.error)
        EXPECT_EQ(world.world.log.Count(row.error), 1) << world.world.log.All();
    else
        EXPECT_EQ(world.world.log.Errors(), 0) << world.world.log.All();
}

INSTANTIATE_TEST_SUITE_P(Table, InventoryCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<st_CommandCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. "AddItem of a number" becomes
                             // "AddItem_of_a_number", so two descriptions must not differ in
                             // punctuation alone.
                             std::string name;
                             // The cast is needed because std::isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Before the hub names a character, the one-argument forms have nobody to act for.
TEST(InventoryReceiver, WithoutACurrentCharacterTheOneArgumentFormsDoNothing)
{
    InventoryCommandWorld world;
    world.inventory->SetCurrentCharacter("");
    EXPECT_TRUE(world.Run("AddItem", {S("items_key")}));
    EXPECT_TRUE(world.Run("RemoveItem", {S("items_lamp")}));
    EXPECT_TRUE(world.Run("ClearInventory", {}));
    EXPECT_EQ(world.Summary(), kUnchanged);
    // Three commands ran but the message is expected twice, so one of the forms does nothing
    // without reporting it. All three still count as handled.
    EXPECT_EQ(world.world.log.Count("there is no current character"), 2) << world.world.log.All();
}

// Scripts reach the inventory as "inventory" while it exists.
TEST(InventoryReceiver, ScriptsReachItUnderItsIdWhileItExists)
{
    InventoryCommandWorld world;
    // The same change as the table's second row, this time sent from Lua by receiver id.
    world.world.lua.ExecuteString("sendcmd('inventory', 'AddItem', 'items_key', 'owner')");
    EXPECT_EQ(world.Summary(), "char_hero[items_lamp char_dog] char_sage[items_rope items_key]");

    // Destroying the inventory must also end its reachability under the id. The section itself
    // stays, because it belongs to the game state.
    world.inventory.reset();
    world.world.lua.ExecuteString("sendcmd('inventory', 'ClearInventory', 'char_sage')");
    // Had the second command still been delivered, char_sage would show an empty pocket here.
    EXPECT_EQ(world.Summary(), "char_hero[items_lamp char_dog] char_sage[items_rope items_key]");
}

}  // namespace
