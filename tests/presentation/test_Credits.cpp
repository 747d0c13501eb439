/*
 * Exercises the credits roll at two levels. The layout tests feed numbers to the static functions
 * that place a picture and time its fade. The fixture tests read a definition, start it with an
 * event caller and drive it by Update with chosen time steps, so no real time passes. Scroll
 * position, picture index and opacity are then compared with values worked out from the XML, and
 * the events "done" and "cancel" are read back from the caller. Reading must come before Start,
 * and each started game is ended with Abort.
 */
#include <gtest/gtest.h>
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_Credits.h"
#include "support/HeadlessOgre.h"

namespace {

// The text should move 1/120 of its height per second, starting at -0.5. The pictures change after
// 10 + 2 and then 5 + 1 seconds, at 12 s and 18 s, long before the 120 s are over.
const char* const kCredits = R"(<minigame name="credits" type="credits" duration="120">
  <music>credits_music</music>
  <credits width="400" height="2048" offset="-0.5">credits_text.png</credits>
  <image time="10" fadetime="2" width="2000" height="1000">a.png</image>
  <image time="5" fadetime="1" width="800" height="600">b.png</image>
  <image time="3" fadetime="1" width="800" height="600">c.png</image>
</minigame>)";

TEST(CreditsLayout, PicturesKeepTheirShapeCentredInTheViewport)
{
    struct st_Case {
        const char* what;
        float aspect, width, height;
        cl_Credits::st_Rect expected;
    };
    // The picture is fitted whole and the spare space is split evenly. At 2:1 on 1024x768 the full
    // width gives a height of 1024 / 2 = 512, leaving (768 - 512) / 2 = 128 above.
    const st_Case cases[] = {
        {"2:1 on 4:3", 2.0f, 1024, 768, {0, 128, 1024, 512}},
        {"4:3 on 4:3", 4.0f / 3.0f, 1024, 768, {0, 0, 1024, 768}},
        {"4:3 on 16:9", 4.0f / 3.0f, 1280, 720, {160, 0, 960, 720}},
        {"1:2 on 4:3", 0.5f, 800, 600, {250, 0, 300, 600}},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cl_Credits::st_Rect r = cl_Credits::PlacePicture(c.aspect, c.width, c.height);
        EXPECT_NEAR(r.left, c.expected.left, 1e-3f);
        EXPECT_NEAR(r.top, c.expected.top, 1e-3f);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    }
}

TEST(CreditsLayout, APictureHoldsThenFadesThenTheNextFollows)
{
    cl_Credits::st_CreditsImage image;
    image.time = 10.0f;
    image.fadeTime = 2.0f;
    struct st_Case {
        float elapsed;
        cl_Credits::en_BackgroundStep step;
        float alpha;
    };
    // An alpha of -1 marks the steps in which BackgroundStep must leave its output argument alone.
    // During the fade alpha is 1 - (elapsed - time) / fadeTime, so 11.9 s gives 1 - 1.9 / 2 =
    // 0.05. Both limits belong to the later step: 10.0 already fades and 12.0 already moves on.
    const st_Case cases[] = {
        {0.0f, cl_Credits::BACKGROUND_HOLD, -1.0f},   {9.99f, cl_Credits::BACKGROUND_HOLD, -1.0f},
        {10.0f, cl_Credits::BACKGROUND_FADE, 1.0f},   {11.0f, cl_Credits::BACKGROUND_FADE, 0.5f},
        {11.9f, cl_Credits::BACKGROUND_FADE, 0.05f},  {12.0f, cl_Credits::BACKGROUND_NEXT, -1.0f},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        float alpha = -1.0f;
        EXPECT_EQ(cl_Credits::BackgroundStep(image, c.elapsed, alpha), c.step);
        EXPECT_NEAR(alpha, c.alpha, 1e-4f);
    }
}

class CreditsTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so Ogre is sure to be there for Read and Start,
    // but not for the constructor of cl_Credits.
    CreditsTest() { cl_HeadlessOgre::Shared(); }
    void Read(const std::string& xml) { credits.FromXml(ParseElement(xml).get()); }
    // Frames of 0.1 s until the credits end; the seconds they ran.
    float RunToEnd(float limit)
    {
        float ran = 0.0f;
        // The limit keeps a roll that never ends from hanging the test. The frame in which Update
        // returns false is counted in the result.
        while (ran < limit) {
            ran += 0.1f;
            if (!credits.Update(0.1f))
                break;
        }
        return ran;
    }

    // The caller holds on to the log, so the log has to be declared first.
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_Credits credits;
};

TEST_F(CreditsTest, TheTextScrollsOneHeightInTheDurationThenDone)
{
    Read(kCredits);
    ASSERT_TRUE(credits.IsUsable());
    EXPECT_EQ(credits.GetMusic(), "credits_music");
    EXPECT_FLOAT_EQ(credits.GetScrollSpeed(), 1.0f / 120.0f);
    ASSERT_EQ(credits.GetImages().size(), 3u);
    EXPECT_FLOAT_EQ(credits.GetImages()[0].aspect, 2.0f);
    credits.Start("credits", &caller.logic);
    EXPECT_FLOAT_EQ(credits.GetScroll(), -0.5f);
    const float ran = RunToEnd(200.0f);
    // 120 s are 1200 frames; the tolerance allows for the closing frame and for the rounding that
    // builds up when 0.1f is added so often.
    EXPECT_NEAR(ran, 120.1f, 0.15f);
    EXPECT_NEAR(credits.GetScroll(), 0.5f, 0.01f);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"done"}));
    credits.Abort();
}

TEST_F(CreditsTest, TheBackgroundsFollowOneAnotherAndTheLastKeepsItsFade)
{
    Read(kCredits);
    credits.Start("credits", &caller.logic);
    EXPECT_EQ(credits.GetCurrentIndex(), 0);
    EXPECT_TRUE(credits.IsNextBackgroundShown());
    // 10 s of holding and 1 of the 2 s of fading: half opacity.
    credits.Update(11.0f);
    EXPECT_EQ(credits.GetCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(credits.GetBackgroundAlpha(), 0.5f);
    credits.Update(1.0f);  // 12 s: the second picture
    EXPECT_EQ(credits.GetCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(credits.GetBackgroundAlpha(), 1.0f);
    EXPECT_TRUE(credits.IsNextBackgroundShown());
    credits.Update(6.0f);  // its 5 s and 1 s of fade: the last picture, nothing behind it
    EXPECT_EQ(credits.GetCurrentIndex(), 2);
    EXPECT_FALSE(credits.IsNextBackgroundShown());
    // The last picture holds for 3 s, so 3.5 s is halfway through its 1 s fade.
    credits.Update(3.5f);
    EXPECT_FLOAT_EQ(credits.GetBackgroundAlpha(), 0.5f);
    // At 3.9 s alpha is 1 - 0.9 = 0.1. The next step jumps past the end of the fade at 4 s, and
    // with no picture to follow alpha is not set again.
    credits.Update(0.4f);
    credits.Update(5.0f);  // faded out: it stays as its last fade step left it
    EXPECT_EQ(credits.GetCurrentIndex(), 2);
    EXPECT_NEAR(credits.GetBackgroundAlpha(), 0.1f, 1e-4f);
    // Only 26.9 of the 120 s have passed, so running out of pictures does not end the credits.
    EXPECT_TRUE(caller.Events().empty());
    credits.Abort();
}

TEST_F(CreditsTest, EscapeSendsCancelAndTheTextRollsOn)
{
    Read(kCredits);
    credits.Start("credits", &caller.logic);
    credits.Update(1.0f);
    credits.KeyPressed(57);
    EXPECT_TRUE(caller.Events().empty());
    credits.KeyPressed(1);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"cancel"}));
    const float before = credits.GetScroll();
    // Cancelling is just an event to the logic: Update still returns true, and ending the roll is
    // left to whoever receives it.
    EXPECT_TRUE(credits.Update(1.0f));
    EXPECT_GT(credits.GetScroll(), before);
    credits.Abort();
}

TEST_F(CreditsTest, IncompleteCreditsAreRefusedAndEndAtOnce)
{
    const char* refused[] = {
        // one picture only
        R"(<minigame duration="10"><music>m</music><credits width="1" height="1" offset="0">t.png</credits>
           <image time="1" fadetime="1" width="1" height="1">a.png</image></minigame>)",
        // a picture without its time does not count
        R"(<minigame duration="10"><music>m</music><credits width="1" height="1" offset="0">t.png</credits>
           <image time="1" fadetime="1" width="1" height="1">a.png</image>
           <image fadetime="1" width="1" height="1">b.png</image></minigame>)",
        // no music
        R"(<minigame duration="10"><credits width="1" height="1" offset="0">t.png</credits>
           <image time="1" fadetime="1" width="1" height="1">a.png</image>
           <image time="1" fadetime="1" width="1" height="1">b.png</image></minigame>)",
        // no duration
        R"(<minigame><music>m</music><credits width="1" height="1" offset="0">t.png</credits>
           <image time="1" fadetime="1" width="1" height="1">a.png</image>
           <image time="1" fadetime="1" width="1" height="1">b.png</image></minigame>)",
        // no offset
        R"(<minigame duration="10"><music>m</music><credits width="1" height="1">t.png</credits>
           <image time="1" fadetime="1" width="1" height="1">a.png</image>
           <image time="1" fadetime="1" width="1" height="1">b.png</image></minigame>)",
    };
    for (const char* xml : refused) {
        SCOPED_TRACE(xml);
        // One caller serves every case and each expects a lone "done", so what the case before
        // left behind must go first.
        log.ClearLogCache();
        // Pictures add up over several reads, so a reused object could become usable through the
        // pictures of earlier cases.
        cl_Credits game;
        game.FromXml(ParseElement(xml).get());
        EXPECT_FALSE(game.IsUsable());
        EXPECT_GE(log.Errors(), 1);
        game.Start("credits", &caller.logic);
        EXPECT_FALSE(game.Update(0.1f));
        EXPECT_EQ(caller.Events(), (std::vector<std::string>{"done"}));
        game.Abort();
    }
    // A second definition adds its pictures to the first one's.
    cl_Credits game;
    game.FromXml(ParseElement(refused[0]).get());
    // Neither definition would do alone, as each brings one picture and two are needed.
    game.FromXml(ParseElement(R"(<minigame duration="10"><music>m</music><credits width="1" height="1" offset="0">t.png</credits>
           <image time="1" fadetime="1" width="1" height="1">b.png</image></minigame>)").get());
    EXPECT_TRUE(game.IsUsable());
    EXPECT_EQ(game.GetImages().size(), 2u);
}

}  // namespace
