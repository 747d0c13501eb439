// Scripts start a chapter through the "game" command "StartChapter": the game components latch
// it and carry it out on a later tick of their clock group, once the player may interact; a
// chapter that cannot be started is logged and the game goes on.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "RuvoApp.h"
#include "common/Command.h"
#include "common/Interfaces/ILogListener.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace fs = std::filesystem;

namespace {

class TestApp : public RuvoApp {
public:
    using RuvoApp::RuvoApp;
    using RuvoApp::gameLoop;
};

class ErrorLog : public ILogListener {
public:
    ErrorLog() { cl_Logger::GetSingleton()->AddLogListener(this); }
    ~ErrorLog() override
    {
        if (cl_Logger* logger = cl_Logger::GetSingleton())
            logger->RemoveLogListener(this);
    }
    bool Log(const std::string& message, en_LogTypeFlag type) override
    {
        if (type & LOGTYPE_ERROR)
            messages.push_back(message);
        return true;
    }
    bool Has(const std::string& text) const
    {
        for (const std::string& m : messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> messages;
};

class ChapterStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = fs::temp_directory_path() / ("ruvo_chapterstart_" + std::to_string(getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "app");
        std::ofstream(m_Root / "app/config.xml") << "<config/>";
        st_RuvoPaths paths;
        paths.home = (m_Root / "home").string();
        paths.applicationDirectory = (m_Root / "app").string();
        paths.preferredLanguage = std::string();
        m_App.reset(new TestApp(paths));
        m_App->GoToState(RUVOSTATE_MAINMENU);
    }
    void TearDown() override
    {
        m_App.reset();
        fs::remove_all(m_Root);
    }
    void Run(const std::string& lua) { ASSERT_TRUE(cl_ScriptSystem::GetSingleton()->ExecuteString(lua)) << lua; }
    cl_GameComponents* Hub() { return cl_GameComponents::GetSingleton(); }

    fs::path m_Root;
    std::unique_ptr<TestApp> m_App;
};

} // namespace

TEST_F(ChapterStartTest, LatchedAndCarriedOutOnceThePlayerMayInteract)
{
    ErrorLog errors;
    Run("sendcmd('game', 'StartChapter', 'chapter7')");
    EXPECT_EQ(Hub()->GetPendingChapter(), "chapter7");
    // A later request replaces the first.
    Run("sendcmd('game', 'StartChapter', 'chapter8')");
    EXPECT_EQ(Hub()->GetPendingChapter(), "chapter8");
    EXPECT_TRUE(errors.messages.empty());

    // While a script blocks the player the request waits.
    cl_SceneManager::GetSingleton()->SetScriptBlock(true);
    EXPECT_TRUE(m_App->gameLoop(0.02f));
    EXPECT_TRUE(m_App->gameLoop(0.02f));
    EXPECT_EQ(Hub()->GetPendingChapter(), "chapter8");
    EXPECT_TRUE(errors.messages.empty());

    // Then it runs; no data declares the chapter: that is logged and the game goes on, since
    // quitting would end it without saving.
    cl_SceneManager::GetSingleton()->SetScriptBlock(false);
    EXPECT_TRUE(m_App->gameLoop(0.02f)) << "a chapter that cannot start does not end the program";
    EXPECT_TRUE(m_App->gameLoop(0.02f));
    EXPECT_EQ(Hub()->GetPendingChapter(), "");
    EXPECT_TRUE(errors.Has("chapter 'chapter8' not found... staying in the current chapter."))
        << ::testing::PrintToString(errors.messages);
}

TEST_F(ChapterStartTest, WithoutAChapterNothingIsLatched)
{
    ErrorLog errors;
    Run("sendcmd('game', 'StartChapter')");
    EXPECT_EQ(Hub()->GetPendingChapter(), "");
    EXPECT_FALSE(errors.messages.empty()) << "the missing argument is reported";
    EXPECT_TRUE(m_App->gameLoop(0.02f));
    EXPECT_TRUE(m_App->gameLoop(0.02f));
}
