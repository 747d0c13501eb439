/*
 * Saves the Lua global _globals as XML through the script system, loads it back and compares the
 * outcome. Most tests build the table in Lua, go through printed and parsed text, and then ask Lua
 * itself whether the values match. Others load hand-written XML to fix how older or malformed
 * entries are read, or look at the written elements directly. The last test uses the converter on
 * its own, with a table at a chosen place on the stack.
 */
#include <gtest/gtest.h>
#include <clocale>
#include <lua.hpp>
#include <tinyxml.h>
#include "support/CapturingLogger.h"
#include "common/LuaXmlConverter.h"
#include "common/ScriptSystem.h"

namespace {

class GlobalsXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua.GetLuaVM();
        // Lua compares tables by identity, so deepeq goes through them entry by entry. The second
        // loop is needed for keys that only b has. Differing types are unequal, so '42' and 42 are
        // told apart. It follows nested tables without a limit and must not be given one that
        // contains itself.
        ASSERT_TRUE(lua.ExecuteString(
            "function deepeq(a, b)\n"
            "  if type(a) ~= type(b) then return false end\n"
            "  if type(a) ~= 'table' then return a == b end\n"
            "  for k, v in pairs(a) do if not deepeq(v, b[k]) then return false end end\n"
            "  for k in pairs(b) do if a[k] == nil then return false end end\n"
            "  return true\n"
            "end"));
    }

    // Saves _globals, prints the document, parses it again and loads it back.
    std::string RoundTrip()
    {
        TiXmlDocument saved;
        TiXmlElement* section = new TiXmlElement("databinding");
        // LinkEndChild hands the element over to the document, which deletes it, so it has to come
        // from new and must not be deleted here.
        saved.LinkEndChild(section);
        lua.GlobalsToXml(section);
        // Going through real text matters: escaping, whitespace and awkward names can only go
        // wrong when the document is printed and parsed again.
        TiXmlPrinter printer;
        saved.Accept(&printer);
        std::string text = printer.CStr();

        TiXmlDocument loaded;
        loaded.Parse(text.c_str());
        EXPECT_FALSE(loaded.Error()) << loaded.ErrorDesc() << "\n" << text;
        lua.GlobalsFromXml(loaded.RootElement());
        return text;
    }

    bool Check(const std::string& expression)
    {
        cl_ArgList results;
        // The expression must give exactly one real bool. A Lua error, a nil or a merely truthy
        // value such as 1 counts as false, so checks have to be written as comparisons.
        return lua.ExecuteString("return " + expression, results) && results.GetCount() == 1 &&
               results.Get(0)->GetType() == cl_Argument::TYPE_BOOL && results.Get(0)->GetBool();
    }

    // Loads _globals from hand-written XML.
    void Load(const std::string& xml)
    {
        // The text is wrapped in the section element because GlobalsFromXml expects the parent of
        // _globals. A failed ASSERT leaves only this helper, not the calling test.
        TiXmlDocument doc;
        doc.Parse(("<databinding>" + xml + "</databinding>").c_str());
        ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
        lua.GlobalsFromXml(doc.RootElement());
    }

    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    lua_State* L = nullptr;
};

const TiXmlElement* Child(const TiXmlElement* e, const char* name)
{
    // Accepts null, so lookups can be chained and a missing element surfaces in the caller's own
    // check.
    return e ? e->FirstChildElement(name) : nullptr;
}

} // namespace

TEST_F(GlobalsXmlTest, WritesTheSavedFormat)
{
    ASSERT_TRUE(lua.ExecuteString("_globals = {difficulty = 1, flags = {true, 'x'}}"));
    TiXmlElement section("databinding");
    lua.GlobalsToXml(&section);

    const TiXmlElement* root = Child(&section, "_globals");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("I"), "S");
    EXPECT_STREQ(root->Attribute("V"), "T");
    const TiXmlElement* difficulty = Child(root, "difficulty");
    ASSERT_NE(difficulty, nullptr);
    EXPECT_STREQ(difficulty->Attribute("I"), "S");
    EXPECT_STREQ(difficulty->Attribute("V"), "N");
    EXPECT_STREQ(difficulty->GetText(), "1.000000");
    const TiXmlElement* flags = Child(root, "flags");
    ASSERT_NE(flags, nullptr);
    EXPECT_STREQ(flags->Attribute("V"), "T");
    // XML names can't start with a digit, so a number key is written as n followed by the number
    // with six decimals; key 1 becomes n1.000000.
    const TiXmlElement* first = Child(flags, "n1.000000");
    const TiXmlElement* second = Child(flags, "n2.000000");
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(first->Attribute("I"), "N");
    EXPECT_STREQ(first->Attribute("V"), "B");
    EXPECT_STREQ(first->GetText(), "true");
    EXPECT_STREQ(second->Attribute("V"), "S");
    EXPECT_STREQ(second->GetText(), "x");

    lua.ExecuteString("expected = _globals");
    RoundTrip();
    // The second half makes sure a new table was loaded; without it, an untouched _globals would
    // simply be compared with itself.
    EXPECT_TRUE(Check("deepeq(_globals, expected) and _globals ~= expected"));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Stack inconsistency"), 0);
}

// A save must hand the player's data back as it was.
TEST_F(GlobalsXmlTest, SavedValuesComeBackUnchanged)
{
    // The values are chosen to be confused easily: '42' must stay a string, a lone space must
    // survive parsing, and the keys 5 and '5' must stay apart. 'two words' is no legal element
    // name, and 'n1.000000' looks like the name written for number key 1.
    ASSERT_TRUE(lua.ExecuteString(
        "_globals = { empty = '', numeric = '42', decimal = '2.5', spaced = ' ', word = 'a<b>&\"c\"',"
        "  int = 7, negative = -3, big = 123456789, flag = false,"
        "  nested = { {}, { deep = { 1, 2, 3 } } },"
        "  [5] = 'five', ['5'] = 'string five', ['two words'] = 1, ['n1.000000'] = 'named like a number',"
        "  keyed = { ['7'] = { x = 1 }, [7] = { y = 2 }, ['1e3'] = true } }\n"
        "expected = _globals"));
    std::string text = RoundTrip();
    EXPECT_TRUE(Check("deepeq(_globals, expected)")) << text;
    EXPECT_TRUE(Check("type(_globals.numeric) == 'string' and _globals.empty == '' and _globals.spaced == ' '"));
    EXPECT_TRUE(Check("_globals[5] == 'five' and _globals['5'] == 'string five'"));
    EXPECT_TRUE(Check("_globals.keyed['7'].x == 1 and _globals.keyed[7].y == 2"));
    EXPECT_TRUE(Check("#_globals.nested[2].deep == 3 and next(_globals.nested[1]) == nil"));
}

TEST_F(GlobalsXmlTest, NumbersKeepSixDecimals)
{
    // 0.1234567 is written as 0.123457, and -1e-7 rounds to zero; a negative zero would still
    // equal 0 in Lua.
    lua.ExecuteString("_globals = {v = 0.1234567, w = -1e-7}");
    RoundTrip();
    EXPECT_TRUE(Check("_globals.v == 0.123457"));
    EXPECT_TRUE(Check("_globals.w == 0"));
}

TEST_F(GlobalsXmlTest, UnsaveableEntriesAreLeftOut)
{
    // Functions, coroutines and bool keys have no form in the file. They are dropped one by one,
    // so the entry beside them is still saved.
    lua.ExecuteString("_globals = {f = print, co = coroutine.create(function() end), [true] = 1, keep = 1}\n"
                      "_globals.self = _globals");
    std::string text = RoundTrip();
    EXPECT_TRUE(Check("_globals.keep == 1 and _globals.f == nil and _globals.co == nil and _globals[true] == nil"))
        << text;
    EXPECT_GE(log.Count(LOGTYPE_ERROR, "contains itself"), 1);
    EXPECT_TRUE(Check("next(_globals.self) == nil")) << "the cycle is cut, not followed";
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(GlobalsXmlTest, GlobalsThatAreNoTableWriteABareElement)
{
    lua.ExecuteString("_globals = 5");
    TiXmlElement section("databinding");
    lua.GlobalsToXml(&section);
    const TiXmlElement* root = Child(&section, "_globals");
    ASSERT_NE(root, nullptr);
    // Without attributes or children, the element reads back as an empty table, not as the number
    // 5.
    EXPECT_EQ(root->FirstAttribute(), nullptr);
    EXPECT_EQ(root->FirstChild(), nullptr);

    lua.GlobalsFromXml(&section);
    EXPECT_TRUE(Check("type(_globals) == 'table' and next(_globals) == nil"));
}

TEST_F(GlobalsXmlTest, ReadingWithoutSavedGlobalsGivesAnEmptyTable)
{
    lua.ExecuteString("_globals = {old = 1}");
    // The old table must be replaced even if the file holds no globals; otherwise values from
    // before the load would live on.
    Load("<other/>");
    EXPECT_TRUE(Check("type(_globals) == 'table' and next(_globals) == nil"));
    lua.GlobalsFromXml(nullptr);
    EXPECT_TRUE(Check("type(_globals) == 'table'"));
}

// Files written by earlier saves: numeric-looking strings as numbers, number
// keys for numeric string keys, empty strings as childless "S" elements, and
// malformed entries that are skipped.
TEST_F(GlobalsXmlTest, EarlierSavesStillLoad)
{
    Load("<_globals I=\"S\" V=\"T\">"
         "<difficulty I=\"S\" V=\"N\">2.000000</difficulty>"
         "<code I=\"S\" V=\"N\">42.000000</code>"
         "<blank I=\"S\" V=\"S\"/>"
         "<n3.000000 I=\"N\" V=\"T\"><a I=\"S\" V=\"B\">true</a><b I=\"Sx\" V=\"Bogus\">yes</b></n3.000000>"
         "<emptytable I=\"S\" V=\"T\"/>"
         "<noi V=\"N\">1.000000</noi>"
         "<nov I=\"S\">1.000000</nov>"
         "<badv I=\"S\" V=\"X\">1</badv>"
         "<badkey I=\"Q\" V=\"N\">1</badkey>"
         "<notrue I=\"S\" V=\"B\">TRUE</notrue>"
         "<!-- a comment --><spaced I=\"S\" V=\"N\">  -4.5</spaced>"
         "<plus I=\"S\" V=\"N\">+1e2</plus>"
         "<nokeyattr V=\"T\"><x I=\"S\" V=\"N\">1</x></nokeyattr>"
         "<untyped I=\"S\"><x I=\"S\" V=\"N\">1</x></untyped>"
         "</_globals>");
    EXPECT_TRUE(Check("_globals.difficulty == 2 and _globals.code == 42"));
    EXPECT_TRUE(Check("_globals.blank == ''"));
    EXPECT_TRUE(Check("_globals[3].a == true and _globals[3].b == false"));
    EXPECT_TRUE(Check("type(_globals.emptytable) == 'table'"));
    EXPECT_TRUE(Check("_globals.noi == nil and _globals.nov == nil and _globals.badv == nil and _globals.badkey == nil"));
    // Only the exact text true gives true, so TRUE reads as false. Numbers may have leading
    // blanks, a plus sign or an exponent: +1e2 is 100.
    EXPECT_TRUE(Check("_globals.notrue == false and _globals.spaced == -4.5 and _globals.plus == 100"));
    EXPECT_TRUE(Check("_globals.nokeyattr == nil and _globals.untyped.x == 1"));
    EXPECT_EQ(lua.GetDifficulty(), 2);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(GlobalsXmlTest, NumbersIgnoreTheSystemLocale)
{
    // The name of the same locale differs between systems, so the first one that can be set is
    // used.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"};
    // Copied into a string, because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* german = nullptr;
    for (const char* name : names) {
        if (std::setlocale(LC_ALL, name)) {
            german = name;
            break;
        }
    }
    if (!german)
        GTEST_SKIP() << "no German locale installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // Values set from C++ so the script's own parsing is not involved.
    lua_newtable(L);
    // Index -2 is the table, as the new value lies on top of it; setting the field pops the value
    // again.
    lua_pushnumber(L, 2.5);
    lua_setfield(L, -2, "half");
    lua_pushnumber(L, 1.5);
    lua_rawseti(L, -2, 3);
    lua_setglobal(L, "_globals");

    TiXmlElement section("databinding");
    lua.GlobalsToXml(&section);
    const TiXmlElement* root = Child(&section, "_globals");
    // A number printed by the rules of this locale would read 2,500000, and a file saved that way
    // would not load on other systems.
    EXPECT_STREQ(Child(root, "half")->GetText(), "2.500000");
    EXPECT_NE(Child(root, "n3.000000"), nullptr);

    lua.GlobalsFromXml(&section);
    lua_getglobal(L, "_globals");
    lua_getfield(L, -1, "half");
    double half = lua_tonumber(L, -1);
    // The field read before lies on top now, so the table is at -2.
    lua_rawgeti(L, -2, 3);
    double third = lua_tonumber(L, -1);
    lua_settop(L, 0);
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(half, 2.5);
    EXPECT_EQ(third, 1.5);
}

TEST_F(GlobalsXmlTest, ConverterWorksOnAnyTable)
{
    lua.ExecuteString("t = {a = 1, sub = {'x'}}");
    lua_pushinteger(L, 99); // something below the table
    lua_getglobal(L, "t");
    TiXmlElement parent("p");
    // -1 is relative to the top and would mean something else once the writer pushes values of its
    // own, so the index has to hold up under that. The table stays on the stack afterwards, above
    // the 99.
    LuaXmlConverter::WriteTableToXml(L, -1, "saved", &parent);
    EXPECT_EQ(lua_gettop(L), 2);

    lua_newtable(L);
    // Fills the table on top of the stack and leaves it there, ready for lua_setglobal to take.
    LuaXmlConverter::ParseTableFromXml(L, parent.FirstChildElement("saved"));
    lua_setglobal(L, "copy");
    lua_settop(L, 0);
    EXPECT_TRUE(Check("deepeq(t, copy)"));
}
