/*
 * Renders a small scene whose left half is red and right half is blue, and checks the picture
 * files that the grid screenshots make of it. A single shot, a stitched 2 x 2 grid, separate tiles
 * and a null window are tried in turn on the same window and camera. The stitched file is loaded
 * again and sampled on both sides of the colour border. All files go to a temporary folder that is
 * removed at the end.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>
#include "graphics/scene/GridScreenshots.h"

namespace fs = std::filesystem;

namespace {

Ogre::ColourValue PixelAt(const Ogre::Image& image, uint32_t x, uint32_t y)
{
    return image.getColourAt(x, y, 0);
}

// Limits instead of exact values leave room for small differences from rendering and from storing
// the picture.
bool IsRed(const Ogre::ColourValue& c) { return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f; }
bool IsBlue(const Ogre::ColourValue& c) { return c.b > 0.8f && c.r < 0.2f && c.g < 0.2f; }

// Needs an X display (the test run provides Xvfb) and OGRE's GL render system.
TEST(GridScreenshots, TilesStitchIntoOneLargerPicture)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // The process id keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("ruvo_shots_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // Root lives in an inner block, so OGRE has shut down and let go of its log file before
        // the folder is deleted.
        Ogre::Root root("", "", (dir / "ogre.log").string());
        root.loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
        // FreeImage: the STBI codec frees its PNG buffers with a mismatched delete, which ASan stops on.
        root.loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/Codec_FreeImage");
        ASSERT_FALSE(root.getAvailableRenderers().empty());
        root.setRenderSystem(root.getAvailableRenderers().front());
        // False means that OGRE opens no window by itself; the test creates its own with a known
        // size of 64 x 48.
        root.initialise(false);
        Ogre::RenderWindow* window = root.createRenderWindow("shots", 64, 48, false);
        Ogre::SceneManager* scene = root.createSceneManager();
        Ogre::Camera* camera = scene->createCamera("cam");
        scene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
        camera->setNearClipDistance(1);
        camera->setFarClipDistance(100);
        Ogre::Viewport* viewport = window->addViewport(camera);
        // Blue is what shows wherever the plane does not cover the view, which is the right half.
        viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
        camera->setAspectRatio(64.0f / 48.0f);

        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("shots/red", "General");
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        // Without lighting the vertex colour is not dimmed by missing lights, and without culling
        // the winding of the quad does not matter.
        pass->setLightingEnabled(false);
        pass->setCullingMode(Ogre::CULL_NONE);
        pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
        // A red plane filling the left half of the view, at z = -10.
        Ogre::ManualObject* left = scene->createManualObject();
        left->begin("shots/red");
        // The camera sits at the origin and looks along negative z. With OGRE's default 45 degree
        // field of view it sees about 4.1 units up and down and 5.5 to each side at this distance.
        // The plane thus runs past three edges of the view and ends at x = 0, exactly in the
        // middle.
        for (const auto& p : {Ogre::Vector3(-100, -100, -10), Ogre::Vector3(0, -100, -10), Ogre::Vector3(0, 100, -10),
                              Ogre::Vector3(-100, 100, -10)}) {
            left->position(p);
            left->colour(1, 0, 0);
        }
        left->quad(0, 1, 2, 3);
        left->end();
        scene->getRootSceneNode()->attachObject(left);

        const std::string prefix = (dir / "shot").string();
        // With a grid of one, the file name has no tile number.
        SaveGridScreenshots(window, camera, 1, prefix + "_single", ".png", false);
        EXPECT_TRUE(fs::exists(prefix + "_single.png"));

        SaveGridScreenshots(window, camera, 2, prefix, ".png", true);
        // The tiles are cut out by changing the camera's projection, which must be undone or the
        // game's view would stay on one tile.
        EXPECT_FALSE(camera->isCustomProjectionMatrixEnabled());
        EXPECT_FALSE(fs::exists(prefix + "0.png"));  // tiles are removed after stitching
        ASSERT_TRUE(fs::exists(prefix + ".png"));
        Ogre::Image whole;
        std::ifstream file(prefix + ".png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // False leaves the buffer with the string, which must therefore outlive the loading.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false));
        whole.load(stream, "png");
        // Two tiles of 64 x 48 in each direction make 128 x 96.
        EXPECT_EQ(whole.getWidth(), 128u);
        EXPECT_EQ(whole.getHeight(), 96u);
        // Every tile shows its own quarter: left column red, right column blue, in both rows.
        EXPECT_TRUE(IsRed(PixelAt(whole, 10, 10)));
        // The samples at x = 60 and x = 70 lie close to the border at 64. If each tile showed the
        // whole view instead of its quarter, 60 would be blue and 70 red.
        EXPECT_TRUE(IsRed(PixelAt(whole, 60, 90)));
        EXPECT_TRUE(IsBlue(PixelAt(whole, 70, 10)));
        EXPECT_TRUE(IsBlue(PixelAt(whole, 120, 90)));

        SaveGridScreenshots(window, camera, 2, prefix + "_tiles", ".png", false);
        // Tiles are numbered from 0, so 3 is the last of a 2 x 2 grid. Without stitching they stay
        // and no joined file appears.
        EXPECT_TRUE(fs::exists(prefix + "_tiles3.png"));
        EXPECT_FALSE(fs::exists(prefix + "_tiles.png"));
        SaveGridScreenshots(nullptr, camera, 2, prefix + "_none", ".png", true);  // logged, no crash
    }
    fs::remove_all(dir);
}

}  // namespace
