#include "minigames/cl_MinigameManager.h"

#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "minigames/cl_Minigame.h"

cl_MinigameManager::cl_MinigameManager()
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton()) {
        clock->SetTimeFlow("minigame", 1.0f);
        clock->SetTimeMaxCap("minigame", 0.1f);
    }
    RegisterDataParserIfAny("minigame", this);
    cl_Seam<IMinigameInput>::Install(this);
}

cl_MinigameManager::~cl_MinigameManager()
{
    cl_Seam<IMinigameInput>::Uninstall(this);
    StopMinigame();
    RemoveDataParserIfAny("minigame", this);
}

void cl_MinigameManager::RegisterMinigame(const std::string& name, std::function<cl_Minigame*()> factory)
{
    m_Factories[name] = std::move(factory);
}

bool cl_MinigameManager::HasMinigame(const std::string& name) const
{
    return m_Declared.count(name) > 0 || m_Factories.count(name) > 0;
}

void cl_MinigameManager::StartMinigame(const std::string& name, cl_AssetLogic* caller)
{
    StopMinigame();
    auto it = m_Factories.find(name);
    if (it == m_Factories.end())
        it = m_Factories.find("default");
    if (it == m_Factories.end() || !it->second) {
        LOG_WARNING("Minigame '%s' cannot run: no minigame of that kind exists", name.c_str());
        return;
    }
    m_Active = it->second();
}

void cl_MinigameManager::StopMinigame()
{
    delete m_Active;
    m_Active = nullptr;
}

void cl_MinigameManager::ShowMinigame()
{
    if (m_Active)
        m_Active->Show();
}

void cl_MinigameManager::HideMinigame()
{
    if (m_Active)
        m_Active->Hide();
}

void cl_MinigameManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload)
{
    const char* name = element ? element->Attribute("name") : nullptr;
    if (!name || !*name) {
        LOG_WARNING("A minigame element without a name is ignored");
        return;
    }
    m_Declared[name] = resourceGroup;
}

void cl_MinigameManager::UnloadGroup(const std::string& resourceGroup)
{
    for (auto it = m_Declared.begin(); it != m_Declared.end();) {
        if (it->second == resourceGroup)
            it = m_Declared.erase(it);
        else
            ++it;
    }
}

void cl_MinigameManager::FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots)
{
    if (m_Active)
        m_Active->FillHotSpots(hotSpots);
}

void cl_MinigameManager::MouseMoved(float x, float y)
{
    if (m_Active)
        m_Active->MouseMoved(x, y);
}

void cl_MinigameManager::MouseDown(float x, float y, int button)
{
    if (m_Active)
        m_Active->MouseDown(x, y, button);
}
