/*
 * Checks the timing, notices and overlay of cl_Curtain, which fades the screen to black and back.
 * The timing tests need no window: they call Update with chosen steps and read alpha, remaining
 * time and the notices sent to listeners. The overlay tests read the centre pixel of a GL window
 * with a white background, so the blackness on screen can be measured against alpha. Down and Up
 * start a fade and end in a notice, while SetDown and SetUp change the state silently.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "support/PixelProbe.h"
#include "support/CapturingLogger.h"
#include "support/GLTestWorld.h"
#include "graphics/scene/cl_Curtain.h"

namespace {

// Keeps the notices in the order they come, so tests can check their number and sequence together.
struct NoticeLog : ICurtainListener {
    void OnCurtainDown() override { notices.push_back("down"); }
    void OnCurtainUp() override { notices.push_back("up"); }
    std::vector<std::string> notices;
};

// Updates until the notice comes; returns the number of updates, or -1.
int UpdatesUntilNotice(cl_Curtain& curtain, NoticeLog& log, float dt, int limit, int* alphaFullAt = nullptr)
{
    // Compares with the count at entry, so a log that already holds notices can be used again.
    // Updates made before the call are not counted, which is why callers add 1 for their own first
    // step.
    const size_t before = log.notices.size();
    for (int i = 1; i <= limit; ++i) {
        curtain.Update(dt);
        // Records only the first update at which alpha has reached an end while the fade still
        // runs. The caller must pass in -1, or nothing is recorded.
        if (alphaFullAt && *alphaFullAt < 0 && (curtain.GetAlpha() == 1.0f || curtain.GetAlpha() == 0.0f) &&
            curtain.IsFading())
            *alphaFullAt = i;
        if (log.notices.size() != before)
            return i;
    }
    return -1;
}

} // namespace

TEST(CurtainTiming, FadeDownAtSixtyUpdatesPerSecond)
{
    NoticeLog log;
    cl_Curtain curtain;
    curtain.AddListener(&log);
    curtain.SetUp();
    // The first update takes off only 0.001 whatever its time step. The remaining 0.999 s needs 60
    // steps of 1/60 s, since 59 leave about 0.016 s, so the end comes on update 61.
    curtain.Down(1.0f);
    EXPECT_EQ(curtain.GetAlpha(), 0.0f);
    curtain.Update(1.0f / 60.0f);
    EXPECT_NEAR(curtain.GetRemaining(), 0.999f, 1e-6f);  // the tiny first step
    EXPECT_NEAR(curtain.GetAlpha(), 0.001f, 1e-5f);
    int full = -1;
    const int notice = UpdatesUntilNotice(curtain, log, 1.0f / 60.0f, 200, &full);
    EXPECT_EQ(full + 1, 61);    // alpha reaches 1 on the 61st update
    EXPECT_EQ(notice + 1, 62);  // the notice comes one update later
    EXPECT_EQ(log.notices, std::vector<std::string>{"down"});
    EXPECT_FALSE(curtain.IsUp());
    EXPECT_EQ(curtain.GetAlpha(), 1.0f);
}

TEST(CurtainTiming, StepsAreCappedAndFadesRunBothWays)
{
    // Update counts include the first 0.001 step and the extra update that brings the notice. With
    // a 0.5 s step, each later step counts as 0.1, so eleven updates reach the end and the twelfth
    // notifies.
    const struct {
        bool down;
        float duration, dt;
        int updatesToNotice;
        const char* notice;
    } cases[] = {
        {true, 1.0f, 0.5f, 12, "down"},   // 0.001 + 10 x 0.1 (capped), then the notice
        {false, 0.3f, 0.05f, 8, "up"},    // 0.001 + 6 x 0.05
        {false, 0.0005f, 1.0f, 2, "up"},  // the first step ends it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        NoticeLog log;
        cl_Curtain curtain;
        curtain.AddListener(&log);
        if (c.down)
            curtain.Down(c.duration);
        else
            curtain.Up(c.duration);
        EXPECT_EQ(curtain.GetAlpha(), c.down ? 0.0f : 1.0f);
        curtain.Update(c.dt);
        // For the 0.0005 s fade the formula would give 0.001 / 0.0005 = 2, outside the range of
        // alpha, so that case is checked only at its end.
        if (c.duration > 0.001f) {
            EXPECT_NEAR(curtain.GetAlpha(), c.down ? 0.001f / c.duration : 1.0f - 0.001f / c.duration, 1e-4f);
        }
        EXPECT_EQ(UpdatesUntilNotice(curtain, log, c.dt, 100) + 1, c.updatesToNotice);
        EXPECT_EQ(log.notices, std::vector<std::string>{c.notice});
        EXPECT_EQ(curtain.GetAlpha(), c.down ? 1.0f : 0.0f);
        EXPECT_EQ(curtain.IsUp(), !c.down);
    }
}

TEST(CurtainTiming, ImmediateFadesNotifyInsideTheCallAndSettersNever)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NoticeLog log;
    cl_Curtain curtain;
    curtain.AddListener(&log);
    // Zero, negative and NaN durations finish inside the call: the notice is there before any
    // Update.
    for (float s : {0.0f, -1.0f, nan}) {
        log.notices.clear();
        curtain.Down(s);
        EXPECT_EQ(log.notices, std::vector<std::string>{"down"}) << s;
        EXPECT_EQ(curtain.GetAlpha(), 1.0f);
        curtain.Up(s);
        EXPECT_EQ(log.notices, (std::vector<std::string>{"down", "up"})) << s;
        EXPECT_EQ(curtain.GetAlpha(), 0.0f);
    }
    log.notices.clear();
    curtain.SetDown();
    EXPECT_EQ(curtain.GetAlpha(), 1.0f);
    EXPECT_FALSE(curtain.IsUp());
    curtain.SetUp();
    EXPECT_EQ(curtain.GetAlpha(), 0.0f);
    // An update after the setters must not deliver a late notice either.
    curtain.Update(0.1f);
    EXPECT_TRUE(log.notices.empty());
}

// A fade time that is no finite number would never run out: the curtain arrives at once, as for
// 0, with a warning.
TEST(CurtainTiming, FadeTimesThatAreNoFiniteNumberArriveAtOnce)
{
    const float inf = std::numeric_limits<float>::infinity();
    cl_CapturingLogger logger;
    NoticeLog log;
    cl_Curtain curtain;
    curtain.AddListener(&log);
    for (float s : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(s);
        log.notices.clear();
        // Emptied on each pass, so the count of 2 below means one warning from Down and one from
        // Up.
        logger.lines.clear();
        curtain.Down(s);
        EXPECT_EQ(log.notices, std::vector<std::string>{"down"});
        EXPECT_EQ(curtain.GetAlpha(), 1.0f);
        curtain.Up(s);
        EXPECT_EQ(log.notices, (std::vector<std::string>{"down", "up"}));
        EXPECT_EQ(curtain.GetAlpha(), 0.0f);
        EXPECT_FALSE(curtain.IsFading());
        EXPECT_EQ(logger.Count(LOGTYPE_WARNING, "not a finite number"), 2) << logger.All();
    }
}

TEST(CurtainTiming, ANewFadeStartsFromTheFarEnd)
{
    cl_Curtain curtain;
    curtain.SetDown();
    curtain.Down(1.0f);  // already black: shows the scene at once and fades again
    EXPECT_EQ(curtain.GetAlpha(), 0.0f);
    EXPECT_TRUE(curtain.IsUp());
    // This 0.05 s counts as only 0.001, being the first step, and the 0.5 s after it is capped at
    // 0.1, which together give 0.101.
    curtain.Update(0.05f);
    curtain.Update(0.5f);
    EXPECT_NEAR(curtain.GetAlpha(), 0.101f, 1e-4f);
    // Starting the opposite fade half way does not carry on from 0.101: alpha jumps to 1 and fades
    // from there.
    curtain.Up(2.0f);
    EXPECT_EQ(curtain.GetAlpha(), 1.0f);
}

TEST(CurtainListeners, ListenersMayRemoveThemselvesAndDuplicatesHearTwice)
{
    cl_Curtain curtain;
    std::vector<std::string> heard;
    struct Remover : ICurtainListener {
        Remover(cl_Curtain& c, std::vector<std::string>& h) : curtain(c), heard(h) {}
        void OnCurtainDown() override
        {
            heard.push_back("remover");
            // Removes itself while the curtain is still going through its listeners. Those after
            // it must still be called, so the notification must not be upset by a change to the
            // list.
            curtain.RemoveListener(this);
        }
        void OnCurtainUp() override {}
        cl_Curtain& curtain;
        std::vector<std::string>& heard;
    } remover(curtain, heard);
    struct Named : ICurtainListener {
        Named(std::vector<std::string>& h, const char* n) : heard(h), name(n) {}
        void OnCurtainDown() override { heard.push_back(name); }
        void OnCurtainUp() override { heard.push_back(std::string(name) + " up"); }
        std::vector<std::string>& heard;
        const char* name;
    } first(heard, "first"), last(heard, "last");
    curtain.AddListener(&first);
    curtain.AddListener(&remover);
    curtain.AddListener(&last);
    curtain.AddListener(&first);
    curtain.Down(0.0f);
    // Listeners are called in the order they were added, and one added twice is called twice.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "remover", "last", "first"}));
    heard.clear();
    curtain.RemoveListener(&first);  // every occurrence
    curtain.Down(0.0f);
    EXPECT_EQ(heard, std::vector<std::string>{"last"});
}

// With the overlay: a GL window under Xvfb.
class CurtainOverlayTest : public ::testing::Test {
protected:
    // The GL window is shared by the tests of this suite; without a display it stays null and
    // SetUp skips each test.
    static void SetUpTestSuite()
    {
        if (GLTestWorld::HasDisplay())
            world = new GLTestWorld(false);
    }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }
    void SetUp() override
    {
        if (!world)
            GTEST_SKIP() << "no X display";
        scene = world->CreateScene("curtain");
        // White behind the curtain makes the centre pixel a direct measure: the blacker the
        // overlay, the lower the value.
        world->window->getViewport(0)->setBackgroundColour(Ogre::ColourValue::White);
    }
    void TearDown() override
    {
        if (world && scene)
            world->DestroyScene(scene);
    }
    st_Rgb Centre()
    {
        const std::vector<unsigned char> pixels = ReadWindow(world->window);
        return PixelAt(pixels, world->window->getWidth(), world->window->getWidth() / 2, world->window->getHeight() / 2);
    }
    static GLTestWorld* world;
    Ogre::SceneManager* scene = nullptr;
};
GLTestWorld* CurtainOverlayTest::world = nullptr;

TEST_F(CurtainOverlayTest, TheScreenReallyGoesBlackAndClearsAgain)
{
    cl_CapturingLogger log;
    NoticeLog notices;
    cl_Curtain curtain;
    curtain.AddListener(&notices);
    ASSERT_TRUE(curtain.InitOverlay(true));
    // The overlay can be built only once per curtain; a second call is refused and leaves the
    // first in place, as the lookup below shows.
    EXPECT_FALSE(curtain.InitOverlay(true));
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName("Overlay/Fade");
    ASSERT_EQ(overlay, curtain.GetOverlay());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->getChild("FadePanel")->getMaterialName(), "Material/Fade");

    st_Rgb c = Centre();
    // The three channels are added up, so this asks for an average above 240 out of 255, allowing
    // for small rounding.
    EXPECT_GT(c.r + c.g + c.b, 3 * 240);

    curtain.Down(0.5f);
    // As the first step of the fade this counts as 0.001 s, not 0.1. The next takes 0.1, leaving
    // 0.399 of 0.5 s, so the white shows at about 80 %, a red value near 203.
    curtain.Update(0.1f);
    curtain.Update(0.2f);  // capped at 0.1: 0.399 s left, about 20 % black
    c = Centre();
    EXPECT_NEAR(c.r, 255 * (0.399 / 0.5), 12);

    int updates = UpdatesUntilNotice(curtain, notices, 0.1f, 20);
    EXPECT_GT(updates, 0);
    c = Centre();
    EXPECT_LT(c.r + c.g + c.b, 3 * 8);

    // Something hides the overlay: the next update shows it again, still black.
    overlay->hide();
    // Even a step of zero time has to bring the overlay back, so the check cannot depend on a
    // running fade.
    curtain.Update(0.0f);
    EXPECT_TRUE(overlay->isVisible());
    c = Centre();
    EXPECT_LT(c.r + c.g + c.b, 3 * 8);

    curtain.Up(0.0f);
    c = Centre();
    EXPECT_GT(c.r + c.g + c.b, 3 * 240);
    EXPECT_EQ(notices.notices, (std::vector<std::string>{"down", "up"}));
}

TEST_F(CurtainOverlayTest, ASecondCurtainCanBuildItsOverlayAfterTheFirstIsGone)
{
    {
        cl_Curtain first;
        // Passing false starts with a black screen, and true with a clear one.
        ASSERT_TRUE(first.InitOverlay(false));
        const st_Rgb c = Centre();
        EXPECT_LT(c.r + c.g + c.b, 3 * 8);
    }
    // The name must be free again, because OGRE's overlay manager refuses a second overlay with
    // the same name. The inner scope makes sure the first curtain is gone by now.
    EXPECT_EQ(Ogre::OverlayManager::getSingleton().getByName("Overlay/Fade"), nullptr);
    cl_Curtain second;
    EXPECT_TRUE(second.InitOverlay(true));
    const st_Rgb c = Centre();
    EXPECT_GT(c.r + c.g + c.b, 3 * 240);
}
