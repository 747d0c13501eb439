#include <gtest/gtest.h>
#include <Overlay/OgreFontManager.h>
#include "support/GLTestWorld.h"
#include "graphics/sceneloading/cl_TexturePrinter.h"

namespace {

class TexturePrinterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!GLTestWorld::HasDisplay())
            return;
        world = new GLTestWorld(false);
        // Overlay materials draw at the far plane: without depth check, as in the game's scripts.
        Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton().create("printer/white", "INTERFACEDATA");
        white->setLightingEnabled(false);
        white->setDepthCheckEnabled(false);
        Ogre::TextureManager::getSingleton().createManual("printer_rtt", "INTERFACEDATA", Ogre::TEX_TYPE_2D, 128, 128,
                                                          0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
    }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }
    void SetUp() override
    {
        if (!world)
            GTEST_SKIP() << "no X display";
        scene = world->CreateScene("printer_scene");
    }
    void TearDown() override
    {
        if (world && scene)
            world->DestroyScene(scene);
    }

    static Ogre::Image Pixels()
    {
        Ogre::Image image;
        Ogre::TextureManager::getSingleton().getByName("printer_rtt", "INTERFACEDATA")->convertToImage(image);
        return image;
    }
    // Share of pixels with visible alpha in the rows [top, bottom) of the 128 x 128 texture.
    static float CoveredShare(const Ogre::Image& image, int x0, int x1, int top, int bottom)
    {
        int covered = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.getColourAt(x, y, 0).a > 0.5f)
                    ++covered;
        return float(covered) / float((x1 - x0) * (bottom - top));
    }

    static GLTestWorld* world;
    Ogre::SceneManager* scene = nullptr;
};
GLTestWorld* TexturePrinterTest::world = nullptr;

TEST_F(TexturePrinterTest, MissingTextureLeavesAnInertPrinter)
{
    cl_TexturePrinter printer(scene, "no_such_texture");
    EXPECT_FALSE(printer.IsValid());
    EXPECT_FALSE(scene->hasCamera("RTTCamera"));
    printer.Start();
    st_Printable item;
    item.isImage = true;
    item.text = "printer/white";
    printer.Print(item);
    printer.Finish();
    EXPECT_EQ(printer.GetPrintedCount(), 0);
}

TEST_F(TexturePrinterTest, ImagesAreAlignedAndStartClearsTheTexture)
{
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("printer_rtt", "INTERFACEDATA");
    Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
    {
        cl_TexturePrinter printer(scene, "printer_rtt");
        ASSERT_TRUE(printer.IsValid());
        ASSERT_TRUE(scene->hasCamera("RTTCamera"));
        EXPECT_EQ(scene->getCamera("RTTCamera")->getProjectionType(), Ogre::PT_ORTHOGRAPHIC);
        EXPECT_EQ(target->getNumViewports(), 1u);

        // Align 0, 1, 2 in three bands: left edge, centred on left, right edge at left.
        printer.Start();
        for (int align = 0; align < 3; ++align) {
            st_Printable item;
            item.isImage = true;
            item.text = "printer/white";
            item.left = 0.5f;
            item.width = 0.25f;
            item.top = 0.25f * float(align);
            item.height = 0.25f;
            item.align = align;
            printer.Print(item);
        }
        printer.Finish();
        EXPECT_EQ(printer.GetPrintedCount(), 3);
        Ogre::Image image = Pixels();
        // Band 0 covers x 64..96, band 1 48..80, band 2 32..64 (rows 32 per band).
        EXPECT_GT(CoveredShare(image, 66, 94, 4, 28), 0.95f);
        EXPECT_LT(CoveredShare(image, 34, 62, 4, 28), 0.05f);
        EXPECT_GT(CoveredShare(image, 50, 78, 36, 60), 0.95f);
        EXPECT_LT(CoveredShare(image, 82, 126, 36, 60), 0.05f);
        EXPECT_GT(CoveredShare(image, 34, 62, 68, 92), 0.95f);
        EXPECT_LT(CoveredShare(image, 66, 94, 68, 92), 0.05f);
        EXPECT_LT(CoveredShare(image, 0, 128, 100, 128), 0.05f);

        // A missing material is logged; the draw goes on without it.
        printer.Start();
        st_Printable missing;
        missing.isImage = true;
        missing.text = "no/such/material";
        missing.width = missing.height = 1.0f;
        printer.Print(missing);
        printer.Finish();
        EXPECT_EQ(printer.GetPrintedCount(), 0);
        EXPECT_LT(CoveredShare(Pixels(), 0, 128, 0, 128), 0.01f);
    }
    // The printer's viewport and camera go; the texture stays.
    EXPECT_EQ(target->getNumViewports(), 0u);
    EXPECT_FALSE(scene->hasCamera("RTTCamera"));
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().getByName("printer_rtt", "INTERFACEDATA"));
}

TEST_F(TexturePrinterTest, TextsNeedAFont)
{
    st_Printable text;
    text.text = "Loading";
    text.left = 0.5f;
    text.top = 0.4f;
    text.charHeight = 0.2f;
    text.align = 1;
    {
        cl_TexturePrinter printer(scene, "printer_rtt");
        printer.Start();
        printer.Print(text);
        printer.Finish();
        EXPECT_EQ(printer.GetPrintedCount(), 0);  // no font declared: skipped, not thrown
    }
    Ogre::FontPtr font = Ogre::FontManager::getSingleton().create("printer_font", "INTERFACEDATA");
    font->setType(Ogre::FT_TRUETYPE);
    font->setSource("DejaVuSans.ttf");
    font->setTrueTypeSize(24);
    font->setTrueTypeResolution(96);
    {
        cl_TexturePrinter printer(scene, "printer_rtt");
        printer.Start();
        printer.Print(text);
        printer.Finish();
        EXPECT_EQ(printer.GetPrintedCount(), 1);
        Ogre::Image image = Pixels();
        EXPECT_GT(CoveredShare(image, 0, 128, 52, 76), 0.02f);
        EXPECT_LT(CoveredShare(image, 0, 128, 0, 40), 0.01f);
    }
    Ogre::FontManager::getSingleton().remove(font);
}

}  // namespace
