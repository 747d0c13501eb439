// Reading the "mainmenu" element: defaults, replacements, every entry attribute, and what is
// skipped with a log line; the demo's own menu.
#include <cstring>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "MenuTestWorld.h"

namespace {

// A missing file gives an empty string and no error, so it only shows in the checks that follow.
// Binary mode keeps the line ends as they are.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A failure is reported at the lines in here, not at the call, so the colour's values have to tell
// which call it was.
void ExpectColour(const Ogre::ColourValue& colour, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(colour.r, r);
    EXPECT_FLOAT_EQ(colour.g, g);
    EXPECT_FLOAT_EQ(colour.b, b);
    EXPECT_FLOAT_EQ(colour.a, a);
}

// The colours are protected: a menu that shows them.
class cl_ColourMenu : public cl_MainMenu {
public:
    const Ogre::ColourValue& Font() const { return m_FontColour; }
    const Ogre::ColourValue& Highlight() const { return m_HighlightFontColour; }
    const Ogre::ColourValue& Selected() const { return m_SelectedFontColour; }
    const Ogre::ColourValue& Inactive() const { return m_InactiveFontColour; }
};

} // namespace

TEST(MainMenuData, ReadsTheFixtureAndSkipsWhatLacksRequiredParts)
{
    MenuWorld w;
    w.menu.reset();  // the fixture goes to a menu that shows its colours
    // Declared after the world, so it is destroyed before the config and the fakes.
    cl_ColourMenu menu;
    // Read before any data is loaded: these are the built-in defaults.
    ExpectColour(menu.Font(), 0, 0, 0, 1);
    ExpectColour(menu.Inactive(), 0, 0, 0, 0.5f);
    w.localizer.ParseLine("on;An", ';');
    // Two steps deep: looking up key gives $inner$, and looking up inner gives sg_title. The
    // second entry of the page "entries" shows both stages, as its text stops at $inner$ while its
    // dynamic key goes on to sg_title.
    w.localizer.ParseLine("key;$inner$", ';');
    w.localizer.ParseLine("inner;sg_title", ';');
    // The menu is not passed in: the loader reaches it by itself, so it has to exist by now.
    w.loader.ParseText(ReadText(std::string(RUVO_TEST_DATA_DIR) + "/mainmenu/menu.rvd"), "GAMEDATA", "menu.rvd", false);

    ExpectColour(menu.Font(), 0.1f, 0.2f, 0.3f, 1);
    ExpectColour(menu.Highlight(), 0.4f, 0.5f, 0.6f, 0.7f);
    ExpectColour(menu.Selected(), 0, 0, 0, 1);      // unreadable: opaque black
    ExpectColour(menu.Inactive(), 0, 0, 0, 0.5f);  // not given: the default

    // Settings: the first element only; the preference's value picks the last value that writes it.
    const auto& sets = menu.GetSettingsSets();
    // The checks below use at() and fixed indices, so a wrong size has to end the test here.
    ASSERT_EQ(sets.size(), 2u);
    const cl_MainMenu::st_SettingsSet& subs = sets.at("subs");
    EXPECT_EQ(subs.preference, "subtitles");
    ASSERT_EQ(subs.values.size(), 4u);
    EXPECT_EQ(subs.values[0].text, "An");
    EXPECT_EQ(subs.values[2].preferenceValue, "");
    // The world's config.xml sets subtitles to "off". Index 3 is the last of the four values, so
    // the search does not stop at an earlier match.
    EXPECT_EQ(subs.selected, 3);
    // Without a preference there is nothing to look up, and the first value stays selected.
    EXPECT_EQ(sets.at("plain").selected, 0);
    EXPECT_EQ(sets.at("plain").preference, "");

    // A page defined twice keeps its second definition.
    EXPECT_EQ(TextsOf(menu.GetPage("twice")), (std::vector<std::string>{"second definition"}));

    const std::list<st_PageEntry>& page = menu.GetPage("entries");
    // Also shows that an entry without text leaves no gap in the list. The walk below takes four
    // steps without checking for the end, so the size has to be right.
    ASSERT_EQ(TextsOf(page), (std::vector<std::string>{"plain", "$inner$", "right", "odd numbers", "last"}));
    auto it = page.begin();
    const st_PageEntry& plain = *it++;
    EXPECT_EQ(plain.event, "");
    EXPECT_EQ(plain.dynamicKey, "");
    EXPECT_FALSE(plain.isEditable || plain.isInactive || plain.isHighlighted || plain.isSelected || plain.isGenerated);
    EXPECT_FALSE(plain.printable.isImage);
    EXPECT_FLOAT_EQ(plain.printable.charHeight, 0.1f);
    EXPECT_FLOAT_EQ(plain.printable.left + plain.printable.top + plain.printable.width + plain.printable.height, 0);
    EXPECT_EQ(plain.printable.align, 0);

    const st_PageEntry& full = *it++;
    EXPECT_EQ(full.event, "page:x");
    EXPECT_EQ(full.printable.text, "$inner$");
    EXPECT_EQ(full.dynamicKey, "sg_title");  // localised once more
    EXPECT_TRUE(full.isEditable);
    EXPECT_TRUE(full.printable.isImage);
    // The five numbers from here on all differ, so an attribute read into the wrong field would be
    // noticed.
    EXPECT_FLOAT_EQ(full.printable.left, 0.25f);
    EXPECT_FLOAT_EQ(full.printable.top, 0.5f);
    EXPECT_FLOAT_EQ(full.printable.width, 0.125f);
    EXPECT_FLOAT_EQ(full.printable.height, 0.75f);
    EXPECT_FLOAT_EQ(full.printable.charHeight, 0.06f);
    EXPECT_EQ(full.printable.align, 1);

    const st_PageEntry& right = *it++;
    // The alignments are 0 for left, 1 for centred and 2 for right.
    EXPECT_EQ(right.printable.align, 2);
    EXPECT_EQ(right.dynamicKey, "");  // only "true" is true
    EXPECT_FALSE(right.isEditable);

    const st_PageEntry& odd = *it++;
    // Falls back to the same values as the plain entry: left-aligned, at 0, with a character
    // height of 0.1.
    EXPECT_EQ(odd.printable.align, 0);
    EXPECT_FLOAT_EQ(odd.printable.left, 0);
    EXPECT_FLOAT_EQ(odd.printable.charHeight, 0.1f);

    // Logged with where they stand, then skipped.
    EXPECT_EQ(w.log.Count("settings set has no name"), 1) << w.log.All();
    // The row numbers belong to menu.rvd, so adding or removing a line above these places in the
    // fixture changes them.
    EXPECT_EQ(w.log.Count("of the main menu settings set 'subs' has no text (menu.rvd, row 13)"), 1) << w.log.All();
    EXPECT_EQ(w.log.Count("main menu page has no id (menu.rvd, row 33)"), 1) << w.log.All();
    EXPECT_EQ(w.log.Count("page 'entries' has no text (menu.rvd, row 30)"), 1) << w.log.All();
    // The four messages above make up the whole total, so neither the unreadable colour nor the
    // odd numbers count as errors.
    EXPECT_EQ(w.log.Errors(), 4) << w.log.All();
}

TEST(MainMenuData, ReloadsAndMissingElementsChangeNothing)
{
    MenuWorld w;
    TiXmlDocument doc;
    doc.Parse("<mainmenu><page id='p'><entry>new</entry></page></mainmenu>");
    // The last argument marks a reload, which must leave the menu as it is. The null element in
    // the next call must be ignored as well.
    w.menu->LoadFromXml(doc.RootElement(), "GAMEDATA", true);
    w.menu->LoadFromXml(nullptr, "GAMEDATA", false);
    EXPECT_TRUE(w.menu->GetPages().empty());
    // The same element is read once the flag is false, so it was the flag and not the XML that
    // kept the pages empty.
    w.menu->LoadFromXml(doc.RootElement(), "GAMEDATA", false);
    // Unloading the group does not take its pages away.
    w.menu->UnloadGroup("GAMEDATA");
    EXPECT_EQ(TextsOf(w.menu->GetPage("p")), (std::vector<std::string>{"new"}));
}

TEST(MainMenuData, TheDemoMenuReadsWithoutErrorsAndHasEveryPage)
{
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        // Both languages use the same folder name, since process and test are the same. The world
        // therefore has to end with each pass, before the next one clears and fills the folder.
        MenuWorld w;
        const std::string data = std::string(RUVO_SOURCE_DIR) + "/data/gamedata/";
        // The language file goes in first, so its keys are known when the menu's texts are read.
        w.loader.ParseText(ReadText(data + "lang/" + language + "/language.rvd"), "GAMEDATA", "language.rvd", false);
        w.loader.ParseText(ReadText(data + "common/mainmenu.rvd"), "GAMEDATA", "mainmenu.rvd", false);
        EXPECT_EQ(w.log.Errors(), 0) << w.log.All();
        for (const char* page : {"default", "MainPage_left", "MainPage", "MainPageIngame_left", "MainPageIngame",
                                 "NewGame_left", "NewGame", "LoadGame_left", "LoadGame", "SaveGame_left", "SaveGame",
                                 "preferences_left", "preferences"})
            EXPECT_EQ(w.menu->GetPages().count(page), 1u) << page;
        EXPECT_FALSE(w.menu->GetPage("MainPage").empty());

        // Every text is localised, and every event is one the menu knows.
        const char* known[] = {"quitgame", "difficulty:", "startgame", "newgame:", "resumegame", "back", "loadgame",
                               "autoload", "savegame", "page:", "saveconfig", "exitconfig", "change:", "offsetgamelist:"};
        for (const auto& named : w.menu->GetPages()) {
            for (const st_PageEntry& entry : named.second) {
                // A reference that was not replaced would still have its dollar signs.
                EXPECT_EQ(entry.printable.text.find('$'), std::string::npos) << named.first << ": " << entry.printable.text;
                if (entry.dynamicKey.empty()) {
                    // An underscore points to a raw key such as sg_title. Entries with a dynamic
                    // key are left out, because their shown text is filled in later.
                    EXPECT_EQ(entry.printable.text.find('_'), std::string::npos) << named.first << ": " << entry.printable.text;
                }
                // Entries without an event are plain text and pass at once.
                bool eventKnown = entry.event.empty();
                // Compares only the first strlen(k) characters, so "page:NewGame" is accepted
                // through "page:", whatever follows the colon.
                for (const char* k : known)
                    eventKnown = eventKnown || entry.event.compare(0, strlen(k), k) == 0;
                EXPECT_TRUE(eventKnown) << named.first << ": " << entry.event;
                // The page a "page:" event opens exists, with its left side.
                if (entry.event.compare(0, 5, "page:") == 0) {
                    // Cutting off the five characters of "page:" leaves the name: "page:NewGame"
                    // needs both NewGame and NewGame_left.
                    EXPECT_EQ(w.menu->GetPages().count(entry.event.substr(5)), 1u) << entry.event;
                    EXPECT_EQ(w.menu->GetPages().count(entry.event.substr(5) + "_left"), 1u) << entry.event;
                }
                // A "change:" entry changes a set that exists or that the render system gives.
                if (entry.event.compare(0, 7, "change:") == 0) {
                    const std::string set = entry.event.substr(7);
                    // A leading underscore marks a set from the render system, which the file does
                    // not define. Reading set[0] is valid even if nothing follows the colon, as a
                    // std::string gives a null character there.
                    EXPECT_TRUE(set[0] == '_' || w.menu->GetSettingsSets().count(set) == 1) << entry.event;
                }
            }
        }

        // The shown values have their texts in the language file.
        w.services.MakeSaves(1);
        // Builds the page's entries for the saves. With the single save made above, the last entry
        // must read "save 0", which is checked after the loop.
        w.menu->PreparePage("SaveGame");
        for (const char* key : {"difficulty", "desc_ln1_difficulty", "desc_ln2_difficulty", "sg_quickload", "pref_save",
                                "sg_load_game", "current:music", "current:subtitle", "current:hotspots"}) {
            // A new entry for each key, so no text can be left over from the key before.
            st_PageEntry entry;
            entry.dynamicKey = key;
            w.menu->FillDynamicValue(entry);
            EXPECT_FALSE(entry.printable.text.empty()) << key;
            // A value whose key is missing from the language file would show up as the raw key,
            // with its underscore.
            EXPECT_EQ(entry.printable.text.find('_'), std::string::npos) << key << ": " << entry.printable.text;
        }
        EXPECT_EQ(w.menu->GetPage("SaveGame").back().printable.text, "save 0");
    }
}
