// A scene minigame in the demo's real scenes on a GL window (Xvfb): from the room it fades
// behind the curtain to the hall, is set up there, and at its end fades back to the room.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/scene/DemoRoomWorld.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "minigames/cl_MinigameManager.h"
#include "minigames/cl_SceneMinigame.h"
#include "support/SeqActionKindsGuard.h"

namespace {

using demo_room::DemoRoomWorld;

// Notes where it was set up and what the curtain showed then; ends when told to.
class cl_HallGame : public cl_SceneMinigame {
public:
    void OnSceneLoaded(const std::string& name) override
    {
        cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
        loaded += name + " in " + scenes->GetCurrentSceneName() + ";";
        alphaWhenLoaded = scenes->GetCurtain()->GetAlpha();
    }
    bool Update(float seconds) override
    {
        ++updates;
        if (finish)
            return false;
        return cl_SceneMinigame::Update(seconds);
    }
    std::string loaded;
    float alphaWhenLoaded = -1.0f;
    int updates = 0;
    bool finish = false;
};

// Mean brightness (0..255) of an RGB shot.
double Brightness(const std::vector<unsigned char>& pixels)
{
    double sum = 0.0;
    for (unsigned char value : pixels)
        sum += value;
    return pixels.empty() ? 0.0 : sum / double(pixels.size());
}

class SceneGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GLTestWorld::HasDisplay())
            GTEST_SKIP() << "no X display";
        world = std::make_unique<DemoRoomWorld>(160, 120, true);
        ASSERT_TRUE(world->Ready()) << world->Log().All();
        // The chapter's opening would play on the first tick; this test is about scenes only.
        cl_PoolManager& pools = world->Pools().pools;
        const cl_PoolManager::DelayedSendList pending = pools.GetDelayedSends();
        for (const st_DelayedSendToAsset& send : pending)
            pools.RemoveDelayedSendToAsset(send.receiver, send.event);

        const std::string chapter = std::string(RUVO_BUNDLE_DIR) + "/gamedata/chapter1/";
        ASSERT_TRUE(ParseXmlFile(roomData, chapter + "room.rvd") && roomData.RootElement());
        ASSERT_TRUE(ParseXmlFile(hallData, chapter + "hall.rvd") && hallData.RootElement());
        cl_SceneManager& scenes = world->Scenes();
        // The world's own room is not the scene manager's; the manager loads its own.
        scenes.SetCurrentScene(nullptr);
        scenes.LoadFromXml(roomData.RootElement()->FirstChildElement("scene"), "GAMEDATA", false);
        scenes.LoadFromXml(hallData.RootElement()->FirstChildElement("scene"), "GAMEDATA", false);
        ASSERT_NE(scenes.GetScene("room"), nullptr);
        ASSERT_NE(scenes.GetScene("hall"), nullptr);
        scenes.LoadScene("room", "default", false);
        ASSERT_EQ(scenes.GetCurrentSceneName(), "room");
        curtain = scenes.GetCurtain();
        ASSERT_NE(curtain, nullptr);
        ASSERT_NE(curtain->GetOverlay(), nullptr);  // the curtain is drawn
        Tick(3.0f);
        ASSERT_TRUE(curtain->IsUp());
        ASSERT_FALSE(curtain->IsFading());

        minigames = std::make_unique<cl_MinigameManager>();
        game = static_cast<cl_HallGame*>(minigames->RegisterMinigame("hallgame", std::make_unique<cl_HallGame>()));
        TiXmlElement data("minigame");
        data.SetAttribute("scene", "hall");
        game->FromXml(&data);
    }
    void TearDown() override
    {
        minigames.reset();
        if (world)
            world->Scenes().ReleaseCurrentScene();
        world.reset();
    }

    // The game's clock moves by dt steps of 0.1 s over the given time.
    void Tick(float seconds)
    {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f)
            world->Pools().clock.TriggerUpdates(0.1f);
    }
    // Steps of 0.1 s until the curtain has stopped moving (at most 5 s); the highest alpha seen.
    float RunCurtain()
    {
        float highest = curtain->GetAlpha();
        for (int i = 0; i < 50 && curtain->IsFading(); ++i) {
            world->Pools().clock.TriggerUpdates(0.1f);
            highest = std::max(highest, curtain->GetAlpha());
        }
        return highest;
    }
    std::string Current() { return world->Scenes().GetCurrentSceneName(); }

    SeqActionKindsGuard kinds;
    std::unique_ptr<DemoRoomWorld> world;
    TiXmlDocument roomData, hallData;
    cl_Curtain* curtain = nullptr;
    std::unique_ptr<cl_MinigameManager> minigames;
    cl_HallGame* game = nullptr;
};

TEST_F(SceneGLTest, FadesFromTheRoomToTheHallAndBackWhenTheGameEnds)
{
    struct st_Case {
        const char* how;
        void (*end)(cl_MinigameManager&, cl_HallGame&);
    };
    const st_Case cases[] = {
        {"its update says it is over", [](cl_MinigameManager&, cl_HallGame& g) { g.finish = true; }},
        {"it is stopped", [](cl_MinigameManager& m, cl_HallGame&) { m.StopMinigame(); }},
    };
    world->Log().ClearLogCache();
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.how);
        game->loaded.clear();
        game->finish = false;
        game->updates = 0;
        const std::vector<unsigned char> roomShot = world->Shot();
        ASSERT_TRUE(world->FrameError().empty()) << world->FrameError();
        const double roomBrightness = Brightness(roomShot);
        ASSERT_GT(roomBrightness, 20.0);
        minigames->StartMinigame("hallgame", nullptr);
        ASSERT_TRUE(minigames->IsGameActive());
        EXPECT_EQ(game->GetPreviousScene(), "room");
        EXPECT_EQ(game->loaded, "");  // the curtain falls first

        // Half way down: the room shows darkened through the curtain.
        Tick(0.6f);
        EXPECT_EQ(Current(), "");  // a change is under way
        EXPECT_GT(curtain->GetAlpha(), 0.3f);
        EXPECT_LT(curtain->GetAlpha(), 0.8f);
        EXPECT_EQ(game->loaded, "");
        const double halfWay = Brightness(world->Shot());
        EXPECT_LT(halfWay, roomBrightness * 0.8);
        EXPECT_GT(halfWay, 0.0);

        // Black: the hall is loaded behind the curtain, and the game is set up in it.
        for (int i = 0; i < 50 && game->loaded.empty(); ++i)
            world->Pools().clock.TriggerUpdates(0.1f);
        EXPECT_EQ(game->loaded, "hallgame in hall;");
        EXPECT_FLOAT_EQ(game->alphaWhenLoaded, 1.0f);
        EXPECT_LT(Brightness(world->Shot()), 1.0);  // the curtain still hides the hall
        RunCurtain();
        EXPECT_TRUE(game->IsSceneLoaded());
        EXPECT_EQ(Current(), "hall");
        EXPECT_TRUE(curtain->IsUp());
        EXPECT_GT(game->updates, 0);  // it ran through the fade
        const std::vector<unsigned char> hallShot = world->Shot();
        EXPECT_GT(Brightness(hallShot), 20.0);
        EXPECT_NE(hallShot, roomShot);

        // The end: the curtain falls again and rises on the room.
        c.end(*minigames, *game);
        world->Pools().clock.TriggerUpdates(0.1f);
        EXPECT_FALSE(minigames->IsGameActive());
        EXPECT_TRUE(curtain->IsFading());
        EXPECT_EQ(Current(), "");
        EXPECT_FLOAT_EQ(RunCurtain(), 1.0f);
        EXPECT_EQ(Current(), "room");
        EXPECT_TRUE(curtain->IsUp());
        EXPECT_EQ(game->loaded, "hallgame in hall;");  // not set up again on the way back
        const std::vector<unsigned char> backShot = world->Shot();
        // The room in view again (its camera now frames the hero at the hall's door).
        EXPECT_GT(Brightness(backShot), 20.0);
        EXPECT_NE(backShot, hallShot);
    }
    // The room's murmur has no sound system here; nothing else may go wrong.
    EXPECT_EQ(world->Log().Errors(), world->Log().Count("there is no sound system")) << world->Log().All();
}

}  // namespace
