/*
 * Reads the settings of reflection and refraction effects from XML into plain structs, and derives
 * a mirror plane from a surface's pose. Both readers return the struct's defaults for a null
 * element and otherwise fill it field by field through small helpers. These helpers decide what a
 * missing child or attribute means: an empty string, a colour chosen by the caller, or a cleared
 * presence flag. No OGRE scene object is created or touched here.
 */
#include "graphics/effects/SurfaceEffectDescription.h"
#include <OgreStringConverter.h>
#include <OgreStringVector.h>
#include <string>
#include <tinyxml.h>
#include "common/Logger.h"

namespace {

// OGRE's converter takes blank text for a number; here it is none.
bool IsNumber(const char* text)
{
    // Null is treated as empty text and so counts as no number.
    std::string trimmed = text ? text : "";
    Ogre::StringUtil::trim(trimmed);
    return !trimmed.empty() && Ogre::StringConverter::isNumber(trimmed);
}

// A missing child, an empty one and one that does not begin with text all give an empty string, so
// callers cannot tell these cases apart.
std::string ChildText(const TiXmlElement* effect, const char* name)
{
    const TiXmlElement* child = effect->FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? text : "";
}

// A present attribute that is no number gives the fallback.
void ReadClip(const TiXmlElement* effect, const char* name, bool& present, float& value, float fallback)
{
    const char* text = effect->Attribute(name);
    // The flag records presence, not validity: near="abc" sets it and stores the fallback 5.
    // Without the attribute the value is left as it was.
    present = text != nullptr;
    if (present)
        value = IsNumber(text) ? Ogre::StringConverter::parseReal(text) : fallback;
}

Ogre::ColourValue ReadColour(const TiXmlElement* effect, const char* name, const Ogre::ColourValue& absent)
{
    const TiXmlElement* child = effect->FirstChildElement(name);
    // The caller's colour covers only a missing child. One that is present but empty gives black
    // with alpha 1.
    if (!child)
        return absent;
    const char* text = child->GetText();
    const Ogre::Vector3 v = Ogre::StringConverter::parseVector3(text ? text : "", Ogre::Vector3::ZERO);
    return Ogre::ColourValue(v.x, v.y, v.z, 1.0f);
}

// Appends to the list in document order and keeps repeated names as separate entries.
void ReadConstants(const TiXmlElement* effect, const char* element, st_RefractionDescription::Constants& out)
{
    for (const TiXmlElement* child = effect->FirstChildElement(element); child;
         child = child->NextSiblingElement(element)) {
        const char* name = child->Attribute("name");
        const char* text = child->GetText();
        if (!name || !*name || !text) {
            LOG_WARNING("Refraction effect '%s': a %s without name or value is skipped",
                        effect->Attribute("id") ? effect->Attribute("id") : "", element);
            continue;
        }
        out.emplace_back(name, Ogre::StringConverter::parseReal(text));
    }
}

// The refraction's specular colour: its own short element name (the long name's first four
// letters) first, then the long one that older data uses.
const char* SpecularChild(const TiXmlElement* effect)
{
    // The strings are static because pointers into them are returned; with ordinary locals the
    // caller would hold dangling pointers.
    static const std::string longName = "specular";
    static const std::string shortName = longName.substr(0, 4);
    return effect->FirstChildElement(shortName.c_str()) ? shortName.c_str() : longName.c_str();
}

} // namespace

st_ReflectionDescription ReadReflectionDescription(const TiXmlElement* effect)
{
    st_ReflectionDescription d;
    if (!effect)
        return d;
    d.parent = ChildText(effect, "parent");
    d.mesh = ChildText(effect, "mesh");
    d.texture = ChildText(effect, "texture");
    ReadClip(effect, "near", d.hasNear, d.nearClip, 5.0f);
    ReadClip(effect, "far", d.hasFar, d.farClip, 1000.0f);
    ReadClip(effect, "fov", d.hasFov, d.fovDegrees, 60.0f);
    return d;
}

st_RefractionDescription ReadRefractionDescription(const TiXmlElement* effect)
{
    st_RefractionDescription d;
    if (!effect)
        return d;
    d.parent = ChildText(effect, "parent");
    d.mesh = ChildText(effect, "mesh");
    // Presence alone counts; whatever the element contains is not read.
    d.reflection = effect->FirstChildElement("reflection") != nullptr;
    ReadConstants(effect, "vsparam", d.vertexConstants);
    ReadConstants(effect, "psparam", d.fragmentConstants);
    // A colour that is read has alpha 1, so alpha 0 in the tint shows that the element was absent.
    // A missing specular colour is opaque white instead.
    d.tint = ReadColour(effect, "tint", Ogre::ColourValue(0, 0, 0, 0));
    d.specular = ReadColour(effect, SpecularChild(effect), Ogre::ColourValue(1, 1, 1, 1));
    // The mask keeps the low eight bits, so the number wraps instead of being clamped: 300 becomes
    // 44.
    if (effect->FirstChildElement("renderqueue"))
        d.renderQueue = static_cast<unsigned char>(Ogre::StringConverter::parseInt(ChildText(effect, "renderqueue")) & 0xFF);
    return d;
}

// The normal is the surface's local Y axis turned into world space, and the plane passes through
// the position. Normalising removes any drift of the quaternion from unit length, since plane
// distances are true lengths only with a unit normal. An unrotated surface at (0, 2, 0) gives
// normal (0, 1, 0) and d = -2.
Ogre::Plane SurfaceMirrorPlane(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    Ogre::Vector3 normal = orientation * Ogre::Vector3::UNIT_Y;
    normal.normalise();
    return Ogre::Plane(normal, position);
}
