/*
 * Drives cl_SaveGameManager in a small game world and checks its list of saves, the files on disk,
 * the log and the running game after saving, loading and starting chapters; the autosave timing
 * and path comparison are tested as plain functions. The world's clock is moved by hand, so the
 * order of saves by time is fixed. Quick saves and autosaves are written in the background: call
 * FinishWrites before looking at or damaging their files. Init reads the folder anew, which a test
 * needs after changing files itself.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include "SaveGameWorld.h"
#include "common/CommonIncludes.h"
#include "gamecomponents/saves/AutoSaveRule.h"

using save_test::SaveGameWorld;
namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // following Init reads the folder.
    std::ofstream(path, std::ios::binary) << text;
}

// Gives the list in its own order as "name(file) " per entry, with a blank after the last one too,
// so one comparison covers order, names and files.
std::string Names(cl_SaveGameManager& saves)
{
    std::string names;
    for (const auto& entry : saves.GetEntries())
        names += entry.name + "(" + fs::path(entry.filename).filename().string() + ") ";
    return names;
}

} // namespace

TEST(SaveGames, SlotsAreNumberedFromTheFirstGapAndListedNewestFirst)
{
    SaveGameWorld w;
    cl_SaveGameManager& saves = w.Saves();
    EXPECT_FALSE(saves.CanLoad());
    EXPECT_FALSE(saves.CanAutoLoad());
    EXPECT_FALSE(saves.CanQuickLoad());

    ASSERT_TRUE(saves.SaveGame("first", -1));
    w.clock.stamp += 10;
    ASSERT_TRUE(saves.SaveGame("second", -1));
    w.clock.stamp += 10;
    ASSERT_TRUE(saves.SaveGame("third", -1));
    EXPECT_EQ("third(savegame2.rsg) second(savegame1.rsg) first(savegame0.rsg) ", Names(saves));

    // With 0 and 2 on disk the next new slot is 1.
    fs::remove(w.Folder() + "savegame1.rsg");
    // The file was removed without the manager's knowledge, so the folder is read again before the
    // gap at 1 can be filled.
    saves.Init();
    w.clock.stamp += 10;
    ASSERT_TRUE(saves.SaveGame("fourth", -1));
    EXPECT_EQ("fourth(savegame1.rsg) third(savegame2.rsg) first(savegame0.rsg) ", Names(saves));

    // Saving over a slot keeps its file and takes the new name and time.
    w.clock.stamp += 10;
    w.clock.SetPlayedTime(77.9f);
    // The 2 is a position in the list, not a file number: the third entry is "first", which lives
    // in savegame0.rsg.
    ASSERT_TRUE(saves.SaveGame("over", 2));
    EXPECT_EQ("over(savegame0.rsg) fourth(savegame1.rsg) third(savegame2.rsg) ", Names(saves));
    // The time is kept in whole seconds with the fraction cut off, so 77.9 gives 77 and not 78.
    EXPECT_EQ(77, saves.GetEntry(0)->played);

    // The quick save is never listed; the autosave is, once, sorted by its time.
    ASSERT_TRUE(w.demo.loader->EnsureChapter("chapter1"));
    ASSERT_TRUE(saves.QuickSave());
    // Counted from the first save, "third" was made at 20, "fourth" at 30 and "over" at 40. Going
    // back 15 puts the autosave at 25, between "fourth" and "third".
    w.clock.stamp -= 15;
    ASSERT_TRUE(saves.AutoSave());
    ASSERT_TRUE(saves.AutoSave());
    EXPECT_FALSE(saves.CanAutoLoad()) << "listed once it is on disk";
    saves.FinishWrites();
    EXPECT_EQ("over(savegame0.rsg) fourth(savegame1.rsg) Autosave(_autosave.rsg) third(savegame2.rsg) ", Names(saves));
    // The list built while saving and the one read back from the files must agree.
    saves.Init();
    EXPECT_EQ("over(savegame0.rsg) fourth(savegame1.rsg) Autosave(_autosave.rsg) third(savegame2.rsg) ", Names(saves));
    EXPECT_TRUE(saves.CanQuickLoad());
    EXPECT_TRUE(saves.CanAutoLoad());

    // Indices outside the list are refused, not used.
    EXPECT_EQ(nullptr, saves.GetEntry(-1));
    // Four entries make 3 the last valid index, so 4 is the first one past the end.
    EXPECT_EQ(nullptr, saves.GetEntry(4));
    EXPECT_FALSE(saves.SaveGame("nowhere", 4));
    EXPECT_FALSE(saves.LoadSaveGame(4));
    EXPECT_EQ(4u, saves.GetEntries().size());
}

TEST(SaveGames, HeadersReadBackAsWritten)
{
    SaveGameWorld w;
    cl_SaveGameManager& saves = w.Saves();
    ASSERT_TRUE(saves.StartChapter("chapter1", 2));
    w.demo.state->SetCurrentSection("part2");
    // The name holds all five characters that XML escapes, so a layer of escaping left over or
    // undone once too often would show in the entry.
    const std::string name = "Tom & Jerry's \"<best>\" save";
    ASSERT_TRUE(saves.SaveGame(name, -1));
    const std::string text = DemoChapterWorld::ReadFile(w.Folder() + "savegame0.rsg");
    EXPECT_EQ(0u, text.find("<savegame version=\"1.03\">")) << "no declaration, the version on the root";
    // The first pass turns & into &amp; and the second escapes that ampersand again, giving
    // &amp;amp;. Reading must undo both layers.
    EXPECT_NE(std::string::npos, text.find("Tom &amp;amp; Jerry&amp;apos;s")) << "the name is escaped twice";

    saves.Init();
    ASSERT_EQ(1u, saves.GetEntries().size());
    const auto& entry = saves.GetEntries()[0];
    EXPECT_EQ(name, entry.name);
    EXPECT_EQ("chapter1", entry.chapter);
    EXPECT_EQ("part2", entry.section);
    EXPECT_EQ(2, entry.difficulty);
    EXPECT_EQ(1700000000, entry.datetime.m_TimeStamp);

    // Missing elements: the date is now, the played time 0, the rest empty.
    WriteText(w.Folder() + "old/bare.rsg", "<savegame><name>bare</name></savegame>");
    // A time different from that of the first save shows that the missing date is taken from the
    // clock, and it puts the bare entry at the front of the list.
    w.clock.stamp = 1800000000;
    saves.Init();
    ASSERT_EQ(2u, saves.GetEntries().size()) << "files in subfolders count";
    const auto& bare = saves.GetEntries()[0];
    EXPECT_EQ("bare", bare.name);
    EXPECT_EQ(1800000000, bare.datetime.m_TimeStamp);
    EXPECT_EQ(0, bare.played);
    EXPECT_EQ(0, bare.difficulty);
    EXPECT_EQ("", bare.chapter);
}

TEST(SaveGames, FilesThatAreNoSavesAreLeftOutWithALogLine)
{
    const struct {
        const char* what;
        const char* content;
    } files[] = {
        {"garbage", "\x01\x02not xml at all <<<"},
        {"empty", ""},
        {"another root", "<config><name>x</name></config>"},
        {"cut short", "<savegame version=\"1.03\"><name>half"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        // A new world for each file keeps the log counts and the folder apart from the other
        // cases.
        SaveGameWorld w;
        WriteText(w.Folder() + "savegame0.rsg", file.content);
        WriteText(w.Folder() + "savegame1.rsg", "<savegame><name>good</name><datetime>5</datetime></savegame>");
        w.Saves().Init();
        EXPECT_EQ("good(savegame1.rsg) ", Names(w.Saves()));
        // The two messages are added up because the reason depends on the content; together they
        // must appear exactly once.
        EXPECT_EQ(1, w.demo.log.Count(LOGTYPE_ERROR, "savegame0.rsg' cannot be read; it is not listed") +
                         w.demo.log.Count(LOGTYPE_ERROR, "savegame0.rsg' is not a save game"));
        // The unreadable file is kept, and a new slot does not overwrite it.
        ASSERT_TRUE(w.Saves().SaveGame("new", -1));
        // Going by the list alone, 0 would look free, as only savegame1.rsg is listed. The choice
        // of a slot must therefore respect files that could not be read.
        EXPECT_EQ(file.content, DemoChapterWorld::ReadFile(w.Folder() + "savegame0.rsg"));
    }
}

TEST(SaveGames, QuickLoadUndoesWhatHappenedSinceTheQuickSave)
{
    SaveGameWorld w;
    cl_SaveGameManager& saves = w.Saves();
    ASSERT_TRUE(saves.StartChapter("chapter1", 1));
    w.Run("_globals.mood = 'calm'");
    w.clock.SetPlayedTime(120.5f);
    ASSERT_TRUE(saves.QuickSave());

    w.Run("_globals.mood = 'angry'");
    w.clock.SetPlayedTime(300.0f);
    // Earlier calls are dropped so that the comparison below sees those of the load alone.
    w.application.calls.clear();
    // There is no FinishWrites after the quick save, so loading has to work even when its write
    // was still under way.
    ASSERT_TRUE(saves.QuickLoad());
    EXPECT_EQ("calm", w.Lua("_globals.mood"));
    EXPECT_EQ(1, w.demo.scripts->GetDifficulty());
    EXPECT_EQ(120, w.Played());
    EXPECT_EQ("2;3;", w.application.calls) << "loading state, then the game";
    EXPECT_EQ(saves.GetQuicksaveEntry().filename, saves.GetLastSaveEntry().filename);
    EXPECT_EQ(0, w.demo.log.Count(LOGTYPE_ERROR, ""));
}

TEST(SaveGames, AFailedLoadLeavesTheGameAsItWas)
{
    const struct {
        const char* what;
        std::function<void(SaveGameWorld&)> damage;
    } cases[] = {
        {"file gone", [](SaveGameWorld& w) { fs::remove(w.Folder() + "_system.rsg"); }},
        {"file damaged", [](SaveGameWorld& w) { WriteText(w.Folder() + "_system.rsg", "<savegame><name>"); }},
        {"no game state",
         [](SaveGameWorld& w) { WriteText(w.Folder() + "_system.rsg", "<savegame><chapter>chapter1</chapter></savegame>"); }},
        {"unknown chapter", [](SaveGameWorld& w) {
             WriteText(w.Folder() + "_system.rsg",
                       "<savegame><chapter>chapter9</chapter><played>5</played><gamestate/></savegame>");
             // Init takes the header from the changed file, so the quick save's entry names
             // chapter9 as well.
             w.Saves().Init();
         }},
    };
    // The quick save holds "calm" at its own time, while the game has moved on to "angry" at 300
    // seconds. Any part of the load applied before the failure would show in one of the checks
    // below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveGameWorld w;
        ASSERT_TRUE(w.Saves().StartChapter("chapter1", 0));
        w.Run("_globals.mood = 'calm'");
        ASSERT_TRUE(w.Saves().QuickSave());
        // The background write must be over before the file is damaged, or it could put a good
        // file back in its place.
        w.Saves().FinishWrites();
        w.Run("_globals.mood = 'angry'");
        w.clock.SetPlayedTime(300.0f);
        c.damage(w);
        w.application.calls.clear();
        EXPECT_FALSE(w.Saves().QuickLoad());
        EXPECT_EQ("angry", w.Lua("_globals.mood"));
        EXPECT_EQ(300, w.Played());
        // Not even the loading state may be entered when the load is refused.
        EXPECT_EQ("", w.application.calls);
        EXPECT_EQ("chapter1", w.demo.loader->GetCurrentChapter());
        EXPECT_GE(w.demo.log.Count(LOGTYPE_ERROR, "_system.rsg"), 1);
    }
}

// The demo's manager whose slot writes fail on demand, as on a full disk.
class FailingSaves : public cl_SaveGameManager {
public:
    bool SaveEntryXmlDocument(const st_SaveGameEntry& entry, TiXmlDocument& document) override
    {
        // With fail set, the base class is not called at all, so nothing reaches the disk and the
        // caller just sees false.
        return !fail && cl_SaveGameManager::SaveEntryXmlDocument(entry, document);
    }
    bool fail = false;
};

TEST(SaveGames, AFailedSaveIsReportedAndNotListed)
{
    SaveGameWorld w;
    ASSERT_TRUE(w.Saves().StartChapter("chapter1", 0));
    // A second manager works on the same folder and the same running game; the chapter was started
    // through the world's own one.
    FailingSaves saves;
    saves.Init();
    ASSERT_TRUE(saves.SaveGame("kept", -1));
    ASSERT_TRUE(saves.QuickSave());
    saves.FinishWrites();
    const std::string keptQuick = DemoChapterWorld::ReadFile(w.Folder() + "_system.rsg");
    // This is a copy, so it still holds the old values when the entry is compared after the failed
    // saves.
    const auto last = saves.GetLastSaveEntry();

    saves.fail = true;
    w.clock.stamp += 100;
    EXPECT_FALSE(saves.SaveGame("lost", -1));
    EXPECT_FALSE(saves.SaveGame("over", 0));
    // Neither a new entry nor the new name "over" may appear, so the list must not be changed
    // ahead of a successful write.
    EXPECT_EQ("kept(savegame0.rsg) ", Names(saves));
    EXPECT_EQ(2, w.demo.log.Count(LOGTYPE_ERROR, "could not be saved"));

    // The background writes fail for real: folders stand where their files go. The old
    // quick save is moved aside for that, and kept to compare.
    fs::rename(w.Folder() + "_system.rsg", w.demo.UserDir() + "quick.kept");
    // The folder inside makes each of these non-empty, so a rename cannot replace it with a file.
    fs::create_directories(w.Folder() + "_system.rsg/x");
    fs::create_directories(w.Folder() + "_autosave.rsg/x");
    // Both return true although the writes will fail: the result only says that the save was
    // handed over. The failure becomes known with FinishWrites.
    EXPECT_TRUE(saves.QuickSave());
    EXPECT_TRUE(saves.AutoSave());
    saves.FinishWrites();
    EXPECT_EQ("kept(savegame0.rsg) ", Names(saves));
    EXPECT_FALSE(saves.CanAutoLoad());
    // The clock is 100 further on by now, so an entry updated by the failed quick save would carry
    // another time.
    EXPECT_EQ(last.datetime.m_TimeStamp, saves.GetQuicksaveEntry().datetime.m_TimeStamp);
    EXPECT_EQ(last.filename, saves.GetLastSaveEntry().filename);
    EXPECT_EQ(last.datetime.m_TimeStamp, saves.GetLastSaveEntry().datetime.m_TimeStamp);
    // Two slot saves failed before and two background writes now, which makes four.
    EXPECT_EQ(4, w.demo.log.Count(LOGTYPE_ERROR, "could not be saved"));
    EXPECT_EQ(1, w.demo.log.Count(LOGTYPE_ERROR, "_autosave.rsg' cannot be saved (renaming"));
    EXPECT_EQ(keptQuick, DemoChapterWorld::ReadFile(w.demo.UserDir() + "quick.kept"));
}

TEST(SaveGames, ChaptersStartAndRefuse)
{
    SaveGameWorld w;
    cl_SaveGameManager& saves = w.Saves();
    w.clock.SetPlayedTime(50.0f);
    saves.NewGame("", 2);
    EXPECT_EQ("chapter1", w.demo.loader->GetCurrentChapter());
    EXPECT_EQ(0, w.demo.scripts->GetDifficulty()) << "a new game from the start is at difficulty 0";
    EXPECT_EQ(0, w.Played());
    EXPECT_EQ("chapter1", saves.GetLastSaveEntry().chapter);

    w.Run("_globals.mood = 'calm'");
    EXPECT_FALSE(saves.StartChapter("chapter9", 0));
    EXPECT_EQ("chapter1", w.demo.loader->GetCurrentChapter());
    EXPECT_EQ("calm", w.Lua("_globals.mood")) << "a refused chapter leaves the game running";

    // A declared chapter without its initial game state.
    w.demo.loader->ParseText("<ruvodata><chapterdata id=\"chapter3\"><ruvpdata>nowhere</ruvpdata>"
                             "<startscene>x</startscene></chapterdata></ruvodata>",
                             "GAMEDATA", "extra.rvd", false);
    // This makes sure that the refusal below comes from the missing game state and not from an
    // unknown chapter id.
    ASSERT_TRUE(w.demo.loader->IsChapterDeclared("chapter3"));
    EXPECT_FALSE(saves.StartChapter("chapter3", 0));
    EXPECT_EQ(1, w.demo.log.Count(LOGTYPE_ERROR, "Chapter 'chapter3' has no initial game state"));
    EXPECT_EQ("chapter1", w.demo.loader->GetCurrentChapter());
    EXPECT_EQ("calm", w.Lua("_globals.mood"));

    saves.NewGame("chapter2", 1);
    EXPECT_EQ("chapter2", w.demo.loader->GetCurrentChapter());
    // With a chapter named, the difficulty passed in is used, unlike the start from the beginning
    // above, which turned 2 into 0.
    EXPECT_EQ(1, w.demo.scripts->GetDifficulty());
}

TEST(SaveGames, ChaptersOfferedToTheNewGameMenu)
{
    // Writes the offer as "id=title " per chapter, with "(off)" after a title that is shown but
    // not enabled.
    auto offered = [](SaveGameWorld& w) {
        std::vector<cl_SaveGameManager::st_NewGameEntry> chapters;
        w.Saves().GetAllowedChapterEntries(chapters);
        std::string text;
        for (const auto& c : chapters)
            text += c.chapter + "=" + c.name + (c.enabled ? "" : "(off)") + " ";
        return text;
    };
    {
        SaveGameWorld w;
        EXPECT_EQ("", offered(w));
        w.Saves().UnlockChapter("chapter1");
        const std::string title1 = w.demo.localizer->ResolveToken("chapter1_title");
        EXPECT_EQ("chapter1=" + title1 + " ", offered(w));
        // The story's command, and the preferences are saved at once.
        w.Run("sendcmd('game', 'UnlockChapter', 'chapter2')");
        EXPECT_NE(std::string::npos, offered(w).find("chapter2="));
        EXPECT_NE(std::string::npos, DemoChapterWorld::ReadFile(w.demo.UserDir() + "config.xml").find("unlocked_chapter2"));
    }
    {
        // The preference alone offers both chapters; UnlockChapter is not called in this world.
        SaveGameWorld w("<unlocked_all>true</unlocked_all>");
        const std::string all = offered(w);
        EXPECT_NE(std::string::npos, all.find("chapter1=")) << all;
        EXPECT_NE(std::string::npos, all.find("chapter2=")) << all;
    }
}

TEST(AutoSaveRule, DueAfterTheIntervalAndFourQuietSeconds)
{
    // setting, now, last save, quiet now, quiet since before -> due, quiet since after
    const struct {
        const char* setting;
        int now, last;
        bool quiet;
        int sinceBefore;
        bool due;
        int sinceAfter;
    } rows[] = {
        {"", 100, 0, true, -1, false, -1},      // off: the mark is not touched
        {"9", 100, 0, true, 50, false, 50},     // below 10 is off
        {"abc", 100, 0, true, 50, false, 50},   // text is off
        {"10", 100, 0, true, -1, false, 100},   // the quiet moment starts now
        {"10", 103, 0, true, 100, false, 100},  // quiet for 3 seconds: not yet
        {"10", 104, 0, true, 100, true, 100},   // quiet for 4 seconds
        {"10", 104, 94, true, 100, false, 100}, // exactly the interval since the last save
        {"10", 105, 94, true, 100, true, 100},  // more than the interval
        {"10", 105, 0, false, 100, false, -1},  // busy: the quiet moment ends
        {"10", 20, -1, true, 10, true, 10},     // never saved yet
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.setting) + " at " + std::to_string(row.now));
        // The rows are const and AutoSaveDue changes the mark through its argument, so it works on
        // a copy. A mark of -1 means that no quiet moment is running; otherwise it is the time
        // when the quiet began.
        int since = row.sinceBefore;
        // Both conditions must hold. At 104 with the mark at 100 the 4 quiet seconds are reached,
        // but a last save at 94 is just 10 seconds ago and the interval must be exceeded; at 105
        // it is 11.
        EXPECT_EQ(row.due, AutoSaveDue(row.setting, row.now, row.last, row.quiet, since));
        EXPECT_EQ(row.sinceAfter, since);
    }
}

TEST(AutoSaveRule, SavePathsCompareWithEitherSlash)
{
    EXPECT_TRUE(SameSavePath("/home/p/savegames/savegame1.rsg", "/home/p/savegames/savegame1.rsg"));
    EXPECT_TRUE(SameSavePath("C:\\saves\\savegame1.rsg", "C:/saves/savegame1.rsg"));
    EXPECT_TRUE(SameSavePath("/saves/savegame1.rsg/", "/saves/savegame1.rsg"));
    // One path is the beginning of the other up to the number, so comparing only a common prefix
    // would mix up slots 1 and 10.
    EXPECT_FALSE(SameSavePath("/saves/savegame1.rsg", "/saves/savegame10.rsg"));
    EXPECT_FALSE(SameSavePath("/saves/sub/savegame1.rsg", "/saves/savegame1.rsg"));
}
