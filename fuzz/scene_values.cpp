// The value sources and backdrop patch elements of scene descriptions, from outside: any
// bytes must give logged errors at worst, and the sources made must update and go cleanly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/ValueSourceManager.h"
#include "common/cl_RuvodataLoader.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "graphics/scene/PatchElement.h"

namespace {

struct SceneParts final : IRuvodataParser {
    void LoadFromXml(TiXmlElement* element, const std::string&, bool) override
    {
        if (element->ValueStr() == "valuesources") {
            sources.LoadFromXml(element);
            sources.Update(0.25f);
            sources.Update(3.0f);
            sources.RemoveByXml(element);
            sources.DeleteAll();
            return;
        }
        st_PatchElement patch;
        for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            st_PatchElement::Read(child, patch);
    }
    void UnloadGroup(const std::string&) override {}
    cl_ValueSourceManager sources;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One of each per process, freed at exit (the loader does not own its parsers).
    static const auto loader = std::make_unique<cl_RuvodataLoader>();
    static const auto parts = [] {
        auto p = std::make_unique<SceneParts>();
        p->sources.SetRandomFunction([] { return 12345; });
        loader->AddParser("valuesources", p.get());
        loader->AddParser("backdrop", p.get());
        return p;
    }();
    (void)parts;
    loader->ParseText(std::string(reinterpret_cast<const char*>(data), size), "FUZZ", "fuzz.rvd", false);
    return 0;
}
