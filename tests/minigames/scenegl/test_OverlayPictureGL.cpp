// The overlay games' picture with a render system: a picture of the data is put on the panel's
// material, and the fade sets the alpha the material is drawn with.
#include <gtest/gtest.h>
#include <Ogre.h>
#include "minigames/OverlayPicture.h"
#include "support/CapturingLogger.h"
#include "support/GLTestWorld.h"

TEST(OverlayPictureGL, APictureOfTheDataIsShownAndFades)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    cl_CapturingLogger log;
    GLTestWorld world(true);
    ASSERT_TRUE(OverlayPicture::ShowPicture("test/picture", "dimout.png", "splash", "the screen stays black"));
    Ogre::MaterialPtr material = OverlayPicture::PlainMaterial("test/picture");
    Ogre::TextureUnitState* unit = material->getTechnique(0)->getPass(0)->getTextureUnitState(0);
    EXPECT_FALSE(unit->isBlank());
    EXPECT_EQ(unit->getTextureName(), "dimout.png");

    OverlayPicture::SetAlpha(material, 0.25f);
    Ogre::TextureUnitState* drawn = material->getBestTechnique()->getPass(0)->getTextureUnitState(0);
    const Ogre::LayerBlendModeEx& blend = drawn->getAlphaBlendMode();
    EXPECT_EQ(blend.operation, Ogre::LBX_MODULATE);
    EXPECT_EQ(blend.source1, Ogre::LBS_MANUAL);
    EXPECT_FLOAT_EQ(blend.alphaArg1, 0.25f);
    EXPECT_EQ(log.Errors(), 0) << log.All();
}
