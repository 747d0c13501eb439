/*
 * Keeps the menu registered as the "mainmenu" data parser for its whole lifetime and records the
 * page being shown.
 */
#include "GUI/cl_MainMenu.h"
#include "common/Registration.h"

cl_MainMenu::cl_MainMenu()
{
    RegisterDataParserIfAny("mainmenu", this);
}

cl_MainMenu::~cl_MainMenu()
{
    RemoveDataParserIfAny("mainmenu", this);
}

void cl_MainMenu::Show(const std::string& page)
{
    m_Shown = true;
    m_Page = page;
}
