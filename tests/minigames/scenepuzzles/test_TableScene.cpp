// The altar table on real OGRE scenes (without a window): stopped while its discs turn, the
// puzzle's scene is unloaded and the puzzle must not reach for it again. Run under
// AddressSanitizer this also shows that nothing of the unloaded scene is touched.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "minigames/MinigameTestSupport.h"
#include "common/IGameApplication.h"
#include "common/XmlParse.h"
#include "minigames/SceneMinigameWorld.h"
#include "graphics/scene/SceneTestSupport.h"
#include "minigames/cl_MGTable.h"

namespace {

// Builds the discs and the cylinder of every scene it loads, each on a node of its own, and
// destroys them all when the scene is unloaded, as the real loader does.
class cl_AltarLoader : public ISceneLoaderSteps {
public:
    void Load(cl_Scene* scene, Ogre::SceneManager* sceneManager, Ogre::Camera*, const std::string&, int) override
    {
        scene->SetOgreSceneManager(sceneManager);
        const std::string id = SceneId(scene);
        for (const char* name : {"ao_AltarScheibe_aussen", "ao_AltarScheibe_Mitte", "ao_AltarScheibe_innen",
                                 "ao_Spiegelzylinder"}) {
            // One scene at a time is loaded, so the export names do not clash.
            Ogre::Entity* entity = sceneManager->createEntity(name, Mesh());
            Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode();
            node->attachObject(entity);
            scene->AddLayoutEntity(entity);
            byName[id][name] = entity;
        }
        loaded = scene;
    }
    void Reload(cl_Scene*, TiXmlElement*, int) override {}
    void Unload(cl_Scene* scene) override
    {
        const std::string id = SceneId(scene);
        for (auto& entry : byName[id]) {
            Ogre::Entity* entity = entry.second;
            Ogre::SceneNode* node = entity->getParentSceneNode();
            Ogre::SceneManager* sceneManager = entity->_getManager();
            sceneManager->destroyEntity(entity);
            sceneManager->destroySceneNode(node);
        }
        scene->ClearLayoutEntities();
        byName.erase(id);
        unloads += id + ";";
    }
    void NotifyOnLeavingSceneSoon(float) override {}
    void InitShadows() override {}

    static Ogre::MeshPtr Mesh()
    {
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName("mg_altar_quad", "General");
        return mesh ? mesh : MakeQuadMesh("mg_altar_quad", 10, 10);
    }

    std::map<std::string, std::map<std::string, Ogre::Entity*>> byName;
    cl_Scene* loaded = nullptr;
    std::string unloads;
};

// An application whose debug switch the test sets.
class cl_SwitchApplication : public IGameApplication {
public:
    void Quit() override {}
    void GoToState(en_RuvoState) override {}
    en_RuvoState GetState() const override { return RUVOSTATE_INGAME; }
    void CurrentPickStateToXml(TiXmlElement*) override {}
    bool SaveScreenshot(const std::string&) override { return false; }
    bool IsDebugSwitchOn() const override { return on; }
    bool on = false;
};

class TableSceneTest : public SceneMinigameWorld {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            SetUpScenes(loader, {R"(<scene assetref="scenes_hall"/>)", R"(<scene assetref="scenes_altar"/>)"}));
    }
    // The altar table started over its scene for the caller's logic.
    cl_MGTable* StartTable(st_EventCaller& caller)
    {
        auto* table = static_cast<cl_MGTable*>(manager->AddNewMinigameByType("mg_altar", "table"));
        if (!table)
            return nullptr;
        std::unique_ptr<TiXmlElement> element = ParseElement(R"(<minigame scene="scenes_altar"/>)");
        table->FromXml(element.get());
        manager->StartMinigame("mg_altar", &caller.logic);
        RunCurtain();
        return table;
    }
    Ogre::SceneNode* HallDisc(const char* name) { return loader.byName["scenes_hall"][name]->getParentSceneNode(); }

    cl_AltarLoader loader;
};

TEST_F(TableSceneTest, StoppedWhileItsDiscsTurnItLeavesTheUnloadedSceneAlone)
{
    st_EventCaller caller{pools.log};
    cl_MGTable* table = StartTable(caller);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(scenes->GetCurrentSceneName(), "scenes_altar");
    EXPECT_EQ(caller.Events().front(), "start");

    table->GetLogic().Click(cl_MGTableLogic::TARGET_DISC, 1, false);
    table->GetLogic().Click(cl_MGTableLogic::TARGET_DISC, 2, false);
    manager->Update(0.1f);
    ASSERT_TRUE(table->GetLogic().IsAnimating());

    manager->StopMinigame();
    EXPECT_FALSE(table->GetLogic().IsAnimating());
    RunCurtain();
    ASSERT_EQ(scenes->GetCurrentSceneName(), "scenes_hall");
    EXPECT_EQ(loader.unloads, "scenes_hall;scenes_altar;");

    // The hall has entities of the same names; a turn left running would move them.
    const Ogre::Quaternion before = HallDisc("ao_AltarScheibe_aussen")->getOrientation();
    for (int i = 0; i < 30; ++i) {
        table->Update(0.1f);
        table->MouseMoved(0.5f, 0.5f);
        table->MouseDown(0.5f, 0.5f, 0);
        table->KeyPressed(3);
    }
    EXPECT_EQ(HallDisc("ao_AltarScheibe_aussen")->getOrientation(), before);

    // A new visit starts from the globals.
    manager->StartMinigame("mg_altar", &caller.logic);
    RunCurtain();
    ASSERT_EQ(scenes->GetCurrentSceneName(), "scenes_altar");
    manager->Update(0.1f);
    manager->StopMinigame();
    RunCurtain();
    // Globals never set read as false and 0 without a word.
    EXPECT_EQ(pools.log.Errors(), 0) << pools.log.All();
}

// The keys 1 to 3 jump between the puzzle's parts only while the engine's debug switch is on:
// players must not skip the puzzle with them.
TEST_F(TableSceneTest, DeveloperKeysWorkOnlyBehindTheDebugSwitch)
{
    st_EventCaller caller{pools.log};
    cl_MGTable* table = StartTable(caller);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(scenes->GetCurrentSceneName(), "scenes_altar");

    table->KeyPressed(4);
    EXPECT_EQ(table->GetLogic().GetGamestate(), MGTABLE_PART1) << "no application, no switch";
    cl_SwitchApplication application;
    cl_SeamGuard<IGameApplication> guard(&application);
    table->KeyPressed(4);
    EXPECT_EQ(table->GetLogic().GetGamestate(), MGTABLE_PART1) << "the switch is off";
    application.on = true;
    table->KeyPressed(4);
    EXPECT_EQ(table->GetLogic().GetGamestate(), MGTABLE_PART2);
    table->KeyPressed(2);
    EXPECT_EQ(table->GetLogic().GetGamestate(), MGTABLE_PART1);
    manager->StopMinigame();
    RunCurtain();
}

}  // namespace
