// The mirror, glass and light-shaft parts of scene descriptions, from outside: any bytes must
// give logged warnings at worst, and the beam's slices must stay bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/effects/LightShaftDescription.h"
#include "graphics/effects/SurfaceEffectDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument doc;
    if (!ParseXml(doc, std::string(reinterpret_cast<const char*>(data), size), "fuzz") || !doc.RootElement())
        return 0;
    for (TiXmlElement* effect = doc.RootElement()->FirstChildElement(); effect;
         effect = effect->NextSiblingElement()) {
        ReadReflectionDescription(effect);
        ReadRefractionDescription(effect);
        const st_LightShaftDescription d = ReadLightShaftDescription(effect);
        if (LightShaftSlices(d.nearDistance, d.farDistance, d.billboardCount, 100, 100).size() > 1000)
            std::abort();
    }
    return 0;
}
