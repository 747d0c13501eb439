/*
 * Follows the screensaver from its data through its timing to its end. Static functions for the
 * panel, the caption and the idle time are checked with tables of numbers. The fixture reads a
 * show, starts it and advances it by Update in fixed steps, watching the current index, the
 * remaining time and the opacity. A picture lasts for its duration plus the fade time, and the
 * expected sequences rest on that sum.
 */
#include <gtest/gtest.h>
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_Screensaver.h"
#include "support/HeadlessOgre.h"

namespace {

// The %s takes further attributes, which lets one text serve looping and plain shows. Show uses
// the whole text as a format string, so a literal percent sign added here would have to be
// doubled.
const char* const kThree = R"(<minigame name="screensaver" defaultduration="4" fadetime="2" %s>
  <image caption="one" texsize="512" width="512" height="384">a.png</image>
  <image caption="two" duration="6">b.png</image>
  <image caption="three">c.png</image>
</minigame>)";

std::string Show(const char* loop)
{
    return Ogre::StringUtil::format(kThree, loop);
}

TEST(ScreensaverLayout, TheMainPanelIsA16To10AreaCentredAndTheCaptionCentredOnScreen)
{
    struct st_Case {
        const char* what;
        float width, height;
        float panelWidth, captionCentre;
    };
    // The panel width is a fraction of the screen width: 1.6 * 768 / 1024 = 1.2 and 1.6 * 720 /
    // 1280 = 0.9. At 4:3 the panel is wider than the screen, so its left edge lies at -0.1.
    const st_Case cases[] = {
        {"4:3", 1024, 768, 1.2f, 0.45f},
        {"16:9", 1280, 720, 0.9f, 0.525f},
        {"16:10", 1280, 800, 1.0f, 0.5f},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float w = cl_Screensaver::PanelWidth(c.width, c.height);
        EXPECT_NEAR(w, c.panelWidth, 1e-5f);
        const float left = (1.0f - w) / 2.0f;
        const float captionWidth = 0.2f;
        // The caption's position is relative to the panel; its centre on screen:
        const float centre = left + cl_Screensaver::CaptionLeft(left, captionWidth) + captionWidth / 2.0f;
        EXPECT_NEAR(centre, c.captionCentre, 1e-5f);
    }
}

TEST(ScreensaverLayout, TheIdleTimeComesFromThePreference)
{
    struct st_Case {
        float idle;
        const char* preference;
        bool due;
    };
    // An empty preference means 300 s, and the limit itself already counts as due. Zero, negative
    // values and text that is no number switch the screensaver off, however long the idle time.
    const st_Case cases[] = {
        {299.9f, "", false}, {300.0f, "", true},  {1.9f, "2", false},   {2.0f, "2", true},
        {1e6f, "0", false},  {1e6f, "-5", false}, {1e6f, "soon", false}, {0.6f, "0.5", true},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(std::string(c.preference) + " after " + std::to_string(c.idle));
        EXPECT_EQ(cl_Screensaver::IsDue(c.idle, c.preference), c.due);
    }
}

class ScreensaverTest : public ::testing::Test {
protected:
    ScreensaverTest() { cl_HeadlessOgre::Shared(); }
    void Read(const std::string& xml) { saver.FromXml(ParseElement(xml).get()); }
    // Runs in frames of 0.25 s and writes down each change of picture as "index:caption".
    std::vector<std::string> Run(float seconds, bool& ended)
    {
        // The picture shown at the start goes in first, since only changes are added later.
        // Running out of time leaves ended false. Steps of 0.25 are exact in binary, so the sums
        // do not drift.
        std::vector<std::string> shown{std::to_string(saver.GetCurrentIndex()) + ":" + saver.GetCaption()};
        ended = false;
        for (float t = 0.0f; t < seconds; t += 0.25f) {
            const int before = saver.GetCurrentIndex();
            if (!saver.Update(0.25f)) {
                ended = true;
                shown.push_back("end at " + std::to_string(saver.GetCurrentIndex()));
                return shown;
            }
            if (saver.GetCurrentIndex() != before)
                shown.push_back(std::to_string(saver.GetCurrentIndex()) + ":" + saver.GetCaption());
        }
        return shown;
    }

    cl_CapturingLogger log;
    cl_Screensaver saver;
};

TEST_F(ScreensaverTest, DataGivesDurationsAndTextureParts)
{
    // Without attributes the defaults apply: 10 s, a fade of 1 s and no loop.
    Read("<minigame/>");
    EXPECT_FLOAT_EQ(saver.GetDefaultDuration(), 10.0f);
    EXPECT_FLOAT_EQ(saver.GetFadeTime(), 1.0f);
    EXPECT_FALSE(saver.IsLooping());
    Read(Show("loop=\"true\""));
    EXPECT_TRUE(saver.IsLooping());
    ASSERT_EQ(saver.GetImages().size(), 3u);
    // No duration of its own, so it takes the default of 4. The used part of the texture is 512 /
    // 512 = 1 by 384 / 512 = 0.75.
    EXPECT_FLOAT_EQ(saver.GetImages()[0].duration, 4.0f);
    EXPECT_FLOAT_EQ(saver.GetImages()[0].u, 1.0f);
    EXPECT_FLOAT_EQ(saver.GetImages()[0].v, 0.75f);
    EXPECT_FLOAT_EQ(saver.GetImages()[1].duration, 6.0f);
    EXPECT_FLOAT_EQ(saver.GetImages()[1].u, 1.0f);
    // A second read adds to the three pictures, and the one without a name is skipped with a
    // warning. "yes" does not count as "true". With a texsize of 0 the parts are worked out
    // against 1024: 512 / 1024 = 0.5 and 256 / 1024 = 0.25.
    Read(R"(<minigame loop="yes"><image texsize="0" width="512" height="256">d.png</image><image/></minigame>)");
    EXPECT_FALSE(saver.IsLooping());
    ASSERT_EQ(saver.GetImages().size(), 4u);
    EXPECT_FLOAT_EQ(saver.GetImages()[3].u, 0.5f);
    EXPECT_FLOAT_EQ(saver.GetImages()[3].v, 0.25f);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "without a texture name (row 1)"), 1);
}

TEST_F(ScreensaverTest, AShowWithoutLoopEndsWhenTheLastPictureBecomesCurrent)
{
    Read(Show(""));
    saver.Start("screensaver", nullptr);
    EXPECT_EQ(saver.GetCurrentIndex(), 0);
    EXPECT_EQ(saver.GetNextIndex(), 1);
    EXPECT_FLOAT_EQ(saver.GetRemaining(), 6.0f);
    bool ended = false;
    const std::vector<std::string> shown = Run(100.0f, ended);
    EXPECT_TRUE(ended);
    // The changes come after 4 + 2 = 6 s and a further 6 + 2 = 8 s. At 14 s index 2 becomes
    // current and that same Update returns false, so the caption "three" never appears.
    EXPECT_EQ(shown, (std::vector<std::string>{"0:one", "1:two", "end at 2"}));
    saver.Abort();
}

TEST_F(ScreensaverTest, ALoopingShowRunsRoundWithEachCaption)
{
    Read(Show("loop=\"true\""));
    saver.Start("screensaver", nullptr);
    bool ended = false;
    // 6 + 8 + 6 seconds a round.
    const std::vector<std::string> shown = Run(30.0f, ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(shown, (std::vector<std::string>{"0:one", "1:two", "2:three", "0:one", "1:two"}));
    saver.Abort();
}

TEST_F(ScreensaverTest, ThePictureFadesOutOverTheLastFadeTime)
{
    Read(Show(""));
    saver.Start("screensaver", nullptr);
    struct st_Step {
        float dt;
        float alpha;
    };
    // Of the 6 s there remain 5, 2, 1.5 and 0.5 after each step. Alpha is the remaining time over
    // the fade time of 2, held at 1 before that: 1.5 / 2 = 0.75.
    const st_Step steps[] = {{1.0f, 1.0f}, {3.0f, 1.0f}, {0.5f, 0.75f}, {1.0f, 0.25f}};
    for (const st_Step& step : steps) {
        saver.Update(step.dt);
        EXPECT_NEAR(saver.GetAlpha(), step.alpha, 1e-5f) << saver.GetRemaining();
    }
    saver.Update(0.5f);  // the next picture, at full opacity
    EXPECT_EQ(saver.GetCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(saver.GetAlpha(), 1.0f);
    saver.Abort();
}

TEST_F(ScreensaverTest, AShowWithoutPicturesEndsAtItsFirstUpdateLoopingOrNot)
{
    // The looping variant matters because a loop without pictures has nothing to wrap round to and
    // must still end.
    for (const char* xml : {"<minigame/>", R"(<minigame loop="true"/>)"}) {
        SCOPED_TRACE(xml);
        log.ClearLogCache();
        cl_Screensaver empty;
        empty.FromXml(ParseElement(xml).get());
        empty.Start("screensaver", nullptr);
        EXPECT_FALSE(empty.Update(0.01f));
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "has no pictures"), 1);
        empty.Abort();
    }
}

// One picture shows for its duration and fade, then the show ends.
TEST_F(ScreensaverTest, ASinglePictureShowsItsTimeThenEnds)
{
    Read(R"(<minigame><image duration="2">a.png</image></minigame>)");
    saver.Start("screensaver", nullptr);
    // 2 s and the default fade of 1 s make 3: 2.9 s is still within the show, 3.1 s is past it.
    EXPECT_TRUE(saver.Update(2.9f));
    EXPECT_FALSE(saver.Update(0.2f));
    saver.Abort();
}

}  // namespace
