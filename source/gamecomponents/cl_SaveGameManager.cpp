#include "gamecomponents/cl_SaveGameManager.h"
#include "common/Logger.h"
#include "common/cl_Config.h"

namespace {
bool NotBuiltYet(const char* operation)
{
    LOG_WARNING("The save-game manager can't carry out '%s' yet.", operation);
    return false;
}
} // namespace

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

bool cl_SaveGameManager::QuickLoad()
{
    return NotBuiltYet("QuickLoad");
}

bool cl_SaveGameManager::QuickSave()
{
    return NotBuiltYet("QuickSave");
}

bool cl_SaveGameManager::AutoLoad()
{
    return NotBuiltYet("AutoLoad");
}

bool cl_SaveGameManager::AutoSave()
{
    return NotBuiltYet("AutoSave");
}
