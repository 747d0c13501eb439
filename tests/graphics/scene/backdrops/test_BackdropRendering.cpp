/*
 * Renders a complete backdrop in a real GL window and compares the pixels with a stored picture.
 * The suite shares one GLTestWorld, while each test gets its own scene; without a display the
 * tests are skipped. The main test adds the patches from an XML text, sets the camera, activates
 * and advances the animation to a known moment, then looks for gaps, compares, and finally pans to
 * show that the comparison notices a change. A second test checks that an animated patch whose
 * texture cannot be found still goes through the same steps.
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
#include "support/PixelProbe.h"
#include "support/CapturingLogger.h"
#include "support/GLTestWorld.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Backdrop.h"

// The first scene's backdrop with one patch of every kind, drawn under Xvfb and compared with a
// reference picture (tests/data/backdrops/startroom.png). RUVO_WRITE_REFERENCE=1 writes it anew.
namespace {

const char* const kReference = RUVO_TEST_DATA_DIR "/backdrops/startroom.png";

// Positions and sizes are in pixels of the 400 by 300 picture. The rising background offsets stack
// the layers in the order listed, and the same order gives the patch indices: the fire is number
// 2.
const char* const kBackdrop = R"(<backdrop>
  <patch width="400" height="300" src="startroom_bg.png"/>
  <patch width="96" height="96" x="252" y="52" texWidth="96" texHeight="96" src="startroom_window.png"
         renderqueue="background+1" alpha="true" manualalpha="0.8"/>
  <animatedpatch width="64" height="64" x="63" y="150" src="startroom_fire.png" duration="0.8"
         enabled="true" renderqueue="background+2"><framelayout framesPerLine="4" count="8"/></animatedpatch>
  <animatedpatch width="32" height="32" x="190" y="170" src="startroom_candle.png" duration="1" enabled="true"
         alpha="true" renderqueue="background+3"><framelayout multitexture="true" framesPerTexture="2"
         framesPerLine="2" count="4"/></animatedpatch>
  <lightpatch width="128" height="128" x="30" y="120" src="startroom_light.png" alpha="0.6" depthcheck="false"
         renderqueue="background+4"/>
</backdrop>)";

// Both values are in colour steps from 0 to 255: the mean over all pixels and channels, and the
// largest difference in a single channel.
struct st_Diff {
    double mean;
    int worst;
};

// The loops run over the size of the first image, so the second must be at least as large, and an
// empty image would leave nothing to divide by. Alpha is ignored.
st_Diff Compare(const Ogre::Image& a, const Ogre::Image& b)
{
    st_Diff diff{0.0, 0};
    const uint32_t w = a.getWidth(), h = a.getHeight();
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const Ogre::ColourValue ca = a.getColourAt(x, y, 0), cb = b.getColourAt(x, y, 0);
            for (int k = 0; k < 3; ++k) {
                // Channels are floats from 0 to 1; 0.50 against 0.25 is 63.75 steps and rounds to
                // 64.
                const int d = int(std::lround(std::fabs(ca[k] - cb[k]) * 255.0f));
                diff.mean += d;
                diff.worst = std::max(diff.worst, d);
            }
        }
    }
    diff.mean /= double(w) * h * 3;
    return diff;
}

class BackdropRenderingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (GLTestWorld::HasDisplay())
            world = new GLTestWorld(false);
    }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }
    void SetUp() override
    {
        // The skip returns from SetUp, but gtest still calls TearDown, which therefore has to
        // check both pointers.
        if (!world)
            GTEST_SKIP() << "no X display";
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // The resource manager outlives the single test, so the location is added only the first
        // time.
        if (!groups.resourceLocationExists(kTextures, "General"))
            groups.addResourceLocation(kTextures, "FileSystem", "General");
        scene = world->CreateScene("backdrop");
        world->window->getViewport(0)->setBackgroundColour(Ogre::ColourValue(1, 0, 1));
    }
    void TearDown() override
    {
        if (world && scene)
            world->DestroyScene(scene);
    }
    static GLTestWorld* world;
    static const std::string kTextures;
    Ogre::SceneManager* scene = nullptr;
};
GLTestWorld* BackdropRenderingTest::world = nullptr;
const std::string BackdropRenderingTest::kTextures = std::string(RUVO_BUNDLE_DIR) + "/gamedata/chapter1/textures";

} // namespace

TEST_F(BackdropRenderingTest, TheFirstSceneMatchesItsReferencePicture)
{
    cl_CapturingLogger log;
    Ogre::Camera* camera = scene->getCamera("loadingscreencam");
    // A vertical field of view that shows the picture's 60-degree width in a 4:3 window exactly.
    camera->setFOVy(Ogre::Radian(2.0f * std::atan(std::tan(Ogre::Degree(30.0f).valueRadians()) * 0.75f)));
    Ogre::SceneNode* gameRoot = scene->getRootSceneNode()->createChildSceneNode("_game");
    {
        // The inner scope destroys the backdrop before gameRoot is destroyed below, since its
        // nodes hang under that node.
        cl_Backdrop backdrop(Ogre::Vector2(400.0f, 300.0f), "startroom");
        ASSERT_TRUE(backdrop.Init(scene, gameRoot, "cam01", true));
        TiXmlDocument doc;
        doc.Parse(kBackdrop);
        for (TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            ASSERT_NE(backdrop.AddPatch(e), nullptr) << e->Value();
        backdrop.SetBackgroundCam(camera, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                  Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                  Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                  Ogre::Degree(60.0f).valueRadians());
        backdrop.Activate();
        backdrop.Update(0.3f);  // fire frame 3, candle frame 1
        // Eight frames in 0.8 s last 0.1 s each, so 0.3 s gives frame 3. The candle's four frames
        // in 1 s last 0.25 s each, which gives frame 1.
        EXPECT_EQ(static_cast<cl_AnimatedPatch*>(backdrop.GetPatch(2))->GetCurrentFrame(), 3);
        EXPECT_EQ(log.CountType(LOGTYPE_ERROR), 0);

        std::vector<unsigned char> pixels = ReadWindow(world->window);
        const unsigned w = world->window->getWidth(), h = world->window->getHeight();
        // Nothing of the magenta background shows through the picture.
        for (unsigned y = 0; y < h; y += 7)
            for (unsigned x = 0; x < w; x += 7) {
                // Every seventh pixel in both directions is enough to find a gap without reading
                // them all.
                const st_Rgb c = PixelAt(pixels, w, x, y);
                EXPECT_FALSE(c.r > 200 && c.g < 50 && c.b > 200) << x << "," << y;
            }
        Ogre::Image shot;
        // The image uses the buffer in place and does not own it, so "pixels" must outlive "shot".
        // It is declared first for that reason.
        shot.loadDynamicImage(pixels.data(), w, h, 1, Ogre::PF_BYTE_RGB);
        if (std::getenv("RUVO_WRITE_REFERENCE")) {
            shot.save(kReference);
            GTEST_SKIP() << "reference written";
        }
        Ogre::Image reference;
        std::ifstream file(kReference, std::ios::binary);
        ASSERT_TRUE(file.good()) << kReference;
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The false leaves the memory with the string, which must stay alive until the image is
        // loaded.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false));
        reference.load(stream, "png");
        // Compare relies on equal sizes, so a mismatch has to stop the test here.
        ASSERT_EQ(reference.getWidth(), w);
        ASSERT_EQ(reference.getHeight(), h);
        const st_Diff diff = Compare(shot, reference);
        // A small mean allows for slight rendering differences everywhere, while the wider limit
        // on the worst channel tolerates single edge pixels.
        EXPECT_LT(diff.mean, 2.0);
        EXPECT_LT(diff.worst, 64);

        // The view pans: the picture moves and the comparison tells.
        backdrop.LookAt(Ogre::Vector3(-20.0f, 0.0f, 0.0f));
        pixels = ReadWindow(world->window);
        // ReadWindow returned a new buffer, so the image has to be pointed at it again before
        // comparing.
        shot.loadDynamicImage(pixels.data(), w, h, 1, Ogre::PF_BYTE_RGB);
        // The counter-check: the limit of 5 lies well above the 2 allowed for a match, so the
        // comparison is shown to react to a moved picture.
        EXPECT_GT(Compare(shot, reference).mean, 5.0);
    }
    scene->destroySceneNode(gameRoot);
}

TEST_F(BackdropRenderingTest, AMissingTextureGivesABlankPatchNotACrash)
{
    Ogre::SceneNode* gameRoot = scene->getRootSceneNode()->createChildSceneNode("_game");
    {
        cl_Backdrop backdrop(Ogre::Vector2(400.0f, 300.0f), "startroom");
        ASSERT_TRUE(backdrop.Init(scene, gameRoot, "cam01", true));
        TiXmlDocument doc;
        doc.Parse(R"(<animatedpatch width="64" height="64" src="nowhere.png" enabled="true">
                     <framelayout framesPerLine="4" count="8"/></animatedpatch>)");
        cl_Patch* patch = backdrop.AddPatch(doc.RootElement());
        ASSERT_NE(patch, nullptr);
        // The patch is made all the same, with texture size zero, so the update below has to
        // choose a frame from a sheet without dimensions.
        EXPECT_EQ(patch->GetTextureDimensions(), Ogre::Vector2::ZERO);
        backdrop.Activate();
        backdrop.Update(0.5f);
        ReadWindow(world->window);
    }
    scene->destroySceneNode(gameRoot);
}
