// The presentation screens' and tools' data from outside: the task list sheet, the credits,
// the screensaver and the asset viewer read every "minigame" element (and the root), then
// each is started without a window and run for a few frames, so odd numbers (none, negative,
// huge, not a number) go through their timing too. Any bytes must give logged errors at worst.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "minigames/cl_Credits.h"
#include "minigames/cl_MGRecipe.h"
#include "minigames/cl_MGTest.h"
#include "minigames/cl_Screensaver.h"
#include "support/FuzzElements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    const std::vector<TiXmlElement*> elements = FuzzElements(document, data, size, "minigame");
    if (elements.empty())
        return 0;
    std::vector<std::unique_ptr<cl_Minigame>> games;
    games.push_back(std::make_unique<cl_MGRecipe>());
    games.push_back(std::make_unique<cl_Credits>());
    games.push_back(std::make_unique<cl_Screensaver>());
    games.push_back(std::make_unique<cl_MGTest>());
    for (auto& game : games) {
        for (TiXmlElement* element : elements) {
            game->Unload();
            game->FromXml(element);
        }
        game->Start("fuzz", nullptr);
        for (int frame = 0; frame < 50; ++frame)
            if (!game->Update(0.1f * float(frame % 7)))
                break;
        game->MouseUp(0.5f, 0.5f, 0);
        game->KeyPressed(1);
        game->Abort();
    }
    return 0;
}
