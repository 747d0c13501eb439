#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "EngineChapterEnvironment.h"
#include "GamedataTestSupport.h"
#include "support/SeqActionKindsGuard.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SpokentextAsset.h"
#include "common/ScriptSystem.h"
#include "common/Seam.h"
#include "common/cl_Config.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

namespace fs = std::filesystem;

const std::string kDemoData = std::string(RUVO_SOURCE_DIR) + "/data/";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo's chapters switched back and forth by the game-data loader, with the engine pieces a
// chapter load reaches: preferences, scripts, state charts, game state, pools and localizer.
class DemoChapterSwitch {
public:
    explicit DemoChapterSwitch(const std::string& language)
    {
        cl_HeadlessOgre::Shared();
        TiXmlBase::SetCondenseWhiteSpace(false);
        m_UserDir = fs::temp_directory_path() / ("ruvo_demo_switch_" + std::to_string(::getpid()));
        fs::remove_all(m_UserDir);
        fs::create_directories(m_UserDir);
        std::ofstream(m_UserDir / "config.xml") << "<config><gamedata>gamedata</gamedata><ruvpdata>ruvpdata</ruvpdata>"
                                                   "<language>"
                                                << language << "</language></config>";
        config.reset(new cl_Config(m_UserDir.string() + "/", m_UserDir.string() + "/", kDemoData));
        config->Load("config.xml");
        scripts.reset(new cl_LuaScriptSystem());
        charts.reset(new cl_StateChartSystem());
        state.reset(new cl_GameState());
        pools.reset(new cl_PoolManager());
        loader.reset(new cl_RuvodataLoader());
        localizer.reset(new cl_Localizer());
        loader->Init();
        for (const std::string& file : {std::string("chapters.rvd"), "lang/" + language + "/language.rvd"})
            loader->ParseText(ReadFile(kDemoData + "gamedata/" + file), "GAMEDATA", file, false);
    }
    ~DemoChapterSwitch()
    {
        loader->GameOver();
        localizer.reset();
        loader.reset();
        pools.reset();
        state.reset();
        charts.reset();
        scripts.reset();
        config.reset();
        fs::remove_all(m_UserDir);
    }

    // A new game from the chapter's own start state.
    bool StartGame(const std::string& chapter)
    {
        TiXmlDocument start;
        return start.LoadFile(kDemoData + "ruvpdata/" + chapter + "/gamestate.xml") &&
               state->LoadGameState(start.RootElement());
    }

    cl_CapturingLogger log;
    std::unique_ptr<cl_Config> config;
    std::unique_ptr<cl_LuaScriptSystem> scripts;
    std::unique_ptr<cl_StateChartSystem> charts;
    std::unique_ptr<cl_GameState> state;
    std::unique_ptr<cl_PoolManager> pools;
    std::unique_ptr<cl_RuvodataLoader> loader;
    std::unique_ptr<cl_Localizer> localizer;
    // What the application installs: the loader reaches the game state and pools through it.
    cl_EngineChapterEnvironment environment;
    cl_SeamGuard<IChapterEnvironment> environmentSeam{&environment};

private:
    fs::path m_UserDir;
};

} // namespace

TEST(DemoChapterSwitch, ChapterOneThenTwoThenOneAgainInBothLanguages)
{
    SeqActionKindsGuard actionKinds;  // the opening sequence uses them
    const struct {
        const char* language;
        const char* welcome1;
        const char* welcome2;
        const char* subtitle2;
    } languages[] = {
        {"en", "Welcome to Quenfold!", "Welcome to the cellar!", "Down in the cellar"},
        {"de", "Willkommen in Quenfold!", "Willkommen im Keller!", "Unten im Keller"},
    };
    // Chapter, an asset only it has, the other chapter's asset, a spoken text and its leaf id.
    const struct {
        const char* chapter;
        const char* own;
        const char* other;
        const char* spokenText;
        const char* leafId;
    } steps[] = {
        {"chapter1", "startroom", "cellar", "spokentexts_hero_hello", "hero_hello"},
        {"chapter2", "cellar", "startroom", "spokentexts_hero_cellar", "hero_cellar"},
        {"chapter1", "startroom", "cellar", "spokentexts_hero_door", "hero_door"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        DemoChapterSwitch demo(language.language);
        ASSERT_TRUE(demo.loader->IsChapterDeclared("chapter2"));
        EXPECT_EQ(demo.localizer->ResolveToken(demo.loader->GetChapterData("chapter2").m_Subtitle), language.subtitle2);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.chapter);
            ASSERT_TRUE(demo.loader->EnsureChapter(step.chapter));
            EXPECT_EQ(demo.loader->GetCurrentChapter(), step.chapter);
            EXPECT_NE(demo.pools->GetAsset(step.own), nullptr);
            EXPECT_EQ(demo.pools->GetAsset(step.other), nullptr);
            auto* spoken = dynamic_cast<cl_SpokentextAsset*>(demo.pools->GetAsset(step.spokenText));
            ASSERT_NE(spoken, nullptr);
            EXPECT_EQ(spoken->GetLeafId(), step.leafId);
            EXPECT_EQ(demo.localizer->Localize(std::string("$") + step.chapter + "_welcome$"),
                      std::string(step.chapter) == "chapter1" ? language.welcome1 : language.welcome2);
            ASSERT_TRUE(demo.StartGame(step.chapter));
            EXPECT_EQ(demo.state->GetCurrentCharacterId(), "characters_hero");
        }
        // Without a render window the loading screen never starts, and says so; nothing else
        // may complain.
        for (const auto& line : demo.log.lines) {
            if (line.first.find("Not prepared to load additional data") == std::string::npos) {
                EXPECT_NE(line.second, LOGTYPE_ERROR) << line.first;
            }
        }
    }
}
