// The scroll map without a window: edge zones, scrolling, the tile grid, the route judged
// click by click, growing markers and the refusal of short data.
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <map>
#include "common/XmlParse.h"
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_MinigameManager.h"
#include "minigames/maps/ScrollMapRules.h"
#include "minigames/maps/cl_MGScrollMap.h"

namespace {

// 3 x 2 tiles; on an 800 x 600 window each is 480 x 450 pixels (0.6 x 0.75 of the screen),
// so the map is 1.8 screens wide and 1.5 high. Area "1" and "2" are rectangles on the first
// two tiles, "3" a circle on the first tile of the second row.
const char* const kMapXml = R"(<minigame name="chart" type="scrollmap" SizeX="1" SizeY="1" xparts="3" yparts="2"
    ScrollSpeed="0.5" StartPosx="0" StartPosy="0" FirstPosx="0.1" FirstPosy="0.2" NumKlicks="3">
  <part ID="a"><image U="1" V="0.5" Width="0.8" Height="0.75">a.png</image></part>
  <part ID="b"><image U="1" V="1" Width="0.8" Height="0.75">b.png</image></part>
  <part ID="c"><image U="1" V="1" Width="0.8" Height="0.75">c.png</image></part>
  <part ID="d"><image U="1" V="1" Width="0.8" Height="0.75">d.png</image></part>
  <part ID="e"><image U="1" V="1" Width="0.8" Height="0.75">e.png</image></part>
  <part ID="f"><image U="1" V="1" Width="0.8" Height="0.75">f.png</image></part>
  <picarea type="rect" ID="a" logic="1"><action>hit1</action><elseaction>miss1</elseaction>
    <upperleft>0.1 0.1</upperleft><bottomright>0.2 0.2</bottomright></picarea>
  <picarea type="rect" ID="b" logic="2"><action>hit2</action><elseaction>miss2</elseaction>
    <upperleft>0.1 0.1</upperleft><bottomright>0.2 0.2</bottomright></picarea>
  <picarea type="circle" ID="d" logic="3"><action>hit3</action><elseaction>miss3</elseaction>
    <center>0.5 0.5</center><radius>0.05</radius></picarea>
  <picarea type="oval" ID="a" logic="1"><action>never</action></picarea>
  <picarea type="rect" ID="nosuchtile" logic="1"><action>never</action></picarea>
  <line color="1 0 0 1" Width="4"/>
  <positionmarker U="1" V="1" Width="0.05" Height="0.05" GrowSpeed="0.15"><picture>dot.png</picture></positionmarker>
</minigame>)";

// Points on the map (relative to its origin) inside each area.
const st_MapPoint kIn1{0.15f, 0.15f}, kIn2{0.75f, 0.15f}, kIn3{0.3f, 1.125f}, kNowhere{0.5f, 0.5f};

// Stands in for the drawing side of the map. Events are kept in order so that a test can compare
// the whole sequence; the other callbacks only count, which shows how often the rules asked for a
// redraw.
class cl_FakeView : public IScrollMapView {
public:
    void SendEvent(const std::string& event) override { events.push_back(event); }
    void MarkerAdded(st_ScrollMapItem&) override { ++added; }
    void MarkerRemoved(st_ScrollMapItem&) override { ++removed; }
    void MarkerResized(st_ScrollMapItem&) override { ++resized; }
    void LinesChanged() override { ++lineDraws; }
    void TilesMoved() override { ++tileMoves; }

    std::vector<std::string> events;
    int added = 0, removed = 0, resized = 0, lineDraws = 0, tileMoves = 0;
};

// A map already loaded and started. The order of the members matters: they are destroyed in
// reverse, so the rules go first, while the view they point to still exists.
struct st_Map {
    cl_CapturingLogger log;
    cl_FakeView view;
    cl_ScrollMapRules rules;

    explicit st_Map(const std::string& xml = kMapXml)
    {
        // The view is attached before the data is read and the map started, so its counters also
        // cover whatever those two steps report.
        rules.SetView(&view);
        auto element = ParseElement(xml);
        rules.FromXml(element.get(), "chart");
        // The literals are floats on purpose: 800 / 600 in integers would be 1 and the tiles would
        // be laid out for a square window.
        rules.Start(800.0f / 600.0f, 800, 600);
    }
    // A click at a point of the map, wherever the map is scrolled to.
    void Click(const st_MapPoint& p) { rules.Click(p.x + rules.tiles[0]->x, p.y + rules.tiles[0]->y); }
};

// Both ends of a route line are in map coordinates, so the expected points hold however far the
// map is scrolled. A mismatch is reported with the name of the leg and the test goes on.
void ExpectLine(const st_ScrollMapLine& line, const st_MapPoint& from, const st_MapPoint& to, const char* what)
{
    EXPECT_FLOAT_EQ(line.fromX, from.x) << what;
    EXPECT_FLOAT_EQ(line.fromY, from.y) << what;
    EXPECT_FLOAT_EQ(line.toX, to.x) << what;
    EXPECT_FLOAT_EQ(line.toY, to.y) << what;
}

// Where a marker's centre is, in map coordinates.
st_MapPoint Centre(const st_ScrollMapItem& marker, float aspect)
{
    // A marker's x and y are its upper left corner. Its width is measured in screen heights like
    // its height, so it is divided by the aspect before it is added to x: 0.05 at 4:3 covers
    // 0.0375 of the screen's width.
    return {marker.x + marker.width / aspect / 2.0f, marker.y + marker.height / 2.0f};
}

TEST(ScrollMapZones, FirstZoneHoldingThePointWins)
{
    const auto zones = MakeScrollZones();
    // A null zone means that the point must lie in none. The last two rows are such points: the
    // middle of the screen, and one just inside the corner, where 0.06 is past the left zone's
    // edge at 0.05.
    const struct {
        float x, y;
        const char* zone;
    } cases[] = {
        {0.97f, 0.97f, "RIGHTDOWN"},  // also inside "DOWN", which comes later
        {0.02f, 0.5f, "LEFT"},     {0.02f, 0.02f, "LEFTUP"},  {0.02f, 0.97f, "LEFTDOWN"},
        {0.97f, 0.02f, "RIGHTUP"}, {0.97f, 0.5f, "RIGHT"},    {0.5f, 0.02f, "UP"},
        {0.5f, 0.97f, "DOWN"},     {0.05f, 0.5f, "LEFT"},     // edges belong to the zone
        {0.0f, 0.0f, "LEFTUP"},    {1.0f, 1.0f, "RIGHTDOWN"}, {0.5f, 0.5f, nullptr},
        {0.06f, 0.94f, nullptr},
    };
    for (const auto& c : cases) {
        const st_ScrollMapBounding* zone = FindScrollZone(zones, {c.x, c.y});
        // The points without a zone are settled first, as there is no action to compare for them.
        if (!c.zone) {
            EXPECT_EQ(zone, nullptr) << c.x << ", " << c.y;
            continue;
        }
        // A missing zone ends the test here, because the next line reads through the pointer.
        ASSERT_NE(zone, nullptr) << c.x << ", " << c.y;
        EXPECT_EQ(zone->action, c.zone) << c.x << ", " << c.y;
    }
}

TEST(ScrollMapZones, EachZoneMovesTheMapAgainstIt)
{
    // dx and dy are only signs, multiplied by the step of 0.25 below. LEFT gives (0.25, 0): the
    // map slides right to show what lies to its left. A corner moves the full step on both axes,
    // and an unknown name gives no move at all.
    const struct {
        const char* zone;
        float dx, dy;
    } cases[] = {
        {"LEFT", 1, 0},      {"RIGHT", -1, 0},     {"UP", 0, 1},       {"DOWN", 0, -1},     {"LEFTUP", 1, 1},
        {"LEFTDOWN", 1, -1}, {"RIGHTUP", -1, 1}, {"RIGHTDOWN", -1, -1}, {"NOWHERE", 0, 0},
    };
    for (const auto& c : cases) {
        const st_MapPoint move = ScrollDirection(c.zone, 0.25f);
        EXPECT_FLOAT_EQ(move.x, c.dx * 0.25f) << c.zone;
        EXPECT_FLOAT_EQ(move.y, c.dy * 0.25f) << c.zone;
    }
}

// A map 1.8 screens wide and 1.5 high: its first tile's x stays in [-0.8, 0], y in [-0.5, 0].
TEST(ScrollMapZones, AnAxisStopsAtTheMapEdgeTheOtherKeepsMoving)
{
    // The first tile's position plus the move must stay within the limits, and a step that would
    // pass one is dropped for that axis, not shortened: -0.75 - 0.1 = -0.85 lies beyond -0.8, so x
    // gets 0 and not -0.05. Landing exactly on a limit is allowed, as in the last row, where -0.25
    // - 0.25 = -0.5.
    const struct {
        const char* what;
        st_MapPoint first, move, expected;
    } cases[] = {
        {"both free", {-0.4f, -0.2f}, {-0.1f, -0.1f}, {-0.1f, -0.1f}},
        {"left edge reached", {0.0f, -0.2f}, {0.1f, 0.1f}, {0.0f, 0.1f}},
        {"right edge would be passed", {-0.75f, -0.2f}, {-0.1f, -0.1f}, {0.0f, -0.1f}},
        {"bottom edge would be passed", {-0.4f, -0.45f}, {-0.1f, -0.1f}, {-0.1f, 0.0f}},
        {"top edge", {-0.4f, -0.05f}, {0.0f, 0.1f}, {0.0f, 0.0f}},
        {"both edges", {0.0f, 0.0f}, {0.1f, 0.1f}, {0.0f, 0.0f}},
        {"exactly onto the bottom edge", {-0.5f, -0.25f}, {-0.25f, -0.25f}, {-0.25f, -0.25f}},
    };
    for (const auto& c : cases) {
        const st_MapPoint clamped = ClampScroll(c.move, c.first, 1.8f, 1.5f);
        EXPECT_FLOAT_EQ(clamped.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(clamped.y, c.expected.y) << c.what;
    }
}

TEST(ScrollMapZones, CornerScrollsToEachEdgeAndRebuildsOnlyOnMoves)
{
    // The frame time of 0.125 s at a speed of 0.5 gives steps of 0.0625, which floats hold
    // exactly. The sums carry no rounding error, so the number of steps up to each edge is
    // certain.
    st_Map map;
    map.rules.MouseMoved(0.97f, 0.97f);
    // MouseMoved only chooses the zone. The scrolling happens in Update, which goes on using that
    // zone until the mouse moves again.
    ASSERT_NE(map.rules.activeZone, nullptr);
    // 0.0625 per step: x stops at -0.75 (the next step would pass -0.8) after 12 steps,
    // y reaches -0.5 exactly after 8 and stops there.
    for (int frame = 0; frame < 40; ++frame)
        map.rules.Update(0.125f);
    EXPECT_FLOAT_EQ(map.rules.tiles[0]->x, -0.75f);
    EXPECT_FLOAT_EQ(map.rules.tiles[0]->y, -0.5f);
    // A step that moves both axes is reported once, so the 8 steps of y fall within the 12 of x.
    // The other 28 frames move nothing and must not be reported.
    EXPECT_EQ(map.view.tileMoves, 12);
    // Every tile keeps its place in the grid.
    EXPECT_NEAR(map.rules.tiles[5]->x - map.rules.tiles[0]->x, 1.2f, 1e-5f);
    // Tile 5 is the third of the second row: two tile widths of 0.6 to the right and one height of
    // 0.75 down.
    EXPECT_NEAR(map.rules.tiles[5]->y - map.rules.tiles[0]->y, 0.75f, 1e-5f);

    // Nothing moves, nothing is rebuilt: away from the edges, and against both map edges.
    map.rules.MouseMoved(0.5f, 0.5f);
    map.rules.Update(0.125f);
    EXPECT_EQ(map.view.tileMoves, 12);
    // One step back from the right edge: -0.75 + 0.0625 = -0.6875. Only x changes, as the pointer
    // is halfway down the screen.
    map.rules.MouseMoved(0.02f, 0.5f);
    map.rules.Update(0.125f);
    EXPECT_EQ(map.view.tileMoves, 13);
    EXPECT_FLOAT_EQ(map.rules.tiles[0]->x, -0.6875f);
    map.rules.MouseMoved(0.5f, 0.97f);
    map.rules.Update(0.125f);
    // A frame without any time must not count as a move either.
    map.rules.Update(0.0f);
    EXPECT_EQ(map.view.tileMoves, 13);
}

TEST(ScrollMapLayout, TilesFormARowByRowGrid)
{
    // Tiles of different widths: a row's x sums the pixel widths before it; a row's y sums the
    // first tiles' heights above.
    const char* xml = R"(<minigame name="grid" SizeX="1" SizeY="1" xparts="3" yparts="2">
      <part ID="a"><image Width="0.4" Height="0.5"/></part>
      <part ID="b"><image Width="0.8" Height="0.5"/></part>
      <part ID="c"><image Width="0.4" Height="0.5"/></part>
      <part ID="d"><image Width="0.4" Height="0.25"/></part>
      <part ID="e"><image Width="0.4" Height="0.25"/></part>
      <part ID="f"><image Width="0.4" Height="0.25"/></part>
    </minigame>)";
    // Image sizes are fractions of the window's height: 0.4 * 600 = 240 pixels, which is 0.3 of
    // the 800 pixels across. The wide second tile pushes the third to 0.9, while the second row,
    // summed on its own, has its third tile at 0.6.
    st_Map map(xml);
    const float expected[][2] = {{0.0f, 0.0f}, {0.3f, 0.0f}, {0.9f, 0.0f}, {0.0f, 0.5f}, {0.3f, 0.5f}, {0.6f, 0.5f}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(map.rules.tiles[i]->x, expected[i][0], 1e-6f) << "tile " << i;
        EXPECT_NEAR(map.rules.tiles[i]->y, expected[i][1], 1e-6f) << "tile " << i;
    }
    EXPECT_EQ(map.rules.tiles[1]->pixelWidth, 480);
    EXPECT_EQ(map.rules.tiles[3]->pixelHeight, 150);
    // The first row is 960 pixels wide and the second only 720, so a width taken from the last row
    // would be wrong here.
    EXPECT_EQ(map.rules.mapPixelWidth, 240 + 480 + 240);
    EXPECT_EQ(map.rules.mapPixelHeight, 300 + 150);
}

TEST(ScrollMapLayout, PanelSmallerThanTheScreenScalesBothAxesAlike)
{
    const char* xml = R"(<minigame name="half" SizeX="0.5" SizeY="0.5" xparts="2" yparts="2">
      <part ID="a"><image Width="0.4" Height="0.5"/></part><part ID="b"><image Width="0.4" Height="0.5"/></part>
      <part ID="c"><image Width="0.4" Height="0.5"/></part><part ID="d"><image Width="0.4" Height="0.5"/></part>
    </minigame>)";
    // Halving SizeX and SizeY together leaves the positions where a full panel has them: 0.4 * 600
    // / 800 = 0.3 across and 0.5 down, as in the grid above.
    st_Map map(xml);
    EXPECT_NEAR(map.rules.tiles[1]->x, 0.3f, 1e-6f);
    EXPECT_NEAR(map.rules.tiles[2]->y, 0.5f, 1e-6f);
}

TEST(ScrollMapLayout, AreasMoveIntoMapCoordinatesAndTheStartScrolls)
{
    st_Map map;
    const st_ScrollMapBounding* two = map.rules.getBoundingByID("2");
    ASSERT_NE(two, nullptr);
    // A rectangle's corners keep the numbers from the data and only have the tile's place added:
    // 0.6 + 0.1 = 0.7. They are not scaled by the tile's size, unlike the circle's centre below.
    EXPECT_NEAR(two->upperLeftX, 0.7f, 1e-6f);
    EXPECT_NEAR(two->bottomRightY, 0.2f, 1e-6f);
    const st_ScrollMapBounding* three = map.rules.getBoundingByID("3");
    ASSERT_NE(three, nullptr);
    // A circle's centre is a fraction of its tile: half of 0.6 is 0.3 across, and 0.75 + 0.5 *
    // 0.75 = 1.125 down. The radius is taken over as it is.
    EXPECT_NEAR(three->centerX, 0.3f, 1e-6f);
    EXPECT_NEAR(three->centerY, 1.125f, 1e-6f);
    EXPECT_FLOAT_EQ(three->radius, 0.05f);
    // Unknown types and unknown tiles were left out.
    EXPECT_EQ(map.rules.tiles[0]->areas.size(), 1u);

    // A second start keeps the layout and places the first tile at (-StartPosx, -StartPosy).
    map.rules.startX = 0.25f;
    map.rules.startY = 0.125f;
    map.rules.Start(800.0f / 600.0f, 800, 600);
    EXPECT_FLOAT_EQ(map.rules.tiles[0]->x, -0.25f);
    // Tile 4 is the second of the second row, so it stands at 0.6 - 0.25 = 0.35 and 0.75 - 0.125 =
    // 0.625.
    EXPECT_FLOAT_EQ(map.rules.tiles[4]->x, 0.35f);
    EXPECT_FLOAT_EQ(map.rules.tiles[4]->y, 0.625f);
    // The areas are moved into map coordinates once only. Adding the tile's place again on the
    // second start would put this corner at 1.3.
    EXPECT_NEAR(map.rules.getBoundingByID("2")->upperLeftX, 0.7f, 1e-6f);
}

TEST(ScrollMapData, ReadsLineMarkerAndSettings)
{
    st_Map map;
    EXPECT_TRUE(map.rules.IsUsable());
    EXPECT_EQ(map.rules.clickLimit, 3);
    EXPECT_FLOAT_EQ(map.rules.scrollSpeed, 0.5f);
    EXPECT_FLOAT_EQ(map.rules.firstY, 0.2f);
    EXPECT_EQ(map.rules.lineWidth, 4);
    EXPECT_FLOAT_EQ(map.rules.lineColour[0], 1.0f);
    EXPECT_FLOAT_EQ(map.rules.lineColour[1], 0.0f);
    EXPECT_EQ(map.rules.markerPicture, "dot.png");
    EXPECT_EQ(map.rules.tiles[0]->image, "a.png");
    EXPECT_FLOAT_EQ(map.rules.tiles[0]->v, 0.5f);

    // Three numbers are enough for a colour, as alpha then becomes 1. A line element without a
    // readable colour is black, which differs from having no line element.
    const struct {
        const char* line;
        float r, g, b, a;
    } colours[] = {
        {"", 1, 1, 1, 1},  // no line element: white
        {"<line color=\"0 0.5 1\"/>", 0, 0.5f, 1, 1},
        {"<line color=\"blue\"/>", 0, 0, 0, 1},  // unreadable: black
        {"<line/>", 0, 0, 0, 1},
    };
    for (const auto& c : colours) {
        // No view is set here: reading the data has to work without one.
        cl_ScrollMapRules rules;
        auto element = ParseElement(std::string("<minigame xparts=\"1\" yparts=\"1\"><part ID=\"a\"/>") + c.line +
                                    "</minigame>");
        // A bad colour is no reason to refuse the map; only the colour falls back.
        EXPECT_TRUE(rules.FromXml(element.get(), "m")) << c.line;
        EXPECT_FLOAT_EQ(rules.lineColour[0], c.r) << c.line;
        EXPECT_FLOAT_EQ(rules.lineColour[1], c.g) << c.line;
        EXPECT_FLOAT_EQ(rules.lineColour[2], c.b) << c.line;
        EXPECT_FLOAT_EQ(rules.lineColour[3], c.a) << c.line;
    }
}

TEST(ScrollMapData, FewerPartsThanTheGridAreRefused)
{
    // The first two cases have too few parts for a valid grid; in the last two the grid itself is
    // missing or negative.
    const struct {
        const char* what;
        const char* xml;
    } cases[] = {
        {"five parts for 3 x 2", R"(<minigame xparts="3" yparts="2"><part ID="a"/><part ID="b"/><part ID="c"/>
              <part ID="d"/><part ID="e"/></minigame>)"},
        {"no parts", R"(<minigame xparts="2" yparts="2"/>)"},
        {"no grid", R"(<minigame><part ID="a"/></minigame>)"},
        {"a negative grid", R"(<minigame xparts="-1" yparts="-2"><part ID="a"/></minigame>)"},
    };
    for (const auto& c : cases) {
        // A new logger for each case, so that the count below starts at 0 and covers this map
        // alone.
        cl_CapturingLogger log;
        cl_ScrollMapRules rules;
        auto element = ParseElement(c.xml);
        EXPECT_FALSE(rules.FromXml(element.get(), "shortmap")) << c.what;
        EXPECT_FALSE(rules.IsUsable()) << c.what;
        // Exactly one message, with the name passed to FromXml, since these elements have no name
        // attribute of their own.
        EXPECT_EQ(log.Count("'shortmap'"), 1) << c.what << "\n" << log.All();
    }
}

TEST(ScrollMapData, RefusedMapDoesNotStart)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGScrollMap game;
    // One area covers everything and one click would complete the route, so a click that got
    // through to the rules would be likely to show up as an event.
    auto element = ParseElement(R"(<minigame name="shortmap" type="scrollmap" xparts="2" yparts="2" NumKlicks="1">
        <part ID="a"/><part ID="b"/><part ID="c"/>
        <picarea type="rect" ID="a" logic="1"><action>hit</action><upperleft>0 0</upperleft><bottomright>1 1</bottomright></picarea>
      </minigame>)");
    game.FromXml(element.get());
    EXPECT_EQ(log.Count("'shortmap' has 3 parts for a grid of 2 x 2"), 1) << log.All();
    game.Start("shortmap", &caller.logic);
    EXPECT_FALSE(game.IsRunning());
    // Reading the data reported the missing part; starting the map adds a message of its own, so
    // the log also shows the attempt to start.
    EXPECT_EQ(log.Count("'shortmap' was refused"), 1) << log.All();
    // Input still arrives at a map that did not start. None of it may send an event, not even the
    // escape key, which sends "exit" on a running map.
    game.MouseMoved(0.97f, 0.97f);
    game.MouseUp(0.5f, 0.5f, 0);
    game.KeyPressed(cl_MGScrollMap::kKeyEscape);
    // Update answers false while the map is not running and true once it is, as the complete map
    // shows below.
    EXPECT_FALSE(game.Update(0.1f));
    game.Abort();
    EXPECT_TRUE(caller.Events().empty());

    // The data read again, complete this time, starts.
    game.Unload();
    element = ParseElement(R"(<minigame name="shortmap" xparts="1" yparts="1"><part ID="a"/></minigame>)");
    game.FromXml(element.get());
    game.Start("shortmap", &caller.logic);
    EXPECT_TRUE(game.IsRunning());
    EXPECT_TRUE(game.Update(0.1f));
    game.Abort();
}

TEST(ScrollMapRoute, ThreeHitsSendThreeActionsAndDrawTwoLegs)
{
    st_Map map;
    map.Click(kIn1);
    map.Click(kIn2);
    // This point is at y = 1.125, below the unscrolled window. The rules judge points of the map
    // and do not ask whether they are on the screen.
    map.Click(kIn3);
    EXPECT_EQ(map.view.events, (std::vector<std::string>{"hit1", "hit2", "hit3"}));
    ASSERT_EQ(map.rules.routeLines.size(), 3u);
    // The first hit is stored as a line from the point to itself, so there is one line for each
    // point and the real legs begin at index 1.
    ExpectLine(map.rules.routeLines[0], kIn1, kIn1, "the first point");
    ExpectLine(map.rules.routeLines[1], kIn1, kIn2, "first leg");
    ExpectLine(map.rules.routeLines[2], kIn2, kIn3, "second leg");
    EXPECT_EQ(map.rules.markers.size(), 3u);

    // The route is complete: a fourth click does nothing.
    map.Click(kIn1);
    // After the last hit even a miss is ignored: it sends no event and does not reset the finished
    // route.
    map.Click(kNowhere);
    EXPECT_EQ(map.view.events.size(), 3u);
    EXPECT_EQ(map.rules.routeLines.size(), 3u);
    EXPECT_EQ(map.rules.markers.size(), 3u);
    EXPECT_EQ(map.view.added, 3);
}

TEST(ScrollMapRoute, FirstClickOutsideAreaOneMarksAndStaysFirst)
{
    st_Map map;
    map.Click(kNowhere);
    EXPECT_EQ(map.view.events, (std::vector<std::string>{"miss1"}));
    ASSERT_EQ(map.rules.markers.size(), 1u);
    const st_MapPoint centre = Centre(*map.rules.markers[0], map.rules.aspect);
    EXPECT_NEAR(centre.x, kNowhere.x, 1e-6f);
    EXPECT_NEAR(centre.y, kNowhere.y, 1e-6f);
    // A missed first click shows a marker and sends its event but is not counted, so the route has
    // still not begun.
    EXPECT_EQ(map.rules.clickCount, 0);

    // The next click is the first again: it must hit "1", and the stray marker goes.
    map.Click(kIn2);
    // The point lies inside area "2", but the first click is judged against area "1" alone, so
    // this is a miss.
    EXPECT_EQ(map.view.events.back(), "miss1");
    map.Click(kIn1);
    EXPECT_EQ(map.view.events.back(), "hit1");
    EXPECT_EQ(map.rules.clickCount, 1);
    EXPECT_EQ(map.rules.markers.size(), 1u);
    // Each new first click takes away the stray marker before it: the second click removes the
    // first one's, the third removes the second one's. Only the marker of the hit is left.
    EXPECT_EQ(map.view.removed, 2);
    map.Click(kIn2);
    EXPECT_EQ(map.view.events.back(), "hit2");
    ASSERT_EQ(map.rules.routeLines.size(), 2u);
    ExpectLine(map.rules.routeLines[1], kIn1, kIn2, "leg from the new first point");
}

TEST(ScrollMapRoute, MissOnTheLastClickResetsToTheFirstPoint)
{
    st_Map map;
    map.Click(kIn1);
    map.Click(kIn2);
    map.Click(kNowhere);
    EXPECT_EQ(map.view.events, (std::vector<std::string>{"hit1", "hit2", "miss3"}));
    // The markers of the second point and of the miss are both gone; the one left must be centred
    // on the first point.
    ASSERT_EQ(map.rules.markers.size(), 1u);
    const st_MapPoint centre = Centre(*map.rules.markers[0], map.rules.aspect);
    EXPECT_NEAR(centre.x, kIn1.x, 1e-6f);
    EXPECT_NEAR(centre.y, kIn1.y, 1e-6f);
    ASSERT_EQ(map.rules.routeLines.size(), 1u);
    ExpectLine(map.rules.routeLines[0], kIn1, kIn1, "the first point alone");
    // Removed markers must leave this list too, or the next Update would go on growing them. The
    // first point's marker is still in it because no time has passed yet.
    EXPECT_EQ(map.rules.growingMarkers.size(), 1u);
    // The count goes back to 1 and not to 0: the first point remains valid and area "2" is
    // expected next.
    EXPECT_EQ(map.rules.clickCount, 1);

    // The next click is the second.
    map.Click(kIn2);
    EXPECT_EQ(map.view.events.back(), "hit2");
    ASSERT_EQ(map.rules.routeLines.size(), 2u);
    ExpectLine(map.rules.routeLines[1], kIn1, kIn2, "second leg again");
    map.Click(kIn3);
    EXPECT_EQ(map.view.events.back(), "hit3");
}

TEST(ScrollMapRoute, MissBeforeTheLastClickCountsAndTheRouteGoesOn)
{
    st_Map map;
    map.Click(kIn1);
    map.Click(kNowhere);
    EXPECT_EQ(map.view.events, (std::vector<std::string>{"hit1", "miss2"}));
    // Unlike a miss on the first or the last click, this one is counted and keeps its marker, so
    // the next click is judged against area "3".
    EXPECT_EQ(map.rules.clickCount, 2);
    EXPECT_EQ(map.rules.markers.size(), 2u);
    map.Click(kIn3);
    EXPECT_EQ(map.view.events.back(), "hit3");
    // The leg starts where the player really clicked, not in the area that was missed.
    ExpectLine(map.rules.routeLines.back(), kNowhere, kIn3, "leg from the miss");
}

TEST(ScrollMapRoute, ClicksAreJudgedInMapCoordinatesWhileScrolled)
{
    st_Map map;
    map.rules.MouseMoved(0.97f, 0.97f);
    for (int frame = 0; frame < 10; ++frame)
        map.rules.Update(0.1f);
    // Without any scrolling, screen and map coordinates would be the same and the test would prove
    // nothing.
    ASSERT_LT(map.rules.tiles[0]->y, 0.0f);
    // The circle of "3" is now on the screen, where the map's (0.3, 1.125) is.
    map.Click(kIn1);
    map.Click(kIn2);
    // The tile's offset turns the map point into a screen point. 0.049 below the centre is just
    // inside the radius of 0.05. The two hits before it are needed, since only the third click is
    // judged against area "3".
    map.rules.Click(0.3f + map.rules.tiles[0]->x, 1.125f + map.rules.tiles[0]->y + 0.049f);
    EXPECT_EQ(map.view.events.back(), "hit3");
}

TEST(ScrollMapRoute, EscapeSendsExitAndTheMapStays)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGScrollMap game;
    auto element = ParseElement(kMapXml);
    game.FromXml(element.get());
    game.Start("chart", &caller.logic);
    ASSERT_TRUE(game.IsRunning());
    game.KeyPressed(cl_MGScrollMap::kKeyEscape);
    // The whole list is compared, so this also shows that starting the map sends no event.
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"exit"}));
    // Escape only reports the wish to leave. The map runs on until Abort is called, which is left
    // to the caller.
    EXPECT_TRUE(game.Update(0.1f));
    // Without a window the map is not laid out, but clicks still reach the route.
    game.MouseUp(0.5f, 0.5f, 1);
    EXPECT_EQ(caller.Count("miss1"), 1);
    game.Abort();
    EXPECT_FALSE(game.IsRunning());
}

TEST(ScrollMapMarkers, MarkerGrowsCentredToItsFullSize)
{
    st_Map map;
    map.Click(kIn1);
    ASSERT_EQ(map.rules.markers.size(), 1u);
    // The reference stays good over the updates below, as growing changes the marker in place and
    // nothing removes it.
    const st_ScrollMapItem& marker = *map.rules.markers[0];
    EXPECT_FLOAT_EQ(marker.width, 0.01f);
    EXPECT_FLOAT_EQ(marker.targetWidth, 0.05f);
    // 0.15 per second in steps of 0.1 s: 0.025, 0.04, then full at 0.05 and no further.
    const float heights[] = {0.025f, 0.04f, 0.05f, 0.05f};
    // The corner has to move as the marker grows, or the centre would drift: growing by 0.015
    // takes y up by 0.0075 and x left by 0.005625 at 4:3.
    for (float height : heights) {
        map.rules.Update(0.1f);
        EXPECT_NEAR(marker.height, height, 1e-6f);
        EXPECT_NEAR(marker.width, height, 1e-6f);
        const st_MapPoint centre = Centre(marker, map.rules.aspect);
        EXPECT_NEAR(centre.x, kIn1.x, 1e-6f);
        EXPECT_NEAR(centre.y, kIn1.y, 1e-6f);
    }
    EXPECT_TRUE(map.rules.growingMarkers.empty());
    // The third step would reach 0.055 and is cut to 0.05, which takes the marker off the growing
    // list. The fourth update therefore resizes nothing.
    EXPECT_EQ(map.view.resized, 3);
}

TEST(ScrollMapMarkers, DebugKeyMarksEveryArea)
{
    st_Map map;
    map.rules.showDebug();
    // The markers follow the order of the tiles that hold the areas, so index 2 is the circle on
    // the first tile of the second row.
    ASSERT_EQ(map.rules.markers.size(), 3u);
    // Rectangles are marked at (0, 0), circles at their centre.
    EXPECT_NEAR(Centre(*map.rules.markers[0], map.rules.aspect).x, 0.0f, 1e-6f);
    EXPECT_NEAR(Centre(*map.rules.markers[2], map.rules.aspect).y, 1.125f, 1e-6f);
    // Marking the areas is not a click: no action is sent.
    EXPECT_TRUE(map.view.events.empty());
}

// The demo's sea chart: it reads as a scroll map from the chapter's data, the chart's logic
// names it, its pictures are in the bundle, and its route can be traced on a 1280 x 1024 window
// where the end-to-end run clicks it.
TEST(ScrollMapDemo, TheSeaChartIsAScrollMapWithATraceableRoute)
{
    const std::string data = std::string(RUVO_SOURCE_DIR) + "/data/";
    const std::string bundle = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MinigameManager manager;
    TiXmlDocument document;
    ASSERT_TRUE(ParseXmlFile(document, data + "gamedata/chapter1/scrollmap.rvd"));
    for (TiXmlElement* e = document.RootElement()->FirstChildElement("minigame"); e; e = e->NextSiblingElement("minigame"))
        manager.LoadFromXml(e, "GAMEDATA", false);
    // The cast gives null both when the name is not in the data and when it belongs to another
    // type of minigame.
    auto* chart = dynamic_cast<cl_MGScrollMap*>(manager.GetMinigame("mg_chart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(log.Errors(), 0) << log.All();
    cl_ScrollMapRules& rules = chart->GetRules();
    ASSERT_TRUE(rules.IsUsable());
    for (const auto& tile : rules.tiles)
        EXPECT_TRUE(std::ifstream(bundle + "common/minigames/" + tile->image).good()) << tile->image;
    EXPECT_TRUE(std::ifstream(bundle + "common/minigames/" + rules.markerPicture).good());
    EXPECT_TRUE(std::ifstream(bundle + "common/icon_items_chart.dds").good());

    TiXmlDocument item;
    ASSERT_TRUE(ParseXmlFile(item, data + "ruvpdata/chapter1/items/chart.xml"));
    std::map<std::string, std::string> parameters;
    for (TiXmlElement* p = item.RootElement()->FirstChildElement("logic")->FirstChildElement("parameter"); p;
         p = p->NextSiblingElement("parameter"))
        parameters[p->Attribute("key")] = p->Attribute("assetid");
    // The item names the map by this text alone, so renaming the minigame in the chapter's data
    // means changing the item as well.
    EXPECT_EQ(parameters["map"], "mg_chart");

    // The map is larger than the window both ways; the tower lies below it at the start.
    cl_FakeView view;
    rules.SetView(&view);
    // The rules are started directly, without the minigame around them, so no scene or window is
    // needed. 1.25 is 1280 / 1024.
    rules.Start(1.25f, 1280, 1024);
    EXPECT_GT(float(rules.mapPixelWidth), 1280.0f * 1.5f);
    EXPECT_GT(float(rules.mapPixelHeight), 1024.0f * 1.5f);
    const st_ScrollMapBounding* tower = rules.getBoundingByID("3");
    ASSERT_NE(tower, nullptr);
    EXPECT_GT(tower->centerY, 1.0f);
    // Where the end-to-end run clicks: harbour and bridge on the first screen, the tower after
    // scrolling down to the map's edge (to within a step).
    rules.Click(0.216f, 0.495f);
    rules.Click(0.576f, 0.675f);
    rules.MouseMoved(0.5f, 0.97f);
    for (int frame = 0; frame < 100; ++frame)
        rules.Update(0.1f);
    // The lowest position shows the map's last screen height. A step that would pass it is
    // dropped, so the map can stop short by up to one step; the tolerance is that step of 0.04 and
    // a little for rounding.
    EXPECT_NEAR(rules.tiles[0]->y, 1.0f - float(rules.mapPixelHeight) / 1024.0f, 0.04f + 1e-4f);
    // This is a point on the screen and hits the tower only where the scrolling above stopped. A
    // change to the map's height, the scroll speed or the frame time may mean choosing it anew.
    rules.Click(0.828f, 0.415f);
    EXPECT_EQ(view.events, (std::vector<std::string>{"route_harbour", "route_bridge", "route_tower"}));
    // The fake view is declared after the manager and destroyed before it, so the chart's rules
    // must let go of it while it still exists.
    rules.SetView(nullptr);
}

}  // namespace
