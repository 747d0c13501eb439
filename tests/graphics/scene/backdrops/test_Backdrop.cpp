/*
 * Checks how cl_Backdrop places a picture plane from an export camera, converts between pixels and
 * plane points, and drives the scene camera through shift, zoom and roll. The fixture builds an
 * 800 by 600 backdrop in a headless scene, calling Init before SetBackgroundCam; view changes
 * reach the camera only once the backdrop is active. A second group feeds XML to
 * st_PatchElement::Read and checks the parsed fields, and a later test hands similar XML to
 * AddPatch and checks which patch class comes out. Expected values are mostly worked out by hand
 * from the camera constants, so changing a constant means reworking the tables.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "HeadlessScene.h"
#include "support/CapturingLogger.h"
#include "common/ScriptSystem.h"
#include "graphics/scene/PatchElement.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_LightPatch.h"
#include "graphics/scene/cl_MultitextureAnimatedPatch.h"
#include "graphics/scene/cl_TexturePane.h"

namespace {

// The document is local and owns its nodes, so the root is cloned and the caller owns the copy.
// Text without a root element gives a null pointer; a parse error only records a failure and the
// test goes on.
std::unique_ptr<TiXmlElement> Element(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_FALSE(doc.Error()) << xml;
    return std::unique_ptr<TiXmlElement>(doc.RootElement() ? doc.RootElement()->Clone()->ToElement() : nullptr);
}

void ExpectVec(const Ogre::Vector3& a, const Ogre::Vector3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The export camera stands at (0, 0, 100) and looks at the origin; its rotation turns the
// exporter's z-up camera into OGRE's view along -z. The picture faces the camera.
const Ogre::Vector3 kEye(0.0f, 0.0f, 100.0f);
// Ten units in front of the eye. The plane centre lies ten times as far along the same line: 100 +
// 10 * (90 - 100) = 0.
const Ogre::Vector3 kTarget(0.0f, 0.0f, 90.0f);
const Ogre::Quaternion kRotation(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X);
// Half a turn around y makes the plane's right axis point to -x while its up axis stays +y. The
// sign checks on axes and pans below depend on this.
const Ogre::Quaternion kTilt(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y);
const float kFov = Ogre::Degree(60.0f).valueRadians();

// TearDown drops the backdrop while the scene is still alive. The member order gives the same
// guarantee: the backdrop is declared last and so would be destroyed first, and the logger
// outlives both.
class BackdropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backdrop.reset(new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "main"));
        // A fatal failure here makes gtest skip the test body, so the tests can use the backdrop
        // without checking it again.
        ASSERT_TRUE(backdrop->Init(world.scene, world.gameRoot, "cam01", true));
        backdrop->SetBackgroundCam(world.camera, kEye, kTarget, kRotation, kTilt, kFov);
    }
    void TearDown() override { backdrop.reset(); }

    cl_CapturingLogger log;
    HeadlessScene world;
    std::unique_ptr<cl_Backdrop> backdrop;
};

} // namespace

TEST(BackdropMaths, PictureScaleForBothFieldOfViewConventions)
{
    const float half = std::tan(kFov / 2.0f);
    // With the flag false, the angle is first widened for a 4:3 picture: tan(30) = 0.577, divided
    // by 0.75 gives 0.770, a full angle of about 75.2 degrees. The expected scales are then about
    // 1.299 for true and 1.893 for false.
    const double wide = 2.0 * std::atan(half / 0.75);
    const struct {
        bool horizontal;
        float expected;
    } cases[] = {
        {true, 2.0f * half * 900.0f / 800.0f},
        {false, float(2.0 * std::tan(wide / 2.0) * 900.0 / 800.0 * ((1.0 / std::cos(kFov / 2.0) - 1.0) * 0.6 + 1.0))},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(cl_Backdrop::PictureScale(kFov, c.horizontal, 900.0f, 800.0f), c.expected, 1e-5f) << c.horizontal;
}

TEST(BackdropMaths, ProjectionTransformShiftsAndZooms)
{
    // The zoom divides x and y, so 0.5 doubles them, and the shifts are multiplied by z. Here x =
    // 2 - 1 = 1 and y = 4 + 2 = 6. Because the shift grows with depth, the perspective divide
    // turns it into a constant offset on screen.
    const Ogre::Matrix4 m = cl_Backdrop::ProjectionTransform(0.25f, -0.5f, 0.5f);
    const Ogre::Vector4 p = m * Ogre::Vector4(1.0f, 2.0f, -4.0f, 1.0f);
    EXPECT_FLOAT_EQ(p.x, 2.0f * 1.0f + 0.25f * -4.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f * 2.0f - 0.5f * -4.0f);
    EXPECT_FLOAT_EQ(p.z, -4.0f);
    // Compared exactly: without shift and with zoom 1 the transform must leave the camera's
    // projection untouched.
    EXPECT_EQ(cl_Backdrop::ProjectionTransform(0.0f, 0.0f, 1.0f), Ogre::Matrix4::IDENTITY);
}

TEST_F(BackdropTest, PicturePlaneIsPlacedFromTheExportCamera)
{
    // Centre ten times as far as the target: (0, 0, 0), 100 units away.
    ExpectVec(backdrop->GetPictureCentre(), Ogre::Vector3::ZERO);
    // World units per picture pixel: at 100 units a 60-degree view is 2 * 0.577 * 100 = 115.5
    // units wide, and spread over 800 pixels that gives about 0.144.
    const float scale = 2.0f * std::tan(kFov / 2.0f) * 100.0f / 800.0f;
    EXPECT_NEAR(backdrop->GetPictureScale(), scale, 1e-6f);
    Ogre::SceneNode* plane = backdrop->GetPicturePlaneNode();
    ExpectVec(plane->getScale(), Ogre::Vector3(scale, scale, scale), 1e-6f);
    // The right axis is the plane's own after the half turn, so it points to the left as the
    // camera sees it.
    ExpectVec(backdrop->GetRightAxis(), Ogre::Vector3(-1.0f, 0.0f, 0.0f));
    ExpectVec(backdrop->GetUpAxis(), Ogre::Vector3::UNIT_Y);
    EXPECT_EQ(world.camera->getNearClipDistance(), 5.0f);
    EXPECT_EQ(world.camera->getFarClipDistance(), 100000.0f);
    EXPECT_NEAR(world.camera->getAspectRatio(), 4.0f / 3.0f, 1e-6f);  // no viewport: kept
}

TEST_F(BackdropTest, PixelsAndPlanePointsRoundTrip)
{
    // Pixels count from the top left with y running down, while world y runs up, so a pixel maps
    // to ((x - 400) * s, (300 - y) * s, 0). Pixel (100, 450) becomes (-300 s, -150 s), about
    // (-43.3, -21.7).
    const float s = backdrop->GetPictureScale();
    const struct {
        Ogre::Vector2 pixel;
        Ogre::Vector3 world;
    } cases[] = {
        {{400.0f, 300.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f}, {-400.0f * s, 300.0f * s, 0.0f}},  // top left as the camera sees it
        {{800.0f, 600.0f}, {400.0f * s, -300.0f * s, 0.0f}},
        {{100.0f, 450.0f}, {-300.0f * s, -150.0f * s, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixel);
        ExpectVec(backdrop->GetPositionOnBackdrop(c.pixel), c.world);
        const Ogre::Vector2 back = backdrop->GetPixelCoords(c.world);
        // This tolerance is in pixels, not world units; 0.01 pixel is about 0.0014 units on the
        // plane.
        EXPECT_NEAR(back.x, c.pixel.x, 1e-2f);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-2f);
        // A point off the plane goes back onto it along the normal.
        ExpectVec(backdrop->GetPositionOnBackdrop(c.world + Ogre::Vector3(0.0f, 0.0f, 7.0f)), c.world);
        // The ray from the eye through the plane point meets the plane there.
        ExpectVec(backdrop->GetBackdropIntersection(Ogre::Ray(kEye, (c.world - kEye).normalisedCopy())), c.world);
    }
}

TEST_F(BackdropTest, ProjectionFollowsLookAtZoomAndRoll)
{
    EXPECT_FALSE(world.camera->isCustomProjectionMatrixEnabled());  // inactive: no view yet
    backdrop->Activate();
    ASSERT_TRUE(world.camera->isCustomProjectionMatrixEnabled());
    ExpectVec(world.camera->getDerivedPosition(), kEye);
    EXPECT_TRUE(world.camera->getDerivedOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Degree(0.01f)));
    // The custom matrix is switched off for a moment so that the camera returns its plain
    // projection as the base for the comparisons. The Update that follows installs the backdrop's
    // matrix again.
    world.camera->setCustomProjectionMatrix(false);
    const Ogre::Matrix4 standard = world.camera->getProjectionMatrix();
    backdrop->Update();
    // Looking at the centre with zoom 1: the standard projection.
    EXPECT_EQ(backdrop->GetShiftX(), 0.0f);
    EXPECT_EQ(backdrop->GetShiftY(), 0.0f);
    EXPECT_EQ(world.camera->getProjectionMatrix(), standard);

    // A shift is the offset on the plane divided by the eye's distance of 100, so 10 units to the
    // side give 0.1 and 20 units down give -0.2. The zoom does not change the shift.
    const struct {
        Ogre::Vector3 lookAt;
        float zoom;
        float shiftX, shiftY;
    } cases[] = {
        {{10.0f, 0.0f, 0.0f}, 1.0f, 0.1f, 0.0f},     // right axis points to -x
        {{0.0f, -20.0f, 0.0f}, 1.0f, 0.0f, -0.2f},
        {{0.0f, 0.0f, 0.0f}, 0.5f, 0.0f, 0.0f},
        {{5.0f, 5.0f, 50.0f}, 0.8f, 0.1f, 0.1f},     // half way: the ray meets the plane at (10, 10)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookAt);
        backdrop->LookAt(c.lookAt);
        backdrop->SetZoom(c.zoom);
        EXPECT_NEAR(backdrop->GetShiftX(), c.shiftX, 1e-5f);
        EXPECT_NEAR(backdrop->GetShiftY(), c.shiftY, 1e-5f);
        // The transform stands on the right, so it acts on view-space points before the projection
        // does. Swapping the factors would shift and scale clip coordinates instead.
        const Ogre::Matrix4 expected = standard * cl_Backdrop::ProjectionTransform(c.shiftX, c.shiftY, c.zoom);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(world.camera->getProjectionMatrix()[r][k], expected[r][k], 1e-5f);
    }
    // Zoom 0.5 doubles projected x and y.
    backdrop->LookAt(Ogre::Vector3::ZERO);
    backdrop->SetZoom(0.5f);
    const Ogre::Vector3 point(3.0f, 2.0f, -50.0f);
    // Multiplying a Matrix4 by a Vector3 in OGRE also divides by w, so both results are already
    // screen positions and can be compared directly.
    const Ogre::Vector3 zoomed = world.camera->getProjectionMatrix() * point;
    const Ogre::Vector3 plain = standard * point;
    EXPECT_NEAR(zoomed.x, 2.0f * plain.x, 1e-5f);
    EXPECT_NEAR(zoomed.y, 2.0f * plain.y, 1e-5f);

    // The roll waits for the next Update.
    backdrop->SetRotation(Ogre::Degree(30.0f));
    EXPECT_TRUE(world.camera->getDerivedOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Degree(0.01f)));
    // SetZoom refreshes the view, and that refresh carries the pending roll to the camera.
    backdrop->SetZoom(1.0f);
    EXPECT_TRUE(world.camera->getDerivedOrientation().equals(Ogre::Quaternion(Ogre::Degree(30.0f), Ogre::Vector3::UNIT_Z),
                                                      Ogre::Degree(0.01f)));
}

TEST_F(BackdropTest, PanTurnsTheLookDirection)
{
    backdrop->Activate();
    // Pan rotates the vector from the eye to the look-at point, so its length stays 100. Ten
    // degrees around +y turn (0, 0, -100) into about (-17.4, 0, -98.5), and atan2(17.4, 98.5)
    // gives the ten degrees back.
    backdrop->Pan(Ogre::Degree(10.0f), Ogre::Degree(0.0f));  // around the up axis
    const Ogre::Vector3 v = backdrop->GetLookAt() - kEye;
    EXPECT_NEAR(v.length(), 100.0f, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::atan2(-v.x, -v.z), Ogre::Degree(10.0f).valueRadians(), 1e-4f);
    // The overload with an explicit axis undoes the first pan, so the next one starts from the
    // centre again.
    backdrop->Pan(Ogre::Vector3::UNIT_Y, Ogre::Degree(-10.0f));
    ExpectVec(backdrop->GetLookAt(), Ogre::Vector3::ZERO, 1e-3f);
    backdrop->Pan(Ogre::Degree(0.0f), Ogre::Degree(5.0f));  // around the right axis
    // The right axis is -x, so a positive angle tips the view down. The shift is measured where
    // the ray meets the plane, hence the tangent: -tan(5 degrees) is about -0.087.
    EXPECT_NEAR(backdrop->GetShiftY(), -std::tan(Ogre::Degree(5.0f).valueRadians()), 1e-4f);
}

TEST_F(BackdropTest, ActivationAttachesThePatchesAndRunsScriptsOnce)
{
    // The backdrop is not handed this object, yet its scripts set the globals that are read from
    // it, so it has to exist before Activate.
    cl_LuaScriptSystem lua;
    backdrop->SetScript("OnActivate", "activated = (activated or 0) + 1");
    backdrop->SetScript("OnDeactivate", "deactivated = (deactivated or 0) + 1");
    backdrop->SetScript("OnUpdate", "updated = (updated or 0) + 1");
    backdrop->SetScript("OnUpdate", "updated = (updated or 0) + 10");  // replaces
    // A global that has not been set is nil and reads as 0, so a script that did not run shows up
    // as a plain count.
    auto global = [&lua](const char* name) {
        cl_Argument value;
        lua.GetGlobal(name, value);
        return value.GetType() == cl_Argument::TYPE_NIL ? 0 : value.GetInt();
    };
    EXPECT_EQ(backdrop->GetPatchRootNode()->getParent(), nullptr);
    backdrop->Activate();
    backdrop->Activate();
    EXPECT_EQ(global("activated"), 1);
    // Exactly 10 proves three things at once: the replaced script did not run (that would give 1
    // or 11), Activate updates the view once, and the second Activate does nothing (a repeat would
    // give 20).
    EXPECT_EQ(global("updated"), 10);
    EXPECT_EQ(backdrop->GetPatchRootNode()->getParent(), world.gameRoot);
    // Only the first call detaches the patch root and runs the script; the second finds the
    // backdrop inactive.
    backdrop->Deactivate();
    backdrop->Deactivate();
    EXPECT_EQ(global("deactivated"), 1);
    EXPECT_EQ(backdrop->GetPatchRootNode()->getParent(), nullptr);
    backdrop->SetZoom(0.5f);  // inactive: no view, no script
    EXPECT_EQ(global("updated"), 10);
}

TEST_F(BackdropTest, InitAndDeInit)
{
    cl_Backdrop other(Ogre::Vector2(640.0f, 480.0f), "other");
    EXPECT_FALSE(other.DeInit());
    EXPECT_FALSE(other.Init(nullptr, world.gameRoot, "cam", true));
    EXPECT_FALSE(other.IsInitialised());
    // The count is taken first because the fixture's own backdrop already hangs under gameRoot.
    // Only the difference belongs to this one.
    const unsigned children = world.gameRoot->numChildren();
    ASSERT_TRUE(other.Init(world.scene, world.gameRoot, "cam", false));
    EXPECT_EQ(world.gameRoot->numChildren(), children + 1);  // the plane; patches hang off while inactive
    EXPECT_TRUE(other.DeInit());
    EXPECT_EQ(world.gameRoot->numChildren(), children);
}

TEST(PatchElementReader, ElementsAsATable)
{
    // Columns after "made" matter only when it is true. The rows fix several rules: width and
    // height are both required, "door" gains .dds while a name with an extension stays, and an
    // animated patch without a framelayout is a plain patch. "yes" does not count as true, so it
    // switches off the depth check a scene patch has by default. Queue 300 is out of range and
    // falls back to the element's default.
    const struct {
        const char* xml;
        bool made;
        st_PatchElement::en_Kind kind;
        int queue, priority;
        bool depthCheck, alphaBlending;
        const char* texture;
    } cases[] = {
        {R"(<patch width="10" height="20" src="door"/>)", true, st_PatchElement::KIND_PATCH, 0, 0, false, false, "door.dds"},
        {R"(<patch width="10" src="door"/>)", false, st_PatchElement::KIND_PATCH, 0, 0, false, false, ""},
        {R"(<patch height="10"/>)", false, st_PatchElement::KIND_PATCH, 0, 0, false, false, ""},
        {R"(<animatedpatch width="10" height="20" src="a.png"><framelayout/></animatedpatch>)", true,
         st_PatchElement::KIND_ANIMATED, 0, 1, false, false, "a.png"},
        {R"(<animatedpatch width="10" height="20" src="a.png"/>)", true, st_PatchElement::KIND_PATCH, 0, 0, false,
         false, "a.png"},
        {R"(<animatedpatch width="1" height="2"><framelayout multitexture="true"/></animatedpatch>)", true,
         st_PatchElement::KIND_MULTITEXTURE, 0, 1, false, false, ""},
        {R"(<foregroundpatch width="1" height="2"/>)", true, st_PatchElement::KIND_PATCH, 90, 0, false, true, ""},
        {R"(<scenepatch width="1" height="2"/>)", true, st_PatchElement::KIND_PATCH, 70, 0, true, true, ""},
        {R"(<lightpatch width="1" height="2" alpha="0.5"/>)", true, st_PatchElement::KIND_LIGHT, 75, 1, true, false, ""},
        {R"(<scenepatch width="1" height="2" renderqueue="shadow" depthcheck="yes" alpha="false" depthBias="4"/>)",
         true, st_PatchElement::KIND_PATCH, 80, 4, false, false, ""},
        {R"(<patch width="1" height="2" renderqueue="300"/>)", true, st_PatchElement::KIND_PATCH, 0, 0, false, false, ""},
        {R"(<foregroundpatch width="1" height="2" renderqueue="scene+2"/>)", true, st_PatchElement::KIND_PATCH, 72, 0,
         false, true, ""},
        {R"(<unknownpatch width="1" height="2"/>)", false, st_PatchElement::KIND_PATCH, 0, 0, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto element = Element(c.xml);
        // A new element for each row, so no field can pass on a value left by the row before.
        st_PatchElement e;
        ASSERT_EQ(st_PatchElement::Read(element.get(), e), c.made);
        if (!c.made)
            continue;
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.renderQueue, c.queue);
        EXPECT_EQ(e.priority, c.priority);
        EXPECT_EQ(e.depthCheck, c.depthCheck);
        EXPECT_EQ(e.alphaBlending, c.alphaBlending);
        EXPECT_EQ(e.texture, c.texture);
    }
}

TEST(PatchElementReader, RenderQueueNames)
{
    // The second argument, 7, is the fallback, and it differs from the other expected results, so
    // a fallback cannot be mistaken for a parsed value. Names match by their beginning, which is
    // why "foregroundish" gives 90. Offsets are added and then limited: "shadow-5" is 75, while
    // "background-3" would be -3 and becomes 0.
    const struct {
        const char* text;
        int queue;
    } cases[] = {{"0", 0},        {"255", 255},         {"256", 7},        {"-1", 7},       {"foreground", 90},
                 {"scene", 70},   {"light", 75},        {"shadow", 80},    {"background", 0}, {"scene+2", 72},
                 {"shadow-5", 75}, {"foregroundish", 90}, {"background-3", 0}, {"sky", 7},   {"", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(st_PatchElement::ParseRenderQueue(c.text, 7), c.queue) << c.text;
}

TEST(PatchElementReader, AttributesAndChildren)
{
    auto element = Element(R"(<animatedpatch width="40" height="30" src="sheet.png" y="12" offsetX="3" texWidth="80"
        depthwrite="true" alpha="true" manualalpha="half" camDist="250" visible="no" reflection="true"
        duration="2.5" enabled="true" loop="bounce" timePosition="0.75">
        <framelayout framesPerLine="4" count="10"/><alpha src="glow"/></animatedpatch>)");
    st_PatchElement e;
    ASSERT_TRUE(st_PatchElement::Read(element.get(), e));
    // Half-given pairs are filled up: a missing x or offsetY is 0, and a missing texHeight takes
    // the patch height of 30.
    EXPECT_EQ(e.position, Ogre::Vector2(0.0f, 12.0f));
    EXPECT_EQ(e.uvOffset, Ogre::Vector2(3.0f, 0.0f));
    EXPECT_EQ(e.texSize, Ogre::Vector2(80.0f, 30.0f));
    EXPECT_TRUE(e.depthWrite);
    EXPECT_TRUE(e.alphaBlending);
    // "half" is no number: the attribute still counts as given, but its value reads as 0.
    EXPECT_TRUE(e.hasManualAlpha);
    EXPECT_EQ(e.manualAlpha, 0.0f);
    EXPECT_TRUE(e.hasCamDist);
    EXPECT_EQ(e.camDist, 250.0f);
    EXPECT_FALSE(e.visible);
    EXPECT_EQ(e.fxFlags, 3u);
    EXPECT_EQ(e.duration, 2.5f);
    EXPECT_EQ(e.framesPerLine, 4);
    EXPECT_EQ(e.frameCount, 10);
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.loop, 2);
    EXPECT_EQ(e.timePosition, 0.75f);
    EXPECT_EQ(e.alphaSource, "glow");

    auto multi = Element(R"(<animatedpatch width="4" height="4" src="fire.png" loop="sometimes" enabled="yes">
        <framelayout multitexture="true" framesPerTexture="4" count="10"/></animatedpatch>)");
    // The same element is read into again on purpose: the duration of 1 below shows that the 2.5
    // from the previous read does not survive.
    ASSERT_TRUE(st_PatchElement::Read(multi.get(), e));
    // Ten frames at four per texture need a third, partly filled texture: 4 + 4 + 2.
    EXPECT_EQ(e.textureCount, 3);
    EXPECT_EQ(e.framesPerTexture, 4);
    // An unknown loop word gives -1, and "yes" does not enable the animation.
    EXPECT_EQ(e.loop, -1);
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.duration, 1.0f);

    auto light = Element(R"(<lightpatch width="4" height="4" alpha="0.25" mode="darken" refraction="true">
        <color r="1" g="0.5" b="0.25"/></lightpatch>)");
    ASSERT_TRUE(st_PatchElement::Read(light.get(), e));
    EXPECT_EQ(e.lightAlpha, 0.25f);
    EXPECT_EQ(e.lightMode, 1);
    EXPECT_FALSE(e.alphaBlending);  // "alpha" is the light's strength here
    EXPECT_EQ(e.lightColour, Ogre::ColourValue(1.0f, 0.5f, 0.25f, 1.0f));
    // Refraction gives 5 here and reflection gave 3 above, so the two share the lowest bit and
    // each adds one of its own.
    EXPECT_EQ(e.fxFlags, 5u);

    // The logger starts only here, so its error counts cover just the two reads below.
    cl_CapturingLogger log;
    auto zero = Element(R"(<animatedpatch width="4" height="4"><framelayout multitexture="true" framesPerTexture="0" count="5"/></animatedpatch>)");
    ASSERT_TRUE(st_PatchElement::Read(zero.get(), e));
    // Zero frames per texture would mean a division by zero. It is raised to 1 with one error, so
    // five frames need five textures.
    EXPECT_EQ(e.framesPerTexture, 1);
    EXPECT_EQ(e.textureCount, 5);
    EXPECT_EQ(log.CountType(LOGTYPE_ERROR), 1);

    // Both numbers sit at the top of their integer types, where rounding up or adding 70 could
    // overflow. The texture count is held at 256 with a second error, and the queue at 255.
    auto huge = Element(R"(<animatedpatch width="4" height="4" renderqueue="scene+9223372036854775807">
        <framelayout multitexture="true" framesPerTexture="2" count="2147483647"/></animatedpatch>)");
    ASSERT_TRUE(st_PatchElement::Read(huge.get(), e));
    EXPECT_EQ(e.textureCount, 256);
    EXPECT_EQ(e.renderQueue, 255);
    EXPECT_EQ(log.CountType(LOGTYPE_ERROR), 2);
}

TEST_F(BackdropTest, PatchElementsBecomePatches)
{
    HeadlessScene::MakeTexture("door.dds", 64, 64);
    HeadlessScene::MakeTexture("sheet.png", 256, 128);
    // The number goes before the extension: src "fire.png" with four frames at two per texture
    // loads fire0.png and fire1.png.
    HeadlessScene::MakeTexture("fire0.png", 64, 64);
    HeadlessScene::MakeTexture("fire1.png", 64, 64);
    HeadlessScene::MakeTexture("glow.png", 32, 32);
    const struct {
        const char* xml;
        const char* type;  // "" = no patch
        int queue;
    } cases[] = {
        {R"(<patch width="32" height="16" src="door" y="40"/>)", "patch", 0},
        {R"(<patch height="16" src="door"/>)", "", 0},
        {R"(<animatedpatch width="64" height="64" src="sheet.png"/>)", "patch", 0},
        {R"(<animatedpatch width="64" height="64" src="sheet.png" enabled="true"><framelayout framesPerLine="4" count="8"/></animatedpatch>)",
         "animated", 0},
        {R"(<animatedpatch width="64" height="64" src="fire.png"><framelayout multitexture="true" framesPerTexture="2" count="4"/></animatedpatch>)",
         "multitexture", 0},
        {R"(<lightpatch width="32" height="32" src="glow.png" renderqueue="shadow"/>)", "light", 80},
        {R"(<scenepatch width="32" height="32" src="glow.png"/>)", "patch", 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto element = Element(c.xml);
        cl_Patch* patch = backdrop->AddPatch(element.get());
        if (!*c.type) {
            EXPECT_EQ(patch, nullptr);
            continue;
        }
        ASSERT_NE(patch, nullptr);
        // The multitexture cast is tried first, so a patch that also passed the animated cast
        // would still get its narrower name.
        const std::string type = dynamic_cast<cl_MultitextureAnimatedPatch*>(patch) ? "multitexture"
                                 : dynamic_cast<cl_AnimatedPatch*>(patch)           ? "animated"
                                 : dynamic_cast<cl_LightPatch*>(patch)              ? "light"
                                                                                    : "patch";
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(patch->GetPane()->GetRenderGroup(), c.queue);
        EXPECT_EQ(patch->GetPane()->getVisibilityFlags(), 1u);
        // New patches go to the end of the list, so the one just added has the highest index.
        EXPECT_EQ(backdrop->GetPatch(backdrop->GetPatchCount() - 1), patch);
    }
    EXPECT_EQ(backdrop->GetPatch(0)->GetPosition(), Ogre::Vector2(0.0f, 40.0f));
    // The rejected second row takes no index, so the multitexture patch from the fifth row is
    // number 3.
    auto* fire = dynamic_cast<cl_MultitextureAnimatedPatch*>(backdrop->GetPatch(3));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetTextureCount(), 2u);
    EXPECT_EQ(fire->GetFramesPerTexture(), 2);

    // Built for this backdrop but not added through AddPatch, so RemovePatch must refuse it and
    // leave the list as it was.
    cl_Patch stranger(backdrop.get(), 4.0f, 4.0f);
    const size_t count = backdrop->GetPatchCount();
    EXPECT_FALSE(backdrop->RemovePatch(&stranger));
    EXPECT_EQ(backdrop->GetPatchCount(), count);
    EXPECT_TRUE(backdrop->RemovePatch(backdrop->GetPatch(0)));
    EXPECT_EQ(backdrop->GetPatchCount(), count - 1);
}

TEST_F(BackdropTest, APictureWithoutWidthOrAFieldOfViewKeepsThePlaneSize)
{
    struct Case {
        float width;
        float fov;
    };
    // The scale is 2 * tan(fov / 2) * distance / width: width 0 would divide by zero, and angle 0
    // would shrink the plane to nothing. In these cases the scale stays 1, and one error is logged
    // even when both values are 0.
    for (const Case c : {Case{0.0f, kFov}, Case{800.0f, 0.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.fov));
        cl_Backdrop bad(Ogre::Vector2(c.width, 600.0f), "bad");
        ASSERT_TRUE(bad.Init(world.scene, world.gameRoot, "cam01", true));
        // The logger keeps its lines over the whole loop, so each pass compares with the count at
        // its own start.
        const int errors = log.Errors();
        bad.SetBackgroundCam(world.camera, kEye, kTarget, kRotation, kTilt, c.fov);
        EXPECT_EQ(bad.GetPictureScale(), 1.0f);
        EXPECT_EQ(bad.GetPicturePlaneNode()->getScale(), Ogre::Vector3::UNIT_SCALE);
        EXPECT_EQ(log.Errors(), errors + 1);
    }
}
