/*
 * Reads one patch element of a TinyXML document into a plain st_PatchElement. The element's name
 * is looked at first and sets the kind and its defaults; attributes and child elements read
 * afterwards override them, so that order matters. Small helpers turn missing or unreadable
 * attributes into fallbacks, and only an unknown name, a missing element or an unreadable width or
 * height makes the read fail. Render queues may be given as numbers or as names with an offset,
 * which ParseRenderQueue resolves.
 */
#include "graphics/scene/PatchElement.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tinyxml.h>
#include "common/Logger.h"

namespace {

// More frame textures than any animation needs; a larger count is bad data.
const int kMaxTextures = 256;

// The result points into the element's own attribute, so it must not be used once that is changed
// or destroyed. A null element counts as having no attributes, which lets callers pass a missing
// child.
const std::string* Attr(const TiXmlElement* element, const char* name)
{
    return element ? element->Attribute(std::string(name)) : nullptr;
}

bool ReadDouble(const TiXmlElement* element, const char* name, double& value)
{
    return element && element->QueryDoubleAttribute(name, &value) == TIXML_SUCCESS;
}

// The fallback covers a missing element, a missing attribute and one that is not a number.
float ReadFloat(const TiXmlElement* element, const char* name, float fallback)
{
    double value = 0.0;
    return ReadDouble(element, name, value) ? static_cast<float>(value) : fallback;
}

int ReadInt(const TiXmlElement* element, const char* name, int fallback)
{
    int value = 0;
    return element && element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

// Whole text as a base-10 integer.
bool ParseInt(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0';
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

// Accepts a number from 0 to 255, or a known name with an optional signed offset: "scene+5" gives
// 75. Other text, and numbers outside the range, give the fallback.
int st_PatchElement::ParseRenderQueue(const std::string& text, int fallback)
{
    long number = 0;
    if (ParseInt(text, number))
        return number >= 0 && number <= 255 ? static_cast<int>(number) : fallback;
    static const struct {
        const char* name;
        // The queues for foreground, scene and light equal the defaults that Read gives the
        // matching elements; keep both in step.
        int queue;
    } s_Names[] = {{"foreground", 90}, {"scene", 70}, {"light", 75}, {"shadow", 80}, {"background", 0}};
    for (const auto& entry : s_Names) {
        if (!StartsWith(text, entry.name))
            continue;
        const std::string rest = text.substr(std::char_traits<char>::length(entry.name));
        long offset = 0;
        if (rest.size() > 1 && (rest[0] == '+' || rest[0] == '-') && ParseInt(rest.substr(1), offset)) {
            // Clamping the offset first keeps the sum and the negation from overflowing for huge
            // numbers. The sum is clamped again, so "light-100" gives 0 and "foreground+200" gives
            // 255.
            offset = std::min(255L, std::max(-255L, offset));
            return static_cast<int>(std::min(255L, std::max(0L, entry.queue + (rest[0] == '+' ? offset : -offset))));
        }
        // A name followed by anything but a valid offset still gives its plain queue.
        return entry.queue;
    }
    return fallback;
}

bool st_PatchElement::Read(const TiXmlElement* element, st_PatchElement& r)
{
    // Starts from the defaults, so nothing of an earlier read survives. After a false return r may
    // be partly filled.
    r = st_PatchElement();
    if (!element)
        return false;
    const std::string& name = element->ValueStr();
    const TiXmlElement* layout = element->FirstChildElement("framelayout");
    if (name == "patch") {
        r.kind = KIND_PATCH;
    } else if (name == "animatedpatch") {
        r.kind = KIND_PATCH;
        // Without a frame layout an animated patch is read as a still one, and the animation
        // fields below keep their defaults. KIND_MULTITEXTURE therefore implies that layout is not
        // null.
        if (layout) {
            const std::string* multi = Attr(layout, "multitexture");
            r.kind = multi && *multi == "true" ? KIND_MULTITEXTURE : KIND_ANIMATED;
            r.priority = 1;
        }
    } else if (name == "foregroundpatch") {
        r.renderQueue = 90;
        r.alphaBlending = true;
    } else if (name == "scenepatch") {
        r.renderQueue = 70;
        r.depthCheck = true;
        r.alphaBlending = true;
    } else if (name == "lightpatch") {
        r.kind = KIND_LIGHT;
        r.renderQueue = 75;
        r.depthCheck = true;
        r.priority = 1;
    } else {
        return false;
    }

    double width = 0.0, height = 0.0;
    if (!ReadDouble(element, "width", width) || !ReadDouble(element, "height", height))
        return false;
    r.width = static_cast<float>(width);
    r.height = static_cast<float>(height);

    // A name without a dot gets the .dds extension: "wall" becomes "wall.dds", while "wall.png"
    // stays.
    if (const std::string* src = Attr(element, "src"))
        r.texture = src->find('.') == std::string::npos ? *src + ".dds" : *src;
    if (r.kind == KIND_MULTITEXTURE) {
        r.framesPerTexture = ReadInt(layout, "framesPerTexture", 1);
        const int count = ReadInt(layout, "count", 1);
        if (r.framesPerTexture < 1) {
            LOG_ERROR("Patch '%s': framesPerTexture must be at least 1; one frame per texture is used.",
                      r.texture.c_str());
            r.framesPerTexture = 1;
        }
        // Rounds up, so 10 frames at 4 per texture need (10 + 3) / 4 = 3 textures. The sum is done
        // in long long because a count near the int limit would overflow. The next line keeps the
        // result between 1 and kMaxTextures, so a zero or negative count still gives one texture.
        const long long textures = (static_cast<long long>(count) + r.framesPerTexture - 1) / r.framesPerTexture;
        r.textureCount = static_cast<int>(std::max(1LL, std::min<long long>(textures, kMaxTextures)));
        if (textures > kMaxTextures)
            LOG_ERROR("Patch '%s' asks for %lld textures; only the first %i are used.", r.texture.c_str(), textures,
                      kMaxTextures);
    }

    r.position = Ogre::Vector2(ReadFloat(element, "x", 0.0f), ReadFloat(element, "y", 0.0f));
    r.uvOffset = Ogre::Vector2(ReadFloat(element, "offsetX", 0.0f), ReadFloat(element, "offsetY", 0.0f));
    // Falls back to the patch's own size, so width and height must be read before this.
    r.texSize = Ogre::Vector2(ReadFloat(element, "texWidth", r.width), ReadFloat(element, "texHeight", r.height));

    // The queue set by the element's name is the fallback, so unreadable text leaves it as it was.
    if (const std::string* queue = Attr(element, "renderqueue"))
        r.renderQueue = ParseRenderQueue(*queue, r.renderQueue);
    if (const std::string* depthWrite = Attr(element, "depthwrite"))
        r.depthWrite = *depthWrite == "true";
    if (const std::string* depthCheck = Attr(element, "depthcheck"))
        r.depthCheck = *depthCheck == "true";
    r.priority = ReadInt(element, "depthBias", r.priority);

    // On a light, alpha is a number, read into lightAlpha further down, not a blending switch.
    if (r.kind != KIND_LIGHT)
        if (const std::string* alpha = Attr(element, "alpha"))
            r.alphaBlending = *alpha == "true";
    // The flag records that the attribute is present, even when its text is not a number and the
    // value becomes 0.
    if (Attr(element, "manualalpha")) {
        r.hasManualAlpha = true;
        r.manualAlpha = ReadFloat(element, "manualalpha", 0.0f);
    }
    if (Attr(element, "camDist")) {
        r.hasCamDist = true;
        r.camDist = ReadFloat(element, "camDist", 0.0f);
    }
    if (const std::string* visible = Attr(element, "visible"))
        r.visible = *visible == "true";
    const std::string* reflection = Attr(element, "reflection");
    const std::string* refraction = Attr(element, "refraction");
    // Bit 1 is set for every patch; reflection adds 2 and refraction 4, so both together give 7.
    r.fxFlags = 1u | (reflection && *reflection == "true" ? 2u : 0u) | (refraction && *refraction == "true" ? 4u : 0u);

    if (r.kind == KIND_ANIMATED || r.kind == KIND_MULTITEXTURE) {
        r.duration = ReadFloat(element, "duration", 1.0f);
        r.framesPerLine = ReadInt(layout, "framesPerLine", 1);
        r.frameCount = ReadInt(layout, "count", 1);
        const std::string* enabled = Attr(element, "enabled");
        // A missing attribute means disabled here, whereas a missing visible keeps its default.
        r.enabled = enabled && *enabled == "true";
        // Any other text, like a missing attribute, keeps the default loop mode.
        if (const std::string* loop = Attr(element, "loop")) {
            if (*loop == "bounce")
                r.loop = 2;
            else if (*loop == "none")
                r.loop = 0;
        }
        r.timePosition = Attr(element, "timePosition") ? ReadFloat(element, "timePosition", 0.0f) : 0.0f;
    }
    if (r.kind == KIND_LIGHT) {
        r.lightAlpha = ReadFloat(element, "alpha", 1.0f);
        const std::string* mode = Attr(element, "mode");
        r.lightMode = mode && *mode == "darken" ? 1 : 0;
        if (const TiXmlElement* colour = element->FirstChildElement("color")) {
            r.hasLightColour = true;
            r.lightColour = Ogre::ColourValue(ReadFloat(colour, "r", 1.0f), ReadFloat(colour, "g", 1.0f),
                                              ReadFloat(colour, "b", 1.0f), ReadFloat(colour, "a", 1.0f));
        }
    }
    // This is a child element, separate from the attribute of the same name. Its src is kept as
    // written, with no extension added.
    if (const TiXmlElement* alpha = element->FirstChildElement("alpha"))
        if (const std::string* src = Attr(alpha, "src"))
            r.alphaSource = *src;
    return true;
}
