// The demo's minigame data hangs together: the splash screens and chapter 1's games read as
// the types they name, their pictures are in the bundle, and the hero's logic names them.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <map>
#include "MinigameTestSupport.h"
#include "common/XmlParse.h"
#include "minigames/cl_MGAnim.h"
#include "minigames/cl_MGDummy.h"
#include "minigames/cl_MGLockpick.h"
#include "minigames/cl_MinigameManager.h"
#include "minigames/cl_SplashScreen.h"

namespace {

// The XML is read from the source tree under kData, while pictures and meshes are looked up in the
// bundle under kBundle. A name in the data with no matching file in the bundle therefore fails
// here.
const std::string kData = std::string(RUVO_SOURCE_DIR) + "/data/";
const std::string kBundle = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";

// ASSERT_TRUE needs a function returning void and leaves only this helper, not the test that
// called it. After a failed parse the test goes on, and the lookups by name below fail as well.
void LoadAll(cl_MinigameManager& manager, const std::string& file)
{
    TiXmlDocument document;
    ASSERT_TRUE(ParseXmlFile(document, file)) << file;
    for (TiXmlElement* e = document.RootElement()->FirstChildElement("minigame"); e; e = e->NextSiblingElement("minigame"))
        manager.LoadFromXml(e, "GAMEDATA", false);
}

TEST(DemoMinigames, SplashScreensAndChapterGamesReadAsTheirTypes)
{
    // The logger stands before the manager so that it is in place while the manager is built and
    // while both files are read.
    cl_CapturingLogger log;
    cl_HandClock clock;
    cl_MinigameManager manager;
    LoadAll(manager, kData + "gamedata/screensaver/splash.rvd");
    LoadAll(manager, kData + "gamedata/chapter1/minigames.rvd");
    EXPECT_EQ(log.Errors() + log.CountType(LOGTYPE_WARNING), 0) << log.All();

    for (const char* name : {"startsplash", "endsplash"}) {
        SCOPED_TRACE(name);
        // dynamic_cast passes a null pointer through, so the one assertion after it catches both a
        // name that was not loaded and a game of another class.
        auto* splash = dynamic_cast<cl_SplashScreen*>(manager.GetMinigame(name));
        ASSERT_NE(splash, nullptr);
        ASSERT_FALSE(splash->GetImages().empty());
        EXPECT_TRUE(splash->GetTiming().skipOnInput);
        for (const cl_SplashScreen::st_SplashImage& image : splash->GetImages()) {
            // The texture is a bare file name, looked up in the bundle's screensaver folder; the
            // stream is good only if the file could be opened.
            EXPECT_TRUE(std::ifstream(kBundle + "screensaver/" + image.texture).good()) << image.texture;
            EXPECT_FLOAT_EQ(image.aspect, 4.0f / 3.0f);
        }
    }
    auto* lock = dynamic_cast<cl_MGLockpick*>(manager.GetMinigame("mg_door_lock"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetScene(), "room");
    // A layout must exist for each of the three difficulty keys, the negative one included.
    for (int difficulty : {-1, 0, 1})
        EXPECT_EQ(lock->GetLayouts().count(difficulty), 1u) << difficulty;
    auto* gate = dynamic_cast<cl_MGAnim*>(manager.GetMinigame("mg_hall_gate"));
    ASSERT_NE(gate, nullptr);
    // The size is asserted, not just expected, because the next lines index the first item.
    ASSERT_EQ(gate->GetItems().size(), 1u);
    EXPECT_EQ(gate->GetItems()[0].entity, "ao_hall_gate");
    EXPECT_EQ(gate->GetItems()[0].animation, "open");
}

TEST(DemoMinigames, TheHeroStartsTheGamesTheDataDefinesAndTheGateIsInTheHall)
{
    TiXmlDocument hero;
    ASSERT_TRUE(ParseXmlFile(hero, kData + "ruvpdata/chapter1/characters/hero.xml"));
    TiXmlElement* logic = hero.RootElement()->FirstChildElement("logic");
    ASSERT_NE(logic, nullptr);
    // If a key occurs twice, the later assetid wins. Looking up a key the hero lacks inserts an
    // empty string, so the comparisons below fail with a readable message.
    std::map<std::string, std::string> parameters;
    for (TiXmlElement* p = logic->FirstChildElement("parameter"); p; p = p->NextSiblingElement("parameter"))
        parameters[p->Attribute("key")] = p->Attribute("assetid");
    EXPECT_EQ(parameters["doorlock"], "mg_door_lock");
    EXPECT_EQ(parameters["hallgate"], "mg_hall_gate");

    TiXmlDocument layout;
    ASSERT_TRUE(ParseXmlFile(layout, kData + "gamedata/common/scenes/hall_gate.layout.xml"));
    TiXmlElement* entity = layout.RootElement()->FirstChildElement("entities")->FirstChildElement("entity");
    ASSERT_NE(entity, nullptr);
    // This must be the same name that the item of mg_hall_gate uses in the test above, because the
    // two files are tied together only by this string.
    EXPECT_STREQ(entity->Attribute("name"), "ao_hall_gate");
    EXPECT_TRUE(std::ifstream(kBundle + "common/meshes/" + entity->Attribute("filename")).good());
    std::ifstream hall(kData + "gamedata/chapter1/hall.rvd");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that cannot be opened gives an empty text, which the search below
    // reports as a failure.
    const std::string text((std::istreambuf_iterator<char>(hall)), std::istreambuf_iterator<char>());
    // The include is searched as raw text, so another spacing or quoting in hall.rvd fails here
    // even where the XML means the same.
    EXPECT_NE(text.find("<include src=\"hall_gate.layout.xml\"/>"), std::string::npos);
}

}  // namespace
