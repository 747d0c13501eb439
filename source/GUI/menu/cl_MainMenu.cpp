/*
 * Runs the main menu from event strings: HandleEvent splits an event into a command and its
 * argument, then starts, loads or saves games, changes pages or steps settings. Pages and settings
 * sets come from the "mainmenu" XML element, while the save, chapter and render option choices are
 * generated at run time. FillDynamicValue turns the state that events write into shown text and
 * markings. Naming a save edits an entry inside a page through a pointer, so the edit must stop
 * before that entry is destroyed. Services and singletons are looked up when needed and may be
 * absent.
 */
#include "GUI/menu/cl_MainMenu.h"
#include <cmath>
#include <limits>
#include <OgreRoot.h>
#include <OgreRenderSystem.h>
#include <OgreStringConverter.h>
#include <tinyxml.h>
#include "GUI/menu/IMainMenuServices.h"
#include "GUI/menu/MainMenuRules.h"
#include "common/CommonIncludes.h"
#include "common/IGameApplication.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/XmlParse.h"
#include "common/cl_Config.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"

using namespace MainMenuRules;

const char* const cl_MainMenu::SOUND_MENU_CLICK = "common\\menue_klick_ok";
const char* const cl_MainMenu::SOUND_MENU_CLICK2 = "common\\menue_klick_fail";
const char* const cl_MainMenu::SOUND_MENU_PAGE = "common\\blaettern\\01";

namespace {

// A typed name keeps at most this many bytes; the cursor comes on top.
const std::size_t kMaxNameBytes = 33;
const char* const kCursor = "_";
// OIS's code of the Backspace key.
const int kKeyBackspace = 14;
// How many anti-aliasing choices the menu offers.
const std::size_t kSmoothValues = 4;

std::string Token(const std::string& token)
{
    // Takes a bare token such as "_difficulty_hard", whereas Localized takes text with tokens
    // between dollar signs, such as "$_load_game$". Without a localizer both return their input.
    cl_Localizer* localizer = cl_Localizer::GetSingleton();
    return localizer ? localizer->ResolveToken(token) : token;
}

std::string Localized(const std::string& text)
{
    cl_Localizer* localizer = cl_Localizer::GetSingleton();
    return localizer ? localizer->Localize(text) : text;
}

std::string Preference(const std::string& key)
{
    cl_Config* config = cl_Config::GetSingleton();
    // An empty result stands for no config, no key or no stored value alike. LastValueIndexOf
    // finds no match for it.
    return config && !key.empty() ? config->GetValue(key) : std::string();
}

IMainMenuServices* Services()
{
    return cl_Seam<IMainMenuServices>::Get();
}

const st_SaveGameEntry* SaveEntry(int index)
{
    IMainMenuServices* services = Services();
    // A negative index, such as -1 for the free slot, gives null. A result that is not null proves
    // that the services exist.
    return services && index >= 0 ? services->GetSaveEntry(index) : nullptr;
}

int SaveCount()
{
    IMainMenuServices* services = Services();
    // Missing services count as zero saves, so the list loops do not reach their calls on a null
    // pointer.
    return services ? int(services->GetSaveEntries().size()) : 0;
}

void GoInGame()
{
    if (IGameApplication* app = cl_Seam<IGameApplication>::Get())
        app->GoToState(RUVOSTATE_INGAME);
}

std::string TextOf(const TiXmlElement* element)
{
    // TinyXML returns null for an element without text, and a std::string must not be built from
    // null.
    const char* text = element->GetText();
    return text ? text : "";
}

bool IsTrue(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    // Only the exact spelling "true" counts; "True" and "1" are false.
    return value && std::string(value) == "true";
}

float NumberOf(const TiXmlElement* element, const char* name, float fallback)
{
    const char* value = element->Attribute(name);
    if (!value)
        return fallback;
    // Text that cannot be parsed gives the fallback without a warning. The check below is for
    // values that do parse but are infinite or not a number.
    const float number = Ogre::StringConverter::parseReal(value, fallback);
    if (!std::isfinite(number)) {
        LOG_WARNING("The main menu's '%s' = '%s' is no usable number (%s); %g is used.", name, value,
                    XmlSourceOf(element).c_str(), fallback);
        return fallback;
    }
    return number;
}

// Colour text as red, green, blue and an optional alpha; unreadable text is opaque black.
Ogre::ColourValue ColourOf(const TiXmlElement* element)
{
    return Ogre::StringConverter::parseColourValue(TextOf(element), Ogre::ColourValue::Black);
}

// A row of a generated list.
st_PageEntry ListRow(const std::string& text, const std::string& event, int row)
{
    st_PageEntry entry;
    entry.event = event;
    entry.dynamicKey = text;
    // This mark lets RemoveGeneratedEntries tell list rows from the entries read from XML.
    entry.isGenerated = true;
    entry.printable.text = text;
    entry.printable.left = 0.525f;
    // Rows are 0.07 apart, a little more than the character height: row 3 lies at 0.41.
    entry.printable.top = 0.2f + 0.07f * float(row);
    entry.printable.charHeight = 0.06f;
    entry.printable.align = 1;
    return entry;
}

} // namespace

cl_MainMenu::cl_MainMenu()
{
    RegisterDataParserIfAny("mainmenu", this);
}

cl_MainMenu::~cl_MainMenu()
{
    // The registration was made with this object's pointer, so it has to end with the object.
    RemoveDataParserIfAny("mainmenu", this);
}

// ---- Reading the "mainmenu" element ----

void cl_MainMenu::LoadFromXml(TiXmlElement* element, const std::string&, bool reload)
{
    // A reload leaves pages, sets and selections as they are.
    if (reload || !element)
        return;
    // A colour whose element is absent keeps its present value.
    if (TiXmlElement* e = element->FirstChildElement("fontcolor"))
        m_FontColour = ColourOf(e);
    if (TiXmlElement* e = element->FirstChildElement("highlightfontcolor"))
        m_HighlightFontColour = ColourOf(e);
    if (TiXmlElement* e = element->FirstChildElement("selectedfontcolor"))
        m_SelectedFontColour = ColourOf(e);
    if (TiXmlElement* e = element->FirstChildElement("inactivefontcolor"))
        m_InactiveFontColour = ColourOf(e);

    if (TiXmlElement* settings = element->FirstChildElement("settings")) {
        for (TiXmlElement* s = settings->FirstChildElement("set"); s; s = s->NextSiblingElement("set")) {
            const char* name = s->Attribute("name");
            if (!name) {
                LOG_ERROR("A main menu settings set has no name (%s); it is skipped.", XmlSourceOf(s).c_str());
                continue;
            }
            st_SettingsSet set;
            if (const char* preference = s->Attribute("preference"))
                set.preference = preference;
            for (TiXmlElement* v = s->FirstChildElement("value"); v; v = v->NextSiblingElement("value")) {
                // Skipped values take no place in the list, so the selected index counts usable
                // values only.
                if (!v->GetText()) {
                    LOG_ERROR("A value of the main menu settings set '%s' has no text (%s); it is skipped.", name,
                              XmlSourceOf(v).c_str());
                    continue;
                }
                st_SettingsValue value;
                value.text = Localized(TextOf(v));
                if (const char* written = v->Attribute("preferencevalue"))
                    value.preferenceValue = written;
                set.values.push_back(value);
            }
            // The stored preference decides what is selected: with the values 0, 1, 2 and a stored
            // "1" the index is 1. With no match the first value is taken.
            const int current = LastValueIndexOf(set.values, Preference(set.preference));
            set.selected = current < 0 ? 0 : current;
            // A later set of the same name replaces the earlier one completely.
            m_SettingsSets[name] = set;
        }
    }

    for (TiXmlElement* p = element->FirstChildElement("page"); p; p = p->NextSiblingElement("page")) {
        const char* id = p->Attribute("id");
        if (!id) {
            LOG_ERROR("A main menu page has no id (%s); it is skipped.", XmlSourceOf(p).c_str());
            continue;
        }
        std::list<st_PageEntry>& page = m_Pages[id];
        // The clear below would leave m_EditedEntry pointing at a destroyed entry. Stopping first
        // also keeps the name typed so far.
        if (IsEditingIn(page))
            StopEditing();
        page.clear();
        for (TiXmlElement* e = p->FirstChildElement("entry"); e; e = e->NextSiblingElement("entry")) {
            if (!e->GetText()) {
                LOG_ERROR("An entry of the main menu page '%s' has no text (%s); it is skipped.", id,
                          XmlSourceOf(e).c_str());
                continue;
            }
            st_PageEntry entry;
            entry.printable.text = Localized(TextOf(e));
            if (const char* event = e->Attribute("event"))
                entry.event = event;
            // The text of a dynamic entry doubles as the key by which FillDynamicValue chooses
            // what to show.
            if (IsTrue(e, "isDynamic"))
                entry.dynamicKey = Localized(entry.printable.text);
            entry.isEditable = IsTrue(e, "isEditable");
            entry.printable.left = NumberOf(e, "left", 0.0f);
            entry.printable.top = NumberOf(e, "top", 0.0f);
            entry.printable.width = NumberOf(e, "width", 0.0f);
            entry.printable.height = NumberOf(e, "height", 0.0f);
            entry.printable.charHeight = NumberOf(e, "fontsize", 0.1f);
            entry.printable.isImage = IsTrue(e, "isImage");
            const char* align = e->Attribute("align");
            const std::string alignment = align ? align : "";
            // These are the numbers PrintableHolds expects: 1 is centred on left, 2 ends at left,
            // and anything else starts there.
            entry.printable.align = alignment == "center" ? 1 : alignment == "right" ? 2 : 0;
            page.push_back(entry);
        }
    }
}

// Pages and settings sets stay loaded when a group is unloaded.
void cl_MainMenu::UnloadGroup(const std::string&) {}

// ---- Events ----

void cl_MainMenu::HandleEvent(const std::string& event, bool reverse)
{
    // Commands with an argument end in a colon, and rest receives what follows it: "page:LoadGame"
    // shows the page LoadGame. The colon also keeps "newgame" and "newgame:" apart. An unknown
    // event has no effect, and reverse matters only to "change:".
    std::string rest;
    int number = 0;
    if (event == "quitgame") {
        QuitGame();
    } else if (SplitPrefix(event, "difficulty:", rest)) {
        SetDifficulty(rest);
    } else if (event == "startgame" || event == "newgame") {
        // Without a chapter in the event, the one remembered by the last "selectchapter:" is used.
        NewGame(m_ChosenChapter);
    } else if (SplitPrefix(event, "newgame:", rest)) {
        NewGame(rest);
    } else if (event == "resumegame") {
        ResumeGame();
    } else if (event == "back") {
        Back();
    } else if (SplitPrefix(event, "selectchapter:", rest)) {
        m_ChosenChapter = rest;
        RedrawVisiblePages();
    } else if (SplitPrefix(event, "selectgame:", rest)) {
        // An unreadable number keeps the old selection; "-1" is readable and selects the free
        // slot.
        if (ReadEventNumber(rest, number))
            m_SelectedGame = number;
        RedrawVisiblePages();
    } else if (SplitPrefix(event, "offsetgamelist:", rest)) {
        if (ReadEventNumber(rest, number)) {
            // Far steps must not wrap the offset round; the lists clamp it anyway.
            const long long offset = (long long)m_ListOffset + number;
            m_ListOffset = int(std::max<long long>(std::min<long long>(offset, std::numeric_limits<int>::max()),
                                                   std::numeric_limits<int>::min()));
        }
        // Both lists share m_ListOffset and write their clamped value back. With no saves the load
        // list leaves it at -1, and the save list lifts it to 0 on its next update.
        UpdateSaveGameList();
        UpdateLoadGameList();
        RedrawVisiblePages();
    } else if (event == "loadgame") {
        LoadGame(m_SelectedGame);
    } else if (event == "autoload") {
        LoadAutosave();
    } else if (event == "savegame") {
        SaveGame(m_SelectedGame);
    } else if (SplitPrefix(event, "page:", rest)) {
        ShowPage(rest, true);
    } else if (event == "saveconfig") {
        if (cl_Config* config = cl_Config::GetSingleton())
            config->Save();
        ShowPage("last", true);
    } else if (event == "exitconfig") {
        if (cl_Config* config = cl_Config::GetSingleton())
            config->Load("");
        ShowPage("last", true);
    } else if (SplitPrefix(event, "change:", rest)) {
        auto it = m_SettingsSets.find(rest);
        // An empty set has no value to index, so it must not get past this point.
        if (it == m_SettingsSets.end() || it->second.values.empty())
            return;
        st_SettingsSet& set = it->second;
        // The step wraps at both ends. The set and the config are changed together, so the menu
        // shows what the config holds; writing the config out is left to "saveconfig".
        set.selected = StepSelection(set.selected, int(set.values.size()), reverse);
        ChangePreference(set.preference, set.values[set.selected].preferenceValue);
        RedrawVisiblePages();
    }
}

void cl_MainMenu::SetDifficulty(const std::string& step)
{
    // Any text other than "next" steps back. With two levels both directions lead to the other
    // one: 1 goes to 2 and wraps to 0, 0 goes to -1 and wraps to 1.
    m_Difficulty += step == "next" ? 1 : -1;
    if (m_Difficulty > 1)
        m_Difficulty = 0;
    if (m_Difficulty < 0)
        m_Difficulty = 1;
    RedrawVisiblePages();
}

// ---- Game operations ----

void cl_MainMenu::NewGame(const std::string& chapter)
{
    StartNewGame(chapter, m_Difficulty);
}

void cl_MainMenu::StartNewGame(const std::string& chapter, int difficulty)
{
    IMainMenuServices* services = Services();
    // The check comes before the state change, so a failed start leaves the player in the menu.
    if (!services) {
        LOG_ERROR("No game can start from the main menu: the game components are missing (chapter '%s').",
                  chapter.c_str());
        return;
    }
    // The application enters the game state first, then a minigame is stopped, then the chapter
    // starts. LoadGame keeps the same order.
    GoInGame();
    services->StopMinigame();
    services->NewGame(chapter, difficulty);
}

void cl_MainMenu::LoadGame(int slot)
{
    IMainMenuServices* services = Services();
    // Without a save to load, going into the game would leave the player in an empty one.
    if (!SaveEntry(slot)) {
        LOG_ERROR("Save game %i cannot be loaded: it is not listed (%i are).", slot, SaveCount());
        return;
    }
    GoInGame();
    // services needs no test of its own here, because SaveEntry finds an entry only through
    // existing services.
    services->StopMinigame();
    services->LoadSaveGame(slot);
}

void cl_MainMenu::SaveGame(int slot)
{
    IMainMenuServices* services = Services();
    if (!services) {
        LOG_ERROR("The game cannot be saved from the main menu: the game components are missing.");
        return;
    }
    // Slot -1 asks for a new save and has no entry to check; other slots must be listed.
    if (slot != -1 && !SaveEntry(slot)) {
        LOG_ERROR("The game cannot be saved into slot %i: it is not listed (%i are).", slot, SaveCount());
        return;
    }
    // The name comes from the last finished edit. If that left it empty, the save gets this fixed
    // one.
    if (m_EditedName.empty())
        m_EditedName = "newgame";
    services->SaveGame(m_EditedName, slot);
    Back();
}

void cl_MainMenu::LoadAutosave()
{
    IMainMenuServices* services = Services();
    // Hiding the menu with nothing to load would leave the player before an empty screen.
    if (!services || !services->CanAutoLoad()) {
        LOG_ERROR("There is no autosave to load.");
        return;
    }
    // Unlike LoadGame, this path hides the menu itself and does not switch the application state.
    Hide();
    services->AutoLoad();
}

void cl_MainMenu::QuitGame()
{
    // The autosave has to come before Quit. Missing services do not prevent quitting.
    if (IMainMenuServices* services = Services())
        services->AutoSave();
    if (IGameApplication* app = cl_Seam<IGameApplication>::Get())
        app->Quit();
}

void cl_MainMenu::ResumeGame()
{
    GoInGame();
}

void cl_MainMenu::Back()
{
    // "last" is the page name that TurnBookTo reads as a step back to the previous spread.
    ShowPage("last", true);
}

void cl_MainMenu::Preferences()
{
    ShowPage("preferences", true);
}

void cl_MainMenu::ChangePreference(const std::string& key, const std::string& value)
{
    // A set without a preference only changes what it shows.
    if (key.empty())
        return;
    if (cl_Config* config = cl_Config::GetSingleton())
        config->SetValue(key, value);
}

// ---- Shown values ----

void cl_MainMenu::FillDynamicValue(st_PageEntry& entry)
{
    // Both references point into the entry, so assigning to text changes what it shows. A key that
    // matches no branch keeps its text.
    const std::string& key = entry.dynamicKey;
    std::string& text = entry.printable.text;
    std::string rest;
    const bool hard = m_Difficulty == 1;
    // A generated row's key is a player's save name or a chapter title: it only marks the
    // selection and must never be read as one of the keys below.
    if (entry.isGenerated) {
    } else if (key.compare(0, 10, "difficulty") == 0) {
        text = Token(hard ? "_difficulty_hard" : "_difficulty_normal");
    } else if (key.compare(0, 19, "desc_ln1_difficulty") == 0) {
        text = Token(hard ? "_difficulty_hard_desc_ln1" : "_difficulty_normal_desc_ln1");
    } else if (key.compare(0, 19, "desc_ln2_difficulty") == 0) {
        text = Token(hard ? "_difficulty_hard_desc_ln2" : "_difficulty_normal_desc_ln2");
    } else if (SplitPrefix(key, "current:", rest)) {
        auto it = m_SettingsSets.find(rest);
        // An unknown or empty set leaves the entry's text as it was.
        if (it == m_SettingsSets.end() || it->second.values.empty())
            return;
        const st_SettingsSet& set = it->second;
        // An index outside the set falls back to the first value; the check above made sure that
        // there is one.
        const int selected = set.selected >= 0 && set.selected < int(set.values.size()) ? set.selected : 0;
        text = set.values[selected].text;
    } else if (key == "sg_quickload") {
        text = Localized("$_resume_game$");
        IMainMenuServices* services = Services();
        // The flag is worked out again at each fill, so the entry becomes usable as soon as there
        // is an autosave.
        entry.isInactive = !services || !services->CanAutoLoad();
    } else if (key == "pref_save") {
        text = Localized("$_save_preferences$");
        cl_Config* config = cl_Config::GetSingleton();
        entry.isInactive = !config || !config->HasUnsafedPreferences();
    } else if (key == "sg_load_game") {
        text = Localized("$_load_game$");
        IMainMenuServices* services = Services();
        entry.isInactive = !services || !services->CanLoad();
    } else if (key.compare(0, 3, "sg_") == 0) {
        // This general prefix must stay behind "sg_quickload" and "sg_load_game", which it would
        // otherwise swallow.
        FillSaveValue(key, text);
    } else if (key == "mm_arrow_up") {
        // The arrows show their highlight by switching to another name, not by a colour chosen
        // here.
        text = entry.isHighlighted ? "mm_pfeil_rauf_selected" : "mm_pfeil_rauf_normal";
    } else if (key == "mm_arrow_down") {
        text = entry.isHighlighted ? "mm_pfeil_runter_selected" : "mm_pfeil_runter_normal";
    } else if (key == "mm_arrow_left") {
        text = entry.isHighlighted ? "mm_pfeil_links_selected" : "mm_pfeil_links_normal";
    } else if (key == "mm_arrow_right") {
        text = entry.isHighlighted ? "mm_pfeil_rechts_selected" : "mm_pfeil_rechts_normal";
    }
    // Generated rows skip the key tests but still come here, which is how the chosen row gets its
    // mark.
    MarkSelection(entry);
}

void cl_MainMenu::FillSaveValue(const std::string& key, std::string& text) const
{
    const st_SaveGameEntry* save = GetSelectedSave();
    const bool known = key == "sg_chapter_title" || key == "sg_title" || key == "sg_illu" || key == "sg_datetime" ||
                       key == "sg_played" || key == "sg_difficulty";
    // This test comes before the one for a save, so an unknown key keeps its text even when no
    // save is selected.
    if (!known)
        return;
    // No save selected (the free slot) or none listed under the number: nothing to show.
    if (!save) {
        text.clear();
        return;
    }
    cl_Localizer* localizer = cl_Localizer::GetSingleton();
    if (key == "sg_chapter_title") {
        cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton();
        if (!loader) {
            // Clearing keeps the title of a previously selected save from staying on the page.
            text.clear();
            return;
        }
        const cl_RuvodataLoader::st_ChapterData chapter = loader->GetChapterData(save->chapter);
        text = Token(chapter.m_Title) + " - " + Token(chapter.m_Subtitle);
    } else if (key == "sg_title") {
        text = save->name;
    } else if (key == "sg_illu") {
        // The chapter id is appended to a fixed start: an id of "x" gives "chapter_illu_x".
        text = "chapter_illu_" + save->chapter;
    } else if (key == "sg_datetime") {
        // A time stamp of 0 counts as no date and shows nothing.
        text = save->datetime.m_TimeStamp == 0 || !localizer ? "" : localizer->GetDateTimeString(save->datetime);
    } else if (key == "sg_played") {
        // Without a localizer the stored number appears unformatted.
        text = localizer ? localizer->GetTimeString(save->played) : std::to_string(save->played);
    } else if (key == "sg_difficulty") {
        // Only 1 means hard; other stored values show as normal.
        text = Token(save->difficulty == 1 ? "_difficulty_hard" : "_difficulty_normal");
    }
}

const st_SaveGameEntry* cl_MainMenu::GetSelectedSave() const
{
    // With the free slot selected, m_SelectedGame is -1 and the result is null.
    return SaveEntry(m_SelectedGame);
}

void cl_MainMenu::MarkSelection(st_PageEntry& entry) const
{
    std::string rest;
    int number = 0;
    // The mark follows from the entry's own event, so it also works for entries written in XML.
    // Entries with other events keep their isSelected unchanged.
    if (SplitPrefix(entry.event, "selectchapter:", rest))
        entry.isSelected = rest == m_ChosenChapter;
    else if (SplitPrefix(entry.event, "selectgame:", rest) && ReadEventNumber(rest, number))
        entry.isSelected = number == m_SelectedGame;
}

// ---- Generated lists ----

void cl_MainMenu::RemoveGeneratedEntries(std::list<st_PageEntry>& page)
{
    for (auto it = page.begin(); it != page.end();) {
        if (!it->isGenerated) {
            ++it;
            continue;
        }
        // The row being named goes away: its name is taken first, as a click would.
        if (&*it == m_EditedEntry)
            StopEditing();
        // Erasing from a std::list leaves the other entries at their addresses, which
        // m_EditedEntry depends on; the iterator goes on from the returned one.
        it = page.erase(it);
    }
}

void cl_MainMenu::UpdateLoadGameList()
{
    std::list<st_PageEntry>& page = m_Pages["LoadGame"];
    // Entries from XML stay on the page, and new rows are appended behind them.
    RemoveGeneratedEntries(page);
    IMainMenuServices* services = Services();
    const int count = SaveCount();
    m_ListOffset = ClampLoadListOffset(m_ListOffset, count);
    // An offset of -1 means no saves: the loop then starts at 0 and ends at once. With offset 2,
    // save 2 fills row 0.
    for (int i = std::max(m_ListOffset, 0); i < count && i - m_ListOffset < m_ListPageSize; ++i) {
        const st_SaveGameEntry* save = services->GetSaveEntry(i);
        // A save without an entry still gets an empty row, so the rows below keep their places.
        page.push_back(ListRow(save ? save->name : "", string_format("selectgame:%i", i), i - m_ListOffset));
    }
}

void cl_MainMenu::UpdateSaveGameList()
{
    std::list<st_PageEntry>& page = m_Pages["SaveGame"];
    RemoveGeneratedEntries(page);
    IMainMenuServices* services = Services();
    const int count = SaveCount();
    m_ListOffset = ClampSaveListOffset(m_ListOffset, count);
    // The list is one longer than the saves, because index 0 is the free slot and save n stands at
    // n + 1. With 3 saves, index 3 carries "selectgame:2".
    for (int i = m_ListOffset; i < count + 1 && i - m_ListOffset < m_ListPageSize; ++i) {
        st_PageEntry row;
        if (i == 0) {
            row = ListRow(Localized("$_empty_slot$"), "selectgame:-1", i - m_ListOffset);
        } else {
            const st_SaveGameEntry* save = services->GetSaveEntry(i - 1);
            row = ListRow(save ? save->name : "", string_format("selectgame:%i", i - 1), i - m_ListOffset);
        }
        // The free slot and the existing saves alike can take a typed name.
        row.isEditable = true;
        page.push_back(row);
    }
}

void cl_MainMenu::UpdateNewGameList()
{
    // Clicking such a row only remembers the chapter; "startgame" or "newgame" then begins it.
    FillNewGameList("selectchapter:%s");
}

void cl_MainMenu::FillNewGameList(const char* eventFormat)
{
    std::list<st_PageEntry>& page = m_Pages["NewGame"];
    // The old rows go before the services are checked, so without services the list is empty
    // rather than outdated.
    RemoveGeneratedEntries(page);
    IMainMenuServices* services = Services();
    if (!services)
        return;
    std::vector<st_NewGameEntry> chapters;
    services->GetAllowedChapterEntries(chapters);
    int row = 0;
    // The format must hold exactly one %s, because a single C string is passed. An id of "x"
    // becomes "selectchapter:x" with the format from UpdateNewGameList.
    for (const st_NewGameEntry& chapter : chapters)
        page.push_back(ListRow(chapter.name, string_format(eventFormat, chapter.chapter.c_str()), row++));
}

void cl_MainMenu::PreparePage(const std::string& page)
{
    // Preferences() opens the page "preferences"; both spellings get their sets fitted.
    if (page == "Preferences" || page == "preferences") {
        for (auto& named : m_SettingsSets) {
            st_SettingsSet& set = named.second;
            // The sets are matched to the config again when the page opens. A set whose stored
            // value is not among its values keeps its selection.
            const int current = LastValueIndexOf(set.values, Preference(set.preference));
            if (current >= 0)
                set.selected = current;
        }
    } else if (page == "SaveGame") {
        // Saving starts on the free slot, so an existing save is replaced only after the player
        // picks it.
        m_SelectedGame = -1;
        m_ListOffset = 0;
        UpdateSaveGameList();
    } else if (page == "LoadGame") {
        m_SelectedGame = 0;
        // The offset is reset before the list is built from it, so the page opens at the top.
        m_ListOffset = 0;
        UpdateLoadGameList();
    } else if (page == "NewGame") {
        UpdateNewGameList();
    }
}

// ---- Settings from the render system ----

void cl_MainMenu::BuildSystemSettingSets()
{
    BuildSystemSettingSetsFrom(kSmoothValues);
}

void cl_MainMenu::BuildSystemSettingSetsFrom(std::size_t smoothValues)
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    // Ogre has no root before it is created, and a root has no render system until one is chosen;
    // both cases end in the error below.
    Ogre::RenderSystem* renderSystem = root ? root->getRenderSystem() : nullptr;
    if (!renderSystem) {
        LOG_ERROR("There is no render system: the menu offers no screen resolutions or anti-aliasing.");
        return;
    }
    ApplySystemOptions(renderSystem->getConfigOptions(), smoothValues);
}

void cl_MainMenu::ApplySystemOptions(const Ogre::ConfigOptionMap& options, std::size_t smoothValues)
{
    st_SettingsSet set;
    // Each builder empties the set before filling it, so one variable serves both. If an option is
    // missing, a set stored earlier under that name stays.
    if (BuildResolutionSet(options, set))
        m_SettingsSets["_resolution"] = set;
    else
        LOG_WARNING("The render system has no option 'Video Mode': the menu offers no screen resolutions.");
    if (BuildSmoothSet(options, smoothValues, Localized, set))
        m_SettingsSets["_smooth"] = set;
    else
        LOG_WARNING("The render system has no option 'FSAA': the menu offers no anti-aliasing.");
}

// ---- Naming a save ----

bool cl_MainMenu::IsEditingIn(const std::list<st_PageEntry>& page) const
{
    for (const st_PageEntry& entry : page)
        if (&entry == m_EditedEntry)
            return true;
    return false;
}

std::string& cl_MainMenu::EditedText()
{
    // The text always ends with the cursor, even if something else wrote into the entry.
    std::string& text = m_EditedEntry->printable.text;
    // The callers compute size() - 1, which would wrap round for an empty text. They must also
    // have checked m_IsEditing, because the entry pointer is used here without a test.
    if (text.empty())
        text = kCursor;
    return text;
}

void cl_MainMenu::StartEditing(st_PageEntry* entry, const std::string& text)
{
    // A start during a running edit is ignored; it would overwrite the saved text with one that
    // includes the cursor.
    if (m_IsEditing || !entry)
        return;
    m_SavedEntryText = entry->printable.text;
    m_EditedEntry = entry;
    // The old text was stored above and returns when the edit ends. The shown text has at most 34
    // bytes, 33 for the name and one for the cursor.
    entry->printable.text = WholeCharactersWithin(text, kMaxNameBytes) + kCursor;
    m_IsEditing = true;
}

void cl_MainMenu::StopEditing()
{
    if (!m_IsEditing)
        return;
    std::string& text = EditedText();
    // The last byte is the cursor: "Anna_" gives the name "Anna".
    m_EditedName = text.substr(0, text.size() - 1);
    // The row gets its old text back. The typed name lives on in m_EditedName, where SaveGame
    // picks it up.
    text = m_SavedEntryText;
    // The edit is over before the redraw, so nothing called from there finds a half-finished one.
    m_IsEditing = false;
    m_EditedEntry = nullptr;
    RedrawVisiblePages();
}

void cl_MainMenu::CharInput(const std::string& text)
{
    if (m_IsEditing) {
        std::string& shown = EditedText();
        const std::size_t name = shown.size() - 1;  // without the cursor
        // The test also keeps the unsigned subtraction from wrapping. With 31 bytes used, 2 are
        // left, and a three-byte character is dropped rather than split.
        if (name < kMaxNameBytes)
            shown.insert(name, WholeCharactersWithin(text, kMaxNameBytes - name));
    }
    RedrawVisiblePages();
}

void cl_MainMenu::KeyDown(int keyCode)
{
    if (!m_IsEditing)
        return;
    // Other keys change nothing here; typed characters arrive through CharInput.
    if (keyCode == kKeyBackspace) {
        std::string& shown = EditedText();
        const std::size_t name = shown.size() - 1;
        // With only the cursor left there is nothing to delete.
        if (name > 0) {
            const std::size_t start = PreviousCharacterStart(shown, name);
            // The erased range ends before the cursor. A name that is one two-byte character has
            // name at 2 and start at 0, so both bytes go and the cursor remains.
            shown.erase(start, name - start);
        }
    }
    RedrawVisiblePages();
}
