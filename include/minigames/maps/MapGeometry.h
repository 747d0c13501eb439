#pragma once
#include <string>

// Click areas of the map games, in screen fractions (0..1, y downwards), apart from OGRE.

struct st_MapPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// "x y" as written in the map data: split at the first blank; the text before it is x, the
// rest y. Unreadable text reads as 0; a text without a blank is all y (x = 0).
st_MapPoint parseVector2(const std::string& text);

// Rectangles count their edges as inside.
bool InsideMapRect(const st_MapPoint& upperLeft, const st_MapPoint& bottomRight, const st_MapPoint& p);
// Circles do not count their rim: a point exactly at the radius is outside. Distances are
// taken in each axis's own screen fraction, so on a wide screen a circle is wider than tall.
bool InsideMapCircle(const st_MapPoint& centre, float radius, const st_MapPoint& p);
