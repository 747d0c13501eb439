#include "gamecomponents/cl_GameComponents.h"
#include "assets/GameStateRegistration.h"
#include "common/Registration.h"
#include "gamecomponents/cl_SaveGameManager.h"
#include "gamecomponents/sequenceactions/MovementSeqActions.h"
#include "assets/cl_ItemAsset.h"
#include "graphics/cl_SceneManager.h"
#include "assets/cl_GameState.h"
#include "graphics/cl_Character.h"
#include "graphics/cl_CharacterManager.h"
#include "common/cl_CommandTable.h"
#include "gamecomponents/sequenceactions/PresentationSeqActions.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_Inventory> s_InventoryCommands("inventory", OTHERCMD_NOT_BUILT_YET);
const cl_CommandTable<cl_GameComponents> s_GameCommands("game", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_Inventory::cl_Inventory()
{
    RegisterGameStateListenerIfAny(this);
    RegisterCmdReceiverIfAny(this, "inventory");
}

cl_Inventory::~cl_Inventory()
{
    UnRegisterCmdReceiverIfAny("inventory");
    UnregisterGameStateListenerIfAny(this);
}

bool cl_Inventory::ExecuteCmd(cl_Command* command)
{
    return s_InventoryCommands.Execute(*this, command);
}

cl_Party::cl_Party()
{
    RegisterGameStateListenerIfAny(this);
}

cl_Party::~cl_Party()
{
    UnregisterGameStateListenerIfAny(this);
}

cl_QuestSystem::cl_QuestSystem()
{
    RegisterGameStateListenerIfAny(this);
}

cl_QuestSystem::~cl_QuestSystem()
{
    UnregisterGameStateListenerIfAny(this);
}

cl_GameComponents::cl_GameComponents()
    : m_Inventory(new cl_Inventory), m_Party(new cl_Party), m_Quests(new cl_QuestSystem),
      m_SaveGames(new cl_SaveGameManager), m_Dialogs(new cl_DialogSystem), m_Video(new cl_VideoPlayer)
{
    RegisterCmdReceiverIfAny(this, "game");
    RegisterGameStateListenerIfAny(this);
    cl_Seam<IGameComponentsHub>::Install(this);
    RegisterMovementSeqActions();
    RegisterPresentationSeqActions();
}

cl_GameComponents::~cl_GameComponents()
{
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
