/*
 * Each loader fills one visual state record from one XML element. Records that hold just a name
 * and a flag share ReadNameAndFlag; the patch, emotion and script records read more. A loader
 * returns false when the element or its name is missing, except the script one, which accepts
 * anything. The patch loader also asks the registered world for the patch's timing, so the start
 * time it stores depends on what that world knows at load time.
 */
#include "graphics/visualstates/VisualStateRecords.h"
#include <cstdlib>
#include <tinyxml.h>
#include "graphics/visualstates/IVisualStateTargets.h"

namespace {

bool IsTrue(TiXmlElement* e, const char* attribute)
{
    // Only the exact text "true" counts; "True", "1" and an absent attribute all give false.
    const char* value = e->Attribute(attribute);
    return value && std::string(value) == "true";
}

// name := "" and flag := false first; false without a name.
bool ReadNameAndFlag(TiXmlElement* e, const char* flagAttribute, std::string& name, bool& flag)
{
    name.clear();
    flag = false;
    const char* n = e ? e->Attribute("name") : nullptr;
    if (!n)
        return false;
    name = n;
    flag = IsTrue(e, flagAttribute);
    return true;
}

// A number, or false when the text is none.
bool ParseNumber(const char* text, float& value)
{
    // On failure value is left alone, so callers set their default first. Text after the number is
    // ignored: "2.5s" gives 2.5.
    if (!text)
        return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text)
        return false;
    value = static_cast<float>(v);
    return true;
}

}  // namespace

bool st_SlaveState::LoadFromXml(TiXmlElement* e)
{
    return ReadNameAndFlag(e, "visible", name, visible);
}

bool st_MeshState::LoadFromXml(TiXmlElement* e)
{
    return ReadNameAndFlag(e, "visible", name, visible);
}

bool st_CtrlState::LoadFromXml(TiXmlElement* e)
{
    return ReadNameAndFlag(e, "enabled", name, enabled);
}

bool st_ScriptState::LoadFromXml(TiXmlElement* e)
{
    const char* text = e ? e->GetText() : nullptr;
    // An element without text still loads, as an empty script.
    script = text ? text : "";
    return true;
}

bool st_EffectState::LoadFromXml(TiXmlElement* e)
{
    return ReadNameAndFlag(e, "enabled", name, enabled);
}

bool st_TriggerState::LoadFromXml(TiXmlElement* e)
{
    return ReadNameAndFlag(e, "enabled", name, enabled);
}

bool st_LightState::LoadFromXml(TiXmlElement* e)
{
    return ReadNameAndFlag(e, "enabled", name, enabled);
}

bool st_EmoState::LoadFromXml(TiXmlElement* e)
{
    name.clear();
    const char* n = e ? e->Attribute("name") : nullptr;
    if (!n)
        return false;
    name = n;
    strength = 0.0f;
    fade = 0.0f;
    ParseNumber(e->Attribute("strength"), strength);
    ParseNumber(e->Attribute("fade"), fade);
    return true;
}

bool st_PatchState::LoadFromXml(TiXmlElement* e)
{
    if (!ReadNameAndFlag(e, "visible", name, visible))
        return false;
    float frameDuration = 0.0f, length = 0.0f;
    IVisualStateWorld* world = cl_Seam<IVisualStateWorld>::Get();
    if (world && world->GetAnimatedPatch(name, frameDuration, length)) {
        // "time" wins over "frame", and "max" means the full length for both. A frame number is
        // turned into time: frame 12 at 0.04 per frame gives 0.48.
        time = 0.0f;
        const char* t = e->Attribute("time");
        const char* frame = e->Attribute("frame");
        float value = 0.0f;
        if (t)
            time = std::string(t) == "max" ? length : (ParseNumber(t, value) ? value : 0.0f);
        else if (frame)
            time = std::string(frame) == "max" ? length : (ParseNumber(frame, value) ? value * frameDuration : 0.0f);
    } else {
        // A negative time tells ApplyPatchState to leave the playing position as it is.
        time = -1.0f;
    }
    animated = IsTrue(e, "animated");
    const char* m = e->Attribute("mode");
    const std::string modeText = m ? m : "loop";
    // An unknown mode falls back to looping, as does a missing one.
    mode = modeText == "bounce" ? PATCHLOOP_BOUNCE : modeText == "none" ? PATCHLOOP_NONE : PATCHLOOP_LOOP;
    delay = 0.0f;
    ParseNumber(e->Attribute("delay"), delay);
    return true;
}
