/*
 * Checks the on-screen log by counting the lines it holds. Messages go in through the log object
 * and time passes through the clock object, neither of which is handed to the screen here. The
 * clock and the log are therefore declared before the screen in each test, which also means that
 * the screen is destroyed first, while both still exist. Lines are counted with or without an
 * overlay, so most tests run without Ogre.
 */
#include <gtest/gtest.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreRoot.h>
#include "RuvoLog.h"
#include "common/OgreGameTime.h"
#include "common/logIngame.h"

namespace {

TEST(LogIngame, InactiveUntilStarted)
{
    cl_OgreGameTime clock;
    cl_RuvoLog log;
    cl_logIngame screen;
    log.Log("before start", LOGTYPE_INFO);
    EXPECT_EQ(screen.GetLineCount(), 0u);
    EXPECT_FALSE(clock.IsRegistered(&screen));
}

// The start line is the oldest of the burst. Five steps of 0.9 put "fresh" at 4.5 s, so at 5.6 s
// the burst is 5.6 s old and gone while "fresh" is 1.1 s old.
TEST(LogIngame, BurstIsCutToThreeQuartersAndLinesExpire)
{
    cl_OgreGameTime clock;
    cl_RuvoLog log;
    cl_logIngame screen;
    screen.start();
    EXPECT_TRUE(screen.IsStarted());
    EXPECT_TRUE(clock.IsRegistered(&screen));
    EXPECT_EQ(screen.GetLineCount(), 1u);  // "IngameLogger started!"

    for (int i = 0; i < 100; ++i)
        log.Log(string_format("line %i", i), LOGTYPE_INFO);
    // 27 lines of 0.0275 end at 0.7425; the 28th would reach 0.77.
    EXPECT_EQ(screen.GetLineCount(), 27u);

    clock.TriggerUpdates(0.9f);
    clock.TriggerUpdates(0.9f);
    clock.TriggerUpdates(0.9f);
    clock.TriggerUpdates(0.9f);
    clock.TriggerUpdates(0.9f);
    log.Log("fresh", LOGTYPE_ERROR);
    EXPECT_EQ(screen.GetLineCount(), 28u - 1u);  // the oldest made room for it
    clock.TriggerUpdates(0.2f);                 // 4.7 s: nothing is older than 5 s yet
    EXPECT_EQ(screen.GetLineCount(), 27u);
    clock.TriggerUpdates(0.9f);                 // 5.6 s: only "fresh" stays
    EXPECT_EQ(screen.GetLineCount(), 1u);
    clock.TriggerUpdates(5.0f);
    EXPECT_EQ(screen.GetLineCount(), 0u);

    screen.stop();
    EXPECT_FALSE(clock.IsRegistered(&screen));
    log.Log("after stop", LOGTYPE_INFO);
    // The count was already zero before the stop, so this shows that the later message was not
    // taken in.
    EXPECT_EQ(screen.GetLineCount(), 0u);
}

TEST(LogIngame, FilterPassesOnAnySharedBit)
{
    cl_OgreGameTime clock;
    cl_RuvoLog log;
    cl_logIngame screen;
    screen.start();
    screen.removeFilter(en_LogTypeFlag(-1));  // every bit
    screen.addFilter(LOGTYPE_ERROR);
    log.Log("info", LOGTYPE_INFO);
    log.Log("char error", en_LogTypeFlag(LOGTYPE_CHARACTER | LOGTYPE_ERROR));
    // The start line, shown before the filter was emptied, and "char error", which shares just the
    // error bit.
    EXPECT_EQ(screen.GetLineCount(), 2u);
}

TEST(LogIngame, OverlayWithoutFontDoesNotCrash)
{
    Ogre::Root root("", "", "");
    Ogre::OverlaySystem overlays;
    {
        cl_OgreGameTime clock;
        cl_RuvoLog log;
        cl_logIngame screen;
        screen.start();  // no render system yet: no overlay, but the lines still count
        EXPECT_EQ(Ogre::OverlayManager::getSingleton().getByName("overlay_logIngame"), nullptr);
        EXPECT_EQ(screen.GetLineCount(), 1u);
    }
    // The buffer manager is what the first block lacked: with it the overlay can be built, still
    // without a render system.
    Ogre::DefaultHardwareBufferManager buffers;
    {
        cl_OgreGameTime clock;
        cl_RuvoLog log;
        cl_logIngame screen;
        screen.start();
        ASSERT_NE(Ogre::OverlayManager::getSingleton().getByName("overlay_logIngame"), nullptr);
        EXPECT_TRUE(Ogre::OverlayManager::getSingleton().hasOverlayElement("_logIngame_Container"));
        log.Log("no font here", LOGTYPE_WARNING);
        EXPECT_EQ(screen.GetLineCount(), 2u);
        clock.TriggerUpdates(6.0f);
        EXPECT_EQ(screen.GetLineCount(), 0u);
        screen.stop();
        EXPECT_EQ(Ogre::OverlayManager::getSingleton().getByName("overlay_logIngame"), nullptr);
        screen.start();  // and again after a stop
    }
    // The restarted screen was never stopped, so its destruction has to remove the container.
    EXPECT_FALSE(Ogre::OverlayManager::getSingleton().hasOverlayElement("_logIngame_Container"));
}

}  // namespace
