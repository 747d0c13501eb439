/*
 * Moves the player between chapters: it unlocks them in the configuration, starts them and passes
 * a game over on to the loader. StartChapter is the long path. It checks the request and reads the
 * chapter's initial state first, has the loader bring the chapter in, and then resets state,
 * scripts, scene, hand item and in-game menu in that order.
 */
#include "gamecomponents/cl_SaveGameManager.h"
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "assets/cl_GameState.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/XmlParse.h"
#include "common/cl_Config.h"
#include "common/cl_RuvodataLoader.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/sceneloading/cl_SceneManager.h"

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
    // An empty path is how an unusable folder shows itself here, and it makes Init fail.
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
    // Each chapter has its own key, so "ch2" is stored as "unlocked_ch2"; unlocking it twice
    // writes the same value again.
    config->SetValue("unlocked_" + chapterId, "true");
    config->Save();
}

bool cl_SaveGameManager::StartChapter(const std::string& chapterId, int difficulty)
{
    cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton();
    cl_GameState* state = cl_GameState::GetSingleton();
    // Only these two are required. The scripts, scenes, hub and GUI further down are each skipped
    // when absent, and the start still counts as successful.
    if (!loader || !state)
        return false;
    if (!loader->IsChapterDeclared(chapterId)) {
        LOG_ERROR("Cannot start chapter '%s': no chapterdata declares it.", chapterId.c_str());
        return false;
    }
    // The initial game state is read before anything is unloaded, so a chapter that cannot
    // start leaves the running one as it was.
    const std::string path = loader->GetRuvpdataPath(chapterId) + "/gamestate.xml";
    TiXmlDocument document;
    TiXmlElement* initial = ParseXmlFile(document, path) ? document.FirstChildElement("gamestate") : nullptr;
    // Null covers both a file that does not parse and one whose top element is not "gamestate".
    if (!initial) {
        LOG_ERROR("Chapter '%s' has no initial game state in '%s'.", chapterId.c_str(), path.c_str());
        return false;
    }
    if (!loader->EnsureChapter(chapterId, true))
        return false;
    // The element belongs to the TinyXML document above, so that document has to stay alive until
    // this call returns.
    state->LoadGameState(initial);
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(string_format("_globals.difficulty =  %i", difficulty));
    if (cl_SceneManager* scenes = cl_SceneManager::GetSingleton())
        scenes->LoadScene(loader->GetStartScene(), "default", true);
    if (cl_GameComponents* hub = cl_GameComponents::GetSingleton())
        hub->SetHandItem(nullptr);
    if (cl_GUISystem* gui = cl_GUISystem::GetSingleton())
        gui->GetIngameMenu()->Reset();
    return true;
}

void cl_SaveGameManager::GameOver()
{
    if (cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton())
        loader->GameOver();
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
