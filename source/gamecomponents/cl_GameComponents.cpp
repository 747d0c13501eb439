#include "gamecomponents/cl_GameComponents.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"
#include "gamecomponents/cl_SaveGameManager.h"
#include "gamecomponents/sequenceactions/MovementSeqActions.h"
#include "assets/cl_ItemAsset.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "assets/cl_GameState.h"
#include "common/Command.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "common/cl_CommandTable.h"
#include "gamecomponents/sequenceactions/PresentationSeqActions.h"

namespace {

// The chapter starts with the difficulty the scripts have chosen by now; before the first game
// state there are no script globals to hold one.
bool StartChapterCmd(cl_GameComponents& hub, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    cl_ArgList globals;
    const bool chosen = scripts && scripts->ExecuteString("return type(_globals) == 'table'", globals) &&
                        globals.GetCount() == 1 && globals.Get(0)->GetType() == cl_Argument::TYPE_BOOL &&
                        globals.Get(0)->GetBool();
    hub.StartChapter(args.Str(0), chosen ? scripts->GetDifficulty() : 0);
    return true;
}

const st_CommandRow<cl_GameComponents> s_GameRows[] = {
    {"StartChapter", StartChapterCmd},
};

// The others say they are not carried out yet.
const cl_CommandTable<cl_GameComponents> s_GameCommands("game", s_GameRows, OTHERCMD_NOT_BUILT_YET);

} // namespace

cl_GameComponents::cl_GameComponents()
    : m_Inventory(new cl_Inventory), m_Party(new cl_Party), m_Sequences(new cl_SequencePlayer),
      m_Dialogs(new cl_DialogSystem(m_Sequences.get())), m_Quests(new cl_QuestSystem),
      m_SaveGames(new cl_SaveGameManager), m_Video(new cl_VideoPlayer)
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton()) {
        clock->RegisterListener(this, "gamecomponents", 0);
        clock->SetTimeFlow("gamecomponents", 1.0f);
        clock->SetTimeMaxCap("gamecomponents", 0.1f);
    }
    RegisterCmdReceiverIfAny(this, "game");
    RegisterGameStateListenerIfAny(this);
    cl_Seam<IGameComponentsHub>::Install(this);
    RegisterMovementSeqActions();
    RegisterPresentationSeqActions();
}

cl_GameComponents::~cl_GameComponents()
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->UnregisterListener(this);
    UnregisterMovementSeqActions();
    UnregisterPresentationSeqActions();
    cl_Seam<IGameComponentsHub>::Uninstall(this);
    UnregisterGameStateListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("game");
}

bool cl_GameComponents::ExecuteCmd(cl_Command* command)
{
    return s_GameCommands.Execute(*this, command);
}

void cl_GameComponents::StartChapter(const std::string& chapterId, int difficulty)
{
    m_PendingChapter = chapterId;
    m_PendingDifficulty = difficulty;
}

void cl_GameComponents::Update(float)
{
    if (m_PendingChapter.empty() || !MayInteract())
        return;
    // Cleared first: the start loads a chapter, which may run scripts that latch another.
    const std::string chapter = m_PendingChapter;
    m_PendingChapter.clear();
    if (m_SaveGames->StartChapter(chapter, m_PendingDifficulty))
        return;
    LOG_ERROR("chapter '%s' not found... quitting!", chapter.c_str());
    // The application is the receiver "ruvo"; the hub cannot reach it otherwise.
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton()) {
        cl_Command quit("quit");
        scripts->SendCmd("ruvo", &quit);
    }
}

bool cl_GameComponents::MayInteract() const
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return (!scenes || scenes->MayInteract()) && !m_Video->IsPlaying();
}

void cl_GameComponents::NotifyItemChanged(cl_ItemAsset* item)
{
    // The changed item is not needed: what counts is the thing under the mouse now.
    m_MouseOverText = m_MouseOverItem ? m_MouseOverItem->GetCurrentMouseOverTextId(m_HandItem) : std::string();
}

void cl_GameComponents::SetAvatarById(const std::string& id)
{
    // The scene loader places the game state's current character, so a switch into a scene
    // that is not loaded yet still ends with the right avatar there.
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->SetCurrentCharacterId(id);
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    cl_Character* next = id.empty() || !characters ? nullptr : characters->GetCharacter(id);
    if (next == m_Avatar)
        return;
    if (m_Avatar) {
        m_Avatar->SaveCurrentLocation();
        m_Avatar->TransferIdleBlocks(next);
        // Only party members who are not the avatar can be clicked.
        m_Avatar->SetQueryFlags(2);
    }
    if (next)
        next->SetQueryFlags(0);
    m_Avatar = next;
}
