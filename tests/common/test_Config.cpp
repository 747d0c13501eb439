/*
 * Runs the preference store against real files in a temporary folder that holds a shipped default
 * under "app" and a user folder that starts empty. Load takes the user's file if it is usable and
 * the default otherwise, SetValue changes values in memory and tells listeners at once, and Save
 * writes the user file and tells them what differs from the disk. Several tests build a second
 * config on the same folders to see what reached the disk. Others change the listener list from
 * inside a callback, or block the file so that a save fails.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <tinyxml.h>
#include "support/CapturingLogger.h"
#include "common/cl_Config.h"

namespace fs = std::filesystem;

namespace {

// One call as a listener got it. The flag is true for calls made by SetValue and false for those
// made by Load and Save, so comparing whole lists also shows where each call came from.
struct Heard {
    std::string key, value;
    bool immediate;
    bool operator==(const Heard& o) const { return key == o.key && value == o.value && immediate == o.immediate; }
};

struct PrefListener : IPreferenceListener {
    void OnPreferenceChanged(const std::string& key, const std::string& value, bool immediate) override
    {
        heard.push_back({key, value, immediate});
    }
    std::vector<Heard> heard;
};

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller goes on. Binary mode keeps the bytes exact for the damaged-file comparison.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep test processes that run side by side out of each other's
        // folders.
        base = fs::temp_directory_path() / ("ruvo_config_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and its files would otherwise decide which
        // config gets loaded.
        fs::remove_all(base);
        // The closing slash matters because paths are made by plain joining, as in user +
        // "config.xml".
        user = (base / "user").string() + "/";
        app = (base / "app").string() + "/";
        fs::create_directories(user);
        // The order here is not alphabetical and one value is empty; later tests rely on both, and
        // on "language" being "de" and "music" being "80".
        WriteFile(base / "app" / "config.xml",
                  "<?xml version=\"1.0\" ?>\n<config><language>de</language><fpscap>60</fpscap><music>80</music>"
                  "<gamedata>gamedata</gamedata><ruvpdata>ruvpdata</ruvpdata><empty></empty></config>\n");
    }
    void TearDown() override { fs::remove_all(base); }

    fs::path base;
    std::string user, app;
};

TEST_F(ConfigTest, LoadsDefaultsAndReportsNonEmptyKeys)
{
    cl_Config config(user, app, app);
    PrefListener fps, empty, missing;
    config.AddListener("fpscap", &fps);
    config.AddListener("empty", &empty);
    config.AddListener("nothere", &missing);
    EXPECT_TRUE(config.Load("config.xml"));
    // Listeners registered before Load hear the loaded value. The empty and the absent key give no
    // call, though GetValue returns "" for both.
    EXPECT_EQ(fps.heard, (std::vector<Heard>{{"fpscap", "60", false}}));
    EXPECT_TRUE(empty.heard.empty());
    EXPECT_TRUE(missing.heard.empty());
    EXPECT_EQ(config.GetValue("music"), "80");
    EXPECT_EQ(config.GetValue("empty"), "");
    EXPECT_EQ(config.GetValue("nothere"), "");
    // The value in the file is a folder name relative to the app folder: app plus "gamedata" plus
    // a closing slash.
    EXPECT_EQ(config.GetGameDataPath(), app + "gamedata/");
    EXPECT_EQ(config.GetRuvpDataPath(), app + "ruvpdata/");
    EXPECT_EQ(config.GetAppPath(), app);
    EXPECT_FALSE(config.HasUnsafedPreferences());
}

TEST_F(ConfigTest, UserFileWinsAndIsNotMerged)
{
    WriteFile(fs::path(user) / "config.xml", "<config><language>en</language></config>");
    cl_Config config(user, app, app);
    config.Load("config.xml");
    EXPECT_EQ(config.GetValue("language"), "en");
    EXPECT_EQ(config.GetValue("music"), "");  // only in the shipped default
}

TEST_F(ConfigTest, UnusableUserFileIsKeptAsideReportedAndReplacedByDefaults)
{
    // Opens 100000 nested elements and closes none, 800000 bytes in all. A parser that calls
    // itself for each level could run out of stack on this.
    const std::string deep = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += "<config>";
        return text;
    }();
    // In order: a cut end tag, a wrong root element, an empty file, extreme nesting, and text that
    // stops after the first byte of a four-byte UTF-8 character.
    const std::string damaged[] = {
        "<config><language>en</config",
        "<settings><language>en</language></settings>",
        "",
        deep,
        "<?xml version='1.0'?><config><language>\xF0",
    };
    const fs::path file = fs::path(user) / "config.xml";
    for (const std::string& text : damaged) {
        // Clears the kept copies of the previous round too, or this round's copy would not get the
        // plain ".damaged" name.
        fs::remove_all(user);
        WriteFile(file, text);
        // A new logger for each round, so the expected count is 1 and not a running total.
        cl_CapturingLogger log;
        {
            cl_Config config(user, app, app);
            EXPECT_TRUE(config.Load("config.xml"));
            EXPECT_EQ(config.GetValue("language"), "de");
            EXPECT_FALSE(fs::exists(file));
            EXPECT_EQ(ReadFile(file.string() + ".damaged"), text);  // kept byte for byte
            EXPECT_EQ(log.Count(LOGTYPE_ERROR, "it is kept as '" + file.string() + ".damaged'"), 1);

            // The next save writes the defaults beside the kept copy.
            EXPECT_TRUE(config.Save());
            EXPECT_NE(ReadFile(file).find("<language>de</language>"), std::string::npos);
        }
        // A second damaged file does not replace the first kept copy.
        WriteFile(file, "<config>");
        cl_Config again(user, app, app);
        again.Load("config.xml");
        EXPECT_EQ(ReadFile(file.string() + ".damaged"), text);
        EXPECT_EQ(ReadFile(file.string() + ".damaged-2"), "<config>");
    }

    // A shipped default that cannot be read is reported but never moved.
    fs::remove_all(user);
    // With an empty user folder, Load has to turn to the shipped default, which the next line
    // damages.
    fs::create_directories(user);
    WriteFile(base / "app" / "config.xml", "<config>");
    cl_CapturingLogger log;
    cl_Config config(user, app, app);
    EXPECT_FALSE(config.Load("config.xml"));
    EXPECT_TRUE(fs::exists(base / "app" / "config.xml"));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Preferences '" + app + "config.xml' cannot be read"), 1);
}

TEST_F(ConfigTest, UnchangedPreferencesAreNotWrittenAgain)
{
    const fs::path file = fs::path(user) / "config.xml";
    {
        // The inner block ends this config's life before the file is looked at, as if the program
        // had been closed and started again.
        cl_Config config(user, app, app);
        config.Load("config.xml");
        config.SetValue("music", "50");
        ASSERT_TRUE(config.Save());
    }
    // The inode number tells a replaced file from an untouched one even where size and time stamps
    // are equal.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    // A start that sets what is stored already leaves the file alone.
    cl_Config config(user, app, app);
    config.Load("config.xml");
    config.SetValue("music", "50");
    EXPECT_TRUE(config.Save());
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a write would have renamed a new file into place

    config.SetValue("music", "40");
    EXPECT_TRUE(config.Save());
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // While the new file is written the old one still exists, so the two cannot share an inode
    // number.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(ConfigTest, SetValueNotifiesAtOnceAndSaveReportsDifferencesFromDisk)
{
    cl_Config config(user, app, app);
    config.Load("config.xml");
    PrefListener music;
    config.AddListener("music", &music);
    config.SetValue("music", "50");
    // Setting an equal value still notifies; SetValue does not compare with what it holds. Save is
    // the one that compares, and it does so with the disk.
    config.SetValue("music", "50");
    EXPECT_EQ(music.heard, (std::vector<Heard>{{"music", "50", true}, {"music", "50", true}}));
    EXPECT_TRUE(config.HasUnsafedPreferences());

    config.SetValue("newkey", "v");  // appended at the end
    // Drops the two immediate calls so that just those made by Save are left to compare.
    music.heard.clear();
    EXPECT_TRUE(config.Save());
    EXPECT_FALSE(config.HasUnsafedPreferences());
    // No user file yet: every key differing from "" on disk is reported.
    EXPECT_EQ(music.heard, (std::vector<Heard>{{"music", "50", false}}));

    const std::string saved = ReadFile(fs::path(user) / "config.xml");
    // "language" before "fpscap" is the order of the loaded file and not of the alphabet, so
    // saving must keep the file's order even though listeners are told in key order.
    EXPECT_LT(saved.find("<language>"), saved.find("<fpscap>"));
    // The search text has no closing bracket because an empty element may be written as <empty />
    // or as a pair of tags.
    EXPECT_LT(saved.find("<empty"), saved.find("<newkey>v</newkey>"));

    // Same value again: the second Save finds it on disk and stays quiet.
    music.heard.clear();
    config.SetValue("music", "50");
    config.Save();
    // The one call is from SetValue, as its true flag shows; a call from Save would have added an
    // entry with false.
    EXPECT_EQ(music.heard, (std::vector<Heard>{{"music", "50", true}}));

}

TEST_F(ConfigTest, SavedValuesSurviveReload)
{
    {
        cl_Config config(user, app, app);
        config.Load("config.xml");
        // TinyXML by default trims text and squeezes runs of blanks, which would turn this into
        // "spaced". Saving and loading must get round that.
        config.SetValue("music", "  spaced  ");
        config.SetValue("empty", "filled");
        config.Save();
    }
    cl_Config config(user, app, app);
    config.Load("config.xml");
    EXPECT_EQ(config.GetValue("music"), "  spaced  ");
    EXPECT_EQ(config.GetValue("empty"), "filled");
    EXPECT_EQ(config.GetValue("fpscap"), "60");
}

TEST_F(ConfigTest, ListenerRegistration)
{
    cl_Config config(user, app, app);
    config.Load("config.xml");
    PrefListener a, b;
    config.AddListener("music", &a);
    // Registering the same listener twice is not merged: a single change to "music" then calls it
    // twice, which gives the 2 below.
    config.AddListener("music", &a);
    config.AddListener("music", &b);
    config.SetValue("music", "1");
    EXPECT_EQ(a.heard.size(), 2u);
    config.RemoveListener("music", &a);  // removes both entries
    // Removing from a key that has no listeners must do nothing.
    config.RemoveListener("unknown", &a);
    config.SetValue("music", "2");
    EXPECT_EQ(a.heard.size(), 2u);
    // One call for each of the two changes: taking out a's entries must not disturb b's.
    EXPECT_EQ(b.heard.size(), 2u);
}

// Unregisters itself when deleted, as the engine's components do.
struct SelfRemovingListener : PrefListener {
    SelfRemovingListener(cl_Config& config, std::string key) : config(config), key(std::move(key))
    {
        // The parameter hides the member and has just been moved from, so its content can no
        // longer be relied on; this->key names the member.
        config.AddListener(this->key, this);
    }
    ~SelfRemovingListener() override { config.RemoveListener(key, this); }
    // Held by reference and used in the destructor, so the config must outlive the listener.
    cl_Config& config;
    std::string key;
};

// Deletes another listener when it hears its key.
struct DeletingListener : IPreferenceListener {
    // Deleting the victim runs its destructor, which calls RemoveListener while the config is
    // still telling listeners. On a later call the pointer is already null and reset does nothing.
    void OnPreferenceChanged(const std::string&, const std::string&, bool) override { victim.reset(); }
    std::unique_ptr<SelfRemovingListener> victim;
};

TEST_F(ConfigTest, ListenerDeletedByAnEarlierListenerIsNotCalled)
{
    // Keys are told in key order, so "fpscap" comes before "music".
    struct Case {
        const char* name;
        const char* killerKey;
        const char* victimKey;
        std::function<void(cl_Config&)> prepare;  // before the listeners register
        std::function<void(cl_Config&)> trigger;
    };
    const auto nothing = [](cl_Config&) {};
    const Case cases[] = {
        {"SetValue, same key", "music", "music", nothing, [](cl_Config& c) { c.SetValue("music", "10"); }},
        {"Load, same key", "fpscap", "fpscap", nothing, [](cl_Config& c) { c.Load("config.xml"); }},
        {"Load, later key", "fpscap", "music", nothing, [](cl_Config& c) { c.Load("config.xml"); }},
        {"Save, later key", "fpscap", "music",
         [](cl_Config& c) {
             // Both values are changed before anyone listens, so the coming Save has two
             // differences to report and the killer's key comes first.
             c.SetValue("fpscap", "30");
             c.SetValue("music", "30");
         },
         [](cl_Config& c) { c.Save(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Removes what an earlier round may have saved, so each case starts from the shipped
        // default.
        fs::remove(fs::path(user) / "config.xml");
        cl_Config config(user, app, app);
        test.prepare(config);
        // Declared after the config and so destroyed before it: a victim that was still alive
        // could unregister from a living config.
        DeletingListener killer;
        // Registered before the victim, which puts the killer first where both listen to the same
        // key.
        config.AddListener(test.killerKey, &killer);
        killer.victim = std::make_unique<SelfRemovingListener>(config, test.victimKey);
        test.trigger(config);
        // Null proves that the killer was called. Calling the victim after this point would touch
        // freed memory.
        EXPECT_EQ(killer.victim, nullptr);
        // Both gone or never called: the next change reaches the killer alone.
        config.SetValue(test.killerKey, "1");
    }
}

TEST_F(ConfigTest, ListenerAddedWhileTheKeyIsToldWaitsForTheNextChange)
{
    cl_Config config(user, app, app);
    PrefListener late;
    // Registers another listener for the very key being told, so the list grows while the config
    // goes through it.
    struct Adder : IPreferenceListener {
        void OnPreferenceChanged(const std::string& key, const std::string&, bool) override
        {
            // Without the flag the second change would register the late listener again.
            if (!added)
                config->AddListener(key, late);
            added = true;
        }
        cl_Config* config = nullptr;
        PrefListener* late = nullptr;
        bool added = false;
    } adder;
    adder.config = &config;
    adder.late = &late;
    config.AddListener("music", &adder);
    config.SetValue("music", "1");
    // The change that was under way when the listener joined must not reach it.
    EXPECT_TRUE(late.heard.empty());
    config.SetValue("music", "2");
    EXPECT_EQ(late.heard, (std::vector<Heard>{{"music", "2", true}}));
}

TEST_F(ConfigTest, FailedSaveStaysUnsavedAndIsReported)
{
    // Each case puts something in the way of the user file; root may write anywhere, so
    // permissions alone would not do.
    struct Case {
        const char* name;
        std::function<void(const fs::path& userDir)> block;
        std::function<void(const fs::path& userDir)> unblock;
    };
    const Case cases[] = {
        {"a folder where the file belongs",
         [](const fs::path& dir) { fs::create_directories(dir / "config.xml" / "inside"); },
         [](const fs::path& dir) { fs::remove_all(dir / "config.xml"); }},
        {"a file where the folder belongs",
         [](const fs::path& dir) {
             fs::remove_all(dir);
             WriteFile(dir.parent_path() / "user", "not a folder");
         },
         [](const fs::path& dir) {
             fs::remove(dir);
             fs::create_directories(dir);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        cl_CapturingLogger log;
        // Built without the closing slash that user has. With it, parent_path would give the
        // folder itself and not base, and the second case would write its blocking file in the
        // wrong place.
        const fs::path userDir = base / "user";
        cl_Config config(user, app, app);
        config.Load("config.xml");
        config.SetValue("music", "12");
        // Blocks only after Load, so that the failure belongs to Save alone.
        test.block(userDir);

        EXPECT_FALSE(config.Save());
        EXPECT_TRUE(config.HasUnsafedPreferences());
        EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Preferences cannot be written"), 1);

        test.unblock(userDir);
        // No new SetValue comes before the retry: the value that failed to reach the disk must
        // still be held and pending.
        EXPECT_TRUE(config.Save());
        EXPECT_FALSE(config.HasUnsafedPreferences());
        EXPECT_NE(ReadFile(userDir / "config.xml").find("<music>12</music>"), std::string::npos);
    }
}

TEST_F(ConfigTest, NoFileAnywhereStillKeepsSettings)
{
    fs::remove(base / "app" / "config.xml");
    cl_Config config(user, app, app);
    PrefListener l;
    config.AddListener("music", &l);
    // False reports that no file was found, yet the store must go on working: values can be set,
    // heard and saved from here.
    EXPECT_FALSE(config.Load("config.xml"));
    EXPECT_EQ(config.GetValue("music"), "");
    config.SetValue("music", "70");
    EXPECT_EQ(l.heard.size(), 1u);
    EXPECT_EQ(config.GetValue("music"), "70");
    EXPECT_TRUE(config.Save());
}

TEST_F(ConfigTest, InvalidKeysAreRejected)
{
    cl_Config config(user, app, app);
    config.Load("config.xml");
    // Keys become element names in the file, and none of these is a legal one: empty, with a
    // blank, with brackets, and starting with a digit.
    for (const char* key : {"", "two words", "<x>", "1abc"})
        config.SetValue(key, "v");
    config.Save();
    TiXmlDocument doc;
    // Parsing the saved file again shows that no rejected key got in and broke the XML.
    ASSERT_TRUE(doc.LoadFile((user + "config.xml").c_str()));
    EXPECT_EQ(config.GetValue("music"), "80");
}

TEST_F(ConfigTest, UserDataSubPathIsCreated)
{
    cl_Config config(user, app, app);
    EXPECT_EQ(config.GetUserDataPath(), user);
    // Asking for the path is what creates the folder; nothing else in this test makes it.
    const std::string saves = config.GetUserDataPath("savegames");
    EXPECT_EQ(saves, user + "savegames/");
    EXPECT_TRUE(fs::is_directory(saves));
}

}  // namespace
