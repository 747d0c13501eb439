// The tracked point of the tracking generators, the rectangle shot and the mixed shot, over the
// demo hero as the avatar in a scene with one backdrop.
#include <cmath>
#include "graphics/shots/cl_MixedShotGenerator.h"
#include "graphics/shots/cl_RectangleShotGenerator.h"
#include "graphics/shots/TrackingShotsSupport.h"

namespace {

// Only the tracked point matters here.
class cl_TrackOnly : public cl_TrackingShotGenerator {
public:
    using cl_TrackingShotGenerator::cl_TrackingShotGenerator;
    st_Shot GetShot() override { return DefaultShot(); }
};

// The rows are one walk, not separate cases: each expected point depends on where the previous row
// left it, so reordering or removing a row changes the rest. From (50, 0, 0) with the hero at 120,
// the distance is 70, 20 over the tolerance, so the point moves 20 to x = 70. With the hero at 90
// it is only 20 away and stays.
TEST_F(TrackingShotTest, DeadZoneHoldsThePointThenTrailsAtTheTolerance)
{
    const struct {
        Ogre::Vector3 hero;
        Ogre::Vector3 tracked;
    } frames[] = {
        {{30, 0, 0}, {0, 0, 0}},     // within 50: stays
        {{0, 0, -40}, {0, 0, 0}},    // still within
        {{0, 0, 50}, {0, 0, 0}},     // exactly at the tolerance: stays
        {{100, 0, 0}, {50, 0, 0}},   // 100 away: trails at 50
        {{120, 0, 0}, {70, 0, 0}},
        {{90, 0, 0}, {70, 0, 0}},    // back inside the zone
        {{70, 0, 60}, {70, 0, 10}},  // 60 away sideways: 10 closer
    };
    cl_TrackOnly tracking(Xml(R"(<shotactivator type="mixed" name="t" tolerance="50"/>)"));
    EXPECT_FLOAT_EQ(tracking.GetTolerance(), 50.0f);
    for (const auto& f : frames) {
        PlaceHero(f.hero);
        EXPECT_TRUE(Near(tracking.GetTrackPos(), f.tracked)) << f.hero;
        // Asking again must not move the point. After trailing it sits exactly at the tolerance,
        // which counts as inside the zone, so a second call finds nothing to make up.
        EXPECT_TRUE(Near(tracking.GetTrackPos(), f.tracked)) << "asked twice in a frame";
    }
    // Without a dead zone the point is the target.
    cl_TrackOnly exact(Xml(R"(<shotactivator/>)"));
    // The same walk serves again, but with no tolerance attribute the hero's own position is
    // expected and the tracked column is ignored.
    for (const auto& f : frames) {
        PlaceHero(f.hero);
        EXPECT_TRUE(Near(exact.GetTrackPos(), f.hero)) << f.hero;
    }
}

TEST_F(TrackingShotTest, TheTargetIsTheSceneNodeTheFocusNodeOrABone)
{
    // The focus node is put at the head before any position is read; otherwise the focus and scene
    // node rows could not be told apart.
    hero->SetFocusTarget("head", "");
    PlaceHero(Ogre::Vector3(40, 0, -20));
    // These positions are copied into the table below, so the hero must not be moved again before
    // the loop ends.
    const Ogre::Vector3 node = hero->GetSceneNode()->_getDerivedPosition();
    const Ogre::Vector3 focus = hero->GetFocusNode()->_getDerivedPosition();
    const Ogre::Vector3 neck = hero->GetPuppet()->GetBoneWorldPosition("neck");
    // If focus, neck and node lay together, a generator that ignored targetname would still pass,
    // so the test stops here instead.
    ASSERT_FALSE(focus.positionEquals(node, 1.0f)) << "the head is not at the feet";
    ASSERT_FALSE(neck.positionEquals(node, 1.0f));
    const struct {
        const char* attributes;
        Ogre::Vector3 expected;
        // Null means that the row must log no error at all; otherwise this is the text expected
        // once.
        const char* logged;
    } cases[] = {
        {"", node, nullptr},  // the defaults: the avatar's scene node
        {R"(targetname="sceneNode")", node, nullptr},
        {R"(targetname="focusNode")", focus, nullptr},
        {R"(targetname="neck")", neck, nullptr},
        {R"(objectname="avatar" targetname="neck")", neck, nullptr},
        // No such bone: the point stays where it was instead of jumping to the origin.
        {R"(targetname="tail")", Ogre::Vector3::ZERO, "has no bone 'tail'"},
        // No such object: zero.
        {R"(objectname="ghost")", Ogre::Vector3::ZERO, nullptr},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        // A new generator for each row starts with its point at zero. That is why the row with the
        // unknown bone expects zero: it is the untouched starting point, not a position that was
        // looked up.
        cl_TrackOnly tracking(Xml(std::string("<shotactivator ") + c.attributes + "/>"));
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_TRUE(Near(tracking.GetTrackPos(), c.expected)) << c.attributes;
        // The log is cleared per row and read after three frames, so a count of 1 shows both that
        // the problem is reported and that it is not repeated.
        if (c.logged)
            EXPECT_EQ(log.Count(c.logged), 1) << "once, not every frame: " << log.All();
        else
            EXPECT_EQ(log.Errors(), 0) << c.attributes << log.All();
    }
}

TEST_F(TrackingShotTest, AMissingOrInactiveObjectLeavesTheTrackedPoint)
{
    cl_TrackOnly tracking(Xml(R"(<shotactivator/>)"));
    PlaceHero(Ogre::Vector3(10, 0, 0));
    EXPECT_TRUE(Near(tracking.GetTrackPos(), Ogre::Vector3(10, 0, 0)));
    // Inactive: the last value.
    hero->SetActive(false);
    // The hero moves while inactive, so a generator that still read its node would return 90
    // instead of the 10 seen before.
    PlaceHero(Ogre::Vector3(90, 0, 0));
    EXPECT_TRUE(Near(tracking.GetTrackPos(), Ogre::Vector3(10, 0, 0)));
    hero->SetActive(true);
    // Another object that is not there: zero, and the point is kept for later.
    tracking.SetSceneObjectName("ghost");
    EXPECT_TRUE(Near(tracking.GetTrackPos(), Ogre::Vector3::ZERO));
    tracking.SetSceneObjectName("avatar");
    tracking.SetTrackingTarget("sceneNode");
    // With no tolerance the point catches up at once, so the move made while the hero was inactive
    // shows here in full.
    EXPECT_TRUE(Near(tracking.GetTrackPos(), Ogre::Vector3(90, 0, 0)));
    // No avatar at all.
    avatar.avatar = nullptr;
    // A missing avatar gives zero, unlike an inactive one, which leaves the last point (90, 0, 0)
    // in force.
    EXPECT_TRUE(Near(tracking.GetTrackPos(), Ogre::Vector3::ZERO));
}

TEST_F(TrackingShotTest, BadTrackingAttributesKeepTheDefaults)
{
    const struct {
        const char* tolerance;
        // Zero doubles as the mark of a refused value: such rows must also log one warning. A row
        // with a valid tolerance of 0 would therefore need a column of its own. "1e40" is a number
        // but too large for a float.
        float expected;
    } cases[] = {{"12.5", 12.5f}, {"abc", 0.0f}, {"nan", 0.0f}, {"inf", 0.0f}, {"1e40", 0.0f}, {"-5", 0.0f}};
    for (const auto& c : cases) {
        log.lines.clear();
        cl_TrackOnly tracking(Xml(std::string("<shotactivator tolerance=\"") + c.tolerance + "\"/>"));
        EXPECT_EQ(tracking.GetTolerance(), c.expected) << c.tolerance;
        EXPECT_EQ(log.CountType(LOGTYPE_WARNING), c.expected == 0.0f ? 1 : 0) << c.tolerance << log.All();
    }
    // A null element is allowed and leaves the names at their defaults.
    cl_TrackOnly none(nullptr);
    EXPECT_EQ(none.GetSceneObjectName(), "avatar");
    EXPECT_EQ(none.GetTrackingTarget(), "sceneNode");
}

// ---- Rectangle ----

TEST_F(TrackingShotTest, RectangleLooksAtTheImageDrawnToTheCentreByTheZoom)
{
    // The eye at (0, 0, 100) sees a point through the picture plane z = 0.
    const struct {
        const char* zoom;
        Ogre::Vector3 hero;
        // The look-at is the image divided by the zoom. For the hero at (10, 20, 50) the ray from
        // the eye is stretched by 100 / (100 - 50) = 2, which gives the image (20, 40, 0); zoom 4
        // makes that (5, 10, 0). At z = -100 the factor is 100 / 200, so -30 becomes -15, and zoom
        // 2 leaves -7.5.
        Ogre::Vector3 lookAt;
        float shotZoom;
    } cases[] = {
        {"1", {10, 20, 50}, {20, 40, 0}, 1.0f},      // the image itself
        {"2", {10, 20, 50}, {10, 20, 0}, 2.0f},      // halfway between centre and image
        {"4", {10, 20, 50}, {5, 10, 0}, 4.0f},
        {"2", {-30, 0, -100}, {-7.5f, 0, 0}, 2.0f},  // behind the plane: image at (-15, 0, 0)
        {"2", {0, 0, -50}, {0, 0, 0}, 2.0f},         // straight ahead: the centre
        {"0.5", {10, 0, 0}, {20, 0, 0}, 0.5f},
        // Zooms that would divide by zero or turn the view keep 1.
        {"0", {10, 20, 50}, {20, 40, 0}, 1.0f},
        {"-2", {10, 20, 50}, {20, 40, 0}, 1.0f},
        {"much", {10, 20, 50}, {20, 40, 0}, 1.0f},
    };
    for (const auto& c : cases) {
        cl_RectangleShotGenerator rectangle(Xml(std::string("<shotactivator zoom=\"") + c.zoom + "\"/>"));
        // No focus target is set in this test, and the expected values count on the focus node
        // being at the hero's own position.
        PlaceHero(c.hero);
        const st_Shot shot = rectangle.GetShot();
        EXPECT_TRUE(Near(shot.lookAt, c.lookAt)) << "zoom " << c.zoom << " hero " << c.hero;
        EXPECT_FLOAT_EQ(shot.zoom, c.shotZoom) << c.zoom;
        EXPECT_EQ(shot.rotation, 0.0f);
        EXPECT_EQ(shot.backdrop, "current");
    }
}

TEST_F(TrackingShotTest, RectangleAlwaysTracksTheFocusNode)
{
    hero->SetFocusTarget("head", "");
    PlaceHero(Ogre::Vector3(0, 0, 50));
    const Ogre::Vector3 focus = hero->GetFocusNode()->_getDerivedPosition();
    // The scene node at (0, 0, 50) projects to the centre, so the head must be clearly off the
    // axis for the two targets to give different images.
    ASSERT_GT(std::fabs(focus.y), 1.0f);
    const Ogre::Vector3 eye(0, 0, 100);
    // Similar triangles: the factor stretches the ray from the eye until z is 0. No zoom is given
    // below, so the look-at is this image undivided.
    const Ogre::Vector3 image = eye + (focus - eye) * (100.0f / (eye.z - focus.z));
    for (const char* target : {"", R"(targetname="sceneNode")", R"(targetname="neck")"}) {
        cl_RectangleShotGenerator rectangle(Xml(std::string("<shotactivator ") + target + "/>"));
        // A targetname in the XML is overridden, whether it names another node or a bone.
        EXPECT_EQ(rectangle.GetTrackingTarget(), "focusNode") << target;
        EXPECT_TRUE(Near(rectangle.GetShot().lookAt, image)) << target;
    }
}

TEST_F(TrackingShotTest, RectangleWithoutABackdropKeepsItsLastShot)
{
    cl_RectangleShotGenerator rectangle(Xml(R"(<shotactivator zoom="2"/>)"));
    PlaceHero(Ogre::Vector3(10, 20, 50));
    const st_Shot seen = rectangle.GetShot();
    manager.SetCurrentScene(nullptr);
    // The hero moves after the backdrop is gone, so a shot worked out afresh would differ from the
    // one kept.
    PlaceHero(Ogre::Vector3(-40, 0, 0));
    for (int frame = 0; frame < 4; ++frame) {
        const st_Shot shot = rectangle.GetShot();
        EXPECT_TRUE(Near(shot.lookAt, seen.lookAt));
        EXPECT_EQ(shot.zoom, 2.0f);
    }
    // Counted before the second generator is made, so the single message covers the four frames of
    // the first one alone.
    EXPECT_EQ(log.Count("needs a current scene with an active backdrop"), 1) << log.All();
    // A generator that never had a backdrop gives the default shot.
    cl_RectangleShotGenerator fresh(Xml(R"(<shotactivator zoom="2"/>)"));
    EXPECT_TRUE(Near(fresh.GetShot().lookAt, Ogre::Vector3::ZERO));
    // The default shot has zoom 1; the generator's own zoom of 2 is not mixed into it.
    EXPECT_EQ(fresh.GetShot().zoom, 1.0f);
    manager.SetCurrentScene(&scene);
    // The same generator recovers once the scene is back. The hero stands in the picture plane, so
    // its position is its own image, and zoom 2 halves it to (-20, 0, 0).
    EXPECT_TRUE(Near(rectangle.GetShot().lookAt, Ogre::Vector3(-40, 0, 0) / 2.0f));
}

TEST_F(TrackingShotTest, AShotThatOverflowsIsRefusedForTheLastOne)
{
    // A zoom just above 0 throws the view beyond every finite number.
    cl_RectangleShotGenerator rectangle(Xml(R"(<shotactivator zoom="1"/>)"));
    PlaceHero(Ogre::Vector3(10, 20, 50));
    const st_Shot seen = rectangle.GetShot();
    // The image (20, 40, 0) divided by 1e-38 is about 4e39 in y, above the largest float of about
    // 3.4e38.
    rectangle.SetZoom(1e-38f);
    for (int frame = 0; frame < 3; ++frame) {
        const st_Shot shot = rectangle.GetShot();
        ASSERT_TRUE(IsFiniteShot(shot));
        EXPECT_TRUE(Near(shot.lookAt, seen.lookAt));
        // The last shot is kept whole: the new zoom does not slip in beside the old look-at.
        EXPECT_EQ(shot.zoom, 1.0f);
    }
    EXPECT_EQ(log.Count("not a number; the last shot is kept"), 1) << log.All();
}

TEST_F(TrackingShotTest, TheCameraFollowsAGeneratorFrameByFrame)
{
    // The camera owns the generators; a mixed shot may name another generator's shot.
    Helper("h0", Ogre::Vector3(0, 0, 0));
    Helper("h1", Ogre::Vector3(100, 0, 0));
    Shot("fixed", Ogre::Vector3(0, 0, 0), 1.0f);
    camera->AddShotGenerator("follow", new cl_RectangleShotGenerator(Xml(R"(<shotactivator zoom="2"/>)")));
    // The blend names its two shots by the names under which the camera knows them, one a fixed
    // shot and the other a generator.
    camera->AddShotGenerator(
        "blend", new cl_MixedShotGenerator(Xml(R"(<shotactivator helper0="h0" helper1="h1" shot0="fixed" )"
                                               R"(shot1="follow"/>)")));
    camera->Activate("blend");
    ASSERT_TRUE(camera->IsFollowing());
    const struct {
        Ogre::Vector3 hero;
        Ogre::Vector3 lookAt;
    } frames[] = {
        {{0, 0, 0}, {0, 0, 0}},      // shot0
        {{100, 0, 0}, {50, 0, 0}},   // the rectangle's view at zoom 2
        {{50, 0, 50}, {25, 0, 0}},   // halfway: half of the rectangle's (50, 0, 0)
    };
    for (const auto& f : frames) {
        PlaceHero(f.hero);
        // The update has to follow the move, since it is what carries the new shot to the
        // backdrop. In the last frame the rectangle's image is (100, 0, 0), zoom 2 makes it (50,
        // 0, 0), and the factor 0.5 leaves (25, 0, 0).
        camera->Update(0.02f);
        EXPECT_TRUE(Near(scene.GetCurrentBackdrop()->GetLookAt(), f.lookAt)) << f.hero;
    }
}

// ---- Mixed ----

class MixedShotTest : public TrackingShotTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the helpers and shots below are added to what it
        // prepares.
        TrackingShotTest::SetUp();
        Helper("h0", Ogre::Vector3(0, 0, 0));
        Helper("h1", Ogre::Vector3(100, 0, 0));
        // This helper shares its place with h0, not h1, so that the pair h0 and h1_again has no
        // length.
        Helper("h1_again", Ogre::Vector3(0, 0, 0));
        Shot("near", Ogre::Vector3(0, 0, 0), 1.0f, 0.0f);
        // Look-at, zoom, rotation and backdrop all differ from "near", so a field left out of the
        // blend shows up.
        Shot("far", Ogre::Vector3(100, 50, 0), 3.0f, 20.0f, "hall");
    }
    std::unique_ptr<cl_MixedShotGenerator> Mixed(const std::string& attributes)
    {
        return std::make_unique<cl_MixedShotGenerator>(
            Xml("<shotactivator type=\"mixed\" name=\"mix\" " + attributes + "/>"));
    }
};

TEST_F(MixedShotTest, ShotsBlendByTheObjectsPlaceAlongTheHelperLine)
{
    const struct {
        Ogre::Vector3 hero;
        // The hero's offset from helper0 is projected on the line and limited to 0..1. For (50,
        // 30, 40) that is 50 * 100 / 100² = 0.5, as y and z add nothing; x = 180 would give 1.8
        // and is cut to 1.
        float factor;  // 0 shot0 .. 1 shot1
    } cases[] = {
        {{-50, 0, 0}, 0.0f},   // before helper0: shot0
        {{0, 0, 0}, 0.0f},
        {{25, 0, 0}, 0.25f},
        {{50, 30, 40}, 0.5f},  // off the line: measured along it
        {{100, 0, 0}, 1.0f},
        {{180, 0, -20}, 1.0f},  // beyond helper1: shot1 unchanged
    };
    auto mixed = Mixed(R"(helper0="h0" helper1="h1" shot0="near" shot1="far")");
    for (const auto& c : cases) {
        PlaceHero(c.hero);
        const st_Shot shot = mixed->GetShot();
        EXPECT_TRUE(Near(shot.lookAt, Ogre::Vector3(100, 50, 0) * c.factor)) << c.hero;
        EXPECT_NEAR(shot.zoom, 1.0f + 2.0f * c.factor, 1e-5f) << c.hero;
        EXPECT_NEAR(shot.rotation, 20.0f * c.factor, 1e-4f) << c.hero;
        // The backdrop is not blended or taken over: it stays "current" even at factor 1, where
        // "far" names "hall".
        EXPECT_EQ(shot.backdrop, "current");
    }
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

TEST_F(MixedShotTest, MissingOrCoincidingHelpersGiveADefinedShot)
{
    const struct {
        const char* attributes;
        Ogre::Vector3 lookAt;
        float zoom;
        const char* logged;       // once, over several frames
        const char* constructed;  // at construction
    } cases[] = {
        // A helper that the scene lacks: the default shot.
        {R"(helper0="h0" helper1="h9" shot0="near" shot1="far")", {0, 0, 0}, 1.0f, "helper 'h9' not found", nullptr},
        {R"(helper0="h9" helper1="h1" shot0="far" shot1="far")", {0, 0, 0}, 1.0f, "helper 'h9' not found", nullptr},
        // Both helpers at one place: no line to measure along, shot0.
        {R"(helper0="h0" helper1="h1_again" shot0="far" shot1="near")", {100, 50, 0}, 3.0f, "coincide", nullptr},
        // Missing names are reported when the generator is made; the default shot.
        {R"(helper1="h1" shot0="far" shot1="far")", {0, 0, 0}, 1.0f, "not found", "no attribute 'helper0'"},
        {R"(helper0="h0" helper1="h1" shot1="far")", {0, 0, 0}, 1.0f, "without both shot names",
         "no attribute 'shot0'"},
        {R"(helper0="h0" helper1="h1" shot0="far" shot1="")", {0, 0, 0}, 1.0f, "without both shot names",
         "no attribute 'shot1'"},
    };
    // At x = 60 a working blend of near and far would give (60, 30, 0), so neither a default shot
    // nor a pure shot0 can come out by chance.
    PlaceHero(Ogre::Vector3(60, 0, 0));
    for (const auto& c : cases) {
        log.lines.clear();
        auto mixed = Mixed(c.attributes);
        if (c.constructed) {
            // Checked before the first GetShot, so the message must come from the constructor.
            EXPECT_EQ(log.Count(std::string("Mixed shot generator 'mix' has ") + c.constructed), 1)
                << c.attributes << log.All();
        }
        for (int frame = 0; frame < 3; ++frame) {
            const st_Shot shot = mixed->GetShot();
            ASSERT_TRUE(IsFiniteShot(shot)) << c.attributes;
            EXPECT_TRUE(Near(shot.lookAt, c.lookAt)) << c.attributes;
            EXPECT_FLOAT_EQ(shot.zoom, c.zoom) << c.attributes;
        }
        // The log still holds the constructor's messages here, so the text in this column must not
        // also occur in them.
        EXPECT_EQ(log.Count(c.logged), 1) << c.attributes << log.All();
    }
}

TEST_F(MixedShotTest, AHelperThatGoesGivesTheDefaultShot)
{
    auto mixed = Mixed(R"(helper0="h0" helper1="h1" shot0="near" shot1="far")");
    PlaceHero(Ogre::Vector3(100, 0, 0));
    // A good shot is produced first, to show that the mixed generator does not hold on to it when
    // a helper goes, as the rectangle does when its backdrop goes.
    EXPECT_TRUE(Near(mixed->GetShot().lookAt, Ogre::Vector3(100, 50, 0)));
    // Adding null under the name takes the helper away while the generator is in use, so helpers
    // must be looked up again for later shots.
    scene.AddHelper("h1", nullptr);
    const st_Shot shot = mixed->GetShot();
    EXPECT_TRUE(Near(shot.lookAt, Ogre::Vector3::ZERO));
    EXPECT_EQ(shot.zoom, 1.0f);
    EXPECT_EQ(shot.rotation, 0.0f);
    EXPECT_EQ(shot.backdrop, "current");
}

TEST_F(MixedShotTest, ShotsThatTheCameraLacksGiveItsFallback)
{
    auto mixed = Mixed(R"(helper0="h0" helper1="h1" shot0="near" shot1="nowhere")");
    // At helper1 the factor is 1, so the result rests wholly on the shot that does not exist.
    PlaceHero(Ogre::Vector3(100, 0, 0));
    const st_Shot shot = mixed->GetShot();
    EXPECT_TRUE(Near(shot.lookAt, camera->GetCurrentShot().lookAt));
    EXPECT_TRUE(log.Contains(LOGTYPE_WARNING, "Shot 'nowhere' not found."));
}

}  // namespace
