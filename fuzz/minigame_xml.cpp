// The game data's "minigame" elements, from outside: any bytes must give logged errors at
// worst. Each element is read as a new game and again as a reload of a known one; the splash
// screen's pictures and timings, the dummy game's events and the animation game's items are
// parsed, and the painting's accuracy and brush. No game is started (that needs a window).
#include <cstddef>
#include <cstdint>
#include <vector>
#include "minigames/cl_MinigameManager.h"
#include "support/FuzzElements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    const std::vector<TiXmlElement*> elements = FuzzElements(document, data, size, "minigame");
    if (elements.empty())
        return 0;
    cl_MinigameManager manager;
    for (int pass = 0; pass < 2; ++pass)
        for (TiXmlElement* element : elements)
            manager.LoadFromXml(element, "fuzz", false);
    return 0;
}
