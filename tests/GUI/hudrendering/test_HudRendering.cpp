// The HUD drawn over the demo room's backdrop picture in a window: a subtitle, the mouse-over
// line and the hot-spot markers, each compared with its reference picture (tests/data/hud/). Each comparison
// is also shown to tell the picture without the element apart. RUVO_WRITE_REFERENCE=1 writes
// the references anew.
#include <gtest/gtest.h>
#include <OgreResourceGroupManager.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include "support/PixelProbe.h"
#include "support/HudWorld.h"
#include "support/ImageCompare.h"

namespace {

// Mean colour difference per channel over the whole picture, in 0..255 steps: below what one
// missing element changes, above the GL driver's noise.
const double kTolerance = 0.08;

std::string Reference(const char* name)
{
    return std::string(RUVO_TEST_DATA_DIR) + "/hud/" + name + ".png";
}

class HudRendering : public HudTest {};

TEST_F(HudRendering, SubtitleMouseOverLineAndMarkersOverTheDemoRoom)
{
    GLTestWorld world(false);
    Ogre::SceneManager* scene = world.CreateScene("hud");
    // A window of its own, large enough that the markers cover more than a few pixels.
    Ogre::RenderWindow* window = world.root->createRenderWindow("hudshot", 320, 240, false);
    world.window->removeAllViewports();
    window->addViewport(scene->getCamera("loadingscreencam"));
    // The interface data as the game's resource list has it (materials, textures, fonts), and
    // the room's backdrop.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string g = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";
    groups.createResourceGroup("HUDTEST", true);
    for (const char* folder : {"interface/materials", "interface/textures", "interface/fonts", "chapter1/textures"})
        groups.addResourceLocation(g + folder, "FileSystem", "HUDTEST");
    groups.initialiseResourceGroup("HUDTEST");
    Ogre::MaterialPtr backdrop = Ogre::MaterialManager::getSingleton().create("hudtest/room", "HUDTEST");
    backdrop->getTechnique(0)->getPass(0)->setLightingEnabled(false);
    backdrop->getTechnique(0)->getPass(0)->createTextureUnitState("startroom_bg.png");
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    Ogre::Overlay* room = overlays.create("hudtest_room");
    room->setZOrder(1);
    auto* picture = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", "hudtest_room"));
    picture->setMetricsMode(Ogre::GMM_RELATIVE);
    picture->setDimensions(1, 1);
    picture->setMaterialName("hudtest/room");
    room->add2D(picture);
    room->show();

    const unsigned kWidth = window->getWidth(), kHeight = window->getHeight();

    cl_FakeMinigame markers;
    markers.active = false;
    std::vector<std::vector<unsigned char>> keep;  // the pictures' pixels outlive their images
    auto shot = [window, &keep, kWidth, kHeight]() {
        keep.push_back(ReadWindow(window));
        Ogre::Image image;
        image.loadDynamicImage(keep.back().data(), kWidth, kHeight, 1, Ogre::PF_BYTE_RGB);
        return image;
    };
    {
        cl_GUISystem gui;
        gui.Init(nullptr, nullptr, nullptr);
        cl_IngameMenu& hud = *gui.GetIngameMenu();
        hud.SetFontSize(0.05f);
        hud.HideMouse();
        Ogre::Root::getSingleton().renderOneFrame();
        gui.Update(0.0f);  // the viewport's size is known after the first frame
        Ogre::Image plain = shot();

        hud.ShowText("Guten Abend, Wanderer! Setzt Euch ans Feuer.", "characters_hero");
        Ogre::Image subtitle = shot();
        EXPECT_TRUE(MatchesReferencePicture(subtitle, Reference("subtitle"), kTolerance));
        EXPECT_GT(MeanImageDifference(plain, subtitle), kTolerance)
            << "the comparison must see a missing subtitle";
        hud.RemoveText("characters_hero");

        hud.SetMouseOverText("Kerzenständer");
        Ogre::Image line = shot();
        EXPECT_TRUE(MatchesReferencePicture(line, Reference("mouseover"), kTolerance));
        EXPECT_GT(MeanImageDifference(plain, line), kTolerance)
            << "the comparison must see a missing mouse-over line";
        hud.SetMouseOverText("");

        markers.active = true;
        markers.AddSpot("door", 0.2f, 0.5f, "leave");
        markers.AddSpot("candle", 0.6f, 0.4f, "examine");
        markers.AddSpot("innkeeper", 0.8f, 0.6f, "talk");
        hud.KeyPressed(57);
        Ogre::Image spots = shot();
        EXPECT_TRUE(MatchesReferencePicture(spots, Reference("hotspots"), kTolerance));
        EXPECT_GT(MeanImageDifference(plain, spots), kTolerance)
            << "the comparison must see missing markers";
        hud.KeyReleased(57);
    }
    room->remove2D(picture);
    overlays.destroyOverlayElement(picture);
    overlays.destroy(room);
    window->removeAllViewports();
    world.root->destroyRenderTarget(window);
    world.DestroyScene(scene);
    groups.destroyResourceGroup("HUDTEST");
}

} // namespace
