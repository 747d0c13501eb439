#include "gamecomponents/cl_SaveGameManager.h"
#include "common/Logger.h"
#include "common/cl_Config.h"

bool cl_SaveGameManager::Init()
{
    cl_Config* config = cl_Config::GetSingleton();
    if (!config)
        return false;
    m_Folder = config->GetUserDataPath("savegames");
    if (m_Folder.empty()) {
        LOG_ERROR("The save-game folder cannot be used; games cannot be saved");
        return false;
    }
    return true;
}

void cl_SaveGameManager::UnlockChapter(const std::string& chapterId)
{
    cl_Config* config = cl_Config::GetSingleton();
    if (!config)
        return;
    config->SetValue("unlocked_" + chapterId, "true");
    config->Save();
}
