/*
 * Checks how a logic runs its state chart, its triggers, its parameters and its interaction list,
 * and what it writes to the game state. The fixture loads an empty game state, and MakeLogic
 * builds a logic, reads its XML and binds it to that state. Tests then start the logic and send
 * events, and look at the result by three ways: InState for the chart, Lua for script effects,
 * Saved for the stored XML. Chart scripts and the Lua helper work on the same Lua globals, so a
 * value set in a script can be read from the test.
 */
#include <gtest/gtest.h>
#include <memory>
#include "AssetTestSupport.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_GameState.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// The "use" transition compares the event's argument with 'key'. The "poke" transition has no
// target, so the event is accepted without a state being entered, which the trigger test relies
// on.
const char* kDoorChart = R"(<scxml initialstate="closed">
  <state id="closed">
    <transition event="use" cond="eventdata == 'key'" target="open"/>
    <transition event="poke"/>
  </state>
  <state id="open">
    <onentry><script>opened_by = this</script></onentry>
    <transition event="close" target="closed"/>
  </state>
</scxml>)";

// A chart with a history: rooms remember their inner state.
const char* kHouseChart = R"(<scxml initialstate="house">
  <state id="house">
    <initial id="house_init"><transition target="hall"/></initial>
    <history id="H" type="deep"/>
    <state id="hall"><transition event="next" target="kitchen"/></state>
    <state id="kitchen">
      <initial id="kitchen_init"><transition target="stove"/></initial>
      <state id="stove"><transition event="next" target="sink"/></state>
      <state id="sink"/>
    </state>
    <transition event="out" target="garden"/>
  </state>
  <state id="garden"><transition event="back" target="H"/></state>
</scxml>)";

// Returns a copy because the document, and with it the parsed tree, is destroyed at the end of the
// function. Text without a root element gives an element named "none" instead of a null access.
TiXmlElement Element(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return document.RootElement() ? *document.RootElement() : TiXmlElement("none");
}

class AssetLogicTest : public ::testing::Test {
protected:
    // Logic entries can only be created while a game state is loaded; without this step Saved
    // would have no element to print.
    AssetLogicTest()
    {
        TiXmlElement root = Element(R"(<gamestate><logics/></gamestate>)");
        state.LoadGameState(&root);
    }

    // A logic bound to the game state, as the pool manager leaves it.
    std::unique_ptr<cl_AssetLogic> MakeLogic(const char* chart, const std::string& id,
                                             const std::string& logicXml = "<logic/>")
    {
        // A null chart is a valid case: the logic then has parameters and interactions but no
        // states.
        auto logic = std::make_unique<cl_AssetLogic>(chart ? ParseChart(chart) : nullptr, id);
        TiXmlElement element = Element(logicXml);
        logic->FromXml(&element);
        // Binding comes before Start, since a start looks in the game state for a saved
        // configuration.
        logic->NotifyNewGamestate(&state);
        return logic;
    }
    std::string Lua(const std::string& expression)
    {
        // The expression is wrapped in tostring, so that nil, booleans and numbers all come back
        // as text: an unset global reads as "nil", true as "true".
        cl_ArgList results;
        EXPECT_TRUE(lua.ExecuteString("return tostring(" + expression + ")", results)) << expression;
        // Guards the access to the first result when the script failed or returned nothing.
        if (!results.GetCount())
            return "<none>";
        const cl_Argument* result = results.Get(0);
        return result->GetType() == cl_Argument::TYPE_STRING ? result->GetString() : result->ToString();
    }
    // GetLogicState creates a missing entry, so an id that was never saved prints as an element
    // with only its idref.
    std::string Saved(const std::string& id) { return PrintXml(state.GetLogicState(id)); }

    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    cl_GameState state;
    cl_FakePools pools;
    // Declared after pools because it takes their address; members are destroyed in reverse order,
    // so the guard goes first.
    cl_SeamGuard<IGameStatePools> poolsSeam{&pools};
};

TEST_F(AssetLogicTest, EventsRunThroughTheStateChartWithLuaConditions)
{
    auto door = MakeLogic(kDoorChart, "items_door");
    // Before Start no state is active, not even the chart's initial one.
    EXPECT_FALSE(door->InState("closed"));
    door->Start();
    EXPECT_TRUE(door->IsRunning());
    EXPECT_TRUE(door->InState("closed"));

    cl_Argument stick;
    stick.SetString("stick");
    door->Send("use", &stick);
    // The argument 'stick' fails the condition, so the transition is not taken.
    EXPECT_TRUE(door->InState("closed"));

    cl_Argument key;
    key.SetString("key");
    door->Send("USE", &key);  // event names match without regard to case
    EXPECT_TRUE(door->InState("open"));
    // Scripts see "this" = the asset id.
    EXPECT_EQ(Lua("opened_by"), "items_door");
    // The bare asset id evaluates to itself in Lua; an unknown global would have given "nil".
    EXPECT_EQ(Lua("items_door"), "items_door");

    door->Stop();
    EXPECT_FALSE(door->InState("open"));
    door->Send("close", nullptr);  // a stopped logic has no instance to hear it
    EXPECT_EQ(log.Errors(), 0);
}

// Triggers are checked after an event, and run only if states were activated since the last check.
// They run in document order, each seeing what the earlier ones did.
TEST_F(AssetLogicTest, TriggersRunAfterAnEventThatActivatedAState)
{
    auto door = MakeLogic(kDoorChart, "items_door", R"(<logic>
        <trigger name="count" condition="true">fired = (fired or '') .. 'a'</trigger>
        <trigger name="never" condition="1 == 2">fired = (fired or '') .. 'X'</trigger>
        <trigger name="after_a" condition="fired ~= nil">fired = fired .. 'b'</trigger>
        <trigger name="always">fired = fired .. 'c'</trigger>
        <trigger name="empty" condition="true"/>
        <trigger condition="true">fired = 'unnamed triggers are skipped'</trigger>
      </logic>)");
    // Six are written and five kept: the one without a name is dropped, while "empty", which has a
    // name but no script, stays.
    ASSERT_EQ(door->GetTriggers().size(), 5u);
    door->Start();
    EXPECT_EQ(Lua("fired"), "nil");  // Start alone runs no trigger

    // The activations of Start count for the next event, even one that activates nothing.
    door->Send("poke", nullptr);
    // "count" writes 'a', "never" fails its condition, "after_a" finds fired already set and adds
    // 'b', and "always", having no condition, adds 'c'.
    EXPECT_EQ(Lua("fired"), "abc");
    door->Send("poke", nullptr);
    // The first poke used up the activations of Start and the second one activated nothing, so the
    // text does not grow.
    EXPECT_EQ(Lua("fired"), "abc");

    cl_Argument key;
    key.SetString("key");
    door->Send("use", &key);
    // This time "use" entered the state "open", so the same round runs again and appends a second
    // "abc".
    EXPECT_EQ(Lua("fired"), "abcabc");
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(AssetLogicTest, ParametersMapKeysToAssetIds)
{
    auto logic = MakeLogic(nullptr, "scene", R"(<logic>
        <parameter key="door" assetid="items_door"/>
        <parameter key="hero" assetid="characters_hero"/>
        <parameter key="door" assetid="items_gate"/>
        <parameter key="incomplete"/>
        <parameter assetid="items_orphan"/>
      </logic>)");
    // Of two entries with the same key the later one wins.
    EXPECT_EQ(logic->ResolveParameter("door"), "items_gate");
    EXPECT_EQ(logic->ResolveParameter("hero"), "characters_hero");
    EXPECT_EQ(logic->ResolveParameter("incomplete"), "");
    EXPECT_EQ(logic->ResolveParameter("unknown"), "");
    // Only "door" and "hero" count: entries lacking a key or an asset id are dropped, and asking
    // for an unknown key does not add it.
    EXPECT_EQ(logic->GetParameters().size(), 2u);

    // FromXml replaces what was read before.
    TiXmlElement other = Element(R"(<logic><parameter key="x" assetid="y"/></logic>)");
    logic->FromXml(&other);
    EXPECT_EQ(logic->ResolveParameter("door"), "");
    EXPECT_EQ(logic->ResolveParameter("x"), "y");
}

TEST_F(AssetLogicTest, SaveAndRestoreRoundTripKeepsConfigurationAndHistory)
{
    // The path is hall, then kitchen with its initial stove, then sink, then garden. Leaving the
    // house makes the deep history H remember sink, the innermost state, rather than just kitchen.
    auto house = MakeLogic(kHouseChart, "house");
    house->Start();
    house->Send("next", nullptr);
    house->Send("next", nullptr);
    house->Send("out", nullptr);
    EXPECT_TRUE(house->InState("garden"));

    house->SaveStateChartState();
    house->SaveStateChartState();  // saving twice keeps one set
    const std::string saved = Saved("house");
    // The history lists sink alone. Its parent kitchen need not be stored, as entering sink enters
    // kitchen too.
    EXPECT_EQ(saved, R"(<logic idref="house"><state stateid="garden" /><history stateid="H">)"
                     R"(<state stateid="sink" /></history></logic>)");

    // A save game carries the tree to a fresh game state and fresh logics.
    TiXmlElement parent("savegame");
    // ToXml puts a copy below parent, so the saved data outlives the tree that the following load
    // replaces.
    state.ToXml(&parent);
    house.reset();
    state.LoadGameState(parent.FirstChildElement("gamestate"));

    auto restored = MakeLogic(kHouseChart, "house");
    StateChartInterpreter::StateIdList ids;
    StateChartInterpreter::HistoryIdMap history;
    // The saved ids are readable from the game state before the new logic has been started.
    restored->QueryStateChartState(ids, history);
    EXPECT_EQ(Join(ids), "garden");
    EXPECT_EQ(Join(history["H"]), "sink");

    // Start enters the saved garden instead of the chart's initial state, so hall stays inactive.
    restored->Start();
    EXPECT_TRUE(restored->InState("garden"));
    EXPECT_FALSE(restored->InState("hall"));
    restored->Send("back", nullptr);
    // The transition to H leads to the remembered sink; without the restored history it could not
    // know of it.
    EXPECT_TRUE(restored->InState("sink"));
    EXPECT_TRUE(restored->InState("kitchen"));
}

TEST_F(AssetLogicTest, ASecondStartRestartsTheInstance)
{
    auto house = MakeLogic(kHouseChart, "house");
    house->Start();
    house->Send("next", nullptr);
    EXPECT_TRUE(house->InState("kitchen"));
    // Nothing saved: the restart begins at the initial state.
    house->Start();
    EXPECT_TRUE(house->InState("hall"));
    EXPECT_FALSE(house->InState("kitchen"));

    // From hall this leads to kitchen and its initial stove. Once that is saved, the stop and new
    // start return to stove, where the unsaved restart above fell back to hall.
    house->Send("next", nullptr);
    house->SaveStateChartState();
    house->Stop();
    house->Start();
    EXPECT_TRUE(house->InState("stove"));
}

TEST_F(AssetLogicTest, InteractionListEntriesAreUniqueAndConditionsAskTheItemsLogic)
{
    auto door = MakeLogic(nullptr, "items_door");
    auto key = MakeLogic(kDoorChart, "items_key");
    cl_Asset keyAsset("items_key");
    cl_Asset stick("items_stick");
    cl_Asset lamp("items_lamp");

    // An entry is the pair of item and condition. Of the seven calls four leave an entry: two
    // repeat an earlier pair and one has an empty item id.
    door->AddItemToInteractionList("items_key", "open");
    door->AddItemToInteractionList("items_key", "open");
    door->AddItemToInteractionList("items_key", "closed");
    door->AddItemToInteractionList("items_stick", "");
    door->AddItemToInteractionList("items_stick", "");
    door->AddItemToInteractionList("", "");
    door->AddItemToInteractionList("items_lamp", "lit");
    // An empty condition is stored by leaving the attribute out.
    EXPECT_EQ(Saved("items_door"), R"(<logic idref="items_door"><interactionitem item="items_key" condition="open" />)"
                                   R"(<interactionitem item="items_key" condition="closed" />)"
                                   R"(<interactionitem item="items_stick" />)"
                                   R"(<interactionitem item="items_lamp" condition="lit" /></logic>)");

    EXPECT_FALSE(door->CanInteractWith(nullptr));
    // An entry without a condition passes even though this asset has no logic.
    EXPECT_TRUE(door->CanInteractWith(&stick));
    // Conditions need the item's logic in that state; an item without logic never passes.
    EXPECT_FALSE(door->CanInteractWith(&lamp));
    // Entries for "open" and "closed" exist, but the asset has no logic yet that could be in
    // either state.
    EXPECT_FALSE(door->CanInteractWith(&keyAsset));
    // The asset takes over the raw pointer; release ends the ownership of the unique_ptr, which
    // would otherwise delete the logic too.
    keyAsset.SetLogic(key.release());
    // Init is what sets the chart going. Until then no state is active and neither condition could
    // hold.
    keyAsset.Init();
    EXPECT_TRUE(door->CanInteractWith(&keyAsset));  // "closed" holds
    door->RemoveItemFromInteractionList("items_key", "closed");
    // Only the "open" entry is left for the key, while its chart is still in "closed".
    EXPECT_FALSE(door->CanInteractWith(&keyAsset));
    cl_Argument keyArg;
    keyArg.SetString("key");
    keyAsset.GetLogic()->Send("use", &keyArg);
    EXPECT_TRUE(door->CanInteractWith(&keyAsset));  // now "open" holds

    // An empty condition removes only the unconditioned entry.
    door->RemoveItemFromInteractionList("items_key", "");
    EXPECT_TRUE(door->CanInteractWith(&keyAsset));
    door->RemoveItemFromInteractionList("items_stick", "");
    EXPECT_FALSE(door->CanInteractWith(&stick));

    // Saving the chart leaves the interaction list alone.
    keyAsset.GetLogic()->SaveStateChartState();
    door->ClearInteractionList();
    // The key's chart state went to the entry of items_key, so the door's own entry is left with
    // nothing but its idref.
    EXPECT_EQ(Saved("items_door"), R"(<logic idref="items_door" />)");
}

TEST_F(AssetLogicTest, ALogicWithoutChartOnlyKeepsParametersAndInteractions)
{
    auto logic = MakeLogic(nullptr, "plain", R"(<logic><parameter key="a" assetid="b"/>
        <trigger name="t" condition="true">ran = true</trigger></logic>)");
    logic->Start();
    logic->Send("anything", nullptr);
    // Even a direct check runs no trigger when there is no chart, although the trigger's condition
    // is true.
    logic->CheckTrigger();
    logic->SaveStateChartState();
    EXPECT_FALSE(logic->InState("anything"));
    EXPECT_EQ(Lua("ran"), "nil");
    EXPECT_EQ(logic->ResolveParameter("a"), "b");
    EXPECT_EQ(Saved("plain"), R"(<logic idref="plain" />)");
    logic->Stop();
}

TEST_F(AssetLogicTest, WithoutAGameStateNothingIsWrittenOrDereferenced)
{
    // Built without MakeLogic, so the logic is never told of the fixture's game state. Its chart
    // works all the same; what needs stored data does nothing.
    auto logic = std::make_unique<cl_AssetLogic>(ParseChart(kDoorChart), "loose");
    logic->Start();
    EXPECT_TRUE(logic->InState("closed"));
    logic->AddItemToInteractionList("items_key", "");
    logic->RemoveItemFromInteractionList("items_key", "");
    logic->ClearInteractionList();
    logic->SaveStateChartState();
    cl_Asset key("items_key");
    EXPECT_FALSE(logic->CanInteractWith(&key));
    EXPECT_EQ(log.Errors(), 0);
}

// The demo's start room reacts to "scene.Enter" and welcomes the player once.
TEST_F(AssetLogicTest, DemoStartRoomCountsVisits)
{
    // The fake pools only record this call. It is needed for the chapter folder it sets in the
    // game state, from which the charts of the assets loaded below are found.
    state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), nullptr);
    cl_TestPool scenes("scenes");
    // The chapter folder is loaded before the common one, because an id that is already present is
    // kept.
    scenes.LoadAssets(DemoChapterFolder());
    scenes.LoadAssets(DemoCommonFolder());
    cl_Asset* room = scenes.GetAsset("startroom");
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->GetLogic(), nullptr);
    ASSERT_NE(room->GetLogic()->GetInterpreter(), nullptr);

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile((DemoChapterFolder() + "gamestate.xml").c_str()));
    state.LoadGameState(document.RootElement());
    // The scripts of the room's chart work on _globals, so the saved values must be in Lua before
    // the assets start and events arrive.
    lua.GlobalsFromXml(state.GetDataBindingState());
    // The order is binding, init, start: the logics must know the game state before they run.
    scenes.NotifyNewGamestate(&state);
    scenes.InitAssets();
    scenes.StartAssets();

    cl_AssetLogic* logic = room->GetLogic();
    EXPECT_TRUE(logic->InState("outside"));
    logic->Send("scene.Enter", nullptr);
    EXPECT_TRUE(logic->InState("firstvisit"));
    EXPECT_EQ(Lua("_globals.startroom_welcomed"), "true");
    logic->Send("scene.Leave", nullptr);
    logic->Send("scene.Enter", nullptr);
    EXPECT_TRUE(logic->InState("inside"));
    // The second visit is counted as well, but leads to "inside" and not again to "firstvisit".
    EXPECT_EQ(Lua("_globals.startroom_visits"), "2");
    EXPECT_EQ(logic->ResolveParameter("door"), "items_door");
    EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
