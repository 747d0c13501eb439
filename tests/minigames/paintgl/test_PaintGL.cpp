// The painting game on a GL window (Xvfb) with the demo's materials and pictures: strokes reach
// the committed painting in their colour, a painting of the solution's band wins, the result is
// copied into the scene's canvas texture, and missing data leaves a game that paints nothing.
#include <gtest/gtest.h>
#include <memory>
#include "minigames/MinigameTestSupport.h"
#include "minigames/paint/PaintRules.h"
#include "support/PaintGLWorld.h"

namespace {

// The demo's colours (tools/paint/gen_paint.cpp) as A8R8G8B8 without alpha.
constexpr std::uint32_t kRed = 0xc82828u, kGreen = 0x28a03cu, kBlank = 0xe8e0c8u;

bool Near(std::uint32_t pixel, std::uint32_t colour)
{
    return PaintRules::PixelsMatch(pixel, colour);
}

class PaintGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (GLTestWorld::HasDisplay())
            world = new st_PaintGLWorld(true);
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
        game = std::make_unique<cl_GLPaint>(world->scene);
        TiXmlDocument doc;
        doc.Parse("<minigame><accuracy>0.9</accuracy><brush>0.12</brush></minigame>");
        game->FromXml(doc.RootElement());
        game->Start("mg_paint", &caller.logic);
        ASSERT_TRUE(game->IsReady()) << log.All();
    }
    void TearDown() override
    {
        if (game)
            game->Abort();
    }

    static st_PaintGLWorld* world;
    cl_CapturingLogger log;
    cl_HandClock clock;
    st_EventCaller caller{log};
    std::unique_ptr<cl_GLPaint> game;
};
st_PaintGLWorld* PaintGLTest::world = nullptr;

TEST_F(PaintGLTest, StrokesReachThePaintingInTheirColour)
{
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBackgroundTexture, 0.5f, 0.5f), kBlank));
    game->paint(Ogre::Vector2(0.3f, 0.5f));
    // Before the commit the stroke is in the live layer only.
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBackgroundTexture, 0.3f, 0.5f), kBlank));
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kLiveTexture, 0.3f, 0.5f), kRed));
    EXPECT_EQ(st_PaintGLWorld::At(cl_MGPaint::kLiveTexture, 0.8f, 0.5f) >> 24, 0u) << "transparent elsewhere";
    game->Commit();
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBackgroundTexture, 0.3f, 0.5f), kRed));
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBufferTexture, 0.3f, 0.5f), kRed));
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBackgroundTexture, 0.8f, 0.5f), kBlank));

    // The key 2 paints green over it; the red stays where green did not go.
    game->KeyPressed(3);
    game->paint(Ogre::Vector2(0.3f, 0.5f));
    game->Commit();
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBackgroundTexture, 0.3f, 0.5f), kGreen));
    game->KeyPressed(2);
    game->paint(Ogre::Vector2(0.7f, 0.2f));
    game->Commit();
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBackgroundTexture, 0.3f, 0.5f), kGreen));
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBackgroundTexture, 0.7f, 0.2f), kRed));
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

TEST_F(PaintGLTest, ThePaintingIsJudgedAgainstTheSolutionAndCopiedToTheScene)
{
    EXPECT_FALSE(game->checkResult()) << "the blank canvas is two thirds of the solution";
    game->Drag(0.4f);
    EXPECT_FALSE(game->checkResult()) << "one stroke is not the band";
    game->Drag(0.5f);
    game->Drag(0.6f);
    EXPECT_TRUE(game->checkResult()) << log.All();
    game->KeyPressed(cl_MGPaint::kKeyEscape);
    EXPECT_EQ(caller.Events(), std::vector<std::string>{"win"});
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kSceneTexture, 0.5f, 0.5f), kRed));
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kSceneTexture, 0.5f, 0.1f), kBlank));

    // A new start begins on a blank canvas; painting outside the band loses.
    game->Abort();
    game->Start("mg_paint", &caller.logic);
    EXPECT_TRUE(Near(st_PaintGLWorld::At(cl_MGPaint::kBackgroundTexture, 0.5f, 0.5f), kBlank));
    game->Drag(0.1f);
    game->Drag(0.2f);
    game->KeyPressed(cl_MGPaint::kKeyEscape);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"win", "lose"}));
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

TEST(PaintGLMissingData, AGameWithoutItsMaterialsPaintsNothing)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    cl_CapturingLogger log;
    cl_HandClock clock;
    st_EventCaller caller{log};
    st_PaintGLWorld world(false);
    cl_GLPaint game(world.scene);
    game.Start("mg_paint", &caller.logic);
    EXPECT_FALSE(game.IsReady());
    EXPECT_EQ(log.Count("the material 'mg_paint_brush' does not exist"), 1) << log.All();
    EXPECT_EQ(log.Count("the texture 'mg_paint_solution.dds' cannot be loaded"), 1) << log.All();
    game.paint(Ogre::Vector2(0.5f, 0.5f));
    EXPECT_EQ(game.GetPendingStrokes(), 0u);
    game.KeyPressed(cl_MGPaint::kKeyEscape);
    EXPECT_EQ(caller.Events(), std::vector<std::string>{"lose"});
    game.Abort();
}

}  // namespace
