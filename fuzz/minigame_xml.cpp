// The game data's "minigame" elements, from outside: any bytes must give logged errors at
// worst. Each element is read as a new game and again as a reload of a known one; the splash
// screen's pictures and timings, the dummy game's events and the animation game's items are
// parsed. No game is started (that needs a window).
#include <cstddef>
#include <cstdint>
#include <string>
#include <tinyxml.h>
#include "minigames/cl_MinigameManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    document.Parse(std::string(reinterpret_cast<const char*>(data), size).c_str());
    TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;
    cl_MinigameManager manager;
    for (int pass = 0; pass < 2; ++pass) {
        manager.LoadFromXml(root, "fuzz", false);
        for (TiXmlElement* e = root->FirstChildElement("minigame"); e; e = e->NextSiblingElement("minigame"))
            manager.LoadFromXml(e, "fuzz", false);
    }
    return 0;
}
