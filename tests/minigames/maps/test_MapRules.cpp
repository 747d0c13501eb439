// The map game's rules apart from OGRE: its data, its click areas and which part a point hits.
#include "minigames/maps/MapRules.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include "minigames/MinigameTestSupport.h"
#include "support/CapturingLogger.h"

namespace {

// Builds map parts and click areas by hand or from XML and checks the rules applied to them, with
// no picture or overlay involved. Rect and Circle fill just the fields of their own shape, AddPart
// puts such areas into a part, and IdAt turns the part found at a point into its id. Among the
// rules, ReadMap fills settings and parts, makeBoundingRelative rewrites the areas in place as
// screen positions, and FirstPartAt tests a point against them. The order of the parts matters,
// since the first match wins both for points and for area IDs.
st_MapBounding Rect(float x0, float y0, float x1, float y1)
{
    st_MapBounding area;
    area.type = "rect";
    area.upperLeftX = x0;
    area.upperLeftY = y0;
    area.bottomRightX = x1;
    area.bottomRightY = y1;
    return area;
}

st_MapBounding Circle(float x, float y, float radius)
{
    st_MapBounding area;
    area.type = "circle";
    area.centerX = x;
    area.centerY = y;
    area.radius = radius;
    return area;
}

// The list owns the part through a unique_ptr and the part owns its areas. Parts are appended in
// data order, and a pointer from FirstPartAt is good for as long as the list keeps the part.
void AddPart(MapParts& parts, const std::string& id, bool visible, std::vector<st_MapBounding> areas)
{
    auto part = std::make_unique<st_MapListItem>();
    part->id = id;
    part->visible = visible;
    part->areas = std::move(areas);
    parts.push_back(std::move(part));
}

// An empty string stands for no part, so the parts of these tests need ids that are not empty.
std::string IdAt(const MapParts& parts, float x, float y)
{
    const st_MapListItem* part = MapRules::FirstPartAt(parts, {x, y});
    return part ? part->id : "";
}

}  // namespace

TEST(MapRules, AreasHoldTheirEdgesButNotACircleRim)
{
    // The circle's numbers are exact in binary: 0.75 - 0.5 equals the radius 0.25, and a distance
    // equal to the radius is outside. The diagonal point is 0.2 off in x and in y, about 0.283
    // from the centre, so it is outside although each offset alone is below 0.25.
    const struct {
        const char* what;
        st_MapBounding area;
        float x, y;
        bool inside;
    } cases[] = {
        {"rect upper-left corner", Rect(0.2f, 0.2f, 0.4f, 0.6f), 0.2f, 0.2f, true},
        {"rect bottom-right corner", Rect(0.2f, 0.2f, 0.4f, 0.6f), 0.4f, 0.6f, true},
        {"rect inside", Rect(0.2f, 0.2f, 0.4f, 0.6f), 0.3f, 0.5f, true},
        {"rect right of it", Rect(0.2f, 0.2f, 0.4f, 0.6f), 0.41f, 0.5f, false},
        {"rect above it", Rect(0.2f, 0.2f, 0.4f, 0.6f), 0.3f, 0.19f, false},
        {"circle centre", Circle(0.5f, 0.5f, 0.25f), 0.5f, 0.5f, true},
        {"circle rim", Circle(0.5f, 0.5f, 0.25f), 0.75f, 0.5f, false},
        {"circle just inside its rim", Circle(0.5f, 0.5f, 0.25f), 0.74f, 0.5f, true},
        {"circle diagonal outside", Circle(0.5f, 0.5f, 0.25f), 0.7f, 0.7f, false},
        {"unknown type", [] { st_MapBounding a = Rect(0, 0, 1, 1); a.type = "poly"; return a; }(), 0.5f, 0.5f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapRules::chkBounding(c.area, {c.x, c.y}), c.inside) << c.what;
}

TEST(MapRules, TheFirstVisiblePartInDataOrderWins)
{
    MapParts parts;
    AddPart(parts, "hidden", false, {Rect(0.0f, 0.0f, 1.0f, 1.0f)});
    AddPart(parts, "first", true, {Circle(0.9f, 0.9f, 0.05f), Rect(0.2f, 0.2f, 0.6f, 0.6f)});
    AddPart(parts, "second", true, {Rect(0.4f, 0.4f, 0.8f, 0.8f)});
    AddPart(parts, "noareas", true, {});

    EXPECT_EQ(IdAt(parts, 0.5f, 0.5f), "first");    // both overlap here
    EXPECT_EQ(IdAt(parts, 0.9f, 0.9f), "first");    // its second area
    EXPECT_EQ(IdAt(parts, 0.7f, 0.7f), "second");
    EXPECT_EQ(IdAt(parts, 0.1f, 0.1f), "");         // only the invisible part lies there
    // The wide area of this part covers the point all along; its visible flag alone kept it from
    // winning over "first".
    parts[0]->visible = true;
    EXPECT_EQ(IdAt(parts, 0.5f, 0.5f), "hidden");
}

TEST(MapRules, MakeBoundingRelativePlacesCornersAndCentresButKeepsRadii)
{
    MapParts parts;
    AddPart(parts, "a", true, {Rect(0.0f, 0.5f, 1.0f, 1.0f), Circle(0.5f, 0.25f, 0.1f)});
    // The map lies at (0.125, 0.1) and is 0.75 wide and 0.8 high, so a fraction f becomes 0.125 +
    // 0.75 f across and 0.1 + 0.8 f down. The corner (1, 1) goes to (0.875, 0.9) and the centre
    // (0.5, 0.25) to (0.5, 0.3).
    MapRules::makeBoundingRelative(parts, 0.125f, 0.1f, 0.75f, 0.8f);
    const st_MapBounding& rect = parts[0]->areas[0];
    EXPECT_FLOAT_EQ(rect.upperLeftX, 0.125f);
    EXPECT_FLOAT_EQ(rect.upperLeftY, 0.5f);
    EXPECT_FLOAT_EQ(rect.bottomRightX, 0.875f);
    EXPECT_FLOAT_EQ(rect.bottomRightY, 0.9f);
    const st_MapBounding& circle = parts[0]->areas[1];
    EXPECT_FLOAT_EQ(circle.centerX, 0.5f);
    EXPECT_FLOAT_EQ(circle.centerY, 0.3f);
    EXPECT_FLOAT_EQ(circle.radius, 0.1f);
}

TEST(MapRules, ReadingTheDataKeepsPartsInOrderAndIgnoresStrayAreas)
{
    cl_CapturingLogger log;
    auto element = ParseElement(R"(
      <minigame name="m" type="map" mainpicture="map.png" ElseEvent="away" SizeX="1.2" SizeY="0.9" U="0.75" V="0.5">
        <part ID="inn">
          <event>go_inn</event>
          <condition>_globals.inn_known</condition>
          <image posx="0.1" posy="0.2" U0="0" V0="0.5" U1="0.25" V1="0.75" Width="0.25" Height="0.25">parts.png</image>
        </part>
        <part ID="tower"><event>go_tower</event></part>
        <part ID="inn"><event>shadowed</event></part>
        <picarea type="rect" ID="inn"><upperleft>0.1 0.2</upperleft><bottomright>0.3 0.4</bottomright></picarea>
        <picarea type="circle" ID="tower"><center>0.6 0.7</center><radius>0.05</radius></picarea>
        <picarea type="polygon" ID="inn"><upperleft>0 0</upperleft></picarea>
        <picarea type="rect" ID="nowhere"><upperleft>0 0</upperleft></picarea>
        <picarea ID="inn"><upperleft>0 0</upperleft></picarea>
        <picarea type="rect"><upperleft>0 0</upperleft></picarea>
        <picarea type="rect" ID="tower"/>
      </minigame>)");
    ASSERT_TRUE(element);
    st_MapSettings settings;
    MapParts parts;
    MapRules::ReadMap(element.get(), settings, parts);

    EXPECT_EQ(settings.mainPicture, "map.png");
    EXPECT_EQ(settings.elseEvent, "away");
    EXPECT_FLOAT_EQ(settings.sizeX, 1.2f);
    EXPECT_FLOAT_EQ(settings.sizeY, 0.9f);
    EXPECT_FLOAT_EQ(settings.u, 0.75f);
    EXPECT_FLOAT_EQ(settings.v, 0.5f);

    // The repeated ID makes a third part of its own rather than replacing the first.
    ASSERT_EQ(parts.size(), 3u);
    const st_MapListItem& inn = *parts[0];
    EXPECT_EQ(inn.id, "inn");
    EXPECT_EQ(inn.event, "go_inn");
    EXPECT_EQ(inn.condition, "_globals.inn_known");
    EXPECT_EQ(inn.image, "parts.png");
    EXPECT_FLOAT_EQ(inn.posX, 0.1f);
    EXPECT_FLOAT_EQ(inn.posY, 0.2f);
    EXPECT_FLOAT_EQ(inn.imageLeft, 0.0f);
    EXPECT_FLOAT_EQ(inn.imageTop, 0.5f);
    EXPECT_FLOAT_EQ(inn.imageRight, 0.25f);
    EXPECT_FLOAT_EQ(inn.imageBottom, 0.75f);
    EXPECT_FLOAT_EQ(inn.width, 0.25f);
    EXPECT_FLOAT_EQ(inn.height, 0.25f);
    // Reading does not judge conditions, so a part starts out invisible until something sets the
    // flag.
    EXPECT_FALSE(inn.visible);
    // Only the rectangle: the polygon, the areas without type or ID and the one naming no part go.
    ASSERT_EQ(inn.areas.size(), 1u);
    EXPECT_EQ(inn.areas[0].type, "rect");
    EXPECT_FLOAT_EQ(inn.areas[0].upperLeftX, 0.1f);
    EXPECT_FLOAT_EQ(inn.areas[0].bottomRightY, 0.4f);

    const st_MapListItem& tower = *parts[1];
    EXPECT_TRUE(tower.image.empty());
    EXPECT_TRUE(tower.condition.empty());
    ASSERT_EQ(tower.areas.size(), 2u);
    EXPECT_EQ(tower.areas[0].type, "circle");
    EXPECT_FLOAT_EQ(tower.areas[0].centerX, 0.6f);
    EXPECT_FLOAT_EQ(tower.areas[0].centerY, 0.7f);
    EXPECT_FLOAT_EQ(tower.areas[0].radius, 0.05f);
    // A rectangle without its corners is kept, all zero.
    EXPECT_EQ(tower.areas[1].type, "rect");
    EXPECT_FLOAT_EQ(tower.areas[1].bottomRightX, 0.0f);
    // The second part with the id "inn" gets no areas: they go to the first.
    EXPECT_TRUE(parts[2]->areas.empty());
    // The four dropped areas leave no error in the log.
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

TEST(MapRules, MissingSettingsKeepTheirValuesAndAZeroTextureWindowIsRefused)
{
    cl_CapturingLogger log;
    st_MapSettings settings;
    // Set beforehand, so that a ReadMap which reset missing or refused values would show.
    settings.sizeX = 0.8f;
    settings.u = 0.5f;
    MapParts parts;
    auto element = ParseElement(R"(<minigame U="0" V="-1"/>)");
    MapRules::ReadMap(element.get(), settings, parts);
    EXPECT_TRUE(settings.mainPicture.empty());
    EXPECT_TRUE(settings.elseEvent.empty());
    EXPECT_FLOAT_EQ(settings.sizeX, 0.8f);
    EXPECT_FLOAT_EQ(settings.u, 0.5f);
    // Nothing set v before, so the refused -1 leaves its starting value of 1.
    EXPECT_FLOAT_EQ(settings.v, 1.0f);
    EXPECT_EQ(log.Count("'U' must be above 0"), 1) << log.All();
    EXPECT_EQ(log.Count("'V' must be above 0"), 1) << log.All();
    EXPECT_TRUE(parts.empty());
    // The call has to return without touching the null element.
    MapRules::ReadMap(nullptr, settings, parts);
}
