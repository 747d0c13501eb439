// Patch-time triggers against animated patches of a current scene: a pulse for every event
// time the patch runs over, forward or backward, nothing on the first update it is seen nor
// when a looping animation wraps.
#include <memory>
#include <string>
#include <vector>
#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "TriggersTestSupport.h"

namespace {

// A scene with the animated patch "door" (4 s, held still: the tests set its time) and the
// still patch "sky".
class PatchEventTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        ogre = Ogre::Root::getSingleton().createSceneManager();
        Ogre::Camera* camera = ogre->createCamera("backdropcam");
        camera->setAspectRatio(4.0f / 3.0f);
        Ogre::SceneNode* game = ogre->getRootSceneNode()->createChildSceneNode("_game");
        if (!Ogre::TextureManager::getSingleton().resourceExists("sheet.png", "General"))
            HeadlessScene::MakeTexture("sheet.png", 256, 128);
        scenes.Init(ogre, camera);
        scenes.SetCurrentScene(&scene);
        auto* backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "default");
        backdrop->Init(ogre, game, "cam", true);
        scene.AddBackdrop(backdrop, "default");
        door = backdrop->AddAnimatedPatch("sheet.png", Ogre::Vector2::ZERO, Ogre::Vector2::ZERO,
                                          Ogre::Vector2(64.0f, 64.0f), 0, 1);
        door->SetDuration(4.0f);
        door->SetFrameLayout(4, 8);
        door->SetEnabled(false);
        scene.AddPatch("door", door);
        scene.AddPatch("sky", backdrop->AddPatch("sheet.png", Ogre::Vector2::ZERO, Ogre::Vector2::ZERO,
                                                 Ogre::Vector2(64.0f, 64.0f), 0.0f, 0, 1));
    }
    void TearDown() override
    {
        manager.DeleteAll();
        scenes.SetCurrentScene(nullptr);
        scene.ClearBackdrops();
        Ogre::Root::getSingleton().destroySceneManager(ogre);
    }

    cl_SceneManager scenes;
    cl_Scene scene;
    Ogre::SceneManager* ogre = nullptr;
    cl_AnimatedPatch* door = nullptr;
};

// Each step sets the door's time (or hides it: -1) and updates the trigger once.
TEST_F(PatchEventTest, PulsesWhenThePatchRunsOverAnEventTime)
{
    const float hidden = -1.0f;
    struct Case {
        const char* what;
        float speed;
        std::vector<float> times;
        const char* trace;
    };
    const Case cases[] = {
        {"forward over 2.0", 1.0f, {1.9f, 2.1f}, "+e -e "},
        {"backward over 2.0", -1.0f, {2.1f, 1.9f}, "+e -e "},
        {"forward, not backward", 1.0f, {2.1f, 1.9f}, ""},
        {"backward, not forward", -1.0f, {1.9f, 2.1f}, ""},
        {"first seen beyond 2.0", 1.0f, {2.1f, 2.2f}, ""},
        {"landing on 2.0 fires once, when leaving it", 1.0f, {1.9f, 2.0f, 2.0f, 2.1f}, "+e -e "},
        {"backward from 2.0 fires once", -1.0f, {2.0f, 1.9f, 1.8f}, "+e -e "},
        {"a wrap fires nothing", 1.0f, {3.9f, 0.1f, 0.2f}, ""},
        {"standing still fires nothing", 1.0f, {2.0f, 2.0f, 2.0f}, ""},
        {"speed 0 fires nothing", 0.0f, {1.9f, 2.1f}, ""},
        {"hidden in between: seen anew", 1.0f, {1.9f, hidden, 2.1f, 2.2f}, ""},
        {"two times passed in one step", 1.0f, {0.1f, 3.0f}, "+e -e +e -e "},
        {"forward, back and forward again", 1.0f, {1.9f, 2.1f, 1.9f, 2.1f}, "+e -e +e -e "},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadTriggers(manager, TriggerXml("patchevent", "e", "<patch>door</patch><time>2.0</time>"
                                                                        "<time>0.5</time>")));
        door->SetAnimationSpeed(c.speed);
        for (float t : c.times) {
            if (t < 0) {
                door->Hide();
            } else {
                door->Show();
                door->SetTimePosition(t);
            }
            manager.Update(0.1f);
        }
        EXPECT_EQ(c.trace, TakeTrace()) << c.what;
        manager.DeleteAll();
    }
}

// A still patch, a patch the scene does not have, or no current scene: nothing, and the next
// update that sees the door counts as its first.
TEST_F(PatchEventTest, OnlyVisibleAnimatedPatchesOfTheCurrentSceneCount)
{
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("patchevent", "sky", "<patch>sky</patch><time>0</time>") +
                                          TriggerXml("patchevent", "none", "<patch>none</patch><time>0</time>") +
                                          TriggerXml("patchevent", "e", "<patch>door</patch><time>2</time>")));
    door->Show();
    door->SetTimePosition(1.9f);
    manager.Update(0.1f);
    scenes.SetCurrentScene(nullptr);
    door->SetTimePosition(1.95f);
    manager.Update(0.1f);
    scenes.SetCurrentScene(&scene);
    door->SetTimePosition(2.1f);
    manager.Update(0.1f);
    EXPECT_EQ("", TakeTrace());
    door->SetTimePosition(1.9f);
    door->SetAnimationSpeed(-1.0f);
    manager.Update(0.1f);
    EXPECT_EQ("+e -e ", TakeTrace());
}

// A pulse of a trigger that is triggered already runs only the deactivate script; a disabled
// one runs nothing.
TEST_F(PatchEventTest, PulsesFollowTheEdgeRule)
{
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("patchevent", "e", "<patch>door</patch><time>2</time>",
                                                 "triggered=\"true\"") +
                                          TriggerXml("patchevent", "off", "<patch>door</patch><time>2</time>",
                                                     "enabled=\"false\"")));
    EXPECT_EQ("+e ", TakeTrace());
    door->Show();
    door->SetTimePosition(1.9f);
    manager.Update(0.1f);
    door->SetTimePosition(2.1f);
    manager.Update(0.1f);
    EXPECT_EQ("-e ", TakeTrace());
}

}  // namespace
