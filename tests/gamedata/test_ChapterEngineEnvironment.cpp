/*
 * Checks that loading a chapter reaches the real config, game state, localizer and script system
 * through the environment seam, where other tests put a recording fake. The fixture writes a small
 * config into a temporary folder, builds the engine objects one by one and initialises the loader
 * last. Each test hands chapter declarations to the loader as text and calls EnsureChapter. The
 * outcome is then read from the loader, and where needed from the game state, the localizer,
 * Ogre's resource groups and the captured log.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "EngineChapterEnvironment.h"
#include "GamedataTestSupport.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "common/ScriptSystem.h"
#include "common/cl_Config.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"

namespace {

// The loader with the engine's own environment: preferences from cl_Config, start-scene
// scripts through the Lua script system; the rest of the engine is absent.
class ChapterEngineEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cl_HeadlessOgre::Shared();
        // TinyXML keeps this setting globally. With it off, runs of blanks in element text survive
        // instead of shrinking to one.
        TiXmlBase::SetCondenseWhiteSpace(false);
        namespace fs = std::filesystem;
        // The process id keeps test runs going on at the same time out of each other's folder, and
        // remove_all clears what an earlier process with the same id left.
        m_UserDir = fs::temp_directory_path() / ("ruvo_gamedata_env_" + std::to_string(::getpid()));
        fs::remove_all(m_UserDir);
        fs::create_directories(m_UserDir);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load reads the file.
        std::ofstream(m_UserDir / "config.xml")
            << "<config><gamedata>gamedata/game</gamedata><ruvpdata>scripts</ruvpdata>"
               "<language>en</language></config>";
        // The last folder joined with the configured "scripts" gives the script paths expected in
        // the first test.
        m_Config.reset(new cl_Config(m_UserDir.string() + "/", m_UserDir.string() + "/",
                                     std::string(RUVO_TEST_DATA_DIR) + "/"));
        m_Config->Load("config.xml");
        m_Scripts.reset(new cl_LuaScriptSystem());
        m_GameState.reset(new cl_GameState());
        m_Pools.reset(new cl_PoolManager());
        m_Loader.reset(new cl_RuvodataLoader());
        m_Localizer.reset(new cl_Localizer());
        m_Loader->Init();
    }
    void TearDown() override
    {
        // GameOver runs while all the objects still exist. They are then released in reverse order
        // of construction, and before their folder is removed.
        m_Loader->GameOver();
        m_Localizer.reset();
        m_Loader.reset();
        m_Pools.reset();
        m_GameState.reset();
        m_Scripts.reset();
        m_Config.reset();
        std::filesystem::remove_all(m_UserDir);
    }

    std::filesystem::path m_UserDir;
    cl_CapturingLogger m_Log;
    cl_EngineChapterEnvironment m_Environment;
    // Declared after m_Environment because it holds its address: members are destroyed in reverse
    // order, so the guard goes first.
    cl_SeamGuard<IChapterEnvironment> m_EnvironmentSeam{&m_Environment};
    std::unique_ptr<cl_Config> m_Config;
    std::unique_ptr<cl_LuaScriptSystem> m_Scripts;
    std::unique_ptr<cl_GameState> m_GameState;
    std::unique_ptr<cl_PoolManager> m_Pools;
    std::unique_ptr<cl_RuvodataLoader> m_Loader;
    std::unique_ptr<cl_Localizer> m_Localizer;
};

} // namespace

TEST_F(ChapterEngineEnvironmentTest, PreferencesChooseFoldersAndLanguage)
{
    m_Loader->ParseText("<ruvodata><chapterdata id='chapter1'><ruvpdata>chapter1</ruvpdata>"
                        "<resourcelocation>chapter1</resourcelocation><speachlocation>speech</speachlocation>"
                        "<language>chapter1_tokens.csv</language><leafids>chapter1_leafids.txt</leafids>"
                        "<startscene>room</startscene>"
                        "</chapterdata></ruvodata>",
                        "GAMEDATA", "chapters.rvd", false);
    // A state is loaded from an empty tree first, so that the check of IsLoaded below says
    // something about EnsureChapter.
    TiXmlElement tree("gamestate");
    m_GameState->LoadGameState(&tree);
    ASSERT_TRUE(m_Loader->EnsureChapter("chapter1"));
    // The game state was unloaded and given the chapter's script folders.
    EXPECT_FALSE(m_GameState->IsLoaded());
    // The game state holds the folder with a closing slash, the loader's own path has none.
    EXPECT_EQ(m_GameState->GetChapterFolder(), std::string(RUVO_TEST_DATA_DIR) + "/scripts/chapter1/");
    EXPECT_EQ(m_Loader->GetCurrentRuvpdataPath(), std::string(RUVO_TEST_DATA_DIR) + "/scripts/chapter1");
    EXPECT_EQ(m_Loader->GetStartScene(), "room");
    EXPECT_EQ(m_Localizer->ResolveToken("door"), "Door");
    EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExists("SPEACHDATA", "speech_en.txt"));
    // The leaf ids reached the spoken-text pool, which holds no such texts in this test.
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "'sp_1' not found"));
    // The blank before the closing quote counts: the id reaches the lookup untrimmed, and "sp_2 "
    // is another id than "sp_2".
    EXPECT_TRUE(m_Log.Contains(LOGTYPE_ERROR, "'sp_2 ' not found"));
}

TEST_F(ChapterEngineEnvironmentTest, ScriptedStartSceneTakesTheFirstStringResult)
{
    struct Case {
        const char* script;
        const char* scene;
    } cases[] = {
        {"return 'cellar'", "cellar"},
        {"return 1, 'cellar'", "cellar"},
        {"return 'first', 'second'", "second"}, // results arrive last to first
        {"return 1, 2", ""},
        {"return", ""},
        {"this is no lua", ""},
    };
    for (const Case& c : cases) {
        m_Loader->ParseText(std::string("<ruvodata><chapterdata id='s'><startscene isscript='true'>") + c.script +
                                "</startscene></chapterdata></ruvodata>",
                            "GAMEDATA", "chapters.rvd", false);
        // The id stays the same in each round while the script changes, so the call has to take in
        // the new declaration instead of keeping the chapter it has. It succeeds even when the
        // script does not compile; only the start scene is then empty.
        ASSERT_TRUE(m_Loader->EnsureChapter("s", true));
        EXPECT_EQ(m_Loader->GetStartScene(), c.scene) << c.script;
    }
}
