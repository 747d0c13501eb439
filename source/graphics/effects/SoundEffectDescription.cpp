/*
 * Turns a sound effect's XML element into a filled st_SoundEffectDescription. The struct's own
 * defaults stay wherever an attribute is absent or holds no number, because the reading helpers
 * write to their reference argument only on success. After a child element with a minimum and a
 * maximum is read, the pair is put in order, so code using the result can rely on the minimum not
 * lying above the maximum. Random volume and random direction are switched on by the mere presence
 * of their child elements.
 */
#include "graphics/effects/SoundEffectDescription.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <tinyxml.h>
#include "common/Logger.h"

namespace {

// Beyond these nobody means what they wrote; the bounds keep the integer maths exact.
const double kMaxRepeats = 1000000.0;
const double kMaxDegrees = 36000.0;

// A finite number filling the whole text (blanks around it allowed); false otherwise.
bool ParseNumber(const char* text, double& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    // strtod sets errno on failure but does not clear it on success, so a leftover ERANGE from
    // earlier code would reject a good number.
    errno = 0;
    const double parsed = std::strtod(text, &end);
    // An unmoved end pointer means no digits were found. The isfinite test turns away the words
    // inf and nan, which strtod accepts as numbers.
    if (end == text || errno == ERANGE || !std::isfinite(parsed))
        return false;
    // strtod skips leading blanks itself, so only the trailing ones are left to pass over. "0.5 "
    // is accepted, while "0.5s" stops at the s and fails.
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    if (*end != '\0')
        return false;
    value = parsed;
    return true;
}

// Keeps a copy of the effect's id for the warnings. Both methods leave the target untouched when
// the attribute is missing or unreadable, so the target must already hold its default before the
// call.
class cl_Reader {
public:
    explicit cl_Reader(const TiXmlElement* effect)
        : m_Id(effect && effect->Attribute("id") ? effect->Attribute("id") : "")
    {
    }

    void Float(const TiXmlElement* element, const char* name, float& value) const
    {
        const char* text = element->Attribute(name);
        double parsed = 0.0;
        if (!text)
            return;
        // The largest float is about 3.4e38; staying below 3.0e38 keeps the narrowing cast within
        // range.
        if (!ParseNumber(text, parsed) || std::fabs(parsed) > 3.0e38) {
            LOG_WARNING("Sound effect '%s': '%s' is no number for '%s' of <%s>; %g is used", m_Id.c_str(), text,
                        name, element->Value(), value);
            return;
        }
        value = static_cast<float>(parsed);
    }

    // Whole numbers: the fraction is dropped, the value cut to +-bound.
    void Int(const TiXmlElement* element, const char* name, int& value, double bound) const
    {
        const char* text = element->Attribute(name);
        double parsed = 0.0;
        if (!text)
            return;
        if (!ParseNumber(text, parsed)) {
            LOG_WARNING("Sound effect '%s': '%s' is no number for '%s' of <%s>; %d is used", m_Id.c_str(), text,
                        name, element->Value(), value);
            return;
        }
        // The cut has to come before the cast, since converting a double outside the range of int
        // is undefined. With a bound of 1000000, "-2e6" becomes -1000000.
        if (std::fabs(parsed) > bound) {
            LOG_WARNING("Sound effect '%s': %s of <%s> is cut to %g", m_Id.c_str(), name, element->Value(),
                        parsed < 0 ? -bound : bound);
            parsed = parsed < 0 ? -bound : bound;
        }
        // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
        value = static_cast<int>(std::trunc(parsed));
    }

private:
    std::string m_Id;
};

} // namespace

st_SoundEffectDescription ReadSoundEffectDescription(const TiXmlElement* effect)
{
    st_SoundEffectDescription d;
    if (!effect)
        return d;
    const cl_Reader read(effect);
    if (const char* soundId = effect->Attribute("soundid"))
        d.soundId = soundId;
    read.Float(effect, "volume", d.volume);
    // Only the exact text "true" switches this on; "1" or "True" switches it off, and a missing
    // attribute keeps the default.
    if (const char* duck = effect->Attribute("damponspeach"))
        d.duckWithSpeech = std::string(duck) == "true";
    // This flag leans the other way: anything but the exact text "false" switches it on.
    if (const char* leave = effect->Attribute("sceneleavefade"))
        d.fadeOnSceneLeave = std::string(leave) != "false";

    if (const TiXmlElement* pause = effect->FirstChildElement("break")) {
        read.Float(pause, "min", d.breakMin);
        read.Float(pause, "max", d.breakMax);
        // The minimum is corrected first, so that the maximum is compared with its final value: -2
        // and -1 become 0 and 0.
        if (d.breakMin < 0.0f)
            d.breakMin = 0.0f;
        if (d.breakMax < d.breakMin)
            d.breakMax = d.breakMin;
    }
    if (const TiXmlElement* repeat = effect->FirstChildElement("repeat")) {
        read.Int(repeat, "min", d.repeatMin, kMaxRepeats);
        read.Int(repeat, "max", d.repeatMax, kMaxRepeats);
        // At least one repeat remains, again with the minimum settled first: 0 and 0 become 1 and
        // 1.
        if (d.repeatMin < 1)
            d.repeatMin = 1;
        if (d.repeatMax < d.repeatMin)
            d.repeatMax = d.repeatMin;
    }
    if (const TiXmlElement* position = effect->FirstChildElement("position")) {
        read.Float(position, "min", d.distanceMin);
        read.Float(position, "max", d.distanceMax);
        if (d.distanceMax < d.distanceMin)
            d.distanceMax = d.distanceMin;
        // Only the very first child node counts. If an element or an XML comment stands before the
        // text, ToText gives null and the node name keeps its default.
        const TiXmlNode* first = position->FirstChild();
        if (first && first->ToText())
            d.positionNode = first->Value();
    }
    if (const TiXmlElement* fading = effect->FirstChildElement("fading")) {
        read.Float(fading, "out", d.fadeOutTime);
        read.Float(fading, "in", d.fadeInTime);
    }
    if (const TiXmlElement* volume = effect->FirstChildElement("randomvolume")) {
        d.randomVolume = true;
        read.Float(volume, "min", d.randomVolumeMin);
        read.Float(volume, "max", d.randomVolumeMax);
        if (d.randomVolumeMax < d.randomVolumeMin)
            d.randomVolumeMax = d.randomVolumeMin;
    }
    if (const TiXmlElement* direction = effect->FirstChildElement("randomposition")) {
        d.randomDirection = true;
        read.Int(direction, "min", d.directionMin, kMaxDegrees);
        read.Int(direction, "max", d.directionMax, kMaxDegrees);
        // A range across 0 may be written from its left end to its right end (300 to 60).
        if (d.directionMax < d.directionMin) {
            // Adding 359 rounds the division up, giving the fewest full turns that bring the
            // minimum down to the maximum or below. For 300 to 60 that is 599 / 360 = 1 turn, so
            // the range becomes -60 to 60; for 800 to 10 it is 1149 / 360 = 3 turns, giving -280
            // to 10.
            const int turns = (d.directionMin - d.directionMax + 359) / 360;
            d.directionMin -= 360 * turns;
        }
    }
    return d;
}
