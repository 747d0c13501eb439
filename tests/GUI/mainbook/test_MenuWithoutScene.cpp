// The menu before it has a scene of its own: nothing to show, and it says so.
#include <gtest/gtest.h>
#include "GUI/menu/cl_MainMenu.h"
#include "support/CapturingLogger.h"

namespace {

TEST(MenuWithoutScene, ShowBeforeInitIsRefusedAndLogged)
{
    cl_CapturingLogger log;
    cl_MainMenu menu;
    menu.Show("");
    EXPECT_FALSE(menu.IsShown());
    menu.Show("MainPage");
    EXPECT_FALSE(menu.IsShown());
    EXPECT_TRUE(menu.GetVisiblePages().empty());
    EXPECT_EQ(log.Count("shown before Init"), 2);
    // Hiding and updating the hidden menu do nothing; Init without a scene manager is refused.
    menu.Hide();
    menu.Update(0.1f);
    menu.Init(nullptr);
    EXPECT_EQ(log.Count("Init without a scene manager"), 1);
    menu.Show("");
    EXPECT_FALSE(menu.IsShown());
    menu.DeInit();
}

}  // namespace
