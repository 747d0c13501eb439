// Proximity triggers against a real character as avatar: the ranges' hysteresis, ranges given
// the wrong way round, world positions of the avatar and of the named scene node, and
// switching the trigger off and on while the avatar moves.
#include <memory>
#include <string>
#include <vector>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include "common/Seam.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/cl_ProximityTrigger.h"
#include "TriggersTestSupport.h"

namespace {

// The avatar stands on a floor node 10 units along x from the scene root; the trigger's point
// is the floor's origin unless a test says otherwise.
class ProximityTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        ogre = Ogre::Root::getSingleton().createSceneManager();
        floor = ogre->getRootSceneNode()->createChildSceneNode("floor", Ogre::Vector3(10, 0, 0));
        avatar = std::make_unique<cl_Character>(ogre, "hero");
        floor->addChild(avatar->GetSceneNode());
        components.avatar = avatar.get();
        scene.SetOgreSceneManager(ogre);
        scenes.SetCurrentScene(&scene);
    }
    void TearDown() override
    {
        scenes.SetCurrentScene(nullptr);
        manager.DeleteAll();
        avatar.reset();
        Ogre::Root::getSingleton().destroySceneManager(ogre);
    }
    // The avatar at distance d from the floor's origin, along x.
    void Walk(float d)
    {
        avatar->GetSceneNode()->setPosition(d, 0, 0);
        manager.Update(0.1f);
    }
    cl_ProximityTrigger* Load(const std::string& body, const std::string& attributes = "")
    {
        EXPECT_TRUE(LoadTriggers(manager, TriggerXml("proximity", "p", body, attributes)));
        return static_cast<cl_ProximityTrigger*>(manager.GetTrigger("p"));
    }

    cl_AvatarStandIn components;
    cl_SeamGuard<IGameComponentsHub> hub{&components};
    cl_SceneManager scenes;
    cl_Scene scene;
    Ogre::SceneManager* ogre = nullptr;
    Ogre::SceneNode* floor = nullptr;
    std::unique_ptr<cl_Character> avatar;
};

// Activated within the activate range, deactivated at the deactivate range or beyond, nothing
// in between. A deactivate range below the activate range would switch on and off on every
// update; it is an error at load and the activate range serves for both.
TEST_F(ProximityTest, RangesGiveHysteresisAndAReversedPairIsRefused)
{
    struct Case {
        const char* range;
        std::vector<float> walk;
        const char* trace;
        const char* error;
    };
    const Case cases[] = {
        {"activate=\"2\" deactivate=\"3\"", {5, 2.5f, 2, 2.5f, 2.9f, 3, 2.5f, -1.9f, 2.9f, -3.5f},
         "+p -p +p -p ", nullptr},
        {"activate=\"3\" deactivate=\"2\"", {2.5f, 2.5f, 2.5f, 2.5f, 3.5f, 2.5f},
         "+p -p +p ", "Proximity trigger 'p': deactivate range 2 is below activate range 3; using 3 for both."},
        {"activate=\"2\"", {1, 1.5f, 1.5f, 2.5f, 2.5f},
         "+p -p ", "Proximity trigger 'p': deactivate range 0 is below activate range 2; using 2 for both."},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        cl_ProximityTrigger* p = Load(std::string("<range ") + c.range + "/><position x=\"10\"/>");
        for (float d : c.walk)
            Walk(d);
        EXPECT_EQ(c.trace, TakeTrace()) << c.range;
        EXPECT_EQ(c.error ? 1 : 0, log.Errors()) << c.range << "\n" << log.All();
        if (c.error) {
            EXPECT_EQ(1, log.Count(c.error)) << log.All();
        }
        EXPECT_LE(p->GetActivateRange(), p->GetDeactivateRange());
        manager.DeleteAll();
    }
}

// Both sides in world space: the avatar's node hangs below the floor, the named node below a
// moved parent. A named node the scene does not have leaves the given position.
TEST_F(ProximityTest, DistancesAreBetweenWorldPositions)
{
    Ogre::SceneNode* shelf = ogre->getRootSceneNode()->createChildSceneNode("shelf", Ogre::Vector3(0, 0, 20));
    shelf->createChildSceneNode("spot", Ogre::Vector3(10, 0, 0));
    struct Case {
        const char* position;
        float walk;  // along x from the floor's origin
        bool triggered;
    };
    const Case cases[] = {
        {"<position/>", 0, false},                      // the scene's origin is 10 away
        {"<position/>", -10, true},                     // the avatar at the scene's origin
        {"<position x=\"10\"/>", 0.5f, true},
        {"<position x=\"0\" z=\"20\">spot</position>", 0, false},  // "spot" is at (10, 0, 20)
        {"<position x=\"10\" z=\"20\">spot</position>", 0, false},
        {"<position>spot</position>", 0, false},
        {"<position x=\"10\" z=\"0\">nowhere</position>", 0, true},
    };
    for (const Case& c : cases) {
        Load(std::string("<range activate=\"1\" deactivate=\"2\"/>") + c.position);
        Walk(c.walk);
        EXPECT_EQ(c.triggered, manager.GetTrigger("p")->IsTriggered()) << c.position << " at " << c.walk;
        manager.DeleteAll();
    }
    TakeTrace();
    // The avatar beside the named node: triggered, and the trigger keeps the node's position.
    avatar->GetSceneNode()->setPosition(0, 0, 20);
    cl_ProximityTrigger* p = Load("<range activate=\"1\" deactivate=\"2\"/><position>spot</position>");
    manager.Update(0.1f);
    EXPECT_TRUE(p->IsTriggered());
    EXPECT_EQ(Ogre::Vector3(10, 0, 20), p->GetPosition());
    EXPECT_EQ("+p ", TakeTrace());
}

// Disabled while triggered, the avatar walks away without the deactivate script; enabled again
// far away, the next update runs it.
TEST_F(ProximityTest, DisablingFreezesTheTriggeredFlag)
{
    Load("<range activate=\"2\" deactivate=\"3\"/><position x=\"10\"/>");
    Walk(1);
    EXPECT_EQ("+p ", TakeTrace());
    ASSERT_TRUE(lua.ExecuteString("sendcmd('triggermanager', 'SetEnabled', 'p', false)"));
    Walk(10);
    Walk(0);
    Walk(10);
    EXPECT_EQ("", TakeTrace());
    EXPECT_TRUE(manager.GetTrigger("p")->IsTriggered());
    ASSERT_TRUE(lua.ExecuteString("sendcmd('triggermanager', 'SetEnabled', 'p', true)"));
    EXPECT_EQ("", TakeTrace()) << "enabling runs nothing by itself";
    Walk(10);
    EXPECT_EQ("-p ", TakeTrace());
}

TEST_F(ProximityTest, WithoutAnAvatarNothingHappens)
{
    Load("<range activate=\"100\" deactivate=\"100\"/>", "triggered=\"true\"");
    TakeTrace();
    components.avatar = nullptr;
    manager.Update(0.1f);
    EXPECT_TRUE(manager.GetTrigger("p")->IsTriggered());
    cl_Seam<IGameComponentsHub>::Uninstall(&components);
    manager.Update(0.1f);
    EXPECT_TRUE(manager.GetTrigger("p")->IsTriggered());
    EXPECT_EQ("", TakeTrace());
}

}  // namespace
