// The menu's model without a window: what its events do, the save and chapter lists, the values
// its pages show, the settings it changes and the naming of a save.
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include "GUI/menu/MainMenuRules.h"
#include "GUI/menu/cl_VanillaMainMenu.h"
#include "MenuTestWorld.h"

namespace {

using Calls = std::vector<std::string>;

// A set "subs" on the preference "subtitles" and the system sets from made-up options.
void AddSettings(MenuWorld& w)
{
    // The page is asked for before any XML is read, and the result is not used.
    w.menu->GetPage("x");  // the menu must not need the page to exist
    TiXmlDocument doc;
    // The order of the values is what the tests count on: in "subs" index 0 writes "on" and index
    // 1 writes "off". The set "empty" has no values but names the same preference, so a wrong
    // write through it would show up in "subtitles".
    doc.Parse("<mainmenu><settings><set name=\"subs\" preference=\"subtitles\">"
              "<value preferencevalue=\"on\">On</value><value preferencevalue=\"off\">Off</value>"
              "</set><set name=\"empty\" preference=\"subtitles\"/></settings></mainmenu>");
    // The settings have to come from the XML before the tests step them; the system sets are built
    // separately from the options below.
    w.menu->LoadFromXml(doc.RootElement(), "GAMEDATA", false);
    Ogre::ConfigOptionMap options;
    // The limit of 4 passed below cuts these five levels to 0, 2, 4 and 8. The set "_smooth"
    // therefore ends at index 3, and "16" cannot be reached by stepping.
    options["FSAA"].possibleValues = {"0", "2", "4", "8", "16"};
    options["FSAA"].currentValue = "0";
    options["Video Mode"].possibleValues = {"1024 x 768 @ 32-bit colour"};
    w.menu->ApplySystemOptions(options, 4);
}

// Builds a page entry as a page would hold it. The text "unchanged" is a marker: if it is still
// there after filling, the menu had no value for the key.
st_PageEntry Dynamic(const std::string& key, const std::string& event = "")
{
    st_PageEntry entry;
    entry.dynamicKey = key;
    entry.event = event;
    entry.printable.text = "unchanged";
    return entry;
}

// Fills a fresh entry and hands back its text alone. Flags such as isInactive are lost with the
// local entry, so tests that look at them build their own with Dynamic.
std::string Filled(cl_MainMenu& menu, const std::string& key)
{
    st_PageEntry entry = Dynamic(key);
    menu.FillDynamicValue(entry);
    return entry.printable.text;
}

} // namespace

TEST(MainMenuModel, EventsActInTheGivenOrder)
{
    // One event and what must follow from it. The field calls is the complete expected sequence of
    // calls to the outside, so an extra call fails as well as a missing one; check covers state
    // inside the menu that no call shows.
    struct st_Row {
        const char* event;
        bool reverse;
        std::function<void(MenuWorld&)> setUp;
        Calls calls;
        std::function<bool(MenuWorld&)> check;
    };
    auto none = [](MenuWorld&) {};
    auto yes = [](MenuWorld&) { return true; };
    auto threeSaves = [](MenuWorld& w) { w.services.MakeSaves(3); };
    // Rows without set-up show the starting state: chapter1, difficulty 0 and save 0 are used when
    // nothing was chosen. Where a game starts, the state change comes first, then the minigame is
    // stopped, then the game is created. The last row shows that a name is matched whole:
    // "quitgamex" does not quit.
    const st_Row rows[] = {
        {"quitgame", false, none, {"AutoSave", "app Quit"}, yes},
        {"difficulty:next", false, none, {}, [](MenuWorld& w) { return w.menu->GetDifficulty() == 1; }},
        {"startgame", false, none, {"app GoToState 3", "StopMinigame", "NewGame chapter1 0"}, yes},
        {"newgame", false, [](MenuWorld& w) { w.menu->HandleEvent("difficulty:next", false); },
         {"app GoToState 3", "StopMinigame", "NewGame chapter1 1"}, yes},
        {"newgame:chapter2", false, none, {"app GoToState 3", "StopMinigame", "NewGame chapter2 0"}, yes},
        {"resumegame", false, none, {"app GoToState 3"}, yes},
        {"back", false, none, {}, yes},
        {"selectchapter:chapter2", false, none, {}, [](MenuWorld& w) { return w.menu->GetChosenChapter() == "chapter2"; }},
        {"selectgame:2", false, none, {}, [](MenuWorld& w) { return w.menu->GetSelectedGame() == 2; }},
        {"offsetgamelist:1", false, threeSaves, {}, [](MenuWorld& w) {
             // Offset 1 skips the first of three saves, so 3 - 1 = 2 rows remain on the load page.
             return w.menu->GetListOffset() == 1 && w.menu->GetPage("LoadGame").size() == 2;
         }},
        {"loadgame", false, threeSaves, {"app GoToState 3", "StopMinigame", "LoadSaveGame 0"}, yes},
        {"loadgame", false, none, {}, [](MenuWorld& w) { return w.log.Count("cannot be loaded") == 1; }},
        {"autoload", false, [](MenuWorld& w) { w.services.hasAutosave = true; }, {"AutoLoad"}, yes},
        {"autoload", false, none, {}, [](MenuWorld& w) { return w.log.Count("no autosave") == 1; }},
        {"savegame", false, threeSaves, {"SaveGame newgame 0"}, yes},
        {"page:NewGame", false, none, {}, yes},
        {"saveconfig", false, [](MenuWorld& w) { w.config->SetValue("subtitles", "on"); }, {},
         [](MenuWorld& w) {
             // Both halves matter: the preferences must no longer count as unsaved, and the file
             // must really have been written to the user folder.
             return !w.config->HasUnsafedPreferences() && std::filesystem::exists(w.base / "user" / "config.xml");
         }},
        {"exitconfig", false, [](MenuWorld& w) { w.config->SetValue("subtitles", "on"); }, {},
         [](MenuWorld& w) { return w.config->GetValue("subtitles") == "off"; }},
        {"change:subs", false, AddSettings, {}, [](MenuWorld& w) { return w.config->GetValue("subtitles") == "on"; }},
        {"change:subs", true, AddSettings, {}, [](MenuWorld& w) { return w.config->GetValue("subtitles") == "on"; }},
        {"change:nosuchset", false, AddSettings, {}, [](MenuWorld& w) { return w.config->GetValue("subtitles") == "off"; }},
        {"change:empty", false, AddSettings, {}, [](MenuWorld& w) {
             // A set without values has nothing to step to. It must neither write the preference
             // nor mark the preferences as unsaved.
             return w.config->GetValue("subtitles") == "off" && !w.config->HasUnsafedPreferences();
         }},
        {"somethingelse", false, none, {}, yes},
        {"quitgamex", false, none, {}, yes},
    };
    // A new world for each row keeps the rows independent, so they can be reordered or extended
    // without carrying over a selection or difficulty.
    for (const st_Row& row : rows) {
        SCOPED_TRACE(std::string(row.event) + (row.reverse ? " (reverse)" : ""));
        MenuWorld w;
        row.setUp(w);
        // Set-up may already have caused calls; they are dropped so that the comparison sees the
        // effect of the tested event alone.
        w.calls.clear();
        w.menu->HandleEvent(row.event, row.reverse);
        EXPECT_EQ(w.calls, row.calls);
        EXPECT_TRUE(row.check(w)) << w.log.All();
    }
}

TEST(MainMenuModel, DifficultyWrapsBetweenNormalAndHard)
{
    // With two difficulties a step in either direction is the same toggle. An empty or unknown
    // step word also moves on instead of being refused, so 0 with "" gives 1 and 1 with "anything"
    // gives 0.
    struct {
        int from;
        const char* step;
        int to;
    } rows[] = {{0, "next", 1}, {1, "next", 0}, {0, "prev", 1}, {1, "prev", 0}, {0, "", 1}, {1, "anything", 0}};
    for (const auto& row : rows) {
        MenuWorld w;
        if (row.from == 1)
            w.menu->SetDifficulty("next");
        // Stops here if the starting difficulty was not reached, since the result of the step
        // would then prove nothing.
        ASSERT_EQ(w.menu->GetDifficulty(), row.from);
        w.menu->HandleEvent(std::string("difficulty:") + row.step, false);
        EXPECT_EQ(w.menu->GetDifficulty(), row.to) << row.from << " " << row.step;
    }
}

TEST(MainMenuModel, SelectGameTakesNumbersAndKeepsTheSelectionOtherwise)
{
    MenuWorld w;
    // Selecting 3 first makes the following 0 meaningful, because 0 is also the selection a new
    // menu starts with.
    w.menu->HandleEvent("selectgame:3", false);
    w.menu->HandleEvent("selectgame:0", false);
    EXPECT_EQ(w.menu->GetSelectedGame(), 0);
    w.menu->HandleEvent("selectgame:5", false);
    // "none" holds no number, so the selection stays at 5. The world has no saves, which shows
    // that selecting does not check the number against the list; saving and loading do that later.
    w.menu->HandleEvent("selectgame:none", false);
    EXPECT_EQ(w.menu->GetSelectedGame(), 5);
    w.menu->HandleEvent("selectgame:-1", false);
    EXPECT_EQ(w.menu->GetSelectedGame(), -1);
}

TEST(MainMenuModel, TwentySavesScrolledToTheEnd)
{
    MenuWorld w;
    w.services.MakeSaves(20);
    // The load page lists saves 0 to 19, so offset 19 leaves one row. The save page has the free
    // slot in front, 21 rows in all, so the same offset leaves two: saves 18 and 19.
    w.menu->HandleEvent("offsetgamelist:19", false);
    EXPECT_EQ(w.menu->GetListOffset(), 19);
    EXPECT_EQ(TextsOf(w.menu->GetPage("LoadGame")), (std::vector<std::string>{"save 19"}));
    EXPECT_EQ(EventsOf(w.menu->GetPage("LoadGame")), (std::vector<std::string>{"selectgame:19"}));
    EXPECT_EQ(TextsOf(w.menu->GetPage("SaveGame")), (std::vector<std::string>{"save 18", "save 19"}));
    EXPECT_EQ(EventsOf(w.menu->GetPage("SaveGame")), (std::vector<std::string>{"selectgame:18", "selectgame:19"}));

    // Rows are placed from the top of the list, centred, in the list's font size.
    const st_PageEntry& row = w.menu->GetPage("SaveGame").back();
    // The page was scrolled to two rows, so this last row is the second from the top and its top
    // value includes one row step. The generated mark is what lets a rebuild replace it.
    EXPECT_TRUE(row.isGenerated && row.isEditable);
    EXPECT_FLOAT_EQ(row.printable.left, 0.525f);
    EXPECT_FLOAT_EQ(row.printable.top, 0.27f);
    EXPECT_FLOAT_EQ(row.printable.charHeight, 0.06f);
    EXPECT_EQ(row.printable.align, 1);

    // Scrolling past the end stays at the last save; a full page shows eight rows.
    w.menu->HandleEvent("offsetgamelist:50", false);
    // 50 is cut to 20 - 1 = 19, the index of the last save, so at least one save stays in view.
    EXPECT_EQ(w.menu->GetListOffset(), 19);
    // Preparing a page scrolls back to the top: although the offset was 19, the eight rows are now
    // saves 0 to 7.
    w.menu->PreparePage("LoadGame");
    EXPECT_EQ(w.menu->GetPage("LoadGame").size(), 8u);
    EXPECT_EQ(w.menu->GetPage("LoadGame").back().printable.text, "save 7");
    w.menu->PreparePage("SaveGame");
    // Preparing the save page selects the free slot, numbered -1. That slot takes the first of the
    // eight rows, so the last one is save 6 and not save 7.
    EXPECT_EQ(w.menu->GetSelectedGame(), -1);
    EXPECT_EQ(EventsOf(w.menu->GetPage("SaveGame")).front(), "selectgame:-1");
    EXPECT_EQ(w.menu->GetPage("SaveGame").back().printable.text, "save 6");
}

TEST(MainMenuModel, WithoutSavesOnlyTheFreeSlotIsListed)
{
    MenuWorld w;
    // The free slot's label is a localised text, so it has to be known before the page is
    // prepared.
    w.localizer.ParseLine("_empty_slot;Empty slot", ';');
    st_PageEntry fixed;
    fixed.printable.text = "Save";
    // An entry that is not marked as generated stands for one from the page's own definition. It
    // must survive the rebuilding and keep its place in front of the list.
    w.menu->GetPage("SaveGame").push_back(fixed);
    w.menu->PreparePage("SaveGame");
    w.menu->PreparePage("LoadGame");
    EXPECT_EQ(TextsOf(w.menu->GetPage("SaveGame")), (std::vector<std::string>{"Save", "Empty slot"}));
    EXPECT_TRUE(w.menu->GetPage("LoadGame").empty());
    // The load page was prepared last, and without saves its offset is -1: there is no first row
    // to start from.
    EXPECT_EQ(w.menu->GetListOffset(), -1);
    // Rebuilding replaces the generated rows only.
    w.menu->HandleEvent("offsetgamelist:1", false);
    // Without saves the save page's offset is held at 0, so the request to scroll by 1 cannot push
    // the free slot out of view.
    EXPECT_EQ(TextsOf(w.menu->GetPage("SaveGame")), (std::vector<std::string>{"Save", "Empty slot"}));
}

TEST(MainMenuModel, SavingGoesOnlyIntoListedSlotsOrANewOne)
{
    MenuWorld w;
    // Two saves make 0 and 1 the listed slots; -1 asks for a new one. Slot 2 is the first number
    // past the end and so the tightest case to refuse.
    w.services.MakeSaves(2);
    w.menu->HandleEvent("selectgame:-1", false);
    w.menu->HandleEvent("savegame", false);
    w.menu->HandleEvent("selectgame:1", false);
    w.menu->HandleEvent("savegame", false);
    w.menu->HandleEvent("selectgame:2", false);
    w.menu->HandleEvent("savegame", false);
    // Three attempts give two calls, and the third gives a log line instead. "newgame" is the name
    // used while the player has typed none.
    EXPECT_EQ(w.calls, (Calls{"SaveGame newgame -1", "SaveGame newgame 1"}));
    EXPECT_EQ(w.log.Count("cannot be saved into slot 2"), 1);
}

TEST(MainMenuModel, ANewGameFromTheChapterList)
{
    MenuWorld w;
    w.services.chapters = {{"chapter1", "Chapter 1", true}, {"chapter2", "Chapter 2", true}};
    // The rows are made from the service's chapter list: the title becomes the text and the id
    // goes into the event, so choosing a row sends the id back through HandleEvent.
    w.menu->PreparePage("NewGame");
    EXPECT_EQ(TextsOf(w.menu->GetPage("NewGame")), (std::vector<std::string>{"Chapter 1", "Chapter 2"}));
    EXPECT_EQ(EventsOf(w.menu->GetPage("NewGame")),
              (std::vector<std::string>{"selectchapter:chapter1", "selectchapter:chapter2"}));
    w.menu->HandleEvent("selectchapter:chapter2", false);
    // The marks are set while an entry is filled, not by the event itself, so the rows have to be
    // filled again after the choice before they are looked at.
    for (st_PageEntry& row : w.menu->GetPage("NewGame"))
        w.menu->FillDynamicValue(row);
    EXPECT_FALSE(w.menu->GetPage("NewGame").front().isSelected);
    EXPECT_TRUE(w.menu->GetPage("NewGame").back().isSelected);
    w.menu->HandleEvent("difficulty:next", false);
    w.menu->HandleEvent("startgame", false);
    // The chapter and difficulty were chosen by separate events; startgame joins them, giving
    // chapter2 with difficulty 1.
    EXPECT_EQ(w.calls.back(), "NewGame chapter2 1");
}

TEST(MainMenuModel, DynamicValues)
{
    MenuWorld w;
    AddSettings(w);
    // "_difficulty_normal_desc_ln2" is left out on purpose of the expected rows below: a text
    // without a translation is shown as its own key.
    for (const char* line : {"_difficulty_normal;Normal", "_difficulty_hard;Hard", "_difficulty_normal_desc_ln1;N1",
                             "_difficulty_hard_desc_ln2;H2", "chapter1_title;Chapter 1", "chapter1_subtitle;The road",
                             "_resume_game;Resume", "_save_preferences;Save settings", "_load_game;Load", "_hour;hour",
                             "_minutes;minutes"})
        w.localizer.ParseLine(line, ';');
    // The title and subtitle given here are themselves localisation keys, so sg_chapter_title
    // needs two steps: from the save's chapter to these keys, then to the texts "Chapter 1" and
    // "The road".
    w.loader.ParseText("<ruvodata><chapterdata id=\"chapter1\" title=\"chapter1_title\" subtitle=\"chapter1_subtitle\"/>"
                       "</ruvodata>",
                       "GAMEDATA", "chapters.rvd", false);
    w.services.MakeSaves(2);
    // The details go into save 1, not save 0, so a value read from the first save instead of the
    // selected one would be noticed.
    w.services.saves[1].name = "Before the door";
    w.services.saves[1].section = "hall";
    // The save is hard while the menu still stands at normal. The keys "sg_difficulty" and
    // "difficulty" must therefore give different texts.
    w.services.saves[1].difficulty = 1;
    // 3720 seconds are 3600 + 120, which is shown as 1 hour, 2 minutes.
    w.services.saves[1].played = 3720;
    w.services.saves[1].datetime.m_TimeStamp = 1;
    w.services.saves[1].datetime.m_Year = 2024;
    // Month and day have one digit here, and the expected date pads them to two: 2024-05-06.
    w.services.saves[1].datetime.m_Month = 5;
    w.services.saves[1].datetime.m_Day = 6;
    // The sg_ details describe the selected save, so the selection must be made before the table
    // is checked.
    w.menu->HandleEvent("selectgame:1", false);

    struct {
        const char* key;
        const char* text;
    } rows[] = {
        {"difficulty", "Normal"},
        {"difficulty_shown", "Normal"},
        {"desc_ln1_difficulty", "N1"},
        {"desc_ln2_difficulty", "_difficulty_normal_desc_ln2"},
        {"current:subs", "Off"},
        {"current:nosuchset", "unchanged"},
        {"current:empty", "unchanged"},
        {"current:_smooth", "FSAA_0"},
        {"sg_chapter_title", "Chapter 1 - The road"},
        {"sg_title", "Before the door"},
        {"sg_illu", "chapter_illu_chapter1"},
        {"sg_datetime", "2024-05-06 12:00 am"},
        {"sg_played", "1 hour, 2 minutes"},
        {"sg_difficulty", "Hard"},
        {"sg_quickload", "Resume"},
        {"pref_save", "Save settings"},
        {"sg_load_game", "Load"},
        {"sg_unknown", "unchanged"},
        {"mm_arrow_up", "mm_pfeil_rauf_normal"},
        {"mm_arrow_down", "mm_pfeil_runter_normal"},
        {"mm_arrow_left", "mm_pfeil_links_normal"},
        {"mm_arrow_right", "mm_pfeil_rechts_normal"},
        {"anything", "unchanged"},
    };
    // Keys without a value must leave the marker text alone: an unknown set, a set without
    // choices, an unknown sg_ name and a key of no known kind. The illustration takes the
    // chapter's id here, although the save also has the section "hall".
    for (const auto& row : rows)
        EXPECT_EQ(Filled(*w.menu, row.key), row.text) << row.key;

    // Highlighted arrows, and entries that are inactive while their action is not possible.
    st_PageEntry arrow = Dynamic("mm_arrow_up");
    arrow.isHighlighted = true;
    w.menu->FillDynamicValue(arrow);
    EXPECT_EQ(arrow.printable.text, "mm_pfeil_rauf_selected");
    // The same entry is filled twice, first without and then with an autosave. This shows that
    // filling also clears the inactive flag, not just sets it.
    st_PageEntry resume = Dynamic("sg_quickload");
    w.menu->FillDynamicValue(resume);
    EXPECT_TRUE(resume.isInactive);
    w.services.hasAutosave = true;
    w.menu->FillDynamicValue(resume);
    EXPECT_FALSE(resume.isInactive);
    // Saving the settings is possible only while a preference has an unsaved change. Stepping
    // "subs" from "off" to "on" makes that change, so the entry becomes active.
    st_PageEntry save = Dynamic("pref_save");
    w.menu->FillDynamicValue(save);
    EXPECT_TRUE(save.isInactive);
    w.menu->HandleEvent("change:subs", false);
    w.menu->FillDynamicValue(save);
    EXPECT_FALSE(save.isInactive);
    EXPECT_EQ(Filled(*w.menu, "current:subs"), "On");

    // After the difficulty changes, hard texts.
    w.menu->HandleEvent("difficulty:next", false);
    EXPECT_EQ(Filled(*w.menu, "difficulty"), "Hard");
    // The second hard line has a translation, unlike the normal one above, so the text itself is
    // expected.
    EXPECT_EQ(Filled(*w.menu, "desc_ln2_difficulty"), "H2");
}

TEST(MainMenuModel, SaveDetailsAreEmptyWithoutAListedSave)
{
    // Saves 0 and 1 exist, so these are the free slot, the first number past the end and one well
    // past it.
    for (int selected : {-1, 2, 7}) {
        MenuWorld w;
        w.services.MakeSaves(2);
        w.menu->HandleEvent("selectgame:" + std::to_string(selected), false);
        // The details become empty texts instead of keeping the marker, so a page does not go on
        // showing the save that was selected before.
        for (const char* key : {"sg_chapter_title", "sg_title", "sg_illu", "sg_datetime", "sg_played", "sg_difficulty"})
            EXPECT_EQ(Filled(*w.menu, key), "") << key << " with save " << selected;
        // The menu's own entries keep their texts.
        EXPECT_EQ(Filled(*w.menu, "sg_load_game"), "_load_game");
        // Having no listed save selected is an ordinary state of the pages and must not be logged
        // as an error.
        EXPECT_EQ(w.log.Errors(), 0) << w.log.All();
    }
}

TEST(MainMenuModel, SelectionMarksFollowTheChosenChapterAndSave)
{
    MenuWorld w;
    w.menu->HandleEvent("selectgame:-1", false);
    struct {
        const char* event;
        bool selected;
    } rows[] = {
        {"selectgame:-1", true}, {"selectgame:0", false}, {"selectchapter:chapter1", true},
        {"selectchapter:chapter2", false}, {"selectgame:x", true /* unread: left as it was */},
    };
    for (const auto& row : rows) {
        st_PageEntry entry = Dynamic("label", row.event);
        // Starting out marked shows both that a mark is cleared when the entry is not the chosen
        // one and that an event without a number leaves it alone.
        entry.isSelected = true;
        w.menu->FillDynamicValue(entry);
        EXPECT_EQ(entry.isSelected, row.selected) << row.event;
        EXPECT_EQ(entry.printable.text, "unchanged");
    }
    // A save list row is named by the player: its name is shown as it is, whatever it says.
    w.services.MakeSaves(1);
    // The name is deliberately the same as a dynamic key. If the row were treated like a fixed
    // entry, filling it would replace the name with the difficulty's text.
    w.services.saves[0].name = "difficulty";
    w.menu->PreparePage("LoadGame");
    st_PageEntry& row = w.menu->GetPage("LoadGame").front();
    w.menu->FillDynamicValue(row);
    EXPECT_EQ(row.printable.text, "difficulty");
    // The selection was -1 before; preparing the load page moved it to save 0, so the first row is
    // marked.
    EXPECT_TRUE(row.isSelected);
}

TEST(MainMenuModel, SmoothingBackFromTheFirstSelectsTheLast)
{
    MenuWorld w;
    AddSettings(w);
    ASSERT_EQ(w.menu->GetSettingsSets().at("_smooth").selected, 0);
    // Going back from index 0 wraps to the last offered level, index 3 of four, whose value is
    // "8". One step forward wraps to 0 again.
    w.menu->HandleEvent("change:_smooth", true);
    EXPECT_EQ(w.menu->GetSettingsSets().at("_smooth").selected, 3);
    EXPECT_EQ(w.config->GetValue("FSAA"), "8");
    w.menu->HandleEvent("change:_smooth", false);
    EXPECT_EQ(w.config->GetValue("FSAA"), "0");
}

TEST(MainMenuModel, PreferencesPageFollowsThePreferences)
{
    MenuWorld w;
    AddSettings(w);
    EXPECT_EQ(w.menu->GetSettingsSets().at("subs").selected, 1);  // "off" when read
    // The preference is changed past the menu, so the set's own selection is out of date until the
    // page is prepared.
    w.config->SetValue("subtitles", "on");
    w.menu->PreparePage("preferences");
    EXPECT_EQ(w.menu->GetSettingsSets().at("subs").selected, 0);
    w.config->SetValue("subtitles", "off");
    // The page is known under both spellings, with a small and a capital first letter.
    w.menu->PreparePage("Preferences");
    EXPECT_EQ(w.menu->GetSettingsSets().at("subs").selected, 1);
    // A value no choice writes leaves the choice alone.
    w.config->SetValue("subtitles", "maybe");
    w.menu->PreparePage("preferences");
    // "maybe" matches neither choice, so index 1 stays selected from the step before.
    EXPECT_EQ(w.menu->GetSettingsSets().at("subs").selected, 1);
}

TEST(MainMenuModel, SystemSetsNeedARenderSystem)
{
    MenuWorld w;
    w.menu->BuildSystemSettingSets();
    // The sets must be missing altogether, not present without values, and the reason is logged
    // once for both.
    EXPECT_EQ(w.menu->GetSettingsSets().count("_resolution"), 0u);
    EXPECT_EQ(w.menu->GetSettingsSets().count("_smooth"), 0u);
    EXPECT_EQ(w.log.Count("no render system"), 1);
}

// ---- Naming a save ----

namespace {

// A menu with a row of its own that belongs to no page, so naming can be tested without saves or
// page building.
struct EditWorld : MenuWorld {
    EditWorld()
    {
        // A text that differs from the typed names shows whether the row gets its former label
        // back when editing stops.
        row.printable.text = "Empty slot";
        row.isEditable = true;
    }
    std::string Shown() const { return row.printable.text; }
    st_PageEntry row;
};

} // namespace

TEST(MainMenuModel, TypingANameKeepsThirtyThreeBytes)
{
    EditWorld w;
    w.menu->StartEditing(&w.row, "");
    EXPECT_TRUE(w.menu->IsEditing());
    // While a name is typed, the row shows the name followed by a cursor. The name is empty here,
    // so the cursor stands alone and the label is put aside.
    EXPECT_EQ(w.Shown(), "_");
    // The letters repeat after z. Of 40 inputs 33 are kept, the alphabet and then a to g; the
    // cursor does not count towards the limit.
    for (int i = 0; i < 40; ++i)
        w.menu->CharInput(std::string(1, char('a' + i % 26)));
    EXPECT_EQ(w.Shown(), "abcdefghijklmnopqrstuvwxyzabcdefg_");
    w.menu->StopEditing();
    EXPECT_FALSE(w.menu->IsEditing());
    // The name is read without the cursor and stays available after editing has stopped, because
    // the save event needs it later.
    EXPECT_EQ(w.menu->GetEditedName(), "abcdefghijklmnopqrstuvwxyzabcdefg");
    EXPECT_EQ(w.Shown(), "Empty slot");
}

TEST(MainMenuModel, BackspaceRemovesWholeCharactersAndStopsAtTheCursor)
{
    EditWorld w;
    const std::string umlaut = "\xC3\xBC";
    const std::string euro = "\xE2\x82\xAC";
    w.menu->StartEditing(&w.row, "");
    // Key 14 removes the last character. With an empty name it must leave the cursor, which is
    // shown but is not part of the name.
    w.menu->KeyDown(14);
    EXPECT_EQ(w.Shown(), "_");
    w.menu->CharInput("a");
    w.menu->CharInput(umlaut);
    w.menu->CharInput(euro);
    EXPECT_EQ(w.Shown(), "a" + umlaut + euro + "_");
    // One press takes away all three bytes of the last character; the next effective one takes the
    // two of the character before.
    w.menu->KeyDown(14);
    EXPECT_EQ(w.Shown(), "a" + umlaut + "_");
    w.menu->KeyDown(30);  // other keys type nothing
    w.menu->KeyDown(14);
    EXPECT_EQ(w.Shown(), "a_");
    w.menu->KeyDown(14);
    // The name is already empty after the press before, so this one has nothing to remove.
    w.menu->KeyDown(14);
    EXPECT_EQ(w.Shown(), "_");
    w.menu->StopEditing();
    EXPECT_EQ(w.menu->GetEditedName(), "");
}

TEST(MainMenuModel, ANameNeverEndsInHalfACharacter)
{
    EditWorld w;
    const std::string euro = "\xE2\x82\xAC";
    w.menu->StartEditing(&w.row, std::string(31, 'x'));
    // 31 + 3 = 34, so the character is refused whole instead of being cut to the two bytes that
    // would fit.
    w.menu->CharInput(euro);  // 34 bytes would be too many
    EXPECT_EQ(w.Shown(), std::string(31, 'x') + "_");
    // The refusal before does not end the input: 31 + 2 = 33 still fits, and then there is no room
    // even for the single byte of "y".
    w.menu->CharInput("\xC3\xBC");  // 33 fit
    w.menu->CharInput("y");
    EXPECT_EQ(w.Shown(), std::string(31, 'x') + "\xC3\xBC_");
    w.menu->StopEditing();
    EXPECT_EQ(w.menu->GetEditedName().size(), 33u);
}

TEST(MainMenuModel, EditingStartsOnceAndInputOutsideEditingChangesNothing)
{
    EditWorld w;
    st_PageEntry other;
    other.printable.text = "other";
    // None of these three calls has a row to work on, and the edited name must still be empty
    // afterwards.
    w.menu->CharInput("a");
    w.menu->KeyDown(14);
    w.menu->StopEditing();
    EXPECT_EQ(w.menu->GetEditedName(), "");
    w.menu->StartEditing(&w.row, "ab");
    // While one row is being edited a second start is ignored: the other row keeps its text and
    // the name does not become "zz".
    w.menu->StartEditing(&other, "zz");
    EXPECT_EQ(other.printable.text, "other");
    EXPECT_EQ(w.Shown(), "ab_");
    w.menu->StopEditing();
    EXPECT_EQ(w.menu->GetEditedName(), "ab");
    // The typed name is what the next save is called.
    w.services.MakeSaves(1);
    w.menu->HandleEvent("selectgame:0", false);
    w.menu->HandleEvent("savegame", false);
    EXPECT_EQ(w.calls, (Calls{"SaveGame ab 0"}));
}

TEST(MainMenuModel, ScrollingTheSaveListWhileTypingKeepsTheName)
{
    MenuWorld w;
    w.services.MakeSaves(10);
    w.menu->PreparePage("SaveGame");
    // This refers to an element inside the page's list. Rebuilding the list ends its life, so the
    // reference must not be used after the scroll event below.
    st_PageEntry& row = w.menu->GetPage("SaveGame").front();
    w.menu->StartEditing(&row, "");
    w.menu->CharInput("q");
    w.menu->HandleEvent("offsetgamelist:1", false);  // the row being typed into goes away
    // Scrolling ends the editing before the row is lost, but what was typed so far is kept for the
    // save.
    EXPECT_FALSE(w.menu->IsEditing());
    EXPECT_EQ(w.menu->GetEditedName(), "q");
    w.menu->CharInput("z");
    // Offset 1 skips the free slot, so save 0 is in front. The late "z" must not appear in it, and
    // no cursor either.
    EXPECT_EQ(w.menu->GetPage("SaveGame").front().printable.text, "save 0");
}

// ---- The plain variant ----

TEST(MainMenuModel, VanillaMenuDiffersInFourPlaces)
{
    MenuWorld w;
    // This menu is a separate object from w.menu, yet its calls arrive in w.calls, so the world
    // has to exist first and outlive its use.
    cl_VanillaMainMenu vanilla;
    w.services.chapters = {{"chapter2", "Chapter 2", true}};
    w.services.MakeSaves(1);
    w.services.saves[0].section = "hall";

    vanilla.HandleEvent("difficulty:next", false);
    vanilla.HandleEvent("newgame:chapter2", false);
    // The difficulty step before has no effect on the new game here, which starts with 0; the
    // other menu would pass 1.
    EXPECT_EQ(w.calls.back(), "NewGame chapter2 0");

    vanilla.PreparePage("NewGame");
    // A chapter row starts the game at once, where the other menu first records the choice and
    // waits for startgame.
    EXPECT_EQ(EventsOf(vanilla.GetPage("NewGame")), (std::vector<std::string>{"newgame:chapter2"}));

    // The illustration is named after the save's section instead of its chapter. Save 0 is
    // selected from the start, so no event is needed.
    EXPECT_EQ(Filled(vanilla, "sg_illu"), "chapter_illu_hall");
    EXPECT_EQ(Filled(vanilla, "sg_title"), "save 0");
    vanilla.HandleEvent("selectgame:-1", false);
    EXPECT_EQ(Filled(vanilla, "sg_illu"), "");

    // Every anti-aliasing level of the render system is offered.
    Ogre::ConfigOptionMap options;
    options["FSAA"].possibleValues = {"0", "2", "4", "8", "16"};
    vanilla.ApplySystemOptions(options, std::numeric_limits<std::size_t>::max());
    // The limit is the largest possible number, so "16" is offered too, as the fifth level.
    EXPECT_EQ(vanilla.GetSettingsSets().at("_smooth").values.size(), 5u);
    vanilla.BuildSystemSettingSets();  // no render system here: logged, sets kept
    EXPECT_EQ(vanilla.GetSettingsSets().at("_smooth").values.size(), 5u);
}
