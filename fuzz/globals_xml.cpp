// Saved script globals come from save-game files: any XML must load without
// crashing, and whatever loaded must save again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "common/ScriptSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto lua = std::make_unique<cl_LuaScriptSystem>();  // one per process, freed at exit
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (!ParseXml(doc, text, "fuzz") || !doc.RootElement())
        return 0;
    lua->GlobalsFromXml(doc.RootElement());
    TiXmlElement saved("databinding");
    lua->GlobalsToXml(&saved);
    return 0;
}
