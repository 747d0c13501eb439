/*
 * Checks cl_Patch and its animated, multitexture and light variants, first as pure arithmetic and
 * then on a backdrop in a headless OGRE scene. The PatchArithmetic tests call static functions
 * with tables of input and expected output, so they need no scene. The PatchTest tests build a
 * backdrop over a fixed camera, create patches either through the backdrop or directly, and read
 * the results back from the OGRE nodes, passes and texture units. A patch gets its texture before
 * its material is read, because a bare patch has none. Several tests compare material counts
 * before and after, which ties the lifetime of materials to that of their patches.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include "HeadlessScene.h"
#include "support/CapturingLogger.h"
#include "common/ValueSourceManager.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_LightPatch.h"
#include "graphics/scene/cl_MultitextureAnimatedPatch.h"
#include "graphics/scene/cl_TexturePane.h"

namespace {

typedef cl_AnimatedPatch::st_Playback Playback;

// Leaves `enabled` at the value st_Playback starts with. The table rows that expect a running
// clock depend on that being true.
Playback Play(float time, float duration, float speed, int loop, float loopDelay = 0.0f, float remainingDelay = 0.0f)
{
    Playback p;
    p.time = time;
    p.duration = duration;
    p.speed = speed;
    p.loop = loop;
    p.loopDelay = loopDelay;
    p.remainingDelay = remainingDelay;
    return p;
}

Ogre::Pass* FirstPass(const Ogre::MaterialPtr& material) { return material->getTechnique(0)->getPass(0); }

// Gives each test a fresh scene and backdrop. Members are destroyed in reverse order, so the
// logger declared first outlives the scene and the backdrop that may still log.
class PatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backdrop.reset(new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "main"));
        ASSERT_TRUE(backdrop->Init(world.scene, world.gameRoot, "cam01", true));
        backdrop->SetBackgroundCam(world.camera, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                   Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                   Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                   Ogre::Degree(60.0f).valueRadians());
        // The sizes make the fractions exact: 256 x 128 holds 4 x 2 cells of 64 pixels, and 16
        // pixels of the 64 wide door are 0.25.
        HeadlessScene::MakeTexture("sheet.png", 256, 128);
        HeadlessScene::MakeTexture("door.png", 64, 32);
    }
    void TearDown() override { backdrop.reset(); }

    cl_CapturingLogger log;
    HeadlessScene world;
    std::unique_ptr<cl_Backdrop> backdrop;
};

} // namespace

// The frame is time / duration * count rounded down and held within 0 and count - 1: 1.5 / 2 * 10
// = 7.5 gives 7, and 0.24 * 4 = 0.96 still gives 0. A time at or past the end keeps the last
// frame. A negative time, a count of 0 or a duration that is not above 0 gives frame 0.
TEST(PatchArithmetic, FrameFromTime)
{
    const struct {
        float time, duration;
        int count, frame;
    } cases[] = {
        {0.0f, 1.0f, 4, 0},   {0.24f, 1.0f, 4, 0}, {0.25f, 1.0f, 4, 1}, {0.99f, 1.0f, 4, 3},
        {1.0f, 1.0f, 4, 3},   {5.0f, 1.0f, 4, 3},  {-0.5f, 1.0f, 4, 0}, {0.5f, 0.0f, 4, 0},
        {0.5f, 1.0f, 0, 0},   {0.5f, -1.0f, 4, 0}, {1.5f, 2.0f, 10, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cl_AnimatedPatch::FrameAt(c.time, c.duration, c.count), c.frame) << c.time << " " << c.duration;
}

// Runs one clock step per row. Loop value 0 stops at the end it reaches and disables the clock, 1
// starts over, and 2 turns round by flipping the sign of the speed.
TEST(PatchArithmetic, LoopBounceAndNone)
{
    // Time moves by dt * speed. Wrapping far: 0.9 + 2.3 = 3.2 leaves 0.2 after three whole runs.
    // Bouncing: 0.9 + 0.3 = 1.2 is reflected to 0.8 with speed -1. With a loop delay the clock
    // first waits at the end: 0.9 + 0.2 passes 1.0, so time is held at 1.0 with the full delay
    // left. Later 0.3 * 2 = 0.6 uses up the remaining 0.5, and the extra 0.1 becomes the new time.
    // The last row packs about a thousand million runs into one step, and an even number of
    // reversals leaves the speed positive.
    const struct {
        const char* what;
        Playback before;
        float dt;
        float time, speed, remainingDelay;
        bool enabled;
    } cases[] = {
        {"loop advances", Play(0.2f, 1.0f, 1.0f, 1), 0.3f, 0.5f, 1.0f, 0.0f, true},
        {"loop wraps", Play(0.9f, 1.0f, 1.0f, 1), 0.3f, 0.2f, 1.0f, 0.0f, true},
        {"loop wraps far", Play(0.9f, 1.0f, 1.0f, 1), 2.3f, 0.2f, 1.0f, 0.0f, true},
        {"loop holds for its delay", Play(0.9f, 1.0f, 2.0f, 1, 1.0f), 0.1f, 1.0f, 2.0f, 1.0f, true},
        {"delay counts in animation time", Play(1.0f, 1.0f, 2.0f, 1, 1.0f, 1.0f), 0.25f, 1.0f, 2.0f, 0.5f, true},
        {"restarts at the overshoot", Play(1.0f, 1.0f, 2.0f, 1, 1.0f, 0.5f), 0.3f, 0.1f, 2.0f, 0.0f, true},
        {"bounce at the end", Play(0.9f, 1.0f, 1.0f, 2), 0.3f, 0.8f, -1.0f, 0.0f, true},
        {"bounce at the start", Play(0.1f, 1.0f, -1.0f, 2), 0.3f, 0.2f, 1.0f, 0.0f, true},
        {"none stops at the end", Play(0.9f, 1.0f, 1.0f, 0), 0.3f, 1.0f, 1.0f, 0.0f, false},
        {"none backwards stops at 0", Play(0.1f, 1.0f, -1.0f, 0), 0.3f, 0.0f, -1.0f, 0.0f, false},
        {"no duration: no time", Play(0.1f, 0.0f, 1.0f, 1), 0.3f, 0.1f, 1.0f, 0.0f, true},
        {"bounce over many runs at once", Play(0.0f, 1e-6f, 1.0f, 2), 1000.25f, 0.5e-6f, 1.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Playback p = c.before;
        cl_AnimatedPatch::Advance(p, c.dt);
        // The tolerance is a flat 1e-5 up to a duration of 1 and grows with the duration beyond
        // that.
        EXPECT_NEAR(p.time, c.time, 1e-5f * std::max(1.0f, c.before.duration));
        EXPECT_EQ(p.speed, c.speed);
        EXPECT_NEAR(p.remainingDelay, c.remainingDelay, 1e-5f);
        EXPECT_EQ(p.enabled, c.enabled);
    }
    // Bouncing keeps reversing; the sign of the speed tells the direction.
    Playback p = Play(0.0f, 1.0f, 1.0f, 2);
    int reversals = 0;
    float lastSpeed = p.speed;
    for (int i = 0; i < 100; ++i) {
        cl_AnimatedPatch::Advance(p, 0.07f);
        EXPECT_GE(p.time, 0.0f);
        EXPECT_LE(p.time, 1.0f);
        // A step of 0.07 is much shorter than a run of 1, so at most one reversal fits in a step
        // and comparing with the previous speed misses none.
        reversals += p.speed != lastSpeed;
        lastSpeed = p.speed;
    }
    // 100 steps of 0.07 cover a distance of 7, which turns at 1, 2 and so on up to 6. The seventh
    // turn falls right on the last step, where rounding decides, so it is not required.
    EXPECT_GE(reversals, 6);
    // A disabled clock stands still.
    Playback off = Play(0.5f, 1.0f, 1.0f, 1);
    off.enabled = false;
    cl_AnimatedPatch::Advance(off, 0.3f);
    EXPECT_EQ(off.time, 0.5f);
}

TEST(PatchArithmetic, FrameOriginsAndMultitextureFrames)
{
    // The cell size is given as a fraction of the texture: 64 of 256 pixels across and 64 of 128
    // down.
    const Ogre::Vector2 frame(0.25f, 0.5f), scale(1.0f, 1.0f), dims(256.0f, 128.0f);
    // Column is frame % perLine and row is frame / perLine, plus the 2-pixel border. Frame 5 with
    // 4 per line is column 1, row 1, hence 0.25 and 0.5 before the border. A line length of 0
    // counts as one frame per line, so frame 2 lands in row 2 at v = 2 * 0.5 = 1.0 instead of
    // dividing by zero.
    const struct {
        int frame, perLine;
        float u, v;
    } cases[] = {{0, 4, 2.0f / 256, 2.0f / 128}, {3, 4, 0.75f + 2.0f / 256, 2.0f / 128},
                 {5, 4, 0.25f + 2.0f / 256, 0.5f + 2.0f / 128}, {2, 0, 2.0f / 256, 1.0f + 2.0f / 128}};
    for (const auto& c : cases) {
        const Ogre::Vector2 o = cl_AnimatedPatch::FrameOrigin(c.frame, c.perLine, frame, scale, dims);
        EXPECT_NEAR(o.x, c.u, 1e-6f) << c.frame;
        EXPECT_NEAR(o.y, c.v, 1e-6f) << c.frame;
    }
    // The texture is frame / perTexture, wrapped round the number of textures: 9 / 4 = 2, while 12
    // / 4 = 3 wraps to 0. A negative frame or 0 frames per texture gives texture 0.
    const struct {
        int frame, perTexture, textures, texture;
    } textures[] = {{-1, 4, 3, 0}, {0, 4, 3, 0}, {3, 4, 3, 0}, {4, 4, 3, 1}, {9, 4, 3, 2}, {12, 4, 3, 0}, {5, 0, 3, 0}};
    for (const auto& t : textures)
        EXPECT_EQ(cl_MultitextureAnimatedPatch::TextureOfFrame(t.frame, t.perTexture, t.textures), t.texture) << t.frame;
    // The number goes in front of the first dot, not the last, so "fire.tar.png" becomes
    // "fire0.tar.png". A name without a dot gets it at the end.
    EXPECT_EQ(cl_MultitextureAnimatedPatch::TextureName("fire.png", 2), "fire2.png");
    EXPECT_EQ(cl_MultitextureAnimatedPatch::TextureName("fire.tar.png", 0), "fire0.tar.png");
    EXPECT_EQ(cl_MultitextureAnimatedPatch::TextureName("fire", 1), "fire1");
}

// The factor is the patch's distance from the eye relative to that of the plane. Behind the plane
// it is (100 + 50) / 100 = 1.5, and measured from the camera 25 / 100 = 0.25. A plane distance of
// 0 gives 1 rather than a division by zero.
TEST(PatchArithmetic, DepthFactors)
{
    const struct {
        float distance, depth;
        cl_Patch::en_SceneDepthReference reference;
        float factor;
    } cases[] = {{100.0f, 0.0f, cl_Patch::DEPTH_BEHIND_PLANE, 1.0f}, {100.0f, 50.0f, cl_Patch::DEPTH_BEHIND_PLANE, 1.5f},
                 {100.0f, 25.0f, cl_Patch::DEPTH_FROM_CAMERA, 0.25f}, {0.0f, 25.0f, cl_Patch::DEPTH_FROM_CAMERA, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(cl_Patch::DepthFactor(c.distance, c.depth, c.reference), c.factor) << c.depth;
}

TEST_F(PatchTest, PlacementOnThePlaneAndAtADepth)
{
    // A depth of -1 leaves the patch on the picture plane, as the position check below shows.
    cl_Patch* patch = backdrop->AddPatch("door.png", Ogre::Vector2(100.0f, 50.0f), Ogre::Vector2::ZERO,
                                         Ogre::Vector2(64.0f, 32.0f), -1.0f, 0, 0);
    ASSERT_NE(patch, nullptr);
    const Ogre::Vector3 onPlane = backdrop->GetPositionOnBackdrop(Ogre::Vector2(100.0f, 50.0f));
    const float s = backdrop->GetPictureScale();
    EXPECT_TRUE(patch->GetSceneNode()->getPosition().positionEquals(onPlane, 1e-3f));
    EXPECT_TRUE(patch->GetSceneNode()->getScale().positionEquals(Ogre::Vector3(s, s, s), 1e-6f));
    EXPECT_TRUE(patch->GetSceneNode()->getOrientation().equals(backdrop->GetPicturePlaneNode()->getOrientation(),
                                                               Ogre::Degree(0.01f)));

    // Depth 100 from the camera: 100 units away on the line through the pixel, scaled to cover it.
    const Ogre::Vector3 eye = backdrop->GetCameraPosition();
    // The node is moved and scaled within this call; no Update is needed before reading it.
    patch->SetSceneDepth(100.0f, cl_Patch::DEPTH_FROM_CAMERA);
    const Ogre::Vector3 at = patch->GetSceneNode()->getPosition();
    EXPECT_NEAR((at - eye).length(), 100.0f, 1e-3f);
    EXPECT_NEAR((at - eye).normalisedCopy().dotProduct((onPlane - eye).normalisedCopy()), 1.0f, 1e-6f);
    // By similar triangles, a patch moved along the ray to distance 100 covers the same pixels
    // when its size shrinks by 100 / (distance of the plane).
    const float f = 100.0f / (onPlane - eye).length();
    EXPECT_NEAR(patch->GetSceneNode()->getScale().x, s * f, 1e-6f);
    // Depth 50 behind the plane.
    patch->SetSceneDepth(50.0f, cl_Patch::DEPTH_BEHIND_PLANE);
    // The 50 units are measured along the ray through the pixel, not along the plane's normal.
    EXPECT_NEAR((patch->GetSceneNode()->getPosition() - eye).length(), (onPlane - eye).length() + 50.0f, 1e-3f);

    // A code-made patch with a depth goes to the scene queue with depth checks.
    cl_Patch* deep = backdrop->AddPatch("door.png", Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2(8, 8),
                                        30.0f, 0, 3);
    // The group passed in is 0, yet the pane ends up in 70, so a depth decides the group while the
    // priority 3 is kept.
    EXPECT_EQ(deep->GetPane()->GetRenderGroup(), 70);
    EXPECT_EQ(deep->GetPane()->GetRenderPriority(), 3);
    EXPECT_TRUE(deep->GetDepthCheck());
    EXPECT_NEAR((deep->GetSceneNode()->getPosition() - eye).length(), 30.0f, 1e-3f);
}

TEST_F(PatchTest, MaterialsAreUniqueAndLeaveWithTheirPatch)
{
    const size_t before = world.MaterialCount();
    // The rounds repeat the same names. "door" can come back in round two because the patches of
    // round one removed their materials.
    for (int round = 0; round < 3; ++round) {
        cl_Patch first(backdrop.get(), 64.0f, 32.0f), second(backdrop.get(), 64.0f, 32.0f);
        first.SetTexture("door.png");
        second.SetTexture("door.png");
        EXPECT_EQ(first.GetMaterial()->getName(), "door");
        // Two patches with one picture must not share a material, or the alpha and blending of one
        // would change the other. The second therefore gets a numbered name.
        EXPECT_EQ(second.GetMaterial()->getName(), "door2");
        EXPECT_EQ(first.GetTextureDimensions(), Ogre::Vector2(64.0f, 32.0f));
        EXPECT_EQ(world.MaterialCount(), before + 2);
    }
    EXPECT_EQ(world.MaterialCount(), before);
    // Without a texture the pane shows the shared base material, which the patch leaves alone.
    cl_Patch bare(backdrop.get(), 4.0f, 4.0f);
    EXPECT_EQ(bare.GetTextureDimensions(), Ogre::Vector2::ZERO);
    EXPECT_FALSE(bare.GetMaterial());
    // These setters would normally write to the patch's own pass. With no texture there is none,
    // and writing to the shared material instead would change whatever else shows it.
    bare.SetAlpha(0.5f);
    bare.SetRenderSettings(0, 0, true, true);
    Ogre::Pass* base = FirstPass(Ogre::MaterialManager::getSingleton().getByName("BaseWhiteNoLighting"));
    EXPECT_EQ(base->getDestBlendFactor(), Ogre::SBF_ZERO);
    cl_MultitextureAnimatedPatch none(backdrop.get(), 8.0f, 8.0f);
    // Frame 3 at 2 frames per texture points to texture 1 while the list is empty, so the frame
    // setters must cope with zero textures.
    none.SetFramesPerTexture(2);
    none.SetFrameLayout(2, 4);
    none.SetCurrentFrame(3);
    EXPECT_EQ(base->getTextureUnitStates().size(), 0u);
}

TEST_F(PatchTest, BlendingAlphaAndVisibility)
{
    cl_Patch patch(backdrop.get(), 64.0f, 32.0f);
    patch.SetTexture("door.png");
    Ogre::Pass* pass = FirstPass(patch.GetMaterial());
    // An alpha below 1 turns on transparent blending by itself. Going back to 1 restores opaque
    // drawing, unless SetAlphaBlending asked for blending.
    patch.SetAlpha(0.5f);  // blending off, but translucent
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    EXPECT_EQ(pass->getTextureUnitState(0)->getAlphaBlendMode().operation, Ogre::LBX_MODULATE);
    EXPECT_EQ(pass->getTextureUnitState(0)->getAlphaBlendMode().alphaArg1, 0.5f);
    patch.SetAlpha(1.0f);
    EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_ONE);
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ZERO);
    EXPECT_EQ(pass->getTextureUnitState(0)->getAlphaBlendMode().operation, Ogre::LBX_SOURCE1);
    patch.SetAlphaBlending(true);
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);

    patch.SetFxFlags(0);
    // Bit 0 is set whatever the flags: 0 gives 1, and 6 gives 6 | 1 = 7.
    EXPECT_EQ(patch.GetPane()->getVisibilityFlags(), 1u);
    patch.SetFxFlags(6);
    EXPECT_EQ(patch.GetPane()->getVisibilityFlags(), 7u);
    patch.Hide();
    EXPECT_FALSE(patch.IsVisible());
    patch.Show();
    EXPECT_TRUE(patch.IsVisible());
    // With query flags of 0 no mask can match, so OGRE scene queries pass over the pane.
    EXPECT_EQ(patch.GetPane()->getQueryFlags(), 0u);

    // The UV rectangle in texture pixels.
    patch.SetUV(Ogre::Vector2(16.0f, 8.0f), Ogre::Vector2(32.0f, 16.0f));
    const float* uv = patch.GetPane()->GetTextureCoords();
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
    EXPECT_FLOAT_EQ(uv[1], 0.25f);
    EXPECT_FLOAT_EQ(uv[2], 0.75f);
    EXPECT_FLOAT_EQ(uv[3], 0.75f);
}

// The patch is given just the source's name. Deleting the source must leave the patch with a null
// pointer instead of a dangling one, and its alpha stays at the last value read.
TEST_F(PatchTest, AlphaFollowsItsSourceUntilTheSourceIsGone)
{
    cl_ValueSourceManager sources;
    sources.AddFloatSource("glow", std::make_unique<cl_StaticFloat>(0.25f));
    cl_Patch patch(backdrop.get(), 64.0f, 32.0f);
    patch.SetTexture("door.png");
    patch.SetAlphaSource("glow");
    ASSERT_NE(patch.GetAlphaSource(), nullptr);
    patch.Update(0.1f);
    EXPECT_EQ(patch.GetAlpha(), 0.25f);
    sources.Delete("glow");
    EXPECT_EQ(patch.GetAlphaSource(), nullptr);
    patch.Update(0.1f);
    EXPECT_EQ(patch.GetAlpha(), 0.25f);
    patch.SetAlphaSource("nobody");
    EXPECT_EQ(patch.GetAlphaSource(), nullptr);
}

TEST_F(PatchTest, AnimatedPatchShowsItsFramesThroughTheTextureTransform)
{
    // A 4 x 2 sheet of 64 x 64 cells on a 256 x 128 texture; frames are 60 x 60 inside a 2-pixel border.
    cl_AnimatedPatch* patch = backdrop->AddAnimatedPatch("sheet.png", Ogre::Vector2(10.0f, 20.0f), Ogre::Vector2::ZERO,
                                                         Ogre::Vector2(64.0f, 64.0f), 0, 1);
    ASSERT_NE(patch, nullptr);
    // The 2-pixel border is cut off on all sides: the position moves from (10, 20) to (12, 22) and
    // the width falls from 64 to 64 - 4 = 60.
    EXPECT_EQ(patch->GetPosition(), Ogre::Vector2(12.0f, 22.0f));
    EXPECT_EQ(patch->GetPane()->GetWidth(), 60.0f);
    const float* uv = patch->GetPane()->GetTextureCoords();
    // The pane's own coordinates cover the size of one frame from zero. Which frame is seen comes
    // from the scroll of the texture unit, so the mesh stays the same during playback.
    EXPECT_FLOAT_EQ(uv[2], 60.0f / 256.0f);
    EXPECT_FLOAT_EQ(uv[3], 60.0f / 128.0f);

    patch->SetTexSize(Ogre::Vector2(64.0f, 64.0f), Ogre::Vector2(1.0f, 1.0f));
    patch->SetDuration(2.0f);
    patch->SetFrameLayout(4, 8);
    patch->SetTimePosition(0.0f);
    EXPECT_EQ(patch->GetCurrentFrame(), 0);
    const Ogre::TextureUnitState* unit = FirstPass(patch->GetMaterial())->getTextureUnitState(0);
    // 2.0 / 8 gives 0.25 per frame. The steps add up to 0.25, 0.75, 1.0, 1.75 and 2.25; the last
    // wraps to 0.25 and shows frame 1 again. Frame 4 is the first of the second row, so u is 0 and
    // v is 0.5.
    const struct {
        float dt;
        int frame;
        float u, v;
    } steps[] = {{0.25f, 1, 0.25f, 0.0f}, {0.5f, 3, 0.75f, 0.0f}, {0.25f, 4, 0.0f, 0.5f}, {0.75f, 7, 0.75f, 0.5f},
                 {0.5f, 1, 0.25f, 0.0f}};
    for (const auto& s : steps) {
        patch->Update(s.dt);
        EXPECT_EQ(patch->GetCurrentFrame(), s.frame);
        EXPECT_NEAR(unit->getTextureUScroll(), s.u + 2.0f / 256.0f, 1e-6f) << s.frame;
        EXPECT_NEAR(unit->getTextureVScroll(), s.v + 2.0f / 128.0f, 1e-6f) << s.frame;
    }
    EXPECT_FLOAT_EQ(patch->GetFrameDuration(), 0.25f);
    patch->SetCurrentFrame(6);
    // Setting a frame moves the clock to that frame's start: 6 * 0.25 = 1.5.
    EXPECT_FLOAT_EQ(patch->GetTimePosition(), 1.5f);
    EXPECT_EQ(patch->GetCurrentFrame(), 6);
    // Time 0 gives the current frame 6 and not frame 0, so the argument is no absolute time
    // position.
    EXPECT_EQ(patch->GetFrameByTime(0.0f), 6);
}

TEST_F(PatchTest, BadLayoutsGiveAStillPatchAndAnError)
{
    const struct {
        float duration;
        int perLine, count;
    } cases[] = {{0.0f, 4, 8}, {-1.0f, 4, 8}, {2.0f, 0, 8}, {2.0f, 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.perLine << " " << c.count);
        // The logger is shared by the rows, so without clearing it the count of exactly one error
        // would include earlier rows.
        log.ClearLogCache();
        cl_AnimatedPatch patch(backdrop.get(), 64.0f, 64.0f);
        patch.SetTexture("sheet.png");
        patch.SetDuration(c.duration);
        patch.SetFrameLayout(c.perLine, c.count);
        // Switches the clock on, so that standing still can be put down to the bad layout and not
        // to a disabled clock.
        patch.SetEnabled(true);
        patch.SetTimePosition(0.0f);
        for (int i = 0; i < 10; ++i)
            patch.Update(0.3f);
        // One error for the whole setup and ten updates: a bad layout must not fill the log frame
        // after frame.
        EXPECT_EQ(log.CountType(LOGTYPE_ERROR), 1);
        EXPECT_EQ(patch.GetCurrentFrame(), 0);
        EXPECT_EQ(patch.GetTimePosition(), 0.0f);
    }
}

TEST_F(PatchTest, MultitextureFramesSwitchMaterials)
{
    // Texture numbers start at 0, matching the names that TextureName builds from "fire.png".
    for (int i = 0; i < 3; ++i)
        HeadlessScene::MakeTexture("fire" + std::to_string(i) + ".png", 128, 64);
    const size_t before = world.MaterialCount();
    {
        cl_MultitextureAnimatedPatch patch(backdrop.get(), 64.0f, 64.0f);
        patch.SetMultiTexture("fire.png", 3);  // 10 frames, 4 per texture
        patch.SetFramesPerTexture(4);
        ASSERT_EQ(patch.GetTextureCount(), 3u);
        EXPECT_EQ(world.MaterialCount(), before + 3);
        patch.SetTexSize(Ogre::Vector2(64.0f, 64.0f), Ogre::Vector2(1.0f, 1.0f));
        patch.SetDuration(1.0f);
        patch.SetFrameLayout(2, 10);
        // Frame 9 is 9 / 4 = texture 2, with 9 % 4 = 1 left as the frame inside it. Frame 5
        // further down is texture 1 in the same way.
        patch.SetCurrentFrame(9);
        EXPECT_EQ(patch.GetCurrentFrame(), 9);
        EXPECT_EQ(patch.GetMaterial(), patch.GetFrameMaterial(2));
        // The second frame of texture 2: one cell to the right.
        EXPECT_NEAR(patch.GetFrameTranslation().x, 0.5f + 2.0f / 128.0f, 1e-6f);
        EXPECT_NEAR(patch.GetFrameTranslation().y, 2.0f / 64.0f, 1e-6f);
        patch.SetCurrentFrame(5);
        EXPECT_EQ(patch.GetMaterial(), patch.GetFrameMaterial(1));
        // Blending has to reach the materials of all the textures, not just the one on show, or
        // the look would jump when playback moves to the next texture.
        patch.SetAlphaBlending(true);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(FirstPass(patch.GetFrameMaterial(i))->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    }
    EXPECT_EQ(world.MaterialCount(), before);
}

TEST_F(PatchTest, LightPatchModesAndColour)
{
    cl_LightPatch* light = backdrop->AddLightPatch("door.png", Ogre::Vector2::ZERO, Ogre::Vector2::ZERO,
                                                   Ogre::Vector2(64.0f, 32.0f), 75, 1, true);
    ASSERT_NE(light, nullptr);
    Ogre::Pass* pass = FirstPass(light->GetMaterial());
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE);  // added
    light->SetLightColor(Ogre::ColourValue(1.0f, 0.5f, 0.0f));
    light->SetAlpha(0.5f);
    // The colour and the alpha of the light go into the second blend arguments of the texture
    // unit, whereas a plain patch puts its alpha into the first.
    EXPECT_EQ(pass->getTextureUnitState(0)->getColourBlendMode().colourArg2, Ogre::ColourValue(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(pass->getTextureUnitState(0)->getAlphaBlendMode().alphaArg2, 0.5f);
    light->SetMode(cl_LightPatch::MODE_DARKEN);
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    // An unknown mode logs one error and leaves the darkening blend of the mode before it in
    // place.
    light->SetMode(7);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Unknown Lightpatch-Mode!"), 1);
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    EXPECT_TRUE(pass->getDepthCheckEnabled());
}
