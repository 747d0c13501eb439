/*
 * Tests that saving a user's file either replaces it completely or leaves the old one as it was.
 * Writing is made to fail by a process-wide file size limit and by a missing folder, and the tests
 * then look at the content, the folder listing and the log. Damaged files must be moved aside
 * without overwriting earlier ones. The last test saves OGRE's render settings with one Root and
 * restores them with a second.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include "support/CapturingLogger.h"
#include "common/UserFile.h"
#include "common/cl_Config.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a content
// mismatch.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Every write past the byte limit fails the way a full disk does, half-way through a file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with the error "File too large", which the code under test can handle.
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Old;
        // The soft limit alone is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Limit and handler apply to the whole process, so they are put back at the end of the scope,
    // before the tests read files and go on.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldHandler);
    }

private:
    rlimit m_Old{};
    void (*m_OldHandler)(int) = nullptr;
};

class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together give each test its own folder, also when several test
        // processes run at once.
        dir = fs::temp_directory_path() / ("ruvo_userfile_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run with the same process id may have been stopped before its clean-up, and
        // its files would upset the listings.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(UserFileTest, WritesThroughATemporaryFileAndKeepsPermissions)
{
    const fs::path file = dir / "config.xml";
    ASSERT_TRUE(WriteUserFile(file.string(), "first"));
    EXPECT_EQ(ReadFile(file), "first");
    // This is mode 0640. The second save replaces the file through a temporary one, so the mode
    // has to be carried over to the new file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteUserFile(file.string(), "second, longer"));
    EXPECT_EQ(ReadFile(file), "second, longer");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"config.xml"});
}

TEST_F(UserFileTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole)
{
    cl_CapturingLogger log;
    const fs::path file = dir / "config.xml";
    const std::string old = "<config><music>80</music></config>";
    ASSERT_TRUE(WriteUserFile(file.string(), old));
    // At 64 KiB the text is sixteen times the limit of 4096 bytes, so writing starts well and
    // fails on the way.
    const std::string large(64 * 1024, 'x');
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteUserFile(file.string(), large));
        // Different content for the same path: the second failure must still add no second log
        // line.
        EXPECT_FALSE(WriteUserFile(file.string(), large + "y"));
    }
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"config.xml"});  // no temporary file left behind
    // Reported once, not at every attempt.
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "'" + file.string() + "' cannot be saved (writing: File too large)"), 1);

    // The preferences go the same way: the player's file stays as it was.
    const std::string user = dir.string() + "/";
    {
        cl_Config config(user, user, user);
        ASSERT_TRUE(config.Load("config.xml"));
        // The oversized value makes the saved document pass the limit as well. Loading and setting
        // come before the limit, so saving is the step that fails.
        config.SetValue("music", large);
        FileSizeLimit limit(4096);
        EXPECT_FALSE(config.Save());
    }
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"config.xml"});
}

TEST_F(UserFileTest, AFolderThatCannotBeWrittenIsReported)
{
    cl_CapturingLogger log;
    // The parent folder does not exist, so the temporary file cannot be created. The save must
    // report that and not create the folder itself.
    const fs::path file = dir / "missing" / "config.xml";
    EXPECT_FALSE(WriteUserFile(file.string(), "text"));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "cannot be saved (creating a temporary file"), 1);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(UserFileTest, DamagedFilesAreMovedAsideUnderFreeNames)
{
    cl_CapturingLogger log;
    const fs::path file = dir / "config.xml";
    for (const char* text : {"one", "two", "three"}) {
        // The stream is a temporary object, closed at the end of this statement, so the text is on
        // its way to disk before the file is moved.
        std::ofstream(file) << text;
        KeepDamagedUserFile(file.string(), "test");
    }
    // The first copy gets the plain suffix and numbering starts at 2. Each later copy takes the
    // next free name, so "one" is still there after three rounds.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"config.xml.damaged", "config.xml.damaged-2",
                                                       "config.xml.damaged-3"}));
    EXPECT_EQ(ReadFile(dir / "config.xml.damaged"), "one");
    EXPECT_EQ(ReadFile(dir / "config.xml.damaged-3"), "three");
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "cannot be read (test); it is kept as"), 3);

    // The third round moved the file away, so there is nothing left to keep. The result is then an
    // empty name, with a different log message.
    EXPECT_EQ(KeepDamagedUserFile(file.string(), "gone"), "");
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "cannot be read (gone) nor moved aside"), 1);
}

// OGRE must read back what we write for it. Needs an X display for the GL render system.
TEST_F(UserFileTest, OgreReadsTheSavedRenderSettingsBack)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const std::string settings = (dir / "ogre.cfg").string();
    std::string chosen;
    {
        // Only one Root may exist at a time, so this one is confined to a block and gone before
        // the second is created.
        Ogre::Root root("", settings, (dir / "ogre.log").string());
        root.loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
        ASSERT_FALSE(root.getAvailableRenderers().empty());
        Ogre::RenderSystem* gl = root.getAvailableRenderers().front();
        root.setRenderSystem(gl);
        const Ogre::ConfigOption& modes = gl->getConfigOptions().at("Video Mode");
        ASSERT_FALSE(modes.possibleValues.empty());
        // The mode comes from the render system's own list, so it is a value that can be set here
        // and accepted again on restoring.
        chosen = modes.possibleValues.back();
        gl->setConfigOption("Video Mode", chosen);
        gl->setConfigOption("Full Screen", "No");
        ASSERT_TRUE(SaveOgreSettings(root, settings));
    }
    Ogre::Root root("", settings, (dir / "ogre2.log").string());
    root.loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
    // restoreConfig reads the settings file given to the constructor and looks up the render
    // system by name, so the plugin has to be loaded first.
    ASSERT_TRUE(root.restoreConfig());
    ASSERT_NE(root.getRenderSystem(), nullptr);
    EXPECT_EQ(root.getRenderSystem()->getConfigOptions().at("Video Mode").currentValue, chosen);
    EXPECT_EQ(root.getRenderSystem()->getConfigOptions().at("Full Screen").currentValue, "No");
}

}  // namespace
