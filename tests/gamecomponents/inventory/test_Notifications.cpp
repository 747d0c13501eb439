/*
 * Checks that changes made through the inventory and the party reach both the game state and the
 * registered listeners. A shared fixture connects one tracing listener to both components, and
 * Start loads the state and empties the trace, so a test sees only what its own calls caused. Two
 * tables pair a change with the expected trace and section summary. The remaining tests cover
 * queries, repeated registration, calls made without a game state, and the lines written to the
 * log file.
 */
#include <gtest/gtest.h>
#include <functional>
#include "InventoryTestSupport.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "gamecomponents/inventory/cl_Party.h"
#include "support/OgreLogLines.h"

namespace {

// The inventory part of kHeroAndSageState as InventorySummary gives it. Rows whose change must
// have no effect on the section expect this text.
const char* kUnchanged = "char_hero[items_lamp items_map] char_sage[items_rope]";

// The log and state are declared before the components, so they are constructed first and outlive
// them.
class NotificationTest : public ::testing::Test {
protected:
    // One listener serves both components, so their notifications end up in a single trace in the
    // order they were sent.
    NotificationTest()
    {
        inventory.AddListener(&listener);
        party.AddListener(&listener);
    }
    // Must run before a test changes anything, except where the lack of a state is the point. It
    // is not done in the constructor so that tests can register more listeners first or run
    // without a game.
    void Start()
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(StartGame(state, kHeroAndSageState));
        inventory.SetCurrentCharacter("char_hero");
        // Loading the state and naming the current character can themselves be told to the
        // listener, so the trace is emptied last.
        listener.trace.clear();
    }

    cl_CapturingLogger log;
    cl_GameState state;
    cl_Inventory inventory;
    cl_Party party;
    cl_TraceListener listener;
};

struct st_InventoryCase {
    const char* what;
    // Receives the fixture's inventory, with the state loaded and char_hero current.
    std::function<void(cl_Inventory&)> change;
    // Expected notifications joined by "|"; an empty text means the listener must hear nothing.
    const char* trace;
    const char* after;  // the section, as InventorySummary gives it
    const char* tags;   // icon tags of items_lamp and items_rope, ","-separated
};

// Failures name the case.
void PrintTo(const st_InventoryCase& row, std::ostream* os) { *os << row.what; }

// The last word of an add or remove entry tells whether the character concerned is the current
// one. A clear is told as plain "inventory", whoever is cleared, but only if that character has a
// pocket. One item may be in two pockets: adding the sage's rope to the hero leaves it with both.
// Emptying a pocket keeps its character in the section, as in "char_sage[]".
const st_InventoryCase kInventoryCases[] = {
    {"add to the current character", [](cl_Inventory& i) { i.AddItem("items_key", "char_hero"); },
     "added items_key current", "char_hero[items_lamp items_map items_key] char_sage[items_rope]", ","},
    {"add to another character", [](cl_Inventory& i) { i.AddItem("items_key", "char_sage"); },
     "added items_key other", "char_hero[items_lamp items_map] char_sage[items_rope items_key]", ","},
    {"add to a character with nothing yet", [](cl_Inventory& i) { i.AddItem("items_key", "char_dog"); },
     "added items_key other", "char_hero[items_lamp items_map] char_sage[items_rope] char_dog[items_key]", ","},
    {"add an item the character carries", [](cl_Inventory& i) { i.AddItem("items_map", "char_hero"); }, "",
     kUnchanged, ","},
    {"add an item another character carries", [](cl_Inventory& i) { i.AddItem("items_rope", "char_hero"); },
     "added items_rope current", "char_hero[items_lamp items_map items_rope] char_sage[items_rope]", ","},
    {"remove from the current character", [](cl_Inventory& i) { i.RemoveItem("items_lamp", "char_hero"); },
     "removed items_lamp current", "char_hero[items_map] char_sage[items_rope]", ","},
    {"remove from another character", [](cl_Inventory& i) { i.RemoveItem("items_rope", "char_sage"); },
     "removed items_rope other", "char_hero[items_lamp items_map] char_sage[]", ","},
    {"remove an item the character lacks", [](cl_Inventory& i) { i.RemoveItem("items_rope", "char_hero"); }, "",
     kUnchanged, ","},
    {"remove from a character with nothing", [](cl_Inventory& i) { i.RemoveItem("items_lamp", "char_dog"); }, "",
     kUnchanged, ","},
    {"clear another character", [](cl_Inventory& i) { i.Clear("char_sage"); }, "inventory",
     "char_hero[items_lamp items_map] char_sage[]", ","},
    {"clear the current character", [](cl_Inventory& i) { i.Clear("char_hero"); }, "inventory",
     "char_hero[] char_sage[items_rope]", ","},
    {"clear a character with nothing", [](cl_Inventory& i) { i.Clear("char_dog"); }, "", kUnchanged, ","},
    {"icon tag of an item the current character carries",
     [](cl_Inventory& i) { i.SetItemTag("items_lamp", "lit"); }, "changed items_lamp", kUnchanged, "lit,"},
    {"icon tag of an item another character carries",
     [](cl_Inventory& i) { i.SetItemTag("items_rope", "frayed"); }, "", kUnchanged, ",frayed"},
    {"empty icon tag",
     [](cl_Inventory& i) {
         // Three calls give two entries. The lamp is carried by the current character, so setting
         // and emptying its tag are both told; the rope is the sage's, so its tag is stored
         // silently and remains as ",frayed".
         i.SetItemTag("items_lamp", "lit");
         i.SetItemTag("items_rope", "frayed");
         i.SetItemTag("items_lamp", "");
     },
     "changed items_lamp|changed items_lamp", kUnchanged, ",frayed"},
    {"another current character", [](cl_Inventory& i) { i.SetCurrentCharacter("char_sage"); }, "inventory",
     kUnchanged, ","},
};

// Adds the parameter to the shared fixture, which lets the plain TEST_F cases use the same fixture
// without one.
class InventoryNotificationTest : public NotificationTest,
                                  public ::testing::WithParamInterface<st_InventoryCase> {};

TEST_P(InventoryNotificationTest, ChangesTheSectionAndTellsTheListeners)
{
    const st_InventoryCase& row = GetParam();
    Start();
    row.change(inventory);
    EXPECT_EQ(listener.trace, row.trace);
    EXPECT_EQ(InventorySummary(state.GetInventoryState()), row.after);
    // The comma is there even when both tags are empty, so "lit," and ",lit" tell which of the two
    // items has the tag.
    EXPECT_EQ(inventory.GetItemTag("items_lamp") + "," + inventory.GetItemTag("items_rope"), row.tags);
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

// Turns a description into a test name GoogleTest accepts, for both tables. "clear another
// character" becomes "clear_another_character"; descriptions within a table must stay distinct
// after this.
std::string CaseName(const char* what)
{
    std::string name;
    // std::isalnum is undefined for negative values, hence the cast from a possibly signed char.
    for (const char* c = what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, InventoryNotificationTest, ::testing::ValuesIn(kInventoryCases),
                         [](const ::testing::TestParamInfo<st_InventoryCase>& info) {
                             return CaseName(info.param.what);
                         });

TEST_F(NotificationTest, InventoryQueriesAnswerForTheCurrentOrTheGivenCharacter)
{
    Start();
    EXPECT_TRUE(inventory.Contains("items_lamp"));
    EXPECT_FALSE(inventory.Contains("items_rope"));
    EXPECT_TRUE(inventory.Contains("items_rope", "char_sage"));
    EXPECT_FALSE(inventory.Contains("items_rope", "char_dog"));

    // GetItems appends to the caller's list and does not empty it, so "kept" stays in front. That
    // is why the list is cleared before the next query.
    std::list<std::string> items{"kept"};
    inventory.GetItems(items);
    EXPECT_EQ(Join(items), "kept items_lamp items_map");
    items.clear();
    inventory.GetItems(items, "char_sage");
    EXPECT_EQ(Join(items), "items_rope");

    // Queries without a character follow the current one, so the two answers from the start of the
    // test swap.
    inventory.SetCurrentCharacter("char_sage");
    EXPECT_TRUE(inventory.Contains("items_rope"));
    EXPECT_FALSE(inventory.Contains("items_lamp"));
}

TEST_F(NotificationTest, ListenersAreToldInOrderOnceForEachRegistration)
{
    cl_TraceListener second;
    inventory.AddListener(&second);
    // The fixture has already registered this listener, so it is now registered twice, with the
    // second listener in between.
    inventory.AddListener(&listener);
    Start();
    // Start empties only the fixture's own listener.
    second.trace.clear();
    inventory.AddItem("items_key", "char_hero");
    EXPECT_EQ(listener.trace, "added items_key current|added items_key current");
    EXPECT_EQ(second.trace, "added items_key current");

    // A single removal drops both registrations: the clear that follows leaves this trace empty.
    inventory.RemoveListener(&listener);
    listener.trace.clear();
    inventory.Clear("char_hero");
    EXPECT_EQ(listener.trace, "");
    // This trace was not emptied after the add, so it holds both events.
    EXPECT_EQ(second.trace, "added items_key current|inventory");
}

// One change to the party with its answer, trace and resulting section. The answer is text so that
// calls returning a bool, a tag or nothing fit the same table.
struct st_PartyCase {
    const char* what;
    std::function<std::string(cl_Party&)> change;  // gives the call's answer, "" for none
    const char* answer;
    const char* trace;
    const char* after;  // the section, as PartySummary gives it
};

// Failures name the case.
void PrintTo(const st_PartyCase& row, std::ostream* os) { *os << row.what; }

// Changes of membership name the character, while a change of tag is told only as "party". Calls
// that have no effect, such as joining twice or removing a non-member, are not told. The summary
// puts a tag in brackets after the member.
const st_PartyCase kPartyCases[] = {
    {"a character joins",
     [](cl_Party& p) {
         p.AddCharacter("char_dog");
         return std::string();
     },
     "", "joined char_dog", "char_hero(lead) char_sage char_dog"},
    {"a member joins again",
     [](cl_Party& p) {
         p.AddCharacter("char_sage");
         return std::string();
     },
     "", "", "char_hero(lead) char_sage"},
    {"a member leaves", [](cl_Party& p) { return std::string(p.RemoveCharacter("char_sage") ? "true" : "false"); },
     "true", "left char_sage", "char_hero(lead)"},
    {"a non-member leaves", [](cl_Party& p) { return std::string(p.RemoveCharacter("char_dog") ? "true" : "false"); },
     "false", "", "char_hero(lead) char_sage"},
    {"a member gets a tag",
     [](cl_Party& p) {
         p.SetPartyTag("char_sage", "wounded");
         return p.GetMemberTag("char_sage");
     },
     "wounded", "party", "char_hero(lead) char_sage(wounded)"},
    {"an empty tag removes the attribute",
     [](cl_Party& p) {
         // The member stays in the party; only the "(lead)" disappears from the summary.
         p.SetPartyTag("char_hero", "");
         return p.GetMemberTag("char_hero");
     },
     "", "party", "char_hero char_sage"},
    {"a non-member gets a tag",
     [](cl_Party& p) {
         // Tagging someone outside the party neither adds a member nor stores the tag, so reading
         // it back gives an empty text.
         p.SetPartyTag("char_dog", "lost");
         return p.GetMemberTag("char_dog");
     },
     "", "", "char_hero(lead) char_sage"},
};

class PartyNotificationTest : public NotificationTest, public ::testing::WithParamInterface<st_PartyCase> {};

TEST_P(PartyNotificationTest, ChangesTheSectionAndTellsTheListeners)
{
    const st_PartyCase& row = GetParam();
    Start();
    // The change runs inside this expectation, so it has to come before the checks of trace and
    // section.
    EXPECT_EQ(row.change(party), row.answer);
    EXPECT_EQ(listener.trace, row.trace);
    EXPECT_EQ(PartySummary(state.GetPartyState()), row.after);
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

INSTANTIATE_TEST_SUITE_P(Table, PartyNotificationTest, ::testing::ValuesIn(kPartyCases),
                         [](const ::testing::TestParamInfo<st_PartyCase>& info) { return CaseName(info.param.what); });

TEST_F(NotificationTest, PartyQueriesReadTheSection)
{
    Start();
    EXPECT_TRUE(party.IsMember("char_sage"));
    EXPECT_FALSE(party.IsMember("char_dog"));
    EXPECT_EQ(party.GetMemberTag("char_hero"), "lead");
    // A member without a tag answers with an empty text, just as a non-member does, so the tag
    // cannot be used to test membership.
    EXPECT_EQ(party.GetMemberTag("char_sage"), "");
    std::list<std::string> members{"kept"};
    party.GetMembers(members);
    EXPECT_EQ(Join(members), "kept char_hero char_sage");
}

// Before the first game state and after it was dropped, nothing answers and nothing changes.
TEST_F(NotificationTest, WithoutAGameStateNothingAnswersAndNothingIsTold)
{
    // The first pass runs before any state was loaded, the second after one was loaded and dropped
    // again. Both must behave alike.
    for (const bool unloaded : {false, true}) {
        SCOPED_TRACE(unloaded ? "after the state was dropped" : "before any state");
        if (unloaded) {
            Start();
            // Start emptied the trace just before, so the check for an empty trace below also
            // covers the unloading itself.
            state.UnloadGameState();
        }
        inventory.SetCurrentCharacter("char_hero");
        inventory.AddItem("items_key", "char_hero");
        inventory.RemoveItem("items_lamp", "char_hero");
        inventory.Clear("char_hero");
        inventory.SetItemTag("items_lamp", "lit");
        party.AddCharacter("char_dog");
        party.SetPartyTag("char_hero", "x");
        EXPECT_FALSE(party.RemoveCharacter("char_hero"));
        EXPECT_EQ(listener.trace, "");

        EXPECT_FALSE(inventory.Contains("items_lamp"));
        EXPECT_FALSE(inventory.Contains("items_lamp", "char_hero"));
        // The three queries append to one list, so a single check for emptiness covers them all.
        std::list<std::string> ids;
        inventory.GetItems(ids);
        inventory.GetItems(ids, "char_hero");
        party.GetMembers(ids);
        EXPECT_TRUE(ids.empty());
        EXPECT_FALSE(party.IsMember("char_hero"));
        EXPECT_EQ(party.GetMemberTag("char_hero"), "");
        // The icon tags live in memory, game or no game.
        EXPECT_EQ(inventory.GetItemTag("items_lamp"), "lit");
        // Takes the tag away again, so that the second pass has to see the tag it sets itself and
        // not one left from the first.
        inventory.SetItemTag("items_lamp", "");
    }
}

// Each change of a pocket is written to the log file; what changes nothing is not.
TEST_F(NotificationTest, PocketChangesGoIntoTheLogFile)
{
    Start();
    // Created after Start, so that the lines written while the game was set up are not among those
    // taken.
    cl_OgreLogLines file;
    inventory.AddItem("items_key", "char_sage");
    // The key is already in this pocket, so the repeated add writes no line. The repeated removal
    // below is silent for the same reason: four calls, two lines.
    inventory.AddItem("items_key", "char_sage");
    inventory.RemoveItem("items_lamp", "char_hero");
    inventory.RemoveItem("items_lamp", "char_hero");
    EXPECT_EQ(file.Take(), "Inventory of 'char_sage': 'items_key' added|Inventory of 'char_hero': 'items_lamp' removed");
}

}  // namespace
