// The scene sound parts of scene descriptions, from outside: any bytes must give logged warnings
// at worst, ranges in order, and draws from them within them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/effects/SoundEffectDescription.h"
#include "graphics/effects/cl_SoundEffect.h"

namespace {

// Aborting makes the fuzzer record the input as a crash, also in builds where assert is compiled
// out.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Finite(float value)
{
    return std::isfinite(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument doc;
    if (!ParseXml(doc, std::string(reinterpret_cast<const char*>(data), size), "fuzz") || !doc.RootElement())
        return 0;
    for (TiXmlElement* effect = doc.RootElement()->FirstChildElement(); effect;
         effect = effect->NextSiblingElement()) {
        const st_SoundEffectDescription d = ReadSoundEffectDescription(effect);
        // Finiteness needs its own test because an infinite maximum would pass the order checks
        // that follow.
        Check(Finite(d.volume) && Finite(d.breakMin) && Finite(d.breakMax) && Finite(d.distanceMin) &&
              Finite(d.distanceMax) && Finite(d.fadeInTime) && Finite(d.fadeOutTime) && Finite(d.randomVolumeMin) &&
              Finite(d.randomVolumeMax));
        Check(d.breakMin >= 0.0f && d.breakMax >= d.breakMin);
        Check(d.repeatMin >= 1 && d.repeatMax >= d.repeatMin);
        Check(d.distanceMax >= d.distanceMin && d.randomVolumeMax >= d.randomVolumeMin);
        Check(d.directionMax >= d.directionMin);
        // Extreme draws stay inside the ranges; without a sound system nothing plays.
        for (float draw : {0.0f, 0.999f, 1.0f}) {
            cl_SoundEffect sound("fuzz", "sound");
            // The source goes in before loading, since the play count and break timer are checked
            // straight after it. A draw of exactly 1.0 probes the upper end: with repeats from 1
            // to 3 it must not yield 4.
            sound.SetRandomSource([draw] { return draw; });
            sound.LoadFromXml(effect, nullptr);
            Check(sound.GetPlaysLeft() >= d.repeatMin && sound.GetPlaysLeft() <= d.repeatMax);
            Check(sound.GetBreakTimer() >= d.breakMin && sound.GetBreakTimer() <= d.breakMax);
            // The position must be a unit vector, with a small tolerance for float rounding; a
            // zero vector fails.
            Check(std::fabs(sound.GetRandomPosition().length() - 1.0f) < 1e-3f);
            sound.Update(10.0f);
            sound.NotifyLeavingSceneSoon(1.0f);
            sound.Update(0.5f);
            Check(sound.GetPlaybackId() == -1);
            // Read after the leaving notice and one more step, so a fade that overshoots below
            // zero would show here.
            Check(sound.GetGain() >= 0.0f && Finite(sound.GetGain()));
        }
    }
    return 0;
}
