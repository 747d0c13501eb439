/*
 * Pins down how cl_MGTest divides its resources into pages and how it collects mesh names from
 * XML. The paging tests call static functions with plain numbers, so they need neither a viewer
 * nor a log. Only the last test builds a viewer, after a capturing logger that counts the
 * complaint about an incomplete entry.
 */
#include <gtest/gtest.h>
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_MGTest.h"

namespace {

TEST(AssetViewerPaging, TenNamesAPage)
{
    const int cases[][2] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {95, 10}, {100, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(cl_MGTest::PageCount(c[0]), c[1]) << c[0];
}

TEST(AssetViewerPaging, TheFivePageNumbersFollowThePageUntilTheLastWindow)
{
    struct st_Case {
        int page, pages, first;
    };
    // Pages count from 0 but the labels from 1. With 20 pages the last window is 16 to 20, so page
    // 15 and those after it all start at 16.
    const st_Case cases[] = {
        {0, 3, 1},  {1, 3, 1},  {2, 3, 1},                                // fewer than five pages
        {0, 20, 1}, {1, 20, 2}, {7, 20, 8}, {15, 20, 16}, {16, 20, 16},  // the window stops at the end
        {19, 20, 16}, {4, 5, 1}, {0, 5, 1},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " of " + std::to_string(c.pages));
        EXPECT_EQ(cl_MGTest::FirstPageNumber(c.page, c.pages), c.first);
    }
}

TEST(AssetViewerPaging, ArrowsAndNumbersChooseThePage)
{
    struct st_Case {
        const char* entry;
        int page, resources, after;
    };
    // 35 resources make 4 pages, so index 3 is the last and the button "4" leads to it. A result
    // of -1 is distinct from returning the same page.
    const st_Case cases[] = {
        {"<-", 0, 35, -1},  // nothing happens at all
        {"<-", 2, 35, 1},
        {"->", 2, 35, 3},
        {"->", 3, 35, 3},  // the last page stays, the list is refreshed
        {"->", 0, 10, 0},
        {"->", 0, 0, 0},
        {"4", 0, 35, 3},
        {"1", 3, 35, 0},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " on page " + std::to_string(c.page));
        EXPECT_EQ(cl_MGTest::PageAfter(c.entry, c.page, c.resources), c.after);
    }
}

TEST(AssetViewer, ObjectsComeFromTheDataAndAReadAddsThemAgain)
{
    cl_CapturingLogger log;
    cl_MGTest viewer;
    const char* xml = R"(<minigame name="minigames_test"><object objfile="a.mesh"/><object/><object objfile="b.mesh"/></minigame>)";
    viewer.FromXml(ParseElement(xml).get());
    EXPECT_EQ(viewer.GetObjectFiles(), (std::vector<std::string>{"a.mesh", "b.mesh"}));
    EXPECT_EQ(log.Count("has no objfile"), 1);
    viewer.FromXml(ParseElement(xml).get());
    // The two names are appended to the two already held, duplicates included.
    EXPECT_EQ(viewer.GetObjectFiles().size(), 4u);
    // A fresh viewer lists materials, blends nothing and shows the light.
    EXPECT_TRUE(viewer.IsMaterialMode());
    EXPECT_FALSE(viewer.IsAlpha());
    EXPECT_TRUE(viewer.IsLightShown());
}

}  // namespace
