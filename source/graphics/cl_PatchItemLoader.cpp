/*
 * Builds patch items from "patchitem" XML. Load checks the node and allocates the item,
 * LoadFromXml walks its animations and optional trigger, and LoadAnimation turns one element into
 * a stored set of properties. Frame counts and timing come from the animated patch of the current
 * scene, so that scene has to be current before its items are read. Text that cannot be parsed
 * leaves the preset defaults in place.
 */
#include "graphics/cl_PatchItemLoader.h"
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/cl_AnimatedPatch.h"
#include "graphics/cl_EventTrigger.h"
#include "graphics/cl_PatchItem.h"
#include "graphics/cl_Scene.h"
#include "graphics/cl_SceneManager.h"

namespace {

// Null when there is no scene manager, no current scene, no patch of that name, or a patch that is
// not an animated one.
cl_AnimatedPatch* CurrentScenePatch(const std::string& id)
{
    cl_SceneManager* manager = cl_SceneManager::GetSingleton();
    cl_Scene* scene = manager ? manager->GetCurrentScene() : nullptr;
    return scene ? dynamic_cast<cl_AnimatedPatch*>(scene->GetPatchByName(id)) : nullptr;
}

// A whole number; false for text that is not one.
bool ParseInt(const char* text, int& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // strtol leaves end at text when it finds no digits; value then keeps what the caller put
    // there. Parsing stops at the first other character, so "12abc" gives 12.
    if (end == text)
        return false;
    value = int(parsed);
    return true;
}

// Writes value only on success, which lets callers preset a default and ignore the result.
// Infinite and NaN results are refused, so they never reach the duration arithmetic.
bool ParseFloat(const char* text, float& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    if (end == text || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// "0-3,7,5-4": frames and ranges; a reversed range adds nothing, empty items are skipped.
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
        // The search starts at index 1 so that a leading minus stays a sign: "-3" is a single
        // frame, and "-3-2" splits into -3 and 2.
        const std::string::size_type dash = item.find('-', 1);
        int first = 0, last = 0;
        if (dash == std::string::npos) {
            if (ParseInt(item.c_str(), first) && int(frames.size()) < kMaxFrames)
                frames.push_back(first);
            continue;
        }
        if (!ParseInt(item.substr(0, dash).c_str(), first) || !ParseInt(item.substr(dash + 1).c_str(), last))
            continue;
        // The cap counts the whole list, not one range: with 99999 frames gathered, "0-9" adds
        // only frame 0.
        for (int f = first; f <= last && int(frames.size()) < kMaxFrames; ++f)
            frames.push_back(f);
    }
    return frames;
}

// An animation needs both a name and a patch id. If the patch is not found, the entry is still
// stored with its follow-up and events, but without computed timing.
void LoadAnimation(cl_PatchItem* item, TiXmlElement* element)
{
    const char* name = element->Attribute("name");
    const char* patchId = element->Attribute("patch");
    if (!name || !patchId)
        return;
    st_PatchAnimationProperties animation;
    animation.patch = patchId;
    if (element->Attribute("mode"))
        LOG_WARNING("Looped Animations aren't supported anymore! Use VisualStates...");
    cl_AnimatedPatch* patch = CurrentScenePatch(patchId);
    if (patch) {
        const float frameDuration = patch->GetFrameDuration();
        const int lastFrame = patch->GetFrameCount() - 1;
        int n = 0;
        if (const char* sequence = element->Attribute("framesequence")) {
            animation.frameSequence = ParseFrameSequence(sequence);
            animation.sequence = true;
            if (!animation.frameSequence.empty()) {
                animation.start = animation.frameSequence.front();
                animation.end = animation.frameSequence.back();
            }
            n = int(animation.frameSequence.size());
            animation.speed = 1.0f;
        } else {
            // "max" stands for the last frame at either end. A missing or unreadable start means
            // frame 0, a missing or unreadable end the last frame.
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
            // An end before the start plays backwards. With start 5 and end 2 the speed is -1 and
            // n is 4, as both end frames count.
            animation.speed = animation.end < animation.start ? -1.0f : 1.0f;
            n = std::abs(animation.end - animation.start) + 1;
        }
        animation.duration = n * frameDuration;
        ParseFloat(element->Attribute("duration"), animation.duration);
        // Scales the speed so that n frames fill the requested time: 10 frames of 0.1 s last 1 s,
        // so a duration of 0.5 gives speed 2, or -2 backwards. The check keeps zero out of the
        // division.
        if (animation.duration > 0.0f)
            animation.speed *= n * frameDuration / animation.duration;
    }
    if (const char* followup = element->Attribute("followup"))
        animation.followup = followup;
    for (TiXmlElement* event = element->FirstChildElement("event"); event; event = event->NextSiblingElement("event")) {
        const char* text = event->GetText();
        if (!text)
            continue;
        float time = 0.0f;
        ParseFloat(event->Attribute("time"), time);
        animation.events.insert({text, time});
    }
    item->SetAnimation(name, animation);
}

}  // namespace

// The caller owns the returned item and gives it back through Unload.
cl_PatchItem* cl_PatchItemLoader::Load(Ogre::SceneManager* sceneManager, TiXmlElement* element)
{
    if (!sceneManager || !element || element->ValueStr() != "patchitem") {
        LOG_ERROR("Couldn't load patchitem from xml - patchitem node expected.");
        return nullptr;
    }
    cl_PatchItem* item = new cl_PatchItem();
    LoadFromXml(item, element, false);
    return item;
}

bool cl_PatchItemLoader::LoadFromXml(cl_PatchItem* item, TiXmlElement* element, bool clear)
{
    if (!item || !element)
        return false;
    if (clear)
        item->ClearAnimations();
    if (TiXmlElement* animations = element->FirstChildElement("animations"))
        for (TiXmlElement* animation = animations->FirstChildElement("animation"); animation;
             animation = animation->NextSiblingElement("animation"))
            LoadAnimation(item, animation);
    if (TiXmlElement* trigger = element->FirstChildElement("trigger"))
        item->GetEventTrigger()->FromXml(trigger);
    return true;
}

void cl_PatchItemLoader::Unload(cl_PatchItem* item)
{
    delete item;
}
