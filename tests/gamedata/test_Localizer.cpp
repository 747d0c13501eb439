/*
 * Covers the localizer from filling its token table to the finished text. Tokens enter by single
 * lines, by CSV streams or by a language element, and leave through ResolveToken for one token or
 * Localize for text with $token$ marks. An unknown token resolves to itself, which is how the
 * tests tell a missing entry from an empty one. Dates and times are formatted from patterns alone,
 * while durations also look up their unit words in the table.
 */
#include <gtest/gtest.h>
#include <OgreDataStream.h>
#include <tinyxml.h>
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"

namespace {

Ogre::DataStreamPtr MemoryStream(const std::string& text)
{
    // The stream neither copies nor frees the text, and opens it read-only, so nothing is written
    // through the const_cast. A temporary string made from a literal lives until the end of the
    // calling statement, so the stream must not be kept longer.
    return Ogre::DataStreamPtr(new Ogre::MemoryDataStream(const_cast<char*>(text.data()), text.size(), false, true));
}

void LoadLanguage(cl_Localizer& localizer, const std::string& xml, bool reload = false)
{
    TiXmlBase::SetCondenseWhiteSpace(false); // as the application runs
    TiXmlDocument doc;
    doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // A failed assertion leaves only this helper. The calling test goes on, with the localizer
    // unchanged.
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    localizer.LoadFromXml(doc.RootElement(), "GAMEDATA", reload);
}

} // namespace

TEST(Localizer, UnknownTokensResolveToThemselvesAndLocalizeDropsDollars)
{
    cl_Localizer localizer;
    EXPECT_EQ(localizer.ResolveToken("x"), "x");
    EXPECT_EQ(localizer.Localize("a $x$ b"), "a x b");
    localizer.ParseLine("hello;Hallo", ';');
    EXPECT_EQ(localizer.Localize("$hello$ Welt"), "Hallo Welt");
    // Dollars are paired from left to right, so the two in the middle close one token and open the
    // next instead of forming an empty one.
    EXPECT_EQ(localizer.Localize("$hello$$hello$"), "HalloHallo");
    // Two adjacent dollars resolve the empty token; a lone dollar stays.
    EXPECT_EQ(localizer.Localize("a$$b"), "ab");
    EXPECT_EQ(localizer.Localize("costs 5$"), "costs 5$");
    EXPECT_EQ(localizer.Localize("$hello$ and $"), "Hallo and $");
    EXPECT_EQ(localizer.Localize(""), "");
}

TEST(Localizer, ParseLineFieldsAndQuotes)
{
    struct Case {
        const char* line;
        const char* token;
        const char* text; // nullptr: no entry stored
    } cases[] = {
        {"a;b", "a", "b"},
        {"a;b;c", "a", "b"},
        {"hello;\"Hallo; Welt\"", "hello", "Hallo Welt"},
        {"q;\"say \"\"hi\"\"\"", "q", "say \"hi\""},
        {"two;\"\"", "two", "\""},
        {"\"quoted\";text", "quoted", "text"},
        {"empty;", "empty", ""},
        {";notoken", "", "notoken"},
        {"umlaut;Grüße", "umlaut", "Grüße"},
        {"single", "single", nullptr},
        {"\"a;b\"", "a", nullptr},
    };
    for (const Case& c : cases) {
        cl_Localizer localizer;
        localizer.ParseLine(c.line, ';');
        // An empty text is still an entry: "empty;" resolves to an empty string, while "single"
        // has no second field and resolves to itself.
        if (c.text)
            EXPECT_EQ(localizer.ResolveToken(c.token), c.text) << c.line;
        else
            EXPECT_EQ(localizer.ResolveToken(c.token), c.token) << c.line;
    }
}

TEST(Localizer, LoadFromCsvTrimsLinesSkipsShortOnesAndLaterEntriesWin)
{
    cl_Localizer localizer;
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, and the "f" of "first" is one.
    localizer.LoadFromCsv(MemoryStream("\xEF\xBB\xBF" "first;Erster\r\n"
                                       "  padded ; Text  \n"
                                       "\n"
                                       "nofields\n"
                                       "first;Zweiter\n"
                                       "last;Letzter"));
    EXPECT_EQ(localizer.ResolveToken("first"), "Zweiter");
    // Blanks are trimmed at the ends of the line, not around the separator: "  padded ; Text  "
    // becomes "padded ; Text", so the token keeps its last blank and the text its first.
    EXPECT_EQ(localizer.ResolveToken("padded "), " Text");
    EXPECT_EQ(localizer.ResolveToken("last"), "Letzter");
    EXPECT_EQ(localizer.ResolveToken("nofields"), "nofields");
    localizer.LoadFromCsv(Ogre::DataStreamPtr()); // nothing to read, nothing happens

    // Lines longer than the stream's read buffer stay whole.
    std::string longText(2000, 'x');
    localizer.LoadFromCsv(MemoryStream("long;" + longText + "\nafter;ok\n"));
    EXPECT_EQ(localizer.ResolveToken("long"), longText);
    // The short entry behind the long one shows that reading goes on at the start of the next
    // line.
    EXPECT_EQ(localizer.ResolveToken("after"), "ok");
}

TEST(Localizer, LanguageElementReadsTokensAndPatterns)
{
    cl_Localizer localizer;
    LoadLanguage(localizer, "<language><tokens>\n"
                            "   greeting|Guten Tag | ihr  \n"
                            "nobar\n"
                            "|notoken\n"
                            "_hour|Stunde\n"
                            "</tokens><timeformat>HH:MM</timeformat><dateformat></dateformat></language>");
    // Only the first bar separates, so later ones belong to the text. This differs from ParseLine,
    // where a third field is cut off.
    EXPECT_EQ(localizer.ResolveToken("greeting"), "Guten Tag | ihr");
    EXPECT_EQ(localizer.ResolveToken("nobar"), "nobar");
    // A line without a token is skipped here. Had it been stored, as ParseLine does with
    // ";notoken", this would give "notoken".
    EXPECT_EQ(localizer.ResolveToken(""), "");
    EXPECT_EQ(localizer.ResolveToken("_hour"), "Stunde");
    EXPECT_EQ(localizer.GetTimePattern(), "HH:MM");
    // An element that is present but empty does overwrite the pattern.
    EXPECT_EQ(localizer.GetDatePattern(), "");
    EXPECT_EQ(localizer.GetDateTimePattern(), "date time"); // missing child leaves it

    // A reloaded file changes nothing.
    LoadLanguage(localizer, "<language><tokens>greeting|Hallo</tokens><timeformat>x</timeformat></language>", true);
    EXPECT_EQ(localizer.ResolveToken("greeting"), "Guten Tag | ihr");
    EXPECT_EQ(localizer.GetTimePattern(), "HH:MM");

    // Unloading a group keeps the tokens.
    localizer.UnloadGroup("CHAPTERDATA");
    EXPECT_EQ(localizer.ResolveToken("_hour"), "Stunde");
}

TEST(Localizer, RegistersAsLanguageParserWhileAlive)
{
    cl_RuvodataLoader loader;
    {
        // The inner scope ends the localizer's life while the loader lives on, which the second
        // ParseText needs.
        cl_Localizer localizer;
        loader.ParseText("<ruvodata><language><tokens>k|v</tokens></language></ruvodata>", "GAMEDATA", "a.rvd",
                         false);
        EXPECT_EQ(localizer.ResolveToken("k"), "v");
    }
    // Gone localizer: the element is skipped, nothing dangles.
    loader.ParseText("<ruvodata><language><tokens>k|w</tokens></language></ruvodata>", "GAMEDATA", "a.rvd", false);
}

TEST(Localizer, DateAndTimePatterns)
{
    // Doubled letters pad to two digits and single ones do not; YY keeps the last two digits of
    // the year. M means the month here, but the minute in FormatTime.
    EXPECT_EQ(cl_Localizer::FormatDate(2010, 3, 5, "YYYY-MM-DD"), "2010-03-05");
    EXPECT_EQ(cl_Localizer::FormatDate(2010, 3, 5, "D.M.YY"), "5.3.10");
    EXPECT_EQ(cl_Localizer::FormatDate(2009, 12, 24, "DD/MM/YYYY"), "24/12/2009");
    // Small h counts in twelve hours, capital H in twenty-four. Hour 14 becomes 2 pm, hour 0
    // becomes 12 am and hour 12 stays 12 pm.
    EXPECT_EQ(cl_Localizer::FormatTime(14, 5, "h:MM A"), "2:05 pm");
    EXPECT_EQ(cl_Localizer::FormatTime(0, 30, "h:MM A"), "12:30 am");
    EXPECT_EQ(cl_Localizer::FormatTime(12, 0, "hh:MM A"), "12:00 pm");
    EXPECT_EQ(cl_Localizer::FormatTime(9, 7, "HH:MM"), "09:07");
    EXPECT_EQ(cl_Localizer::FormatTime(9, 7, "H.M"), "9.7");
    // Codes are replaced inside literal words too.
    EXPECT_EQ(cl_Localizer::FormatTime(14, 5, "hour Minute A"), "2our 5inute pm");
    EXPECT_EQ(cl_Localizer::FormatDate(2010, 3, 5, "Day Month"), "5ay 3onth");
}

TEST(Localizer, DurationsInHoursAndMinutes)
{
    {
        cl_Localizer bare; // no words known: the tokens show
        EXPECT_EQ(bare.GetTimeString(3725), "1 _hour, 2 _minutes");
    }
    cl_Localizer localizer;
    localizer.ParseLine("_hour;Stunde", ';');
    localizer.ParseLine("_hours;Stunden", ';');
    localizer.ParseLine("_minute;Minute", ';');
    localizer.ParseLine("_minutes;Minuten", ';');
    EXPECT_EQ(localizer.GetTimeString(3725), "1 Stunde, 2 Minuten");
    // 7260 seconds are two hours and 60 seconds, so hours take the plural word and the minute the
    // singular; each unit chooses for itself.
    EXPECT_EQ(localizer.GetTimeString(7260), "2 Stunden, 1 Minute");
    // A unit that comes to zero is left out together with the comma, so less than a full minute
    // gives an empty string.
    EXPECT_EQ(localizer.GetTimeString(7200), "2 Stunden");
    EXPECT_EQ(localizer.GetTimeString(60), "1 Minute");
    EXPECT_EQ(localizer.GetTimeString(59), "");
    EXPECT_EQ(localizer.GetTimeString(0), "");
}
