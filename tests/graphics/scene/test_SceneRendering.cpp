/*
 * Renders one hand-made scene through the game's camera and checks both what is drawn and what can
 * be picked. The test prepares a GL world, joins scene, backdrop and camera, activates the
 * backdrop, starts the camera and reads the window's pixels back. Screen positions come from
 * projecting known world points, so the brightness check and the hit test look exactly where the
 * objects were put. A backdrop update precedes both reads of the window, and teardown detaches the
 * scene before the OGRE objects under it go.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "support/ImageCompare.h"
#include "SceneTestSupport.h"
#include "support/PixelProbe.h"
#include "support/GLTestWorld.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/sceneloading/cl_SceneManager.h"

// A scene built in code (the first scene's backdrop, a visible box, a hidden click object),
// seen through the camera and a shot under Xvfb, compared with a reference picture
// (tests/data/scene/hall.png). RUVO_WRITE_REFERENCE=1 writes it anew.
namespace {

const char* const kReference = RUVO_TEST_DATA_DIR "/scene/hall.png";

TEST(SceneRendering, TheSceneThroughTheCameraAndAShotMatchesItsReferencePicture)
{
    // The skip returns from the test body, so no GL world is attempted without a display.
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    // Created before the world, so that errors logged during setup also count in the check for
    // zero below.
    cl_CapturingLogger log;
    GLTestWorld world(false);
    const std::string textures = std::string(RUVO_BUNDLE_DIR) + "/gamedata/chapter1/textures";
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(textures, "FileSystem", "General");
    Ogre::SceneManager* ogre = world.CreateScene("hall");
    // Magenta makes gaps visible: a part of the window that nothing covers keeps this colour in
    // the picture.
    world.window->getViewport(0)->setBackgroundColour(Ogre::ColourValue(1, 0, 1));
    Ogre::Camera* camera = ogre->getCamera("loadingscreencam");
    // OGRE takes the vertical angle. A horizontal 60 degrees at 4:3 gives tan(30) * 0.75 = 0.433,
    // and twice its arctangent is about 46.8 degrees.
    camera->setFOVy(Ogre::Radian(2.0f * std::atan(std::tan(Ogre::Degree(30.0f).valueRadians()) * 0.75f)));
    Ogre::SceneNode* gameRoot = ogre->getRootSceneNode()->createChildSceneNode("_game");
    MakeQuadMesh("box.mesh", 2, 2);
    {
        // The inner block ends the lives of scene, camera and manager before the mesh, the root
        // node and the OGRE scene are removed.
        cl_SceneManager manager;
        cl_Camera gameCamera;
        cl_Scene scene;
        manager.Init(ogre, camera);
        manager.SetCurrentScene(&scene);
        scene.SetOgreSceneManager(ogre);
        scene.SetCamera(camera);

        auto* backdrop = new cl_Backdrop(Ogre::Vector2(400.0f, 300.0f), "default");
        ASSERT_TRUE(backdrop->Init(ogre, gameRoot, "cam01", true));
        TiXmlDocument doc;
        doc.Parse(R"(<backdrop><patch width="400" height="300" src="startroom_bg.png"/>
          <animatedpatch id="fire" width="64" height="64" x="63" y="150" src="startroom_fire.png" duration="0.8"
            renderqueue="background+2"><framelayout framesPerLine="4" count="8"/></animatedpatch></backdrop>)");
        for (TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            ASSERT_NE(backdrop->AddPatch(e), nullptr);
        backdrop->SetBackgroundCam(camera, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                   Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                   Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                   Ogre::Degree(60.0f).valueRadians());
        scene.AddBackdrop(backdrop, "default");

        Ogre::Entity* box = ogre->createEntity("ao_box", "box.mesh");
        // Unlit white keeps the box's colour independent of lights, which the brightness check
        // below relies on.
        box->setMaterialName("BaseWhiteNoLighting");
        Ogre::SceneNode* boxNode = gameRoot->createChildSceneNode(Ogre::Vector3(-5, -3, 60));
        boxNode->setScale(4, 4, 4);
        boxNode->attachObject(box);
        scene.AddLayoutEntity(box);
        Ogre::Entity* click = ogre->createEntity("co_items_lamp", "box.mesh");
        gameRoot->createChildSceneNode(Ogre::Vector3(10, 5, 60))->attachObject(click);
        scene.AddLayoutEntity(click);

        gameCamera.AddShot("default", Ogre::Vector3(-8, -4, 0), 0.7f, "default", 4.0f);
        scene.ActivateBackdrop("default");
        gameCamera.Init(camera);
        // No shot has been activated by name yet, so Init itself must have settled on "default".
        EXPECT_EQ(gameCamera.GetShotName(), "default");
        backdrop->Update();  // the roll takes effect with the next view update
        EXPECT_EQ(log.Errors(), 0);

        std::vector<unsigned char> pixels = ReadWindow(world.window);
        const unsigned w = world.window->getWidth(), h = world.window->getHeight();
        Ogre::Image shot;
        shot.loadDynamicImage(pixels.data(), w, h, 1, Ogre::PF_BYTE_RGB);
        EXPECT_TRUE(MatchesReferencePicture(shot, kReference, 2.0));

        // The box is drawn white; the hidden click object is not drawn but is picked.
        Ogre::Vector2 at;
        scene.GetScreenspaceCoords(Ogre::Vector3(-5, -3, 60), at, true);
        // The coordinates are fractions of the window and are scaled to pixels first: 0.5 in a
        // window 160 wide gives column 80.
        const st_Rgb centre = PixelAt(pixels, w, unsigned(at.x * w), unsigned(at.y * h));
        // Three full channels sum to 765. More than 720 means an average above 240, which leaves a
        // small margin below pure white.
        EXPECT_GT(centre.r + centre.g + centre.b, 3 * 240) << at;
        scene.GetScreenspaceCoords(Ogre::Vector3(10, 5, 60), at, true);
        const st_SceneHit hit = scene.HitTest(at.x, at.y, 1);
        EXPECT_EQ(hit.entity, click);

        // Another shot moves the view: the picture changes.
        gameCamera.AddShot("door", Ogre::Vector3(10, 5, 0), 0.5f, "default", 0.0f);
        gameCamera.Activate("door");
        backdrop->Update();
        pixels = ReadWindow(world.window);
        Ogre::Image moved;
        moved.loadDynamicImage(pixels.data(), w, h, 1, Ogre::PF_BYTE_RGB);
        EXPECT_GT(MeanImageDifference(moved, shot), 5.0);

        // The manager lets go of the scene first, so it no longer points at a scene that is being
        // taken apart. The backdrops go next and the game camera last, all while the OGRE camera
        // and nodes still exist.
        manager.SetCurrentScene(nullptr);
        scene.DeInit();
        scene.ClearBackdrops();
        gameCamera.DeInit();
    }
    Ogre::MeshManager::getSingleton().remove("box.mesh");
    ogre->destroySceneNode(gameRoot);
    world.DestroyScene(ogre);
}

}  // namespace
