/*
 * Checks the application object from construction to destruction: the order of its singletons, the
 * seams it installs, the preferences it reads and how set-up fails; two groups of plain functions
 * for video mode and frame cap follow. The fixture writes a directory tree whose plug-in list is
 * empty, so an application can be constructed but go() cannot find a render system. Tests
 * construct the application themselves, after adjusting paths or files, and use inner scopes to
 * destroy it where they check what remains, since only one may exist at a time.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "BaseApplication.h"
#include "EngineChapterEnvironment.h"
#include "RuvoApp.h"
#include "assets/IGameComponentsHub.h"
#include "assets/IGameStatePools.h"
#include "assets/cl_PoolManager.h"
#include "common/cl_Config.h"
#include "gamecomponents/cl_GameComponents.h"
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "graphics/sceneloading/IIngameHud.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, not an error, so a check that some text is
// absent means something only beside one that finds text.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folders and replaces an existing file, which lets a test overwrite the
// configuration written by SetUp.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// An application directory without a render system, and a fresh home folder.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("ruvo_app_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        paths.home = (root / "home").string();
        paths.applicationDirectory = (root / "app").string();
        paths.preferredLanguage = std::string();
        // Only the home folder itself is made; the user data folder below it is left to the
        // application.
        fs::create_directories(root / "home");
        WriteFile(root / "app/plugins.cfg", "# no plug-ins\n");
        WriteFile(root / "app/resources.cfg", "");
        WriteFile(root / "app/gamedata/readme.txt", "game data");
        WriteFile(root / "app/config.xml",
                  "<config><language>en</language><gamedata>gamedata</gamedata><ruvpdata>ruvpdata</ruvpdata></config>");
    }
    void TearDown() override
    {
        // The trace is static and its callback captures locals of a test by reference, so it must
        // not survive into the next test.
        RuvoApp::s_LifecycleTrace = nullptr;
        fs::remove_all(root);
    }
    fs::path UserDir() const { return root / "home/Library/Application Support/Quenfold Demo"; }

    fs::path root;
    st_RuvoPaths paths;
};

TEST_F(AppFixture, SingletonsAreCreatedAndDestroyedInTheirOrders)
{
    std::vector<std::string> created, destroyed;
    // The first character tells the kind of event and the rest is the class name: "+cl_Config"
    // puts "cl_Config" into the created list, and any other first character files the name under
    // destroyed.
    RuvoApp::s_LifecycleTrace = [&](const std::string& event) {
        (event[0] == '+' ? created : destroyed).push_back(event.substr(1));
    };
    {
        RuvoApp app(paths);
        EXPECT_EQ(app.GetState(), RUVOSTATE_NONE);
        EXPECT_EQ(BaseApplication::getSingletonPtr(), &app);
    }
    const std::vector<std::string> creation = {
        "cl_RuvodataLoader", "cl_RuvoLog", "cl_Config", "cl_LuaScriptSystem", "cl_OgreGameTime",
        "cl_ValueSourceManager", "cl_ControllerManager", "cl_GameState", "cl_logIngame", "cl_TriggerManager",
        "cl_GameComponents", "cl_PoolManager", "cl_GUISystem", "cl_SceneManager", "cl_CharacterManager",
        "cl_ItemManager", "cl_Camera", "cl_StateChartSystem", "cl_Sound", "cl_SyncManager",
        "cl_MinigameManager", "cl_Localizer", "cl_EffectManager"};
    // Not the reverse of creation: cl_logIngame is created ninth but goes first. A new singleton
    // therefore needs its own place in each list.
    const std::vector<std::string> destruction = {
        "cl_logIngame", "cl_Localizer", "cl_SyncManager", "cl_MinigameManager", "cl_SceneManager",
        "cl_EffectManager", "cl_Camera", "cl_ItemManager", "cl_CharacterManager", "cl_GUISystem",
        "cl_GameComponents", "cl_PoolManager", "cl_TriggerManager", "cl_ValueSourceManager", "cl_Sound",
        "cl_OgreGameTime", "cl_StateChartSystem", "cl_LuaScriptSystem", "cl_GameState",
        "cl_ControllerManager", "cl_Config", "cl_RuvoLog", "cl_RuvodataLoader"};
    EXPECT_EQ(created, creation);
    EXPECT_EQ(destroyed, destruction);
    EXPECT_EQ(BaseApplication::getSingletonPtr(), nullptr);
    EXPECT_TRUE(fs::is_directory(UserDir()));
}

// The lower layers reach the engine's services through seams for the application's lifetime.
TEST_F(AppFixture, SeamsAreInstalledWhileTheApplicationLives)
{
    // Reads the four seams anew at each call, as plain addresses, so that one comparison covers
    // all of them.
    auto installed = [] {
        return std::vector<const void*>{cl_Seam<IChapterEnvironment>::Get(), cl_Seam<IGameStatePools>::Get(),
                                        cl_Seam<IGameComponentsHub>::Get(), cl_Seam<IIngameHud>::Get()};
    };
    EXPECT_EQ(installed(), std::vector<const void*>(4, nullptr));
    {
        RuvoApp app(paths);
        // The test has no other pointer to the environment to compare with, so it checks the type;
        // the other three must be the very objects the singletons hand out.
        EXPECT_NE(dynamic_cast<cl_EngineChapterEnvironment*>(cl_Seam<IChapterEnvironment>::Get()), nullptr);
        EXPECT_EQ(cl_Seam<IGameStatePools>::Get(), cl_PoolManager::GetSingleton());
        EXPECT_EQ(cl_Seam<IGameComponentsHub>::Get(), cl_GameComponents::GetSingleton());
        EXPECT_EQ(cl_Seam<IIngameHud>::Get(), cl_GUISystem::GetSingleton()->GetIngameMenu());
    }
    EXPECT_EQ(installed(), std::vector<const void*>(4, nullptr));
}

// The stored quality preference sets the scene manager's level at start.
TEST_F(AppFixture, TheQualityPreferenceSetsTheSceneLevel)
{
    struct st_Case {
        const char* preference;
        int level;
    };
    // An unknown word and a missing element both fall back to level 0, the same as "low".
    for (const st_Case& c : {st_Case{"<quality>high</quality>", 2}, st_Case{"<quality>mid</quality>", 1},
                             st_Case{"<quality>low</quality>", 0}, st_Case{"<quality>ultra</quality>", 0},
                             st_Case{"", 0}}) {
        SCOPED_TRACE(c.preference);
        WriteFile(root / "app/config.xml", std::string("<config><language>en</language><gamedata>gamedata</gamedata>"
                                                       "<ruvpdata>ruvpdata</ruvpdata>") +
                                               c.preference + "</config>");
        // A fresh home for each row, so that nothing the previous application left there can
        // decide the level.
        fs::remove_all(root / "home");
        fs::create_directories(root / "home");
        RuvoApp app(paths);
        EXPECT_EQ(c.level, cl_SceneManager::GetSingleton()->GetQualityThreshold());
    }
}

TEST_F(AppFixture, SecondApplicationObjectIsLoggedAndStops)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The statement must end its process, so it runs in a child. The first application has to be
    // still alive when the second is constructed.
    EXPECT_DEATH(
        {
            RuvoApp first(paths);
            RuvoApp second(paths);
        },
        "A second instance of the singleton BaseApplication was created; stopping");
}

TEST_F(AppFixture, GoFailsWithoutTheGLRenderSystemAndStoresNothing)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the set-up needs an X display";
    RuvoApp app(paths);
    EXPECT_FALSE(app.go());
    // Set-up stopped before the first frame: the preferences were not saved.
    EXPECT_FALSE(fs::exists(UserDir() / "config.xml"));
    EXPECT_TRUE(fs::exists(UserDir() / "yorv.log"));
    // The stage headings show how far set-up came: resources and configuration were reached, the
    // start of OGRE was not.
    std::string log = ReadFile(UserDir() / "yorv.log");
    EXPECT_NE(log.find("Setup Resources:"), std::string::npos);
    EXPECT_NE(log.find("Configure:"), std::string::npos);
    EXPECT_EQ(log.find("Init Ogre:"), std::string::npos);
}

TEST_F(AppFixture, PreferredLanguageOverridesTheStoredOne)
{
    {
        paths.preferredLanguage = std::string("de");
        RuvoApp app(paths);
        EXPECT_EQ(cl_Config::GetSingleton()->GetValue("language"), "de");
    }
    {
        // The home folder is the same as in the first run, so reading "en" also shows that the
        // override did not persist.
        paths.preferredLanguage = std::string();
        RuvoApp app(paths);
        EXPECT_EQ(cl_Config::GetSingleton()->GetValue("language"), "en");
    }
}

TEST_F(AppFixture, UserDataDirectoryThatCannotBeMadeIsReportedNotFatal)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the set-up needs an X display";
    // A regular file in place of a parent folder makes creating the directory fail whatever rights
    // the user has.
    WriteFile(root / "home/Library", "a file where a folder belongs");
    RuvoApp app(paths);
    EXPECT_FALSE(app.HasUserDataDirectory());
    EXPECT_FALSE(app.go());
}

TEST(VideoMode, FallsBackToTheDesktopThenTo800x600)
{
    const std::vector<std::string> offered = {"800 x 600", "1024 x 768", "1280 x 1024"};
    // The stored mode counts only when the flag is true and the mode is offered; otherwise the
    // desktop mode is tried, also only if offered.
    EXPECT_EQ(ChooseVideoMode(true, "1024 x 768", "1280 x 1024", offered), "1024 x 768");
    EXPECT_EQ(ChooseVideoMode(false, "1024 x 768", "1280 x 1024", offered), "1280 x 1024");
    EXPECT_EQ(ChooseVideoMode(true, "1600 x 1200", "1280 x 1024", offered), "1280 x 1024");
    EXPECT_EQ(ChooseVideoMode(true, "1600 x 1200", "1920 x 1080", offered), "800 x 600");
    // The last resort is returned even when the list is empty, so the result need not be an
    // offered mode.
    EXPECT_EQ(ChooseVideoMode(false, "", "", {}), "800 x 600");
}

TEST(FrameCap, ClampsAndSleepsTheRestOfTheBudget)
{
    // Text without a leading number, zero and negative values mean no cap. Other values are held
    // between 10 and 1000, and trailing text is ignored, so "60fps" gives 60.
    const std::pair<const char*, int> caps[] = {{"100", 100}, {"", 0},      {"abc", 0}, {"0", 0},
                                                {"-5", 0},    {"5", 10},    {"9", 10},  {"10", 10},
                                                {"999", 999}, {"1000", 1000}, {"5000", 1000}, {"60fps", 60}};
    for (auto& c : caps)
        EXPECT_EQ(RuvoApp::FrameCapFromPreference(c.first), c.second) << c.first;
    EXPECT_EQ(RuvoApp::FrameSleepMilliseconds(0, 0), 0);
    // A cap of 100 allows 10 ms per frame; 3 are used, so 7 remain. A frame that took 25 ms gives
    // 0, never a negative sleep.
    EXPECT_EQ(RuvoApp::FrameSleepMilliseconds(100, 3), 7);
    EXPECT_EQ(RuvoApp::FrameSleepMilliseconds(100, 10), 0);
    EXPECT_EQ(RuvoApp::FrameSleepMilliseconds(100, 25), 0);
    // The budget is cut to whole milliseconds: 1000 / 60 is 16.67 and gives 16.
    EXPECT_EQ(RuvoApp::FrameSleepMilliseconds(60, 0), 16);
    EXPECT_EQ(RuvoApp::FrameSleepMilliseconds(1000, 0), 1);
}

} // namespace
