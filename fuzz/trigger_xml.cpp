// The "triggers" element of scene descriptions, from outside: any bytes must give logged errors
// at worst; triggers load, update, are switched and removed again cleanly, and no proximity
// trigger keeps a deactivate range below its activate range. Scripts are not run (no script
// system), so the input cannot reach Lua.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/ValueSource.h"
#include "common/ValueSourceManager.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "graphics/triggers/cl_ProximityTrigger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One of each per process, freed at exit.
    static const auto sources = [] {
        auto s = std::make_unique<cl_ValueSourceManager>();
        s->AddFloatSource("v", std::make_unique<cl_SettableFloat>());
        return s;
    }();
    static const auto triggers = std::make_unique<cl_TriggerManager>();

    TiXmlDocument document;
    document.Parse(std::string(reinterpret_cast<const char*>(data), size).c_str());
    TiXmlElement* root = document.RootElement();
    triggers->LoadFromXml(root);
    for (TiXmlElement* t = root ? root->FirstChildElement("trigger") : nullptr; t; t = t->NextSiblingElement("trigger")) {
        const char* name = t->Attribute("name");
        auto* proximity = name ? dynamic_cast<cl_ProximityTrigger*>(triggers->GetTrigger(name)) : nullptr;
        if (proximity && proximity->GetDeactivateRange() < proximity->GetActivateRange())
            std::abort();
    }
    auto* value = static_cast<cl_SettableFloat*>(sources->GetFloatSource("v"));
    for (float v : {0.0f, 1.0f, -1.0f, 1.0f}) {
        value->SetValue(v);
        triggers->Update(0.1f);
    }
    triggers->RemoveByXml(root);
    triggers->DeleteAll();
    return 0;
}
