/*
 * Prints images and texts into a 128 x 128 render texture with a real render system, then reads
 * the pixels back and checks where they landed. The suite shares one GL world with its materials,
 * render texture and test picture, while each test gets a scene manager and a log of its own. A
 * printer is used as Start, Print for each record, then Finish; BatchPrint does the same for a
 * whole list. Records hold positions and sizes as fractions of the texture, and printing a text
 * writes its measured size back into the record. Without a display the tests are skipped.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlayManager.h>
#include "support/CapturingLogger.h"
#include "support/GLTestWorld.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "graphics/sceneloading/cl_TexturePrinter.h"

namespace {

const int kSize = 128;

class TexturePrinterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a display the world stays null. SetUp then skips each test, and deleting the
        // null pointer in TearDownTestSuite does nothing.
        if (!GLTestWorld::HasDisplay())
            return;
        world = new GLTestWorld(false);
        // Overlay materials draw at the far plane: without depth check, as in the game's scripts.
        Ogre::MaterialPtr white = Ogre::MaterialManager::getSingleton().create("printer/white", "INTERFACEDATA");
        white->setLightingEnabled(false);
        white->setDepthCheckEnabled(false);
        // The format needs an alpha channel: the tests tell printed pixels from cleared ones by
        // their alpha.
        Ogre::TextureManager::getSingleton().createManual("printer_rtt", "INTERFACEDATA", Ogre::TEX_TYPE_2D, kSize,
                                                          kSize, 0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
        // A picture whose left half is red and right half green.
        Ogre::Image halves;
        halves.create(Ogre::PF_BYTE_RGBA, 64, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                halves.setColourAt(x < 32 ? Ogre::ColourValue::Red : Ogre::ColourValue::Green, x, y, 0);
        Ogre::TextureManager::getSingleton().loadImage("printer_halves", "INTERFACEDATA", halves, Ogre::TEX_TYPE_2D, 0);
        Ogre::MaterialPtr split = Ogre::MaterialManager::getSingleton().create("printer/halves", "INTERFACEDATA");
        split->setLightingEnabled(false);
        split->setDepthCheckEnabled(false);
        Ogre::TextureUnitState* unit = split->getTechnique(0)->getPass(0)->createTextureUnitState("printer_halves");
        // Unfiltered, the border between red and green stays sharp, so a UV edge at 0.5 does not
        // mix green into the red half. Clamping keeps the outer edges from wrapping round to the
        // opposite colour.
        unit->setTextureFiltering(Ogre::TFO_NONE);
        unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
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
        // TearDown runs even when SetUp has skipped the test, and then there is neither a world
        // nor a scene to destroy.
        if (world && scene)
            world->DestroyScene(scene);
    }

    // The game's text element and its font "Dauphin" (a DejaVu font here), as the GUI system
    // and the interface data give them.
    static void RegisterTextArea()
    {
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        // The overlay manager outlives a single test, so the factory is registered once and stays.
        // From then on new printers find the game's element, which is why the test of the fallback
        // skips itself if it comes later.
        if (!overlays.getOverlayElementFactoryMap().count("RuvoTextArea"))
            overlays.addOverlayElementFactory(new cl_RuvoTextAreaOverlayElementFactory);
        DeclareFont();
    }
    static void DeclareFont()
    {
        // Creating a second font of the same name in the same group would throw, so a font left by
        // an earlier test is used again.
        if (Ogre::FontManager::getSingleton().getByName("Dauphin", "INTERFACEDATA"))
            return;
        Ogre::FontPtr font = Ogre::FontManager::getSingleton().create("Dauphin", "INTERFACEDATA");
        font->setType(Ogre::FT_TRUETYPE);
        font->setSource("DejaVuSans.ttf");
        // 24 points at 96 dots per inch make glyphs of nominally 24 / 72 * 96 = 32 pixels.
        font->setTrueTypeSize(24);
        font->setTrueTypeResolution(96);
    }

    static Ogre::Image Pixels()
    {
        // Reads the texture back from the graphics card into an image of its own, so a later print
        // does not change a result already taken.
        Ogre::Image image;
        Ogre::TextureManager::getSingleton().getByName("printer_rtt", "INTERFACEDATA")->convertToImage(image);
        return image;
    }
    // Share of pixels with visible alpha in the rectangle [x0, x1) x [top, bottom).
    static float CoveredShare(const Ogre::Image& image, int x0, int x1, int top, int bottom)
    {
        // The rectangle must not be empty, since its area is the divisor. x1 and bottom are
        // exclusive: 0, 128, 100, 128 covers 128 * 28 pixels.
        int covered = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.getColourAt(x, y, 0).a > 0.5f)
                    ++covered;
        return float(covered) / float((x1 - x0) * (bottom - top));
    }
    // First and last column with a visible pixel; -1, -1 for none.
    static std::pair<int, int> CoveredColumns(const Ogre::Image& image)
    {
        // Goes column by column from the left and leaves a column at its first visible pixel, so
        // the last hit is the rightmost column. The threshold is lower than in CoveredShare, so
        // that the faint smoothed edges of glyphs count as ink too.
        int first = -1, last = -1;
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y)
                if (image.getColourAt(x, y, 0).a > 0.2f) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    // Makes an image record: the text field carries the material name, while alignment, colour and
    // parameters keep their defaults until a test changes them.
    static st_Printable Image(const std::string& material, float left, float top, float width, float height)
    {
        st_Printable item;
        item.isImage = true;
        item.text = material;
        item.left = left;
        item.top = top;
        item.width = width;
        item.height = height;
        return item;
    }

    // Shared by the whole suite; null means no display. The scene below belongs to a single test
    // and goes in TearDown.
    static GLTestWorld* world;
    Ogre::SceneManager* scene = nullptr;
    cl_CapturingLogger log;
};
GLTestWorld* TexturePrinterTest::world = nullptr;

TEST_F(TexturePrinterTest, RecordsStartAsTheirDefaults)
{
    const st_Printable record;
    EXPECT_EQ(record.charHeight, 0.1f);
    EXPECT_EQ(record.colour, Ogre::ColourValue::Black);
    EXPECT_EQ(record.align, 0);
    EXPECT_FALSE(record.isImage);
    EXPECT_EQ(record.width, 0.0f);
}

TEST_F(TexturePrinterTest, MissingTextureOrSecondPrinterIsRefused)
{
    {
        cl_TexturePrinter printer(scene, "no_such_texture");
        EXPECT_FALSE(printer.IsValid());
        EXPECT_FALSE(scene->hasCamera("RTTCamera"));
        // A printer without its texture must take the full sequence of calls and ignore it, so
        // callers need not ask IsValid first.
        printer.Start();
        st_Printable item = Image("printer/white", 0, 0, 1, 1);
        printer.Print(item);
        printer.Finish();
        EXPECT_EQ(printer.GetPrintedCount(), 0);
        EXPECT_TRUE(log.Contains(LOGTYPE_ERROR, "render texture 'no_such_texture' does not exist"));
    }
    cl_TexturePrinter first(scene, "printer_rtt");
    ASSERT_TRUE(first.IsValid());
    {
        // Camera and overlay elements have fixed names, so two printers cannot exist side by side.
        // The first is still alive here, and the second must give up before it touches them.
        cl_TexturePrinter second(scene, "printer_rtt");
        EXPECT_FALSE(second.IsValid());
        EXPECT_TRUE(log.Contains(LOGTYPE_ERROR, "another printer exists"));
    }
    // The refused one took nothing away from the first.
    EXPECT_TRUE(scene->hasCamera("RTTCamera"));
    first.Start();
    st_Printable item = Image("printer/white", 0, 0, 1, 1);
    first.Print(item);
    first.Finish();
    EXPECT_EQ(first.GetPrintedCount(), 1);
    EXPECT_GT(CoveredShare(Pixels(), 0, kSize, 0, kSize), 0.99f);
}

TEST_F(TexturePrinterTest, ImagesAreAlignedAndStartClearsTheTexture)
{
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("printer_rtt", "INTERFACEDATA");
    // Fetched before the printer is made, so that the viewports can be counted again after its
    // destruction. The texture owns the target and outlives the printer.
    Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
    {
        cl_TexturePrinter printer(scene, "printer_rtt");
        ASSERT_TRUE(printer.IsValid());
        ASSERT_TRUE(scene->hasCamera("RTTCamera"));
        EXPECT_EQ(target->getNumViewports(), 1u);
        EXPECT_TRUE(Ogre::OverlayManager::getSingleton().hasOverlayElement("_Back"));
        EXPECT_TRUE(Ogre::OverlayManager::getSingleton().hasOverlayElement("_pups"));

        // Align 0, 1, 2 in three bands: left edge, centred on left, right edge at left.
        printer.Start();
        for (int align = 0; align < 3; ++align) {
            // 0.25 of 128 pixels is 32 and left is pixel 64. Centring moves the image back by 16
            // to 48..80, right alignment by 32 to 32..64.
            st_Printable item = Image("printer/white", 0.5f, 0.25f * float(align), 0.25f, 0.25f);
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
        // The three bands end at row 96, so nothing may be drawn below them.
        EXPECT_LT(CoveredShare(image, 0, 128, 100, 128), 0.05f);

        // A missing material is logged and an empty name draws nothing; an empty run leaves
        // a fully transparent texture.
        printer.Start();
        // Both records ask for the full texture, so anything drawn by mistake would show. The
        // three bands of the run before must also be gone, which makes this the check that Start
        // clears.
        st_Printable missing = Image("no/such/material", 0, 0, 1, 1);
        printer.Print(missing);
        st_Printable unnamed = Image("", 0, 0, 1, 1);
        printer.Print(unnamed);
        printer.Finish();
        EXPECT_EQ(printer.GetPrintedCount(), 0);
        EXPECT_TRUE(log.Contains(LOGTYPE_ERROR, "material 'no/such/material' does not exist"));
        image = Pixels();
        float alpha = 0.0f;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                alpha = std::max(alpha, image.getColourAt(x, y, 0).a);
        EXPECT_EQ(alpha, 0.0f);
    }
    // The printer's viewport, camera and elements go; the texture stays.
    EXPECT_EQ(target->getNumViewports(), 0u);
    EXPECT_FALSE(scene->hasCamera("RTTCamera"));
    EXPECT_FALSE(Ogre::OverlayManager::getSingleton().hasOverlayElement("_pups"));
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().getByName("printer_rtt", "INTERFACEDATA"));
}

TEST_F(TexturePrinterTest, UvCoordinatesShowAPartOfTheImage)
{
    std::list<st_Printable> items;
    items.push_back(Image("printer/halves", 0, 0, 1, 1));
    // The four numbers are left, top, right and bottom in texture coordinates, so u runs from 0 to
    // 0.5. The last column tested, 125, reads u = 125.5 / 128 * 0.5 = 0.49, still in the red half.
    items.back().params["uv_coords"] = "0 0 0.5 1";
    cl_TexturePrinter::BatchPrint(scene, "printer_rtt", items);
    Ogre::Image image = Pixels();
    // The red left half fills the whole texture.
    for (int x : {2, 40, 64, 90, 125})
        for (int y : {2, 64, 125}) {
            const Ogre::ColourValue c = image.getColourAt(x, y, 0);
            EXPECT_GT(c.r, 0.9f) << x << "," << y;
            EXPECT_LT(c.g, 0.1f) << x << "," << y;
        }
    // Without the parameter the whole picture shows.
    items.back().params.clear();
    cl_TexturePrinter::BatchPrint(scene, "printer_rtt", items);
    image = Pixels();
    EXPECT_GT(image.getColourAt(30, 64, 0).r, 0.9f);
    EXPECT_GT(image.getColourAt(100, 64, 0).g, 0.9f);
    EXPECT_FALSE(scene->hasCamera("RTTCamera"));
}

// Pass 0 writes 0.25, pass 1 adds 0.25: drawn once per pass in order, the texture holds 0.5.
// One pass alone, or the two the other way round, would leave 0.25.
TEST_F(TexturePrinterTest, EveryPassOfAnImageIsDrawnInOrder)
{
    Ogre::MaterialPtr twice = Ogre::MaterialManager::getSingleton().create("printer/twice", "INTERFACEDATA");
    twice->setLightingEnabled(false);
    twice->setDepthCheckEnabled(false);
    const Ogre::ColourValue quarter(0.25f, 0.25f, 0.25f, 1.0f);
    Ogre::Pass* first = twice->getTechnique(0)->getPass(0);
    // The first pass overwrites the target and the second adds to it, which makes the result
    // depend on both their number and their order.
    first->setSceneBlending(Ogre::SBT_REPLACE);
    Ogre::Pass* second = twice->getTechnique(0)->createPass();
    second->setLightingEnabled(false);
    second->setDepthCheckEnabled(false);
    second->setSceneBlending(Ogre::SBF_ONE, Ogre::SBF_ONE);
    for (Ogre::Pass* pass : {first, second}) {
        Ogre::TextureUnitState* unit = pass->createTextureUnitState();
        // The unit has no texture; its manual source makes the pass put out a constant colour
        // whatever the lighting or the vertices say. A quarter is stored as 64 of 255, and two of
        // them give 128 / 255 = 0.502, well within the tolerance.
        unit->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, quarter);
        unit->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, 1.0f);
    }
    std::list<st_Printable> items{Image("printer/twice", 0, 0, 1, 1)};
    cl_TexturePrinter::BatchPrint(scene, "printer_rtt", items);
    const Ogre::ColourValue c = Pixels().getColourAt(64, 64, 0);
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
    EXPECT_NEAR(c.g, 0.5f, 0.02f);
    // The material manager is shared with the other tests, so the material is taken out again and
    // its name is free.
    Ogre::MaterialManager::getSingleton().remove(twice);
}

// Without the game's text element the printer falls back to OGRE's own and still measures.
TEST_F(TexturePrinterTest, TextsWithoutTheGameElementUseOgresTextArea)
{
    // A registered factory cannot be told from one the game needs, and it stays until the overlay
    // system goes. The fallback can therefore be seen only before a test has called
    // RegisterTextArea.
    if (Ogre::OverlayManager::getSingleton().getOverlayElementFactoryMap().count("RuvoTextArea"))
        GTEST_SKIP() << "the game's text element is registered already";
    DeclareFont();
    cl_TexturePrinter printer(scene, "printer_rtt");
    EXPECT_EQ(Ogre::OverlayManager::getSingleton().getOverlayElement("_pups")->getTypeName(), "TextArea");
    st_Printable text;
    text.text = "Menu";
    text.left = 0.5f;
    text.top = 0.4f;
    text.charHeight = 0.2f;
    text.align = 1;
    printer.Start();
    printer.Print(text);
    printer.Finish();
    EXPECT_EQ(printer.GetPrintedCount(), 1);
    EXPECT_GT(text.width, 0.2f);
    EXPECT_LT(text.width, 0.8f);
    // Top 0.4 and height 0.2 are rows 51.2 to 76.8, so rows 52 to 75 must hold some ink. The share
    // is small because glyphs fill little of the full width.
    EXPECT_GT(CoveredShare(Pixels(), 0, kSize, 52, 76), 0.02f);
}

TEST_F(TexturePrinterTest, CentredTextIsCentredAndReportsItsSize)
{
    RegisterTextArea();
    st_Printable text;
    text.text = "Neues Spiel";
    text.left = 0.5f;
    text.top = 0.4f;
    text.charHeight = 0.15f;
    text.align = 1;
    text.colour = Ogre::ColourValue::White;
    cl_TexturePrinter printer(scene, "printer_rtt");
    ASSERT_TRUE(printer.IsValid());
    EXPECT_EQ(Ogre::OverlayManager::getSingleton().getOverlayElement("_pups")->getTypeName(), "RuvoTextArea");
    printer.Start();
    printer.Print(text);
    printer.Finish();
    EXPECT_EQ(printer.GetPrintedCount(), 1);
    EXPECT_EQ(text.height, 0.15f);
    EXPECT_GT(text.width, 0.4f);
    EXPECT_LT(text.width, 1.0f);

    const Ogre::Image image = Pixels();
    const std::pair<int, int> columns = CoveredColumns(image);
    ASSERT_GE(columns.first, 0);
    // The ink lies within the measured width, about evenly around the centre.
    const float inkLeft = float(columns.first) / kSize, inkRight = float(columns.second + 1) / kSize;
    EXPECT_NEAR(inkLeft + inkRight, 1.0f, 0.06f);
    EXPECT_GT(inkRight - inkLeft, 0.8f * text.width);
    EXPECT_LT(inkRight - inkLeft, text.width + 0.03f);
    // One line, from top down to about one character height.
    EXPECT_GT(CoveredShare(image, 0, kSize, 52, 70), 0.05f);
    EXPECT_LT(CoveredShare(image, 0, kSize, 0, 48), 0.005f);
    EXPECT_LT(CoveredShare(image, 0, kSize, 75, kSize), 0.005f);

    // A record's parameters reach the element too: letter spacing widens the same text.
    st_Printable spaced = text;
    spaced.params["spacing_offset"] = "0.01";
    printer.Start();
    printer.Print(spaced);
    printer.Finish();
    // Clip space is 2 units across, so an offset of 0.01 is 0.005 of the texture width. Ten
    // glyphs, the space not counted, add 0.05.
    EXPECT_NEAR(spaced.width, text.width + 0.5f * 0.01f * 10, 0.01f);  // ten glyphs, half a clip unit each
}

// Printing puts the window's viewport back, for the render system and for the overlay
// manager's measures.
TEST_F(TexturePrinterTest, ThePreviousViewportIsRestored)
{
    RegisterTextArea();
    Ogre::Viewport* screen = world->window->getViewport(0);
    // A rendered frame gives the overlay manager the size of the window, 160 x 120. The viewport
    // is then set explicitly, so there is a known state to come back to.
    Ogre::Root::getSingleton().renderOneFrame();
    Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem();
    system->_setViewport(screen);
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    ASSERT_EQ(overlays.getViewportWidth(), 160);

    st_Printable text;
    text.text = "Laden";
    std::list<st_Printable> items{text, Image("printer/white", 0, 0.5f, 1, 0.5f)};
    cl_TexturePrinter::BatchPrint(scene, "printer_rtt", items);
    // BatchPrint works on the caller's records, so the measured width can be read from the list
    // afterwards.
    EXPECT_GT(items.front().width, 0.0f);
    EXPECT_EQ(system->_getViewport(), screen);
    EXPECT_EQ(overlays.getViewportWidth(), 160);
    EXPECT_EQ(overlays.getViewportHeight(), 120);
    EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
