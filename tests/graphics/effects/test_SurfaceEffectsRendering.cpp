/*
 * Drives effects through the effect manager as a game would, with XML definitions and switching
 * commands, and judges the result by the window's pixels and by the OGRE objects left behind. The
 * fixture makes the GL world; a test then calls BuildScene, which also stores the effect-free
 * picture in plain, and after that loads its definitions. Later pictures are compared with plain,
 * with an earlier picture of the same test or with a file, always through the shared width and
 * height w and h. Log contents, frame counts of render targets and text snapshots of the materials
 * cover what pixels cannot show. Teardown order matters, since effects hold objects of the scene
 * and the scene belongs to the world.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "EffectsTestScene.h"
#include "EffectsTestSupport.h"
#include "support/CapturingLogger.h"
#include "support/GLTestWorld.h"
#include "support/ImageCompare.h"
#include "support/PixelProbe.h"
#include "common/Command.h"
#include "graphics/effects/cl_BaseEffect.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/effects/cl_LightShaft.h"
#include "graphics/effects/cl_ReflectionEffect.h"
#include "graphics/effects/cl_RefractionEffect.h"

// The demo's mirror floor, window light and glass (data/gamedata/common/effects/*.effects.xml)
// on a hall-like scene built in code, rendered under Xvfb and compared with reference pictures
// in tests/data/effects (RUVO_WRITE_REFERENCE=1 writes them anew), and what switching them off
// and removing them gives back.
namespace {

// The data directory macro has to be a string literal, because the compiler joins it with the text
// after it.
const std::string kReferences = RUVO_TEST_DATA_DIR "/effects/";

// Both corners belong to the rectangle, so {3, 3, 3, 3} is one pixel. {-1, -1, -1, -1} holds just
// the pixel (-1, -1), which no window has, and so serves as the empty rectangle.
struct st_Rect {
    int x0, y0, x1, y1; // inclusive
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Counts the frames a render target is rendered in.
class RenderCounter : public Ogre::RenderTargetListener {
public:
    // OGRE calls this before each update of the target it is attached to, so a count that stands
    // still over a frame proves that the target was not rendered in it.
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { ++count; }
    int count = 0;
};

// The named constants of program parameters that OGRE does not fill in itself.
void DescribeConstants(std::ostringstream& s, const Ogre::GpuProgramParametersSharedPtr& params)
{
    for (const auto& constant : params->getConstantDefinitions().map) {
        const Ogre::GpuConstantDefinition& def = constant.second;
        // Values are read as floats below, so other types are passed over. Constants OGRE fills in
        // follow the camera and the object being drawn; with them, two snapshots of an unchanged
        // material could differ.
        if (!def.isFloat() || params->_findRawAutoConstantEntryFloat(def.physicalIndex))
            continue;
        s << " " << constant.first << "=";
        // A constant occupies consecutive floats from its physical index on: an array of 3 with 4
        // floats per element gives 12 values.
        for (std::size_t i = 0; i < def.elementSize * def.arraySize; ++i)
            s << *params->getFloatPointer(def.physicalIndex + i) << ",";
    }
}

// Every material's techniques, passes, texture names and set program constants, as text.
std::map<std::string, std::string> MaterialSnapshot()
{
    // Keyed and sorted by name, so two snapshots compare equal whatever order the manager lists
    // its materials in.
    std::map<std::string, std::string> out;
    auto resources = Ogre::MaterialManager::getSingleton().getResourceIterator();
    while (resources.hasMoreElements()) {
        Ogre::MaterialPtr m = Ogre::static_pointer_cast<Ogre::Material>(resources.getNext());
        std::ostringstream s;
        for (unsigned short t = 0; t < m->getNumTechniques(); ++t) {
            Ogre::Technique* technique = m->getTechnique(t);
            // The scheme is written even for a technique with no passes, so an empty technique
            // added to a material still changes its text. One technique of scheme Default whose
            // single pass has texture a.png and no programs reads "[Default](a.png,)".
            s << "[" << technique->getSchemeName() << "]";
            for (unsigned short p = 0; p < technique->getNumPasses(); ++p) {
                Ogre::Pass* pass = technique->getPass(p);
                s << "(";
                for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u)
                    s << pass->getTextureUnitState(u)->getTextureName() << ",";
                if (pass->hasVertexProgram())
                    DescribeConstants(s, pass->getVertexProgramParameters());
                if (pass->hasFragmentProgram())
                    DescribeConstants(s, pass->getFragmentProgramParameters());
                s << ")";
            }
        }
        out[m->getName()] = s.str();
    }
    return out;
}

class SurfaceEffectsRendering : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs, with world and
        // scene both null.
        if (!GLTestWorld::HasDisplay())
            GTEST_SKIP() << "no X display";
        world.reset(new GLTestWorld(false));
    }
    // The hall-like scene, with or without the bundle's effect data.
    void BuildScene(bool withEffectData = true)
    {
        // Without these resources the refraction template and the light shaft material are
        // missing, which the test of faulty data relies on.
        if (withEffectData)
            effects_scene::AddEffectResources(*world->root);
        scene = world->CreateScene("hall");
        camera = scene->getCamera("loadingscreencam");
        effects_scene::Build(scene, camera, world->window->getViewport(0));
        gameCamera.reset(new cl_Camera());
        gameCamera->Init(camera);
        w = world->window->getWidth();
        h = world->window->getHeight();
        // Taken last, with the scene complete and no effect loaded yet: this is the base that
        // later pictures are measured against.
        plain = ReadWindow(world->window);
    }
    // Effects go first, while the scene and OGRE still exist for their clean-up, then the camera
    // wrapper, the scene and last the world. The scene pointer is not cleared, so whoever calls
    // this by hand and goes on must do that. A skipped test arrives here with nothing built, hence
    // the check for null.
    void TearDown() override
    {
        manager.reset();
        gameCamera.reset();
        if (scene)
            world->DestroyScene(scene);
        world.reset();
    }
    void Load(const std::string& definitionFile)
    {
        // The element is stored before it is checked, so the message and the manager both use the
        // stored one. A failed ASSERT leaves just this method and not the calling test.
        definitions.push_back(effects_scene::LoadDefinition(definitionFile));
        ASSERT_TRUE(definitions.back()) << definitionFile;
        manager->LoadFromXml(definitions.back().get(), scene, nullptr);
    }
    void Switch(const std::string& id, bool on)
    {
        // Takes the route of a command instead of calling the effect, so the manager's lookup by
        // id is tested too. The id has to be put in before the flag.
        cl_Command command("SetActive");
        command.GetInArg(-1)->SetString(id);
        command.GetInArg(-1)->SetBool(on);
        manager->ExecuteCmd(&command);
    }
    std::vector<unsigned char> Shot() { return ReadWindow(world->window); }
    ::testing::AssertionResult MatchesReference(std::vector<unsigned char>& pixels, const std::string& name)
    {
        // The image works on the caller's bytes without copying them. That is why pixels is not
        // const and must stay alive until the comparison is done.
        Ogre::Image shot;
        shot.loadDynamicImage(pixels.data(), w, h, 1, Ogre::PF_BYTE_RGB);
        return MatchesReferencePicture(shot, kReferences + name, 3.0);
    }
    // The window pixel a world point shows at.
    Ogre::Vector2 Pixel(const Ogre::Vector3& point) const
    {
        // Multiplying a Matrix4 by a Vector3 divides by w in OGRE, so the result is already in the
        // range -1 to 1 for visible points. Height grows upwards there but rows count downwards,
        // hence the flipped sign: (-1, 1) becomes pixel (0, 0) and (0, 0) the middle of the
        // window. The point has to lie in front of the camera.
        const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
        return Ogre::Vector2((ndc.x * 0.5f + 0.5f) * w, (0.5f - ndc.y * 0.5f) * h);
    }
    // The screen rectangle of world points, grown (or shrunk, negative) by margin pixels.
    st_Rect ScreenRect(const std::vector<Ogre::Vector3>& points, int margin) const
    {
        // Starts inside out, so that the first point sets all four sides; at least one point is
        // needed.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Ogre::Vector3& p : points) {
            const Ogre::Vector2 s = Pixel(p);
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
        // Rounds outwards before the margin is applied. Points at x 10.4 and 20.2 give 8 to 23
        // with margin 2, and 12 to 19 with margin -2. The result is not cut to the window.
        return {int(std::floor(x0)) - margin, int(std::floor(y0)) - margin, int(std::ceil(x1)) + margin,
                int(std::ceil(y1)) + margin};
    }
    // Mean absolute channel difference inside (or outside) a rectangle.
    double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                          const st_Rect& rect, bool inside) const
    {
        double sum = 0;
        long n = 0;
        for (int y = 0; y < int(h); ++y)
            for (int x = 0; x < int(w); ++x) {
                // One comparison serves both uses: with inside true it skips pixels beyond the
                // rectangle, with false those in it.
                if (rect.Contains(x, y) != inside)
                    continue;
                const st_Rgb p = PixelAt(a, w, x, y), q = PixelAt(b, w, x, y);
                sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
                ++n;
            }
        // Divided by the three channels as well: a pixel that differs by 30 in red alone counts as
        // 10. A result of 0 can also mean that no pixel was counted.
        return n ? sum / (3.0 * n) : 0.0;
    }
    double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) const
    {
        // Outside the empty rectangle lies every pixel, so this compares the whole window.
        return MeanDifference(a, b, {-1, -1, -1, -1}, false);
    }
    double Brightness(const std::vector<unsigned char>& pixels, const st_Rect& rect, const st_Rect& except) const
    {
        // A sum over pixels and channels, not a mean, so two results can be compared only when
        // both were taken with the same rectangles. The loops are cut to the window, because
        // projected rectangles may reach past it.
        double sum = 0;
        for (int y = std::max(0, rect.y0); y <= std::min(int(h) - 1, rect.y1); ++y)
            for (int x = std::max(0, rect.x0); x <= std::min(int(w) - 1, rect.x1); ++x)
                if (!except.Contains(x, y)) {
                    const st_Rgb p = PixelAt(pixels, w, x, y);
                    sum += p.r + p.g + p.b;
                }
        return sum;
    }
    // Demands low green and blue besides a high red, so that white or yellow pixels do not count:
    // (200, 60, 60) is red, (200, 160, 60) is not.
    static bool IsRed(const st_Rgb& p) { return p.r > 150 && p.g < 90 && p.b < 90; }
    int RedPixelsBelow(const std::vector<unsigned char>& pixels, int row) const
    {
        int n = 0;
        // The given row is counted too. A negative row starts at the top, and one past the bottom
        // gives 0.
        for (int y = std::max(0, row); y < int(h); ++y)
            for (int x = 0; x < int(w); ++x)
                n += IsRed(PixelAt(pixels, w, x, y)) ? 1 : 0;
        return n;
    }

    // Declared first, so it is made before the world and the manager and destroyed after them.
    cl_CapturingLogger log;
    std::unique_ptr<GLTestWorld> world;
    Ogre::SceneManager* scene = nullptr;
    Ogre::Camera* camera = nullptr;
    std::unique_ptr<cl_Camera> gameCamera;
    std::unique_ptr<cl_EffectManager> manager{new cl_EffectManager()};
    // Kept after loading because removal by XML wants the same definitions again.
    std::vector<std::unique_ptr<TiXmlElement>> definitions;
    unsigned w = 0, h = 0;
    std::vector<unsigned char> plain;
};

TEST_F(SurfaceEffectsRendering, HallFloorMirrorsTheBoxOnlyWhileOn)
{
    BuildScene();
    Load("hall.effects.xml");
    // The same file also makes the window light. Switched off, it leaves the floor mirror as the
    // one difference from the plain picture.
    Switch("hall_window_light", false);
    auto* mirror = dynamic_cast<cl_ReflectionEffect*>(manager->GetEffect("hall_floor_mirror"));
    ASSERT_TRUE(mirror);
    ASSERT_TRUE(mirror->GetSurface() && mirror->GetRenderTarget() && mirror->GetMirrorCamera());
    // Entity, camera and texture are named after the parent node hall_floor, not after the
    // effect's id hall_floor_mirror.
    EXPECT_EQ(mirror->GetSurface()->getName(), "hall_floor_Ent");
    EXPECT_EQ(mirror->GetSurface()->getParentSceneNode()->getName(), "hall_floor");
    // OGRE's scene queries match flags against a mask bit by bit, so with 0 the mirror surface is
    // not found by picking rays.
    EXPECT_EQ(mirror->GetSurface()->getQueryFlags(), 0u);
    EXPECT_EQ(mirror->GetSurface()->getRenderQueueGroup(), 79);
    EXPECT_EQ(mirror->GetMirrorCamera()->getName(), "hall_floor_RflCam");
    EXPECT_FLOAT_EQ(mirror->GetMirrorCamera()->getFOVy().valueDegrees(), 60.0f);
    // The reflection texture has the mask's size; its pass sees only what carries the flag 2.
    EXPECT_EQ(mirror->GetTextureName(), "hall_floor_RflTex");
    EXPECT_EQ(mirror->GetRenderTarget()->getWidth(), 256u);
    EXPECT_EQ(mirror->GetRenderTarget()->getHeight(), 256u);
    Ogre::Viewport* viewport = mirror->GetRenderTarget()->getViewport(0);
    EXPECT_EQ(viewport->getVisibilityMask(), 2u);
    EXPECT_EQ(viewport->getBackgroundColour(), Ogre::ColourValue(0, 0, 0, 0));
    EXPECT_FALSE(viewport->getOverlaysEnabled());
    // The counter lives on the stack while the target keeps a pointer to it, so it has to be
    // removed before the test returns. An ASSERT between adding and removing could return early
    // and leave that pointer dangling.
    RenderCounter renders;
    mirror->GetRenderTarget()->addListener(&renders);

    std::vector<unsigned char> on = Shot();
    EXPECT_TRUE(MatchesReference(on, "hall_mirror.png"));
    // Below the box's foot the floor shows red only in the mirror.
    const int foot = int(std::ceil(Pixel(Ogre::Vector3(0, 0, -70)).y)) + 1;
    // Without red here in the plain picture, the red counted next can only come from the effect.
    EXPECT_EQ(RedPixelsBelow(plain, foot), 0);
    EXPECT_GT(RedPixelsBelow(on, foot), 20);
    EXPECT_GE(renders.count, 1);

    Switch("hall_floor_mirror", false);
    // Read after switching off and before the next frames, so the equality below shows that the
    // target rests over two whole frames and is not merely hidden.
    const int rendersWhileOn = renders.count;
    std::vector<unsigned char> off = Shot();
    Shot();
    EXPECT_LT(MeanDifference(off, plain), 0.5);
    EXPECT_EQ(renders.count, rendersWhileOn);
    EXPECT_FALSE(mirror->GetSurface()->isVisible());

    Switch("hall_floor_mirror", true);
    EXPECT_LT(MeanDifference(Shot(), on), 0.5);
    EXPECT_GT(renders.count, rendersWhileOn);
    mirror->GetRenderTarget()->removeListener(&renders);
    EXPECT_EQ(log.Errors(), 0) << (log.Messages().empty() ? "" : log.Messages()[0].second);
}

TEST_F(SurfaceEffectsRendering, WindowLightBrightensItsBeamAndTheStoneShadowsIt)
{
    BuildScene();
    Load("hall.effects.xml");
    Switch("hall_floor_mirror", false);
    auto* shaft = dynamic_cast<cl_LightShaft*>(manager->GetEffect("hall_window_light"));
    // Each part is checked before the next is used: a failed cast or a shaft that was not set up
    // ends the test here instead of crashing it below.
    ASSERT_TRUE(shaft && shaft->GetSlices() && shaft->GetLightCamera() && shaft->GetDepthListener());
    EXPECT_EQ(shaft->GetSlices()->getNumBillboards(), 60u);
    EXPECT_EQ(shaft->GetSlices()->getRenderQueueGroup(), 99);
    EXPECT_FLOAT_EQ(shaft->GetLightCamera()->getNearClipDistance(), 1.0f);
    EXPECT_FLOAT_EQ(shaft->GetLightCamera()->getFarClipDistance(), 400.0f);
    Ogre::TexturePtr depthMap = Ogre::TextureManager::getSingleton().getByName("LightDepthMap", "General");
    ASSERT_TRUE(depthMap);
    EXPECT_EQ(depthMap->getWidth(), 256u);
    Ogre::RenderTarget* depthTarget = depthMap->getBuffer()->getRenderTarget();
    EXPECT_EQ(depthTarget->getViewport(0)->getMaterialScheme(), "LSD");
    RenderCounter renders;
    depthTarget->addListener(&renders);

    std::vector<unsigned char> on = Shot();
    EXPECT_TRUE(MatchesReference(on, "hall_shaft.png"));
    // The beam: from the window down to the right, 400 units long.
    Ogre::SceneNode* window = scene->getSceneNode("hall_window");
    const Ogre::Vector3 start = window->_getDerivedPosition();
    // The beam runs along the window node's own negative y axis. Its length of 400 equals the
    // light camera's far distance checked above.
    const Ogre::Vector3 end = start + window->_getDerivedOrientation() * Ogre::Vector3(0, -400, 0);
    const st_Rect beam = ScreenRect({start, end}, 0);
    const st_Rect nothing{-1, -1, -1, -1};
    // Asks for more than 5 percent above the plain sum, so small rendering differences do not pass
    // for a beam. The next check keeps the light from spilling over the rest of the picture.
    EXPECT_GT(Brightness(on, beam, nothing), Brightness(plain, beam, nothing) * 1.05);
    EXPECT_LT(MeanDifference(on, plain, beam, false), 0.5);

    // The stone hangs in the beam and has a depth-map technique: hidden, it no longer shadows
    // the beam behind it (its own pixels left out).
    Ogre::SceneNode* stone = scene->getEntity("test_stone")->getParentSceneNode();
    const Ogre::Vector3 c = stone->_getDerivedPosition();
    const st_Rect stoneRect = ScreenRect({c - Ogre::Vector3(10, 10, 10), c + Ogre::Vector3(10, 10, 10)}, 2);
    scene->getEntity("test_stone")->setVisible(false);
    std::vector<unsigned char> unshadowed = Shot();
    // Shown again at once, because the picture taken after switching back on must equal the first
    // one, stone included.
    scene->getEntity("test_stone")->setVisible(true);
    EXPECT_GT(Brightness(unshadowed, beam, stoneRect), Brightness(on, beam, stoneRect) + 200);
    // It received the light constants; the entities without such a technique got an empty one.
    Ogre::Pass* depthPass = Ogre::MaterialManager::getSingleton()
                                .getByName("Ruvo/ShaftShadowingStone", Ogre::RGN_AUTODETECT)
                                ->getTechnique(1)
                                ->getPass(0);
    Ogre::GpuProgramParametersSharedPtr params = depthPass->getFragmentProgramParameters();
    // The definition gives the index of the constant's first float; the position takes this one
    // and the two after it.
    const float* light = params->getFloatPointer(params->getConstantDefinition("uLightPosition").physicalIndex);
    EXPECT_TRUE(Ogre::Vector3(light[0], light[1], light[2]).positionEquals(start, 1e-3f));
    EXPECT_GT(shaft->GetDepthListener()->AddedTechniqueCount(), 0u);

    Switch("hall_window_light", false);
    const int rendersWhileOn = renders.count;
    EXPECT_GE(rendersWhileOn, 1);
    EXPECT_LT(MeanDifference(Shot(), plain), 0.5);
    EXPECT_EQ(renders.count, rendersWhileOn);
    EXPECT_FALSE(shaft->GetSlices()->isVisible());
    // The techniques the listener added to materials are taken away when the light is switched
    // off, not only when it is removed.
    EXPECT_EQ(shaft->GetDepthListener()->AddedTechniqueCount(), 0u);
    Switch("hall_window_light", true);
    EXPECT_LT(MeanDifference(Shot(), on), 0.5);
    EXPECT_GT(renders.count, rendersWhileOn);
    depthTarget->removeListener(&renders);
    EXPECT_EQ(log.Errors(), 0) << (log.Messages().empty() ? "" : log.Messages()[0].second);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING), 0) << (log.Messages().empty() ? "" : log.Messages()[0].second);
}

TEST_F(SurfaceEffectsRendering, RoomGlassDistortsWhatLiesBehindIt)
{
    BuildScene();
    Load("room.effects.xml");
    auto* glass = dynamic_cast<cl_RefractionEffect*>(manager->GetEffect("room_glass"));
    ASSERT_TRUE(glass && glass->GetSurface() && glass->GetRefractionTarget());
    // This glass has no mirror side, so both getters give null and the refraction texture takes
    // texture unit 1. With a reflection the mirror image takes unit 1 and the refraction moves on
    // to unit 2, as the pond test checks.
    EXPECT_FALSE(glass->GetMirrorCamera());
    EXPECT_FALSE(glass->GetReflectionTarget());
    EXPECT_EQ(glass->GetRefractionCamera()->getName(), "room_glass_RfrCam");
    EXPECT_EQ(glass->GetSurface()->getRenderQueueGroup(), 60);
    EXPECT_EQ(glass->GetMaterialName(), "room_glass_mtrl");
    EXPECT_EQ(glass->GetSurface()->getSubEntity(0)->getMaterialName(), "room_glass_mtrl");
    EXPECT_EQ(glass->GetRefractionTarget()->getWidth(), 512u);
    // The refraction pass uses flag 4 and the mirror passes flag 2, so a scene object can appear
    // in one and be left out of the other.
    EXPECT_EQ(glass->GetRefractionTarget()->getViewport(0)->getVisibilityMask(), 4u);
    Ogre::Pass* pass = glass->GetSurface()->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    EXPECT_EQ(pass->getTextureUnitState(1)->getTextureName(), "room_glass_Refraction");
    Ogre::GpuProgramParametersSharedPtr fragment = pass->getFragmentProgramParameters();
    const float* tint = fragment->getFloatPointer(fragment->getConstantDefinition("tintColour").physicalIndex);
    EXPECT_EQ(Ogre::ColourValue(tint[0], tint[1], tint[2], tint[3]), Ogre::ColourValue(0.85f, 0.95f, 1.0f, 1.0f));

    std::vector<unsigned char> on = Shot();
    EXPECT_TRUE(MatchesReference(on, "room_glass.png"));
    const Ogre::Vector3 centre = scene->getSceneNode("room_glass")->_getDerivedPosition();
    // Two opposite corners are enough for the rectangle of the 160 by 200 glass. It is shrunk by 2
    // pixels for the inside and grown by 2 for the outside, so a band along the edge, where pixels
    // are partly covered, counts for neither.
    const std::vector<Ogre::Vector3> corners = {centre + Ogre::Vector3(-80, -100, 0), centre + Ogre::Vector3(80, 100, 0)};
    // Inside the glass the stripes and the box behind it are shifted; outside nothing changed.
    EXPECT_GT(MeanDifference(on, plain, ScreenRect(corners, -2), true), 8.0);
    EXPECT_LT(MeanDifference(on, plain, ScreenRect(corners, 2), false), 0.5);
    // What shows through is still the scene: the red box behind the glass.
    int red = 0;
    // The loop below is not cut to the window as the one in Brightness is, so the glass has to lie
    // wholly in view.
    const st_Rect inside = ScreenRect(corners, -2);
    for (int y = inside.y0; y <= inside.y1; ++y)
        for (int x = inside.x0; x <= inside.x1; ++x)
            red += IsRed(PixelAt(on, w, x, y)) ? 1 : 0;
    EXPECT_GT(red, 30);

    Switch("room_glass", false);
    EXPECT_LT(MeanDifference(Shot(), plain), 0.5);
    // An inactive target is left out of OGRE's frame update, so a glass that is switched off costs
    // no extra scene pass.
    EXPECT_FALSE(glass->GetRefractionTarget()->isActive());
    Switch("room_glass", true);
    EXPECT_LT(MeanDifference(Shot(), on), 0.5);
    EXPECT_EQ(log.Errors(), 0) << (log.Messages().empty() ? "" : log.Messages()[0].second);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING), 0) << (log.Messages().empty() ? "" : log.Messages()[0].second);
}

TEST_F(SurfaceEffectsRendering, GlassWithReflectionMixesTheMirrorImageAndReportsUnknownConstants)
{
    BuildScene();
    // The id differs from the parent on purpose, to show which names come from where. The
    // definition also carries a reflection, one constant the vertex program does not know and a
    // render queue beyond 255.
    std::unique_ptr<TiXmlElement> effects = ParseElement(
        "<effects><effect id='pond' type='refraction'><parent>room_glass</parent><mesh>room_glass.mesh</mesh>"
        "<reflection/><vsparam name='noSuchWave'>1</vsparam><psparam name='distortionRange'>0.02</psparam>"
        "<renderqueue>300</renderqueue></effect></effects>");
    ASSERT_TRUE(effects);
    EXPECT_NO_THROW(manager->LoadFromXml(effects.get(), scene, nullptr));
    auto* pond = dynamic_cast<cl_RefractionEffect*>(manager->GetEffect("pond"));
    ASSERT_TRUE(pond && pond->GetMirrorCamera() && pond->GetReflectionTarget() && pond->GetRefractionTarget());
    // The camera takes its name from the parent node, whereas the textures checked below take
    // theirs from the effect's id.
    EXPECT_EQ(pond->GetMirrorCamera()->getName(), "room_glass_RflCam");
    EXPECT_TRUE(pond->GetMirrorCamera()->isReflected());
    EXPECT_EQ(pond->GetReflectionTarget()->getViewport(0)->getVisibilityMask(), 2u);
    // OGRE keeps the queue group in 8 bits, so 300 wraps round to 300 - 256 = 44.
    EXPECT_EQ(pond->GetSurface()->getRenderQueueGroup(), 44);
    Ogre::Pass* pass = pond->GetSurface()->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    EXPECT_EQ(pass->getTextureUnitState(1)->getTextureName(), "pond_Reflection");
    EXPECT_EQ(pass->getTextureUnitState(2)->getTextureName(), "pond_Refraction");
    // An unknown constant costs one warning and nothing more: the effect is made all the same, and
    // no error may be logged by the end.
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "'noSuchWave'"), 1);
    // Declared outside the macro, whose statement runs in a block of its own, so that the picture
    // can still be used afterwards.
    std::vector<unsigned char> on;
    EXPECT_NO_THROW(on = Shot());
    EXPECT_GT(MeanDifference(on, plain), 0.5);
    manager->RemoveByXml(effects.get(), scene);
    EXPECT_FALSE(scene->hasCamera("room_glass_RflCam"));
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("pond_Reflection", Ogre::RGN_DEFAULT));
    EXPECT_LT(MeanDifference(Shot(), plain), 0.5);
    EXPECT_EQ(log.Errors(), 0) << (log.Messages().empty() ? "" : log.Messages()[0].second);
}

TEST_F(SurfaceEffectsRendering, SwitchingOffAndRemovingGiveBackEveryMaterialTouched)
{
    BuildScene();
    // Taken with the effect resources already present, so their templates and the beam's material
    // belong to the state that must come back.
    const std::map<std::string, std::string> before = MaterialSnapshot();
    Load("hall.effects.xml");
    Load("room.effects.xml");
    Shot();
    Shot();
    // Read after rendering, so changes made to materials during a frame are included as well.
    const std::map<std::string, std::string> on = MaterialSnapshot();
    // While on, the effects' own materials exist and the depth-map scheme reached the scene.
    EXPECT_TRUE(on.count("hall_floor_RflMat"));
    EXPECT_TRUE(on.count("room_glass_mtrl"));
    // Shows that the scene's own material really was changed; otherwise the comparisons after
    // switching off would prove nothing.
    EXPECT_NE(on.at("Test/Floor"), before.at("Test/Floor"));

    for (const char* type : {"reflection", "refraction", "lightshaft"})
        manager->SetActiveByType(false, type);
    EXPECT_LT(MeanDifference(Shot(), plain), 0.5);
    const std::map<std::string, std::string> off = MaterialSnapshot();
    // Goes through the earlier materials only, since the effects' own ones may stay while they are
    // merely switched off.
    for (const auto& m : before) {
        // The beam's own material keeps its depth map and light texture until the effect goes.
        if (m.first == "LightShafts")
            continue;
        // Ends the test when a material is gone, because at() on the next line would throw.
        ASSERT_TRUE(off.count(m.first)) << m.first;
        EXPECT_EQ(off.at(m.first), m.second) << m.first;
    }

    for (auto& definition : definitions)
        manager->RemoveByXml(definition.get(), scene);
    // After removal the maps must be equal as a whole: nothing left over, nothing lost, and the
    // beam's material, passed over above, restored too.
    EXPECT_EQ(MaterialSnapshot(), before);
    for (const char* texture : {"hall_floor_RflTex", "LightDepthMap", "room_glass_Refraction"})
        EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists(texture, Ogre::RGN_DEFAULT)) << texture;
    for (const char* camera : {"hall_floor_RflCam", "LightCamera", "room_glass_RfrCam"})
        EXPECT_FALSE(scene->hasCamera(camera)) << camera;
    EXPECT_FALSE(scene->hasEntity("hall_floor_Ent"));
    EXPECT_FALSE(scene->hasBillboardSet("LightBillboardSet"));
    EXPECT_LT(MeanDifference(Shot(), plain), 0.5);
    EXPECT_EQ(log.Errors(), 0) << (log.Messages().empty() ? "" : log.Messages()[0].second);
}

// One faulty definition: effects is the XML placed inside the effects element, and error a piece
// of text that exactly one log message must contain.
struct st_FaultCase {
    const char* name;
    bool withEffectData;
    const char* effects;
    const char* error;
};

TEST_F(SurfaceEffectsRendering, FaultyDataIsLoggedAndMakesNoEffect)
{
    // The first two cases leave out the effect data, so a material is not found. The other three
    // have it and fail on a texture or mesh the definition names.
    const st_FaultCase cases[] = {
        {"refraction without its template", false,
         "<effect id='g' type='refraction'><parent>room_glass</parent><mesh>room_glass.mesh</mesh></effect>",
         "material template 'Ruvo/SimpleRefraction' is missing"},
        {"light shaft without its material", false, "<effect id='l' type='lightshaft'/>",
         "material 'LightShafts' is missing"},
        {"mirror without its mask", true,
         "<effect id='m' type='reflection'><parent>hall_floor</parent><mesh>hall_floor_mirror.mesh</mesh>"
         "<texture>no_such_mask.png</texture></effect>",
         "mask texture 'no_such_mask.png' cannot be loaded"},
        {"mirror without its mesh", true,
         "<effect id='m' type='reflection'><parent>hall_floor</parent><mesh>no_such.mesh</mesh>"
         "<texture>hall_floor_mask.png</texture></effect>",
         "cannot be made"},
        {"glass without its mesh", true,
         "<effect id='g' type='refraction'><parent>room_glass</parent><mesh>no_such.mesh</mesh></effect>",
         "cannot be made"},
    };
    for (const st_FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp or the case before has left a world standing, so each round starts by clearing it.
        TearDown();
        manager.reset(new cl_EffectManager());
        // TearDown has destroyed this scene; cleared, it cannot be destroyed a second time should
        // building the next one fail.
        scene = nullptr;
        // Messages of earlier rounds would otherwise be counted here, as two cases look for the
        // same text.
        log.ClearLogCache();
        // reset makes the new world before deleting an old one, and OGRE allows one Root at a
        // time. It therefore relies on the teardown above having emptied the pointer.
        world.reset(new GLTestWorld(false));
        BuildScene(c.withEffectData);
        // Counted before loading, so a node left behind by the failed effect shows up as a
        // difference below.
        const std::size_t nodes = scene->getRootSceneNode()->numChildren();
        std::unique_ptr<TiXmlElement> effects = ParseElement(std::string("<effects>") + c.effects + "</effects>");
        ASSERT_TRUE(effects);
        EXPECT_NO_THROW(manager->LoadFromXml(effects.get(), scene, nullptr));
        EXPECT_EQ(log.Count(c.error), 1);
        // Nothing half made is left over, and rendering and switching go on.
        EXPECT_TRUE(scene->getCameras().size() == 1u);
        EXPECT_TRUE(scene->getMovableObjects("BillboardSet").empty());
        EXPECT_EQ(scene->getRootSceneNode()->numChildren(), nodes);
        EXPECT_NO_THROW(Shot());
        // The type is read from the definition itself, so switching is tried for just the kind of
        // effect that failed.
        EXPECT_NO_THROW(manager->SetActiveByType(false, effects->FirstChildElement()->Attribute("type")));
        EXPECT_NO_THROW(manager->RemoveByXml(effects.get(), scene));
    }
}

TEST_F(SurfaceEffectsRendering, MissingParentsFallBackToTheGameNodeAndASecondLightShaftIsRefused)
{
    BuildScene();
    // The floor names no parent, light1 an unknown one and light2 a valid one, so light2 can be
    // refused only because a light shaft is already there.
    std::unique_ptr<TiXmlElement> effects = ParseElement(
        "<effects><effect id='floor' type='reflection'><mesh>hall_floor_mirror.mesh</mesh>"
        "<texture>hall_floor_mask.png</texture></effect>"
        "<effect id='light1' type='lightshaft' near='50'><parent>nowhere</parent></effect>"
        "<effect id='light2' type='lightshaft'><parent>hall_window</parent></effect></effects>");
    ASSERT_TRUE(effects);
    manager->LoadFromXml(effects.get(), scene, nullptr);
    // A missing parent is logged as an empty name and handled like an unknown one: both effects
    // end up at the node _game, and the mirror's entity is named after it.
    EXPECT_EQ(log.Count("SceneNode '' could not be found."), 1);
    EXPECT_EQ(log.Count("SceneNode 'nowhere' could not be found."), 1);
    auto* floor = dynamic_cast<cl_ReflectionEffect*>(manager->GetEffect("floor"));
    ASSERT_TRUE(floor && floor->GetSurface());
    EXPECT_EQ(floor->GetSurface()->getParentSceneNode()->getName(), "_game");
    EXPECT_EQ(floor->GetSurface()->getName(), "_game_Ent");
    auto* first = dynamic_cast<cl_LightShaft*>(manager->GetEffect("light1"));
    auto* second = dynamic_cast<cl_LightShaft*>(manager->GetEffect("light2"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetLightNode()->getParent()->getName(), "_game");
    // near 50 goes to the shader; the light camera keeps clipping at 1.
    EXPECT_FLOAT_EQ(first->GetLightCamera()->getNearClipDistance(), 1.0f);
    Ogre::GpuProgramParametersSharedPtr beam = Ogre::MaterialManager::getSingleton()
                                                   .getByName("LightShafts", Ogre::RGN_AUTODETECT)
                                                   ->getTechnique(0)
                                                   ->getPass(0)
                                                   ->getFragmentProgramParameters();
    EXPECT_FLOAT_EQ(*beam->getFloatPointer(beam->getConstantDefinition("uLightNearClipDistance").physicalIndex), 50.0f);
    // The refused shaft can still be found by its id but has no slices, so code that gets a light
    // shaft from the manager must allow for null parts.
    EXPECT_FALSE(second->GetSlices());
    EXPECT_EQ(log.Count("the scene already has a light shaft"), 1);
    EXPECT_NO_THROW(Shot());
    // Removing the refused one leaves the first one's objects alone.
    TiXmlElement* secondElement = effects->FirstChildElement()->NextSiblingElement()->NextSiblingElement();
    // Takes a single effect's element, whereas RemoveByXml is given the element around them. The
    // two sibling steps lead from floor past light1 to light2.
    manager->RemoveEffectByNode(secondElement, scene);
    // Camera and depth map have fixed names, not ones made from an id or parent, so clean-up by
    // name for the refused shaft would hit the first one's objects.
    EXPECT_TRUE(scene->hasCamera("LightCamera"));
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("LightDepthMap", "General"));
    EXPECT_NO_THROW(Shot());
}

} // namespace
