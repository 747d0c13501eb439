// Pictures that patches and effect materials show are read with their mipmap levels made on the
// CPU (GL under Xvfb): the texture holds every level, box-filtered, and the driver is not asked to
// make them. Pictures that ask for something else are left to OGRE; unreadable ones leave nothing.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <tinyxml.h>
#include "support/CapturingLogger.h"
#include "support/GLTestWorld.h"
#include "graphics/scene/PictureMipmaps.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Patch.h"

namespace {

// The GL world and the picture folder are shared by the whole suite, while `written` belongs to
// one test and lists the files it has to clean up. Without a display `world` stays null and the
// tests are skipped.
class PictureMipmapsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!GLTestWorld::HasDisplay())
            return;
        world = new GLTestWorld(false);
        // The process id keeps test runs that overlap on one machine out of each other's folder.
        folder = "/tmp/ruvo_mipmaps_" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0755);
    }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
        // rmdir removes empty folders alone, so it relies on TearDown having deleted the pictures
        // of each test. The folder name is empty when there was no display and nothing was
        // created.
        if (!folder.empty())
            ::rmdir(folder.c_str());
    }
    void SetUp() override
    {
        if (!world)
            GTEST_SKIP() << "no X display";
    }
    void TearDown() override
    {
        for (const std::string& name : written) {
            // A texture left in the manager would be found by name later and hide a fresh load.
            // Pictures that failed to load have no texture, hence the null check.
            if (Ogre::TexturePtr texture = Textures().getByName(name, "General"))
                Textures().remove(texture);
            std::remove((folder + "/" + name).c_str());
        }
    }

    static Ogre::TextureManager& Textures() { return Ogre::TextureManager::getSingleton(); }

    // An RGB picture of width x height whose red channel counts up pixel by pixel (x + y * width)
    // times `step`, green is 0 and blue 255, written as PNG.
    void WritePicture(const std::string& name, Ogre::uint32 width, Ogre::uint32 height, int step = 8)
    {
        Ogre::Image picture;
        picture.create(Ogre::PF_BYTE_RGB, width, height);
        for (Ogre::uint32 y = 0; y < height; ++y)
            for (Ogre::uint32 x = 0; x < width; ++x) {
                Ogre::uchar* pixel = picture.getData(x, y);
                // The cast keeps the low 8 bits. With step 8 an 8 x 4 picture peaks at 31 * 8 =
                // 248 and does not wrap, which the averaging test needs; an 8 x 8 one wraps.
                pixel[0] = Ogre::uchar((x + y * width) * step);
                pixel[1] = 0;
                pixel[2] = 255;
            }
        picture.save(folder + "/" + name);
        written.push_back(name);
        Reindex();
    }

    // OGRE lists a folder's files when it is added: added again, it lists the new ones.
    static void Reindex()
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.removeResourceLocation(folder, "General");
        groups.addResourceLocation(folder, "FileSystem", "General");
    }

    // One level of a texture, read back from GL as RGB.
    static Ogre::Image ReadLevel(const Ogre::TexturePtr& texture, Ogre::uint32 level)
    {
        Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, level);
        Ogre::Image image;
        image.create(Ogre::PF_BYTE_RGB, buffer->getWidth(), buffer->getHeight());
        // The blit converts to the RGB layout of the image, so the tests can read bytes without
        // knowing the format GL holds.
        buffer->blitToMemory(image.getPixelBox());
        return image;
    }

    static GLTestWorld* world;
    static std::string folder;
    std::vector<std::string> written;
};
GLTestWorld* PictureMipmapsTest::world = nullptr;
std::string PictureMipmapsTest::folder;

}  // namespace

TEST_F(PictureMipmapsTest, APatchPictureComesWithEveryLevelMadeOnTheCpu)
{
    struct st_Case {
        Ogre::uint32 width, height, levels;
    };
    // Levels go down to 1 x 1 as GL counts them; a 1 x 1 picture has none.
    const st_Case cases[] = {{8, 4, 3}, {5, 3, 2}, {16, 1, 4}, {1, 1, 0}};
    Ogre::SceneManager* scene = world->CreateScene("mipmaps");
    Ogre::SceneNode* gameRoot = scene->getRootSceneNode()->createChildSceneNode("_game");
    for (const st_Case& c : cases) {
        const std::string name = "mips_" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        SCOPED_TRACE(name);
        WritePicture(name, c.width, c.height);
        // Lives for one round, so each backdrop is gone before the game node and the scene are
        // destroyed after the loop.
        cl_Backdrop backdrop(Ogre::Vector2(400.0f, 300.0f), "mipmaps");
        ASSERT_TRUE(backdrop.Init(scene, gameRoot, "cam01", true));
        TiXmlDocument doc;
        doc.Parse(("<patch width=\"64\" height=\"32\" src=\"" + name + "\"/>").c_str());
        ASSERT_NE(backdrop.AddPatch(doc.RootElement()), nullptr);

        // The texture is registered under the picture's file name, which is how the test finds
        // what AddPatch loaded.
        Ogre::TexturePtr texture = Textures().getByName(name, "General");
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->isLoaded());
        EXPECT_EQ(texture->getWidth(), c.width);
        EXPECT_EQ(texture->getNumMipmaps(), c.levels);
        // The driver makes no levels of its own.
        EXPECT_EQ(texture->getUsage() & Ogre::TU_AUTOMIPMAP, 0);
    }
    scene->destroySceneNode(gameRoot);
    world->DestroyScene(scene);
}

TEST_F(PictureMipmapsTest, EachLevelAveragesTheTwoByTwoPixelsAboveIt)
{
    WritePicture("mips_average.png", 8, 4);
    Ogre::TexturePtr texture = LoadPictureWithMipmaps("mips_average.png", "General");
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->getNumMipmaps(), 3u);
    const Ogre::Image top = ReadLevel(texture, 0);
    const Ogre::Image below = ReadLevel(texture, 1);
    ASSERT_EQ(below.getWidth(), 4u);
    ASSERT_EQ(below.getHeight(), 2u);
    for (Ogre::uint32 y = 0; y < 2; ++y)
        for (Ogre::uint32 x = 0; x < 4; ++x) {
            // For the first pixel the four reds are 0, 8, 64 and 72, which average to 36.
            const int sum = top.getData(2 * x, 2 * y)[0] + top.getData(2 * x + 1, 2 * y)[0] +
                            top.getData(2 * x, 2 * y + 1)[0] + top.getData(2 * x + 1, 2 * y + 1)[0];
            // A tolerance of 1 allows for rounding to a whole byte. Blue is 255 everywhere and
            // must come through the average unchanged.
            EXPECT_NEAR(below.getData(x, y)[0], sum / 4.0, 1.0) << x << "," << y;
            EXPECT_EQ(below.getData(x, y)[2], 255) << x << "," << y;
        }
    // The last level is the whole picture's mean.
    const Ogre::Image last = ReadLevel(texture, 3);
    // The reds run evenly from 0 to 31 * 8 = 248, so their mean is 124. The tolerance is wider
    // here because rounding can add up over three levels.
    EXPECT_NEAR(last.getData(0, 0)[0], (0 + 31) * 8 / 2.0, 3.0);
}

TEST_F(PictureMipmapsTest, AMaterialsPlainPicturesAreLoadedThatWayAndTheRestLeftToOgre)
{
    WritePicture("mips_plain.png", 8, 8);
    WritePicture("mips_few.png", 8, 8);
    WritePicture("mips_none.png", 8, 8);
    WritePicture("mips_alpha.png", 8, 8);
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("mips_material", "General");
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    // The four units differ in one setting each: nothing special, one level wanted, no levels
    // wanted, and a format of its own. The first two are expected to be loaded with levels made
    // here.
    pass->createTextureUnitState()->setTextureName("mips_plain.png");
    pass->createTextureUnitState("mips_few.png")->setNumMipmaps(1);
    pass->createTextureUnitState("mips_none.png")->setNumMipmaps(0);
    pass->createTextureUnitState("mips_alpha.png")->setDesiredFormat(Ogre::PF_A8);

    // Has to run before the material loads, since loading it makes OGRE fetch whatever pictures
    // are still missing.
    LoadMaterialPictures(material);

    Ogre::TexturePtr plain = Textures().getByName("mips_plain.png", "General");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isLoaded());
    // 8 x 8 halves to 4, 2 and 1, giving 3 levels, while the next picture stops at the one level
    // its unit asks for.
    EXPECT_EQ(plain->getNumMipmaps(), 3u);
    EXPECT_EQ(plain->getUsage() & Ogre::TU_AUTOMIPMAP, 0);
    Ogre::TexturePtr few = Textures().getByName("mips_few.png", "General");
    ASSERT_TRUE(few);
    EXPECT_TRUE(few->isLoaded());
    EXPECT_EQ(few->getNumMipmaps(), 1u);
    for (const char* left : {"mips_none.png", "mips_alpha.png"}) {
        Ogre::TexturePtr texture = Textures().getByName(left, "General");
        // A unit may already have registered its texture without loading it, so both a missing
        // texture and an unloaded one count as left alone.
        EXPECT_FALSE(texture && texture->isLoaded()) << left;
    }
    // OGRE loads the rest itself when the material loads.
    material->load();
    Ogre::TexturePtr alpha = Textures().getByName("mips_alpha.png", "General");
    ASSERT_TRUE(alpha);
    // The alpha format arrives intact because the picture was not loaded beforehand in another
    // format under the same name.
    EXPECT_EQ(alpha->getFormat(), Ogre::PF_A8);
    Ogre::MaterialManager::getSingleton().remove(material);
}

TEST_F(PictureMipmapsTest, AnUnreadablePictureLeavesNoTextureAndSaysWhich)
{
    cl_CapturingLogger log;
    EXPECT_FALSE(LoadPictureWithMipmaps("mips_nowhere.png", "General"));
    // A failed load must not leave an empty texture under the name, or later lookups would take it
    // for the picture.
    EXPECT_FALSE(Textures().getByName("mips_nowhere.png", "General"));
    EXPECT_TRUE(log.Contains(LOGTYPE_WARNING, "mips_nowhere.png"));

    // Not a picture at all.
    std::FILE* file = std::fopen((folder + "/mips_broken.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a picture", file);
    std::fclose(file);
    // This file bypasses WritePicture, so it is listed for cleanup by hand.
    written.push_back("mips_broken.png");
    // Makes OGRE find the file, so that the failure comes from decoding its contents and not from
    // a missing name.
    Reindex();
    EXPECT_FALSE(LoadPictureWithMipmaps("mips_broken.png", "General"));
    EXPECT_FALSE(Textures().getByName("mips_broken.png", "General"));
    EXPECT_TRUE(log.Contains(LOGTYPE_WARNING, "mips_broken.png"));
}
