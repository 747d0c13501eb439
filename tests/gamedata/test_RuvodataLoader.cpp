/*
 * Feeds the .rvd loader with XML given as text, and in one test with files on disk, and checks
 * what comes out of it: calls to registered parsers, log entries, chapter declarations, tokens and
 * OGRE resource groups. The fixture puts a fake chapter environment in the engine's place, which
 * supplies paths, language and script results and writes engine steps into a journal, so the order
 * of a chapter switch can be compared as a list of strings. Chapter tests declare their chapters
 * through ParseText first, since EnsureChapter refuses an undeclared id, and call GameOver at the
 * end. That last step matters because OGRE's resource groups belong to a singleton and would
 * otherwise still be there for the next test.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "GamedataTestSupport.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"

namespace {

const std::string kGameData = std::string(RUVO_TEST_DATA_DIR) + "/gamedata/game/";

// chap1_sub has a token in this same text and reaches the loading screen as "Der Anfang";
// chap1_title has none here and is expected there under its own name, so one journal line covers
// both outcomes.
const char* const kChapterDecl = R"(<ruvodata>
  <chapterdata id="chapter1" title="chap1_title" subtitle="chap1_sub" illuname="illu_chapter1">
    <ruvpdata>chapter1</ruvpdata>
    <resourcelocation>chapter1</resourcelocation>
    <speachlocation>speech</speachlocation>
    <startscene>room</startscene>
    <language>chapter1_tokens.csv</language>
    <leafids>chapter1_leafids.txt</leafids>
  </chapterdata>
  <chapterdata id="chapter2">
    <ruvpdata>chapter2</ruvpdata>
  </chapterdata>
  <language><tokens>chap1_sub|Der Anfang</tokens></language>
</ruvodata>)";

// The members are built in the order m_Log, m_Loader, m_Env and destroyed in reverse, so the log
// outlives the loader but the fake environment does not. TearDown runs before that and takes the
// fake out of the seam, so no pointer to it is left there when the loader is destroyed.
class RuvodataLoaderTest : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so m_Loader already exists here:
    // its constructor can't count on the environment installed below.
    void SetUp() override
    {
        cl_HeadlessOgre::Shared();
        // The switch is static in TinyXML: it holds for the whole process and stays set after this
        // test. With false, runs of blanks and line breaks in element text are kept as written.
        TiXmlBase::SetCondenseWhiteSpace(false); // as the application runs
        cl_Seam<IChapterEnvironment>::Install(&m_Env);
        m_Env.m_GameDataPath = kGameData;
    }
    void TearDown() override { cl_Seam<IChapterEnvironment>::Uninstall(&m_Env); }

    // Swapping with a fresh vector leaves the journal empty, so each comparison sees just the
    // steps since the last take. Code that reads m_Env.m_Journal directly sees whatever has not
    // been taken yet.
    std::vector<std::string> TakeJournal()
    {
        std::vector<std::string> journal;
        journal.swap(m_Env.m_Journal);
        return journal;
    }

    cl_CapturingLogger m_Log;
    cl_RuvodataLoader m_Loader;
    cl_FakeChapterEnvironment m_Env;
};

} // namespace

// Names are matched exactly, case included. Of the six children in the first text, two <scene> go
// to scenes, <item> and <patchitem> go to items, and <nobody> and <Scene> reach no parser, without
// an error in the log.
TEST_F(RuvodataLoaderTest, ChildrenGoToTheParserOfTheirNameUnknownOnesAreSkipped)
{
    cl_RecordingParser scenes, items;
    m_Loader.AddParser("scene", &scenes);
    m_Loader.AddParser("item", &items);
    m_Loader.AddParser("patchitem", &items);
    m_Loader.ParseText("<ruvodata><scene id='a'/><nobody id='x'/><item id='i'/><Scene id='case'/>"
                       "<patchitem id='p'/><scene id='b'/></ruvodata>",
                       "GAMEDATA", "a.rvd", false);
    // ASSERT ends the test on a wrong count, which keeps the indexed reads below in range; the
    // same pattern recurs throughout.
    ASSERT_EQ(scenes.m_Loads.size(), 2u);
    EXPECT_EQ(scenes.m_Loads[0].m_Element, "scene:a");
    EXPECT_EQ(scenes.m_Loads[1].m_Element, "scene:b");
    EXPECT_EQ(scenes.m_Loads[1].m_Group, "GAMEDATA");
    EXPECT_FALSE(scenes.m_Loads[1].m_Reload);
    ASSERT_EQ(items.m_Loads.size(), 2u);
    EXPECT_EQ(items.m_Loads[1].m_Element, "patchitem:p");
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR), 0);

    // Without the root element nothing reaches a parser.
    m_Loader.ParseText("<other><scene id='c'/></other>", "GAMEDATA", "b.rvd", false);
    EXPECT_EQ(scenes.m_Loads.size(), 2u);

    // Replacing and removing registrations.
    cl_RecordingParser other;
    m_Loader.RemoveParser("scene", &other); // not registered to it: stays
    m_Loader.ParseText("<ruvodata><scene id='d'/></ruvodata>", "CHAPTERDATA", "c.rvd", true);
    ASSERT_EQ(scenes.m_Loads.size(), 3u);
    EXPECT_TRUE(scenes.m_Loads[2].m_Reload);
    EXPECT_EQ(scenes.m_Loads[2].m_Group, "CHAPTERDATA");
    // A second registration under a name replaces the first: 'e' goes to other while scenes stays
    // at 3.
    m_Loader.AddParser("scene", &other);
    m_Loader.ParseText("<ruvodata><scene id='e'/></ruvodata>", "GAMEDATA", "d.rvd", false);
    EXPECT_EQ(scenes.m_Loads.size(), 3u);
    EXPECT_EQ(other.m_Loads.size(), 1u);
    // Now the pointer matches the registration, so the name is freed. The earlier parser does not
    // come back, and 'f' reaches neither of them.
    m_Loader.RemoveParser("scene", &other);
    m_Loader.ParseText("<ruvodata><scene id='f'/></ruvodata>", "GAMEDATA", "e.rvd", false);
    EXPECT_EQ(other.m_Loads.size(), 1u);

    // Unload reaches every name once, so a parser of two names hears it twice.
    m_Loader.NotifyUnloadGroup("CHAPTERDATA");
    EXPECT_EQ(items.m_Unloads, (std::vector<std::string>{"CHAPTERDATA", "CHAPTERDATA"}));
}

TEST_F(RuvodataLoaderTest, MalformedXmlIsLoggedWithFileNameAndThePartialDocumentStillParses)
{
    cl_RecordingParser scenes;
    m_Loader.AddParser("scene", &scenes);
    // Two line breaks precede the damaged tag, which puts it in row 3 as the log check expects;
    // the column is left open there.
    m_Loader.ParseText("<ruvodata>\n  <scene id='before'/>\n  <scene id='broken' <oops>\n</ruvodata>", "GAMEDATA",
                       "broken.rvd", false);
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "A parse error occured in 'broken.rvd' in row 3 col"));
    // How much of the damaged element still arrives is left open; what is fixed is that the
    // complete element before it comes first.
    ASSERT_GE(scenes.m_Loads.size(), 1u);
    EXPECT_EQ(scenes.m_Loads[0].m_Element, "scene:before");

    // Garbage and empty texts: a logged error, no crash; the next file loads normally.
    m_Loader.ParseText("", "GAMEDATA", "empty.rvd", false);
    m_Loader.ParseText("\x01\x02<<<>>>&&&", "GAMEDATA", "garbage.rvd", false);
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "'garbage.rvd'"));
    // The count is taken afresh because the damaged texts above may have delivered a varying
    // number of elements; just the increase by one is certain.
    size_t before = scenes.m_Loads.size();
    m_Loader.ParseText("<ruvodata><scene id='good'/></ruvodata>", "GAMEDATA", "good.rvd", false);
    EXPECT_EQ(scenes.m_Loads.size(), before + 1);
}

// The loader has to catch around each single element. A catch around the whole loop would also log
// the exception, but <scene id='after'> would be lost.
TEST_F(RuvodataLoaderTest, AParserThatThrowsIsLoggedAndTheNextElementsStillLoad)
{
    class cl_ThrowingParser : public IRuvodataParser {
    public:
        void LoadFromXml(TiXmlElement*, const std::string&, bool) override
        {
            OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, "mesh missing", "test");
        }
        void UnloadGroup(const std::string&) override {}
    } thrower;
    cl_RecordingParser scenes;
    m_Loader.AddParser("scene", &scenes);
    m_Loader.AddParser("item", &thrower);
    m_Loader.ParseText("<ruvodata><item id='i'/><scene id='after'/></ruvodata>", "GAMEDATA", "items.rvd", false);
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "Reading <item> in 'items.rvd' failed"));
    ASSERT_EQ(scenes.m_Loads.size(), 1u);
    EXPECT_EQ(scenes.m_Loads[0].m_Element, "scene:after");
    m_Loader.RemoveParser("item", &thrower);
}

// A location counts as an archive for the exact type "Zip" alone: no type, "FileSystem" and "zip"
// all end up in the plain folder lists. isscript is just as strict, so "TRUE" leaves c0 with an
// ordinary start scene.
TEST_F(RuvodataLoaderTest, ChapterDeclarations)
{
    m_Loader.ParseText(R"(<ruvodata>
      <chapterdata id="c1" title="T" subtitle="S" illuname="I">
        <ruvpdata>c1data</ruvpdata>
        <resourcelocation type="FileSystem">fs</resourcelocation>
        <resourcelocation>plain</resourcelocation>
        <resourcelocation type="Zip">pack.zip</resourcelocation>
        <speachlocation>voice</speachlocation>
        <speachlocation type="Zip">voice.zip</speachlocation>
        <speachlocation type="zip">lowercase</speachlocation>
        <startscene isscript="true">return "x"</startscene>
        <language>a.csv</language><language>b.csv</language>
        <leafids>l.txt</leafids>
      </chapterdata>
      <chapterdata title="no id"/>
      <chapterdata id="c0"><startscene isscript="TRUE">hall</startscene></chapterdata>
      <chapterdata id="c2" title="old"/>
      <chapterdata id="c2" title="new"/>
    </ruvodata>)",
                       "GAMEDATA", "chapters.rvd", false);

    std::list<std::string> ids;
    m_Loader.GetChapterIds(ids);
    // The ids come back sorted although c1 was declared before c0. The entry without an id is
    // dropped, and c2 appears once in spite of its two declarations.
    EXPECT_EQ(ids, (std::list<std::string>{"c0", "c1", "c2"}));

    cl_RuvodataLoader::st_ChapterData c1 = m_Loader.GetChapterData("c1");
    EXPECT_EQ(c1.m_Ruvpdata, "c1data");
    EXPECT_EQ(c1.m_ResourceLocations, (std::vector<std::string>{"fs", "plain"}));
    EXPECT_EQ(c1.m_ResourceArchives, (std::vector<std::string>{"pack.zip"}));
    EXPECT_EQ(c1.m_SpeachLocations, (std::vector<std::string>{"voice", "lowercase"}));
    EXPECT_EQ(c1.m_SpeachArchives, (std::vector<std::string>{"voice.zip"}));
    EXPECT_EQ(c1.m_StartScene, "return \"x\"");
    EXPECT_TRUE(c1.m_StartSceneIsScript);
    EXPECT_EQ(c1.m_Title, "T");
    EXPECT_EQ(c1.m_Subtitle, "S");
    EXPECT_EQ(c1.m_IlluName, "I");
    EXPECT_EQ(c1.m_LanguageFiles, (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_EQ(c1.m_LeafIdFiles, (std::vector<std::string>{"l.txt"}));

    EXPECT_FALSE(m_Loader.GetChapterData("c0").m_StartSceneIsScript);
    // Within a normal load the later declaration of an id replaces the earlier one.
    EXPECT_EQ(m_Loader.GetChapterData("c2").m_Title, "new");
    EXPECT_TRUE(m_Loader.GetChapterData("c2").m_Ruvpdata.empty());
    // An unknown id gives an empty record instead of a failure. A declared chapter can have empty
    // fields too, as c2 shows, so use IsChapterDeclared to tell the two apart.
    EXPECT_TRUE(m_Loader.GetChapterData("missing").m_Title.empty());

    // Reloads and group unloads leave declarations alone.
    m_Loader.ParseText("<ruvodata><chapterdata id='c2' title='reloaded'/><chapterdata id='c9'/></ruvodata>",
                       "GAMEDATA", "chapters.rvd", true);
    m_Loader.NotifyUnloadGroup("GAMEDATA");
    // The text was parsed with the reload flag set, so c2 keeps "new" instead of becoming
    // "reloaded" and c9 is not added, although the same duplicate id did replace its predecessor
    // in the first load.
    EXPECT_EQ(m_Loader.GetChapterData("c2").m_Title, "new");
    EXPECT_FALSE(m_Loader.IsChapterDeclared("c9"));
    EXPECT_TRUE(m_Loader.IsChapterDeclared("c1"));
}

TEST_F(RuvodataLoaderTest, StartSceneAndScriptDataPathFollowTheCurrentChapter)
{
    // Before a chapter has been entered both questions are answered with an empty string, not with
    // an error.
    EXPECT_EQ(m_Loader.GetStartScene(), "");
    EXPECT_EQ(m_Loader.GetCurrentRuvpdataPath(), "");
    m_Loader.ParseText("<ruvodata><chapterdata id='plain'><ruvpdata>p</ruvpdata><startscene>hall</startscene>"
                       "</chapterdata><chapterdata id='scripted'><startscene isscript='true'>return 'cellar'"
                       "</startscene></chapterdata></ruvodata>",
                       "GAMEDATA", "chapters.rvd", false);
    ASSERT_TRUE(m_Loader.EnsureChapter("plain"));
    EXPECT_EQ(m_Loader.GetStartScene(), "hall");
    // The environment contributes the scripts folder and the declaration contributes "p". This
    // path has no slash at its end, whereas the folders handed to LoadGameStateChapter in the next
    // test do.
    EXPECT_EQ(m_Loader.GetCurrentRuvpdataPath(), "/scripts/p");
    ASSERT_TRUE(m_Loader.EnsureChapter("scripted"));
    // The answer is set by hand after the switch, so the script must be run when GetStartScene
    // asks and not while the chapter loads. The journal entry checked below shows that its text
    // was passed on unchanged.
    m_Env.m_ScriptResult = "cellar";
    EXPECT_EQ(m_Loader.GetStartScene(), "cellar");
    EXPECT_EQ(m_Env.m_Journal.back(), "RunStartSceneScript:return 'cellar'");
    m_Loader.GameOver();
}

// One chapter is entered, entered again, forced, kept after a refusal and finally unloaded. Every
// part starts from the state the previous one left, so the parts can't be reordered or run alone.
TEST_F(RuvodataLoaderTest, EnsureChapterSwitchesLoadsAndUnloads)
{
    cl_Localizer localizer;
    cl_RecordingParser scenes;
    m_Loader.AddParser("scene", &scenes);
    m_Loader.ParseText(kChapterDecl, "GAMEDATA", "chapters.rvd", false);
    Ogre::ResourceGroupManager& rgm = Ogre::ResourceGroupManager::getSingleton();
    // Init comes before the switch so that OGRE offers the chapter's .rvd files to the loader.
    // kChapterDecl holds no scene element, so the "scene:room" checked below must come from such a
    // file.
    m_Loader.Init();

    ASSERT_TRUE(m_Loader.EnsureChapter("chapter1"));
    EXPECT_EQ(m_Loader.GetCurrentChapter(), "chapter1");
    // On a first entry UnloadGameState stands alone at the front; a forced re-entry puts four more
    // unloading steps before it. The mouse is hidden before the camera is set, and both are
    // restored in the opposite order at the end.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{
                                 "UnloadGameState",
                                 "HideMouse",
                                 "SetCamera:loadingscreencam",
                                 "HidePartyPanel",
                                 "StartLoadingScreen:loading_screen|chap1_title|Der Anfang|illu_chapter1",
                                 "LoadGameStateChapter:/scripts/common/|/scripts/chapter1/",
                                 "LoadAllCharacters",
                                 "FinishLoadingScreen",
                                 "RestoreCamera",
                                 "ShowMouse",
                             }));
    EXPECT_FLOAT_EQ(m_Env.m_CameraFov, 45.0f);
    EXPECT_FLOAT_EQ(m_Env.m_CameraNear, 5.0f);
    EXPECT_EQ(m_Env.m_CameraSceneManager, "loading_screen");
    // The scene manager made for the loading screen must be gone afterwards, because OGRE refuses
    // to create a second one under the same name at the next switch.
    EXPECT_FALSE(Ogre::Root::getSingleton().hasSceneManager("loading_screen"));

    // The chapter's groups exist, its game data was parsed for "CHAPTERDATA".
    EXPECT_TRUE(rgm.resourceGroupExists("CHAPTERDATA"));
    EXPECT_TRUE(rgm.resourceGroupExists("SPEACHDATA"));
    EXPECT_TRUE(rgm.resourceExists("SPEACHDATA", "speech_de.txt"));
    ASSERT_EQ(scenes.m_Loads.size(), 1u);
    EXPECT_EQ(scenes.m_Loads[0].m_Element, "scene:room");
    EXPECT_EQ(scenes.m_Loads[0].m_Group, "CHAPTERDATA");
    EXPECT_EQ(localizer.ResolveToken("chapter_token"), "Kapiteltext");
    // Token file of the language folder ("de" when the preference is empty).
    EXPECT_EQ(localizer.ResolveToken("door"), "Tür");
    EXPECT_EQ(localizer.ResolveToken("greeting"), "Hallo Welt");
    // Lines are split at the semicolon without trimming: "sp_2 " keeps its trailing blank and "
    // leaf_002" its leading one. A line without a semicolon yields an empty first part and the
    // whole line as the second.
    EXPECT_EQ(m_Env.m_LeafIds, (std::vector<std::pair<std::string, std::string>>{
                                   {"sp_1", "leaf_001"}, {"sp_2 ", " leaf_002"}, {"", "nosemicolon"}}));
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR), 0);

    // Same chapter again: nothing happens.
    EXPECT_TRUE(m_Loader.EnsureChapter("chapter1"));
    EXPECT_TRUE(TakeJournal().empty());

    // Forced: unload first, then the game state, then load again (now in English).
    m_Env.m_Language = "en";
    ASSERT_TRUE(m_Loader.EnsureChapter("chapter1", true));
    std::vector<std::string> journal = TakeJournal();
    // Guards the begin() + 6 below. The six entries are the four unloading steps followed by the
    // first two steps of a normal load; the rest is not compared again.
    ASSERT_GE(journal.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 6),
              (std::vector<std::string>{"ReleaseCurrentScene", "DestroyParticleTemplates", "UnloadAllItems",
                                        "UnloadAllCharacters", "UnloadGameState", "HideMouse"}));
    // The record runs from the start of the test, so it also shows that the first entry announced
    // no unloading. Each group is announced once, the chapter data first.
    EXPECT_EQ(scenes.m_Unloads, (std::vector<std::string>{"CHAPTERDATA", "SPEACHDATA"}));
    EXPECT_EQ(localizer.ResolveToken("door"), "Door");
    EXPECT_TRUE(rgm.resourceExists("SPEACHDATA", "speech_en.txt"));
    // The group is rebuilt, not added to; otherwise the German speech file would still be found
    // beside the English one.
    EXPECT_FALSE(rgm.resourceExists("SPEACHDATA", "speech_de.txt"));

    // An undeclared chapter is refused and the current one stays loaded.
    EXPECT_FALSE(m_Loader.EnsureChapter("chapter9"));
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "chapter9"));
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(m_Loader.GetCurrentChapter(), "chapter1");
    EXPECT_TRUE(rgm.resourceGroupExists("CHAPTERDATA"));
    EXPECT_FALSE(m_Loader.LoadChapter("chapter9"));

    // Game over: unloaded, no current chapter, groups gone; a second one does nothing.
    m_Loader.GameOver();
    EXPECT_EQ(m_Loader.GetCurrentChapter(), "");
    EXPECT_FALSE(rgm.resourceGroupExists("CHAPTERDATA"));
    EXPECT_FALSE(rgm.resourceGroupExists("SPEACHDATA"));
    EXPECT_EQ(TakeJournal().back(), "UnloadGameState");
    m_Loader.GameOver();
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(m_Loader.UnloadChapter(""));
}

// Without an installed environment the loader still switches chapters: the engine
// steps are skipped and paths and preferences read as empty.
TEST_F(RuvodataLoaderTest, WithoutAnEnvironmentOnlyTheLoaderWorks)
{
    // TearDown calls Uninstall for the same object once more, so the seam has to accept a call for
    // an environment that is no longer installed.
    cl_Seam<IChapterEnvironment>::Uninstall(&m_Env);
    m_Loader.ParseText("<ruvodata><chapterdata id='plain'><ruvpdata>p</ruvpdata>"
                       "<startscene isscript='true'>return 'cellar'</startscene></chapterdata></ruvodata>",
                       "GAMEDATA", "chapters.rvd", false);
    ASSERT_TRUE(m_Loader.EnsureChapter("plain"));
    EXPECT_EQ(m_Loader.GetCurrentChapter(), "plain");
    // Just the declared folder name is left, where the same declaration gave "/scripts/p" with an
    // environment.
    EXPECT_EQ(m_Loader.GetCurrentRuvpdataPath(), "p");
    // This start scene is a script and there is nothing to run it, so the answer is empty and not
    // the script's source text.
    EXPECT_EQ(m_Loader.GetStartScene(), "");
    EXPECT_FALSE(Ogre::Root::getSingleton().hasSceneManager("loading_screen"));
    m_Loader.GameOver();
    EXPECT_EQ(m_Loader.GetCurrentChapter(), "");
    EXPECT_TRUE(m_Env.m_Journal.empty());
}

TEST_F(RuvodataLoaderTest, MissingTokenLeafIdFilesAndFoldersAreLoggedNotFatal)
{
    cl_Localizer localizer;
    m_Loader.Init();
    m_Loader.ParseText(R"(<ruvodata><chapterdata id="broken">
        <resourcelocation>no_such_folder</resourcelocation>
        <resourcelocation type="Zip">no_such.zip</resourcelocation>
        <speachlocation type="Zip">no_such_voice.zip</speachlocation>
        <language>no_such_tokens.csv</language>
        <leafids>no_such_leafids.txt</leafids>
      </chapterdata></ruvodata>)",
                       "GAMEDATA", "chapters.rvd", false);
    // True does not mean that the chapter's files were found: a caller learns of missing ones from
    // the log alone.
    EXPECT_TRUE(m_Loader.EnsureChapter("broken"));
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "no_such_tokens.csv"));
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "no_such_leafids.txt"));
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "no_such.zip"));
    EXPECT_TRUE(m_Env.m_LeafIds.empty());
    // The load still ran to its end and cleaned up.
    EXPECT_EQ(m_Env.m_Journal.back(), "ShowMouse");
    EXPECT_FALSE(Ogre::Root::getSingleton().hasSceneManager("loading_screen"));
    m_Loader.GameOver();
    EXPECT_FALSE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("CHAPTERDATA"));
}

TEST_F(RuvodataLoaderTest, OgreOffersRvdFilesAndReloadParsesOnlyChangedOnes)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps parallel test runs apart, and remove_all clears what an
    // aborted run with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("ruvo_gamedata_reload_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next call. Opening it truncates the file, which lets a later write replace the content.
    auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
    write("a.rvd", "<ruvodata><scene id='a1'/><chapterdata id='fromfile'/></ruvodata>");
    write("b.rvd", "<ruvodata><scene id='b1'/></ruvodata>");
    write("bad.rvd", "<ruvodata><scene id='bad1'/><scene </ruvodata>");
    write("ignored.xml", "<ruvodata><scene id='x'/></ruvodata>");

    cl_RecordingParser scenes;
    m_Loader.AddParser("scene", &scenes);
    m_Loader.Init();
    Ogre::ResourceGroupManager& rgm = Ogre::ResourceGroupManager::getSingleton();
    rgm.createResourceGroup("RELOADTEST");
    rgm.addResourceLocation(dir.string(), "FileSystem", "RELOADTEST");
    // This is the step in which OGRE searches the group for scripts. It goes by the loader's
    // patterns, so ignored.xml is not offered, and the parsers and Init must be in place by now.
    rgm.initialiseResourceGroup("RELOADTEST");

    // Collected in a set because the order in which the files are found does not matter here.
    std::set<std::string> seen;
    for (const auto& call : scenes.m_Loads) {
        seen.insert(call.m_Element);
        EXPECT_EQ(call.m_Group, "RELOADTEST");
        EXPECT_FALSE(call.m_Reload);
    }
    // The broken file still delivers what was read before the error.
    for (const char* id : {"scene:a1", "scene:b1", "scene:bad1"})
        EXPECT_EQ(seen.count(id), 1u) << id;
    EXPECT_EQ(seen.count("scene:x"), 0u);
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "bad.rvd"));
    EXPECT_TRUE(m_Loader.IsChapterDeclared("fromfile"));

    // The first load already counts as the known state, for the damaged bad.rvd as well: it is not
    // tried again until its text changes.
    EXPECT_EQ(m_Loader.ReloadChangedScripts(), 0);
    scenes.m_Loads.clear();
    write("b.rvd", "<ruvodata><scene id='b2'/><chapterdata id='late'/></ruvodata>");
    EXPECT_EQ(m_Loader.ReloadChangedScripts(), 1);
    ASSERT_EQ(scenes.m_Loads.size(), 1u);
    EXPECT_EQ(scenes.m_Loads[0].m_Element, "scene:b2");
    EXPECT_TRUE(scenes.m_Loads[0].m_Reload);
    EXPECT_EQ(scenes.m_Loads[0].m_Group, "RELOADTEST");
    EXPECT_FALSE(m_Loader.IsChapterDeclared("late")); // declarations are not reloaded
    // The reload has updated the remembered state, so the same change is not reported twice.
    EXPECT_EQ(m_Loader.ReloadChangedScripts(), 0);
    // Changed back to an earlier text: parsed again.
    write("b.rvd", "<ruvodata><scene id='b1'/></ruvodata>");
    EXPECT_EQ(m_Loader.ReloadChangedScripts(), 1);
    EXPECT_EQ(scenes.m_Loads.back().m_Element, "scene:b1");

    // The group goes before the folder, so OGRE holds no location whose files are already deleted.
    rgm.destroyResourceGroup("RELOADTEST");
    fs::remove_all(dir);
}

TEST(RuvodataLoader, PatternsAndLoadingOrder)
{
    cl_RuvodataLoader loader;
    EXPECT_EQ(loader.getScriptPatterns(), (Ogre::StringVector{"*.rvd"}));
    // OGRE runs its script loaders in ascending order of this value, so changing it can move .rvd
    // files before or after other kinds of script.
    EXPECT_FLOAT_EQ(loader.getLoadingOrder(), 100.0f);
    EXPECT_EQ(loader.GetCurrentChapter(), "");
}
