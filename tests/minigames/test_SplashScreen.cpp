/*
 * Checks the splash screen in two layers. The first tests call free functions that turn elapsed
 * time into an alpha, move it forward on input, and turn picture and screen sizes into placement
 * and texture coordinates. The fixture then reads XML into a real splash, starts it and feeds it
 * frames and input by hand, so its time advances through Update and skips rather than a clock.
 * Read has to come before Start wherever a test wants pictures.
 */
#include <gtest/gtest.h>
#include "MinigameTestSupport.h"
#include "minigames/SplashTiming.h"
#include "minigames/cl_SplashScreen.h"
#include "support/HeadlessOgre.h"

namespace {

TEST(SplashTiming, PicturesFadeInHoldAndFadeOut)
{
    st_SplashTiming timing;  // the defaults: 1 s in, 5 s held, 1 s out
    struct st_Case {
        float elapsed;
        bool showing;
        float alpha;
    };
    // The end lies at 1 + 5 + 1 = 7 s and is itself outside: 6.25 s is 0.25 s into the fade-out
    // and gives 0.75, while 7.0 s already reports false.
    const st_Case cases[] = {
        {0.0f, true, 0.0f}, {0.25f, true, 0.25f}, {0.999f, true, 0.999f}, {1.0f, true, 1.0f},
        {5.9f, true, 1.0f}, {6.25f, true, 0.75f}, {6.999f, true, 0.001f}, {7.0f, false, -1.0f},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // A value no picture can have, so the last row shows that alpha stays untouched once the
        // picture is over.
        float alpha = -1.0f;
        EXPECT_EQ(SplashAlpha(timing, c.elapsed, alpha), c.showing);
        EXPECT_NEAR(alpha, c.alpha, 1e-4f);
    }
    // No fades: the picture is there at once and gone at once.
    st_SplashTiming hard;
    hard.fadeIn = hard.fadeOut = 0.0f;
    hard.maxDuration = 2.0f;
    float alpha = -1.0f;
    EXPECT_TRUE(SplashAlpha(hard, 0.0f, alpha));
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_FALSE(SplashAlpha(hard, 2.0f, alpha));
}

TEST(SplashTiming, InputSkipsToTheFadeOutOnlyWhenAllowed)
{
    st_SplashTiming timing;
    timing.skipOnInput = true;
    // Copied after skipOnInput is set, so this one can be skipped too and differs only in its
    // minimum time.
    st_SplashTiming patient = timing;
    patient.minDuration = 2.0f;
    st_SplashTiming unskippable;
    struct st_Case {
        const char* what;
        const st_SplashTiming& timing;
        float elapsed;
        float after;
    };
    // A skip moves the time to the start of the fade-out, 1 + 5 = 6 s; otherwise the time comes
    // back unchanged. The minimum counts from the end of the fade-in: 2 s are over at 3 s, so 2.5
    // stays and 3.5 becomes 6.
    const st_Case cases[] = {
        {"during the fade-in", timing, 0.5f, 0.5f},
        {"at the end of the fade-in", timing, 1.0f, 1.0f},
        {"while held", timing, 3.0f, 6.0f},
        {"during the fade-out", timing, 6.5f, 6.5f},
        {"before the minimum time", patient, 2.5f, 2.5f},
        {"after the minimum time", patient, 3.5f, 6.0f},
        {"without skiponinput", unskippable, 3.0f, 3.0f},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(SplashSkip(c.timing, c.elapsed), c.after);
    }
}

TEST(SplashTiming, PicturesKeepTheirShapeAndFillTheHeight)
{
    struct st_Case {
        const char* what;
        float aspect, width, height;
        st_SplashPlacement expected;
    };
    // Expected values are fractions of the screen. At 1080 high a 4:3 picture is 1440 wide, 1440 /
    // 1920 = 0.75, and the remaining 0.25 is split evenly, which puts left at 0.125.
    const st_Case cases[] = {
        {"4:3 on 16:9", 4.0f / 3.0f, 1920, 1080, {0.125f, 0.0f, 0.75f, 1.0f}},
        {"4:3 on 4:3", 4.0f / 3.0f, 800, 600, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"4:3 on 5:4", 4.0f / 3.0f, 1280, 1024, {0.0f, -0.0333333f, 1.0f, 1.0666667f}},
        {"16:9 on 16:9", 16.0f / 9.0f, 1280, 720, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.what);
        const st_SplashPlacement p = SplashPlacement(c.aspect, c.width, c.height);
        EXPECT_NEAR(p.left, c.expected.left, 1e-5f);
        EXPECT_NEAR(p.top, c.expected.top, 1e-5f);
        EXPECT_NEAR(p.width, c.expected.width, 1e-5f);
        EXPECT_NEAR(p.height, c.expected.height, 1e-5f);
    }
    // A texture size of zero or less counts as 1024, hence 768 / 1024 = 0.75 here and 512 / 1024 =
    // 0.5 below.
    const st_SplashPicture small = SplashPicture(0.0f, 1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(small.u, 1.0f);
    EXPECT_FLOAT_EQ(small.v, 0.75f);
    EXPECT_FLOAT_EQ(small.aspect, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(SplashPicture(-5.0f, 512.0f, 512.0f).u, 0.5f);
    // A zero height yields a square aspect instead of a division by zero.
    EXPECT_FLOAT_EQ(SplashPicture(2048.0f, 100.0f, 0.0f).aspect, 1.0f);
}

class SplashScreenTest : public ::testing::Test {
protected:
    SplashScreenTest() { cl_HeadlessOgre::Shared(); }
    void Read(const std::string& xml)
    {
        // The element is destroyed when Read returns, so the splash must not keep pointers into
        // it.
        std::unique_ptr<TiXmlElement> element = ParseElement(xml);
        splash.FromXml(element.get());
    }
    // Frames of 0.1 s until the splash ends; the seconds it ran.
    float RunToEnd(float limit = 100.0f)
    {
        float ran = 0.0f;
        while (ran < limit) {
            // Counted before the update, so the frame that ends the splash is included. A splash
            // that never ends shows up as a result near the limit.
            ran += 0.1f;
            if (!splash.Update(0.1f))
                break;
        }
        return ran;
    }

    cl_CapturingLogger log;
    // Built from log, which must therefore stay declared above it.
    st_EventCaller caller{log};
    cl_SplashScreen splash;
};

TEST_F(SplashScreenTest, DataGivesTimingAndPicturesAndASecondDefinitionAddsPictures)
{
    Read(R"(<minigame name="s" type="splash"><image>a.png</image></minigame>)");
    EXPECT_FLOAT_EQ(splash.GetTiming().fadeIn, 1.0f);
    EXPECT_FLOAT_EQ(splash.GetTiming().maxDuration, 5.0f);
    EXPECT_FLOAT_EQ(splash.GetTiming().fadeOut, 1.0f);
    EXPECT_FLOAT_EQ(splash.GetTiming().minDuration, 0.0f);
    EXPECT_FALSE(splash.GetTiming().skipOnInput);
    // The same splash is read again: timing is replaced, a.png stays, b.png is appended, and the
    // nameless second image is dropped with a warning.
    Read(R"(<minigame name="s" fadein="0.5" maxduration="2" fadeout="0.25" minduration="0.1" skiponinput="true">
              <image texsize="1024" width="1024" height="512">b.png</image><image/></minigame>)");
    ASSERT_EQ(splash.GetImages().size(), 2u);
    EXPECT_EQ(splash.GetImages()[0].texture, "a.png");
    EXPECT_FLOAT_EQ(splash.GetImages()[0].u, 1.0f);
    EXPECT_EQ(splash.GetImages()[1].texture, "b.png");
    // 512 / 1024 = 0.5 of the texture's height is used, and the aspect is 1024 / 512 = 2.
    EXPECT_FLOAT_EQ(splash.GetImages()[1].v, 0.5f);
    EXPECT_FLOAT_EQ(splash.GetImages()[1].aspect, 2.0f);
    EXPECT_FLOAT_EQ(splash.GetTiming().fadeIn, 0.5f);
    EXPECT_TRUE(splash.GetTiming().skipOnInput);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "without a texture name (row 2)"), 1);
    // The value is case-sensitive: upper case does not count as true and ends the earlier setting.
    Read(R"(<minigame skiponinput="TRUE"/>)");
    EXPECT_FALSE(splash.GetTiming().skipOnInput);
}

TEST_F(SplashScreenTest, EachPictureRunsItsTimeThenDoneEndsTheGame)
{
    Read(R"(<minigame fadein="1" maxduration="2" fadeout="1"><image>a.png</image><image>b.png</image></minigame>)");
    splash.Start("splashtest", &caller.logic);
    EXPECT_EQ(splash.GetCurrentImage(), 0);
    splash.Update(0.5f);
    EXPECT_FLOAT_EQ(splash.GetAlpha(), 0.5f);
    splash.KeyPressed(57);  // no skipping without skiponinput
    EXPECT_FLOAT_EQ(splash.GetElapsed(), 0.5f);
    EXPECT_TRUE(caller.Events().empty());
    // Two pictures of 1 + 2 + 1 = 4 s each make 8 s; the tolerance absorbs the 0.1 s frame steps.
    const float ran = 0.5f + RunToEnd();
    EXPECT_NEAR(ran, 8.0f, 0.25f);
    // One past the last index means all pictures have been shown.
    EXPECT_EQ(splash.GetCurrentImage(), 2);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"done"}));
    splash.Abort();

    // A new start begins with the first picture again.
    splash.Start("splashtest", nullptr);
    EXPECT_EQ(splash.GetCurrentImage(), 0);
    EXPECT_FLOAT_EQ(splash.GetElapsed(), 0.0f);
    splash.Abort();
}

TEST_F(SplashScreenTest, AKeyOrAClickCutsThePictureShortWhenAllowed)
{
    Read(R"(<minigame skiponinput="true"><image>a.png</image></minigame>)");
    splash.Start("skiptest", nullptr);
    splash.Update(0.5f);
    splash.KeyPressed(57);
    EXPECT_FLOAT_EQ(splash.GetElapsed(), 0.5f);
    splash.Update(2.5f);
    splash.MouseDown(0.5f, 0.5f, 0);
    // The click came at 0.5 + 2.5 = 3 s, while the picture was held, so it jumps to 6 s.
    EXPECT_FLOAT_EQ(splash.GetElapsed(), 6.0f);
    EXPECT_TRUE(splash.Update(0.5f));
    EXPECT_FLOAT_EQ(splash.GetAlpha(), 0.5f);
    splash.KeyPressed(57);  // during the fade-out: no jump
    EXPECT_FLOAT_EQ(splash.GetElapsed(), 6.5f);
    // 6.5 + 0.6 = 7.1 s is past the end at 7 s.
    EXPECT_FALSE(splash.Update(0.6f));
    splash.Abort();
}

TEST_F(SplashScreenTest, ASplashWithoutPicturesEndsAtItsFirstUpdate)
{
    splash.Start("empty", &caller.logic);
    EXPECT_FALSE(splash.Update(0.01f));
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"done"}));
    splash.Abort();
}

}  // namespace
