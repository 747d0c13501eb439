/*
 * Carries out the engine side of changing chapters by passing each request on to the system that
 * does the work. Nearly all of those systems are looked up afresh on each call, and where the
 * lookup finds none, the request is dropped or answered with an empty string. The loading screen
 * is the state that ties calls together: StartLoadingScreen creates it, LoadGameStateChapter lends
 * it to the game state, and FinishLoadingScreen ends and deletes it.
 */
#include "EngineChapterEnvironment.h"
#include <Ogre.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/hud/cl_PartyGui.h"
#include "RuvoApp.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SpokentextAsset.h"
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/cl_Config.h"
#include "graphics/sceneloading/cl_ChapterLoadingScreen.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/particlekit/ParticleKit.h"

namespace {

// Null while there is no GUI system or it has no menu yet, so callers test the result.
cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

}  // namespace

cl_EngineChapterEnvironment::cl_EngineChapterEnvironment() = default;

// Defined here, where cl_ChapterLoadingScreen is a complete type, so that m_Screen can delete it.
cl_EngineChapterEnvironment::~cl_EngineChapterEnvironment() = default;

void cl_EngineChapterEnvironment::HideMouse()
{
    // With a hardware cursor the call changes nothing; ShowMouse makes the same test, so the two
    // stay a matched pair.
    if (cl_IngameMenu* hud = Hud())
        if (!hud->IsHWCursor())
            hud->HideMouse();
}

void cl_EngineChapterEnvironment::ShowMouse()
{
    if (cl_IngameMenu* hud = Hud())
        if (!hud->IsHWCursor())
            hud->ShowMouse();
}

void cl_EngineChapterEnvironment::SetCamera(Ogre::Camera* camera)
{
    if (RuvoApp* app = RuvoApp::GetApp())
        app->SetCamera(camera);
}

void cl_EngineChapterEnvironment::RestoreCamera()
{
    if (RuvoApp* app = RuvoApp::GetApp())
        app->RestoreCamera();
}

void cl_EngineChapterEnvironment::HidePartyPanel()
{
    if (cl_GUISystem* gui = cl_GUISystem::GetSingleton())
        gui->GetIngameMenu()->GetPartyGui()->SetActive(false);
}

void cl_EngineChapterEnvironment::StartLoadingScreen(Ogre::SceneManager* sceneManager, const std::string& title,
                                                     const std::string& subtitle, const std::string& illustration)
{
    // The screen is created even when there is no window to start it on, so m_Screen being set
    // does not mean that Start has run. A screen left from an earlier call is replaced without its
    // Finish.
    m_Screen.reset(new cl_ChapterLoadingScreen(sceneManager, title, subtitle, illustration));
    RuvoApp* app = RuvoApp::GetApp();
    if (app && app->GetWindow())
        m_Screen->Start(app->GetWindow(), 2, 2, 0.5f, 1);
}

void cl_EngineChapterEnvironment::FinishLoadingScreen()
{
    if (m_Screen)
        m_Screen->Finish();
    // Clearing the pointer makes a second call harmless, and a later LoadGameStateChapter then
    // passes null.
    m_Screen.reset();
}

void cl_EngineChapterEnvironment::LoadGameStateChapter(const std::string& commonFolder,
                                                       const std::string& chapterFolder)
{
    // The screen is only lent: m_Screen keeps ownership, and the pointer is null when no loading
    // screen is up.
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->LoadChapter(commonFolder, chapterFolder, m_Screen.get());
}

void cl_EngineChapterEnvironment::UnloadGameState()
{
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->UnloadGameState();
}

void cl_EngineChapterEnvironment::LoadAllCharacters()
{
    if (cl_CharacterManager* characters = cl_CharacterManager::GetSingleton())
        characters->LoadAllCharacters();
}

void cl_EngineChapterEnvironment::UnloadAllCharacters()
{
    if (cl_CharacterManager* characters = cl_CharacterManager::GetSingleton())
        characters->UnloadAllCharacters();
}

void cl_EngineChapterEnvironment::UnloadAllItems()
{
    if (cl_ItemManager* items = cl_ItemManager::GetSingleton())
        items->UnloadAllItems();
}

void cl_EngineChapterEnvironment::ReleaseCurrentScene()
{
    if (cl_SceneManager* scenes = cl_SceneManager::GetSingleton())
        scenes->ReleaseCurrentScene();
}

void cl_EngineChapterEnvironment::DestroyParticleTemplates()
{
    ParticleKit::ParticleSystemManager::getSingleton().destroyAllParticleSystemTemplates();
}

void cl_EngineChapterEnvironment::SetLeafId(const std::string& spokenTextId, const std::string& leafId)
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    if (pools && pools->GetSpokentextPool()) {
        // The pool is looked up for each id, so ids arriving once it exists are stored even if
        // earlier ones were dropped.
        pools->GetSpokentextPool()->SetLeafId(spokenTextId, leafId);
    } else if (!m_NoPoolReported) {
        LOG_ERROR("No spoken-text pool: the chapter's leaf ids are dropped.");
        // Limits the error to one per environment object, however many ids a chapter sets.
        m_NoPoolReported = true;
    }
}

// Returns the first string among the script's results and skips other types: for results 3, "a",
// "b" it gives "a". An empty return can mean no script system, no string result, or a script that
// returned an empty string.
std::string cl_EngineChapterEnvironment::RunStartSceneScript(const std::string& script)
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    if (!scripts)
        return std::string();
    cl_ArgList results;
    scripts->ExecuteString(script, results);
    for (int i = 0; i < results.GetCount(); ++i) {
        const cl_Argument* result = results.Get(i);
        if (result && result->GetType() == cl_Argument::TYPE_STRING)
            return result->GetString();
    }
    return std::string();
}

std::string cl_EngineChapterEnvironment::GetPreference(const std::string& key)
{
    cl_Config* config = cl_Config::GetSingleton();
    // A missing configuration gives the same empty string as a key with an empty value.
    return config ? config->GetValue(key) : std::string();
}

std::string cl_EngineChapterEnvironment::GetGameDataPath()
{
    cl_Config* config = cl_Config::GetSingleton();
    return config ? config->GetGameDataPath() : std::string();
}

std::string cl_EngineChapterEnvironment::GetRuvpDataPath()
{
    cl_Config* config = cl_Config::GetSingleton();
    return config ? config->GetRuvpDataPath() : std::string();
}
