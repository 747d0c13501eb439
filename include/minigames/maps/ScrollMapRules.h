#pragma once
#include <memory>
#include <string>
#include <vector>
#include "minigames/maps/MapGeometry.h"

class TiXmlElement;
namespace Ogre {
class ManualObject;
class OverlayElement;
}

// The scroll map's rules apart from OGRE: tile grid, edge scrolling, the route judged click by
// click and the growing markers. Positions are screen fractions (0..1, y downwards).

// A click area of a tile, or an edge zone (its action names the scroll direction).
struct st_ScrollMapBounding {
    std::string logic;
    std::string action;
    std::string elseaction;
    std::string type;  // "rect" or "circle"
    float upperLeftX = 0.0f, upperLeftY = 0.0f;
    float bottomRightX = 0.0f, bottomRightY = 0.0f;
    float centerX = 0.0f, centerY = 0.0f;
    float radius = 0.0f;
};

// A tile of the map, or a marker of the route. The OGRE handles belong to the game's view.
struct st_ScrollMapItem {
    std::vector<std::unique_ptr<st_ScrollMapBounding>> areas;
    std::string id;
    int pixelWidth = 0, pixelHeight = 0;
    float targetWidth = 0.0f, targetHeight = 0.0f;
    float u = 0.0f, v = 0.0f;
    float width = 0.0f, height = 0.0f;
    float x = 0.0f, y = 0.0f;
    std::string image;
    std::string material;
    Ogre::OverlayElement* element = nullptr;
    Ogre::ManualObject* quad = nullptr;
};

struct st_ScrollMapLine {
    float fromX = 0.0f, fromY = 0.0f, toX = 0.0f, toY = 0.0f;
};

// What the rules ask of whoever draws them.
class IScrollMapView {
public:
    virtual ~IScrollMapView() = default;
    virtual void SendEvent(const std::string& event) = 0;
    // A new marker, still tiny, centred on its click point.
    virtual void MarkerAdded(st_ScrollMapItem& marker) = 0;
    // Called before the marker is deleted.
    virtual void MarkerRemoved(st_ScrollMapItem& marker) = 0;
    virtual void MarkerResized(st_ScrollMapItem& marker) = 0;
    virtual void LinesChanged() = 0;
    // The view moved: tile positions changed.
    virtual void TilesMoved() = 0;
};

// chkBounding: rectangles count their edges, circles not their rim, other types nothing.
bool ScrollMapInside(const st_ScrollMapBounding& area, const st_MapPoint& p);
// The eight scroll zones at the screen's edges, in the order they are tried.
std::vector<std::unique_ptr<st_ScrollMapBounding>> MakeScrollZones();
// The first zone holding the screen point; null when none does.
const st_ScrollMapBounding* FindScrollZone(const std::vector<std::unique_ptr<st_ScrollMapBounding>>& zones,
                                           const st_MapPoint& p);
// The move of the map's origin for a zone over `step` screen fractions.
st_MapPoint ScrollDirection(const std::string& zone, float step);
// Drops each axis of the move that would uncover space beyond the map's edge: the first
// tile's x stays within [1 - map size, 0] (mapSize in screen fractions), likewise y.
st_MapPoint ClampScroll(const st_MapPoint& move, const st_MapPoint& firstTile, float mapWidth, float mapHeight);

class cl_ScrollMapRules {
public:
    cl_ScrollMapRules() = default;
    cl_ScrollMapRules(const cl_ScrollMapRules&) = delete;
    cl_ScrollMapRules& operator=(const cl_ScrollMapRules&) = delete;

    // Reads a "minigame" element of type "scrollmap". A tile list shorter than the grid is
    // refused: logged with the game's name, false, and the game must not start.
    bool FromXml(TiXmlElement* element, const std::string& name);
    void loadPartsfromXML(TiXmlElement* part);
    void loadRectsfromXML(TiXmlElement* picarea);
    void loadMapMarkersfromXML(TiXmlElement* element);
    bool IsUsable() const { return m_Usable; }
    // Forgets the data and the layout built from it.
    void Unload();

    // Run start, after the tiles' pixel sizes are known: layout on the first start after a
    // load, then the route is emptied and the first tile placed at (-start x, -start y).
    void Start(float aspect, int viewportWidth, int viewportHeight);
    // Pixel size of a tile's panel (width / aspect by height, in screen fractions) on the viewport.
    void SetTilePixelSizes(float aspect, int viewportWidth, int viewportHeight);
    void calculatePartPositions();
    void initScrollBoundings();
    void makeBoundingRelative(float x0, float y0);

    void MouseMoved(float x, float y);
    // Scrolls for the active zone, grows the markers.
    void Update(float seconds);
    void translateMap(float seconds);
    void animateDot(st_ScrollMapItem& marker, float seconds);
    // A click at a screen point, judged against the route.
    void Click(float x, float y);
    void AddPosLine(const st_MapPoint& from, const st_MapPoint& to);
    void ClearPos();
    // Marks every click area with a marker.
    void showDebug();

    const st_ScrollMapBounding* getCurrentBounding(float x, float y, const std::string& click) const;
    const st_ScrollMapBounding* getBoundingByID(const std::string& click) const;

    void SetView(IScrollMapView* view) { m_View = view; }

    // Data and state, read by the view and the tests.
    float aspect = 1.0f;
    std::vector<st_MapPoint> clickPoints;
    std::vector<st_ScrollMapLine> routeLines;
    int mapPixelWidth = 0, mapPixelHeight = 0;
    int columns = 0, rows = 0;
    int mapPanelPixelWidth = 0, mapPanelPixelHeight = 0;
    int viewportWidth = 0, viewportHeight = 0;
    float startX = 0.0f, startY = 0.0f;
    float scrollSpeed = 0.0f;
    std::vector<std::unique_ptr<st_ScrollMapBounding>> edgeZones;
    const st_ScrollMapBounding* activeZone = nullptr;
    float lineColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int lineWidth = 0;
    std::vector<std::unique_ptr<st_ScrollMapItem>> markers;
    std::vector<st_ScrollMapItem*> growingMarkers;
    bool areasRelative = true;
    std::vector<std::unique_ptr<st_ScrollMapItem>> tiles;
    float mapWidth = 0.0f, mapHeight = 0.0f;
    float firstX = 0.0f, firstY = 0.0f;
    float growSpeed = 0.0f;
    float markerWidth = 0.0f, markerHeight = 0.0f, markerU = 0.0f, markerV = 0.0f;
    std::string markerPicture;
    int clickCount = 0;
    int clickLimit = 0;

private:
    void makeTileBoundingRelative(st_ScrollMapItem& tile, float x0, float y0);
    void MoveTiles(float dx, float dy);

    IScrollMapView* m_View = nullptr;
    bool m_Usable = false;
};
