// The scroll map's definition from outside: any bytes must give logged errors at worst. Each
// "minigame" element is read twice (a reread after an unload), laid out on a window, scrolled
// from every edge and clicked all over, the debug key's markers included; the game itself then
// starts and ends without a window.
#include <cstddef>
#include <cstdint>
#include "minigames/maps/ScrollMapRules.h"
#include "minigames/maps/cl_MGScrollMap.h"
#include "support/FuzzElements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    for (TiXmlElement* e : FuzzElements(document, data, size, "minigame")) {
        cl_ScrollMapRules rules;
        for (int pass = 0; pass < 2; ++pass) {
            rules.Unload();
            rules.FromXml(e, "fuzz");
        }
        if (rules.IsUsable()) {
            rules.Start(4.0f / 3.0f, 800, 600);
            const float points[][2] = {{0.02f, 0.5f}, {0.97f, 0.97f}, {0.5f, 0.02f}, {0.02f, 0.02f}, {0.5f, 0.5f}};
            for (int frame = 0; frame < 40; ++frame) {
                const float* p = points[frame % 5];
                rules.MouseMoved(p[0], p[1]);
                rules.Update(0.1f);
                rules.Click(float(frame % 7) / 6.0f, float(frame % 5) / 4.0f);
            }
            rules.showDebug();
            rules.Update(0.1f);
            rules.Start(16.0f / 9.0f, 1280, 720);
            rules.Click(0.5f, 0.5f);
        }
        cl_MGScrollMap game;
        game.FromXml(e);
        game.Start("fuzz", nullptr);
        game.MouseMoved(0.97f, 0.5f);
        game.Update(0.1f);
        game.MouseUp(0.3f, 0.3f, 0);
        game.KeyPressed(cl_MGScrollMap::kKeyDebug);
        game.Abort();
        game.Unload();
    }
    return 0;
}
