/*
 * Tests how the logger filters a message and where it then sends it. A message must first pass the
 * type mask; after that it can reach OGRE's log, the registered listeners and the cache that is
 * exported to XML. The fixture provides an OGRE log that is watched by a listener, so written
 * lines are compared in memory. The last tests run without the fixture, because they need a time
 * at which no OGRE log manager exists.
 */
#include <gtest/gtest.h>
#include <OgreLog.h>
#include <OgreLogManager.h>
#include <tinyxml.h>
#include "RuvoLog.h"
#include "common/OgreGameTime.h"

namespace {

// Records the text and level of what OGRE's log is given, prefix included, in the order of
// arrival.
struct OgreLines : Ogre::LogListener {
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool, const Ogre::String&,
                       bool&) override
    {
        lines.emplace_back(message, lml);
    }
    std::vector<std::pair<std::string, Ogre::LogMessageLevel>> lines;
};

// Stands in for a listener of the game's own logger and keeps the text as listeners receive it.
// The type is stored as an int so that it compares directly with the enum values.
struct Collector : ILogListener {
    bool Log(const std::string& message, en_LogTypeFlag type) override
    {
        messages.emplace_back(message, int(type));
        return true;
    }
    std::vector<std::pair<std::string, int>> messages;
};

class RuvoLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logManager = new Ogre::LogManager();
        // The flags make this the default log, without debugger echo and without a file on disk.
        // The listener is still told of each line.
        Ogre::Log* log = logManager->createLog("test.log", true, false, true);
        log->addListener(&ogreLines);
    }
    // Deleting the manager here, before the fixture's members are destroyed, means that the log
    // goes before the listener it points to. It also clears the OGRE singleton for the tests that
    // require its absence.
    void TearDown() override { delete logManager; }

    Ogre::LogManager* logManager = nullptr;
    OgreLines ogreLines;
};

TEST_F(RuvoLogTest, MaskNeedsAllBits)
{
    cl_RuvoLog log;
    EXPECT_TRUE(log.IsEnabled(-1));
    log.DisableLog(LOGTYPE_DISABLED16);
    // Bit 4 is still enabled, but one missing bit is enough for refusal. Type zero below asks for
    // no bit at all and so passes under this mask.
    EXPECT_FALSE(log.Log("dropped", en_LogTypeFlag(16 | 4)));
    EXPECT_TRUE(log.Log("passes", LOGTYPE_INFO));
    EXPECT_TRUE(log.Log("type zero", en_LogTypeFlag(0)));
    log.DisableLog(LOGTYPE_CHARACTER);
    EXPECT_FALSE(log.Log("character", en_LogTypeFlag(64 | 2)));
    log.EnableLog(LOGTYPE_CHARACTER);
    EXPECT_TRUE(log.IsEnabled(en_LogTypeFlag(64 | 2)));
    // Bit 16 was switched off at the start and enabling another type did not bring it back.
    EXPECT_FALSE(log.IsEnabled(en_LogTypeFlag(16 | 2)));
}

TEST_F(RuvoLogTest, OgrePrefixesAndLevels)
{
    cl_RuvoLog log;
    log.Log("info", LOGTYPE_INFO);
    log.Log("warn", LOGTYPE_WARNING);
    log.Log("err", LOGTYPE_ERROR);
    log.Log("both", en_LogTypeFlag(LOGTYPE_WARNING | LOGTYPE_ERROR));
    log.Log("infoerr", en_LogTypeFlag(LOGTYPE_INFO | LOGTYPE_ERROR));
    log.Log("plain", en_LogTypeFlag(0));
    log.Log("event", LOGTYPE_EVENT);
    // With several bits set, information decides before warning and warning before error. So
    // "infoerr" has no prefix, "both" is marked as a warning, and neither gets the critical level
    // that the plain error has.
    const std::vector<std::pair<std::string, Ogre::LogMessageLevel>> expected = {
        {">>> info", Ogre::LML_NORMAL},        {">>> WARNING:warn", Ogre::LML_NORMAL},
        {">>> ERROR:err", Ogre::LML_CRITICAL}, {">>> WARNING:both", Ogre::LML_NORMAL},
        {">>> infoerr", Ogre::LML_NORMAL},     {">>> plain", Ogre::LML_NORMAL},
        {">>> event", Ogre::LML_NORMAL},
    };
    EXPECT_EQ(ogreLines.lines, expected);

    // Switched off after start-up: information stays out of the file, errors and warnings never do.
    ogreLines.lines.clear();
    log.SetOgreLogEnabled(false);
    // The return value follows the mask and not the output: information is accepted although no
    // line reaches the OGRE log.
    EXPECT_TRUE(log.Log("quiet", LOGTYPE_INFO));
    EXPECT_TRUE(log.Log("event", LOGTYPE_EVENT));
    EXPECT_TRUE(log.Log("warn", LOGTYPE_WARNING));
    EXPECT_TRUE(log.Log("err", LOGTYPE_ERROR));
    // The extra character bit does not hide the error bit, so this line is still written as a
    // critical error.
    EXPECT_TRUE(log.Log("character", en_LogTypeFlag(LOGTYPE_CHARACTER | LOGTYPE_ERROR)));
    const std::vector<std::pair<std::string, Ogre::LogMessageLevel>> severe = {
        {">>> WARNING:warn", Ogre::LML_NORMAL},
        {">>> ERROR:err", Ogre::LML_CRITICAL},
        {">>> ERROR:character", Ogre::LML_CRITICAL},
    };
    EXPECT_EQ(ogreLines.lines, severe);
    // The mask still decides first.
    ogreLines.lines.clear();
    log.DisableLog(LOGTYPE_WARNING);
    EXPECT_FALSE(log.Log("masked", LOGTYPE_WARNING));
    EXPECT_TRUE(ogreLines.lines.empty());
}

TEST_F(RuvoLogTest, ListenersAndMacroFormat)
{
    cl_RuvoLog log;
    Collector a, b;
    log.AddLogListener(&a);
    log.AddLogListener(&a);  // a set: no duplicates
    log.AddLogListener(&b);
    LOG_WARNING("value %i", 42);
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(b.messages.size(), 1u);
    const std::string& text = a.messages[0].first;
    EXPECT_EQ(a.messages[0].second, LOGTYPE_WARNING);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. The macro puts the formatted text first, followed by the source file, the line
    // and the function, which is TestBody inside a gtest test.
    EXPECT_EQ(text.rfind("value 42 -> ", 0), 0u) << text;
    EXPECT_NE(text.find("test_RuvoLog.cpp("), std::string::npos) << text;
    EXPECT_NE(text.find(") <TestBody>"), std::string::npos) << text;

    log.RemoveLogListener(&a);
    log.DisableLog(LOGTYPE_INFO);
    LOG_INFO("dropped");
    LOG_ERROR("kept");
    EXPECT_EQ(a.messages.size(), 1u);
    // The second message is the error. The information was stopped by the mask before it reached
    // the listeners, and the removed listener stays at its one message.
    EXPECT_EQ(b.messages.size(), 2u);
}

TEST_F(RuvoLogTest, CacheToXml)
{
    cl_OgreGameTime clock;
    cl_RuvoLog log;
    // The cache is off in a new logger, so this line must be missing from the count below. The
    // four entries are "e", "w", "z" and "ce"; the masked one is not cached either.
    log.Log("not cached", LOGTYPE_ERROR);
    log.SetCacheEnabled(true);
    log.Log("e", LOGTYPE_ERROR);
    log.Log("w", LOGTYPE_WARNING);
    log.Log("z", en_LogTypeFlag(0));
    log.Log("ce", en_LogTypeFlag(LOGTYPE_CHARACTER | LOGTYPE_ERROR));
    log.DisableLog(LOGTYPE_INFO);
    log.Log("dropped", LOGTYPE_INFO);
    ASSERT_EQ(log.GetLogCache().size(), 4u);

    TiXmlElement root("log");
    log.LogCacheToXml(&root, LOGTYPE_ERROR);
    std::vector<std::string> texts;
    for (TiXmlElement* e = root.FirstChildElement("entry"); e; e = e->NextSiblingElement("entry")) {
        // GetText returns null for an element without text, and a std::string must not be built
        // from null.
        texts.push_back(e->GetText() ? e->GetText() : "");
        EXPECT_NE(e->Attribute("time"), nullptr);
    }
    // An entry is exported when all its type bits lie within the filter. "z" has no bits and
    // passes, while "ce" is left out because its character bit is not in the filter.
    EXPECT_EQ(texts, (std::vector<std::string>{"e", "z"}));

    log.ClearLogCache();
    EXPECT_TRUE(log.GetLogCache().empty());
}

TEST(RuvoLogWithoutOgre, NeverFails)
{
    ASSERT_EQ(Ogre::LogManager::getSingletonPtr(), nullptr);
    cl_RuvoLog log;
    EXPECT_TRUE(log.Log("no OGRE log manager", LOGTYPE_ERROR));
    // Nothing has been cached here, and the export must then cope with a null parent element.
    log.LogCacheToXml(nullptr, LOGTYPE_ERROR);
}

}  // namespace

namespace {

// The preferences are read before OGRE's log exists; what is logged then must still reach it.
TEST(RuvoLogWithoutOgre, EarlyLinesReachTheLogOnceItExists)
{
    ASSERT_EQ(Ogre::LogManager::getSingletonPtr(), nullptr);
    cl_RuvoLog log;
    log.Log("early error", LOGTYPE_ERROR);
    log.Log("early info", LOGTYPE_INFO);
    // Starting at 1 adds MAX_EARLY_LINES - 1 lines to the two above, one more than the bound.
    // Exactly one line is pushed out, the early error, and the early information becomes the
    // oldest.
    for (size_t i = 1; i < cl_RuvoLog::MAX_EARLY_LINES; ++i)
        log.Log("flood", LOGTYPE_WARNING);

    Ogre::LogManager manager;
    OgreLines lines;
    manager.createLog("early.log", true, false, true)->addListener(&lines);
    log.WriteEarlyLines();
    ASSERT_EQ(lines.lines.size(), cl_RuvoLog::MAX_EARLY_LINES);  // the oldest beyond the bound are gone
    EXPECT_EQ(lines.lines.front().first, ">>> early info");
    EXPECT_EQ(lines.lines.back().first, ">>> WARNING:flood");

    // Nothing is written twice; later lines follow.
    lines.lines.clear();
    // The first call emptied the store, so this one adds nothing and the late error is the single
    // new line.
    log.WriteEarlyLines();
    log.Log("late error", LOGTYPE_ERROR);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_EQ(lines.lines[0].first, ">>> ERROR:late error");
}

}  // namespace
