// The map and travel map games without a window: their data, conditions and refusals.
#include <gtest/gtest.h>
#include "common/ScriptSystem.h"
#include "minigames/MinigameTestSupport.h"
#include "minigames/maps/cl_MGMap.h"
#include "minigames/maps/cl_MGTravelMap.h"

// Feeds small inline XML elements to the two map games, calls their input and update methods
// directly, and compares what they store and send. A test creates its logger first, then the game;
// data goes in through FromXml, and Start gets the logic of an st_EventCaller before input and
// Abort follow. The logger collects messages, which lets a test count errors, and the caller
// collects the events sent. The condition test also needs a script system, which is set up before
// the map judges its parts.
TEST(MGMap, ConditionsAreScriptExpressionsAndOnlyATrueBooleanCounts)
{
    cl_CapturingLogger log;
    cl_LuaScriptSystem scripts;
    // A count of 3 separates two cases: 3 > 2 yields the boolean true, while the bare 3 is a
    // number. Lua itself would take 3 as true in an if, but the map hides such a part. There is no
    // _globals.none, so reading a field of it raises the error of the last case.
    scripts.ExecuteString("_globals = { here = true, count = 3 }");
    cl_MGMap map;
    const struct {
        const char* condition;
        bool visible;
    } cases[] = {
        {"true", true},
        {"_globals.here", true},
        {"_globals.count > 2", true},
        {"false", false},
        {"", false},                  // nothing returned
        {"_globals.count", false},    // no boolean
        {"nil", false},
        {"_globals.none.field", false},  // a script error
    };
    for (const auto& c : cases) {
        st_MapListItem part;
        part.condition = c.condition;
        EXPECT_EQ(map.isMapVisible(part), c.visible) << c.condition;
    }
}

TEST(MGMap, UnloadForgetsThePartsAndAsksForNewScreenPlaces)
{
    cl_CapturingLogger log;
    cl_MGMap map;
    EXPECT_TRUE(map.AreAreasRelative());
    map.FromXml(ParseElement(R"(<minigame mainpicture="m.png" SizeX="0.5"><part ID="a"/><part ID="b"/>
        <picarea type="rect" ID="b"><upperleft>0 0</upperleft><bottomright>1 1</bottomright></picarea></minigame>)")
                    .get());
    ASSERT_EQ(map.GetParts().size(), 2u);
    // The picarea finds its part by ID, here the second one. Before a start its corners are still
    // fractions of the picture, and (1, 1) counts as inside since a rectangle holds its edges.
    EXPECT_EQ(map.GetParts()[1]->areas.size(), 1u);
    EXPECT_TRUE(map.chkBounding(map.GetParts()[1]->areas[0], 1.0f, 1.0f));
    // Not running: no part is under the mouse, and a click sends nothing.
    EXPECT_EQ(map.getCurrentMapPart(0.5f, 0.5f), nullptr);
    map.Unload();
    EXPECT_TRUE(map.GetParts().empty());
    EXPECT_TRUE(map.AreAreasRelative());
    // The settings stay until the data is read again.
    EXPECT_EQ(map.GetSettings().mainPicture, "m.png");
    EXPECT_FLOAT_EQ(map.GetSettings().sizeX, 0.5f);
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

TEST(MGMap, NoCheatAndNothingWithoutOverlays)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGMap map;
    map.Start("m", &caller.logic);
    EXPECT_EQ(log.Count("needs OGRE's overlays"), 1) << log.All();
    // Three releases are enough for the travel map's "_cheat" below, so four without an event show
    // that this game has no cheat.
    for (int i = 0; i < 4; ++i)
        map.KeyReleased(cl_Minigame::kCheatKey);
    map.MouseMoved(0.5f, 0.5f);
    map.MouseUp(0.5f, 0.5f, 0);
    EXPECT_TRUE(caller.Events().empty());
    map.Abort();
}

TEST(MGTravelMap, ReadsItsPatchAndRefusesAZeroDistance)
{
    // A missing distance reads as 0 and -3 stays -3: the value is kept as read, and one error
    // reports it.
    const struct {
        const char* xml;
        const char* texture;
        float width, height, distance;
        int errors;
    } cases[] = {
        {R"(<minigame><patch name="dot.png" width="8" height="6" distance="20"/></minigame>)", "dot.png", 8, 6, 20, 0},
        {R"(<minigame><patch name="dot.png" width="8" height="6"/></minigame>)", "dot.png", 8, 6, 0, 1},
        {R"(<minigame><patch distance="-3"/></minigame>)", "", 0, 0, -3, 1},
    };
    for (const auto& c : cases) {
        cl_CapturingLogger log;
        cl_MGTravelMap travel;
        travel.FromXml(ParseElement(c.xml).get());
        EXPECT_EQ(travel.GetPatchTexture(), c.texture) << c.xml;
        EXPECT_FLOAT_EQ(travel.GetPatchWidth(), c.width) << c.xml;
        EXPECT_FLOAT_EQ(travel.GetPatchHeight(), c.height) << c.xml;
        EXPECT_FLOAT_EQ(travel.GetDistance(), c.distance) << c.xml;
        EXPECT_EQ(log.Count("must be above 0"), c.errors) << log.All();
    }
    // Without a patch element nothing is read.
    cl_MGTravelMap travel;
    travel.FromXml(ParseElement(R"(<minigame><patch name="a.png" width="2" height="2" distance="5"/></minigame>)").get());
    travel.FromXml(ParseElement("<minigame/>").get());
    EXPECT_EQ(travel.GetPatchTexture(), "a.png");
}

TEST(MGTravelMap, AStartWithoutSceneOrIconPlacesNoMarksAndKeepsRunning)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGTravelMap travel;
    travel.FromXml(ParseElement(R"(<minigame><patch name="dot.png" width="8" height="8" distance="20"/></minigame>)").get());
    travel.Start("travel", &caller.logic);
    EXPECT_FALSE(travel.IsTracing());
    EXPECT_EQ(log.Errors(), 1) << log.All();
    EXPECT_TRUE(travel.Update(0.1f));
    EXPECT_EQ(travel.GetMarkCount(), 0);
    // Its Update leaves the cheat period alone: three releases at any pace send "_cheat".
    for (int i = 0; i < 3; ++i) {
        // Update runs 2.0 before each release, and the count still reaches three instead of
        // starting over.
        travel.Update(2.0f);
        travel.KeyReleased(cl_Minigame::kCheatKey);
    }
    EXPECT_EQ(caller.Count("_cheat"), 1);
    travel.Abort();
}
