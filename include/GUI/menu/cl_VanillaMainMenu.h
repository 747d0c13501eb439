#pragma once
#include "GUI/menu/cl_MainMenu.h"

// The plain variant of the main menu: no difficulty choice (new games start normal), a chapter
// row starts its chapter at once, save pictures follow the saved section, and every
// anti-aliasing level of the render system is offered.
class cl_VanillaMainMenu : public cl_MainMenu {
public:
    void NewGame(const std::string& chapter) override;
    void FillDynamicValue(st_PageEntry& entry) override;
    void UpdateNewGameList() override;
    void BuildSystemSettingSets() override;
};
