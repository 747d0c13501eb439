/*
 * Checks the chapter loading screen on two levels: the text rules, which need no window, and the
 * built screen in a real GL window. The rendering cases share one GL world per suite and get a
 * fresh OGRE scene per test, in which a screen is started, fed with data steps and finished.
 * Overlays, textures and materials live in global OGRE managers rather than in the scene, so the
 * tests check by name what Finish removes and what it leaves for the next screen. A last suite
 * runs the same sequence without the interface data.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include "support/GLTestWorld.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "support/CapturingLogger.h"
#include "common/cl_Localizer.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "graphics/sceneloading/cl_ChapterLoadingScreen.h"

namespace {
// Both times stay at zero, so results do not depend on how fast the test runs.
class TestClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
};

struct CountingListener : IGameTimeListener {
    void Update(float dt) override
    {
        ++calls;
        lastDt = dt;
    }
    int calls = 0;
    // Starts at a value that no check expects, so a later 0 proves that Update was called with 0
    // and is not just the initial value.
    float lastDt = -1.0f;
};

TEST(ChapterLoadingScreenText, FlavourNumberChangesOnlyAboveEachThreshold)
{
    // A threshold itself still belongs to the lower number: 0.3 gives 1 and 0.3001 gives 2. The
    // last pair of values shows that progress beyond 1 stays at number 4.
    const struct {
        float progress;
        int number;
    } cases[] = {{0.0f, 1}, {0.3f, 1}, {0.3001f, 2}, {0.6f, 2}, {0.6001f, 3}, {0.95f, 3}, {0.9501f, 4}, {1.3f, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(cl_ChapterLoadingScreen::GetFlavorNumber(c.progress), c.number) << c.progress;
}

TEST(ChapterLoadingScreenText, PercentageIsTruncated)
{
    // 0.999 is 99.9 percent and must read 99%, so the display does not claim completion early.
    // Values above 1 are not capped, hence 125% for 1.25.
    const struct {
        float progress;
        const char* text;
    } cases[] = {{0.0f, "0%"}, {0.999f, "99%"}, {0.5f, "50%"}, {1.25f, "125%"}};
    for (const auto& c : cases)
        EXPECT_EQ(cl_ChapterLoadingScreen::GetPercentageText(c.progress), c.text) << c.progress;
}

TEST(ChapterLoadingScreenText, FlavourTextsComeFromTheLocalizer)
{
    {
        // The text getters work without a scene. The key is the title key, then
        // "_LoadingScreenFlavor" and the number, and it is returned as it stands when nothing can
        // translate it.
        cl_ChapterLoadingScreen screen(nullptr, "chapter1_title", "", "");
        EXPECT_EQ(screen.GetFlavorText(2), "chapter1_title_LoadingScreenFlavor2");  // no localizer
    }
    // The localizer is not handed to the screen; creating it is enough for the screen to find it.
    // The block above ends before this line, so its lookup ran without one.
    cl_Localizer localizer;
    localizer.ParseLine("chapter1_title;The Inn", ';');
    localizer.ParseLine("chapter1_title_LoadingScreenFlavor3;Sweeping the floor", ';');
    cl_ChapterLoadingScreen screen(nullptr, "chapter1_title", "At night", "chapter1_illu.png");
    EXPECT_EQ(screen.GetTitle(), "The Inn");
    // The subtitle has no entry in the localizer and comes back unchanged.
    EXPECT_EQ(screen.GetSubtitle(), "At night");
    EXPECT_EQ(screen.GetFlavorText(3), "Sweeping the floor");
    // Only number 3 was given a text, so number 4 falls back to its key even though a localizer
    // exists.
    EXPECT_EQ(screen.GetFlavorText(4), "chapter1_title_LoadingScreenFlavor4");
}

// Rendering cases: a GL window under Xvfb with the bundle's interface data (or none).
class ChapterLoadingScreenTest : public ::testing::Test {
protected:
    // Runs once for the suite, so that the window and the resources are not set up again for each
    // test. Without a display the pointer stays null and SetUp skips the tests.
    static void SetUpTestSuite()
    {
        if (GLTestWorld::HasDisplay())
            world = new GLTestWorld(true);
    }
    static void TearDownTestSuite()
    {
        delete world;
        // The suite without data shares this static pointer through inheritance, so it must not be
        // left pointing at the deleted world.
        world = nullptr;
    }
    void SetUp() override
    {
        if (!world)
            GTEST_SKIP() << "no X display";
        scene = world->CreateScene("loading_screen");
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when there is no world, and after a test that has
        // destroyed the scene itself and cleared the pointer.
        if (world && scene)
            world->DestroyScene(scene);
    }
    static GLTestWorld* world;
    Ogre::SceneManager* scene = nullptr;
};
GLTestWorld* ChapterLoadingScreenTest::world = nullptr;

TEST_F(ChapterLoadingScreenTest, BuildsTheSceneCountsProgressAndCleansUp)
{
    cl_CapturingLogger log;
    TestClock clock;
    CountingListener sound;
    // The clock is given a pointer to a local object, so the listener is unregistered again at the
    // end of the test.
    clock.RegisterCriticalListener(&sound);
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();

    cl_ChapterLoadingScreen screen(scene, "chapter1_title", "", "chapter1_illu.png");
    screen.Start(world->window, 2, 2, 0.5f, 1);
    Ogre::Overlay* overlay = overlays.getByName("ChapterLoadScreen");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getZOrder(), 500);
    EXPECT_TRUE(overlay->isVisible());
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "ChapterLoadScreen/Screen" + std::to_string(i);
        ASSERT_TRUE(overlays.hasOverlayElement(name));
        EXPECT_EQ(overlays.getOverlayElement(name)->getMaterialName(), "ChapterLoadScreen/BG" + std::to_string(i));
    }
    // 160 x 120 window: panels 0.64 wide, 0.64 * 4/3 high, starting at y0 = 0.
    Ogre::OverlayElement* fourth = overlays.getOverlayElement("ChapterLoadScreen/Screen4");
    // The fourth panel is the lower right of a two by two grid, at left 0.64 and top 0.8533. As it
    // is 0.64 wide, it ends at 1.28 and so reaches past the right edge of the window.
    EXPECT_NEAR(fourth->getLeft(), 0.64f, 1e-5f);
    EXPECT_NEAR(fourth->getTop(), 0.64f * 160.0f / 120.0f, 1e-5f);
    EXPECT_NEAR(scene->getCamera("loadingscreencam")->getFOVy().valueRadians(), 0.759237f, 1e-5f);
    // The camera looks from its spot at the plane's target without rolling.
    Ogre::Camera* camera = scene->getCamera("loadingscreencam");
    const Ogre::Vector3 eye(41.65949f, 112.99934f, 72.61241f);
    EXPECT_TRUE(camera->getDerivedPosition().positionEquals(eye, 1e-3f)) << camera->getDerivedPosition();
    const Ogre::Vector3 towards = (Ogre::Vector3(3.0113864f, 63.469692f, -13.605937f) - eye).normalisedCopy();
    EXPECT_TRUE(camera->getDerivedDirection().positionEquals(towards, 1e-4f)) << camera->getDerivedDirection();
    // A camera without roll keeps its right vector horizontal, whatever its pitch and heading, so
    // the y part must be zero.
    EXPECT_NEAR(camera->getDerivedRight().y, 0.0f, 1e-4f);
    ASSERT_TRUE(scene->hasEntity("_ChapterLoadingPlaneEntity"));
    Ogre::Entity* plane = scene->getEntity("_ChapterLoadingPlaneEntity");
    // OGRE puts overlays into queue group 100, so group 101 draws the bar's plane after the
    // background panels instead of beneath them.
    EXPECT_EQ(plane->getRenderQueueGroup(), 101);
    EXPECT_EQ(plane->getSubEntity(0)->getMaterialName(), "_LoadingBarRTT");
    EXPECT_TRUE(plane->getParentSceneNode()->getPosition().positionEquals(Ogre::Vector3(11.120811f, 75.945274f, 9.346225f)));
    ASSERT_NE(screen.GetPrinter(), nullptr);
    EXPECT_TRUE(screen.GetPrinter()->IsValid());
    EXPECT_EQ(screen.GetPrintables().at("percentage").text, "0%");
    EXPECT_EQ(screen.GetPrinter()->GetPrintedCount(), 1);  // the bar; no font in the demo data

    // Half the whole is data: ten data steps of 0.05 each.
    screen.OnDataLoadStarted(10);
    for (int i = 0; i < 6; ++i)
        screen.OnDataLoadStepDone();
    // Six of the ten steps give 6 * 0.05 = 0.3; all ten would reach 0.5, the share given to Start.
    EXPECT_NEAR(screen.GetProgress(), 0.3f, 1e-5f);
    // The critical listener is updated once per data step. The exact count also shows that Start
    // and OnDataLoadStarted did not call it.
    EXPECT_EQ(sound.calls, 6);
    EXPECT_EQ(sound.lastDt, 0.0f);
    const st_Printable& bar = screen.GetPrintables().at("bar");
    // The width grows in proportion to progress: 0.3 * 0.61035 is about 0.1831.
    EXPECT_NEAR(bar.width, screen.GetProgress() * 0.61035f, 1e-6f);
    // The third value follows progress just as the width does, so the bar uncovers its picture
    // instead of stretching it. Only the first eight characters are compared, because the digits
    // after them depend on float rounding.
    EXPECT_EQ(bar.params.at("uv_coords").substr(0, 8), "0 0 0.30");
    // The expected text is computed from the actual progress and not written as "30%": six float
    // additions may end just below 0.3, and truncation would then give 29%.
    EXPECT_EQ(screen.GetPrintables().at("percentage").text,
              cl_ChapterLoadingScreen::GetPercentageText(screen.GetProgress()));

    // Finish takes down the overlay, its elements, the plane, the printer and the extra camera.
    // The overlay manager is global, so leftovers would clash by name with the next screen. The
    // bar's texture and material stay, and the next test depends on that.
    screen.Finish();
    EXPECT_EQ(overlays.getByName("ChapterLoadScreen"), nullptr);
    EXPECT_FALSE(overlays.hasOverlayElement("ChapterLoadScreen/Screen1"));
    EXPECT_FALSE(scene->hasEntity("_ChapterLoadingPlaneEntity"));
    EXPECT_EQ(screen.GetPrinter(), nullptr);
    EXPECT_FALSE(scene->hasCamera("RTTCamera"));
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().getByName("_LoadingBarRTTTexture", "INTERFACEDATA"));
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName("_LoadingBarRTT", "INTERFACEDATA"));
    EXPECT_FALSE(log.Contains("missing"));
    clock.UnregisterCriticalListener(&sound);
}

TEST_F(ChapterLoadingScreenTest, SecondScreenReusesTextureAndMaterialAndSwapsTheIllustration)
{
    cl_CapturingLogger log;
    {
        cl_ChapterLoadingScreen first(scene, "chapter1_title", "", "chapter1_illu.png");
        first.Start(world->window, 2, 2, 0.5f, 1);
        first.Finish();
    }
    // The pointers are taken before the second screen starts. Comparing them afterwards shows that
    // the same objects are used again, where a lookup by name alone would also accept newly
    // created ones.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("_LoadingBarRTTTexture", "INTERFACEDATA");
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName("_LoadingBarRTT", "INTERFACEDATA");
    ASSERT_TRUE(texture && material);
    // The bundle's menu may already have declared the picture.
    if (!Ogre::TextureManager::getSingleton().resourceExists("chapter2_illu.png", "INTERFACEDATA"))
        Ogre::TextureManager::getSingleton().createManual("chapter2_illu.png", "INTERFACEDATA", Ogre::TEX_TYPE_2D, 4, 4,
                                                          0, Ogre::PF_A8R8G8B8);
    cl_ChapterLoadingScreen second(scene, "chapter2_title", "", "chapter2_illu.png");
    second.Start(world->window, 2, 2, 0.5f, 1);
    EXPECT_EQ(Ogre::TextureManager::getSingleton().getByName("_LoadingBarRTTTexture", "INTERFACEDATA"), texture);
    EXPECT_EQ(Ogre::MaterialManager::getSingleton().getByName("_LoadingBarRTT", "INTERFACEDATA"), material);
    Ogre::Technique* technique = material->getTechnique(0);
    // Pass 0 shows the rendered bar and pass 1 the illustration. Exactly two passes means that the
    // second screen replaced the picture in the existing pass and did not append another.
    ASSERT_EQ(technique->getNumPasses(), 2u);
    EXPECT_EQ(technique->getPass(0)->getTextureUnitState(0)->getTextureName(), "_LoadingBarRTTTexture");
    EXPECT_EQ(technique->getPass(1)->getTextureUnitState(0)->getTextureName(), "chapter2_illu.png");
    second.Finish();
    EXPECT_FALSE(log.Contains("missing"));
}

TEST_F(ChapterLoadingScreenTest, AFinishedScreenOutlivesItsScene)
{
    // Held by pointer so that the destructor can be run at a chosen moment, after the scene is
    // gone. Finish has to come before DestroyScene, since it removes what the screen put into that
    // scene.
    std::unique_ptr<cl_ChapterLoadingScreen> screen(new cl_ChapterLoadingScreen(scene, "chapter1_title", "", ""));
    screen->Start(world->window, 2, 2, 0.5f, 1);
    screen->Finish();
    world->DestroyScene(scene);
    // Keeps TearDown from destroying the same scene a second time.
    scene = nullptr;
    screen.reset();  // must not reach into the destroyed scene
}

class ChapterLoadingScreenWithoutData : public ChapterLoadingScreenTest {
protected:
    // Hides the base class's function of the same name, so this suite gets a world without the
    // interface data. SetUp, TearDown and the suite's teardown are inherited unchanged.
    static void SetUpTestSuite()
    {
        if (GLTestWorld::HasDisplay())
            world = new GLTestWorld(false);
    }
};

TEST_F(ChapterLoadingScreenWithoutData, MissingMeshMaterialsAndIllustrationAreLoggedAndProgressStillCounts)
{
    cl_CapturingLogger log;
    cl_ChapterLoadingScreen screen(scene, "chapter1_title", "", "nowhere_illu.png");
    EXPECT_NO_THROW(screen.Start(world->window, 2, 2, 0.5f, 1));
    EXPECT_TRUE(log.Contains("Loading screen mesh 'ladeplane.mesh' is missing"));
    EXPECT_TRUE(log.Contains("Loading screen material 'ChapterLoadScreen/BG1' is missing"));
    EXPECT_TRUE(log.Contains("Loading screen illustration 'nowhere_illu.png' is missing"));
    EXPECT_FALSE(scene->hasEntity("_ChapterLoadingPlaneEntity"));
    // The overlay is created even though its materials are absent, so Finish still has something
    // to remove.
    EXPECT_NE(Ogre::OverlayManager::getSingleton().getByName("ChapterLoadScreen"), nullptr);
    screen.OnDataLoadStarted(2);
    EXPECT_NO_THROW(screen.OnDataLoadStepDone());  // the bar material is missing too
    // Two data steps share the 0.5 given to Start, so one step is worth 0.25. Progress is counted
    // whether or not the bar can be drawn.
    EXPECT_NEAR(screen.GetProgress(), 0.25f, 1e-6f);
    EXPECT_EQ(screen.GetPrintables().at("percentage").text, "25%");
    // Finish has to cope with a partly built screen, here one without the bar's plane, and still
    // remove the overlay.
    EXPECT_NO_THROW(screen.Finish());
    EXPECT_EQ(Ogre::OverlayManager::getSingleton().getByName("ChapterLoadScreen"), nullptr);
}

}  // namespace
