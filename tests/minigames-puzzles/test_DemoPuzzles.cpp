// The demo's symbol puzzles hang together: puzzles.rvd reads as the four types without a
// complaint, every node and click area it names is in the hall's puzzle layout, and the
// puzzle box's logic names each game's asset.
#include <set>
#include <gtest/gtest.h>
#include "common/XmlParse.h"
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_MGFortune.h"
#include "minigames/cl_MGPanel.h"
#include "minigames/cl_MGStoneWheels.h"
#include "minigames/cl_MGSymbolLock.h"
#include "minigames/cl_MinigameManager.h"

namespace {

// The build supplies the source directory as a macro, so the tests read the game's own data files
// and not copies.
const std::string kData = std::string(RUVO_SOURCE_DIR) + "/data/";

// The scene nodes and click objects the layout makes, named as the scene loader names them.
std::set<std::string> LayoutNames()
{
    std::set<std::string> names;
    TiXmlDocument document;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. A failed read ends in an empty set, and the lookups of the test then fail one by one.
    EXPECT_TRUE(ParseXmlFile(document, kData + "gamedata/common/scenes/puzzles.layout.xml"));
    TiXmlElement* entities = document.RootElement() ? document.RootElement()->FirstChildElement("entities") : nullptr;
    for (TiXmlElement* e = entities ? entities->FirstChildElement("entity") : nullptr; e;
         e = e->NextSiblingElement("entity")) {
        // Every entity needs a name attribute, since a std::string cannot be made from a null
        // pointer.
        const std::string name = e->Attribute("name");
        names.insert(name);
        // rfind with position 0 tests for the prefix: "ao_gluecksrad" also adds
        // "positions_ao_gluecksrad". Other names lose their first three characters and get
        // "co_positions_" instead; substr throws if a name is shorter than that.
        if (name.rfind("ao_", 0) == 0)
            names.insert("positions_" + name);
        else
            names.insert("co_positions_" + name.substr(3));
    }
    return names;
}

// Follows the names from file to file, so that renaming something in the puzzles, the layout or
// the box without the others fails here.
TEST(DemoPuzzles, TheHallsPuzzlesReadAsTheirTypesAndFindTheirSceneObjects)
{
    cl_CapturingLogger log;
    cl_HandClock clock;
    cl_MinigameManager manager;
    TiXmlDocument document;
    ASSERT_TRUE(ParseXmlFile(document, kData + "gamedata/chapter1/puzzles.rvd"));
    for (TiXmlElement* e = document.RootElement()->FirstChildElement("minigame"); e; e = e->NextSiblingElement("minigame"))
        manager.LoadFromXml(e, "GAMEDATA", false);
    // Warnings count as well as errors, and the log text is printed to show which entry
    // complained.
    EXPECT_EQ(log.Errors() + log.CountType(LOGTYPE_WARNING), 0) << log.All();

    const std::set<std::string> layout = LayoutNames();
    auto* panel = dynamic_cast<cl_MGPanel*>(manager.GetMinigame("mg_puzzle_panel"));
    // Null means missing or of another type. The fatal check protects the calls below.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetCircles().size(), 3u);
    EXPECT_TRUE(layout.count(panel->GetButtonClickObject()));
    for (const auto& c : panel->GetCircles()) {
        EXPECT_TRUE(layout.count(c->nodeName)) << c->nodeName;
        EXPECT_TRUE(layout.count(c->clickObject)) << c->clickObject;
    }
    auto* stones = dynamic_cast<cl_MGStoneWheels*>(manager.GetMinigame("mg_puzzle_stones"));
    ASSERT_NE(stones, nullptr);
    EXPECT_EQ(stones->GetWheels().size(), 2u);
    EXPECT_EQ(stones->GetCombinations().size(), 1u);
    for (const auto& w : stones->GetWheels()) {
        EXPECT_TRUE(layout.count(w->nodeName)) << w->nodeName;
        EXPECT_TRUE(layout.count(w->turnLeftClickObject)) << w->turnLeftClickObject;
        EXPECT_TRUE(layout.count(w->turnRightClickObject)) << w->turnRightClickObject;
    }
    ASSERT_NE(dynamic_cast<cl_MGSymbolLock*>(manager.GetMinigame("mg_puzzle_lock")), nullptr);
    // These names are spelled out here, not read from the lock: one node and two click areas for
    // each of three keys, nine names in all, such as "co_positions_walze_links_hoch".
    for (const char* key : {"links", "mitte", "rechts"}) {
        EXPECT_TRUE(layout.count(std::string("positions_ao_schlosswalze_") + key)) << key;
        for (const char* way : {"_hoch", "_runter"})
            EXPECT_TRUE(layout.count(std::string("co_positions_walze_") + key + way)) << key << way;
    }
    auto* fortune = dynamic_cast<cl_MGFortune*>(manager.GetMinigame("mg_puzzle_fortune"));
    ASSERT_NE(fortune, nullptr);
    EXPECT_TRUE(fortune->IsPlayable());
    EXPECT_TRUE(layout.count("positions_ao_gluecksrad"));

    TiXmlDocument box;
    ASSERT_TRUE(ParseXmlFile(box, kData + "ruvpdata/chapter1/items/puzzlebox.xml"));
    std::set<std::string> assets;
    TiXmlElement* logic = box.RootElement()->FirstChildElement("logic");
    ASSERT_NE(logic, nullptr);
    for (TiXmlElement* p = logic->FirstChildElement("parameter"); p; p = p->NextSiblingElement("parameter"))
        assets.insert(p->Attribute("assetid"));
    // Comparing whole sets catches a missing asset and an extra one alike; a repeated one would go
    // unnoticed.
    EXPECT_EQ(assets, (std::set<std::string>{"mg_puzzle_panel", "mg_puzzle_stones", "mg_puzzle_lock", "mg_puzzle_fortune"}));
    // Each asset id must also be the name of a readable xml file in the minigames folder.
    for (const std::string& asset : assets) {
        TiXmlDocument file;
        EXPECT_TRUE(ParseXmlFile(file, kData + "ruvpdata/chapter1/minigames/" + asset + ".xml")) << asset;
    }
}

}  // namespace
