// The menu's rules without the menu: event numbers, list scrolling, settings choices from the
// render system's options, and UTF-8 names.
#include <limits>
#include <gtest/gtest.h>
#include "GUI/menu/MainMenuRules.h"

using namespace MainMenuRules;

TEST(MainMenuRules, EventNumbersCountZeroOnlyWhenWrittenAsZero)
{
    // A number is read from the start of the text: leading spaces are skipped and reading stops at
    // the first other character, so "12abc" gives 12. Since 0 could also mean a failed read, it
    // counts only when written exactly as "0"; "00" is refused.
    struct {
        const char* text;
        bool reads;
        int number;
    } rows[] = {
        {"0", true, 0},      {"3", true, 3},  {"-1", true, -1}, {"12abc", true, 12}, {"abc", false, 0},
        {"", false, 0},      {"00", false, 0}, {" 7", true, 7},  {"99999999999", false, 0},
    };
    for (const auto& row : rows) {
        // 42 is none of the expected numbers. A failed read sets the number to 0 instead of
        // leaving it, so a caller that wants to keep its old value must go by the result, not by
        // the number.
        int number = 42;
        EXPECT_EQ(ReadEventNumber(row.text, number), row.reads) << row.text;
        EXPECT_EQ(number, row.number) << row.text;
    }
}

TEST(MainMenuRules, ListOffsetsStayWithinTheSaves)
{
    // The two lists differ only without saves. The load list then has no row and gives -1, while
    // the save list still has its free slot and gives 0. Otherwise both stay between 0 and saves -
    // 1, so 25 of 20 becomes 19.
    struct {
        int offset, saves, load, save;
    } rows[] = {
        {19, 20, 19, 19}, {25, 20, 19, 19}, {-3, 20, 0, 0}, {0, 0, -1, 0}, {5, 0, -1, 0}, {3, 1, 0, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ClampLoadListOffset(row.offset, row.saves), row.load) << row.offset << " of " << row.saves;
        EXPECT_EQ(ClampSaveListOffset(row.offset, row.saves), row.save) << row.offset << " of " << row.saves;
    }
}

TEST(MainMenuRules, SelectionStepsWrapAndTheLastMatchingValueCounts)
{
    EXPECT_EQ(StepSelection(0, 3, false), 1);
    EXPECT_EQ(StepSelection(2, 3, false), 0);
    EXPECT_EQ(StepSelection(0, 3, true), 2);
    // An empty set has no other index to go to and gives 0, even backwards.
    EXPECT_EQ(StepSelection(0, 0, true), 0);
    // "x" occurs twice, at 0 and 2, and the later one is taken. A value that is not found gives
    // -1, which must be checked before it is used as an index.
    const std::vector<cl_MainMenu::st_SettingsValue> values = {{"a", "x"}, {"b", "y"}, {"c", "x"}};
    EXPECT_EQ(LastValueIndexOf(values, "x"), 2);
    EXPECT_EQ(LastValueIndexOf(values, "y"), 1);
    EXPECT_EQ(LastValueIndexOf(values, "z"), -1);
    EXPECT_EQ(LastValueIndexOf(values, ""), -1);
}

namespace {

Ogre::ConfigOptionMap RenderOptions()
{
    Ogre::ConfigOptionMap options;
    Ogre::ConfigOption& mode = options["Video Mode"];
    mode.name = "Video Mode";
    // The modes lie on both sides of the rules: 1023 is one short of the width of 1024 that is
    // accepted, one 1024 mode fails on its colour depth alone, one mode names no depth, and
    // "fullscreen" names no size.
    mode.possibleValues = {"800 x 600 @ 32-bit colour", "1024 x 768 @ 16-bit colour", "1024 x 768 @ 32-bit colour",
                           "1023 x 768 @ 32-bit colour", "1280 x 1024", "fullscreen", "1920 x 1080 @ 32-bit colour"};
    mode.currentValue = "1280 x 1024";
    Ogre::ConfigOption& fsaa = options["FSAA"];
    fsaa.name = "FSAA";
    fsaa.possibleValues = {"0", "2", "4", "8", "16"};
    fsaa.currentValue = "8";
    return options;
}

// Takes the place of the localiser. The brackets show which texts have been passed through it.
std::string Bracketed(const std::string& text)
{
    return "[" + text + "]";
}

} // namespace

TEST(MainMenuRules, ResolutionsOfferWideModesWithoutSixteenBitColour)
{
    cl_MainMenu::st_SettingsSet set;
    ASSERT_TRUE(BuildResolutionSet(RenderOptions(), set));
    EXPECT_EQ(set.preference, "resolution");
    // Text and value are compared as pairs in order: the player sees the size alone, while the
    // preference keeps the render system's full mode name.
    std::vector<std::pair<std::string, std::string>> offered;
    for (const auto& value : set.values)
        offered.emplace_back(value.text, value.preferenceValue);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"1024 x 768", "1024 x 768 @ 32-bit colour"},
        {"1280 x 1024", "1280 x 1024"},
        {"1920 x 1080", "1920 x 1080 @ 32-bit colour"},
    };
    EXPECT_EQ(offered, expected);
    // The index counts the offered modes, not the original ones. "1280 x 1024" is at 4 in the
    // options but at 1 after the filtering.
    EXPECT_EQ(set.selected, 1);

    // Without the video mode option there is nothing to build from, and the result says so.
    Ogre::ConfigOptionMap none;
    EXPECT_FALSE(BuildResolutionSet(none, set));
}

TEST(MainMenuRules, AntiAliasingOffersTheFirstValuesUnderLocalisedNames)
{
    cl_MainMenu::st_SettingsSet set;
    ASSERT_TRUE(BuildSmoothSet(RenderOptions(), 4, Bracketed, set));
    EXPECT_EQ(set.preference, "FSAA");
    ASSERT_EQ(set.values.size(), 4u);
    // The name handed to the localiser is formed from the level, here 0, and set between dollar
    // signs.
    EXPECT_EQ(set.values[0].text, "[$FSAA_0$]");
    EXPECT_EQ(set.values[3].preferenceValue, "8");
    EXPECT_EQ(set.selected, 3);

    // Without a limit every level is offered; a current value not offered selects the first.
    Ogre::ConfigOptionMap options = RenderOptions();
    options["FSAA"].currentValue = "32";
    // The set still holds the four values from before. Five and not nine afterwards means that
    // building replaces them.
    ASSERT_TRUE(BuildSmoothSet(options, std::numeric_limits<std::size_t>::max(), Bracketed, set));
    EXPECT_EQ(set.values.size(), 5u);
    EXPECT_EQ(set.selected, 0);
}

TEST(MainMenuRules, NamesAreCutAndShortenedByWholeCharacters)
{
    const std::string umlaut = "\xC3\xBC";         // two bytes
    const std::string euro = "\xE2\x82\xAC";       // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";   // four bytes
    // The second argument is the position just behind the character, and the result is the byte
    // where that character begins. In the next case, position 3 behind a two-byte character gives
    // 1.
    EXPECT_EQ(PreviousCharacterStart("ab", 2), 1u);
    EXPECT_EQ(PreviousCharacterStart("a" + umlaut, 3), 1u);
    EXPECT_EQ(PreviousCharacterStart("a" + euro, 4), 1u);
    EXPECT_EQ(PreviousCharacterStart(clef, 4), 0u);
    // At the start of a text there is nothing before, and the position stays 0 instead of falling
    // below it.
    EXPECT_EQ(PreviousCharacterStart("", 0), 0u);
    // Stray continuation bytes go one at a time.
    EXPECT_EQ(PreviousCharacterStart("\x80\x80\x80\x80\x80", 5), 4u);

    EXPECT_EQ(WholeCharactersWithin("abc", 5), "abc");
    // Four bytes would split the three-byte character after its second byte, so it is left out
    // whole and the result is shorter than the limit.
    EXPECT_EQ(WholeCharactersWithin("ab" + euro, 4), "ab");
    EXPECT_EQ(WholeCharactersWithin("ab" + euro, 5), "ab" + euro);
    EXPECT_EQ(WholeCharactersWithin(umlaut, 1), "");
}
