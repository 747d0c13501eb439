// The receiver "game": the story scripts' hold on the game components.
#include <OgreVector.h>
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_TextAsset.h"
#include "assets/cl_TopicAsset.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/cl_CommandTable.h"
#include "gamecomponents/IMinigameControl.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/cl_VideoPlayer.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

typedef cl_GameComponents Hub;

cl_PoolManager* Pools()
{
    return cl_PoolManager::GetSingleton();
}

cl_AssetLogic* LogicOfAsset(const std::string& id)
{
    cl_PoolManager* pools = Pools();
    cl_Asset* asset = pools && !id.empty() ? pools->GetAsset(id) : nullptr;
    return asset ? asset->GetLogic() : nullptr;
}

template <class T>
T* AssetIn(cl_AssetPool* pool, const std::string& id)
{
    return pool && !id.empty() ? dynamic_cast<T*>(pool->GetAsset(id)) : nullptr;
}

cl_CharacterAsset* Character(const std::string& id)
{
    return Pools() ? AssetIn<cl_CharacterAsset>(Pools()->GetCharacterPool(), id) : nullptr;
}

// The caller's logic resolves the key; "" when the caller or its logic is missing.
std::string Resolve(const std::string& callerId, const std::string& key, cl_AssetLogic** callerLogic = nullptr)
{
    cl_AssetLogic* logic = LogicOfAsset(callerId);
    if (callerLogic)
        *callerLogic = logic;
    return logic ? logic->ResolveParameter(key) : std::string();
}

// Sequences started by scripts never count as interactive; the foreground ones hold the
// avatar's idles.
bool StartSequence(Hub& hub, cl_CommandArgs& args, bool foreground, bool enqueue)
{
    if (!args.Require(foreground ? 2 : 3))
        return true;
    cl_AssetLogic* caller = nullptr;
    const std::string id = Resolve(args.Str(0), args.Str(1), &caller);
    cl_SequencePool* pool = Pools() ? Pools()->GetSequencePool() : nullptr;
    cl_SequenceAsset* sequence = caller && pool ? pool->GetSequenceAsset(id) : nullptr;
    if (!sequence)
        return true;
    sequence->SetCaller(caller);
    sequence->SetInteractionTarget(nullptr);
    sequence->SetHandItem(nullptr);
    sequence->SetInteractionEvent("none");
    sequence->SetBlockIdle(foreground);
    const int channel = foreground ? cl_SequencePlayer::FOREGROUND_CHANNEL : args.Int(2);
    if (enqueue)
        hub.GetSequencePlayer()->EnqueueSequence(sequence, channel, false);
    else
        hub.GetSequencePlayer()->PlaySequence(sequence, channel, false);
    return true;
}

bool ExitDialog(Hub& hub, cl_CommandArgs&)
{
    hub.GetDialogSystem()->ExitAll();
    return true;
}

bool AbortSequence(Hub& hub, cl_CommandArgs& args)
{
    if (args.Require(1))
        hub.GetSequencePlayer()->AbortSequence(args.Int(0));
    return true;
}

bool AddChoice(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(3))
        return true;
    const std::string textId = Resolve(args.Str(0), args.Str(2));
    if (cl_TextAsset* text = Pools() ? AssetIn<cl_TextAsset>(Pools()->GetTextPool(), textId) : nullptr)
        hub.GetDialogSystem()->AddChoice(args.Str(1), text);
    return true;
}

bool AddQuestText(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(3))
        return true;
    cl_AssetLogic* caller = nullptr;
    const std::string textId = Resolve(args.Str(0), args.Str(2), &caller);
    if (caller)
        hub.GetQuestSystem()->AddQuestText(args.Str(1), textId);
    return true;
}

bool CharacterInDialog(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    cl_CharacterAsset* character = Character(args.Str(0));
    args.AddResult()->SetBool(character && character == hub.GetDialogSystem()->GetPartner());
    return true;
}

bool IsDialogActive(Hub& hub, cl_CommandArgs& args)
{
    args.AddResult()->SetBool(hub.GetDialogSystem()->IsDialogActive());
    return true;
}

bool ClearChoices(Hub& hub, cl_CommandArgs&)
{
    hub.GetDialogSystem()->ClearChoices();
    return true;
}

bool DeleteQuest(Hub& hub, cl_CommandArgs& args)
{
    if (args.Require(1))
        hub.GetQuestSystem()->DeleteQuest(args.Str(0));
    return true;
}

bool GetCurrentCharacter(Hub&, cl_CommandArgs& args)
{
    cl_GameState* state = cl_GameState::GetSingleton();
    args.AddResult()->SetString(state ? state->GetCurrentCharacterId() : std::string());
    return true;
}

bool GetCurrentScene(Hub&, cl_CommandArgs& args)
{
    cl_GameState* state = cl_GameState::GetSingleton();
    args.AddResult()->SetString(state ? state->GetCurrentSceneId() : std::string());
    return true;
}

bool GetCurrentSceneName(Hub&, cl_CommandArgs& args)
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    args.AddResult()->SetString(scenes ? scenes->GetCurrentSceneName() : std::string());
    return true;
}

bool GetSequenceCaller(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    if (cl_AssetLogic* caller = hub.GetSequencePlayer()->GetSequenceCaller(args.Int(0)))
        args.AddResult()->SetString(caller->GetId());
    return true;
}

bool GetSequenceCallerType(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    cl_AssetLogic* caller = hub.GetSequencePlayer()->GetSequenceCaller(args.Int(0));
    cl_Asset* asset = caller && Pools() ? Pools()->GetAsset(caller->GetId()) : nullptr;
    if (asset)
        args.AddResult()->SetString(asset->GetAssetType());
    return true;
}

bool PlaySequence(Hub& hub, cl_CommandArgs& args)
{
    return StartSequence(hub, args, true, false);
}

bool PlayBackgroundSequence(Hub& hub, cl_CommandArgs& args)
{
    return StartSequence(hub, args, false, false);
}

bool QueryChoice(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    if (cl_AssetLogic* caller = LogicOfAsset(args.Str(0)))
        hub.GetDialogSystem()->QueryChoice(caller);
    return true;
}

bool EnqueueSequence(Hub& hub, cl_CommandArgs& args)
{
    return StartSequence(hub, args, true, true);
}

bool EnqueueBackgroundSequence(Hub& hub, cl_CommandArgs& args)
{
    return StartSequence(hub, args, false, true);
}

bool SetCurrentCharacter(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    if (scenes && scenes->GetCurrentScene() && hub.GetAvatar())
        scenes->SwitchAvatar(args.Str(0));
    else
        hub.SetAvatar(args.Str(0));
    return true;
}

bool SetQuestSlotText(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(5))
        return true;
    cl_AssetLogic* caller = nullptr;
    const std::string textId = Resolve(args.Str(0), args.Str(3), &caller);
    if (caller)
        hub.GetQuestSystem()->SetQuestSlotText(args.Str(1), args.Str(2), textId, args.Bool(4));
    return true;
}

bool SetQuestTitle(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(3))
        return true;
    cl_AssetLogic* caller = nullptr;
    const std::string textId = Resolve(args.Str(0), args.Str(2), &caller);
    if (caller)
        hub.GetQuestSystem()->SetQuestTitle(args.Str(1), textId);
    return true;
}

bool SetNavmesh(Hub&, cl_CommandArgs& args)
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    if (args.Count() == 1) {
        if (scene)
            scene->SetNavmesh(args.Str(0));
    } else if (args.Count() == 2) {
        cl_SceneAsset* target = Pools() ? AssetIn<cl_SceneAsset>(Pools()->GetScenePool(), args.Str(1)) : nullptr;
        if (scene && target && target == scene->GetSceneAsset())
            scene->SetNavmesh(args.Str(0));
        else if (target)
            target->SetNavmeshId(args.Str(0));
    }
    return true;
}

bool SetLocalSurfaceId(Hub&, cl_CommandArgs& args)
{
    if (!args.Require(8))
        return true;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    cl_Navmesh* navmesh = scene ? scene->GetNavmesh() : nullptr;
    if (!navmesh)
        return true;
    auto number = [&args](int i) { return static_cast<float>(args.Double(i)); };
    navmesh->SetLocalSurfaceId(args.Int(1), Ogre::Vector3(number(2), number(3), number(4)),
                               Ogre::Vector3(number(5), number(6), number(7)));
    return true;
}

bool UseItem(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    hub.UseItem(Pools() ? AssetIn<cl_ItemAsset>(Pools()->GetItemPool(), args.Str(0)) : nullptr);
    return true;
}

bool StartDialog(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    hub.SetMouseOverItem(nullptr);
    hub.GetDialogSystem()->StartDialog(Character(args.Str(0)), nullptr);
    return true;
}

bool StartSubDialog(Hub& hub, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return true;
    hub.SetMouseOverItem(nullptr);
    cl_CharacterAsset* character = Character(args.Str(0));
    const std::string topicId = character && character->GetLogic() ? character->GetLogic()->ResolveParameter(args.Str(1))
                                                                      : std::string();
    cl_TopicAsset* topic = Pools() ? AssetIn<cl_TopicAsset>(Pools()->GetTopicPool(), topicId) : nullptr;
    if (character && topic)
        hub.GetDialogSystem()->StartDialog(character, topic);
    return true;
}

// Two arguments: the caller's logic names the game and hears its events; otherwise the first
// argument is the name and nobody hears them.
bool StartMinigame(Hub&, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    IMinigameControl* minigames = cl_Seam<IMinigameControl>::Get();
    if (!minigames)
        return true;
    if (args.Count() != 2) {
        minigames->StartMinigame(args.Str(0), nullptr);
        return true;
    }
    cl_AssetLogic* caller = nullptr;
    const std::string name = Resolve(args.Str(0), args.Str(1), &caller);
    if (caller)
        minigames->StartMinigame(name, caller);
    return true;
}

bool StopMinigame(Hub&, cl_CommandArgs&)
{
    if (IMinigameControl* minigames = cl_Seam<IMinigameControl>::Get())
        minigames->StopMinigame();
    return true;
}

bool IsMinigameActive(Hub&, cl_CommandArgs& args)
{
    IMinigameControl* minigames = cl_Seam<IMinigameControl>::Get();
    args.AddResult()->SetBool(minigames && minigames->IsGameActive());
    return true;
}

// The one movie the story starts by command; the arguments do not choose it.
bool StartMovie(Hub& hub, cl_CommandArgs&)
{
    hub.GetVideoPlayer()->PlayMovie("yorv_teaser_high.ogv");
    return true;
}

bool StopMovie(Hub& hub, cl_CommandArgs&)
{
    hub.GetVideoPlayer()->StopMovie();
    return true;
}

bool UnlockChapter(Hub& hub, cl_CommandArgs& args)
{
    if (args.Has(0))
        hub.GetSaveGameManager()->UnlockChapter(args.Str(0));
    return true;
}

// The chapter starts with the difficulty the scripts have chosen by now; before the first game
// state there are no script globals to hold one.
bool StartChapter(Hub& hub, cl_CommandArgs& args)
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

bool GameOver(Hub& hub, cl_CommandArgs&)
{
    hub.GameOver();
    return true;
}

bool SetCurrentChapter(Hub&, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return true;
    LOG_INFO("Entering chapter/section '%s'", args.Str(0).c_str());
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->SetCurrentSection(args.Str(0));
    return true;
}

bool SetCurrentHint(Hub&, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return true;
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->SetCurrentHint(args.Str(0), args.Str(1));
    return true;
}

bool AddCharacterToParty(Hub& hub, cl_CommandArgs& args)
{
    if (args.Require(1))
        hub.GetParty()->AddCharacter(args.Str(0));
    return true;
}

bool RemoveCharacterFromParty(Hub& hub, cl_CommandArgs& args)
{
    if (args.Require(1))
        hub.GetParty()->RemoveCharacter(args.Str(0));
    return true;
}

bool SetPartyTag(Hub& hub, cl_CommandArgs& args)
{
    if (args.Require(2))
        hub.GetParty()->SetPartyTag(args.Str(0), args.Str(1));
    return true;
}

const st_CommandRow<Hub> s_Rows[] = {
    {"ExitDialog", ExitDialog},
    {"AbortSequence", AbortSequence},
    {"AddChoice", AddChoice},
    {"AddQuestText", AddQuestText},
    {"CharacterInDialog", CharacterInDialog},
    {"IsDialogActive", IsDialogActive},
    {"ClearChoices", ClearChoices},
    {"DeleteQuest", DeleteQuest},
    {"GetCurrentCharacter", GetCurrentCharacter},
    {"GetCurrentScene", GetCurrentScene},
    {"GetCurrentSceneName", GetCurrentSceneName},
    {"GetSequenceCaller", GetSequenceCaller},
    {"GetSequenceCallerType", GetSequenceCallerType},
    {"PlaySequence", PlaySequence},
    {"PlayBackgroundSequence", PlayBackgroundSequence},
    {"QueryChoice", QueryChoice},
    {"EnqueueSequence", EnqueueSequence},
    {"EnqueueBackgroundSequence", EnqueueBackgroundSequence},
    {"SetCurrentCharacter", SetCurrentCharacter},
    {"SetQuestSlotText", SetQuestSlotText},
    {"SetQuestTitle", SetQuestTitle},
    {"SetNavmesh", SetNavmesh},
    {"SetLocalSurfaceId", SetLocalSurfaceId},
    {"UseItem", UseItem},
    {"StartDialog", StartDialog},
    {"StartSubDialog", StartSubDialog},
    {"StartMinigame", StartMinigame},
    {"StopMinigame", StopMinigame},
    {"IsMinigameActive", IsMinigameActive},
    {"StartMovie", StartMovie},
    {"StopMovie", StopMovie},
    {"UnlockChapter", UnlockChapter},
    {"StartChapter", StartChapter},
    {"GameOver", GameOver},
    {"SetCurrentChapter", SetCurrentChapter},
    {"SetCurrentHint", SetCurrentHint},
    {"AddCharacterToParty", AddCharacterToParty},
    {"RemoveCharacterFromParty", RemoveCharacterFromParty},
    {"SetPartyTag", SetPartyTag},
};

const cl_CommandTable<Hub> s_Commands("game", s_Rows, OTHERCMD_IGNORED);

} // namespace

bool cl_GameComponents::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
