// The demo's map games hang together: the world map and the journey read as their types, their
// pictures and the icon's body are in the bundle, and the story names them.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <set>
#include "common/XmlParse.h"
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_MinigameManager.h"
#include "minigames/maps/cl_MGMap.h"
#include "minigames/maps/cl_MGTravelMap.h"

namespace {

// Checks the demo's data against what the game classes and the story scripts expect. One test
// loads the minigames of maps.rvd through a cl_MinigameManager, inspects the map and the travel
// map it made, and opens the files they name. The other searches the text of the hero, story,
// travel and room files for fixed snippets, without parsing them. Definitions come from the source
// tree under kData, while pictures and meshes are looked up in the bundle under kBundle, so the
// bundle must be built before these tests can pass.
const std::string kData = std::string(RUVO_SOURCE_DIR) + "/data/";
const std::string kBundle = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";

// A file that cannot be opened gives an empty string, so the searches below fail instead of the
// read.
std::string Read(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(MapDemoData, TheWorldMapAndTheJourneyReadAsTheirTypes)
{
    cl_CapturingLogger log;
    cl_HandClock clock;
    cl_MinigameManager manager;
    TiXmlDocument document;
    ASSERT_TRUE(ParseXmlFile(document, kData + "gamedata/chapter1/maps.rvd"));
    for (TiXmlElement* e = document.RootElement()->FirstChildElement("minigame"); e; e = e->NextSiblingElement("minigame"))
        manager.LoadFromXml(e, "GAMEDATA", false);
    EXPECT_EQ(log.Errors() + log.CountType(LOGTYPE_WARNING), 0) << log.All();

    // The cast gives null for a game of another type, and the assertion stops the test before the
    // pointer is used.
    auto* map = dynamic_cast<cl_MGMap*>(manager.GetMinigame("mg_worldmap"));
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->GetSettings().elseEvent.empty());
    EXPECT_TRUE(std::ifstream(kBundle + "common/minigames/" + map->GetSettings().mainPicture).good());
    // Gathers the area types over all parts. The comparison after the loop is exact, so the map
    // must use both shapes and no third one.
    std::set<std::string> types;
    ASSERT_GE(map->GetParts().size(), 3u);
    for (const auto& part : map->GetParts()) {
        SCOPED_TRACE(part->id);
        EXPECT_FALSE(part->event.empty());
        EXPECT_FALSE(part->condition.empty());
        EXPECT_FALSE(part->areas.empty());
        for (const auto& area : part->areas)
            types.insert(area.type);
        EXPECT_TRUE(std::ifstream(kBundle + "common/minigames/" + part->image).good()) << part->image;
    }
    EXPECT_EQ(types, (std::set<std::string>{"circle", "rect"}));

    auto* travel = dynamic_cast<cl_MGTravelMap*>(manager.GetMinigame("mg_travel"));
    ASSERT_NE(travel, nullptr);
    EXPECT_FLOAT_EQ(travel->GetDistance(), 20.0f);
    EXPECT_TRUE(std::ifstream(kBundle + "common/minigames/" + travel->GetPatchTexture()).good());
    for (const char* file : {"meshes/luftschiff_icon.mesh", "meshes/luftschiff_icon.skeleton", "scenes/travel_bg.png",
                             "scenes/maps_room_click.mesh", "scenes/maps_room_map.png"})
        EXPECT_TRUE(std::ifstream(kBundle + "common/" + file).good()) << file;
}

TEST(MapDemoData, TheStoryOpensTheMapAndReactsToEveryPlace)
{
    const std::string hero = Read(kData + "ruvpdata/chapter1/characters/hero.xml");
    EXPECT_NE(hero.find(R"(<parameter key="worldmap" assetid="mg_worldmap"/>)"), std::string::npos);
    const std::string story = Read(kData + "ruvpdata/chapter1/hero.scxml");
    // The closing quote is part of the search, so a longer name such as map.Room2 would not pass
    // for map.Room.
    for (const char* event : {"map.Room", "map.Hall", "map.Journey", "map.Studio", "map.Nowhere"})
        EXPECT_NE(story.find(std::string("event=\"") + event + "\""), std::string::npos) << event;
    EXPECT_NE(story.find("GoToScene', 'travel'"), std::string::npos);
    const std::string travel = Read(kData + "ruvpdata/chapter1/travel.scxml");
    EXPECT_NE(travel.find("'ao_luftschiff_icon', 'special/fly'"), std::string::npos);
    EXPECT_NE(travel.find("StartMinigame', this, 'trail'"), std::string::npos);
    const std::string room = Read(kData + "gamedata/chapter1/room.rvd");
    EXPECT_NE(room.find(R"(<include src="maps_room.layout.xml"/>)"), std::string::npos);
}
