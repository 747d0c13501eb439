/*
 * Feeds the loading screens a sequence of resource group and data load callbacks and compares the
 * progress they report with shares worked out from the arguments of Start. A group goes through
 * its scripts first and its resources second. Progress adds up over the calls, so their number
 * decides each expected value. The logger is made before the screen, so messages from Start on can
 * be checked.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "common/Logger.h"
#include "support/CapturingLogger.h"
#include "graphics/sceneloading/cl_LoadingScreen.h"

namespace {
// Runs one resource group with the given scripts and resources through the screen.
void RunGroup(cl_LoadingScreen& screen, int scripts, int resources)
{
    screen.resourceGroupScriptingStarted("group", scripts);
    for (int i = 0; i < scripts; ++i) {
        bool skip = false;
        screen.scriptParseStarted("script" + std::to_string(i), skip);
        screen.scriptParseEnded("script" + std::to_string(i), false);
    }
    screen.resourceGroupScriptingEnded("group");
    screen.resourceGroupLoadStarted("group", resources);
    for (int i = 0; i < resources; ++i)
        screen.resourceLoadEnded();
    screen.resourceGroupLoadEnded("group");
}

TEST(LoadingScreen, AnnouncedStepsAddUpToTheWhole)
{
    cl_CapturingLogger log;
    cl_LoadingScreen screen;
    // The fourth argument is the share of the data loads, which leaves 0.5 for the groups. Of that
    // 0.7 goes to scripts and 0.3 to resources, each split between two groups: three scripts give
    // four steps of 0.175 / 4.
    screen.Start(nullptr, 2, 2, 0.5f, 1);
    screen.resourceGroupScriptingStarted("a", 3);
    for (int i = 0; i < 3; ++i)
        screen.scriptParseEnded("s", false);
    screen.resourceGroupScriptingEnded("a");
    // n scripts make n + 1 steps: one group's share of the script part exactly.
    EXPECT_NEAR(screen.GetProgress(), 0.5f * 0.7f / 2.0f, 1e-6f);
    // Without scripts the end of the group is its one step and brings the whole 0.175.
    screen.resourceGroupScriptingStarted("b", 0);
    screen.resourceGroupScriptingEnded("b");
    EXPECT_NEAR(screen.GetProgress(), 0.5f * 0.7f, 1e-6f);
    screen.resourceGroupLoadStarted("a", 4);
    for (int i = 0; i < 4; ++i)
        screen.resourceLoadEnded();
    screen.resourceGroupLoadEnded("a");
    screen.resourceGroupLoadStarted("b", 1);
    screen.resourceLoadEnded();
    screen.resourceGroupLoadEnded("b");
    EXPECT_NEAR(screen.GetProgress(), 0.5f, 1e-5f);
    screen.OnDataLoadStarted(5);
    for (int i = 0; i < 5; ++i)
        screen.OnDataLoadStepDone();
    screen.OnDataLoadEnded();
    EXPECT_NEAR(screen.GetProgress(), 1.0f, 1e-5f);
    EXPECT_FALSE(log.Contains("Not prepared"));
    screen.Finish();
}

TEST(LoadingScreen, UnannouncedDataLoadIsLoggedAndCountsAsOne)
{
    cl_CapturingLogger log;
    cl_LoadingScreen screen;
    screen.Start(nullptr, 1, 1, 0.2f, 0);
    screen.OnDataLoadStarted(2);
    EXPECT_TRUE(log.Contains("Not prepared to load additional data!"));
    // Start announced no data load, so this one takes the whole 0.2 in two steps of 0.1.
    screen.OnDataLoadStepDone();
    screen.OnDataLoadStepDone();
    EXPECT_NEAR(screen.GetProgress(), 0.2f, 1e-6f);
    // A load without steps adds nothing instead of an infinite step.
    screen.OnDataLoadStarted(0);
    screen.OnDataLoadStepDone();
    EXPECT_NEAR(screen.GetProgress(), 0.2f, 1e-6f);
    screen.Finish();
}

TEST(LoadingScreen, MoreStepsThanAnnouncedPassTheEndAndCaptionsFollowEvents)
{
    cl_CapturingLogger log;
    cl_LoadingScreen screen;
    screen.Start(nullptr, 1, 1, 0.0f, 0);
    RunGroup(screen, 2, 2);
    EXPECT_NEAR(screen.GetProgress(), 1.0f, 1e-5f);
    EXPECT_EQ(screen.GetCaption(), "Loading resources...");
    // The one announced group has filled the bar already. A second one adds its steps on top,
    // since progress is not clamped at 1.
    RunGroup(screen, 1, 0);
    EXPECT_GT(screen.GetProgress(), 1.0f);
    screen.Finish();
}

TEST(GameLoadingScreen, WithoutAnOverlaySystemItLogsAndShowsNothing)
{
    cl_CapturingLogger log;
    cl_GameLoadingScreen screen;
    screen.Start(nullptr, 1, 1, 0.0f, 0);
    EXPECT_TRUE(log.Contains("Cannot create loading overlay"));
    // The callbacks must still be accepted when no overlay could be made.
    RunGroup(screen, 1, 1);
    EXPECT_EQ(screen.GetBarWidth(), 0.0f);
    screen.Finish();
}

} // namespace
