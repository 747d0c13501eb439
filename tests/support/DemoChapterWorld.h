#pragma once
// The demo's game data with the engine pieces a chapter load reaches: preferences (in a user
// folder of its own), scripts, state charts, game state, pools, localizer and the game-data
// loader with the demo's chapters declared. No chapter is loaded yet.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <tinyxml.h>
#include "EngineChapterEnvironment.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "common/ScriptSystem.h"
#include "common/Seam.h"
#include "common/cl_Config.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"
#include "statechart/cl_StateChartSystem.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

class DemoChapterWorld {
public:
    static std::string DemoData() { return std::string(RUVO_SOURCE_DIR) + "/data/"; }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    explicit DemoChapterWorld(const std::string& language = "en", const std::string& extraConfig = "")
    {
        namespace fs = std::filesystem;
        static int counter = 0;
        cl_HeadlessOgre::Shared();
        TiXmlBase::SetCondenseWhiteSpace(false);
        m_UserDir = fs::temp_directory_path() /
                    ("ruvo_demo_world_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(m_UserDir);
        fs::create_directories(m_UserDir);
        std::ofstream(m_UserDir / "config.xml") << "<config><gamedata>gamedata</gamedata><ruvpdata>ruvpdata</ruvpdata>"
                                                   "<language>"
                                                << language << "</language>" << extraConfig << "</config>";
        config.reset(new cl_Config(UserDir(), UserDir(), DemoData()));
        config->Load("config.xml");
        scripts.reset(new cl_LuaScriptSystem());
        charts.reset(new cl_StateChartSystem());
        state.reset(new cl_GameState());
        pools.reset(new cl_PoolManager());
        loader.reset(new cl_RuvodataLoader());
        localizer.reset(new cl_Localizer());
        loader->Init();
        for (const std::string& file : {std::string("chapters.rvd"), "lang/" + language + "/language.rvd"})
            loader->ParseText(ReadFile(DemoData() + "gamedata/" + file), "GAMEDATA", file, false);
    }
    ~DemoChapterWorld()
    {
        loader->GameOver();
        localizer.reset();
        loader.reset();
        pools.reset();
        state.reset();
        charts.reset();
        scripts.reset();
        config.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_UserDir, ec);
    }
    DemoChapterWorld(const DemoChapterWorld&) = delete;
    DemoChapterWorld& operator=(const DemoChapterWorld&) = delete;

    // The user data folder with a trailing "/".
    std::string UserDir() const { return m_UserDir.string() + "/"; }

    // A new game from the chapter's own start state.
    bool StartGame(const std::string& chapter)
    {
        TiXmlDocument start;
        return start.LoadFile(DemoData() + "ruvpdata/" + chapter + "/gamestate.xml") &&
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
    std::filesystem::path m_UserDir;
};
