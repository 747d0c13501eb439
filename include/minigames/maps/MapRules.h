#pragma once
#include <memory>
#include <string>
#include <vector>
#include "minigames/maps/MapGeometry.h"

namespace Ogre {
class OverlayElement;
}
class TiXmlElement;

// One click area of a map part: "rect" or "circle". Corners and centre are fractions of the map
// picture until the first start places them on the screen; the radius is in screen units.
struct st_MapBounding {
    std::string type;
    float upperLeftX = 0.0f;
    float upperLeftY = 0.0f;
    float bottomRightX = 0.0f;
    float bottomRightY = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float radius = 0.0f;
};

// A place on the map: its highlight picture, its click areas and the event a click sends.
struct st_MapListItem {
    std::vector<st_MapBounding> areas;
    std::string id;
    float imageLeft = 0.0f;
    float imageTop = 0.0f;
    float imageRight = 0.0f;
    float imageBottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float posX = 0.0f;
    float posY = 0.0f;
    std::string event;
    std::string condition;
    std::string image;
    std::string material;
    // The condition held at this start; only such parts are shown and clicked.
    bool visible = false;
    Ogre::OverlayElement* element = nullptr;
};

typedef std::vector<std::unique_ptr<st_MapListItem>> MapParts;

// The map's own settings from its data.
struct st_MapSettings {
    std::string mainPicture;
    std::string elseEvent;
    float sizeX = 1.0f;
    float sizeY = 1.0f;
    float u = 1.0f;
    float v = 1.0f;
};

// What the map game decides apart from OGRE: reading its data, placing its click areas and
// finding the part under the mouse.
namespace MapRules {
// Point in screen units; an area of an unknown type never holds it.
bool chkBounding(const st_MapBounding& area, const st_MapPoint& point);
// The first part in data order that takes part in this run and holds the point; null if none.
st_MapListItem* FirstPartAt(const MapParts& parts, const st_MapPoint& point);
// From map picture fractions to screen units for a map of size (w, h) at (x0, y0); radii stay.
void makeBoundingRelative(MapParts& parts, float x0, float y0, float w, float h);
// Settings from the attributes, then every part and click area; the lists are appended to.
void ReadMap(TiXmlElement* element, st_MapSettings& settings, MapParts& parts);
// Every "part" from this element on, appended in order.
void loadPartsfromXML(TiXmlElement* first, MapParts& parts);
// Every "picarea" from this element on, given to the first part of its ID; others are ignored.
void loadRectsfromXML(TiXmlElement* first, MapParts& parts);
}  // namespace MapRules
