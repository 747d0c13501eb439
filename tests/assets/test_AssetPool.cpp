/*
 * Checks how a pool finds and reads its assets on disk, and how it looks them up, lists them and
 * turns them back into text. Most tests write small XML files to a chapter and a common folder,
 * load these into one pool in that order, and inspect the assets. The order matters throughout, as
 * an asset already in the pool is not replaced by a later one with the same id. The log and the
 * clock show what happens besides: errors per file, timing lines and critical updates during a
 * long load. The last test also loads logics and follows them from reading to their stop.
 */
#include <gtest/gtest.h>
#include "AssetTestSupport.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_GameState.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// The extra attributes and the body are inserted as raw XML, so a caller must pass them already
// escaped.
std::string Asset(const std::string& id, const std::string& extra = "", const std::string& body = "")
{
    return "<asset id=\"" + id + "\" " + extra + ">" + body + "</asset>";
}

// Joins the ids in the pool's own order, which is alphabetical; expected strings must be sorted
// the same way.
std::string Ids(const cl_AssetPool& pool)
{
    std::string ids;
    for (const auto& entry : pool.GetAssets())
        ids += (ids.empty() ? "" : " ") + entry.first;
    return ids;
}

class AssetPoolTest : public ::testing::Test {
protected:
    cl_CapturingLogger log;
    cl_CountingClock clock;
    cl_TestPool pool{"things"};
    TempFolder chapter;
    TempFolder common;
};

TEST_F(AssetPoolTest, ChapterAssetsHideCommonOnesAndFilesHideThePoolFile)
{
    chapter.Write("things/a.xml", Asset("shared", "name=\"chapter\"") + Asset("only_chapter"));
    // Within a folder the first file in path order wins.
    chapter.Write("things/z.xml", Asset("dup", "name=\"z\""));
    chapter.Write("things/m/x.xml", Asset("dup", "name=\"m\""));
    // The order is b.xml, m/x.xml, z.xml, so this file wins although it is written last. The time
    // of writing plays no part.
    chapter.Write("things/b.xml", Asset("dup", "name=\"b\""));
    // The pool file is read after the single files: its "only_chapter" is too late, and only
    // "packed" is new.
    chapter.Write("things.xml", "<assetpool>" + Asset("only_chapter", "name=\"packed\"") +
                                    Asset("packed", "name=\"packed\"") + "</assetpool>");
    common.Write("things/sub/b.xml", Asset("shared", "name=\"common\"") + Asset("only_common"));
    common.Write("things.xml", "<assetpool>" + Asset("common_packed") + "</assetpool>");
    // Files of other pools and other extensions are not read.
    chapter.Write("others/c.xml", Asset("other_pool"));
    chapter.Write("things/notes.txt", Asset("not_xml"));

    pool.LoadAssets(chapter.Path());
    pool.LoadAssets(common.Path());

    EXPECT_EQ(Ids(pool), "common_packed dup only_chapter only_common packed shared");
    EXPECT_EQ(pool.GetAsset("dup")->GetName(), "b");
    EXPECT_EQ(pool.GetAsset("shared")->GetName(), "chapter");
    // The empty name proves the origin, because the copy in the pool file is named "packed".
    EXPECT_EQ(pool.GetAsset("only_chapter")->GetName(), "");
    EXPECT_EQ(pool.GetAsset("shared")->GetSourceFile(), chapter.Path() + "things/a.xml");
    EXPECT_EQ(pool.GetAsset("only_chapter")->GetSourceFile(), chapter.Path() + "things/a.xml");
    // An asset from the pool file has no source file of its own.
    EXPECT_EQ(pool.GetAsset("packed")->GetSourceFile(), "");
    EXPECT_EQ(pool.GetAsset("only_common")->GetPool(), &pool);
    EXPECT_EQ(log.Errors(), 0);
    // The timing line counts every asset of the pool so far.
    EXPECT_EQ(log.Count("4 things loaded in", LOGTYPE_INFO), 1);
    EXPECT_EQ(log.Count("6 things loaded in", LOGTYPE_INFO), 1);
}

TEST_F(AssetPoolTest, BrokenFilesAreLoggedWithTheirPathAndTheOthersStillLoad)
{
    chapter.Write("things/1.xml", Asset("first"));
    // A syntax error gives up this file alone; loading goes on with 3.xml.
    const std::string broken = chapter.Write("things/2.xml", "<asset id=\"broken\"><unclosed></asset>");
    // Four of these five elements give no asset: an empty id, no id, one refused by the pool, and
    // an element of another name. They are passed over without an error.
    chapter.Write("things/3.xml", Asset("") + "<asset name=\"no id\"/>" + Asset("refused", "refuse=\"true\"") +
                                      "<other id=\"not_an_asset\"/>" + Asset("third"));
    const std::string brokenPool = chapter.Write("things.xml", "<assetpool><asset id=\"x\"></assetpool>");

    pool.LoadAssets(chapter.Path());
    EXPECT_EQ(Ids(pool), "first third");
    EXPECT_EQ(log.Count("'" + broken + "'"), 1);
    EXPECT_EQ(log.Count("'" + brokenPool + "'"), 1);
    // One error for each unreadable file, and none for the skipped elements.
    EXPECT_EQ(log.Errors(), 2);

    // A missing folder and a missing pool file are no errors.
    cl_TestPool empty("nothing");
    empty.LoadAssets(chapter.Path());
    EXPECT_EQ(empty.GetAssetCount(), 0u);
    EXPECT_EQ(log.Errors(), 2);
}

TEST_F(AssetPoolTest, TagsAreSplitAtSingleBlanks)
{
    // The application keeps every blank of XML texts, as here.
    TiXmlBase::SetCondenseWhiteSpace(false);
    // In the second row the words after the double blank stay together as one tag, "round small".
    // A trailing blank adds an empty tag, and a repeated word is kept once.
    const struct {
        const char* text;
        std::vector<std::string> tags;
    } cases[] = {
        {"red round small", {"red", "round", "small"}},
        {"red  round small", {"red", "round small"}},
        {"red round ", {"red", "round", ""}},
        {"red red", {"red"}},
        {"single", {"single"}},
        {"", {}},
    };
    // Rows and assets are matched by number: row 0 becomes "a0". The counter is reset before the
    // second loop to walk the same ids again.
    int n = 0;
    std::string file;
    for (const auto& c : cases)
        file += Asset("a" + std::to_string(n++), "", std::string("<tags>") + c.text + "</tags>");
    file += Asset("untagged");
    chapter.Write("things/tags.xml", file);
    pool.LoadAssets(chapter.Path());

    n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(pool.GetAsset("a" + std::to_string(n++))->GetTags(), c.tags) << "'" << c.text << "'";
    EXPECT_TRUE(pool.GetAsset("untagged")->GetTags().empty());

    cl_AssetPool::IdList ids;
    pool.GetTaggedAssets({"red", "round"}, ids);
    pool.GetTaggedAssets({}, ids);
    // Row 1 holds "round small" and not "round", so a0 and a2 are left. The call with no tags adds
    // nothing and keeps the ids found before, as results are appended.
    EXPECT_EQ(Join(ids), "a0 a2");
    // An empty list of wanted tags matches no asset, not even one that has tags.
    EXPECT_FALSE(pool.GetAsset("a0")->HasTags({}));
    // The setting is global to TinyXML and would change how later tests read texts. The checks
    // above are EXPECTs, which do not leave the function, so this line is reached.
    TiXmlBase::SetCondenseWhiteSpace(true);
}

TEST_F(AssetPoolTest, CriticalUpdatesRunAfterEvery101stElement)
{
    // 250 elements over three files, one of them without an id: two calls.
    std::string files[3];
    // Element 7 has no id and yields no asset, but it counts as an element read: 249 assets from
    // 250 elements.
    for (int i = 0; i < 250; ++i)
        files[i % 3] += i == 7 ? "<asset/>" : Asset("a" + std::to_string(i));
    // The files hold 84, 83 and 83 elements. None reaches 101 alone, so the two calls, at elements
    // 101 and 202, show that the count runs on from file to file.
    for (int f = 0; f < 3; ++f)
        chapter.Write("things/" + std::to_string(f) + ".xml", files[f]);
    pool.LoadAssets(chapter.Path());
    EXPECT_EQ(clock.criticalUpdates, 2);
    EXPECT_EQ(pool.GetAssetCount(), 249u);

    // The pool file counts its own batches.
    std::string packed;
    // 202 is exactly twice 101, so the second call falls on the last element.
    for (int i = 0; i < 202; ++i)
        packed += Asset("p" + std::to_string(i));
    common.Write("things.xml", "<assetpool>" + packed + "</assetpool>");
    clock.criticalUpdates = 0;
    pool.LoadAssets(common.Path());
    EXPECT_EQ(clock.criticalUpdates, 2);
}

TEST_F(AssetPoolTest, TemporaryAssetsTakeOnlyFreeIds)
{
    chapter.Write("things/a.xml", Asset("taken", "name=\"authored\""));
    pool.LoadAssets(chapter.Path());

    // A taken id gives null and leaves the existing asset as it was.
    EXPECT_EQ(pool.CreateTempAsset("taken"), nullptr);
    EXPECT_EQ(pool.GetAsset("taken")->GetName(), "authored");
    EXPECT_FALSE(pool.GetAsset("taken")->IsTemporary());

    cl_Asset* temp = pool.CreateTempAsset("fresh");
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->IsTemporary());
    EXPECT_EQ(temp->GetId(), "fresh");
    // The argument passed to scripts and events must carry the id from the start, not only after
    // loading from XML.
    EXPECT_EQ(temp->GetArgument().GetString(), "fresh");
    EXPECT_EQ(temp->GetPool(), &pool);
    EXPECT_EQ(temp->GetSourceFile(), "");
    EXPECT_EQ(pool.GetAsset("fresh"), temp);
    // There is no source file to read, so the text is empty.
    EXPECT_EQ(pool.GetAssetAsString(temp), "");

    pool.Clear();
    EXPECT_EQ(pool.GetAssetCount(), 0u);
}

TEST_F(AssetPoolTest, AssetTextDropsTheHashAndLiesOnOneLine)
{
    // Two assets share the file, each with a hash, to show which parts of the file a request for
    // one of them touches.
    const std::string path = chapter.Write("things/a.xml", "<?xml version=\"1.0\"?>\n<asset id=\"a\" hash=\"42\">\n"
                                                           "  <content>x</content>\n</asset>\n"
                                                           "<asset id=\"b\" hash=\"7\"/>\n");
    pool.LoadAssets(chapter.Path());
    cl_Asset* a = pool.GetAsset("a");
    const std::string text = pool.GetAssetAsString(a);
    // The text covers the whole file. Asset a loses its hash and gets the mark of AssetToNode,
    // while b keeps its hash of 7.
    EXPECT_EQ(text, "<?xml version=\"1.0\" ?><asset id=\"a\" written=\"a\"><content>x</content></asset>"
                    "<asset id=\"b\" hash=\"7\" />");
    EXPECT_EQ(pool.GetAssetAsString(nullptr), "");

    // The hash is taken from the text without a's own hash attribute; otherwise storing a new hash
    // would change the value it has to match.
    EXPECT_EQ(a->GetCurrentHash(), StringHash(text));
    a->SetFileHash(StringHash(text));
    EXPECT_TRUE(a->IsHashOkay());
    // The file changes behind the loaded asset. The check notices because the text is read from
    // disk again, not taken from memory.
    chapter.Write("things/a.xml", "<asset id=\"a\"><content>edited</content></asset>");
    EXPECT_FALSE(a->IsHashOkay());
}

TEST_F(AssetPoolTest, ThingListingShowsOnlyGlobalThings)
{
    // 60 characters exceed the limit of 50, so the listing shows 50 of them and "...".
    const std::string longText(60, 'y');
    chapter.Write("things/a.xml", Asset("local") + Asset("global", "global=\"true\"", "<content>a &lt; b</content>") +
                                      Asset("long", "global=\"true\"", "<content>" + longText + "</content>") +
                                      Asset("quiet", "global=\"true\""));
    pool.LoadAssets(chapter.Path());
    TiXmlElement parent("things");
    pool.AddThings(&parent);
    // The content "a < b" is escaped once for the thing's text and once more when the XML is
    // printed, hence "&amp;lt;". The asset "local" is missing, and "quiet" has no content and so
    // no text node.
    EXPECT_EQ(PrintXml(&parent), "<things><thing name=\"global\" type=\"testthing\">a &amp;lt; b</thing>"
                                 "<thing name=\"long\" type=\"testthing\">" +
                                     std::string(50, 'y') +
                                     "...</thing><thing name=\"quiet\" type=\"testthing\" /></things>");
}

TEST(AssetTest, BasicsOfTheBaseClass)
{
    cl_Asset asset("items_key");
    EXPECT_EQ(asset.GetAssetType(), "asset");
    // Without a name the id is displayed.
    EXPECT_EQ(asset.GetDisplayName(), "items_key");
    asset.SetName("Key");
    EXPECT_EQ(asset.GetDisplayName(), "Key");
    asset.SetId("items_other");
    // The argument follows a change of the id.
    EXPECT_EQ(asset.GetArgument().GetString(), "items_other");
    asset.AddTag("a");
    asset.AddTag("a");
    EXPECT_EQ(asset.GetTags().size(), 1u);
    EXPECT_TRUE(asset.HasTags({"a"}));
    // All wanted tags must be present; one match is not enough.
    EXPECT_FALSE(asset.HasTags({"a", "b"}));
    // Without a logic the game-state calls and Init/DeInit do nothing.
    asset.Init();
    asset.NotifyNewGamestate(nullptr);
    asset.DeInit();

    // Thing texts are cut by characters, never inside a UTF-8 sequence.
    EXPECT_EQ(cl_Asset::ShortenThingText(std::string(50, 'x')), std::string(50, 'x'));
    std::string umlauts;
    // Each of the 51 characters takes two bytes. The cut after 50 characters is therefore at byte
    // 100; a cut at 50 bytes would keep only 25 of them.
    for (int i = 0; i < 51; ++i)
        umlauts += "\xc3\xa4";
    EXPECT_EQ(cl_Asset::ShortenThingText(umlauts), umlauts.substr(0, 100) + "...");
}

// Logics read while loading: the chart's path starts at the game state's chapter folder.
TEST_F(AssetPoolTest, LogicsAreReadWithChartsFromTheChapterFolder)
{
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    cl_GameState state;
    cl_FakePools pools;
    cl_SeamGuard<IGameStatePools> poolsSeam(&pools);
    // Must come before the assets are loaded, as the charts are looked up while the logics are
    // read. The fake pools load nothing themselves.
    state.LoadChapter(common.Path(), chapter.Path(), nullptr);

    chapter.Write("door.scxml", R"(<scxml initialstate="closed"><state id="closed">
        <transition event="open" target="open"/></state><state id="open"/></scxml>)");
    chapter.Write("things/door.xml", Asset("door", "", R"(<logic statechart="door.scxml">
        <parameter key="k" assetid="items_key"/></logic>)"));
    // This asset lies in the common folder, yet its chart is found, because the lookup goes by the
    // chapter folder and not by the asset's own place.
    common.Write("things/lamp.xml", Asset("lamp", "", R"(<logic statechart="door.scxml"/>)"));
    common.Write("things/ghost.xml", Asset("ghost", "", R"(<logic statechart="missing.scxml"/>)"));
    pool.LoadAssets(chapter.Path());
    pool.LoadAssets(common.Path());

    TiXmlElement root("gamestate");
    state.LoadGameState(&root);
    pool.NotifyNewGamestate(&state);
    pool.InitAssets();
    pool.StartAssets();

    cl_AssetLogic* door = pool.GetAsset("door")->GetLogic();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->ResolveParameter("k"), "items_key");
    EXPECT_TRUE(door->InState("closed"));
    door->Send("open", nullptr);
    EXPECT_TRUE(door->InState("open"));
    EXPECT_TRUE(pool.GetAsset("lamp")->GetLogic()->InState("closed"));
    // An unreadable chart leaves a logic without chart.
    ASSERT_NE(pool.GetAsset("ghost")->GetLogic(), nullptr);
    // The logic itself is kept, so parameters and interactions would still work; only the
    // interpreter is null.
    EXPECT_EQ(pool.GetAsset("ghost")->GetLogic()->GetInterpreter(), nullptr);
    EXPECT_EQ(log.Count("missing.scxml"), 1);

    // The pool stops the logics but keeps the assets, so the pointer to the door's logic can still
    // be asked.
    pool.DeInitAssets();
    EXPECT_FALSE(door->IsRunning());
}

}  // namespace
