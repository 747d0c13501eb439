#include "GUI/menu/cl_MainMenu.h"

void cl_MainMenu::Init(Ogre::SceneManager* sceneManager)
{
    m_SceneManager = sceneManager;
}
void cl_MainMenu::DeInit() {}
void cl_MainMenu::Show(const std::string&)
{
    m_IsShown = true;
}
void cl_MainMenu::Hide()
{
    m_IsShown = false;
}
void cl_MainMenu::Update(float) {}
void cl_MainMenu::ShowPage(const std::string&, bool) {}
void cl_MainMenu::UpdatePageTexture(std::list<st_PageEntry>&, const std::string&) {}
void cl_MainMenu::RedrawVisiblePages() {}
void cl_MainMenu::MouseMoved(float, float, float) {}
void cl_MainMenu::Click(float, float, int) {}
void cl_MainMenu::AddLights() {}
void cl_MainMenu::RemoveLights() {}
