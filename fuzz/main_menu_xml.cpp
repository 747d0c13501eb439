// The game data's "mainmenu" element from outside: any bytes must give logged errors at worst.
// The root and each "mainmenu" child are read as new data and as a reload, then every entry
// read is run through the shown values and its event (events that would leave the menu find
// no game and no application), and the generated lists are rebuilt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "GUI/menu/cl_MainMenu.h"
#include "common/XmlParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    if (!ParseXml(document, std::string(reinterpret_cast<const char*>(data), size), "fuzz", TIXML_DEFAULT_ENCODING,
                  false))
        return 0;
    TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;
    std::vector<TiXmlElement*> elements{root};
    for (TiXmlElement* e = root->FirstChildElement("mainmenu"); e; e = e->NextSiblingElement("mainmenu"))
        elements.push_back(e);
    cl_MainMenu menu;
    for (TiXmlElement* element : elements) {
        menu.LoadFromXml(element, "fuzz", false);
        menu.LoadFromXml(element, "fuzz", true);
    }
    std::vector<std::string> events;
    for (auto& named : menu.GetPages())
        for (const st_PageEntry& entry : named.second)
            events.push_back(entry.event);
    for (const std::string& event : events) {
        menu.HandleEvent(event, false);
        menu.HandleEvent(event, true);
    }
    for (const char* page : {"Preferences", "SaveGame", "LoadGame", "NewGame"})
        menu.PreparePage(page);
    for (auto& named : menu.GetPages())
        for (st_PageEntry& entry : menu.GetPage(named.first))
            menu.FillDynamicValue(entry);
    if (!menu.GetPage("SaveGame").empty()) {
        menu.StartEditing(&menu.GetPage("SaveGame").front(), "fuzz");
        menu.CharInput("\xC3\xBC");
        menu.KeyDown(14);
        menu.StopEditing();
    }
    return 0;
}
