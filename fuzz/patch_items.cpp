// Patch-item elements of the game data, from outside: any bytes must give logged errors at
// worst, with finite timings for the animations they describe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/Interfaces/IRuvodataParser.h"
#include "common/cl_RuvodataLoader.h"
#include "graphics/scene/PatchAnimationReader.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/items/cl_PatchItemLoader.h"

namespace {

// Receives the elements the loader hands over for the tag it is registered under, "patchitem", and
// drives the item code and the timing code from the same element.
struct PatchItems : IRuvodataParser {
    void LoadFromXml(TiXmlElement* element, const std::string&, bool) override
    {
        // A fresh item for each element, so nothing read from one element carries over to the
        // next.
        std::unique_ptr<cl_PatchItem> item(new cl_PatchItem());
        cl_PatchItemLoader::LoadFromXml(item.get(), element, false);
        cl_PatchItemLoader::Reload(item.get(), element);
        TiXmlElement* animations = element->FirstChildElement("animations");
        // Without an "animations" child the loop starts at null and its body never runs.
        for (TiXmlElement* a = animations ? animations->FirstChildElement("animation") : nullptr; a;
             a = a->NextSiblingElement("animation")) {
            // The same element is timed against a single frame, a few and many, as the frame count
            // is an input to the timing separate from the XML.
            for (int frames : {1, 8, 1000}) {
                st_PatchAnimationProperties animation;
                ReadPatchAnimationTiming(a, frames, 0.25f, animation);
                // An infinity or NaN would not stop the process by itself; the abort makes the
                // fuzzer record the input.
                if (!std::isfinite(animation.speed) || !std::isfinite(animation.duration))
                    std::abort();
            }
        }
    }
    void UnloadGroup(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cl_RuvodataLoader* loader = new cl_RuvodataLoader();
    // The lambda uses the loader without capturing it because it is static, and it must be
    // declared first. Being a static initialiser, it registers the parser once per process, not
    // once per input.
    static PatchItems* items = [] {
        auto* p = new PatchItems();
        loader->AddParser("patchitem", p);
        return p;
    }();
    (void)items;
    loader->ParseText(std::string(reinterpret_cast<const char*>(data), size), "FUZZ", "fuzz.rvd", false);
    return 0;
}
