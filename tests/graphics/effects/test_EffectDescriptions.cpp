/*
 * Checks how effect elements become descriptions and what is computed from them: beam slices, the
 * texture projection, mirror planes and program constants. Most tests are tables of XML fragments
 * with the values expected from the readers. The later ones work on real OGRE materials and scenes
 * without a render system, to see which techniques the depth-map listener adds and takes back and
 * how effects behave when they cannot draw. Warnings are counted through a capturing logger, since
 * several rules concern how often something is reported.
 */
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <OgreGpuProgramParams.h>
#include "EffectsTestSupport.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"
#include "graphics/effects/EffectOgreHelpers.h"
#include "graphics/effects/LightShaftDescription.h"
#include "graphics/effects/SurfaceEffectDescription.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/effects/cl_LightShaft.h"

// What the mirror, glass and light-shaft effects read from their elements, and the geometry
// they derive from it, without a render system.
namespace {

std::unique_ptr<TiXmlElement> Effect(const std::string& type, const std::string& attributes,
                                     const std::string& children)
{
    return ParseElement("<effect id='e' type='" + type + "' " + attributes + ">" + children + "</effect>");
}

// One row of input and the expected result. A clip value is compared only when its flag is true,
// so the numbers beside a false flag are not checked.
struct st_ReflectionCase {
    const char* attributes;
    const char* children;
    bool hasNear, hasFar, hasFov;
    float nearClip, farClip, fov;
};

TEST(ReflectionDescription, ReadsClipAttributesWithTheirFallbacks)
{
    const st_ReflectionCase cases[] = {
        // Absent: the camera keeps the engine's values.
        {"", "", false, false, false, 5, 1000, 60},
        {"near='2' far='500' fov='30'", "", true, true, true, 2, 500, 30},
        // Present but no number: 5, 1000 and 60.
        {"near='x' far='far' fov='wide'", "", true, true, true, 5, 1000, 60},
        {"fov=''", "", false, false, true, 5, 1000, 60},
        {"near='0.5'", "", true, false, false, 0.5f, 1000, 60},
    };
    for (const st_ReflectionCase& c : cases) {
        // Names the row in a failure message, as all rows share the same checks.
        SCOPED_TRACE(c.attributes);
        std::unique_ptr<TiXmlElement> e = Effect("reflection", c.attributes, c.children);
        const st_ReflectionDescription d = ReadReflectionDescription(e.get());
        EXPECT_EQ(d.hasNear, c.hasNear);
        EXPECT_EQ(d.hasFar, c.hasFar);
        EXPECT_EQ(d.hasFov, c.hasFov);
        // An absent attribute is told apart from an unreadable one by the flag alone: fov='' sets
        // it and yields 60, while no fov leaves it unset.
        if (d.hasNear) {
            EXPECT_FLOAT_EQ(d.nearClip, c.nearClip);
        }
        if (d.hasFar) {
            EXPECT_FLOAT_EQ(d.farClip, c.farClip);
        }
        if (d.hasFov) {
            EXPECT_FLOAT_EQ(d.fovDegrees, c.fov);
        }
    }
}

TEST(ReflectionDescription, ReadsParentMeshAndMask)
{
    std::unique_ptr<TiXmlElement> e = Effect(
        "reflection", "", "<parent>hall_floor</parent><mesh>floor.mesh</mesh><texture>mask.png</texture>");
    const st_ReflectionDescription d = ReadReflectionDescription(e.get());
    EXPECT_EQ(d.parent, "hall_floor");
    EXPECT_EQ(d.mesh, "floor.mesh");
    EXPECT_EQ(d.texture, "mask.png");
    // No parent child: the empty name, which the effect reports before taking "_game".
    std::unique_ptr<TiXmlElement> bare = Effect("reflection", "", "<mesh>floor.mesh</mesh>");
    EXPECT_EQ(ReadReflectionDescription(bare.get()).parent, "");
    // A null element must be accepted and read like one without children.
    EXPECT_EQ(ReadReflectionDescription(nullptr).mesh, "");
}

struct st_RefractionCase {
    const char* children;
    bool reflection;
    Ogre::ColourValue tint, specular;
    int renderQueue;
};

TEST(RefractionDescription, ReadsReflectionColoursAndRenderQueue)
{
    // The default tint has alpha 0, whereas a tint read from the data has alpha 1, so a missing
    // tint differs from a black one.
    const Ogre::ColourValue none(0, 0, 0, 0), white(1, 1, 1, 1);
    const st_RefractionCase cases[] = {
        {"", false, none, white, 50},
        // Any reflection child, even empty, asks for the mirror image.
        {"<reflection/>", true, none, white, 50},
        {"<reflection>no</reflection>", true, none, white, 50},
        {"<tint>0.5 0.25 1</tint><specular>0.2 0.3 0.4</specular>", false, Ogre::ColourValue(0.5f, 0.25f, 1, 1),
         Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1), 50},
        // The short element name for the specular colour; the long one older data uses is still
        // read, and the short one wins when both are there.
        {"<spec>0.2 0.3 0.4</spec>", false, none, Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1), 50},
        {"<specular>0.9 0.9 0.9</specular><spec>0.2 0.3 0.4</spec>", false, none,
         Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1), 50},
        // A colour that is no vector reads as black, still opaque.
        {"<tint>blue</tint>", false, Ogre::ColourValue(0, 0, 0, 1), white, 50},
        // The render queue keeps its low 8 bits; no number reads as 0.
        {"<renderqueue>300</renderqueue>", false, none, white, 44},
        {"<renderqueue>60</renderqueue>", false, none, white, 60},
        {"<renderqueue>front</renderqueue>", false, none, white, 0},
    };
    for (const st_RefractionCase& c : cases) {
        SCOPED_TRACE(c.children);
        std::unique_ptr<TiXmlElement> e = Effect("refraction", "", c.children);
        const st_RefractionDescription d = ReadRefractionDescription(e.get());
        EXPECT_EQ(d.reflection, c.reflection);
        EXPECT_EQ(d.tint, c.tint);
        EXPECT_EQ(d.specular, c.specular);
        // Compared as int, so that a mismatch prints as a number and the wrapped value is plain to
        // see: 300 - 256 = 44.
        EXPECT_EQ(int(d.renderQueue), c.renderQueue);
    }
}

// Six constants go in. 'wave' has a value that is no number and is kept as 0; the one without a
// name and the one without a value are dropped with a warning each, which makes the two warnings
// counted at the end.
TEST(RefractionDescription, ProgramConstantsKeepDocumentOrderAndSkipIncompleteOnes)
{
    cl_CapturingLogger log;
    std::unique_ptr<TiXmlElement> e = Effect("refraction", "",
                                             "<vsparam name='noiseScale'>1.5</vsparam>"
                                             "<psparam name='distortionRange'>0.04</psparam>"
                                             "<vsparam name='wave'>x</vsparam>"
                                             "<psparam>0.3</psparam>"
                                             "<vsparam name='empty'/>"
                                             "<vsparam name='scroll'>-2</vsparam>");
    const st_RefractionDescription d = ReadRefractionDescription(e.get());
    const st_RefractionDescription::Constants vertex = {{"noiseScale", 1.5f}, {"wave", 0.0f}, {"scroll", -2.0f}};
    const st_RefractionDescription::Constants fragment = {{"distortionRange", 0.04f}};
    EXPECT_EQ(d.vertexConstants, vertex);
    EXPECT_EQ(d.fragmentConstants, fragment);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "without name or value"), 2);
}

struct st_LightShaftCase {
    const char* attributes;
    const char* children;
    const char* parent;
    float nearDistance, farDistance, angle;
    int count;
    const char* texture;
};

TEST(LightShaftDescription, ReadsValuesWithTheirDefaults)
{
    const st_LightShaftCase cases[] = {
        {"", "", "_game", 10, 400, 17.5f, 60, "lightshaft.png"},
        {"near='50' far='300' angle='30' billboardcount='12'", "<parent>window</parent><texture>sun.png</texture>",
         "window", 50, 300, 30, 12, "sun.png"},
        // Anything that is no number keeps the default.
        {"near='x' far='' angle='wide' billboardcount='many'", "", "_game", 10, 400, 17.5f, 60, "lightshaft.png"},
        {"", "<parent/><texture/>", "_game", 10, 400, 17.5f, 60, "lightshaft.png"},
        // Absurd slice counts are capped; none or fewer make no slices.
        {"billboardcount='100000000'", "", "_game", 10, 400, 17.5f, 1000, "lightshaft.png"},
        {"billboardcount='inf'", "", "_game", 10, 400, 17.5f, 1000, "lightshaft.png"},
        {"billboardcount='-1e30'", "", "_game", 10, 400, 17.5f, 0, "lightshaft.png"},
    };
    for (const st_LightShaftCase& c : cases) {
        // Both texts are joined because some rows have no attributes and differ only in their
        // children.
        SCOPED_TRACE(std::string(c.attributes) + c.children);
        std::unique_ptr<TiXmlElement> e = Effect("lightshaft", c.attributes, c.children);
        const st_LightShaftDescription d = ReadLightShaftDescription(e.get());
        EXPECT_EQ(d.parent, c.parent);
        EXPECT_FLOAT_EQ(d.nearDistance, c.nearDistance);
        EXPECT_FLOAT_EQ(d.farDistance, c.farDistance);
        EXPECT_FLOAT_EQ(d.angleDegrees, c.angle);
        // Counts such as 'inf' and '-1e30' do not fit an int, and converting them directly would
        // be undefined, so the limits of 0 and 1000 have to be applied while the value is still
        // floating point.
        EXPECT_EQ(d.billboardCount, c.count);
        EXPECT_EQ(d.texture, c.texture);
    }
}

// The beam runs along -z in equal steps of (400 - 10) / 60 = 6.5. The first slice lies at the near
// distance and the last at 10 + 59 * 6.5 = 393.5, one step short of the far distance.
TEST(LightShaftSlices, DefaultBeamHasSixtySlicesGrowingLinearly)
{
    const float farSize = 123.0f;
    const std::vector<st_LightShaftSlice> slices = LightShaftSlices(10, 400, 60, farSize, farSize);
    ASSERT_EQ(slices.size(), 60u);
    EXPECT_FLOAT_EQ(slices.front().position.z, -10.0f);
    EXPECT_FLOAT_EQ(slices[1].position.z, -16.5f);
    EXPECT_FLOAT_EQ(slices.back().position.z, -393.5f);
    // The near size follows from similar triangles: 123 * 10 / 400 = 3.075. Each slice then adds a
    // sixtieth of the difference to the far size.
    const float nearSize = farSize * 10 / 400;
    EXPECT_FLOAT_EQ(slices.front().width, nearSize);
    EXPECT_FLOAT_EQ(slices.back().width, nearSize + 59 * (farSize - nearSize) / 60);
    for (std::size_t i = 1; i < slices.size(); ++i) {
        EXPECT_EQ(slices[i].position.x, 0.0f);
        EXPECT_EQ(slices[i].position.y, 0.0f);
        // The difference of two rounded floats is only close to the step, hence the tolerance.
        EXPECT_NEAR(slices[i].width - slices[i - 1].width, (farSize - nearSize) / 60, 1e-3);
    }
    // The near width is the base of the height as well.
    const std::vector<st_LightShaftSlice> flat = LightShaftSlices(10, 400, 4, 100, 40);
    // Width and height both start from 100 * 10 / 400 = 2.5, although the far height is 40. The
    // third slice is then 2.5 + 2 * 37.5 / 4 = 21.25 high.
    EXPECT_FLOAT_EQ(flat[0].height, 2.5f);
    EXPECT_FLOAT_EQ(flat[2].height, 2.5f + 2 * (40 - 2.5f) / 4);
    // Zero and negative counts must give an empty list instead of a division by zero or a huge
    // allocation.
    EXPECT_TRUE(LightShaftSlices(10, 400, 0, 100, 100).empty());
    EXPECT_TRUE(LightShaftSlices(10, 400, -3, 100, 100).empty());
}

TEST(LightShaftSlices, TextureProjectionMapsClipSpaceToTextureSpaceYDown)
{
    // With identity view and projection only the mapping to texture space is left: u = (x + 1) / 2
    // and v = (1 - y) / 2, so clip (-1, 1) lands on (0, 0) and (1, -1) on (1, 1).
    const Ogre::Matrix4 m = LightTextureViewProjection(Ogre::Matrix4::IDENTITY, Ogre::Matrix4::IDENTITY);
    const struct {
        Ogre::Vector3 clip;
        float u, v;
    } corners[] = {{{-1, 1, 0}, 0, 0}, {{1, 1, 0}, 1, 0}, {{1, -1, 0}, 1, 1}, {{0, 0, 0.5f}, 0.5f, 0.5f}};
    for (const auto& c : corners) {
        const Ogre::Vector4 t = m * Ogre::Vector4(c.clip.x, c.clip.y, c.clip.z, 1);
        EXPECT_FLOAT_EQ(t.x / t.w, c.u);
        EXPECT_FLOAT_EQ(t.y / t.w, c.v);
        // Depth passes through without being scaled to the texture range.
        EXPECT_FLOAT_EQ(t.z, c.clip.z);
    }
    // View first, then projection: a view that moves x by 1 shifts u by a half.
    Ogre::Matrix4 shift = Ogre::Matrix4::IDENTITY;
    shift.setTrans(Ogre::Vector3(1, 0, 0));
    const Ogre::Matrix4 moved = LightTextureViewProjection(shift, Ogre::Matrix4::IDENTITY);
    // The origin moves to x = 1, and (1 + 1) / 2 gives u = 1 where it was 0.5 before.
    EXPECT_FLOAT_EQ((moved * Ogre::Vector4(0, 0, 0, 1)).x, 1.0f);
}

TEST(SurfaceMirrorPlane, GoesThroughTheNodeAlongItsTurnedYAxis)
{
    const Ogre::Plane flat = SurfaceMirrorPlane(Ogre::Vector3(3, 2, 1), Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(flat.normal, Ogre::Vector3::UNIT_Y);
    // The plane lies at the node's height of 2, so x and z make no difference. The point at height
    // 5 is 3 away, positive because it is on the side the normal points to.
    EXPECT_FLOAT_EQ(flat.getDistance(Ogre::Vector3(100, 2, -50)), 0.0f);
    EXPECT_FLOAT_EQ(flat.getDistance(Ogre::Vector3(0, 5, 0)), 3.0f);
    // A glass turned upright (pitched by 90 degrees) faces +Z.
    const Ogre::Plane upright =
        SurfaceMirrorPlane(Ogre::Vector3(0, 110, 120), Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_X));
    // Turning by 90 degrees leaves rounding errors, so the normal is compared with a tolerance.
    EXPECT_TRUE(upright.normal.positionEquals(Ogre::Vector3::UNIT_Z, 1e-5f));
    EXPECT_NEAR(upright.getDistance(Ogre::Vector3(40, 0, 120)), 0.0f, 1e-4);
}

// Parameters that know one float constant "known".
Ogre::GpuProgramParametersSharedPtr ParametersWithOneConstant()
{
    Ogre::GpuNamedConstantsPtr named(new Ogre::GpuNamedConstants());
    Ogre::GpuConstantDefinition def;
    def.constType = Ogre::GCT_FLOAT1;
    def.physicalIndex = 0;
    def.logicalIndex = 0;
    def.elementSize = 1;
    def.arraySize = 1;
    named->map["known"] = def;
    named->floatBufferSize = 1;
    Ogre::GpuProgramParametersSharedPtr params(new Ogre::GpuProgramParameters());
    params->_setNamedConstants(named);
    return params;
}

TEST(ProgramConstants, AMissingNameOrProgramIsAWarningNotAnException)
{
    cl_CapturingLogger log;
    Ogre::GpuProgramParametersSharedPtr params = ParametersWithOneConstant();
    EXPECT_TRUE(SetProgramConstant(params, "known", 2.5f, "Glass"));
    EXPECT_FLOAT_EQ(*params->getFloatPointer(0), 2.5f);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING), 0);

    // Starts as true so that the check below also fails if the call throws before assigning.
    bool set = true;
    EXPECT_NO_THROW(set = SetProgramConstant(params, "unknown", 1.0f, "Glass"));
    EXPECT_FALSE(set);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Glass: the program has no constant 'unknown'"), 1);
    // No parameters at all is a different case from an unknown name, and has its own message.
    EXPECT_FALSE(SetProgramConstant(Ogre::GpuProgramParametersSharedPtr(), "known", 1.0f, "Glass"));
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Glass: no program takes the constant 'known'"), 1);
    // The failed calls must leave the value set earlier as it was.
    EXPECT_FLOAT_EQ(*params->getFloatPointer(0), 2.5f);
}

TEST(ProgramConstants, ConstantsSetEveryFrameAreReportedOnce)
{
    cl_CapturingLogger log;
    Ogre::GpuProgramParametersSharedPtr params = ParametersWithOneConstant();
    // The set remembers the names already reported and has to live across frames. The parameters
    // know neither constant, so without it five frames would give five warnings for each.
    std::set<std::string> warned;
    for (int frame = 0; frame < 5; ++frame) {
        SetProgramConstant(params, "uLightPosition", Ogre::Vector3(1, 2, 3), "Beam", &warned);
        SetProgramConstant(params, "uTexViewProj", Ogre::Matrix4::IDENTITY, "Beam", &warned);
    }
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "'uLightPosition'"), 1);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "'uTexViewProj'"), 1);
}

// The depth-map scheme on materials, without rendering: an empty technique where there is
// none, given back by RestoreMaterials; other materials are left as they are.
class LightDepthSchemeTest : public ::testing::Test {
protected:
    // Removes a material left under this name by an earlier call, so each test starts from a new
    // one with the single technique a created material has.
    static Ogre::MaterialPtr Make(const std::string& name)
    {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (materials.resourceExists(name, Ogre::RGN_DEFAULT))
            materials.remove(name, Ogre::RGN_DEFAULT);
        return materials.create(name, Ogre::RGN_DEFAULT);
    }
    // Its own root: the rendering tests of this program make theirs after it.
    cl_HeadlessOgre ogre;
    // Members are destroyed in reverse order: the listener, which points at the shaft, goes first,
    // then the shaft, and the root last.
    cl_LightShaft shaft{"beam"};
    LightDepthMapRttListener listener{nullptr, &shaft};
};

TEST_F(LightDepthSchemeTest, AMaterialWithoutTheSchemeGainsAnEmptyTechniqueUntilRestored)
{
    Ogre::MaterialPtr plain = Make("Test/Plain");
    listener.EnsureLSDScheme(plain.get());
    // Stops the test here on a mismatch, because the lines below reach for technique 1.
    ASSERT_EQ(plain->getNumTechniques(), 2);
    EXPECT_EQ(plain->getTechnique(1)->getSchemeName(), "LSD");
    // A technique without passes gives the material nothing to draw in this scheme, and keeps OGRE
    // from falling back to the ordinary technique.
    EXPECT_EQ(plain->getTechnique(1)->getNumPasses(), 0);
    // Once there, it is found and not added again.
    listener.EnsureLSDScheme(plain.get());
    EXPECT_EQ(plain->getNumTechniques(), 2);
    EXPECT_EQ(listener.AddedTechniqueCount(), 1u);
    listener.RestoreMaterials();
    ASSERT_EQ(plain->getNumTechniques(), 1);
    EXPECT_EQ(plain->getTechnique(0)->getSchemeName(), Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
    EXPECT_EQ(listener.AddedTechniqueCount(), 0u);
}

TEST_F(LightDepthSchemeTest, SchemeTechniquesOfTheDataAreKeptAndThoseWithoutProgramsDoNotThrow)
{
    cl_CapturingLogger log;
    Ogre::MaterialPtr twoPasses = Make("Test/TwoPasses");
    Ogre::Technique* t = twoPasses->createTechnique();
    t->setSchemeName("LSD");
    t->createPass();
    t->createPass();
    Ogre::MaterialPtr noProgram = Make("Test/NoProgram");
    Ogre::Technique* u = noProgram->createTechnique();
    u->setSchemeName("LSD");
    u->createPass();
    // Repeated as in real frames: the warning count of 3 below means once for each constant, where
    // reporting in every frame would give nine.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_NO_THROW(listener.EnsureLSDScheme(twoPasses.get()));
        EXPECT_NO_THROW(listener.EnsureLSDScheme(noProgram.get()));
    }
    EXPECT_EQ(twoPasses->getNumTechniques(), 2);
    EXPECT_EQ(noProgram->getNumTechniques(), 2);
    // Techniques that came with the material are not counted as added, which is why
    // RestoreMaterials leaves both in place.
    EXPECT_EQ(listener.AddedTechniqueCount(), 0u);
    // The one-pass technique without a fragment program is reported once per constant.
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Test/NoProgram"), 3);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Test/TwoPasses"), 0);
    listener.RestoreMaterials();
    EXPECT_EQ(twoPasses->getNumTechniques(), 2);
    EXPECT_EQ(noProgram->getNumTechniques(), 2);
}

TEST_F(LightDepthSchemeTest, AMaterialMadeAnewMeanwhileIsLeftAlone)
{
    Ogre::MaterialPtr first = Make("Test/Remade");
    listener.EnsureLSDScheme(first.get());
    first.reset();
    // Replaces the material under the same name while the listener still remembers having added a
    // technique to the first one.
    Ogre::MaterialPtr second = Make("Test/Remade");
    // This technique sits at index 1, just where the added one stood in the old material. Taking
    // it away by name and index alone would remove the wrong technique.
    second->createTechnique()->setSchemeName("Other");
    EXPECT_NO_THROW(listener.RestoreMaterials());
    EXPECT_EQ(second->getNumTechniques(), 2);
}

// Each kind of effect must say that it needs a render system and still be registered, so that
// switching it off and removing it work as usual.
TEST(SurfaceEffectsWithoutRenderSystem, ReportAndMakeNothing)
{
    cl_HeadlessOgre ogre;
    Ogre::SceneManager* scene = ogre.Root().createSceneManager();
    scene->getRootSceneNode()->createChildSceneNode("_game");
    cl_EffectManager manager;
    for (const char* type : {"reflection", "refraction", "lightshaft"}) {
        SCOPED_TRACE(type);
        // A new logger for each kind keeps the count of messages at one per pass.
        cl_CapturingLogger log;
        std::unique_ptr<TiXmlElement> effects = ParseElement(
            std::string("<effects><effect id='e' type='") + type +
            "'><parent>_game</parent><mesh>m.mesh</mesh><texture>t.png</texture></effect></effects>");
        EXPECT_NO_THROW(manager.LoadFromXml(effects.get(), scene, nullptr));
        EXPECT_EQ(log.Count("needs a render system"), 1);
        EXPECT_TRUE(scene->getCameras().empty());
        // The one child is the "_game" node made above; the effect has added no nodes of its own.
        EXPECT_EQ(scene->getRootSceneNode()->numChildren(), 1u);
        EXPECT_NO_THROW(manager.GetEffect("e")->SetActive(false));
        // Frees the name 'e' for the next kind, and leaves the manager without effects before the
        // scene is destroyed.
        EXPECT_NO_THROW(manager.RemoveByXml(effects.get(), scene));
    }
    ogre.Root().destroySceneManager(scene);
}

} // namespace
