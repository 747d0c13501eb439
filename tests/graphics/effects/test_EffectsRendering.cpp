/*
 * Renders a candle flame and a sepia compositor through the real effect manager and compares the
 * result with a stored picture. Random numbers and the frame step are fixed first, since both
 * shape the particles. The scene is then built, the effects are loaded from XML and steered by the
 * commands a script would send. The window is read back twice, before and after the compositor is
 * switched on: coarse colour checks show which stage failed, and the second picture goes to the
 * comparison.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include <OgreControllerManager.h>
#include <OgreParticleSystemManager.h>
#include "support/ImageCompare.h"
#include "EffectsTestSupport.h"
#include "support/PixelProbe.h"
#include "support/CapturingLogger.h"
#include "common/Command.h"
#include "support/GLTestWorld.h"
#include "graphics/effects/cl_BaseEffect.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/effects/cl_EntityEmitterFactory.h"
#include "graphics/particlekit/ParticleKit.h"

// The demo's candle flame and sepia compositor on a scene built in code, rendered under Xvfb and
// compared with a reference picture (tests/data/effects/candle_sepia.png). RUVO_WRITE_REFERENCE=1
// writes it anew.
namespace {

const char* const kReference = RUVO_TEST_DATA_DIR "/effects/candle_sepia.png";

// The fixed seed gives the same sequence of numbers in each run. The engine moves on with each
// draw, so an extra draw before the picture is taken would change the flame.
class SeededRandom : public Ogre::Math::RandomValueProvider {
public:
    Ogre::Real getRandomUnit() override { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine); }
    std::mt19937 engine{42};
};

TEST(EffectsRendering, CandleAndSepiaCompositorMatchTheirReferencePicture)
{
    // Leaves the test before OGRE is touched, so a machine without a display reports a skip and
    // not a failure.
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    SeededRandom random;
    // OGRE keeps just this pointer, so the provider must stay alive until it is reset at the end.
    Ogre::Math::SetRandomValueProvider(&random);
    cl_CapturingLogger log;
    {
        GLTestWorld world(false);
        // The plugin and the emitter factory are put in place before the group is initialised,
        // because that step parses the particle scripts, which can only use emitter types already
        // registered.
        world.root->loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
        static cl_EntityEmitterFactory* factory = new cl_EntityEmitterFactory(); // OGRE keeps it for good
        ASSERT_TRUE(ParticleKit::ParticleSystemManager::getSingleton().addEmitterFactory(factory));
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/effects", "FileSystem", "Effects");
        groups.initialiseResourceGroup("Effects");
        ASSERT_TRUE(ParticleKit::ParticleSystemManager::getSingleton().hasTemplate("Ruvo/CandleFlame"));
        ASSERT_TRUE(ParticleKit::ParticleSystemManager::getSingleton().hasTemplate("Ruvo/HeroDust"));

        // Every frame advances the flame by the same step, however long the machine took to draw it.
        Ogre::ControllerManager::getSingleton().setFrameDelay(1.0f / 60.0f);
        Ogre::SceneManager* scene = world.CreateScene("candle");
        // Comes out as roughly 26, 26, 128 in bytes, clearly blue, which the colour checks below
        // build on.
        world.window->getViewport(0)->setBackgroundColour(Ogre::ColourValue(0.1f, 0.1f, 0.5f));
        Ogre::Camera* camera = scene->getCamera("loadingscreencam");
        camera->setNearClipDistance(0.1f);
        Ogre::SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode();
        cameraNode->attachObject(camera);
        // An OGRE camera looks along negative Z by default, so from z = 3 it faces the wick at the
        // origin.
        cameraNode->setPosition(0, 0.5f, 3);
        Ogre::SceneNode* game = scene->getRootSceneNode()->createChildSceneNode("_game");
        game->createChildSceneNode("candle_wick", Ogre::Vector3(0, 0, 0));

        std::unique_ptr<TiXmlElement> effects = ParseElement(
            "<effects><effect id='candle' type='particle'><template>Ruvo/CandleFlame</template>"
            "<parent>candle_wick</parent></effect>"
            "<effect id='memory' type='compositor' enabled='false'><template>Ruvo/Sepia</template></effect></effects>");
        ASSERT_TRUE(effects);
        {
            // Sits in its own block so that the manager is gone before the scene is destroyed.
            cl_EffectManager manager;
            manager.LoadFromXml(effects.get(), scene, nullptr);
            ASSERT_TRUE(manager.GetEffect("candle"));
            ASSERT_TRUE(manager.GetEffect("memory"));
            EXPECT_FALSE(manager.GetEffect("memory")->IsActive());
            // What the scripts send: run the flame ahead, then switch the old-photograph look on.
            cl_Command offset("SetParameter");
            offset.GetInArg(-1)->SetString("candle");
            offset.GetInArg(-1)->SetString("offset");
            offset.GetInArg(-1)->SetDouble(1.0);
            manager.ExecuteCmd(&offset);
            manager.Update(0.25f);

            // A copy from before the sepia switch; the pixel at 2, 2 is in the corner, away from
            // the flame, and serves as the background colour.
            const std::vector<unsigned char> plain = ReadWindow(world.window);
            const unsigned w = world.window->getWidth(), h = world.window->getHeight();
            // The flame shows: pixels far redder than the blue background (its core saturates to white).
            const st_Rgb background = PixelAt(plain, w, 2, 2);
            EXPECT_GT(background.b, background.r + 40);
            int warm = 0;
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x) {
                    const st_Rgb p = PixelAt(plain, w, x, y);
                    // With a background red near 26, a pixel counts as warm from about 127
                    // upwards.
                    warm += p.r > background.r + 100 ? 1 : 0;
                }
            EXPECT_GT(warm, 20);

            cl_Command on("SetActive");
            on.GetInArg(-1)->SetString("memory");
            on.GetInArg(-1)->SetBool(true);
            manager.ExecuteCmd(&on);
            EXPECT_TRUE(manager.GetEffect("memory")->IsActive());
            std::vector<unsigned char> pixels = ReadWindow(world.window);
            // The blue background turns sepia: now red above blue.
            const st_Rgb corner = PixelAt(pixels, w, 2, 2);
            // The same pixel had blue more than 40 above red before the switch, so red now leading
            // by over 10 can only come from the compositor.
            EXPECT_GT(corner.r, corner.b + 10) << corner.r << " " << corner.g << " " << corner.b;

            Ogre::Image shot;
            // The image wraps the buffer without copying it, so pixels must outlive shot.
            shot.loadDynamicImage(pixels.data(), w, h, 1, Ogre::PF_BYTE_RGB);
            EXPECT_TRUE(MatchesReferencePicture(shot, kReference, 3.0));
            manager.RemoveByXml(effects.get(), scene);
            // The particle system carries the effect's id as its name, so its absence shows that
            // removal also cleaned up the scene.
            EXPECT_FALSE(scene->hasParticleSystem("candle"));
        }
        EXPECT_EQ(log.CountType(LOGTYPE_ERROR), 0) << (log.Messages().empty() ? "" : log.Messages()[0].second);
        world.DestroyScene(scene);
    }
    // Takes the pointer back before random goes out of scope, after the world that drew from it
    // has been destroyed.
    Ogre::Math::SetRandomValueProvider(nullptr);
}

} // namespace
