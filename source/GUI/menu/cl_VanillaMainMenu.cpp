/*
 * Adapts cl_MainMenu by supplying its own formats and limits, and by filling the "sg_illu" entry
 * from the selected save.
 */
#include "GUI/menu/cl_VanillaMainMenu.h"
#include <limits>
#include "common/SaveGameEntry.h"

void cl_VanillaMainMenu::NewGame(const std::string& chapter)
{
    StartNewGame(chapter, 0);
}

void cl_VanillaMainMenu::FillDynamicValue(st_PageEntry& entry)
{
    if (entry.isGenerated || entry.dynamicKey != "sg_illu") {
        cl_MainMenu::FillDynamicValue(entry);
        return;
    }
    const st_SaveGameEntry* save = GetSelectedSave();
    // A save in section "3" gives "chapter_illu_3"; with no save selected the text becomes empty.
    entry.printable.text = save ? "chapter_illu_" + save->section : "";
    MarkSelection(entry);
}

void cl_VanillaMainMenu::UpdateNewGameList()
{
    FillNewGameList("newgame:%s");
}

void cl_VanillaMainMenu::BuildSystemSettingSets()
{
    BuildSystemSettingSetsFrom(std::numeric_limits<std::size_t>::max());
}
