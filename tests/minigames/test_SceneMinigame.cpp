// Scene minigames fade to their scene and back, over the real scene manager and curtain with
// a stand-in scene loader.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "MinigameTestSupport.h"
#include "SceneMinigameWorld.h"
#include "graphics/scene/SceneTestSupport.h"
#include "graphics/scene/cl_Camera.h"
#include "minigames/cl_MGAnim.h"
#include "minigames/cl_SceneMinigame.h"

namespace {

class cl_NoteLoader : public ISceneLoaderSteps {
public:
    void Load(cl_Scene* scene, Ogre::SceneManager* sceneManager, Ogre::Camera*, const std::string&, int) override
    {
        record += "load " + SceneId(scene) + ";";
        scene->SetOgreSceneManager(sceneManager);
        if (onLoad)
            onLoad(scene, sceneManager);
    }
    std::function<void(cl_Scene*, Ogre::SceneManager*)> onLoad;
    void Reload(cl_Scene* scene, TiXmlElement* description, int) override
    {
        if (description)
            scene->SetSceneDescription(description);
    }
    void Unload(cl_Scene* scene) override
    {
        record += "unload " + SceneId(scene) + ";";
        if (onUnload)
            onUnload(scene);
    }
    std::function<void(cl_Scene*)> onUnload;
    void NotifyOnLeavingSceneSoon(float) override {}
    void InitShadows() override {}
    std::string record;
};

// Notes its set-up with the scene that is current then.
class cl_SceneGame : public cl_SceneMinigame {
public:
    void OnSceneLoaded(const std::string& name) override
    {
        cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
        loaded += name + " in " + (scenes->GetCurrentScene() ? SceneId(scenes->GetCurrentScene()) : "-") + ";";
    }
    std::string loaded;
};

class SceneMinigameTest : public SceneMinigameWorld {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpScenes(loader, {R"(<scene assetref="scenes_hall"/>)", R"(<scene assetref="scenes_yard"/>)",
                                                     R"(<scene assetref="scenes_menu" isOverlay="true"/>)"}));
        loader.record.clear();
        pools.log.ClearLogCache();
    }
    void Read(cl_Minigame& game, const std::string& xml)
    {
        std::unique_ptr<TiXmlElement> element = ParseElement(xml);
        game.FromXml(element.get());
    }
    std::string Current() { return scenes->GetCurrentSceneName(); }

    cl_NoteLoader loader;
};

TEST_F(SceneMinigameTest, FadesToItsSceneIsSetUpThereAndFadesBack)
{
    cl_SceneGame game;
    Read(game, R"(<minigame scene="scenes_yard"/>)");
    game.Start("lockpick", nullptr);
    EXPECT_EQ(game.GetPreviousScene(), "scenes_hall");
    EXPECT_EQ(game.loaded, "");           // the curtain falls first
    EXPECT_TRUE(game.Update(0.1f));       // input and updates during the fade are borne
    game.MouseUp(0.5f, 0.5f, 0);
    RunCurtain();
    EXPECT_EQ(game.loaded, "lockpick in scenes_yard;");
    EXPECT_EQ(Current(), "scenes_yard");
    EXPECT_TRUE(game.IsSceneLoaded());

    // An unrelated change later does not set the game up again.
    scenes->FadeToScene("scenes_hall");
    RunCurtain();
    scenes->FadeToScene("scenes_yard");
    RunCurtain();
    EXPECT_EQ(game.loaded, "lockpick in scenes_yard;");

    loader.record.clear();
    game.Abort();
    RunCurtain();
    EXPECT_EQ(Current(), "scenes_hall");
    EXPECT_EQ(loader.record, "unload scenes_yard;load scenes_hall;");
    EXPECT_EQ(pools.log.Errors(), 0) << pools.log.All();
}

TEST_F(SceneMinigameTest, AGameInTheCurrentSceneIsSetUpAtOnceAndDoesNotFade)
{
    cl_SceneGame game;
    Read(game, R"(<minigame scene="scenes_hall"/>)");
    game.Start("table", nullptr);
    EXPECT_EQ(game.loaded, "table in scenes_hall;");
    EXPECT_FALSE(scenes->GetCurtain()->IsFading());
    EXPECT_TRUE(game.Update(0.1f));
    game.Abort();
    RunCurtain();
    EXPECT_EQ(loader.record, "");
    EXPECT_EQ(Current(), "scenes_hall");
}

TEST_F(SceneMinigameTest, AnUnreachableSceneEndsTheGameAndLeavesTheCurtainAlone)
{
    for (const char* scene : {"scenes_nowhere", "scenes_menu"}) {
        SCOPED_TRACE(scene);
        auto* game = static_cast<cl_SceneGame*>(manager->RegisterMinigame(std::string("g_") + scene,
                                                                          std::make_unique<cl_SceneGame>()));
        Read(*game, std::string("<minigame scene=\"") + scene + "\"/>");
        pools.log.ClearLogCache();
        manager->StartMinigame(std::string("g_") + scene, nullptr);
        EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, std::string("cannot play in the scene '") + scene + "'"), 1)
            << pools.log.All();
        manager->Update(0.1f);
        EXPECT_FALSE(manager->IsGameActive());
        // Nobody waits for the curtain: a later change sets nothing up, and no fade went back.
        scenes->FadeToScene("scenes_yard");
        RunCurtain();
        scenes->FadeToScene("scenes_hall");
        RunCurtain();
        EXPECT_EQ(game->loaded, "");
        EXPECT_EQ(loader.record, "unload scenes_hall;load scenes_yard;unload scenes_yard;load scenes_hall;");
        loader.record.clear();
    }
}

class cl_StillGenerator : public cl_ShotGenerator {
public:
    st_Shot GetShot() override { return st_Shot(); }
};

// With a camera that gets each scene's shots as the scene loader gives them: the hall's
// default shot (the first by name) is not the view the player chose there.
class SceneMinigameCameraTest : public SceneMinigameTest {
protected:
    void SetUp() override
    {
        loader.onLoad = [this](cl_Scene* scene, Ogre::SceneManager*) {
            if (SceneId(scene) == "scenes_hall") {
                view.AddShot("a_door", Ogre::Vector3(-250, 100, -300), 0.6f, "default", 0.0f);
                view.AddShot("overview", Ogre::Vector3(0, 60, -60), 1.0f, "default", 0.0f);
                view.AddShotGenerator("follow", new cl_StillGenerator());
            } else {
                view.AddShot("yard_overview", Ogre::Vector3::ZERO, 1.0f, "default", 0.0f);
            }
            view.Init(camera);
        };
        loader.onUnload = [this](cl_Scene*) { view.DeInit(); };
        SceneMinigameTest::SetUp();
    }
    void TearDown() override
    {
        loader.onLoad = nullptr;
        loader.onUnload = nullptr;
        SceneMinigameTest::TearDown();
    }
    // The shot or generator the camera shows, marked "follow:" for a followed generator.
    std::string Shown() const
    {
        return view.IsFollowing() && !view.GetGeneratorName().empty() ? "follow:" + view.GetGeneratorName()
                                                                        : view.GetShotName();
    }

    cl_Camera view;
};

TEST_F(SceneMinigameCameraTest, TheWayBackShowsTheSceneAsThePlayerLeftIt)
{
    ASSERT_EQ(Shown(), "a_door");  // the hall's first load
    const struct {
        const char* chosen;
        const char* shown;
    } cases[] = {{"overview", "overview"}, {"follow", "follow:follow"}, {"a_door", "a_door"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        view.Activate(c.chosen);
        cl_SceneGame game;
        Read(game, R"(<minigame scene="scenes_yard"/>)");
        game.Start("table", nullptr);
        RunCurtain();
        ASSERT_EQ(Current(), "scenes_yard");
        EXPECT_EQ(Shown(), "yard_overview");  // the game's scene has its own view
        game.Abort();
        // The avatar comes back where he stood, as he went: no walk-in at the hall's entrance.
        EXPECT_TRUE(scenes->IsKeepingAvatar());
        RunCurtain();
        EXPECT_FALSE(scenes->IsKeepingAvatar());
        ASSERT_EQ(Current(), "scenes_hall");
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(view.GetShotAfterLoad(), "");
    }
    // Later changes show each scene's own default again.
    scenes->FadeToScene("scenes_yard");
    RunCurtain();
    scenes->FadeToScene("scenes_hall");
    RunCurtain();
    EXPECT_EQ(Shown(), "a_door");
    EXPECT_EQ(pools.log.Errors(), 0) << pools.log.All();
}

TEST_F(SceneMinigameCameraTest, ANewGameDuringTheWayBackShowsItsOwnView)
{
    view.Activate("overview");
    cl_SceneGame game;
    Read(game, R"(<minigame scene="scenes_yard"/>)");
    game.Start("table", nullptr);
    RunCurtain();
    game.Abort();  // the curtain falls towards the hall ...
    ASSERT_TRUE(pools.StartGame("<gamestate/>"));  // ... when a new game begins
    scenes->LoadScene("scenes_hall", "default", false);
    RunCurtain();
    EXPECT_EQ(Current(), "scenes_hall");
    EXPECT_EQ(Shown(), "a_door");
}

// The hall's gate: a skinned quad whose skeleton has an "open" animation of 1 s.
Ogre::Entity* MakeGate(Ogre::SceneManager* sceneManager, const std::string& name)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName("mg_gate_quad", "General");
    if (!mesh) {
        mesh = MakeQuadMesh("mg_gate_quad", 10, 20, true);
        Ogre::Animation* open = mesh->getSkeleton()->createAnimation("open", 1.0f);
        Ogre::NodeAnimationTrack* track = open->createNodeTrack(0, mesh->getSkeleton()->getBone(0));
        track->createNodeKeyFrame(0.0f);
        track->createNodeKeyFrame(1.0f)->setRotation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    }
    Ogre::Entity* entity = sceneManager->createEntity(name, mesh);
    sceneManager->getRootSceneNode()->attachObject(entity);
    return entity;
}

TEST_F(SceneMinigameTest, TheAnimationGamePlaysItsAnimationsOnceToTheirEnd)
{
    Ogre::Entity* gate = nullptr;
    loader.onLoad = [&](cl_Scene* scene, Ogre::SceneManager* sceneManager) {
        if (SceneId(scene) == "scenes_yard" && !gate) {
            gate = MakeGate(sceneManager, "ao_gate");
            scene->AddLayoutEntity(gate);
        }
    };
    scenes->FadeToScene("scenes_yard");
    RunCurtain();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->getAnimationState("open")->getLoop());  // as entities make them

    st_EventCaller caller{pools.log};
    auto* anim = static_cast<cl_MGAnim*>(manager->AddNewMinigameByType("mg_gate", "anim"));
    Read(*anim, R"(<minigame><item anim="open">ao_gate</item><item anim="wave">ao_gate</item></minigame>)");
    manager->StartMinigame("mg_gate", &caller.logic);
    Ogre::AnimationState* open = gate->getAnimationState("open");
    EXPECT_TRUE(open->getEnabled());
    float played = 0.0f;
    while (manager->IsGameActive() && played < 5.0f) {
        manager->Update(0.1f);
        played += 0.1f;
    }
    EXPECT_NEAR(played, 1.1f, 0.05f);  // the update after the end says "done"
    EXPECT_FLOAT_EQ(open->getTimePosition(), 1.0f);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"done"}));

    // Again in the same scene: the animation is at its end already.
    manager->StartMinigame("mg_gate", &caller.logic);
    manager->Update(0.1f);
    EXPECT_FALSE(manager->IsGameActive());
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"done", "done"}));
}

}  // namespace
