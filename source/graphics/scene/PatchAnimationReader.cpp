/*
 * Turns the timing attributes of a patch animation into its frames, playing speed and duration.
 * The frames come either from an explicit list, expanded by ParseFrameSequence, or from a start
 * and end pair. Their number times frameDuration gives the natural duration, and a usable duration
 * attribute then rescales the speed to fit.
 */
#include "graphics/scene/PatchAnimationReader.h"
#include "common/CommonIncludes.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/items/cl_PatchItem.h"

namespace {

// A whole number; false for text that is not one or lies outside int.
bool ParseInt(const char* text, int& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // Text beyond the range of long long is clamped by strtoll to a limit outside int, so it is
    // refused here too. On failure value stays untouched, which lets callers set a default first.
    if (end == text || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = int(parsed);
    return true;
}

}  // namespace

// Ranges are capped so a typo cannot ask for billions of frames.
std::vector<int> ParseFrameSequence(const std::string& text)
{
    const int kMaxFrames = 100000;
    std::vector<int> frames;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (item.empty())
            continue;
        // The search starts at the second character, so a leading minus belongs to the number:
        // "-3" is one frame and "-3-2" runs from -3 to 2.
        const std::string::size_type dash = item.find('-', 1);
        int first = 0, last = 0;
        if (dash == std::string::npos) {
            if (ParseInt(item.c_str(), first) && int(frames.size()) < kMaxFrames)
                frames.push_back(first);
            continue;
        }
        if (!ParseInt(item.substr(0, dash).c_str(), first) || !ParseInt(item.substr(dash + 1).c_str(), last))
            continue;
        // A range whose end lies below its start adds nothing. The cap counts the whole list, not
        // this range alone.
        for (int f = first; f <= last && int(frames.size()) < kMaxFrames; ++f)
            frames.push_back(f);
    }
    return frames;
}

void ReadPatchAnimationTiming(const TiXmlElement* element, int frameCount, float frameDuration,
                              st_PatchAnimationProperties& animation)
{
    const int lastFrame = frameCount - 1;
    int64_t n = 0;
    if (const char* sequence = element->Attribute("framesequence")) {
        animation.frameSequence = ParseFrameSequence(sequence);
        animation.sequence = true;
        if (!animation.frameSequence.empty()) {
            // First and last in playing order, not smallest and largest: "5,1-3" gives start 5 and
            // end 3.
            animation.start = animation.frameSequence.front();
            animation.end = animation.frameSequence.back();
        }
        n = int64_t(animation.frameSequence.size());
        animation.speed = 1.0f;
    } else {
        const char* start = element->Attribute("start");
        const char* end = element->Attribute("end");
        animation.start = 0;
        if (start && std::string(start) == "max")
            animation.start = lastFrame;
        else
            ParseInt(start, animation.start);
        animation.end = lastFrame;
        if (end && std::string(end) != "max")
            ParseInt(end, animation.end);
        // An end before the start plays backwards, so start 7 and end 4 give speed -1 and four
        // frames.
        animation.speed = animation.end < animation.start ? -1.0f : 1.0f;
        n = std::llabs(int64_t(animation.end) - int64_t(animation.start)) + 1;
    }
    const float natural = float(n) * frameDuration;
    animation.duration = natural;
    float duration = 0.0f;
    if (ParseFiniteFloat(element->Attribute("duration"), duration)) {
        // A tiny duration could make the quotient overflow to infinity, so the ratio is checked as
        // well as the sign.
        if (duration > 0.0f && std::isfinite(natural / duration))
            animation.duration = duration;
        else
            LOG_WARNING("Patch animation '%s': duration %g is unusable; it runs at its own speed.",
                        element->Attribute("name") ? element->Attribute("name") : "", duration);
    }
    // Multiplying keeps the direction: four backward frames of 0.1 last 0.4, and a duration of 0.2
    // makes the speed -2.
    if (animation.duration > 0.0f)
        animation.speed *= natural / animation.duration;
}
