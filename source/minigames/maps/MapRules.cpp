/*
 * Loads a clickable map from XML and finds the part under a point. ReadMap fills the settings,
 * then the parts, then the areas, which are attached to parts by ID. makeBoundingRelative can then
 * move the areas into the coordinates of the drawn map, and FirstPartAt searches them with the
 * tests from MapGeometry. The part list owns the parts, and the other functions work on it in
 * place.
 */
#include "minigames/maps/MapRules.h"

#include <cstdlib>
#include <tinyxml.h>
#include "common/Logger.h"

namespace {

// TinyXML returns null for a missing attribute or text, and a std::string must not be built from
// null.
std::string Text(const char* text)
{
    return text ? text : "";
}

std::string ChildText(TiXmlElement* element, const char* name)
{
    TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    return Text(child ? child->GetText() : nullptr);
}

// A number attribute; missing or unreadable text reads as 0.
float Number(TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? static_cast<float>(std::atof(text)) : 0.0f;
}

// A size of the texture window; the highlights divide by it, so 0 or less keeps the old one.
void ReadTextureEdge(TiXmlElement* element, const char* name, float& edge)
{
    if (!element->Attribute(name))
        return;
    // Unreadable text such as "abc" becomes 0 here and so ends in the error below, while a missing
    // attribute keeps the old value silently.
    const float value = Number(element, name);
    if (value > 0.0f) {
        edge = value;
        return;
    }
    LOG_ERROR("Map minigame (row %i): '%s' must be above 0, not '%s'; %g is kept.", element->Row(), name,
              element->Attribute(name), edge);
}

}  // namespace

namespace MapRules {

// An area type other than "circle" or "rect" contains no point.
bool chkBounding(const st_MapBounding& area, const st_MapPoint& point)
{
    if (area.type == "circle")
        return InsideMapCircle({area.centerX, area.centerY}, area.radius, point);
    if (area.type == "rect")
        return InsideMapRect({area.upperLeftX, area.upperLeftY}, {area.bottomRightX, area.bottomRightY}, point);
    return false;
}

// Where parts overlap, the earlier one in the list wins, and hidden parts let the click through to
// later ones. The result still belongs to the list, so it must not be deleted or kept after its
// part is removed. Null means that nothing was hit.
st_MapListItem* FirstPartAt(const MapParts& parts, const st_MapPoint& point)
{
    for (const auto& part : parts) {
        if (!part->visible)
            continue;
        for (const st_MapBounding& area : part->areas)
            if (chkBounding(area, point))
                return part.get();
    }
    return nullptr;
}

// Maps fractions of the map to its place on screen: with x0 100 and w 800, an x of 0.5 becomes
// 500. The values are overwritten, so a second call would scale them again.
void makeBoundingRelative(MapParts& parts, float x0, float y0, float w, float h)
{
    for (auto& part : parts) {
        for (st_MapBounding& area : part->areas) {
            area.upperLeftX = area.upperLeftX * w + x0;
            area.upperLeftY = area.upperLeftY * h + y0;
            area.bottomRightX = area.bottomRightX * w + x0;
            area.bottomRightY = area.bottomRightY * h + y0;
            area.centerX = area.centerX * w + x0;
            area.centerY = area.centerY * h + y0;
        }
    }
}

void ReadMap(TiXmlElement* element, st_MapSettings& settings, MapParts& parts)
{
    if (!element)
        return;
    settings.mainPicture = Text(element->Attribute("mainpicture"));
    settings.elseEvent = Text(element->Attribute("ElseEvent"));
    // Sizes keep their earlier values when the attribute is missing, unlike the two texts above,
    // which become empty.
    if (element->Attribute("SizeX"))
        settings.sizeX = Number(element, "SizeX");
    if (element->Attribute("SizeY"))
        settings.sizeY = Number(element, "SizeY");
    ReadTextureEdge(element, "U", settings.u);
    ReadTextureEdge(element, "V", settings.v);
    // Parts must be loaded first, because an area whose part is not yet in the list is dropped.
    loadPartsfromXML(element->FirstChildElement("part"), parts);
    loadRectsfromXML(element->FirstChildElement("picarea"), parts);
}

// Appends to the list without clearing it, so loading twice doubles the parts.
void loadPartsfromXML(TiXmlElement* first, MapParts& parts)
{
    for (TiXmlElement* e = first; e; e = e->NextSiblingElement("part")) {
        auto part = std::make_unique<st_MapListItem>();
        part->id = Text(e->Attribute("ID"));
        part->event = ChildText(e, "event");
        part->condition = ChildText(e, "condition");
        TiXmlElement* image = e->FirstChildElement("image");
        part->image = Text(image ? image->GetText() : nullptr);
        // Number accepts a null element, so a part without an image gets zeros for its position,
        // texture window and size.
        part->posX = Number(image, "posx");
        part->posY = Number(image, "posy");
        part->imageLeft = Number(image, "U0");
        part->imageTop = Number(image, "V0");
        part->imageRight = Number(image, "U1");
        part->imageBottom = Number(image, "V1");
        part->width = Number(image, "Width");
        part->height = Number(image, "Height");
        parts.push_back(std::move(part));
    }
}

// Gives each area to the part with the same ID; a part can collect several. An area without a type
// or ID, with an unknown ID or with an unknown type is left out without a message.
void loadRectsfromXML(TiXmlElement* first, MapParts& parts)
{
    for (TiXmlElement* e = first; e; e = e->NextSiblingElement("picarea")) {
        const char* type = e->Attribute("type");
        const char* id = e->Attribute("ID");
        if (!type || !id)
            continue;
        st_MapListItem* owner = nullptr;
        for (auto& part : parts) {
            // With duplicate IDs the first part in the list receives the area.
            if (part->id == id) {
                owner = part.get();
                break;
            }
        }
        if (!owner)
            continue;
        st_MapBounding area;
        area.type = type;
        if (area.type == "rect") {
            const st_MapPoint upperLeft = parseVector2(ChildText(e, "upperleft"));
            const st_MapPoint bottomRight = parseVector2(ChildText(e, "bottomright"));
            area.upperLeftX = upperLeft.x;
            area.upperLeftY = upperLeft.y;
            area.bottomRightX = bottomRight.x;
            area.bottomRightY = bottomRight.y;
        } else if (area.type == "circle") {
            const st_MapPoint centre = parseVector2(ChildText(e, "center"));
            area.centerX = centre.x;
            area.centerY = centre.y;
            // A missing or unreadable radius becomes 0, and such a circle can never be hit.
            area.radius = static_cast<float>(std::atof(ChildText(e, "radius").c_str()));
        } else {
            continue;
        }
        owner->areas.push_back(area);
    }
}

}  // namespace MapRules
