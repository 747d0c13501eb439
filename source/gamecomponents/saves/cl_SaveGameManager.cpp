/*
 * Lists, writes and loads save games, and starts chapters. A save is built as an XML tree on the
 * calling thread: SaveGame writes it at once, while quick saves and autosaves hand the text to the
 * background writer and take effect in CollectWrites, after the file is written. Init has to run
 * first, since it sets the folder and fills the list. Loading and listing wait for pending writes,
 * so they work with the latest files. A load or chapter start is checked as far as possible before
 * the running game is unloaded.
 */
#include "gamecomponents/saves/cl_SaveGameManager.h"
#include <algorithm>
#include <list>
#include <OgreLogManager.h>
#include <OgreStringConverter.h>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "assets/cl_GameState.h"
#include "common/CommonIncludes.h"
#include "common/IGameApplication.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/UserFile.h"
#include "common/XmlParse.h"
#include "common/cl_Config.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"
#include "gamecomponents/IMinigameControl.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/cl_VideoPlayer.h"
#include "gamecomponents/saves/AutoSaveRule.h"
#include "gamecomponents/saves/cl_SaveFileWriter.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

const char* kQuicksaveFile = "_system.rsg";
const char* kAutosaveFile = "_autosave.rsg";
// Stamped on each new save by BuildSave. Being other than "1.00", it keeps the chapter2 repair of
// PatchSaveGame away from these files.
const char* kVersion = "1.03";

// Appends <name>text</name>; an empty text gives an element without text.
void AppendTextElement(TiXmlElement* parent, const char* name, const std::string& text)
{
    TiXmlElement* element = new TiXmlElement(name);
    if (!text.empty())
        element->LinkEndChild(new TiXmlText(text.c_str()));
    parent->LinkEndChild(element);
}

// The element's text; null when the element is missing or has none.
const char* TextOf(TiXmlElement* element)
{
    return element ? element->GetText() : nullptr;
}

void GetNow(st_DateTime& now)
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->GetDateTime(now);
}

// Whole seconds of play, not of the wall clock, with fractions cut off; 0 without a clock. The
// autosave interval is measured in these.
int PlayedSeconds()
{
    cl_GameTime* clock = cl_GameTime::GetSingleton();
    return clock ? int(clock->GetPlayedTime()) : 0;
}

void SetPlayedSeconds(int seconds)
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->SetPlayedTime(float(seconds));
}

std::string CurrentChapter()
{
    cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton();
    return loader ? loader->GetCurrentChapter() : std::string();
}

// The state the application came from, to go back to when a load cannot go on.
void GoToState(en_RuvoState state)
{
    if (IGameApplication* application = cl_Seam<IGameApplication>::Get())
        application->GoToState(state);
}

} // namespace

cl_SaveGameManager::cl_SaveGameManager() : m_Writer(new cl_SaveFileWriter)
{
    m_QuicksaveEntry.name = "Quicksave";
    m_AutosaveEntry.name = "Autosave";
}

cl_SaveGameManager::~cl_SaveGameManager()
{
    // Pending writes are collected while the entries they report to still exist.
    FinishWrites();
    if (m_Registered)
        if (cl_GameTime* clock = cl_GameTime::GetSingleton())
            clock->UnregisterListener(this);
}

// ---- Listing ----

void cl_SaveGameManager::CollectSaveFiles(std::vector<std::string>& paths) const
{
    if (!m_Folder.empty())
        GetFilenames(paths, m_Folder, ".rsg");
}

void cl_SaveGameManager::Init()
{
    // Writes under way must end before the folder is read, or the scan could meet the older quick
    // save or autosave.
    FinishWrites();
    m_Entries.clear();
    cl_Config* config = cl_Config::GetSingleton();
    m_Folder = config ? config->GetUserDataPath("savegames") : std::string();
    if (m_Folder.empty())
        LOG_ERROR("The save-game folder cannot be used; games cannot be saved or loaded.");
    // The names are joined without a separator, so the folder's path has to end with one.
    m_QuicksaveEntry.filename = m_Folder + kQuicksaveFile;
    m_AutosaveEntry.filename = m_Folder + kAutosaveFile;

    std::vector<std::string> paths;
    CollectSaveFiles(paths);
    for (const std::string& path : paths) {
        TiXmlDocument document;
        st_SaveGameEntry probe;
        probe.filename = path;
        // A file that cannot be read is left out of the list, not thrown away: the player may
        // still rescue it by hand.
        if (!GetEntryXmlDocument(probe, document)) {
            LOG_ERROR("The save game '%s' cannot be read; it is not listed.", path.c_str());
            continue;
        }
        TiXmlElement* root = document.FirstChildElement("savegame");
        if (!root) {
            LOG_ERROR("'%s' is not a save game (no 'savegame' element); it is not listed.", path.c_str());
            continue;
        }
        st_SaveGameEntry entry;
        LoadSaveGameEntry(entry, path, root);
        // The quick save is kept apart and stays out of the list, while the autosave is kept apart
        // and listed as well. Both take their fixed name instead of the one in the file.
        if (SameSavePath(path, m_QuicksaveEntry.filename)) {
            entry.name = m_QuicksaveEntry.name;
            m_QuicksaveEntry = entry;
            continue;
        }
        if (SameSavePath(path, m_AutosaveEntry.filename)) {
            entry.name = m_AutosaveEntry.name;
            m_AutosaveEntry = entry;
        }
        m_Entries.push_back(entry);
    }
    SortEntries();

    // Init may run more than once. The flag keeps the registration single, and when there was no
    // clock yet, a later Init tries again.
    if (!m_Registered)
        if (cl_GameTime* clock = cl_GameTime::GetSingleton()) {
            clock->RegisterListener(this, "gamecomponents", 0);
            m_Registered = true;
        }
}

void cl_SaveGameManager::SortEntries()
{
    // Newest first; entries with equal timestamps keep their earlier order. Positions can shift
    // here, so an index from before the sort may name another entry afterwards.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const st_SaveGameEntry& a, const st_SaveGameEntry& b) {
        return a.datetime.m_TimeStamp > b.datetime.m_TimeStamp;
    });
}

// The pointer leads into m_Entries and holds only until that list next changes.
cl_SaveGameManager::st_SaveGameEntry* cl_SaveGameManager::GetEntry(int index)
{
    if (index < 0 || index >= int(m_Entries.size())) {
        LOG_ERROR("There is no save game number %i (%i are listed).", index, int(m_Entries.size()));
        return nullptr;
    }
    return &m_Entries[index];
}

// Takes the lowest free number: with savegame0.rsg and savegame2.rsg present, the result is
// savegame1.rsg. It asks the folder and not m_Entries, because Init leaves unreadable files out of
// the list and those must not be overwritten.
std::string cl_SaveGameManager::GetFreeFilename() const
{
    std::vector<std::string> paths;
    CollectSaveFiles(paths);
    for (int i = 0;; ++i) {
        const std::string candidate = m_Folder + string_format("savegame%i.rsg", i);
        if (std::none_of(paths.begin(), paths.end(),
                         [&](const std::string& path) { return SameSavePath(path, candidate); }))
            return candidate;
    }
}

void cl_SaveGameManager::CreateNewEntry(st_SaveGameEntry& entry)
{
    entry.filename = GetFreeFilename();
}

// ---- The file format ----

void cl_SaveGameManager::EntryToNode(const st_SaveGameEntry& entry, TiXmlElement* root)
{
    // The name is encoded here and decoded in LoadSaveGameEntry; the two have to change together.
    AppendTextElement(root, "name", string_xml_encode(entry.name));
    AppendTextElement(root, "chapter", entry.chapter);
    AppendTextElement(root, "section", entry.section);
    AppendTextElement(root, "datetime", std::to_string(entry.datetime.m_TimeStamp));
    AppendTextElement(root, "played", std::to_string(entry.played));
}

void cl_SaveGameManager::LoadSaveGameEntry(st_SaveGameEntry& entry, const std::string& path, TiXmlElement* root)
{
    entry.filename = path;
    if (const char* name = TextOf(root->FirstChildElement("name")))
        entry.name = string_xml_decode(name);
    if (const char* chapter = TextOf(root->FirstChildElement("chapter")))
        entry.chapter = chapter;
    if (const char* section = TextOf(root->FirstChildElement("section")))
        entry.section = section;
    // A file without a timestamp is given the present time and so sorts among the newest.
    if (const char* stamp = TextOf(root->FirstChildElement("datetime"))) {
        if (cl_GameTime* clock = cl_GameTime::GetSingleton())
            clock->DateTimeFromStamp(Ogre::StringConverter::parseLong(stamp, 0), entry.datetime);
    } else {
        GetNow(entry.datetime);
    }
    const char* played = TextOf(root->FirstChildElement("played"));
    entry.played = played ? Ogre::StringConverter::parseInt(played, 0) : 0;
    // EntryToNode writes no difficulty of its own. It is read from the script globals inside the
    // saved state, and if any element on the way is missing, it is 0.
    TiXmlElement* gamestate = root->FirstChildElement("gamestate");
    TiXmlElement* difficulty = nullptr;
    if (gamestate)
        if (TiXmlElement* binding = gamestate->FirstChildElement("databinding"))
            if (TiXmlElement* globals = binding->FirstChildElement("_globals"))
                difficulty = globals->FirstChildElement("difficulty");
    const char* level = TextOf(difficulty);
    entry.difficulty = level ? Ogre::StringConverter::parseInt(level, 0) : 0;
}

bool cl_SaveGameManager::GetEntryXmlDocument(const st_SaveGameEntry& entry, TiXmlDocument& document)
{
    return ParseXmlFile(document, entry.filename);
}

bool cl_SaveGameManager::SaveEntryXmlDocument(const st_SaveGameEntry& entry, TiXmlDocument& document)
{
    // The document is printed into memory first, so the file is written from one finished text.
    TiXmlPrinter printer;
    document.Accept(&printer);
    return WriteUserFile(entry.filename, printer.Str());
}

// ---- Saving ----

void cl_SaveGameManager::BuildSave(st_SaveGameEntry& entry, TiXmlDocument& document)
{
    // The caller has set the name and the filename; the rest is read from the running game here.
    // All of it happens on the calling thread, so a background write needs only the finished text
    // and never touches the live game.
    cl_GameState* state = cl_GameState::GetSingleton();
    entry.chapter = CurrentChapter();
    entry.section = state ? state->GetCurrentSection() : std::string();
    const int played = PlayedSeconds();
    // Also for a write that fails: the autosave then tries again after its interval, not
    // every frame.
    m_LastSavePlayed = played;
    entry.played = played;
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    entry.difficulty = scripts ? scripts->GetDifficulty() : 0;
    GetNow(entry.datetime);

    TiXmlElement* root = new TiXmlElement("savegame");
    // The document owns the root from here on and frees it with the rest of the tree.
    document.LinkEndChild(root);
    EntryToNode(entry, root);
    if (state)
        state->ToXml(root);
    SetVersionTag(root, kVersion);
}

bool cl_SaveGameManager::SaveEntry(st_SaveGameEntry& entry)
{
    TiXmlDocument document;
    BuildSave(entry, document);
    if (m_Folder.empty() || !SaveEntryXmlDocument(entry, document)) {
        LOG_ERROR("The game could not be saved to '%s'.", entry.filename.c_str());
        return false;
    }
    // Reached only after a successful write, so a failed save leaves the last save entry as it
    // was.
    UpdateLastSaveEntry(entry);
    return true;
}

void cl_SaveGameManager::SaveEntryInBackground(st_SaveGameEntry& target)
{
    // Works on a copy: until the write has succeeded, the target goes on describing the file that
    // is on disk.
    st_SaveGameEntry entry = target;
    TiXmlDocument document;
    BuildSave(entry, document);
    // Tested after BuildSave, so that m_LastSavePlayed has moved on in this case too. Otherwise
    // the autosave would come back and log this error at every update.
    if (m_Folder.empty()) {
        LOG_ERROR("The game could not be saved to '%s'.", entry.filename.c_str());
        return;
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    const int ticket = m_Writer->Write(entry.filename, printer.Str());
    // The target is kept by address. That holds because the callers pass members of the manager;
    // an element of m_Entries could move before the result comes in.
    m_PendingWrites[ticket] = {entry, &target};
}

// Turns finished background writes into entries. Until this runs, a written quick save or autosave
// is on disk but not yet known to the manager.
void cl_SaveGameManager::CollectWrites()
{
    for (const cl_SaveFileWriter::st_Result& result : m_Writer->TakeFinished()) {
        auto pending = m_PendingWrites.find(result.ticket);
        if (pending == m_PendingWrites.end())
            continue;
        // Both parts are copied out before the erase, which destroys the pair they come from.
        const st_SaveGameEntry entry = pending->second.first;
        st_SaveGameEntry* target = pending->second.second;
        m_PendingWrites.erase(pending);
        ReportUserFileWrite(result.path, result.written, result.problem);
        // After a failure the target is left alone and still describes the earlier save.
        if (!result.written) {
            LOG_ERROR("The game could not be saved to '%s'.", entry.filename.c_str());
            continue;
        }
        *target = entry;
        if (target == &m_AutosaveEntry)
            ListAutosave();
        UpdateLastSaveEntry(entry);
    }
}

void cl_SaveGameManager::FinishWrites()
{
    // Wait only lets the writer finish; the results stay with it until CollectWrites takes them.
    // Both steps are needed before the quick save and autosave entries are up to date.
    m_Writer->Wait();
    CollectWrites();
}

// Called after a finished save, at a load and at the start of a chapter, so the logger's cache is
// cleared at the same points at which the last save entry is replaced.
void cl_SaveGameManager::UpdateLastSaveEntry(const st_SaveGameEntry& entry)
{
    if (cl_Logger* logger = cl_Logger::GetSingleton())
        logger->ClearLogCache();
    m_LastSaveEntry = entry;
}

bool cl_SaveGameManager::SaveGame(const std::string& name, int index)
{
    // An index of -1 asks for a new file. Any other must name a listed entry, whose file is then
    // overwritten under the new name; a wrong one is refused before anything is built.
    if (index != -1 && !GetEntry(index))
        return false;
    st_SaveGameEntry entry;
    entry.name = name;
    if (index == -1)
        CreateNewEntry(entry);
    else
        entry.filename = m_Entries[index].filename;
    if (!SaveEntry(entry))
        return false;
    // The list follows only after the file is written, so a failed save leaves it unchanged.
    if (index == -1)
        m_Entries.push_back(entry);
    else
        m_Entries[index] = entry;
    SortEntries();
    return true;
}

bool cl_SaveGameManager::QuickSave()
{
    // Without a chapter there is no game to save. The true returned below means that the save was
    // handed on, not that the file is written; a failure shows up later, in CollectWrites.
    if (CurrentChapter().empty())
        return false;
    // The quick save on disk stays loadable until the new one has replaced it.
    SaveEntryInBackground(m_QuicksaveEntry);
    return true;
}

bool cl_SaveGameManager::AutoSave()
{
    if (CurrentChapter().empty())
        return false;
    SaveEntryInBackground(m_AutosaveEntry);
    return true;
}

void cl_SaveGameManager::ListAutosave()
{
    // Matched by path: the first autosave adds an entry and later ones replace it, so the autosave
    // does not fill up the list.
    auto listed = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const st_SaveGameEntry& e) {
        return SameSavePath(e.filename, m_AutosaveEntry.filename);
    });
    if (listed != m_Entries.end())
        *listed = m_AutosaveEntry;
    else
        m_Entries.push_back(m_AutosaveEntry);
    SortEntries();
}

// ---- Loading ----

bool cl_SaveGameManager::LoadSaveGame(int index)
{
    FinishWrites();
    if (index < 0 || index >= int(m_Entries.size())) {
        LOG_ERROR("There is no save game number %i to load.", index);
        return false;
    }
    // A copy: the load may change the list.
    const st_SaveGameEntry entry = m_Entries[index];
    return LoadEntry(entry);
}

bool cl_SaveGameManager::QuickLoad()
{
    // A quick save asked for a moment ago may still be in the writer. Finishing it first makes
    // this load that one and not its predecessor.
    FinishWrites();
    return CanQuickLoad() && LoadEntry(st_SaveGameEntry(m_QuicksaveEntry));
}

bool cl_SaveGameManager::AutoLoad()
{
    FinishWrites();
    // LoadEntry gets a copy, so a change to m_AutosaveEntry during the load cannot alter the entry
    // it works with.
    return CanAutoLoad() && LoadEntry(st_SaveGameEntry(m_AutosaveEntry));
}

bool cl_SaveGameManager::LoadEntry(const st_SaveGameEntry& entry)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage("LoadEntry");
    // Everything that can refuse the load is checked before the running game is touched.
    TiXmlDocument document;
    if (!GetEntryXmlDocument(entry, document)) {
        LOG_ERROR("The save game '%s' cannot be read; the game goes on as it was.", entry.filename.c_str());
        return false;
    }
    // The two elements are told apart only for the message: a file without "savegame" and one
    // without "gamestate" are both refused.
    TiXmlElement* root = document.FirstChildElement("savegame");
    TiXmlElement* gamestate = root ? root->FirstChildElement("gamestate") : nullptr;
    if (!gamestate) {
        LOG_ERROR("'%s' holds no saved game ('%s' is missing); the game goes on as it was.", entry.filename.c_str(),
                  root ? "gamestate" : "savegame");
        return false;
    }
    cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton();
    if (!loader || !loader->IsChapterDeclared(entry.chapter)) {
        LOG_ERROR("The save game '%s' is of chapter '%s', which this game does not have.", entry.filename.c_str(),
                  entry.chapter.c_str());
        return false;
    }
    // From here on the running game is changed. The mark of the last save has to follow the clock:
    // going from a last save at second 3000 to a game at second 500 would otherwise hold the
    // autosave back until play had passed 3000 plus the interval.
    SetPlayedSeconds(entry.played);
    m_LastSavePlayed = entry.played;
    // The repairs must be in the tree before the game state reads it below.
    PatchSaveGame(root);
    UpdateLastSaveEntry(entry);
    return LoadGameState(entry.chapter, root->FirstChildElement("gamestate"));
}

// The gamestate element belongs to the caller's document, which has to live until this returns.
bool cl_SaveGameManager::LoadGameState(const std::string& chapter, TiXmlElement* gamestate)
{
    cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton();
    if (!loader || !loader->IsChapterDeclared(chapter)) {
        LOG_ERROR("Cannot load a game of chapter '%s': no chapterdata declares it.", chapter.c_str());
        return false;
    }
    if (cl_Sound* sound = cl_Sound::GetSingleton())
        if (cl_SoundMixer* mixer = sound->GetSoundMixer())
            mixer->PlayMusic("", 0.0f, true, false);
    IGameApplication* application = cl_Seam<IGameApplication>::Get();
    // Noted before the switch to the loading state, since it decides where a failed load leads.
    const en_RuvoState before = application ? application->GetState() : RUVOSTATE_NONE;
    GoToState(RUVOSTATE_LOADING);
    if (!loader->EnsureChapter(chapter, false)) {
        // The old chapter is gone by now: the player is sent to the menu rather than left on
        // the loading screen without music.
        LOG_ERROR("Chapter '%s' could not be loaded; back to the main menu.", chapter.c_str());
        loader->GameOver();
        // A load begun in the game or on the loading screen ends in the main menu, as there is no
        // game left to return to. One begun elsewhere goes back to where it came from.
        GoToState(before == RUVOSTATE_INGAME || before == RUVOSTATE_LOADING ? RUVOSTATE_MAINMENU : before);
        return false;
    }
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->LoadGameState(gamestate);
    GoToState(RUVOSTATE_INGAME);
    // The scene comes last, because its id and backdrop are read from the state that has just been
    // loaded.
    if (cl_SceneManager* scenes = cl_SceneManager::GetSingleton())
        if (cl_GameState* state = cl_GameState::GetSingleton())
            scenes->LoadScene(state->GetCurrentSceneId(), state->GetCurrentBackdropName(), false);
    return true;
}

// ---- New games and chapters ----

void cl_SaveGameManager::NewGame(const std::string& chapter, int difficulty)
{
    // An empty chapter means the beginning of the story, and the difficulty is then 0 whatever was
    // passed.
    if (chapter.empty())
        StartChapter("chapter1", 0);
    else
        StartChapter(chapter, difficulty);
    SetPlayedSeconds(0);
}

bool cl_SaveGameManager::StartChapter(const std::string& chapter, int difficulty)
{
    cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton();
    cl_GameState* state = cl_GameState::GetSingleton();
    if (!loader || !state)
        return false;
    if (!loader->IsChapterDeclared(chapter)) {
        LOG_ERROR("Cannot start chapter '%s': no chapterdata declares it.", chapter.c_str());
        return false;
    }
    // The initial game state is read before anything is unloaded, so a chapter that cannot
    // start leaves the running one as it was.
    const std::string path = loader->GetRuvpdataPath(chapter) + "/gamestate.xml";
    TiXmlDocument document;
    // The element belongs to the local document, which therefore has to stay alive until
    // LoadGameState below has read it.
    TiXmlElement* initial = ParseXmlFile(document, path) ? document.FirstChildElement("gamestate") : nullptr;
    if (!initial) {
        LOG_ERROR("Chapter '%s' has no initial game state in '%s'.", chapter.c_str(), path.c_str());
        return false;
    }
    if (!loader->EnsureChapter(chapter, true))
        return false;
    state->LoadGameState(initial);
    // Set after the state is loaded, because a game state can carry a difficulty among its script
    // globals and would replace one set earlier.
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(string_format("_globals.difficulty =  %i", difficulty));
    // A fresh chapter opens in the loader's start scene, whereas LoadGameState takes the scene
    // from the saved state.
    if (cl_SceneManager* scenes = cl_SceneManager::GetSingleton())
        scenes->LoadScene(loader->GetStartScene(), "default", true);
    // Empties the hand, so that an item held before is not carried into the new chapter.
    if (cl_GameComponents* hub = cl_GameComponents::GetSingleton())
        hub->SetHandItem(nullptr);
    if (cl_GUISystem* gui = cl_GUISystem::GetSingleton())
        gui->GetIngameMenu()->Reset();
    // The start counts as the last save, with a chapter but no file behind it.
    st_SaveGameEntry started;
    started.chapter = chapter;
    UpdateLastSaveEntry(started);
    return true;
}

void cl_SaveGameManager::GameOver()
{
    if (cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton())
        loader->GameOver();
}

// ---- Chapters the new-game menu offers ----

void cl_SaveGameManager::UnlockChapter(const std::string& chapter)
{
    cl_Config* config = cl_Config::GetSingleton();
    if (!config)
        return;
    // Each chapter has its own key: "chapter2" gives "unlocked_chapter2", which
    // GetAllowedChapterEntries reads back. The configuration is saved at once, so the unlocking
    // does not wait for a save game.
    config->SetValue(string_format("unlocked_%s", chapter.c_str()), "true");
    config->Save();
}

// Entries are added to whatever the caller's list already holds, in the loader's order of
// chapters. Without a loader or a configuration it stays as it was.
void cl_SaveGameManager::GetAllowedChapterEntries(std::vector<st_NewGameEntry>& chapters) const
{
    cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton();
    cl_Config* config = cl_Config::GetSingleton();
    if (!loader || !config)
        return;
    // Only the exact text "true" unlocks; "1" or "TRUE" leaves a chapter locked.
    const bool all = config->GetValue("unlocked_all") == "true";
    std::list<std::string> ids;
    loader->GetChapterIds(ids);
    const cl_Localizer* localizer = cl_Localizer::GetSingleton();
    for (const std::string& id : ids) {
        if (!all && config->GetValue(string_format("unlocked_%s", id.c_str())) != "true")
            continue;
        st_NewGameEntry entry;
        entry.chapter = id;
        const std::string title = loader->GetChapterData(id).m_Title;
        // Without a localizer the title is shown unresolved, as the chapter data gives it.
        entry.name = localizer ? localizer->ResolveToken(title) : title;
        entry.enabled = true;
        chapters.push_back(entry);
    }
}

// ---- Autosave ----

bool cl_SaveGameManager::IsAutoSavePossible()
{
    // Tells whether the game is quiet at this moment: in play, with a scene, free to interact, and
    // with no dialog, minigame or video running. AutoSaveDue then asks that this last for more
    // than three seconds, so a short gap between two dialogs does not trigger a save.
    IGameApplication* application = cl_Seam<IGameApplication>::Get();
    if (!application || application->GetState() != RUVOSTATE_INGAME)
        return false;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    if (!scenes || !scenes->GetCurrentScene())
        return false;
    cl_GameComponents* hub = cl_GameComponents::GetSingleton();
    if (!hub || !hub->MayInteract() || hub->IsDialogActive())
        return false;
    // Without a minigame control, no minigame counts as active.
    if (IMinigameControl* minigames = cl_Seam<IMinigameControl>::Get())
        if (minigames->IsGameActive())
            return false;
    return !(hub->GetVideoPlayer() && hub->GetVideoPlayer()->isPlaying());
}

void cl_SaveGameManager::Update(float)
{
    // Comes before the early returns, so that finished quick saves are taken in even when
    // autosaving is off.
    CollectWrites();
    cl_Config* config = cl_Config::GetSingleton();
    if (!config)
        return;
    const std::string setting = config->GetValue("autosave");
    // AutoSaveDue would refuse an empty setting too, but its arguments are evaluated first;
    // returning here spares the checks of IsAutoSavePossible.
    if (setting.empty())
        return;
    // BuildSave moves m_LastSavePlayed on as soon as the save is handed over, so the following
    // updates do not queue another while the file is still being written.
    if (AutoSaveDue(setting, PlayedSeconds(), m_LastSavePlayed, IsAutoSavePossible(), m_AutosavePossibleSince))
        AutoSave();
}
