/*
 * Feeds hand-written save documents to static functions of cl_SaveGameManager and looks for
 * expected pieces in the printed result, then checks the XML path and attribute lookups by
 * themselves. Save wraps a game state in a root, and Patched parses the text, patches the tree in
 * place and prints it. The comparisons search for exact text, so expected fragments must be
 * spelled as the printer writes them, with a space before the closing slash, while the input may
 * leave it out.
 */
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>
#include "common/XmlLookup.h"
#include "common/XmlParse.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"

namespace {

// A save's root around the given game state children.
std::string Save(const std::string& attributes, const std::string& chapter, const std::string& gamestate)
{
    return "<savegame" + attributes + "><chapter>" + chapter + "</chapter><gamestate>" + gamestate +
           "</gamestate></savegame>";
}

// The document after PatchSaveGame, printed compactly.
std::string Patched(const std::string& text, int times = 1)
{
    TiXmlDocument document;
    EXPECT_TRUE(ParseXml(document, text, "test save"));
    for (int i = 0; i < times; ++i)
        cl_SaveGameManager::PatchSaveGame(document.RootElement());
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so a whole logic element with its
    // states can be found as one piece of text.
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return printer.Str();
}

// The showman's two topic logics with the given states, the teacher's logic, the showman's
// item and logic with both interaction items, and both topics.
std::string Chapter2State(const std::string& showmanStates, const std::string& teacherStates)
{
    std::string logics = "<logics>";
    for (const char* topic : {"topics_schausteller_topic_kaninchen", "topics_schausteller_topic_zylinder"})
        logics += std::string("<logic idref=\"") + topic + "\">" + showmanStates + "</logic>";
    // An empty teacherStates leaves the logic element out altogether, which is a different case
    // from a logic in some other state.
    if (!teacherStates.empty())
        logics += "<logic idref=\"topics_lehrer_top_04\">" + teacherStates + "</logic>";
    logics += "<logic idref=\"characters_schausteller\"><interactionitem item=\"items_kaninchen\"/>"
              "<interactionitem item=\"items_zylinder\"/><interactionitem item=\"items_other\"/></logic></logics>";
    return logics +
           "<topics><topic idref=\"topics_schausteller_topic_kaninchen\" active=\"true\"/>"
           "<topic idref=\"topics_schausteller_topic_zylinder\" active=\"true\"/></topics>"
           "<items><item idref=\"characters_schausteller\"><interactmouseover itemref=\"items_kaninchen\"/>"
           "<interactmouseover itemref=\"items_zylinder\"/></item></items>";
}

// The element is spelled out up to its closing tag, so a lost, doubled or reordered state makes
// the search fail.
std::string States(const std::string& states)
{
    return "<logic idref=\"topics_schausteller_topic_kaninchen\">" + states + "</logic>";
}

} // namespace

TEST(SaveGameMigration, ChapterTwoTopicsAreRepairedOnlyInOldFiles)
{
    // The state "keep" has no part in the repair and must survive both branches. The text already
    // has the printer's spacing, so the untouched rows can expect it as it stands.
    const std::string showman = "<state stateid=\"seq01\" /><state stateid=\"no2\" /><state stateid=\"keep\" />";
    // In the closed rows seq01, no2, keep becomes keep, inactive, no2: the old states go and the
    // new ones are appended. In the open rows only no2 goes and yes2 is appended, giving seq01,
    // keep, yes2.
    const struct {
        const char* what;
        std::string version;
        std::string teacher;
        std::string expectShowman;  // the rabbit topic's logic afterwards
        bool closed;                // the topics, items and logic of branch "closed" changed
    } rows[] = {
        {"teacher done: closed", "", "<state stateid=\"inactive\"/>",
         States("<state stateid=\"keep\" /><state stateid=\"inactive\" /><state stateid=\"no2\" />"), true},
        {"teacher's sequence: closed", " version=\"1.00\"", "<state stateid=\"seq01\"/>",
         States("<state stateid=\"keep\" /><state stateid=\"inactive\" /><state stateid=\"no2\" />"), true},
        {"teacher elsewhere: open", "", "<state stateid=\"talking\"/>",
         States("<state stateid=\"seq01\" /><state stateid=\"keep\" /><state stateid=\"yes2\" />"), false},
        {"no teacher logic: open", "", "",
         States("<state stateid=\"seq01\" /><state stateid=\"keep\" /><state stateid=\"yes2\" />"), false},
        {"current version untouched", " version=\"1.03\"", "<state stateid=\"inactive\"/>", States(showman), false},
        {"1.01 untouched", " version=\"1.01\"", "<state stateid=\"inactive\"/>", States(showman), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = Save(row.version, "chapter2", Chapter2State(showman, row.teacher));
        // The patch leaves the version as it was, so a second run meets an old file again and must
        // still pass the same checks.
        for (int times : {1, 2}) {
            const std::string after = Patched(before, times);
            EXPECT_NE(std::string::npos, after.find(row.expectShowman)) << after;
            // Both topics start with active="true", so a false can only come from the patch. The
            // next two lines check one item in the items part and the other in the showman's
            // logic, told apart by itemref and item.
            EXPECT_EQ(row.closed, after.find("active=\"false\"") != std::string::npos) << after;
            EXPECT_EQ(row.closed, after.find("itemref=\"items_kaninchen\"") == std::string::npos) << after;
            EXPECT_EQ(row.closed, after.find("item=\"items_zylinder\"") == std::string::npos) << after;
            EXPECT_NE(std::string::npos, after.find("items_other")) << "other interaction items stay";
            if (row.version.empty())
                EXPECT_EQ(std::string::npos, after.find("version=")) << "no version is added";
            else
                EXPECT_NE(std::string::npos, after.find(row.version.substr(1))) << "the version stays";
        }
    }
}

TEST(SaveGameMigration, OpenBranchLeavesOneYesAndNoNo)
{
    // Without a teacher's logic the open branch applies: no2 goes, and the yes2 that is already
    // there is not added a second time.
    const std::string before =
        Save("", "chapter2", "<logics>" + States("<state stateid=\"no2\"/><state stateid=\"yes2\"/>") + "</logics>");
    EXPECT_NE(std::string::npos, Patched(before).find(States("<state stateid=\"yes2\" />")));
}

TEST(SaveGameMigration, TermiteClickMeshIsMadeVisibleInAnyVersion)
{
    // Unlike the chapter two repair, this one also applies to 1.03. A mesh that is already visible
    // must come out the same.
    for (const char* version : {"", " version=\"1.03\"", " version=\"0.9\""}) {
        for (const char* visible : {"false", "true"}) {
            SCOPED_TRACE(std::string(version) + " " + visible);
            const std::string after = Patched(
                Save(version, "chapter4_3",
                     std::string("<charactermanager><characters_termite><submeshes><clickmesh visible=\"") + visible +
                         "\"/></submeshes></characters_termite></charactermanager>"));
            EXPECT_NE(std::string::npos, after.find("<clickmesh visible=\"true\" />")) << after;
        }
    }
}

TEST(SaveGameMigration, MissingPartsAreSkipped)
{
    cl_SaveGameManager::PatchSaveGame(nullptr);
    // The texts break off at different depths, down to a topic and an item without idref, so a
    // lookup result used without a null check would crash here.
    for (const std::string& text :
         {std::string("<savegame/>"), std::string("<savegame><chapter>chapter2</chapter></savegame>"),
          Save("", "chapter2", "<logics/>"), Save("", "chapter4_3", "<charactermanager/>"),
          Save("", "chapter2", "<topics><topic/></topics><items><item/></items>")})
        EXPECT_NO_FATAL_FAILURE(Patched(text)) << text;
    EXPECT_EQ("1.00", cl_SaveGameManager::GetVersionTag(nullptr));
    TiXmlElement root("savegame");
    EXPECT_EQ("1.00", cl_SaveGameManager::GetVersionTag(&root));
    cl_SaveGameManager::SetVersionTag(&root, "1.03");
    EXPECT_EQ("1.03", cl_SaveGameManager::GetVersionTag(&root));
    cl_SaveGameManager::SetVersionTag(nullptr, "1.03");
}

TEST(XmlLookup, PathsSkipExtraSlashes)
{
    TiXmlDocument document;
    ASSERT_TRUE(ParseXml(document, "<r><a><b id=\"1\"/><b id=\"2\" x=\"\"/></a><c/></r>", "test"));
    TiXmlElement* root = document.RootElement();
    const struct {
        const char* path;
        const char* found;  // the element's id or name; "" for none
    } rows[] = {
        {"a/b", "1"}, {"a//b/", "1"}, {"//a/b", "1"}, {"c", "c"}, {"", ""}, {"/", ""}, {"///", ""}, {"a/x", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        TiXmlElement* found = XmlChildByPath(root, row.path);
        // The b elements are known by their id and c by its element name, while a null result
        // becomes empty text. An empty path thus finds nothing, not the start element, which would
        // give "r".
        const std::string name = found ? (found->Attribute("id") ? found->Attribute("id") : found->Value()) : "";
        EXPECT_EQ(row.found, name);
    }
    EXPECT_EQ(nullptr, XmlChildByPath(nullptr, "a"));

    TiXmlElement* a = root->FirstChildElement("a");
    EXPECT_STREQ("2", XmlChildByAttribute(a, "b", "x")->Attribute("id")) << "any value of the attribute";
    EXPECT_STREQ("2", XmlChildByAttribute(a, "b", "id", "2")->Attribute("id"));
    EXPECT_EQ(nullptr, XmlChildByAttribute(a, "b", "id", "3"));
    EXPECT_EQ(nullptr, XmlChildByAttribute(nullptr, "b", "id"));
    // This b is a grandchild of root. The refusal must leave it in place, because the next line
    // finds it again and removes it through its real parent.
    EXPECT_FALSE(XmlRemove(root, XmlChildByAttribute(a, "b", "id", "1"))) << "not a child of root";
    EXPECT_TRUE(XmlRemove(a, XmlChildByAttribute(a, "b", "id", "1")));
    EXPECT_STREQ("2", a->FirstChildElement("b")->Attribute("id"));
    EXPECT_FALSE(XmlRemove(a, nullptr));
}
