// A save game killed half-way must leave the save it replaces loadable. This program runs
// itself again under strace, which sends SIGKILL at the copy's first write to the save. The
// sanitizers write to pipes of their own now and then, so a rehearsal on a copy of the folder
// counts the writes that come before the save's first.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include "SaveGameWorld.h"
#include "common/cl_Config.h"

using save_test::SaveGameWorld;
namespace fs = std::filesystem;

namespace {

const char* kWriterVariable = "RUVO_KILLED_SAVE_USERDIR";

// In the copy run under strace, before the test framework prints anything: overwrite slot 0 of
// the user folder named in the environment, then stop. Nothing here writes before the save.
struct st_KilledWriter {
    st_KilledWriter()
    {
        const char* user = std::getenv(kWriterVariable);
        if (!user)
            return;
        int status = 3;
        {
            cl_Config config(user, user, user);
            cl_SaveGameManager saves;
            saves.Init();
            if (saves.GetEntries().size() == 1 && saves.SaveGame("after", 0))
                status = 0;
        }
        std::_Exit(status);
    }
} s_KilledWriter;

bool StraceWorks()
{
    return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

const char* kWrites = "write,writev,pwrite64,pwritev";

// This program as the writer of the user folder, under strace with the given options.
int RunWriter(const std::string& userDir, const std::string& straceOptions)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(kWriterVariable) + "='" + userDir + "' strace " + straceOptions + " '" +
                                self + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

// The number of the first write to a temporary file of slot 0 among all writes; 0 for none.
int FirstSaveWrite(const std::string& trace)
{
    std::istringstream lines(DemoChapterWorld::ReadFile(trace));
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n)
        if (line.find("savegame0.rsg.") != std::string::npos)
            return n;
    return 0;
}

} // namespace

TEST(KillSafety, ASaveKilledAtItsFirstWriteLeavesThePreviousSaveLoadable)
{
    if (!StraceWorks())
        GTEST_SKIP() << "strace cannot trace here (not installed, or ptrace is not allowed)";
    SaveGameWorld w;
    ASSERT_TRUE(w.Saves().StartChapter("chapter1", 0));
    w.Run("_globals.mood = 'calm'");
    ASSERT_TRUE(w.Saves().SaveGame("before", -1));
    const std::string before = DemoChapterWorld::ReadFile(w.Folder() + "savegame0.rsg");

    // The rehearsal, on a copy.
    const std::string rehearsal = w.demo.UserDir() + "rehearsal/";
    fs::create_directories(rehearsal);
    fs::copy(w.Folder(), rehearsal + "savegames", fs::copy_options::recursive);
    ASSERT_EQ(0, RunWriter(rehearsal, "-y -o '" + rehearsal + "trace' -e trace=" + kWrites));
    const int n = FirstSaveWrite(rehearsal + "trace");
    ASSERT_GT(n, 0) << "the rehearsal wrote no save";

    const int status = RunWriter(w.demo.UserDir(), "-o /dev/null -e trace=" + std::string(kWrites) + " -e inject=" +
                                                       kWrites + ":signal=KILL:when=" + std::to_string(n));
    const bool killed = (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                        (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
    ASSERT_TRUE(killed) << "the copy was not killed while saving (status " << status << ")";
    bool halfWritten = false;
    for (const auto& file : fs::directory_iterator(w.Folder()))
        halfWritten |= file.path().filename().string().rfind("savegame0.rsg.", 0) == 0;
    EXPECT_TRUE(halfWritten) << "the kill came before the save began writing";

    EXPECT_EQ(before, DemoChapterWorld::ReadFile(w.Folder() + "savegame0.rsg"));
    w.Saves().Init();
    ASSERT_EQ(1u, w.Saves().GetEntries().size()) << "the half-written file is not listed";
    EXPECT_EQ("before", w.Saves().GetEntries()[0].name);
    w.Run("_globals.mood = 'angry'");
    ASSERT_TRUE(w.Saves().LoadSaveGame(0));
    EXPECT_EQ("calm", w.Lua("_globals.mood"));
}
