// The picture panel that the full-screen overlay games share, on a headless OGRE root with the
// overlay system: its plain material, a picture that cannot be shown and the teardown (the
// picture shown and its fade need a render system: scenegl).
#include <gtest/gtest.h>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include "minigames/OverlayPicture.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

namespace {

class OverlayPictureTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        for (const char* name : {"test/plain", "test/defined"})
            if (materials.resourceExists(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME))
                materials.remove(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    }

    cl_CapturingLogger log;
    cl_HeadlessOgre& ogre = cl_HeadlessOgre::Shared();  // before the overlay system
    Ogre::OverlaySystem overlaySystem;
};

TEST_F(OverlayPictureTest, AMissingMaterialIsMadePlainAndADefinedOneIsKept)
{
    Ogre::MaterialPtr plain = OverlayPicture::PlainMaterial("test/plain");
    ASSERT_TRUE(plain);
    Ogre::Pass* pass = plain->getTechnique(0)->getPass(0);
    EXPECT_FALSE(pass->getLightingEnabled());
    EXPECT_FALSE(pass->getDepthCheckEnabled());
    EXPECT_FALSE(pass->getDepthWriteEnabled());
    EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    EXPECT_EQ(pass->getNumTextureUnitStates(), 1u);
    // Asked again, the same material comes back, not a second unit.
    EXPECT_EQ(OverlayPicture::PlainMaterial("test/plain"), plain);
    EXPECT_EQ(pass->getNumTextureUnitStates(), 1u);

    Ogre::MaterialPtr defined = Ogre::MaterialManager::getSingleton().create(
        "test/defined", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    EXPECT_EQ(OverlayPicture::PlainMaterial("test/defined"), defined);
    EXPECT_TRUE(defined->getTechnique(0)->getPass(0)->getLightingEnabled());
    EXPECT_EQ(defined->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 0u);
}

TEST_F(OverlayPictureTest, APictureThatCannotBeShownBlanksTheUnitAndSaysWhatFollows)
{
    Ogre::MaterialPtr defined = Ogre::MaterialManager::getSingleton().create(
        "test/defined", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // Without a render system there is no texture to load: every picture is missing.
    EXPECT_FALSE(OverlayPicture::ShowPicture("test/defined", "nowhere.png", "splash", "the screen stays black"));
    EXPECT_EQ(log.Count("The splash picture 'nowhere.png' is missing; the screen stays black."), 1) << log.All();
    // The material the data defined without a unit gets one to show the (blank) picture.
    ASSERT_EQ(defined->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 1u);
    EXPECT_TRUE(defined->getTechnique(0)->getPass(0)->getTextureUnitState(0)->isBlank());
}

TEST_F(OverlayPictureTest, TheTeardownTakesEveryElementAwayAndCanBeRepeated)
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    Ogre::Overlay* overlay = overlays.create("test_overlay");
    Ogre::OverlayElement* panel = overlays.createOverlayElement("Panel", "test_panel");
    Ogre::OverlayElement* child = overlays.createOverlayElement("Panel", "test_child");
    static_cast<Ogre::OverlayContainer*>(panel)->addChild(child);
    overlay->add2D(static_cast<Ogre::OverlayContainer*>(panel));

    OverlayPicture::DestroyChild(panel, child);
    EXPECT_EQ(child, nullptr);
    EXPECT_FALSE(overlays.hasOverlayElement("test_child"));
    EXPECT_TRUE(static_cast<Ogre::OverlayContainer*>(panel)->getChildren().empty());

    OverlayPicture::DestroyOverlay(overlay, panel);
    EXPECT_EQ(overlay, nullptr);
    EXPECT_EQ(panel, nullptr);
    EXPECT_FALSE(overlays.hasOverlayElement("test_panel"));
    EXPECT_EQ(overlays.getByName("test_overlay"), nullptr);

    // Nothing left: a second teardown (a stop after a failed start) does nothing.
    OverlayPicture::DestroyChild(panel, child);
    OverlayPicture::DestroyOverlay(overlay, panel);
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

}  // namespace
