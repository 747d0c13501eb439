/*
 * Renders one scene under several effect set-ups and saves each view as a PNG in /tmp; no pixels
 * are compared, and the only assertion is that both effect definitions load. The same manager
 * first takes the hall's effects, which are shown one at a time by switching the other off, and
 * then the room's, after the hall's have been removed.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "EffectsTestScene.h"
#include "support/CapturingLogger.h"
#include "support/GLTestWorld.h"
#include "support/ImageCompare.h"
#include "support/PixelProbe.h"
#include "common/Command.h"
#include "graphics/cl_BaseEffect.h"
#include "graphics/cl_Camera.h"
#include "graphics/cl_EffectManager.h"

namespace {

void Save(const std::vector<unsigned char>& pixels, unsigned w, unsigned h, const std::string& path)
{
    // The image wraps the caller's buffer instead of copying it, so the pixels must outlive it.
    // The buffer holds three bytes a pixel without padding: 4 by 2 pixels need 24 bytes.
    Ogre::Image shot;
    shot.loadDynamicImage(const_cast<unsigned char*>(pixels.data()), w, h, 1, Ogre::PF_BYTE_RGB);
    shot.save(path);
}

TEST(SurfaceEffectsRendering, Explore)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    cl_CapturingLogger log;
    GLTestWorld world(false);
    effects_scene::AddEffectResources(*world.root);
    Ogre::SceneManager* scene = world.CreateScene("hall");
    Ogre::Camera* camera = scene->getCamera("loadingscreencam");
    effects_scene::Build(scene, camera, world.window->getViewport(0));
    {
        // This block ends the lives of the camera wrapper and the manager before the scene they
        // work on is destroyed.
        cl_Camera gameCamera;
        gameCamera.Init(camera);
        const unsigned w = world.window->getWidth(), h = world.window->getHeight();
        std::fprintf(stderr, "STEP\n"); Save(ReadWindow(world.window), w, h, "/tmp/fx_plain.png");
        std::unique_ptr<TiXmlElement> hall = effects_scene::LoadDefinition("hall.effects.xml");
        std::unique_ptr<TiXmlElement> room = effects_scene::LoadDefinition("room.effects.xml");
        ASSERT_TRUE(hall && room);
        cl_EffectManager manager;
        manager.LoadFromXml(hall.get(), scene, nullptr);
        // Loading brings in both hall effects, so the light is switched off to leave the mirror
        // alone in the picture.
        manager.GetEffect("hall_window_light")->SetActive(false);
        std::fprintf(stderr, "STEP\n"); Save(ReadWindow(world.window), w, h, "/tmp/fx_mirror.png");
        manager.GetEffect("hall_window_light")->SetActive(true);
        manager.GetEffect("hall_floor_mirror")->SetActive(false);
        std::fprintf(stderr, "STEP\n"); Save(ReadWindow(world.window), w, h, "/tmp/fx_shaft.png");
        Ogre::TextureManager::getSingleton().getByName("LightDepthMap", "General")->getBuffer()->getRenderTarget()->writeContentsToFile("/tmp/fx_depth.png");
        // The exception is printed with Ogre's full description and then thrown on, so the test
        // still fails.
        std::fprintf(stderr, "REMOVE\n"); try { manager.RemoveByXml(hall.get(), scene);} catch (Ogre::Exception& e) { std::fprintf(stderr, "EXC %s\n", e.getFullDescription().c_str()); throw; }std::fprintf(stderr, "REMOVED\n");
        manager.LoadFromXml(room.get(), scene, nullptr);
        std::fprintf(stderr, "STEP\n"); Save(ReadWindow(world.window), w, h, "/tmp/fx_glass.png");
        manager.RemoveByXml(room.get(), scene);
        gameCamera.DeInit();
    }
    for (const auto& line : log.Messages())
        std::printf("LOG %d %s\n", line.first, line.second.c_str());
    world.DestroyScene(scene);
}

} // namespace
