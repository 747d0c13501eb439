// Item and patch-item definitions of the game data, from outside: any bytes must give
// logged errors at worst; loading, aliases, unloading and a chapter's group unload must hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/cl_RuvodataLoader.h"
#include "graphics/items/cl_Item.h"
#include "graphics/items/cl_ItemManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cl_RuvodataLoader* loader = new cl_RuvodataLoader();
    cl_ItemManager items;  // registers itself for "item" and "patchitem"
    loader->ParseText(std::string(reinterpret_cast<const char*>(data), size), "FUZZ", "fuzz.rvd", false);
    TiXmlElement things("things");
    items.AddThings(&things);
    std::vector<std::string> ids;
    for (TiXmlElement* t = things.FirstChildElement(); t; t = t->NextSiblingElement())
        ids.push_back(t->Attribute("name"));
    for (const std::string& id : ids) {
        if (cl_Item* item = items.LoadItem(id)) {
            item->Place(id, "nowhere");
            items.Update(0.0f);
            items.RemoveItem(id);
        }
    }
    items.Update(0.0f);
    if (!ids.empty())
        items.UnloadItem(ids.front());
    items.UnloadGroup("FUZZ");
    return 0;
}
