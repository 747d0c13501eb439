// Reads arbitrary bytes as a game state (a new game's gamestate.xml or the tree
// of a save game), installs it, reads and writes its sections, and restores an
// asset logic's saved configuration from it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <list>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "assets/IGameStatePools.h"
#include "assets/cl_Asset.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_GameState.h"
#include "common/ScriptSystem.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "gamecomponents/inventory/cl_Party.h"
#include "gamecomponents/inventory/cl_QuestSystem.h"
#include "statechart/cl_SCXMLImporter.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// One engine serves the whole process: script system, state charts, game state and the inventory,
// party and quests that work on its sections. Each run loads the input into that state, drives a
// small chart through an asset logic, edits the sections, writes the tree out and unloads it
// before the next input comes.
class EchoPools : public IGameStatePools {
public:
    void LoadChapter(const std::string&, const std::string&, IDataLoadListener*) override {}
    std::string GetTextById(const std::string& textId) override { return textId; }
};

// S starts in A, "next" leads to B, and "out" leaves S for X from either. "back" goes through the
// deep history H, so a chart that left from B returns to B instead of starting again at A.
const char* kChart = R"(<scxml initialstate="S">
  <state id="S">
    <initial id="Si"><transition target="A"/></initial>
    <history id="H" type="deep"/>
    <state id="A"><transition event="next" target="B"/></state>
    <state id="B"/>
    <transition event="out" target="X"/>
  </state>
  <state id="X"><transition event="back" target="H"/></state>
</scxml>)";

// Parsed anew at each call, because the caller receives sole ownership of the template and hands
// it on to its logic.
std::unique_ptr<StateChartTemplate> MakeChart()
{
    TiXmlDocument document;
    ParseXml(document, kChart, "fuzz chart");
    return cl_SCXMLImporter::ParseStateChart(document.RootElement(), "fuzz");
}

// Members are destroyed in reverse order, so the quests, party and inventory go before the state,
// and the script system goes last. The pools are installed once all members exist and uninstalled
// before the first of them goes.
struct Engine {
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    EchoPools pools;
    cl_GameState state;
    // They take hold of their sections whenever a game state arrives.
    cl_Inventory inventory;
    cl_Party party;
    cl_QuestSystem quests;
    Engine() { cl_Seam<IGameStatePools>::Install(&pools); }
    ~Engine() { cl_Seam<IGameStatePools>::Uninstall(&pools); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto engine = std::make_unique<Engine>();  // one per process, freed at exit
    cl_GameState& state = engine->state;

    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    ParseXml(document, text, "fuzz");
    // The parse result is not checked: input without a root element passes null here, and the
    // calls below then run on whatever state that leaves.
    state.LoadGameState(document.RootElement());

    const std::string character = state.GetCurrentCharacterId();
    state.GetCurrentSceneId();
    state.GetCurrentBackdropName();
    state.GetCurrentSection();
    state.GetCurrentHint();
    state.GetSceneState(state.GetCurrentSceneId());
    state.GetItemState("items_fuzz");
    state.GetTopicState("topics_fuzz");
    state.GetQuestlogState();
    state.SetCurrentSection("chapter_fuzz");
    state.SetCurrentHint("texts_fuzz", "characters_fuzz");

    {
        cl_AssetLogic logic(MakeChart(), "door");
        // Comes before Start, so the logic already has the input's state when its chart starts.
        logic.NotifyNewGamestate(&state);
        logic.Start();
        // Only X answers "back" and only A answers "next". A chart in A ignores the first and
        // moves to B; one restored in X returns into S first.
        logic.Send("back", nullptr);
        logic.Send("next", nullptr);
        cl_Asset key("items_key");
        logic.CanInteractWith(&key);
        logic.AddItemToInteractionList("items_key", "A");
        logic.SaveStateChartState();
    }

    // What the inventory bar, the party portraits and the quest commands do with the sections.
    cl_Inventory& inventory = engine->inventory;
    inventory.SetCurrentCharacter(character);
    std::list<std::string> ids;
    inventory.GetItems(ids);
    // The loop walks its own list of ids, so changing tags in the inventory cannot disturb it.
    for (const std::string& id : ids) {
        inventory.GetItemTag(id);
        inventory.SetItemTag(id, "worn");
    }
    inventory.AddItem("items_fuzz", character);
    inventory.Contains("items_fuzz");
    // The ids were listed before the add above, so this removes an item the input brought, or
    // tries a fixed id when there was none.
    inventory.RemoveItem(ids.empty() ? std::string("items_none") : ids.front(), character);
    inventory.Clear("characters_other");
    cl_Party& party = engine->party;
    // The list still holds item ids, which must not be taken for party members.
    ids.clear();
    party.GetMembers(ids);
    for (const std::string& id : ids)
        party.SetPartyTag(id, party.GetMemberTag(id).empty() ? "lead" : "");
    party.AddCharacter("characters_fuzz");
    party.RemoveCharacter(ids.empty() ? std::string("characters_none") : ids.front());
    cl_QuestSystem& quests = engine->quests;
    quests.SetQuestSlotText("quests_fuzz", "1", "texts_fuzz", true);
    quests.AddQuestText("quests_fuzz", "texts_fuzz");
    quests.SetQuestTitle("quests_other", "texts_title");
    quests.DeleteQuest("quests_other");
    quests.IsEmpty();

    TiXmlElement save("savegame");
    // Saving follows all the edits and precedes the unload, which would take away the state to be
    // written.
    state.ToXml(&save);
    state.UnloadGameState();
    return 0;
}
