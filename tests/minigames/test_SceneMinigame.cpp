// Scene minigames fade to their scene and back, over the real scene manager and curtain with
// a stand-in scene loader.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "MinigameTestSupport.h"
#include "common/XmlParse.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/IIngameHud.h"
#include "graphics/sceneloading/ISceneLoaderSteps.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "minigames/cl_MGAnim.h"
#include "minigames/cl_MinigameManager.h"
#include "minigames/cl_SceneMinigame.h"
#include "graphics/scene/SceneTestSupport.h"
#include "pools/PoolsTestSupport.h"
#include "support/HeadlessOgre.h"

namespace {

class cl_NoteLoader : public ISceneLoaderSteps {
public:
    void Load(cl_Scene* scene, Ogre::SceneManager* sceneManager, Ogre::Camera*, const std::string&, int) override
    {
        record += "load " + Id(scene) + ";";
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
    void Unload(cl_Scene* scene) override { record += "unload " + Id(scene) + ";"; }
    void NotifyOnLeavingSceneSoon(float) override {}
    void InitShadows() override {}
    static std::string Id(cl_Scene* scene)
    {
        TiXmlElement* description = scene ? scene->GetSceneDescription() : nullptr;
        const char* id = description ? description->Attribute("assetref") : nullptr;
        return id ? id : "?";
    }
    std::string record;
};

class cl_QuietHud : public IIngameHud {
public:
    void SetBusy(bool) override {}
    void Reset() override {}
    void SetMouseOverText(const std::string&) override {}
    void RemoveSpokenTexts() override {}
};

// Notes its set-up with the scene that is current then.
class cl_SceneGame : public cl_SceneMinigame {
public:
    void OnSceneLoaded(const std::string& name) override
    {
        cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
        loaded += name + " in " + (scenes->GetCurrentScene() ? cl_NoteLoader::Id(scenes->GetCurrentScene()) : "-") + ";";
    }
    std::string loaded;
};

class SceneMinigameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pools.WriteChapter("scenes.xml", R"(<assetpool>
  <asset id="scenes_hall"/><asset id="scenes_yard"/><asset id="scenes_menu"/>
</assetpool>)");
        pools.LoadChapter();
        ASSERT_TRUE(pools.StartGame("<gamestate/>"));
        Ogre::Root& root = cl_HeadlessOgre::Shared().Root();
        ogreScene = root.createSceneManager();
        camera = ogreScene->createCamera("LocationCam");
        ogreScene->getRootSceneNode()->createChildSceneNode("_game");
        for (const char* description : {R"(<scene assetref="scenes_hall"/>)", R"(<scene assetref="scenes_yard"/>)",
                                         R"(<scene assetref="scenes_menu" isOverlay="true"/>)"}) {
            TiXmlDocument document;
            ASSERT_TRUE(ParseXml(document, description, "scene"));
            scenes->LoadFromXml(document.RootElement(), "chapter", false);
        }
        scenes->SetLoaderSteps(&loader);
        scenes->Init(ogreScene, camera);
        ASSERT_TRUE(scenes->GetCurtain());
        scenes->LoadScene("scenes_hall", "default", false);
        RunCurtain();
        loader.record.clear();
        pools.log.ClearLogCache();
    }
    void TearDown() override
    {
        manager.reset();
        scenes.reset();
        cl_HeadlessOgre::Shared().Root().destroySceneManager(ogreScene);
    }
    void RunCurtain()
    {
        for (int i = 0; i < 100 && scenes->GetCurtain()->IsFading(); ++i)
            scenes->GetCurtain()->Update(0.1f);
    }
    void Read(cl_Minigame& game, const std::string& xml)
    {
        std::unique_ptr<TiXmlElement> element = ParseElement(xml);
        game.FromXml(element.get());
    }
    std::string Current() { return scenes->GetCurrentSceneName(); }

    PoolsWorld pools;
    cl_QuietHud hud;
    cl_SeamGuard<IIngameHud> hudGuard{&hud};
    cl_NoteLoader loader;
    Ogre::SceneManager* ogreScene = nullptr;
    Ogre::Camera* camera = nullptr;
    std::unique_ptr<cl_SceneManager> scenes = std::make_unique<cl_SceneManager>();
    std::unique_ptr<cl_MinigameManager> manager = std::make_unique<cl_MinigameManager>();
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
        if (cl_NoteLoader::Id(scene) == "scenes_yard" && !gate) {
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
