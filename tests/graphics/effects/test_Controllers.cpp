/*
 * Checks the controllers that tie lights, tag points and scripts to value sources and the game
 * clock. Each test loads controllers from a piece of XML, then either sets a source, which reaches
 * its listeners at once, or triggers the hand-driven clock, and looks at the light, the recorded
 * calls or the Lua globals. The fixture owns the registries and the scene; sources, controllers
 * and scene depend on one another, so the order in which they are taken down matters.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <Ogre.h>
#include "EffectsTestSupport.h"
#include "support/CapturingLogger.h"
#include "common/ISceneObjectTagPoints.h"
#include "common/ScriptSystem.h"
#include "common/Seam.h"
#include "common/ValueSource.h"
#include "common/ValueSourceManager.h"
#include "common/cl_ControllerManager.h"
#include "common/cl_LightController.h"
#include "common/cl_SceneObjectTagController.h"
#include "common/cl_ScriptController.h"

namespace {

// Notes each request as "object/slave/bone" instead of touching a real scene object, and reports
// success.
struct RecordingTagPoints : ISceneObjectTagPoints {
    bool ApplyTagPoint(const std::string& object, const std::string& slave, const std::string& bone,
                       Ogre::SceneNode* node) override
    {
        calls.push_back(object + "/" + slave + "/" + bone);
        lastNode = node;
        return true;
    }
    std::vector<std::string> calls;
    Ogre::SceneNode* lastNode = nullptr;
};

// An OGRE root without a render system holds a scene manager with lights and nodes.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logs = new Ogre::LogManager();
        logs->createLog("controllers_test.log", true, false, true);
        root.reset(new Ogre::Root("", "", ""));
        scene = root->createSceneManager();
        light = scene->createLight("lamp");
        light->setDiffuseColour(Ogre::ColourValue(0.8f, 0.6f, 0.4f, 1.0f));
        light->setSpecularColour(Ogre::ColourValue(0.2f, 0.4f, 0.6f, 0.8f));
        scene->getRootSceneNode()->createChildSceneNode("hand_node");
        sources.reset(new cl_ValueSourceManager());
        manager.reset(new cl_ControllerManager());
    }
    void TearDown() override
    {
        // Controllers go first: a light controller takes itself off its source's listener list
        // when it is deleted, and it works on a light that belongs to the scene.
        manager.reset();
        sources.reset();
        root.reset();
        delete logs;
    }
    // The parsed element stays in the fixture so that a test can hand the same one to RemoveByXml.
    // A failed ASSERT here leaves only this helper, not the calling test.
    void Load(const std::string& children)
    {
        element = ParseElement("<controller>" + children + "</controller>");
        ASSERT_TRUE(element);
        manager->LoadFromXml(element.get(), scene);
    }
    // The returned pointer is borrowed from the source manager and is dead once the source is
    // deleted by name.
    cl_FloatSource* AddSource(const std::string& name)
    {
        sources->AddFloatSource(name, std::unique_ptr<cl_FloatSource>(new cl_StaticFloat(1.0f)));
        return sources->GetFloatSource(name);
    }

    cl_HandClock clock;
    cl_LuaScriptSystem lua;
    Ogre::LogManager* logs = nullptr;
    std::unique_ptr<Ogre::Root> root;
    Ogre::SceneManager* scene = nullptr;
    Ogre::Light* light = nullptr;
    std::unique_ptr<cl_ValueSourceManager> sources;
    std::unique_ptr<cl_ControllerManager> manager;
    std::unique_ptr<TiXmlElement> element;
};

TEST_F(ControllerTest, LightFollowsItsSourceTimesTheBaseColours)
{
    cl_FloatSource* flicker = AddSource("flicker");
    Load("<light name='lamp'><intensity src='flicker'/></light>");
    ASSERT_TRUE(manager->GetController("lamp"));
    // Untouched until the source changes.
    EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(0.8f, 0.6f, 0.4f, 1.0f));
    // Half intensity scales all four channels, alpha included: red 0.8 becomes 0.4 and alpha 1
    // becomes 0.5.
    flicker->Set(0.5f);
    EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(0.4f, 0.3f, 0.2f, 0.5f));
    EXPECT_EQ(light->getSpecularColour(), Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0.4f));
    // Once the source is gone the light keeps its colours, and a new source of that name is not heard.
    sources->Delete("flicker");
    auto* controller = static_cast<cl_LightController*>(manager->GetController("lamp"));
    EXPECT_EQ(controller->GetIntensitySource(), nullptr);
    // The old pointer is no longer valid, so the new source is used. Were the controller still
    // listening by name, the 1.0 would bring red back to 0.8.
    AddSource("flicker")->Set(1.0f);
    EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(0.4f, 0.3f, 0.2f, 0.5f));
}

TEST_F(ControllerTest, CandleLightFlickersOnANoiseSource)
{
    // The demo's flickering light: intensity between 0.6 and 1 at eight changes a second.
    sources->AddFloatSource("flicker", std::unique_ptr<cl_FloatSource>(new cl_FloatNoise(0.6f, 1.0f, 8.0f)));
    Load("<light name='lamp'><intensity src='flicker'/></light>");
    float lowest = 2.0f, highest = 0.0f;
    // Two seconds in steps of a sixtieth, long enough for about sixteen changes of the noise.
    for (int frame = 0; frame < 120; ++frame) {
        sources->GetFloatSource("flicker")->Update(1.0f / 60.0f);
        // Dividing by the lamp's base red gives back the intensity that was applied.
        const float red = light->getDiffuseColour().r / 0.8f;
        lowest = std::min(lowest, red);
        highest = std::max(highest, red);
    }
    // The small margins allow for rounding in the multiplication and the division above.
    EXPECT_GE(lowest, 0.6f - 1e-4f);
    EXPECT_LE(highest, 1.0f + 1e-4f);
    EXPECT_GT(highest - lowest, 0.05f) << "the light flickers";
}

// Neither the light nor the source exists here; the controller must still be found under its name,
// so later removal by name works as usual.
TEST_F(ControllerTest, LightWithoutLightOrSourceIsStillRegistered)
{
    Load("<light name='nolight'><intensity src='nosource'/></light>");
    EXPECT_TRUE(manager->GetController("nolight"));
}

TEST_F(ControllerTest, KindsLoadInFixedOrderAndDuplicatesAreRefusedAndReleased)
{
    cl_CapturingLogger log;
    cl_FloatSource* flicker = AddSource("flicker");
    Load("<script name='s'>x = 1</script><light name='lamp'><intensity src='flicker'/></light>"
         "<light name='lamp'><intensity src='flicker'/></light><script name='s'>y = 2</script>");
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Controller with the name 'lamp' does allready exist!"), 1);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Controller with the name 's' does allready exist!"), 1);
    EXPECT_EQ(manager->GetCount(), 2u);
    // Only the first light listens; the refused one and the refused script are gone.
    auto* lamp = static_cast<cl_LightController*>(manager->GetController("lamp"));
    // The listener check tells that the surviving controller is the one connected to the source.
    EXPECT_TRUE(flicker->HasListener(lamp));
    clock.TriggerUpdates(0.1f);
    cl_Argument x, y;
    EXPECT_TRUE(lua.GetGlobal("x", x));
    EXPECT_EQ(x.GetInt(), 1);
    // A global that was never set may be reported either as not found or as nil; both count as
    // absent.
    EXPECT_FALSE(lua.GetGlobal("y", y) && !y.IsNil()) << "the refused script must not run";
}

// For 'x' the light wins although the script stands first in the document; 's' has no light, so
// the tag wins over the script.
TEST_F(ControllerTest, LightsComeBeforeTagsBeforeScriptsWhateverTheDocumentOrder)
{
    // One name for all three kinds: the kind loaded first keeps it.
    Load("<script name='x'>y = 1</script><sceneobjecttag name='x' scenenode='hand_node' bone='b' sceneobject='o'/>"
         "<light name='x'/><script name='s'>y = 1</script><sceneobjecttag name='s' scenenode='hand_node' bone='b' "
         "sceneobject='o'/>");
    EXPECT_NE(dynamic_cast<cl_LightController*>(manager->GetController("x")), nullptr);
    EXPECT_NE(dynamic_cast<cl_SceneObjectTagController*>(manager->GetController("s")), nullptr);
}

TEST_F(ControllerTest, ScriptRunsOncePerFrameOnlyWhileDefaultGroupFlows)
{
    // The counter needs a number to start from, since adding to nil is an error in Lua.
    lua.ExecuteString("n = 0");
    Load("<script name='count'>n = n + 1</script>");
    clock.TriggerUpdates(0.1f);
    clock.TriggerUpdates(0.1f);
    // With the flow at zero the third trigger must not run the script, so the count stays at 2.
    clock.SetTimeFlow("default", 0.0f);
    clock.TriggerUpdates(0.1f);
    cl_Argument n;
    ASSERT_TRUE(lua.GetGlobal("n", n));
    EXPECT_EQ(n.GetInt(), 2);
}

TEST_F(ControllerTest, TagControllerAppliesItsBoneEveryFrameAndUnknownNodeIsLogged)
{
    RecordingTagPoints tags;
    // The recorder is declared before the guard, so it outlives the guard that points at it.
    cl_SeamGuard<ISceneObjectTagPoints> guard(&tags);
    cl_CapturingLogger log;
    Load("<sceneobjecttag name='torch' scenenode='hand_node' bone='hand' sceneobject='hero' slave='cloak'/>"
         "<sceneobjecttag name='lost' scenenode='nowhere' bone='hand' sceneobject='hero'/>");
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Controller 'lost': scene node 'nowhere' does not exist"), 1);
    EXPECT_EQ(manager->GetCount(), 2u);
    clock.TriggerUpdates(0.1f);
    // One frame gives one call: the controller with the unknown node is registered and counted,
    // but applies nothing.
    EXPECT_EQ(tags.calls, (std::vector<std::string>{"hero/cloak/hand"}));
    EXPECT_EQ(tags.lastNode, scene->getSceneNode("hand_node"));
}

TEST_F(ControllerTest, RemoveByXmlDeletesEveryKindByName)
{
    AddSource("flicker");
    Load("<light name='lamp'><intensity src='flicker'/></light><script name='s'>x = 1</script>"
         "<sceneobjecttag name='t' scenenode='hand_node' bone='b' sceneobject='o'/>");
    EXPECT_EQ(manager->GetCount(), 3u);
    EXPECT_EQ(sources->GetFloatSource("flicker")->GetListenerCount(), 1u);
    manager->RemoveByXml(element.get());
    EXPECT_EQ(manager->GetCount(), 0u);
    EXPECT_EQ(sources->GetFloatSource("flicker")->GetListenerCount(), 0u) << "the deleted light stopped listening";
    // Reset to 0 so that a script still on the clock would show itself by writing 1 again.
    lua.ExecuteString("x = 0");
    clock.TriggerUpdates(0.1f);
    cl_Argument x;
    ASSERT_TRUE(lua.GetGlobal("x", x));
    EXPECT_EQ(x.GetInt(), 0) << "a deleted script controller is off the clock";
}

TEST_F(ControllerTest, RegistryOperations)
{
    cl_CapturingLogger log;
    EXPECT_FALSE(manager->AddController("none", nullptr));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Controller with the name 'none' cant be added. Pointer is NULL!"), 1);
    manager->RemoveController(nullptr);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Controller-Pointer can't be removed, because it is NULL."), 1);
    // An unknown name must simply be survived; nothing is expected of the log.
    manager->DeleteController("missing");
    // Deleting a controller directly takes it out of the registry.
    ASSERT_TRUE(manager->AddController("a", std::unique_ptr<cl_Controller>(new cl_ScriptController())));
    // The registry owns its controllers, so one deleted from outside has to leave it, or TearDown
    // would delete it a second time.
    delete manager->GetController("a");
    EXPECT_EQ(manager->GetController("a"), nullptr);
    // Changing a controller's manager takes it out of the earlier one.
    ASSERT_TRUE(manager->AddController("b", std::unique_ptr<cl_Controller>(new cl_ScriptController())));
    cl_Controller* b = manager->GetController("b");
    // Without a manager the controller belongs to the test, which is why it is deleted by hand
    // below.
    b->SetManager(nullptr);
    EXPECT_EQ(manager->GetController("b"), nullptr);
    delete b;
}

} // namespace
