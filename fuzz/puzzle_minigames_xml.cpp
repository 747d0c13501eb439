// The symbol puzzles' "minigame" elements from outside: any bytes must give logged errors at
// worst. Each element is read by all four puzzle types, twice (a reload replaces the lists),
// then played for a few frames without a scene, with every key and a click.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "minigames/cl_MGFortune.h"
#include "minigames/cl_MGPanel.h"
#include "minigames/cl_MGStoneWheels.h"
#include "minigames/cl_MGSymbolLock.h"
#include "support/FuzzElements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    const std::vector<TiXmlElement*> elements = FuzzElements(document, data, size, "minigame");
    for (TiXmlElement* element : elements) {
        std::vector<std::unique_ptr<cl_Minigame>> games;
        games.push_back(std::make_unique<cl_MGPanel>());
        games.push_back(std::make_unique<cl_MGStoneWheels>());
        games.push_back(std::make_unique<cl_MGSymbolLock>());
        games.push_back(std::make_unique<cl_MGFortune>());
        for (auto& game : games) {
            game->FromXml(element);
            game->FromXml(element);
            game->Start("fuzz", nullptr);
            for (int key = 1; key <= 5; ++key)
                game->KeyPressed(key);
            game->MouseUp(0.5f, 0.5f, 0);
            game->MouseDown(0.5f, 0.5f, 0);
            for (int frame = 0; frame < 20; ++frame)
                game->Update(0.1f);
            game->Abort();
        }
        auto* panel = static_cast<cl_MGPanel*>(games[0].get());
        panel->Start("fuzz", nullptr);
        for (size_t i = 0; i < panel->GetCircles().size() && i < 8; ++i) {
            panel->rotateCircle(static_cast<int>(i), -1);
            panel->rotateCircle(static_cast<int>(i), 1);
        }
        panel->chkSymbols(false);
        panel->Update(0.1f);
        panel->Abort();
        auto* wheels = static_cast<cl_MGStoneWheels*>(games[1].get());
        wheels->Start("fuzz", nullptr);
        for (size_t i = 0; i < wheels->GetWheels().size() && i < 8; ++i)
            wheels->RotateOneWheel(static_cast<int>(i), i % 2 ? cl_MGStoneWheels::kTurnLeft : cl_MGStoneWheels::kTurnRight);
        wheels->Update(0.1f);
        wheels->checkCombination();
        wheels->Abort();
    }
    return 0;
}
