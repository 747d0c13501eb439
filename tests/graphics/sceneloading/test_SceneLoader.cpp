// Loading and unloading scene descriptions: the order of the steps, what a reload keeps, the
// quality filter, the navigation environment, music, the debug materials and shadows.
#include <OgreAnimation.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include "SceneLoaderTestSupport.h"
#include "assets/cl_GameState.h"
#include "common/Logger.h"
#include "graphics/scene/cl_Backdrop.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(new cl_PuppetOgreEnvironment);

// A complete description: every child the loader reads, probes in both scripts.
const char* const kHall = R"(<scene id="hall" assetref="scenes_hall" isOverlay="true">
  <exit type="border" target="yard"/>
  <clickobjects>
    <clickobject name="co_keyhole" position="shelf" asset="key"/>
    <clickobject name="co_broken"/>
  </clickobjects>
  <environment type="narrow" navmeshrim="2.5" surface="3.7" running="no"/>
  <quality><constraint name="ao_box" min="1" max="2"/></quality>
  <valuesources><float name="flicker" type="static"><params value="0.5"/></float></valuesources>
  <triggers><trigger type="valuesrc" name="t_flicker"/></triggers>
  <backdrop name="default" width="1024" height="768" cam="cam_main" nearClipDistance="near">
    <script event="enter">entered = true</script>
    <bogus/>
  </backdrop>
  <backdrop name="side" width="800" height="600" cam="cam_side" fov="horizontal" farClipDistance="500"/>
  <osmdata>
    <cameras>
      <camera name="cam_main" FOV="0.8"><position x="0" y="2" z="10"/><rotation w="1" x="0" y="0" z="0"/></camera>
      <camera name="cam_side" FOV="0.8"><position x="10" y="2" z="0"/><rotation w="1" x="0" y="0" z="0"/></camera>
    </cameras>
    <entities>
      <entity name="ao_box" filename="quad.mesh"/>
      <entity name="co_door" filename="quad.mesh"/>
    </entities>
    <lights>
      <light name="lamp" type="omni" on="true"/>
      <light name="shadowlight_a" type="spot" on="true"/>
    </lights>
    <helpers>
      <helper name="sp_default"><position x="1" y="0" z="0"/></helper>
      <helper name="shelf"><position x="2" y="1" z="0"/></helper>
    </helpers>
    <shadowTechnique tex_size="512" tex_count="4"/>
    <fogMode type="3" linearStart="10" linearEnd="50"/>
  </osmdata>
  <shots>
    <shot name="default" x="0" y="0" z="0"/>
    <shot name="close" x="1" y="2" z="3" zoom="2" rotation="10"/>
    <shot name="sideview" backdrop="side"/>
    <shotactivator type="multi" name="wide"><shot name="default"/><shot name="close"/></shotactivator>
    <shotactivator type="teleport" name="nothing"/>
  </shots>
  <controller><light name="lamp"><intensity src="flicker"/></light></controller>
  <initscript>sendcmd('probe', 'initscript')</initscript>
  <exitscript>sendcmd('probe', 'exitscript')</exitscript>
</scene>)";

// Adds to the shared test world a summary of its state in words, one for each thing a load step
// sets up. A test hands it to the probe, which the scene's scripts call, and so learns which steps
// had run at that moment.
class SceneLoaderTest : public SceneLoaderWorld {
protected:
    // What a scene script sees of the world when it runs.
    std::string Observe()
    {
        std::string seen;
        seen += scene.GetOgreSceneManager() ? "ogre " : "noogre ";
        seen += scene.GetBackdrop("default") ? "backdrops " : "nobackdrops ";
        seen += scene.GetLights().empty() ? "nolights " : "lights ";
        seen += triggers.GetTrigger("t_flicker") ? "triggers " : "notriggers ";
        // Recorded calls to the neighbours stand for spawned scene objects: until the spawning
        // step has run there are none.
        seen += neighbours.calls.empty() ? "unspawned " : "spawned ";
        cl_Character* hero = characters->GetCharacter("hero");
        // The hero may be missing altogether or known but not yet entered; both count as absent.
        seen += hero && hero->IsActive() ? "hero " : "nohero ";
        seen += camera_.GetOgreCamera() ? "camera " : "nocamera ";
        seen += ogre->getShadowTechnique() == Ogre::SHADOWTYPE_NONE ? "noshadows" : "shadows";
        // The number of log lines at this moment ties the script's run to a place in the log.
        // Tests that compare just the state cut the summary off at " log@".
        seen += " log@" + std::to_string(pools.log.lines.size());
        return seen;
    }
};

} // namespace

TEST_F(SceneLoaderTest, LoadRunsItsStepsInOrderAndInitScriptLast)
{
    // Every step leaves its mark in the log as it runs: a warning about its own bad data, a line
    // of its own, or the probe called by a script that the step runs (a trigger loaded triggered,
    // the backdrop shown, the init script) with what the world looked like then.
    probe.observe = [this] {
        // Sources, shots, controllers and the shown backdrop are added here to what Observe
        // reports, since the order of loading depends on them as well.
        std::string seen = sources.GetFloatSource("flicker") ? "sources " : "nosources ";
        seen += camera_.HasShot("close") ? "shots " : "noshots ";
        seen += controllers.GetController("lamp") ? "controller " : "nocontroller ";
        seen += scene.GetCurrentBackdrop() ? "shown " : "notshown ";
        seen += Observe();
        // Writes the probe's own mark into the log, which lets script runs be sorted in with the
        // warnings of the other steps. Observe has counted the lines before this one is added, so
        // the count does not include it.
        LOG_INFO("probe %s: %s", probe.calls.back().c_str(), seen.c_str());
        return seen;
    };
    std::string description = kHall;
    // Replacing zero characters inserts the text in front of the tag. The tag must occur in the
    // description: find would otherwise return npos and replace would throw.
    description.replace(description.find("</triggers>"), 0,
                        R"(<trigger type="valuesrc" name="t_probe" triggered="true">)"
                        R"(<script event="activate">sendcmd('probe', 'trigger')</script></trigger>)");
    description.replace(description.find("<script event=\"enter\">"), 0,
                        R"(<script event="OnActivate">sendcmd('probe', 'backdrop')</script>)");
    // Bad data is put in for steps that would otherwise leave no trace: a value source without a
    // type, a helper without a name and, below, a tag on a scene node that does not exist. Each is
    // reported and the load carries on.
    description.replace(description.find("</valuesources>"), 0, R"(<float name="untyped"/>)");
    description.replace(description.find("</helpers>"), 0, "<helper/>");
    description.replace(description.find("</controller>"), 0,
                        R"(<sceneobjecttag name="tag" scenenode="nowhere"/>)");
    Describe(description);
    Load();

    const std::vector<std::pair<const char*, const char*>> marks = {
        {"co_broken", "click objects"},
        {"'untyped' has no type", "value sources"},
        {"probe trigger:", "triggers"},
        {"Backdrop contains unknown childs!", "backdrops"},
        {"a helper without a name", "layout"},
        {"'teleport'", "shots"},
        {"scene node 'nowhere'", "controllers"},
        {"probe backdrop:", "backdrop shown"},
        {"Loading character 'hero'", "avatar"},
        {"Adding Sceneobject key", "scene objects"},
        {"Loading Scene took", "time"},
        {"probe initscript:", "init script"},
    };
    // Collects the step of each mark in the order of the log lines. A mark found twice is entered
    // twice and a missing one not at all, so the comparison proves that each step left its mark
    // once, not just that the order is right.
    std::vector<std::string> order;
    for (const auto& line : pools.log.lines)
        for (const auto& mark : marks)
            if (line.first.find(mark.first) != std::string::npos)
                order.push_back(mark.second);
    std::vector<std::string> expected;
    for (const auto& mark : marks)
        expected.push_back(mark.second);
    EXPECT_EQ(order, expected) << pools.log.All();

    // Asserted rather than expected, because the three snapshots are read by index below.
    ASSERT_EQ(probe.calls, (std::vector<std::string>{"trigger", "backdrop", "initscript"}));
    // For the first two scripts the state alone matters; where they stand in the log is covered by
    // the order above.
    auto withoutLog = [](const std::string& seen) { return seen.substr(0, seen.find(" log@")); };
    // The layout and its lights, shots and controllers come before the backdrop is shown, the
    // camera, the avatar, the shadows and the scene objects after it.
    EXPECT_EQ(withoutLog(probe.snapshots[0]),
              "sources noshots nocontroller notshown ogre nobackdrops nolights triggers unspawned nohero nocamera "
              "noshadows");
    // When the backdrop script runs, the lights are there and the controller is bound, yet no
    // scene object, avatar or camera. A backdrop script that relied on the hero would find nobody.
    EXPECT_EQ(withoutLog(probe.snapshots[1]),
              "sources shots controller shown ogre backdrops lights triggers unspawned nohero nocamera noshadows");
    // Everything is in place when the init script runs: the layout, the spawned scene objects,
    // the avatar, the camera and the shadows; the time was logged just before.
    const int timed = Position("Loading Scene took");
    ASSERT_GE(timed, 0) << pools.log.All();
    // Log lines are indexed from 0, so with the time at index 11 there are 12 lines. The equality
    // shows that nothing was logged between the time and the init script.
    EXPECT_EQ(probe.snapshots[2], "sources shots controller shown ogre backdrops lights triggers spawned hero camera "
                                  "shadows log@" + std::to_string(timed + 1));

    // What the scene element itself says.
    EXPECT_TRUE(scene.IsOverlay());
    EXPECT_TRUE(scene.HasExitBorder());
    EXPECT_EQ(scene.GetExitTarget(), "yard");
    // The word "narrow" is stored as 1, between "tight" as 0 and "wide" as 2.
    EXPECT_EQ(scene.GetEnvironmentType(), 1);
    EXPECT_FLOAT_EQ(scene.GetNavmeshRim(), 2.5f);
    // The surface is read as a number and cut to an int: 3.7 becomes 3.
    EXPECT_EQ(scene.GetSurfaceId(), 3);
    // Permission to run is kept as a float, 0 for "no" and 1 for allowed.
    EXPECT_FLOAT_EQ(scene.GetRunningAllowed(), 0.0f);
    EXPECT_TRUE(pools.log.Contains(LOGTYPE_WARNING, "co_broken")) << "the incomplete click object is reported";

    // Backdrops come before the layout, whose cameras set them up; the shown one is active.
    cl_Backdrop* main = scene.GetBackdrop("default");
    cl_Backdrop* side = scene.GetBackdrop("side");
    ASSERT_TRUE(main && side);
    // Both backdrops work with the one camera the test handed to Load; the cameras of the layout
    // supply settings and are not cameras of their own here.
    EXPECT_EQ(main->GetCamera(), camera);
    EXPECT_EQ(side->GetCamera(), camera);
    EXPECT_EQ(scene.GetCurrentBackdrop(), main);
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "Backdrop contains unknown childs!"), 1);
    EXPECT_GE(pools.clock.criticalUpdates, 2) << "the clock's critical listeners run after each backdrop child";

    // Value sources before the controllers and triggers that use them; the controller drives the
    // layout's light, which exists by then.
    ASSERT_NE(controllers.GetController("lamp"), nullptr);
    ASSERT_NE(triggers.GetTrigger("t_flicker"), nullptr);
    EXPECT_NE(sources.GetFloatSource("flicker"), nullptr);

    // Shots and generators reach the camera; an unknown type is left out with a warning.
    EXPECT_TRUE(camera_.HasShot("close"));
    EXPECT_NE(camera_.GetShotGenerator("wide"), nullptr);
    EXPECT_EQ(camera_.GetShotGenerator("nothing"), nullptr);
    EXPECT_TRUE(pools.log.Contains(LOGTYPE_WARNING, "teleport"));
    EXPECT_EQ(camera_.GetShotName(), "default") << "the camera starts on the backdrop's default shot";

    // The current character enters at its location and becomes the avatar.
    cl_Character* hero = characters->GetCharacter("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->IsActive());
    EXPECT_EQ(hub.avatar, hero);
    EXPECT_EQ(hub.setAvatarCalls, 1);
    // The value 3 in the description is OGRE's number for linear fog.
    EXPECT_EQ(ogre->getFogMode(), Ogre::FOG_LINEAR);
}

TEST_F(SceneLoaderTest, UnloadRunsExitScriptOnTheCompleteSceneThenTakesItAllDown)
{
    Describe(kHall);
    Load();
    // The item is placed after loading, so the unload has an active item on the shelf to clear
    // away.
    items->AddItem("key", "shelf");
    ASSERT_NE(items->GetSceneItem("key"), nullptr);
    // Set after Load, with the calls cleared as well, so the first entry and the first snapshot
    // belong to the exit script and not to the init script.
    probe.observe = [this] { return Observe(); };
    probe.calls.clear();
    loader.Unload(&scene);

    ASSERT_EQ(probe.calls, std::vector<std::string>{"exitscript"});
    // The exit script must find the same world as the init script did. If any teardown step came
    // before it, the matching word here would change.
    EXPECT_EQ(probe.snapshots[0].substr(0, probe.snapshots[0].find(" log@")),
              "ogre backdrops lights triggers spawned hero camera shadows");

    // The teardown: the characters and items leave, the camera lets go, the layout is destroyed.
    EXPECT_FALSE(characters->GetCharacter("hero")->IsActive());
    std::list<cl_SceneItem*> active;
    EXPECT_EQ(items->GetActiveSceneItems(active), 0);
    EXPECT_EQ(camera_.GetOgreCamera(), camera) << "the camera keeps its OGRE camera";
    EXPECT_FALSE(camera_.HasShot("close"));
    EXPECT_EQ(scene.GetBackdrop("default"), nullptr);
    EXPECT_TRUE(scene.GetLights().empty());
    EXPECT_FALSE(ogre->hasLight("lamp"));
    EXPECT_FALSE(ogre->hasEntity("ao_box"));
    EXPECT_FALSE(ogre->hasEntity("co_door"));
    // Nodes of helpers go as well. A node left behind would clash with the next scene that uses
    // the same name.
    EXPECT_FALSE(ogre->hasSceneNode("sp_default"));
    EXPECT_FALSE(ogre->hasSceneNode("shelf"));
    EXPECT_TRUE(scene.GetHelpers().empty());
    EXPECT_EQ(scene.GetClickObjectEntity("key", "shelf"), nullptr);
    EXPECT_EQ(controllers.GetController("lamp"), nullptr);
    EXPECT_EQ(triggers.GetTrigger("t_flicker"), nullptr);
    EXPECT_EQ(sources.GetFloatSource("flicker"), nullptr);
    EXPECT_EQ(ogre->getFogMode(), Ogre::FOG_NONE);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
    // The scene drops its pointer to the scene manager but does not destroy it: the test goes on
    // asking the manager itself above.
    EXPECT_EQ(scene.GetOgreSceneManager(), nullptr);
    EXPECT_EQ(scene.GetCamera(), nullptr);
    EXPECT_FALSE(scene.IsOverlay());
    EXPECT_FALSE(scene.HasExitBorder());
    // Type and rim go back; surface and running wait for the next load.
    EXPECT_EQ(scene.GetEnvironmentType(), 2);
    EXPECT_FLOAT_EQ(scene.GetNavmeshRim(), 0.0f);
    EXPECT_EQ(scene.GetSurfaceId(), 3);
    EXPECT_FLOAT_EQ(scene.GetRunningAllowed(), 0.0f);
    EXPECT_EQ(pools.log.Errors(), 0) << pools.log.All();
}

// Reloads three times with the scene's own description and once with a new one. The steps build on
// each other, since each reload starts from the camera state and backdrop the one before has left.
TEST_F(SceneLoaderTest, ReloadKeepsTheCamerasGeneratorOrShotTheCharactersAndTheItems)
{
    Describe(kHall);
    Load();
    items->AddItem("key", "shelf");
    ASSERT_NE(items->GetSceneItem("key"), nullptr);
    cl_Character* hero = characters->GetCharacter("hero");

    // A generator makes the camera follow, which is the first of the two states a reload has to
    // carry over.
    camera_.Activate("wide");
    ASSERT_TRUE(camera_.IsFollowing());
    // A null description means the scene's own is read again; the last argument is the quality
    // level.
    loader.Reload(&scene, nullptr, 2);
    EXPECT_EQ(camera_.GetGeneratorName(), "wide") << "the generator followed before survives";
    // The one call comes from Load. Entering the avatar again would reset the hero, so a reload
    // must not do it.
    EXPECT_EQ(hub.setAvatarCalls, 1) << "no second avatar";
    EXPECT_EQ(characters->GetCharacter("hero"), hero);
    EXPECT_TRUE(hero->IsActive());
    std::list<cl_SceneItem*> active;
    // The item was added at run time and is not spawned by the description, so it is still there
    // because the reload left it alone.
    EXPECT_EQ(items->GetActiveSceneItems(active), 1);
    EXPECT_EQ(scene.GetOgreSceneManager(), ogre);
    EXPECT_EQ(scene.GetCamera(), camera);
    EXPECT_NE(scene.GetBackdrop("default"), nullptr);

    // A fixed shot while the camera does not follow survives too, with its backdrop.
    camera_.Activate("sideview");
    ASSERT_FALSE(camera_.IsFollowing());
    ASSERT_EQ(scene.GetCurrentBackdrop(), scene.GetBackdrop("side"));
    loader.Reload(&scene, nullptr, 2);
    EXPECT_EQ(camera_.GetShotName(), "sideview");
    EXPECT_EQ(scene.GetCurrentBackdrop(), scene.GetBackdrop("side"));
    EXPECT_EQ(hub.setAvatarCalls, 1);
    EXPECT_TRUE(hero->IsActive());
    EXPECT_EQ(items->GetActiveSceneItems(active), 1);
    // The camera follows again once initialised, with no generator: the reloaded scene shows the
    // backdrop that was shown before.
    loader.Reload(&scene, nullptr, 2);
    EXPECT_EQ(scene.GetCurrentBackdrop(), scene.GetBackdrop("side"));

    // A new description replaces the scene's own.
    Describe(kHall);
    TiXmlDocument changed;
    // The document owns its elements, and the root is passed on as a plain pointer, so the
    // document has to stay alive during the reload. The stored description is still the full hall,
    // so the backdrop "only" can come from nowhere else.
    ASSERT_TRUE(ParseXml(changed, R"(<scene id="hall" assetref="scenes_hall"><backdrop name="only"/></scene>)", "x"));
    loader.Reload(&scene, changed.RootElement(), 2);
    EXPECT_NE(scene.GetBackdrop("only"), nullptr);
    EXPECT_EQ(scene.GetBackdrop("default"), nullptr);
    // An attribute missing from the new description falls back to its default instead of keeping
    // the old value.
    EXPECT_FALSE(scene.IsOverlay());
}

// The level given to Load filters the layout in two ways: shadow lights by their name and number,
// other things by the bounds in "quality". Each level loads the same description afresh, so
// nothing can carry over from the level before.
TEST_F(SceneLoaderTest, ShadowLightsAndConstraintsFollowTheQualityLevel)
{
    const std::string layout = R"(<scene id="hall" assetref="scenes_hall">
      <quality><constraint name="ao_box" min="1" max="2"/><constraint name="fx_mist" min="1" max="2"/></quality>
      <osmdata><entities><entity name="ao_box" filename="quad.mesh"/></entities>
      <lights><light name="shadowlight_a"/><light name="lamp"/><light name="shadowlight_b"/></lights></osmdata>
    </scene>)";
    struct Case {
        int level;
        std::vector<std::string> lights;
        bool box;
    };
    // Level 0 drops the shadow lights, level 1 keeps the first in document order, and from level 2
    // on all stay. A plain light is never touched. Both bounds include their own level, so with
    // min 1 and max 2 the box shows at 1 and 2 but not at 0 or 3.
    const Case cases[] = {
        {0, {"lamp"}, false},
        {1, {"shadowlight_a", "lamp"}, true},
        {2, {"shadowlight_a", "lamp", "shadowlight_b"}, true},
        {3, {"shadowlight_a", "lamp", "shadowlight_b"}, false},
    };
    Describe(layout);
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Load(c.level);
        EXPECT_EQ(LightNames(), c.lights);
        EXPECT_EQ(ogre->hasEntity("ao_box"), c.box);
        EXPECT_EQ(loader.CheckQualityReq("fx_mist"), c.box) << "effects are tested by id the same way";
        // An id without a constraint passes at each level.
        EXPECT_TRUE(loader.CheckQualityReq("fx_free"));
        loader.Unload(&scene);
    }

    // Without "quality" the constraints of the previous scene are gone.
    Describe(R"(<scene id="hall" assetref="scenes_hall"/>)");
    // Loaded at level 0, where the old constraint would have hidden the box. A constraint left
    // over from the scene before would therefore be noticed.
    Load(0);
    EXPECT_FALSE(loader.HasQualityReq("ao_box"));
    EXPECT_TRUE(loader.CheckQualityReq("ao_box"));
}

// The full hall first sets values other than the defaults. The unload leaves surface and running
// as they are, so the next load has to reset them even though its description has no
// "environment".
TEST_F(SceneLoaderTest, EnvironmentIsResetWhenTheDescriptionHasNone)
{
    Describe(kHall);
    Load();
    ASSERT_EQ(scene.GetEnvironmentType(), 1);
    loader.Unload(&scene);
    Describe(R"(<scene id="hall" assetref="scenes_hall"/>)");
    Load();
    EXPECT_EQ(scene.GetEnvironmentType(), 2);
    EXPECT_FLOAT_EQ(scene.GetNavmeshRim(), 0.0f);
    EXPECT_EQ(scene.GetSurfaceId(), 0);
    EXPECT_FLOAT_EQ(scene.GetRunningAllowed(), 1.0f);

    // The words and values of "environment".
    struct Case {
        const char* element;
        int type;
        float rim;
        int surface;
        float running;
    };
    // An unknown or missing type gives 2, and a rim that is no number gives 0. Cutting goes
    // towards zero, so -2.9 becomes -2. Values outside the range of int, or nan, give surface 0
    // and a warning.
    const Case cases[] = {
        {R"(<environment type="tight" running="true"/>)", 0, 0.0f, 0, 1.0f},
        {R"(<environment type="wide" navmeshrim="1.5" surface="-2.9"/>)", 2, 1.5f, -2, 1.0f},
        {R"(<environment running="false" navmeshrim="lots"/>)", 2, 0.0f, 0, 0.0f},
        {R"(<environment surface="1e10"/>)", 2, 0.0f, 0, 1.0f},
        {R"(<environment surface="-3e9"/>)", 2, 0.0f, 0, 1.0f},
        {R"(<environment surface="nan"/>)", 2, 0.0f, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // At this point a scene is still loaded, either the one from above or that of the previous
        // case, so the unload comes first in the loop.
        loader.Unload(&scene);
        Describe(std::string(R"(<scene id="hall" assetref="scenes_hall">)") + c.element + "</scene>");
        Load();
        EXPECT_EQ(scene.GetEnvironmentType(), c.type);
        EXPECT_FLOAT_EQ(scene.GetNavmeshRim(), c.rim);
        EXPECT_EQ(scene.GetSurfaceId(), c.surface);
        EXPECT_FLOAT_EQ(scene.GetRunningAllowed(), c.running);
    }
    // The warnings add up over the whole table, and the last three cases bring one each. The cut
    // values 3.7 and -2.9 are not reported.
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "'surface'"), 3) << "a surface that is no int is reported";
}

// A bound of a quality constraint that is missing or no int is reported and left open, so the
// thing shows at every level on that side instead of only at level 0.
TEST_F(SceneLoaderTest, QualityBoundsThatAreNoIntAreLeftOpen)
{
    struct Case {
        const char* bounds;
        std::vector<bool> levels;  // shown at 0, 1, 2, 3
        int warnings;
    };
    // In the fourth case the lower bound is missing and the upper does not fit an int, hence two
    // warnings and no limit at all. In the last, 1.5 is cut to 1 without a warning and nan opens
    // the lower side, which leaves levels 0 and 1.
    const Case cases[] = {
        {R"(min="1" max="2")", {false, true, true, false}, 0},
        {R"(min="one" max="2")", {true, true, true, false}, 1},
        {R"(min="1" max="")", {false, true, true, true}, 1},
        {R"(max="1e10")", {true, true, true, true}, 2},
        {R"(min="nan" max="1.5")", {true, true, false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds);
        // The count below is meant for a single description, so lines of earlier cases have to go.
        pools.log.lines.clear();
        Describe(std::string(R"(<scene id="hall" assetref="scenes_hall"><quality><constraint name="fx_mist" )") +
                 c.bounds + "/></quality></scene>");
        // The warnings are counted after exactly one load. The loop below loads the same
        // description four more times and would report the same bounds again.
        Load(0);
        EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "fx_mist"), c.warnings) << pools.log.All();
        for (int level = 0; level < 4; ++level) {
            // The scene is loaded whenever the loop gets here, first by the Load above and then by
            // the round before; the one left by the last round is unloaded after the loop.
            loader.Unload(&scene);
            Load(level);
            EXPECT_EQ(loader.CheckQualityReq("fx_mist"), c.levels[level]) << "level " << level;
        }
        loader.Unload(&scene);
    }
}

TEST_F(SceneLoaderTest, DebugMaterialsAreMadeOnce)
{
    Describe(R"(<scene id="hall" assetref="scenes_hall"/>)");
    Load();
    // The materials live in a resource group of their own and not with the scene, which lets them
    // outlast an unload.
    ASSERT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("debug"));
    Ogre::MaterialPtr object = Ogre::MaterialManager::getSingleton().getByName("clickObjectMat", "debug");
    Ogre::MaterialPtr mesh = Ogre::MaterialManager::getSingleton().getByName("clickMeshMat", "debug");
    ASSERT_TRUE(object && mesh);
    EXPECT_EQ(object->getTechnique(0)->getPass(0)->getAmbient(), Ogre::ColourValue(1, 0, 0));
    EXPECT_EQ(mesh->getTechnique(0)->getPass(0)->getAmbient(), Ogre::ColourValue(0.5f, 0, 0));

    // A second load leaves them alone: what was changed on them stays.
    object->getTechnique(0)->getPass(0)->setAmbient(Ogre::ColourValue(0, 1, 0));
    loader.Unload(&scene);
    Load();
    // Compares the resource itself, so a new material with the same name would fail even with the
    // right colour.
    EXPECT_EQ(Ogre::MaterialManager::getSingleton().getByName("clickObjectMat", "debug"), object);
    EXPECT_EQ(object->getTechnique(0)->getPass(0)->getAmbient(), Ogre::ColourValue(0, 1, 0));
    EXPECT_EQ(pools.log.Errors(), 0) << pools.log.All();
}

TEST_F(SceneLoaderTest, MusicPlaysOnWithoutSoundAndEndsWithAnEmptySound)
{
    cl_Sound sound;
    sound.Init();
    cl_SoundMixer* mixer = sound.GetSoundMixer();
    ASSERT_NE(mixer, nullptr);
    // Each scene in turn; the music after its one-second fade.
    struct Case {
        const char* sound;
        const char* music;
    };
    // The order of the cases matters, as each starts with the music the one before has left. No
    // "sound" element keeps "theme" playing, while an empty one, or "music" without a name, ends
    // what is playing.
    const Case cases[] = {
        {R"(<sound><music name="theme" loop="true"/></sound>)", "theme"},
        {"", "theme"},
        {R"(<sound><music name="other"/></sound>)", "other"},
        {R"(<sound/>)", ""},
        {R"(<sound><music name="theme"/></sound>)", "theme"},
        {R"(<sound><music loop="true"/></sound>)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        Describe(std::string(R"(<scene id="hall" assetref="scenes_hall">)") + c.sound + "</scene>");
        Load();
        // Two updates of 0.6 seconds make 1.2, longer than the fade, so the change is complete
        // when the name is read.
        sound.Update(0.6f);
        sound.Update(0.6f);
        EXPECT_EQ(mixer->GetCurrentMusicName(), c.music);
        // Unloading does not stop the music; otherwise the second case could not find "theme"
        // still playing.
        loader.Unload(&scene);
    }
}

TEST_F(SceneLoaderTest, ShadowsFollowTheLayoutAndTheQualityLevel)
{
    const std::string layout = R"(<scene id="hall" assetref="scenes_hall"><osmdata>
      <lights><light name="LIGHT"/></lights><shadowTechnique tex_size="4096" tex_count="TEXCOUNT"/>
    </osmdata></scene>)";
    // Puts a light name and a texture count into the template. The search is case-sensitive, so it
    // passes over the "lights" and "light" tags; 5 and 8 are the lengths of the two placeholders.
    auto describe = [&](const std::string& light, const std::string& count) {
        std::string text = layout;
        text.replace(text.find("LIGHT"), 5, light);
        text.replace(text.find("TEXCOUNT"), 8, count);
        Describe(text);
    };
    struct Case {
        const char* light;
        const char* count;
        int level;
        bool shadows;
        unsigned size;
        size_t textures;
    };
    // The level caps what the layout asks for. The size of 4096 becomes 2048 at level 2 and 1024
    // at level 1; four textures stay four at level 2 and become two at level 1, while a single one
    // stays one. Level 0, a count of 0 or a light with neither name prefix gives no shadows.
    const Case cases[] = {
        {"shadowlight_sun", "4", 2, true, 2048, 4},
        {"shadowlight_sun", "4", 1, true, 1024, 2},
        {"shadowlight_sun", "4", 0, false, 0, 0},
        {"slx_sun", "1", 1, true, 1024, 1},
        {"shadowlight_sun", "0", 2, false, 0, 0},
        {"sun", "4", 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.light) + " x" + c.count + " at " + std::to_string(c.level));
        describe(c.light, c.count);
        Load(c.level);
        EXPECT_EQ(ogre->getShadowTechnique(),
                  c.shadows ? Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED : Ogre::SHADOWTYPE_NONE);
        if (c.shadows) {
            // The list is read by index next, so a wrong size has to stop the test here.
            ASSERT_EQ(ogre->getShadowTextureConfigList().size(), c.textures);
            EXPECT_EQ(ogre->getShadowTextureConfigList()[0].width, c.size);
            EXPECT_EQ(ogre->getShadowTextureConfigList()[0].format, Ogre::PF_FLOAT32_R);
            EXPECT_FALSE(ogre->getShadowTextureSelfShadow());
            EXPECT_TRUE(ogre->getShadowCasterRenderBackFaces());
        }
        // Shadows can be switched off while the scene stays loaded, also when there were none. The
        // unload after it then meets a scene whose shadows are already off.
        loader.DeInitShadows();
        EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
        loader.Unload(&scene);
    }
    // Having no shadows is an ordinary result in the cases above, so it must not be logged as an
    // error.
    EXPECT_EQ(pools.log.Errors(), 0) << pools.log.All();

    // Both techniques in one scene: an error and no shadows.
    Describe(R"(<scene id="hall" assetref="scenes_hall"><osmdata>
      <lights><light name="shadowlight_a"/><light name="slx_b"/></lights><shadowTechnique tex_size="512" tex_count="2"/>
    </osmdata></scene>)");
    Load(2);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
    EXPECT_EQ(pools.log.Count("Mix of old and new shadow technique not supported!"), 1);
    loader.Unload(&scene);

    // No texture size: no shadows, and said so.
    Describe(R"(<scene id="hall" assetref="scenes_hall"><osmdata>
      <lights><light name="shadowlight_a"/></lights><shadowTechnique tex_count="2"/></osmdata></scene>)");
    Load(2);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
    EXPECT_TRUE(pools.log.Contains(LOGTYPE_WARNING, "shadow textures without a size"));
    loader.Unload(&scene);

    // A caster material that the game data lacks: an error, no shadows, the load goes on.
    Ogre::MaterialManager::getSingleton().remove("Ruvo/DepthShadowmap/Caster", "General");
    describe("shadowlight_sun", "2");
    Load(2);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
    EXPECT_EQ(pools.log.Count("InitShadows failed"), 1);
    // The light is still in the scene, which shows that the failed shadows did not cut the load
    // short.
    EXPECT_EQ(LightNames(), std::vector<std::string>{"shadowlight_sun"});
}

// Goes through the loader owned by the scene manager object instead of the fixture's own, because
// a change of the quality threshold reloads the current scene through it.
TEST_F(SceneLoaderTest, TheQualityPreferenceReloadsTheSceneWithOrWithoutShadows)
{
    Describe(R"(<scene id="hall" assetref="scenes_hall"><osmdata>
      <lights><light name="shadowlight_sun"/></lights><shadowTechnique tex_size="512" tex_count="2"/>
    </osmdata></scene>)");
    scenes.GetSceneLoader().Load(&scene, ogre, camera, "default", scenes.GetQualityThreshold());
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_NONE) << "level 0 at start";
    // Setting the threshold is enough to reload. Level 1 lets the one shadow light in, and with it
    // the shadows come on.
    scenes.SetQualityThreshold(1);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
    EXPECT_EQ(LightNames(), std::vector<std::string>{"shadowlight_sun"});
    EXPECT_EQ(scene.GetOgreSceneManager(), ogre);
    scenes.SetQualityThreshold(0);
    EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
    // Back at level 0 the light is gone from the scene as well, not just its shadow.
    EXPECT_TRUE(LightNames().empty());
    EXPECT_EQ(hub.setAvatarCalls, 1) << "a reload, not a new load";
    scenes.ReleaseCurrentScene();
    EXPECT_EQ(scene.GetOgreSceneManager(), nullptr);
}

TEST_F(SceneLoaderTest, TheClocksCriticalListenersRunAfterEveryBackdropChild)
{
    // Loads a scene whose backdrop has the given children and returns how often the critical
    // listeners ran. The counter runs on over the whole test, so the difference around the single
    // Load is taken.
    auto criticalUpdatesOfLoad = [this](const std::string& children) {
        Describe(R"(<scene id="hall" assetref="scenes_hall"><backdrop name="default">)" + children +
                 "</backdrop></scene>");
        const int before = pools.clock.criticalUpdates;
        Load();
        const int during = pools.clock.criticalUpdates - before;
        loader.Unload(&scene);
        return during;
    };
    criticalUpdatesOfLoad("");  // the first load also loads the hero, which keeps the clock going too
    // A load without backdrop children still has some updates of its own; this number is the base
    // for the comparison.
    const int bare = criticalUpdatesOfLoad("");
    // Each child counts once whether it is useful or not: a script, an empty script and an unknown
    // element make 3 more than the bare load.
    EXPECT_EQ(criticalUpdatesOfLoad(R"(<script event="enter">x = 1</script><script/><unknown/>)"), bare + 3);
}

// Helper nodes are destroyed on unload, and here one of them carries the name of the node under
// which the loader hangs the layout. Were it destroyed too, the next load would have no root to
// build on.
TEST_F(SceneLoaderTest, TheSceneRootOutlivesANodeOfTheSameName)
{
    // A helper that names the scene root.
    Describe(R"(<scene id="hall" assetref="scenes_hall"><osmdata><helpers><helper name="_game"/>
      <helper name="sp_default"/></helpers></osmdata></scene>)");
    Load();
    loader.Unload(&scene);
    ASSERT_TRUE(ogre->hasSceneNode("_game"));
    // Being found by name is not enough: the node must also still be attached to OGRE's root, or
    // nothing below it would be drawn.
    ASSERT_EQ(ogre->getSceneNode("_game")->getParentSceneNode(), ogre->getRootSceneNode());
    EXPECT_TRUE(pools.log.Contains(LOGTYPE_WARNING, "the scene root stays"));
    Load();
    EXPECT_NE(scene.GetHelper("sp_default"), nullptr);
    // A helper of the second load hangs under the same root, so the node is still usable.
    EXPECT_EQ(scene.GetHelper("sp_default")->getParentSceneNode(), ogre->getSceneNode("_game"));
}

TEST_F(SceneLoaderTest, UnloadTakesTheLayoutsNodesAndTheirAnimationTracks)
{
    // A swinging lamp hangs from an animated helper; a box and a click object have nodes of
    // their own. None of them may outlive the scene, nor move once it is gone.
    Describe(R"(<scene id="hall" assetref="scenes_hall"><osmdata>
      <entities><entity name="ao_box" filename="quad.mesh"><scale x="3" y="3" z="3"/></entity>
        <entity name="co_door" filename="quad.mesh"/><entity name="cm_floor" filename="quad.mesh"/></entities>
      <lights><light name="lamp" parent="hook"><target name="lamp_target"/></light></lights>
      <helpers><helper name="hook"><animations><swing name="swing" length="2">
        <key time="0"><position x="0" y="0" z="0"/></key><key time="2"><position x="0" y="1" z="0"/></key>
      </swing></animations></helper></helpers>
    </osmdata></scene>)");
    Load();
    // The node names follow from the entity names. "ao_box" gets "positions_" put in front, while
    // "co_door" and "cm_floor" lose their prefix and both become "co_positions_" plus the rest.
    for (const char* name : {"positions_ao_box", "co_positions_door", "co_positions_floor", "lamp", "lamp_target", "hook"})
        ASSERT_TRUE(ogre->hasSceneNode(name)) << name;
    ASSERT_TRUE(ogre->hasAnimation("swing"));
    ASSERT_EQ(ogre->getAnimation("swing")->getNumNodeTracks(), 1u);
    loader.Unload(&scene);
    for (const char* name : {"positions_ao_box", "co_positions_door", "co_positions_floor", "lamp", "lamp_target", "hook"})
        EXPECT_FALSE(ogre->hasSceneNode(name)) << name;
    // The animation itself is still there after the unload, since getAnimation finds it, but its
    // node track is gone. A track left in it would go on pointing at the destroyed node of the
    // helper.
    EXPECT_EQ(ogre->getAnimation("swing")->getNumNodeTracks(), 0u);
    EXPECT_EQ(pools.log.CountType(LOGTYPE_WARNING), 0) << pools.log.All();

    // The next scene makes the box's node anew, without the old scale.
    Describe(R"(<scene id="hall" assetref="scenes_hall"><osmdata>
      <entities><entity name="ao_box" filename="quad.mesh"/></entities></osmdata></scene>)");
    Load();
    ASSERT_TRUE(ogre->hasSceneNode("positions_ao_box"));
    // The first scene scaled this node by 3. A node kept from it would still have that scale, as
    // the new description gives none.
    EXPECT_EQ(ogre->getSceneNode("positions_ao_box")->getScale(), Ogre::Vector3::UNIT_SCALE);
}
