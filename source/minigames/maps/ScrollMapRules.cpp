/*
 * Keeps the state of a scrolling map built from a grid of tiles and judges a route of numbered
 * clicks on it, without drawing. FromXml() reads tiles, then the click areas attached to them;
 * Start() works out pixel sizes, positions and edge zones. MouseMoved() picks a zone, Update()
 * scrolls by it and grows markers, and Click() tests each point against the area carrying that
 * click's number. Tiles move in screen fractions, while areas, clicks, markers and route lines
 * stay relative to the first tile, so scrolling leaves them valid. Changes are reported through
 * m_View, which may be null.
 */
#include "minigames/maps/ScrollMapRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"

namespace {

std::string Text(TiXmlElement* element)
{
    // TinyXML returns null for an element without text, and a std::string must not be built from
    // null, so both cases end as an empty string.
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

std::string Attribute(TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

float ReadFloat(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    // Text that does not begin with a number leaves end at begin and gives 0; so do "nan", "inf"
    // and numbers too large for a float. Trailing text is ignored: "0.5x" reads as 0.5.
    return end == begin || !std::isfinite(value) ? 0.0f : value;
}

// OGRE's colour text: "r g b [a]"; fewer than three numbers read as black.
void ParseColour(const std::string& text, float colour[4])
{
    std::istringstream in(text);
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int count = 0;
    // With "1 0 0" the loop stops at three and the alpha keeps its preset 1, an opaque red.
    while (count < 4 && in >> values[count])
        ++count;
    // Values already read are thrown away too, so "1 0" gives opaque black and not a half-read
    // colour.
    if (count < 3) {
        values[0] = values[1] = values[2] = 0.0f;
        values[3] = 1.0f;
    }
    std::copy(values, values + 4, colour);
}

// Builds a rectangle in screen fractions. The name goes into action as well because translateMap()
// takes the direction from there.
std::unique_ptr<st_ScrollMapBounding> Zone(const char* name, float x0, float y0, float x1, float y1)
{
    auto zone = std::make_unique<st_ScrollMapBounding>();
    zone->logic = name;
    zone->action = name;
    zone->type = "rect";
    zone->upperLeftX = x0;
    zone->upperLeftY = y0;
    zone->bottomRightX = x1;
    zone->bottomRightY = y1;
    return zone;
}

}  // namespace

// Expects the point in the same coordinates as the area: screen fractions for edge zones,
// first-tile-relative ones for click areas. An area of another type contains no point.
bool ScrollMapInside(const st_ScrollMapBounding& area, const st_MapPoint& p)
{
    if (area.type == "circle")
        return InsideMapCircle({area.centerX, area.centerY}, area.radius, p);
    if (area.type == "rect")
        return InsideMapRect({area.upperLeftX, area.upperLeftY}, {area.bottomRightX, area.bottomRightY}, p);
    return false;
}

std::vector<std::unique_ptr<st_ScrollMapBounding>> MakeScrollZones()
{
    // The corners come before the edges they touch, so a corner scrolls diagonally.
    std::vector<std::unique_ptr<st_ScrollMapBounding>> zones;
    zones.push_back(Zone("LEFT", 0.0f, 0.05f, 0.05f, 0.95f));
    zones.push_back(Zone("LEFTUP", 0.0f, 0.0f, 0.05f, 0.05f));
    zones.push_back(Zone("LEFTDOWN", 0.0f, 0.95f, 0.05f, 1.0f));
    zones.push_back(Zone("RIGHTDOWN", 0.95f, 0.95f, 1.0f, 1.0f));
    zones.push_back(Zone("RIGHTUP", 0.95f, 0.0f, 1.0f, 0.05f));
    zones.push_back(Zone("RIGHT", 0.95f, 0.05f, 1.0f, 0.95f));
    zones.push_back(Zone("UP", 0.05f, 0.0f, 0.95f, 0.05f));
    // This strip runs to x 1.0 and so overlaps RIGHTDOWN. A pointer at (0.97, 0.97) lies in both,
    // and gets the corner because that was added earlier and FindScrollZone() takes the first
    // match.
    zones.push_back(Zone("DOWN", 0.05f, 0.95f, 1.0f, 1.0f));
    return zones;
}

// The result points into the given list and is valid only as long as that list keeps its zones.
const st_ScrollMapBounding* FindScrollZone(const std::vector<std::unique_ptr<st_ScrollMapBounding>>& zones,
                                           const st_MapPoint& p)
{
    for (const auto& zone : zones)
        if (ScrollMapInside(*zone, p))
            return zone.get();
    return nullptr;
}

// Gives the movement of the tiles, which is opposite to the view's: at the left edge they move
// right by s to uncover what lies there. Corners move by the full s on both axes.
st_MapPoint ScrollDirection(const std::string& zone, float s)
{
    if (zone == "LEFT")
        return {s, 0.0f};
    if (zone == "RIGHT")
        return {-s, 0.0f};
    if (zone == "UP")
        return {0.0f, s};
    if (zone == "DOWN")
        return {0.0f, -s};
    if (zone == "LEFTUP")
        return {s, s};
    if (zone == "LEFTDOWN")
        return {s, -s};
    if (zone == "RIGHTUP")
        return {-s, s};
    if (zone == "RIGHTDOWN")
        return {-s, -s};
    return {};
}

// Keeps the first tile between 1 - size and 0 on each axis, so the map covers the screen. Sizes
// are in screens: with a width of 2, x may run from -1 to 0. The axes are judged apart, so a
// diagonal scroll goes on along one edge.
st_MapPoint ClampScroll(const st_MapPoint& move, const st_MapPoint& firstTile, float mapWidth, float mapHeight)
{
    st_MapPoint clamped = move;
    const float x = firstTile.x + move.x;
    // A step that would cross the limit is dropped whole, not shortened: from -0.98 with a width
    // of 2, a step of -0.05 gives no movement. For a map narrower than the screen one of the two
    // tests holds for any x, so it stays put.
    if (x > 0.0f || x < 1.0f - mapWidth)
        clamped.x = 0.0f;
    const float y = firstTile.y + move.y;
    if (y > 0.0f || y < 1.0f - mapHeight)
        clamped.y = 0.0f;
    return clamped;
}

// Returns true only for a map that Start() can lay out. Tiles are appended to those already held,
// so Unload() has to come before a second read.
bool cl_ScrollMapRules::FromXml(TiXmlElement* element, const std::string& name)
{
    // Cleared first, so an early return cannot leave the verdict of an earlier read standing.
    m_Usable = false;
    if (!element)
        return false;
    mapWidth = FiniteAttributeOr(element, "SizeX", 0.0f);
    mapHeight = FiniteAttributeOr(element, "SizeY", 0.0f);
    columns = IntAttributeOr(element, "xparts", 0);
    rows = IntAttributeOr(element, "yparts", 0);
    scrollSpeed = FiniteAttributeOr(element, "ScrollSpeed", 0.0f);
    startX = FiniteAttributeOr(element, "StartPosx", 0.0f);
    startY = FiniteAttributeOr(element, "StartPosy", 0.0f);
    firstX = FiniteAttributeOr(element, "FirstPosx", 0.0f);
    firstY = FiniteAttributeOr(element, "FirstPosy", 0.0f);
    clickLimit = IntAttributeOr(element, "NumKlicks", 0);
    for (TiXmlElement* part = element->FirstChildElement("part"); part; part = part->NextSiblingElement("part"))
        loadPartsfromXML(part);
    // Areas come after the parts because each looks up its tile by ID among those already loaded.
    for (TiXmlElement* area = element->FirstChildElement("picarea"); area; area = area->NextSiblingElement("picarea"))
        loadRectsfromXML(area);
    loadMapMarkersfromXML(element);

    if (columns <= 0 || rows <= 0) {
        LOG_ERROR("The scroll map '%s' has no tile grid (xparts %i, yparts %i): it will not start.", name.c_str(), columns,
                  rows);
        return false;
    }
    // Multiplied as long long, since two large int attributes could overflow. Surplus parts pass
    // the test, but calculatePartPositions() places just the first columns * rows of them.
    const long long needed = (long long)columns * rows;
    if ((long long)tiles.size() < needed) {
        LOG_ERROR("The scroll map '%s' has %i parts for a grid of %i x %i: it will not start.", name.c_str(),
                  int(tiles.size()), columns, rows);
        return false;
    }
    m_Usable = true;
    return true;
}

// Document order matters: the tiles are later laid out row by row in the order they are read here.
void cl_ScrollMapRules::loadPartsfromXML(TiXmlElement* part)
{
    auto tile = std::make_unique<st_ScrollMapItem>();
    tile->id = Attribute(part, "ID");
    TiXmlElement* image = part->FirstChildElement("image");
    tile->image = Text(image);
    tile->u = FiniteAttributeOr(image, "U", 0.0f);
    tile->v = FiniteAttributeOr(image, "V", 0.0f);
    tile->width = FiniteAttributeOr(image, "Width", 0.0f);
    tile->height = FiniteAttributeOr(image, "Height", 0.0f);
    tiles.push_back(std::move(tile));
}

void cl_ScrollMapRules::loadRectsfromXML(TiXmlElement* picarea)
{
    const std::string type = Attribute(picarea, "type");
    const std::string id = Attribute(picarea, "ID");
    // An area with no ID, or of a type other than these two, is dropped without a message. This
    // also makes the else branch below mean a circle.
    if (type.empty() || id.empty() || (type != "rect" && type != "circle"))
        return;
    // If several tiles share an ID, the first one gets the area.
    auto tile = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t->id == id; });
    if (tile == tiles.end())
        return;
    auto area = std::make_unique<st_ScrollMapBounding>();
    area->type = type;
    area->logic = Attribute(picarea, "logic");
    area->action = Text(picarea->FirstChildElement("action"));
    area->elseaction = Text(picarea->FirstChildElement("elseaction"));
    if (type == "rect") {
        const st_MapPoint ul = parseVector2(Text(picarea->FirstChildElement("upperleft")));
        const st_MapPoint br = parseVector2(Text(picarea->FirstChildElement("bottomright")));
        // Still fractions as written in the data; makeTileBoundingRelative() turns them into map
        // positions at the first start.
        area->upperLeftX = ul.x;
        area->upperLeftY = ul.y;
        area->bottomRightX = br.x;
        area->bottomRightY = br.y;
    } else {
        const st_MapPoint centre = parseVector2(Text(picarea->FirstChildElement("center")));
        area->centerX = centre.x;
        area->centerY = centre.y;
        area->radius = ReadFloat(Text(picarea->FirstChildElement("radius")));
    }
    (*tile)->areas.push_back(std::move(area));
}

// Reads the first line and the first positionmarker element. If one is absent, its fields keep the
// values they had.
void cl_ScrollMapRules::loadMapMarkersfromXML(TiXmlElement* element)
{
    if (TiXmlElement* line = element->FirstChildElement("line")) {
        ParseColour(Attribute(line, "color"), lineColour);
        lineWidth = IntAttributeOr(line, "Width", 0);
    }
    if (TiXmlElement* marker = element->FirstChildElement("positionmarker")) {
        markerU = FiniteAttributeOr(marker, "U", 0.0f);
        markerV = FiniteAttributeOr(marker, "V", 0.0f);
        markerWidth = FiniteAttributeOr(marker, "Width", 0.0f);
        markerHeight = FiniteAttributeOr(marker, "Height", 0.0f);
        growSpeed = FiniteAttributeOr(marker, "GrowSpeed", 0.0f);
        markerPicture = Text(marker->FirstChildElement("picture"));
    }
}

// Frees the data and arms the flag that makes the next Start() lay out new tiles. It does not tell
// the view about the markers it drops, so a view holding panels for them must call ClearPos()
// first.
void cl_ScrollMapRules::Unload()
{
    areasRelative = true;
    // This and growingMarkers are plain pointers into edgeZones and markers, so they are emptied
    // along with their owners.
    activeZone = nullptr;
    growingMarkers.clear();
    markers.clear();
    routeLines.clear();
    clickPoints.clear();
    tiles.clear();
    edgeZones.clear();
    m_Usable = false;
}

namespace {
// Whole pixels, rounded down; a product that float arithmetic left a hair below a whole
// pixel counts as that pixel, so neighbouring tiles leave no gap.
// Sizes beyond a screen of a million pixels are taken as that, so sums stay in range.
int WholePixels(float value)
{
    const float kMost = float(1 << 20);
    // Written as a negated test so that NaN also gives 0.
    if (!(value > 0.0f))
        return 0;
    // 99.9995 becomes 100, while 99.5 stays 99.
    return value >= kMost ? int(kMost) : int(std::floor(value + 1e-3f));
}

int ClampedSum(long long sum)
{
    return int(std::min<long long>(sum, std::numeric_limits<int>::max()));
}
}  // namespace

// A tile's width is measured in screen heights, hence the division by the aspect; the map's width
// is a plain fraction of the screen width. At 1600 x 800 a tile of 0.5 x 0.5 becomes 0.5 / 2 *
// 1600 = 400 by 400 pixels.
void cl_ScrollMapRules::SetTilePixelSizes(float aspectRatio, int width, int height)
{
    aspect = aspectRatio > 0.0f ? aspectRatio : 1.0f;
    viewportWidth = width;
    viewportHeight = height;
    mapPanelPixelWidth = WholePixels(mapWidth * float(width));
    mapPanelPixelHeight = WholePixels(mapHeight * float(height));
    for (auto& tile : tiles) {
        tile->pixelWidth = WholePixels(tile->width / aspect * float(width));
        tile->pixelHeight = WholePixels(tile->height * float(height));
    }
}

// Begins a new route and puts the view at its start position. The pixel sizes come first because
// the layout below adds them up.
void cl_ScrollMapRules::Start(float aspectRatio, int width, int height)
{
    SetTilePixelSizes(aspectRatio, width, height);
    clickPoints.clear();
    clickCount = 0;
    activeZone = nullptr;
    // Done once per loaded data. The areas are scaled in place, so a second pass would scale them
    // again; the first pass also finds the first tile at (0, 0), which makes them relative to it.
    if (areasRelative) {
        calculatePartPositions();
        initScrollBoundings();
        makeBoundingRelative(0.0f, 0.0f);
        areasRelative = false;
    }
    if (tiles.empty())
        return;
    // Taken before the loop, which moves the first tile itself. Wherever the last game left it, it
    // ends at -startX: from -0.2 with startX 0.5 the offset is 0.3, giving -0.5.
    const float offsetX = startX + tiles[0]->x;
    const float offsetY = startY + tiles[0]->y;
    for (auto& tile : tiles) {
        tile->x -= offsetX;
        tile->y -= offsetY;
    }
}

// Lays the tiles edge to edge by adding whole pixel sizes, then converts the sums to screen
// fractions. On a 1000 pixel wide screen with mapWidth 2 the panel is 2000 pixels, and a tile
// starting at 500 gets 500 / 2000 * 2 = 0.5.
void cl_ScrollMapRules::calculatePartPositions()
{
    mapPixelWidth = 0;
    mapPixelHeight = 0;
    const size_t needed = size_t(std::max(columns, 0)) * size_t(std::max(rows, 0));
    // Guards the tile indexing and the divisions below. The map size then stays 0, with which
    // ClampScroll() allows no movement.
    if (tiles.size() < needed || mapPanelPixelWidth <= 0 || mapPanelPixelHeight <= 0)
        return;
    long long rowTop = 0;
    for (int row = 0; row < rows; ++row) {
        long long left = 0;
        for (int column = 0; column < columns; ++column) {
            st_ScrollMapItem& tile = *tiles[size_t(column) + size_t(columns) * size_t(row)];
            tile.x = float(left) / float(mapPanelPixelWidth) * mapWidth;
            // Rows are placed like columns, in screen fractions of the panel's height.
            tile.y = float(rowTop) / float(mapPanelPixelHeight) * mapHeight;
            left += tile.pixelWidth;
        }
        // The first tile of a row sets its height, and the first row alone sets the map's width
        // below, so tiles in one row should share a height and rows should be equally wide.
        rowTop += tiles[size_t(columns) * size_t(row)]->pixelHeight;
    }
    long long width = 0;
    for (int column = 0; column < columns; ++column)
        width += tiles[size_t(column)]->pixelWidth;
    mapPixelWidth = ClampedSum(width);
    mapPixelHeight = ClampedSum(rowTop);
}

void cl_ScrollMapRules::initScrollBoundings()
{
    edgeZones = MakeScrollZones();
}

void cl_ScrollMapRules::makeBoundingRelative(float x0, float y0)
{
    for (auto& tile : tiles)
        makeTileBoundingRelative(*tile, x0, y0);
}

// Turns an area's fractions into positions on the map. Rectangles scale with the whole map's size:
// 0.1 * 1.5 + 0 + 0.25 = 0.4 for a tile at 0.25. The radius is left as read.
void cl_ScrollMapRules::makeTileBoundingRelative(st_ScrollMapItem& tile, float x0, float y0)
{
    for (auto& area : tile.areas) {
        if (area->type == "rect") {
            area->upperLeftX = area->upperLeftX * mapWidth + x0 + tile.x;
            area->upperLeftY = area->upperLeftY * mapHeight + y0 + tile.y;
            area->bottomRightX = area->bottomRightX * mapWidth + x0 + tile.x;
            area->bottomRightY = area->bottomRightY * mapHeight + y0 + tile.y;
        } else if (area->type == "circle") {
            // A circle's centre is a fraction of its own tile: 0.5 on a tile 0.4 wide at 0.3, with
            // aspect 2, gives 0.5 * 0.4 / 2 + 0.3 = 0.4.
            area->centerX = area->centerX * tile.width / aspect + x0 + tile.x;
            area->centerY = area->centerY * tile.height + y0 + tile.y;
        }
    }
}

void cl_ScrollMapRules::MouseMoved(float x, float y)
{
    // The zone is kept until the next pointer move, so the map goes on scrolling under a resting
    // pointer.
    activeZone = FindScrollZone(edgeZones, {x, y});
}

void cl_ScrollMapRules::Update(float seconds)
{
    if (activeZone)
        translateMap(seconds);
    // A marker may finish in this step: grow a copy of the list.
    const std::vector<st_ScrollMapItem*> growing = growingMarkers;
    for (st_ScrollMapItem* marker : growing) {
        animateDot(*marker, seconds);
        if (marker->width >= marker->targetWidth && marker->height >= marker->targetHeight)
            growingMarkers.erase(std::find(growingMarkers.begin(), growingMarkers.end(), marker));
    }
}

// Moves the map by speed times time. Pixel sizes divided by the viewport give the map's size in
// screens, the unit ClampScroll() expects; the guard keeps these divisions from meeting a zero
// viewport.
void cl_ScrollMapRules::translateMap(float seconds)
{
    if (!activeZone || tiles.empty() || viewportWidth <= 0 || viewportHeight <= 0)
        return;
    const st_MapPoint move = ClampScroll(ScrollDirection(activeZone->action, seconds * scrollSpeed),
                                         {tiles[0]->x, tiles[0]->y}, float(mapPixelWidth) / float(viewportWidth),
                                         float(mapPixelHeight) / float(viewportHeight));
    // The tiles' quads are rebuilt only when the view really moves.
    if (move.x == 0.0f && move.y == 0.0f)
        return;
    MoveTiles(move.x, move.y);
}

void cl_ScrollMapRules::MoveTiles(float dx, float dy)
{
    for (auto& tile : tiles) {
        tile->x += dx;
        tile->y += dy;
    }
    if (m_View)
        m_View->TilesMoved();
}

// Grows a marker by the same step on both sides until its height reaches either target, then sets
// the full size at once. With a target of 0.08 x 0.05 and steps of 0.01, the width goes from about
// 0.04 straight to 0.08. Update() relies on this jump to see that the marker is done.
void cl_ScrollMapRules::animateDot(st_ScrollMapItem& marker, float seconds)
{
    const float grow = seconds * growSpeed;
    const float oldWidth = marker.width, oldHeight = marker.height;
    const float height = marker.height + grow;
    if (height >= marker.targetWidth || height >= marker.targetHeight) {
        marker.width = marker.targetWidth;
        marker.height = marker.targetHeight;
    } else {
        marker.height = height;
        marker.width += grow;
    }
    // Stays centred on its click point.
    marker.x -= (marker.width - oldWidth) / aspect / 2.0f;
    marker.y -= (marker.height - oldHeight) / 2.0f;
    if (m_View)
        m_View->MarkerResized(marker);
}

// Finds the first area, in loading order, that has this click number and contains the point. The
// point must be relative to the first tile.
const st_ScrollMapBounding* cl_ScrollMapRules::getCurrentBounding(float x, float y, const std::string& click) const
{
    for (const auto& tile : tiles)
        for (const auto& area : tile->areas)
            if (area->logic == click && ScrollMapInside(*area, {x, y}))
                return area.get();
    return nullptr;
}

// Ignores the position: Click() uses it after a miss, to find the area that was expected and its
// elseaction.
const st_ScrollMapBounding* cl_ScrollMapRules::getBoundingByID(const std::string& click) const
{
    for (const auto& tile : tiles)
        for (const auto& area : tile->areas)
            if (area->logic == click)
                return area.get();
    return nullptr;
}

// Judges one click of the route. With a limit of 3, clicks 1 to 3 are tested against the areas "1"
// to "3"; the fourth raises the count to 4 and is dropped, and later ones stop at the first check.
// A miss before the last click still counts and draws its leg.
void cl_ScrollMapRules::Click(float x, float y)
{
    if (tiles.empty())
        return;
    // Subtracting the first tile's position makes the point independent of how far the map is
    // scrolled.
    const st_MapPoint p{x - tiles[0]->x, y - tiles[0]->y};
    if (clickCount == 0)
        clickPoints.assign(1, p);
    // A complete route ignores further clicks until the next start.
    if (clickCount > clickLimit)
        return;
    clickCount += 1;
    if (clickCount > clickLimit)
        return;
    const std::string n = std::to_string(clickCount);
    const st_ScrollMapBounding* hit = getCurrentBounding(p.x, p.y, n);
    if (clickCount == 1) {
        ClearPos();
        routeLines.clear();
        // A first click beside its area does not open the route: its marker is drawn, but the next
        // click is number 1 again.
        if (!hit)
            clickCount = 0;
    }
    // clickPoints begins with the first point twice, so entry clickCount - 1 is the previous
    // click: after P1 it holds P1, P1, and click 2 draws its leg from entry 1. Click 1 gets a leg
    // from the point to itself.
    const st_MapPoint from = clickPoints[clickCount == 0 ? 0 : size_t(clickCount - 1)];
    AddPosLine(from, p);
    clickPoints.push_back(p);

    if (hit) {
        if (m_View)
            m_View->SendEvent(hit->action);
        return;
    }
    const st_ScrollMapBounding* expected = getBoundingByID(n);
    if (expected && !expected->elseaction.empty() && m_View)
        m_View->SendEvent(expected->elseaction);
    if (clickCount == clickLimit) {
        // A miss at the end: the route goes back to its first point.
        const st_MapPoint first = clickPoints.front();
        growingMarkers.clear();
        ClearPos();
        routeLines.clear();
        clickCount = 1;
        // Two entries and a count of 1 are the state right after a good first click, so the player
        // goes on with click 2. The point was copied above because assign replaces the list it
        // came from.
        clickPoints.assign(2, first);
        AddPosLine(first, first);
    }
}

// Adds a marker at the end of a leg and the leg itself, both in coordinates relative to the first
// tile. The marker starts tiny and Update() brings it to its target size.
void cl_ScrollMapRules::AddPosLine(const st_MapPoint& from, const st_MapPoint& to)
{
    auto marker = std::make_unique<st_ScrollMapItem>();
    marker->id = "intern_used_line";
    marker->image = markerPicture;
    marker->u = markerU;
    marker->v = markerV;
    marker->targetWidth = markerWidth;
    marker->targetHeight = markerHeight;
    marker->width = 0.01f;
    marker->height = 0.01f;
    marker->x = to.x - marker->width / aspect / 2.0f;
    marker->y = to.y - marker->height / 2.0f;
    // The pointer is taken before the move. markers owns the object, and growingMarkers refers to
    // it only until it is full size.
    st_ScrollMapItem* added = marker.get();
    markers.push_back(std::move(marker));
    growingMarkers.push_back(added);
    // Stored before the view is told, because the view redraws from routeLines.
    routeLines.push_back({from.x, from.y, to.x, to.y});
    if (m_View) {
        m_View->MarkerAdded(*added);
        m_View->LinesChanged();
    }
}

// Removes the markers but not the route lines; a caller that wants those gone clears routeLines
// itself. The view hears of each marker while it still exists.
void cl_ScrollMapRules::ClearPos()
{
    growingMarkers.clear();
    if (m_View)
        for (auto& marker : markers)
            m_View->MarkerRemoved(*marker);
    markers.clear();
}

// Marks the stored centre of every area. These go into the normal marker and line lists, so the
// next ClearPos() takes the markers away; the click count is not touched.
void cl_ScrollMapRules::showDebug()
{
    for (const auto& tile : tiles)
        for (const auto& area : tile->areas) {
            const st_MapPoint centre{area->centerX, area->centerY};
            AddPosLine(centre, centre);
        }
}
