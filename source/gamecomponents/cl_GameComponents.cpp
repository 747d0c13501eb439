#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/cl_VideoPlayer.h"
#include <fstream>
#include <OgreLogManager.h>
#include <tinyxml.h>
#include "GUI/IDialogChoicePanel.h"
#include "assets/GameStateRegistration.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "common/GameTime.h"
#include "common/IGameApplication.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/XmlParse.h"
#include "common/UserFile.h"
#include "common/cl_Config.h"
#include "common/cl_Localizer.h"
#include "gamecomponents/saves/cl_MainMenuServices.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"
#include "gamecomponents/sequenceactions/MovementSeqActions.h"
#include "gamecomponents/sequenceactions/PresentationSeqActions.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/sceneloading/IIngameHud.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

const int kForeground = cl_SequencePlayer::FOREGROUND_CHANNEL;

cl_AssetLogic* LogicOf(cl_Asset* asset)
{
    return asset ? asset->GetLogic() : nullptr;
}

cl_Asset* CurrentCharacterAsset()
{
    cl_GameState* state = cl_GameState::GetSingleton();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return state && pools ? pools->GetAsset(state->GetCurrentCharacterId()) : nullptr;
}

cl_SceneAsset* SceneAssetOf(const std::string& sceneId)
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools && !sceneId.empty() ? dynamic_cast<cl_SceneAsset*>(pools->GetAsset(sceneId)) : nullptr;
}

cl_ItemAsset* ItemAssetOf(const std::string& id)
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools && !id.empty() ? dynamic_cast<cl_ItemAsset*>(pools->GetAsset(id)) : nullptr;
}

bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

} // namespace

cl_GameComponents::cl_GameComponents()
    : m_Inventory(new cl_Inventory), m_Party(new cl_Party), m_Sequences(new cl_SequencePlayer),
      m_Dialogs(new cl_DialogSystem(m_Sequences.get())), m_Quests(new cl_QuestSystem),
      m_SaveGames(new cl_SaveGameManager), m_MenuServices(new cl_MainMenuServices(m_SaveGames.get())),
      m_Video(new cl_VideoPlayer)
{
    // The sequence player registered with the clock in its constructor, so it ticks before the hub.
    if (cl_GameTime* clock = cl_GameTime::GetSingleton()) {
        clock->RegisterListener(this, "gamecomponents", 0);
        clock->SetTimeFlow("gamecomponents", 1.0f);
        clock->SetTimeMaxCap("gamecomponents", 0.1f);
    }
    RegisterCmdReceiverIfAny(this, "game");
    RegisterGameStateListenerIfAny(this);
    m_Sequences->RegisterListener(this);
    cl_Seam<IGameComponentsHub>::Install(this);
    cl_Seam<IMainMenuServices>::Install(m_MenuServices.get());
    RegisterMovementSeqActions();
    RegisterPresentationSeqActions();
}

cl_GameComponents::~cl_GameComponents()
{
    UnregisterMovementSeqActions();
    UnregisterPresentationSeqActions();
    cl_Seam<IMainMenuServices>::Uninstall(m_MenuServices.get());
    cl_Seam<IGameComponentsHub>::Uninstall(this);
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->UnregisterListener(this);
    UnregisterGameStateListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("game");
    if (m_Sequences)
        m_Sequences->UnregisterListener(this);
    // The dialogue system leaves the sequence player, so the player goes last.
    m_Video.reset();
    m_MenuServices.reset();
    m_SaveGames.reset();
    m_Quests.reset();
    m_Inventory.reset();
    m_Party.reset();
    m_Dialogs.reset();
    m_Sequences.reset();
}

// ---- Hand item, mouse-over, listeners ----

void cl_GameComponents::AddListener(IGameComponentListener* listener)
{
    m_Listeners.Add(listener);
}

void cl_GameComponents::RemoveListener(IGameComponentListener* listener)
{
    m_Listeners.Remove(listener);
}

void cl_GameComponents::AddDialogListener(IDialogSystemListener* listener) { m_Dialogs->AddListener(listener); }

void cl_GameComponents::RemoveDialogListener(IDialogSystemListener* listener) { m_Dialogs->RemoveListener(listener); }

void cl_GameComponents::GetChoiceStrings(std::list<std::string>& strings) const
{
    m_Dialogs->GetChoiceStrings(strings);
}

bool cl_GameComponents::IsSequenceActive() const { return m_Sequences->IsSequenceActive(); }

bool cl_GameComponents::SequencesAllowInteraction() const { return m_Sequences->MayInteract(); }

void cl_GameComponents::AddInventoryListener(IInventoryListener* listener) { m_Inventory->AddListener(listener); }

void cl_GameComponents::RemoveInventoryListener(IInventoryListener* listener)
{
    m_Inventory->RemoveListener(listener);
}

void cl_GameComponents::GetInventoryItems(std::list<std::string>& items) const { m_Inventory->GetItems(items); }

void cl_GameComponents::AddPartyListener(IPartyListener* listener) { m_Party->AddListener(listener); }

void cl_GameComponents::RemovePartyListener(IPartyListener* listener) { m_Party->RemoveListener(listener); }

void cl_GameComponents::GetPartyMembers(std::list<std::string>& members) const { m_Party->GetMembers(members); }

std::string cl_GameComponents::GetPartyMemberTag(const std::string& characterId) const
{
    return m_Party->GetMemberTag(characterId);
}

void cl_GameComponents::SetHandItem(cl_ItemAsset* item)
{
    // What the player holds goes into the game's log file when it changes.
    Ogre::LogManager* logs = item != m_HandItem ? Ogre::LogManager::getSingletonPtr() : nullptr;
    if (logs)
        logs->logMessage(item ? "Hand item '" + item->GetId() + "'" : std::string("Hand item dropped"));
    m_HandItem = item;
    m_Listeners.Notify([item](IGameComponentListener* listener) { listener->HandItemChanged(item); });
}

void cl_GameComponents::SetMouseOverItem(cl_ItemAsset* item)
{
    // During a dialogue the item under the mouse stays what it was when the talk began.
    if ((m_Dialogs && m_Dialogs->IsDialogActive()) || item == m_MouseOverItem)
        return;
    m_MouseOverItem = item;
    UpdateMouseOverText();
    m_Listeners.Notify([item](IGameComponentListener* listener) { listener->MouseOverItemChanged(item); });
}

void cl_GameComponents::SetMouseOverPartyMember(cl_CharacterAsset* member)
{
    if (member == m_MouseOverMember)
        return;
    m_MouseOverMember = member;
    UpdateMouseOverText();
}

void cl_GameComponents::NotifyItemChanged(cl_ItemAsset*)
{
    // What counts is the thing under the mouse now, not the item that changed.
    UpdateMouseOverText();
}

std::string cl_GameComponents::GetInventoryItemTag(const std::string& itemId) const
{
    return m_Inventory ? m_Inventory->GetItemTag(itemId) : std::string();
}

void cl_GameComponents::CheckSequenceQueue(int channel)
{
    if (m_Sequences)
        m_Sequences->CheckQueue(channel);
}

// The line that names what the mouse is over; nothing while a sequence holds the player, and
// no item during a dialogue.
std::string cl_GameComponents::CurrentMouseOverText() const
{
    if (m_Sequences && !m_Sequences->MayInteract())
        return std::string();
    if (m_MouseOverMember) {
        const std::string token = "play_with_" + m_MouseOverMember->GetId();
        cl_Localizer* localizer = cl_Localizer::GetSingleton();
        return localizer ? localizer->ResolveToken(token) : token;
    }
    if (!m_MouseOverItem || (m_Dialogs && m_Dialogs->IsDialogActive()))
        return std::string();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    return pools ? pools->GetTextById(m_MouseOverItem->GetCurrentMouseOverTextId(m_HandItem)) : std::string();
}

void cl_GameComponents::UpdateMouseOverText()
{
    m_MouseOverText = CurrentMouseOverText();
    if (IIngameHud* hud = cl_Seam<IIngameHud>::Get())
        hud->SetMouseOverText(m_MouseOverText);
}

// ---- Avatar ----

void cl_GameComponents::SetAvatar(const std::string& characterId)
{
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    SwitchAvatar(characterId, characters && !characterId.empty() ? characters->GetCharacter(characterId) : nullptr);
}

void cl_GameComponents::SetAvatar(cl_Character* character)
{
    SwitchAvatar(character ? character->GetId() : std::string(), character);
}

void cl_GameComponents::SwitchAvatar(const std::string& characterId, cl_Character* found)
{
    cl_GameState* state = cl_GameState::GetSingleton();
    // A character that is not loaded yet is still recorded as the one the player controls, so
    // the next scene places it; only a switch to what is already current changes nothing.
    const bool recorded = characterId.empty() || !state || state->GetCurrentCharacterId() == characterId;
    if (found == m_Avatar && (found || recorded))
        return;
    SetHandItem(nullptr);
    if (m_Avatar) {
        m_Avatar->SetQueryFlags(2);
        if (found)
            m_Avatar->TransferIdleBlocks(found);
        // A party member left behind waits at its scene's spot for inactive player characters.
        const std::string oldId = state ? state->GetCurrentCharacterId() : std::string();
        if (m_Party && m_Party->IsMember(oldId)) {
            cl_ItemAsset* oldAsset = ItemAssetOf(oldId);
            if (cl_SceneAsset* scene = oldAsset ? SceneAssetOf(oldAsset->GetCurrentScene()) : nullptr)
                scene->SetLocationOfCharacter(oldId, "positions_inactive_pc_" + oldId, false);
        }
        m_Avatar->SaveCurrentLocation();
    }
    if (!characterId.empty()) {
        if (state)
            state->SetCurrentCharacterId(characterId);
        m_Listeners.Notify(
            [&characterId](IGameComponentListener* listener) { listener->CurrentCharacterChanged(characterId); });
        if (m_Inventory)
            m_Inventory->SetCurrentCharacter(characterId);
    }
    m_Avatar = found;
    if (m_Avatar) {
        // The avatar is never picked, and its scene places it rather than listing it.
        m_Avatar->SetQueryFlags(0);
        cl_ItemAsset* asset = ItemAssetOf(m_Avatar->GetId());
        if (cl_SceneAsset* scene = asset ? SceneAssetOf(asset->GetCurrentScene()) : nullptr)
            scene->RemovePuppet(m_Avatar->GetId(), false);
    }
}

// ---- Interaction ----

bool cl_GameComponents::IsDialogActive() const
{
    return m_Dialogs && m_Dialogs->IsDialogActive();
}

bool cl_GameComponents::MayInteract() const
{
    if (m_Sequences && !m_Sequences->MayInteract())
        return false;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    if (scenes && !scenes->MayInteract())
        return false;
    return !(m_Video && m_Video->isPlaying());
}

void cl_GameComponents::AbortForegroundNextCheck()
{
    if (m_Sequences && m_Sequences->IsSequenceActive())
        m_Sequences->AbortSequenceNextUpdate(kForeground);
}

bool cl_GameComponents::Click()
{
    if (!MayInteract()) {
        cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
        if (scenes && !scenes->MayInteract())
            scenes->OnClick();
        else if (m_Sequences && !m_Sequences->MayInteract())
            m_Sequences->Skip();
        return true;
    }
    AbortForegroundNextCheck();
    bool consumed = true;
    if (m_Dialogs && m_Dialogs->IsDialogActive()) {
        IDialogChoicePanel* panel = cl_Seam<IDialogChoicePanel>::Get();
        const int index = panel ? panel->GetSelectedIndex() : -1;
        if (index >= 0)
            m_Dialogs->ChooseByIndex(index);
    } else if (m_MouseOverMember) {
        if (cl_AssetLogic* logic = LogicOf(m_MouseOverMember))
            logic->Send("character.Activate", nullptr);
    } else if (!m_MouseOverItem) {
        consumed = false;
    } else {
        cl_ItemAsset* target = m_MouseOverItem;
        if (cl_AssetLogic* logic = LogicOf(CurrentCharacterAsset())) {
            cl_Argument itemId;
            itemId.SetString(target->GetId());
            logic->Send("character.Interact", &itemId);
        }
        // The event may have changed what is under the mouse; the interaction stays with the
        // item that was clicked.
        cl_AssetLogic* targetLogic = LogicOf(target);
        const bool handItemFits = m_HandItem && targetLogic && targetLogic->CanInteractWith(m_HandItem);
        m_Sequences->VisualizeInteraction(target, m_HandItem);
        if (handItemFits)
            SetHandItem(nullptr);
    }
    CheckSequenceQueue(kForeground);
    return consumed;
}

void cl_GameComponents::RightClick()
{
    if (!MayInteract())
        return;
    if (m_Dialogs && m_Dialogs->IsDialogActive()) {
        IDialogChoicePanel* panel = cl_Seam<IDialogChoicePanel>::Get();
        const int index = panel ? panel->GetSelectedIndex() : -1;
        if (index >= 0)
            m_Dialogs->ChooseByIndex(index);
        else if (!(panel && panel->Inside()))
            m_Dialogs->ChooseByIndex(-1);
    } else if (m_HandItem) {
        SetHandItem(nullptr);
    } else if (m_MouseOverItem) {
        AbortForegroundNextCheck();
        m_Sequences->VisualizeExamineInteraction(m_MouseOverItem);
        CheckSequenceQueue(kForeground);
    }
}

void cl_GameComponents::Reset()
{
    SetMouseOverItem(nullptr);
    SetHandItem(nullptr);
    if (m_MouseOverMember) {
        m_MouseOverMember = nullptr;
        UpdateMouseOverText();
    }
    if (m_Sequences)
        m_Sequences->Reset();
    if (m_Avatar) {
        m_Avatar->SetQueryFlags(2);
        cl_Puppet* puppet = m_Avatar->GetPuppet();
        if (Ogre::SceneNode* node = puppet ? puppet->GetSceneNode() : nullptr)
            node->setScale(1.0f, 1.0f, 1.0f);
        m_Avatar = nullptr;
    }
}

// ---- Replaceable parts ----

void cl_GameComponents::SetInventory(cl_Inventory* inventory)
{
    m_Inventory.reset(inventory);
}

void cl_GameComponents::SetSequencePlayer(cl_SequencePlayer* player)
{
    if (m_Sequences)
        m_Sequences->UnregisterListener(this);
    m_Sequences.reset(player);
    if (m_Sequences)
        m_Sequences->RegisterListener(this);
}

void cl_GameComponents::SetDialogSystem(cl_DialogSystem* dialogs)
{
    m_Dialogs.reset(dialogs);
}

// ---- Latched requests ----

void cl_GameComponents::StartChapter(const std::string& chapterId, int difficulty)
{
    m_PendingChapter = chapterId;
    m_PendingDifficulty = difficulty;
}

void cl_GameComponents::Update(float)
{
    if (!m_PendingChapter.empty()) {
        if (!MayInteract())
            return;
        // Cleared first: the start loads a chapter, whose scripts may latch another.
        const std::string chapter = m_PendingChapter;
        m_PendingChapter.clear();
        if (!m_SaveGames->StartChapter(chapter, m_PendingDifficulty)) {
            // Quitting here would end the game without saving: the running chapter stays.
            LOG_ERROR("chapter '%s' not found... staying in the current chapter.", chapter.c_str());
        }
        return;
    }
    if (!m_GameOver || !MayInteract())
        return;
    if (cl_SceneManager* scenes = cl_SceneManager::GetSingleton())
        if (cl_Curtain* curtain = scenes->GetCurtain())
            curtain->Up(0.0f);
    m_SaveGames->GameOver();
    if (IGameApplication* application = cl_Seam<IGameApplication>::Get())
        application->GoToState(RUVOSTATE_MAINMENU);
    m_GameOver = false;
}

// ---- Debug snapshot ----

int cl_GameComponents::PrintCurrentState()
{
    TiXmlDocument document;
    TiXmlElement* root = new TiXmlElement("ruvostate");
    document.LinkEndChild(root);
    auto child = [root](const char* name) {
        TiXmlElement* element = new TiXmlElement(name);
        root->LinkEndChild(element);
        return element;
    };
    TiXmlElement* characters = child("characters");
    if (cl_CharacterManager* manager = cl_CharacterManager::GetSingleton()) {
        std::list<cl_Character*> active;
        manager->GetActiveCharacters(active);
        for (cl_Character* character : active) {
            TiXmlElement* element = new TiXmlElement("character");
            characters->LinkEndChild(element);
            character->CurrentStateToXml(element);
        }
    }
    TiXmlElement* sceneItems = child("sceneitems");
    if (cl_ItemManager* items = cl_ItemManager::GetSingleton()) {
        std::list<cl_SceneItem*> active;
        items->GetActiveSceneItems(active);
        for (cl_SceneItem* item : active) {
            TiXmlElement* element = new TiXmlElement("sceneitem");
            sceneItems->LinkEndChild(element);
            item->CurrentStateToXml(element);
        }
    }
    m_Sequences->CurrentStateToXml(child("sequences"));
    IGameApplication* application = cl_Seam<IGameApplication>::Get();
    TiXmlElement* picking = child("picking");
    if (application)
        application->CurrentPickStateToXml(picking);
    TiXmlElement* events = child("eventlog");
    TiXmlElement* errors = child("errorlog");
    if (cl_Logger* logger = cl_Logger::GetSingleton()) {
        logger->LogCacheToXml(events, LOGTYPE_EVENT);
        logger->LogCacheToXml(errors, en_LogTypeFlag(LOGTYPE_ERROR | LOGTYPE_WARNING));
    }
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    document.Accept(&printer);

    st_DateTime now;
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->GetDateTime(now);
    const std::string stamp = cl_Localizer::FormatDate(now.m_Year, now.m_Month, now.m_Day, "YY-MM-DD") + "_" +
                              cl_Localizer::FormatTime(now.m_Hour, now.m_Minute, "HH-MM");
    cl_Config* config = cl_Config::GetSingleton();
    const std::string folder = config ? config->GetUserDataPath("slogs") : std::string();
    // A second snapshot in the same minute gets a number instead of overwriting the first.
    std::string base = "Slog_" + stamp;
    for (int n = 2; !folder.empty() && FileExists(folder + base + ".xml"); ++n)
        base = "Slog_" + stamp + string_format("_%i", n);
    if (folder.empty() || !WriteUserFile(folder + base + ".xml", printer.Str())) {
        LOG_ERROR("Printing current Ruvo-State failed!");
        return 0;
    }
    const std::string lastSave = m_SaveGames->GetLastSaveEntry().filename;
    TiXmlDocument save;
    if (!lastSave.empty() && ParseXmlFile(save, lastSave) && save.FirstChildElement("savegame")) {
        TiXmlElement* saveRoot = save.FirstChildElement("savegame");
        if (TiXmlElement* name = saveRoot->FirstChildElement("name"))
            saveRoot->RemoveChild(name);
        TiXmlElement* name = new TiXmlElement("name");
        name->LinkEndChild(new TiXmlText(base.c_str()));
        saveRoot->LinkEndChild(name);
        TiXmlPrinter savePrinter;
        save.Accept(&savePrinter);
        WriteUserFile(folder + base + ".rsg", savePrinter.Str());
    }
    if (application)
        application->SaveScreenshot(folder + base);
    return 0;
}
