#include "GUI/menu/cl_MainMenu.h"
#include "common/Registration.h"

const char* const cl_MainMenu::SOUND_MENU_CLICK = "common\\menue_klick_ok";
const char* const cl_MainMenu::SOUND_MENU_CLICK2 = "common\\menue_klick_fail";
const char* const cl_MainMenu::SOUND_MENU_PAGE = "common\\blaettern\\01";

cl_MainMenu::cl_MainMenu()
{
    RegisterDataParserIfAny("mainmenu", this);
}

cl_MainMenu::~cl_MainMenu()
{
    RemoveDataParserIfAny("mainmenu", this);
}

void cl_MainMenu::LoadFromXml(TiXmlElement*, const std::string&, bool) {}
void cl_MainMenu::UnloadGroup(const std::string&) {}
void cl_MainMenu::FillDynamicValue(st_PageEntry&) {}
void cl_MainMenu::BuildSystemSettingSets() {}
void cl_MainMenu::UpdateNewGameList() {}
void cl_MainMenu::NewGame(const std::string&) {}
void cl_MainMenu::HandleEvent(const std::string&, bool) {}
void cl_MainMenu::UpdateLoadGameList() {}
void cl_MainMenu::UpdateSaveGameList() {}
void cl_MainMenu::SetDifficulty(const std::string&) {}
void cl_MainMenu::LoadGame(int) {}
void cl_MainMenu::SaveGame(int) {}
void cl_MainMenu::QuitGame() {}
void cl_MainMenu::ResumeGame() {}
void cl_MainMenu::Back() {}
void cl_MainMenu::Preferences() {}
void cl_MainMenu::ChangePreference(const std::string&, const std::string&) {}
void cl_MainMenu::PreparePage(const std::string&) {}
void cl_MainMenu::StartEditing(st_PageEntry*, const std::string&) {}
void cl_MainMenu::StopEditing() {}
void cl_MainMenu::KeyDown(int) {}
void cl_MainMenu::CharInput(const std::string&) {}
