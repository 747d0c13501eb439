// Reads arbitrary bytes as a game state (a save game's tree) with assets of every
// stateful kind loaded: binds them, reads and changes their state, restores and
// delivers the saved delayed events, then saves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <list>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "assets/IGameStatePools.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "assets/cl_TopicAsset.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_SCXMLImporter.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// Stands in for the pools' bridge: a chapter named by the input loads nothing, and a text id comes
// back as its own text.
class ManagerPools : public IGameStatePools {
public:
    void LoadChapter(const std::string&, const std::string&, IDataLoadListener*) override {}
    std::string GetTextById(const std::string& textId) override { return textId; }
};

// Two states, so both items have somewhere to go: from idle, "open" leads to opened and "close"
// leads back; an event with no transition in the current state matches nothing here.
const char* kChart = R"(<scxml initialstate="idle">
  <state id="idle"><transition event="open" target="opened"/></state>
  <state id="opened"><transition event="close" target="idle"/></state>
</scxml>)";

// Members are built in the order declared and destroyed in reverse, so the script and chart
// systems exist before the pools and outlast them. The destructor's body runs before any member
// goes, so the bridge is uninstalled while it is still alive.
struct Engine {
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    ManagerPools bridge;
    cl_GameState state;
    cl_PoolManager pools;
    ~Engine() { cl_Seam<IGameStatePools>::Uninstall(&bridge); }
    Engine()
    {
        // Installed before any asset is made, so the seam is already filled when the pools start
        // work.
        cl_Seam<IGameStatePools>::Install(&bridge);
        for (const char* id : {"items_key", "items_door"}) {
            cl_Asset* item = pools.GetItemPool()->CreateTempAsset(id);
            // Parsed anew for each item, so each gets its own chart built from its own document.
            TiXmlDocument chart;
            ParseXml(chart, kChart, "fuzz chart");
            item->SetLogic(new cl_AssetLogic(cl_SCXMLImporter::ParseStateChart(chart.RootElement(), "fuzz"), id));
        }
        // These ids, and the item ids above, must stay the same as those looked up for each input,
        // where the results are used without a null check.
        pools.GetCharacterPool()->CreateTempAsset("characters_hero");
        pools.GetTopicPool()->CreateTempAsset("topics_hello");
        pools.GetScenePool()->CreateTempAsset("startroom");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto engine = std::make_unique<Engine>();  // one per process, freed at exit
    cl_PoolManager& pools = engine->pools;

    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    ParseXml(document, text, "fuzz");
    // The parse result is not checked, so text without a root element reaches the game state as a
    // null pointer.
    engine->state.LoadGameState(document.RootElement());

    cl_ItemAsset* door = pools.GetItemOrCharacter("items_door");
    cl_ItemAsset* key = pools.GetItemOrCharacter("items_key");
    auto* hero = dynamic_cast<cl_CharacterAsset*>(pools.GetItemOrCharacter("characters_hero"));
    // The getters come before the setters, so they see the values the input loaded and not the
    // ones written below.
    door->IsInteractable();
    door->GetCurrentMouseOverTextId(nullptr);
    door->GetCurrentMouseOverTextId(key);
    door->GetCurrentUsedBySequence(key);
    door->GetCurrentSequence(door->GetInteractionMode());
    door->SetCurrentMouseOverText("texts_a", "items_key", "opened");
    door->SetUsedByInteractionSequence("items_key", "seq", "");
    hero->GetCurrentSequence("talk");
    std::vector<cl_TopicAsset*> topics;
    hero->GetActiveTopics(nullptr, topics, "characters_hero");
    pools.GetTopicPool()->GetTopicAsset("topics_hello")->SetActive(true);

    auto* room = dynamic_cast<cl_SceneAsset*>(pools.GetAsset("startroom"));
    std::list<TiXmlElement*> objects;
    room->GetSceneObjects(objects);
    room->GetLocation("items_key");
    room->SetLocationOfItem("items_key", "loc", true);
    room->RemovePuppet("characters_hero", true);
    // Unlike the other ids looked up here, this one has no asset made for it in Engine.
    room->GetAtmoObject("items_fly");

    pools.Update(1.0f);
    // Sent after the only Update, so no time passes in the pools between this event and the save.
    pools.SendToAsset("items_door", "open", cl_Argument(), 0.5f);
    TiXmlElement save("savegame");
    engine->state.ToXml(&save);
    // Comes after the save, which needs the loaded state, and ends this input's state before the
    // shared engine takes the next one.
    engine->state.UnloadGameState();
    return 0;
}
