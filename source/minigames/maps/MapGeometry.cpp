/*
 * Parses coordinate pairs from text and tests whether a point lies in a rectangle or a circle.
 */
#include "minigames/maps/MapGeometry.h"

#include <cstdlib>

namespace {
// Leading number of a text, 0 when there is none (the data's numbers are plain decimals).
float ReadNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    return end == begin ? 0.0f : value;
}
} // namespace

// Splits at the first blank: "0.25 0.5" gives x 0.25 and y 0.5. Text without a blank sets y alone.
st_MapPoint parseVector2(const std::string& text)
{
    st_MapPoint p;
    const std::string::size_type blank = text.find(' ');
    if (blank == std::string::npos) {
        p.y = ReadNumber(text);
        return p;
    }
    p.x = ReadNumber(text.substr(0, blank));
    p.y = ReadNumber(text.substr(blank + 1));
    return p;
}

bool InsideMapRect(const st_MapPoint& upperLeft, const st_MapPoint& bottomRight, const st_MapPoint& p)
{
    // Points on the edges count as inside.
    return upperLeft.x <= p.x && p.x <= bottomRight.x && upperLeft.y <= p.y && p.y <= bottomRight.y;
}

bool InsideMapCircle(const st_MapPoint& centre, float radius, const st_MapPoint& p)
{
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    // Strict, so the rim is outside and a zero radius contains nothing.
    return radius * radius > dx * dx + dy * dy;
}
