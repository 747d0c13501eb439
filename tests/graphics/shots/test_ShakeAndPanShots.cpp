/*
 * Drives pan and shake shot generators through a real camera, scene and backdrop, with a clock
 * that moves only when a test steps it. The fixture builds the scene, tests put fixed shots and
 * XML-built generators into the camera under names, and a generator finds its target or source by
 * such a name. A clock step updates the pan first and the camera after it, so the backdrop's
 * look-at can be compared with the generator's own shot in the same frame. Adding a shot under a
 * name already in use replaces it, which is how tests move a target while a pan is running. The
 * capturing log is cleared before a step whose messages are counted.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "graphics/scene/backdrops/HeadlessScene.h"
#include "common/Command.h"
#include "common/GameTime.h"
#include "common/ValueSourceManager.h"
#include "common/XmlParse.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/shots/cl_PanShotGenerator.h"
#include "graphics/shots/cl_ShakingShotGenerator.h"
#include "support/CapturingLogger.h"

namespace {

// NaN compares unequal even to itself, so results are checked with IsFinite or against a known
// finite value, never against this constant.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Both time queries answer 0, so the only time that passes is the step handed to TriggerUpdates.
// That keeps angles and frame counts exactly repeatable.
class HandClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
    // "group/priority" of a listener's registration, "" when it has none.
    std::string Registration(IGameTimeListener* listener) const
    {
        // An entry holds its group as an index into m_GroupSlots, so the name is looked up there.
        // The first match wins: a listener in group "default" with priority 0 gives "default/0".
        for (const st_TimeListenerEntry& entry : m_Listeners)
            if (entry.listener == listener)
                return m_GroupSlots[entry.group].name + "/" + std::to_string(entry.priority);
        return "";
    }
};

// A generator whose view moves along the picture by a given angle from its centre.
class MovingGenerator : public cl_ShotGenerator {
public:
    st_Shot GetShot() override;
    // In radians. It is read anew at each GetShot call, so a test can change it between frames and
    // the pan sees a moved target at once.
    float angle = 0.0f;
};

// The backdrop's camera stands at the origin looking down -z at a picture plane 10 units away,
// so a point (10 tan a, 0, -10) lies a radians from the picture centre.
Ogre::Vector3 OnPicture(float radians)
{
    // Only meaningful for angles between -pi/2 and pi/2. Equal angles are not equal distances: 0.5
    // rad gives x = 5.46, but 1.0 rad gives x = 15.57.
    return Ogre::Vector3(10.0f * std::tan(radians), 0.0f, -10.0f);
}

st_Shot MovingGenerator::GetShot()
{
    // Only the look-at is set; zoom, rotation and backdrop keep the defaults of st_Shot.
    st_Shot shot;
    shot.lookAt = OnPicture(angle);
    return shot;
}

// Look-at points can be used directly as view directions because the backdrop's camera stands at
// the origin. The result has no sign, so it tells how far apart two views are but not on which
// side.
float Angle(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return a.angleBetween(b).valueRadians();
}

// Covers the numeric fields only. One NaN or infinity in any of them makes the whole shot count as
// not finite.
bool IsFinite(const st_Shot& shot)
{
    return std::isfinite(shot.lookAt.x) && std::isfinite(shot.lookAt.y) && std::isfinite(shot.lookAt.z) &&
           std::isfinite(shot.zoom) && std::isfinite(shot.rotation);
}

// Records whether the pan had started when the clock reached it.
class Probe : public IGameTimeListener {
public:
    // Overwritten at each clock step, so it tells about the latest step only. Without a pan set it
    // stays false.
    void Update(float) override { sawStarted = pan && pan->IsStarted(); }
    // Set after registration, because one probe has to be registered before the pan exists.
    cl_PanShotGenerator* pan = nullptr;
    bool sawStarted = false;
};

// Members are destroyed in reverse order of declaration, so the log, clock and value sources
// outlive the camera and the generators in it. A pan takes itself off the clock when it is
// destroyed, so the clock must be declared before the camera.
class ShakeAndPanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.Init(world.scene, world.camera);
        manager.SetCurrentScene(&scene);
        scene.SetOgreSceneManager(world.scene);
        backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "main");
        backdrop->Init(world.scene, world.gameRoot, "cam_main", true);
        // Camera at the origin, looking along -z without rotation, with a field of view of 60
        // degrees given in radians. OnPicture and Angle depend on this placement; moving the
        // camera would break their arithmetic.
        backdrop->SetBackgroundCam(world.camera, Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, -1),
                                   Ogre::Quaternion::IDENTITY, Ogre::Quaternion::IDENTITY,
                                   Ogre::Degree(60.0f).valueRadians());
        // From here the scene owns the backdrop, so the raw pointer is kept only for looking at it
        // and is not deleted in TearDown.
        scene.AddBackdrop(backdrop, "main");
        scene.ActivateBackdrop("main");
        camera = std::make_unique<cl_Camera>();
        camera->AddShot("start", OnPicture(0.0f), 1.0f, "current", 0.0f);
    }
    void TearDown() override
    {
        // The camera goes first, while the scene and backdrop its generators work with still
        // exist. The manager then lets go of the scene before the backdrops are cleared, so it
        // never has a current scene whose backdrop is gone.
        camera.reset();
        manager.SetCurrentScene(nullptr);
        scene.ClearBackdrops();
    }
    // The returned element belongs to the document, so the caller must keep the document alive
    // while using it. A parse failure is only recorded and does not stop the test.
    static TiXmlElement* Element(TiXmlDocument& document, const std::string& xml)
    {
        EXPECT_TRUE(ParseXml(document, xml, "test"));
        return document.RootElement();
    }
    // A generator from its element, handed to the camera under the element's name.
    template <class T>
    T* Add(const std::string& xml)
    {
        // This document dies when Add returns, so T has to take over all it needs in its
        // constructor. The element must have a name attribute, as that is the key under which the
        // camera keeps the generator.
        TiXmlDocument document;
        TiXmlElement* element = Element(document, xml);
        auto* generator = new T(element);
        camera->AddShotGenerator(element->Attribute("name"), generator);
        return generator;
    }
    // Init has to come before Activate. The shown name may be a fixed shot or a generator, and
    // must have been added before.
    void Start(const std::string& shown)
    {
        camera->Init(world.camera);
        camera->Activate(shown);
    }
    // With the default 0.1 s and the speed of 0.5 rad/s used by most pans here, one frame is worth
    // 0.05 rad. That is the 0.05 in the expected values below.
    void Frame(float dt = 0.1f) { clock.TriggerUpdates(dt); }
    // A constant source makes the shake offset predictable: the same value comes back at every
    // read.
    void AddStatic(const std::string& name, float value)
    {
        sources.AddFloatSource(name, std::make_unique<cl_StaticFloat>(value));
    }

    cl_CapturingLogger log;
    HandClock clock;
    cl_ValueSourceManager sources;
    HeadlessScene world;
    cl_SceneManager manager;
    cl_Scene scene;
    cl_Backdrop* backdrop = nullptr;  // owned by the scene
    std::unique_ptr<cl_Camera> camera;
};

// ---- Pan ----

TEST_F(ShakeAndPanTest, PanReadsItsAttributes)
{
    // Bad speeds fall back to 1.0 but leave the target name intact, so one faulty attribute does
    // not cost the other.
    const struct {
        const char* attributes;
        const char* target;
        float speed;
        const char* error;  // "" for none
    } cases[] = {
        {"shot='a' speed='0.5'", "a", 0.5f, ""},
        {"shot='a'", "a", 1.0f, ""},
        {"speed='2'", "", 2.0f, "has no 'shot'"},
        {"shot=''", "", 1.0f, "has no 'shot'"},
        // A pan that never arrives or pans away is refused.
        {"shot='a' speed='0'", "a", 1.0f, "needs a positive number"},
        {"shot='a' speed='-2'", "a", 1.0f, "needs a positive number"},
        {"shot='a' speed='fast'", "a", 1.0f, "needs a positive number"},
        {"shot='a' speed='nan'", "a", 1.0f, "needs a positive number"},
        {"shot='a' speed='inf'", "a", 1.0f, "needs a positive number"},
    };
    for (const auto& c : cases) {
        // The counts below are meant per row, so messages of the row before must be gone.
        log.ClearLogCache();
        TiXmlDocument document;
        cl_PanShotGenerator pan(Element(document, std::string("<shotactivator name='p' type='pan' ") +
                                                      c.attributes + "/>"));
        EXPECT_EQ(pan.GetTargetName(), c.target) << c.attributes;
        EXPECT_FLOAT_EQ(pan.GetSpeed(), c.speed) << c.attributes;
        EXPECT_FALSE(pan.IsStarted());
        // Tests the first character: an empty string means that no error at all may be logged,
        // otherwise the message must appear exactly once.
        if (*c.error)
            EXPECT_EQ(log.Count(c.error), 1) << c.attributes;
        else
            EXPECT_EQ(log.Errors(), 0) << c.attributes;
    }
    log.ClearLogCache();
    // A null element is reported once, and the generator still has to deliver a usable shot.
    cl_PanShotGenerator none(nullptr);
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_TRUE(IsFinite(none.GetShot()));
}

TEST_F(ShakeAndPanTest, PanListensToTheDefaultClockGroupBeforeTheCamera)
{
    Probe before;
    clock.RegisterListener(&before, "default", 0);
    cl_PanShotGenerator* pan = Add<cl_PanShotGenerator>("<shotactivator name='pan' shot='a' speed='0.5'/>");
    Probe after;
    clock.RegisterListener(&after, "default", 0);
    before.pan = after.pan = pan;
    EXPECT_EQ(clock.Registration(pan), "default/0");
    // The target must exist before the first frame, since that frame is the one in which the pan
    // is to start, between the two probes.
    camera->AddShot("a", OnPicture(0.0f), 1.0f, "current", 0.0f);
    Start("pan");
    Frame();
    // Priority 0: after listeners of that priority registered earlier, before later ones.
    EXPECT_FALSE(before.sawStarted);
    EXPECT_TRUE(after.sawStarted);

    // The clock's "default" group paces it: at half flow, half the step.
    camera->AddShot("a", OnPicture(1.0f), 1.0f, "current", 0.0f);
    // Half flow turns the 0.1 s step into 0.05 s, which at 0.5 rad/s is 0.025 rad. With one radian
    // to go, that is a share of 0.025 of the way, so x moves from 0 to about 0.39.
    clock.SetTimeFlow("default", 0.5f);
    Frame();
    const Ogre::Vector3 quarter = OnPicture(0.0f) + (OnPicture(1.0f) - OnPicture(0.0f)) * 0.025f;
    EXPECT_TRUE(pan->GetShot().lookAt.positionEquals(quarter, 1e-4f)) << pan->GetShot().lookAt;
    // The camera (priority 2) shows this frame's pan.
    EXPECT_EQ(backdrop->GetLookAt(), pan->GetShot().lookAt);

    // The probes live on the stack and die before the fixture's clock, so they are taken off it
    // here.
    clock.UnregisterListener(&before);
    clock.UnregisterListener(&after);
    TiXmlDocument document;
    auto alone = std::make_unique<cl_PanShotGenerator>(Element(document, "<shotactivator shot='a'/>"));
    // Kept because alone.get() is null after the reset, and the clock has to be asked about the
    // old address.
    const IGameTimeListener* address = alone.get();
    EXPECT_TRUE(clock.IsRegistered(alone.get()));
    alone.reset();
    EXPECT_FALSE(clock.IsRegistered(const_cast<IGameTimeListener*>(address)));
}

TEST_F(ShakeAndPanTest, PanLimitsTheAngularSpeedAndTakesTheTargetWholeWithinOneStep)
{
    cl_PanShotGenerator* pan = Add<cl_PanShotGenerator>("<shotactivator name='pan' shot='a' speed='0.5'/>");
    const Ogre::Vector3 from = OnPicture(0.0f), to = OnPicture(1.0f);
    camera->AddShot("a", from, 1.0f, "current", 0.0f);
    Start("pan");
    Frame();
    EXPECT_TRUE(pan->IsStarted());
    // The first frame takes the target as it is. There is no pan from an earlier view, because the
    // pan has none yet.
    EXPECT_EQ(pan->GetShot().lookAt, from);

    // Replaces the target one radian away and changes zoom, rotation and backdrop too, to tell
    // apart what is blended and what waits for arrival.
    camera->AddShot("a", to, 2.0f, "main", 30.0f);
    Frame();
    // 0.5 rad/s for 0.1 s is 5 % of one radian: look-at and zoom go 5 % of the way.
    st_Shot shot = pan->GetShot();
    EXPECT_TRUE(shot.lookAt.positionEquals(from + (to - from) * 0.05f, 1e-4f)) << shot.lookAt;
    // Zoom goes from 1 towards 2, so 5 % of the way is 1.05. Rotation and backdrop are not blended
    // and keep their old values until the pan arrives.
    EXPECT_NEAR(shot.zoom, 1.05f, 1e-5f);
    EXPECT_EQ(shot.rotation, 0.0f);
    EXPECT_EQ(shot.backdrop, "current");
    EXPECT_EQ(backdrop->GetLookAt(), shot.lookAt);

    // Every frame the step's share of the remaining angle, until the rest fits in one step.
    int frames = 1;
    // Rotation stays 0 until the target is taken whole, so it serves as the sign of arrival. The
    // limit of 100 keeps a pan that never arrives from hanging the test.
    while (pan->GetShot().rotation == 0.0f && frames < 100) {
        const Ogre::Vector3 last = pan->GetShot().lookAt;
        // Measured before the step, because the share is the step divided by the angle still left:
        // 0.05 / 1.0 at first, then more as the rest shrinks.
        const float remaining = Angle(last, to);
        Frame();
        ++frames;
        shot = pan->GetShot();
        if (remaining > 0.05f) {
            EXPECT_TRUE(shot.lookAt.positionEquals(last + (to - last) * (0.05f / remaining), 1e-4f))
                << "frame " << frames;
            EXPECT_EQ(shot.rotation, 0.0f);
        } else {
            // Compared exactly: the last step copies the target rather than blending towards it,
            // so no rounding rest is left.
            EXPECT_EQ(shot.lookAt, to) << "frame " << frames;
        }
    }
    // One radian at 0.05 rad a frame suggests 20 frames, but the blend runs along a straight line
    // on the picture. Near the centre that covers more angle than the nominal step, about 0.078
    // rad at first, so arrival comes somewhat earlier.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 20);
    // Within one step of the target it takes the target whole, rotation and backdrop too.
    EXPECT_EQ(shot.lookAt, to);
    EXPECT_EQ(shot.zoom, 2.0f);
    EXPECT_EQ(shot.rotation, 30.0f);
    EXPECT_EQ(shot.backdrop, "main");

    // Seen in the same direction, a different zoom is no angle: taken whole at once.
    camera->AddShot("a", to * 0.5f, 3.0f, "current", 0.0f);
    Frame();
    EXPECT_EQ(pan->GetShot().lookAt, to * 0.5f);
    EXPECT_EQ(pan->GetShot().zoom, 3.0f);
}

TEST_F(ShakeAndPanTest, SuspendedAndActivatedAgainThePanStartsAtTheTarget)
{
    cl_PanShotGenerator* pan = Add<cl_PanShotGenerator>("<shotactivator name='pan' shot='a' speed='0.5'/>");
    camera->AddShot("a", OnPicture(0.0f), 1.0f, "current", 0.0f);
    Start("pan");
    Frame();
    camera->AddShot("a", OnPicture(1.0f), 1.0f, "current", 0.0f);
    Frame();
    const Ogre::Vector3 midway = pan->GetShot().lookAt;
    // Makes sure the pan was really under way, otherwise the restart below would prove nothing.
    EXPECT_NE(midway, OnPicture(1.0f));

    cl_Command suspend("Suspend");
    EXPECT_TRUE(camera->ExecuteCmd(&suspend));
    // The pan notices on a clock step that it is no longer shown, so a frame must pass before
    // IsStarted is checked.
    Frame();
    EXPECT_FALSE(pan->IsStarted());
    // Away from both the halfway view and the old target, so a pan that resumed from where it
    // stopped would be caught.
    const Ogre::Vector3 elsewhere = OnPicture(-0.5f);
    camera->AddShot("a", elsewhere, 1.0f, "current", 0.0f);
    camera->Activate("pan");
    // Checked before any frame: activation alone already shows the new target, with no frame of
    // the old halfway view.
    EXPECT_EQ(backdrop->GetLookAt(), elsewhere);
    Frame();
    EXPECT_TRUE(pan->IsStarted());
    EXPECT_EQ(pan->GetShot().lookAt, elsewhere);
    EXPECT_EQ(backdrop->GetLookAt(), elsewhere);

    // A fixed shot stops it as well; without a camera to follow it never starts.
    camera->Activate("start");
    Frame();
    EXPECT_FALSE(pan->IsStarted());
}

TEST_F(ShakeAndPanTest, PanFollowingAFasterGeneratorLagsThenCatchesUp)
{
    auto* mover = new MovingGenerator();
    camera->AddShotGenerator("mover", mover);
    // A pan's target may be another generator as well as a fixed shot.
    cl_PanShotGenerator* pan = Add<cl_PanShotGenerator>("<shotactivator name='pan' shot='mover' speed='0.5'/>");
    Start("pan");
    Frame();
    EXPECT_EQ(pan->GetShot().lookAt, OnPicture(0.0f));
    float lag = 0.0f;
    for (int frame = 1; frame <= 5; ++frame) {
        const Ogre::Vector3 last = pan->GetShot().lookAt;
        mover->angle += 0.2f;  // 2 rad/s, four times what the pan may turn
        Frame();
        // It heads for where the generator is now, a step's share of the way.
        const Ogre::Vector3 target = mover->GetShot().lookAt;
        const Ogre::Vector3 now = pan->GetShot().lookAt;
        EXPECT_TRUE(now.positionEquals(last + (target - last) * (0.05f / Angle(last, target)), 1e-4f))
            << "frame " << frame;
        // The generator gains 0.2 rad a frame while the pan turns by roughly 0.05, so the gap must
        // widen by more than 0.1 each time.
        EXPECT_GT(Angle(now, target), lag + 0.1f) << "frame " << frame;
        lag = Angle(now, target);
        EXPECT_EQ(backdrop->GetLookAt(), now);
    }
    EXPECT_GT(lag, 0.6f);
    // The generator now stands still at 1.0 rad with the pan less than that behind, so 20 frames
    // of 0.05 rad are enough to arrive.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(pan->GetShot().lookAt, mover->GetShot().lookAt);
}

TEST_F(ShakeAndPanTest, PanStaysFiniteOnOddInput)
{
    cl_PanShotGenerator* pan = Add<cl_PanShotGenerator>("<shotactivator name='pan' shot='a' speed='0.5'/>");
    camera->AddShot("a", OnPicture(0.0f), 1.0f, "current", 0.0f);
    Start("pan");
    Frame();
    camera->AddShot("a", OnPicture(1.0f), 1.0f, "current", 0.0f);
    // Steps that are no time at all move nothing.
    for (float dt : {kNaN, -1.0f, std::numeric_limits<float>::infinity(), 0.0f}) {
        // Called directly, past the clock, so the pan itself has to reject these steps. An
        // infinite step must not count as enough time to arrive.
        pan->Update(dt);
        EXPECT_EQ(pan->GetShot().lookAt, OnPicture(0.0f)) << dt;
    }
    // A target that is not finite is not followed.
    camera->AddShot("a", Ogre::Vector3(kNaN, 0.0f, -10.0f), kNaN, "current", 0.0f);
    log.ClearLogCache();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(pan->GetShot().lookAt, OnPicture(0.0f));
    // Three frames meet the same bad target but only one message may appear, so a lasting fault
    // does not flood the log.
    EXPECT_EQ(log.Count("not finite"), 1);

    // Without a backdrop there is nothing to pan across: the target is taken whole.
    camera->AddShot("a", OnPicture(1.0f), 2.0f, "current", 0.0f);
    // Without a current scene there is no current backdrop.
    manager.SetCurrentScene(nullptr);
    log.ClearLogCache();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(pan->GetShot().lookAt, OnPicture(1.0f));
    EXPECT_EQ(pan->GetShot().zoom, 2.0f);
    EXPECT_EQ(log.Count("needs a backdrop"), 1);
}

TEST_F(ShakeAndPanTest, PanWithoutTargetStaysWhereTheCameraIs)
{
    cl_PanShotGenerator* pan = Add<cl_PanShotGenerator>("<shotactivator name='pan' speed='0.5'/>");
    // Off centre, with its own zoom and rotation, so staying here cannot be confused with falling
    // back to the "start" view.
    camera->AddShot("here", OnPicture(0.3f), 1.5f, "current", 10.0f);
    Start("here");
    camera->Activate("pan");
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(pan->GetShot().lookAt, OnPicture(0.3f));
    EXPECT_EQ(backdrop->GetLookAt(), OnPicture(0.3f));
    // A missing target is reported when the pan is built; it must not show up again as a failed
    // name lookup.
    EXPECT_FALSE(log.Contains("not found"));
}

// ---- Names that lead back to the generator ----

TEST_F(ShakeAndPanTest, TargetsAndSourcesThatLeadBackAreRefused)
{
    AddStatic("one", 1.0f);
    // The shake and pan pair appears twice, shown once from either end, because the loop has to be
    // noticed whichever generator the camera asks first.
    const struct {
        const char* name;
        std::vector<const char*> generators;
        const char* shown;
    } cases[] = {
        {"pan to itself", {"<shotactivator name='p' type='pan' shot='p'/>"}, "p"},
        {"shake of itself", {"<shotactivator name='s' type='shake' srcshot='s' xshakesrc='one'/>"}, "s"},
        {"shake of a pan to the shake",
         {"<shotactivator name='s' type='shake' srcshot='p' xshakesrc='one'/>",
          "<shotactivator name='p' type='pan' shot='s'/>"},
         "s"},
        {"pan to a shake of the pan",
         {"<shotactivator name='s' type='shake' srcshot='p' xshakesrc='one'/>",
          "<shotactivator name='p' type='pan' shot='s'/>"},
         "p"},
        {"two shakes of each other",
         {"<shotactivator name='s' type='shake' srcshot='t' xshakesrc='one'/>",
          "<shotactivator name='t' type='shake' srcshot='s' xshakesrc='one'/>"},
         "s"},
    };
    for (const auto& c : cases) {
        // Reset first, since the assignment alone would build the new camera while the old one and
        // its generators still exist.
        camera.reset();
        camera = std::make_unique<cl_Camera>();
        camera->AddShot("start", OnPicture(0.0f), 1.0f, "current", 0.0f);
        for (const char* xml : c.generators) {
            TiXmlDocument document;
            TiXmlElement* element = Element(document, xml);
            const std::string type = element->Attribute("type");
            // The cast gives both branches of the conditional a common type; the two generator
            // classes are otherwise unrelated pointers to the compiler.
            cl_ShotGenerator* generator = type == "pan" ? static_cast<cl_ShotGenerator*>(new cl_PanShotGenerator(element))
                                                        : new cl_ShakingShotGenerator(element);
            camera->AddShotGenerator(element->Attribute("name"), generator);
        }
        log.ClearLogCache();
        // Begins on a fixed shot, so the camera has a sound view to hold when the looping
        // generator is refused.
        Start("start");
        camera->Activate(c.shown);
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        EXPECT_TRUE(log.Contains("leads back")) << c.name;
        // Refused once, then the view holds still: no recursion, no drift, no NaN.
        log.ClearLogCache();
        const Ogre::Vector3 held = backdrop->GetLookAt();
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        EXPECT_FALSE(log.Contains("leads back")) << c.name;
        EXPECT_EQ(backdrop->GetLookAt(), held) << c.name;
        EXPECT_TRUE(IsFinite(camera->GetCurrentShot())) << c.name;
    }
}

// ---- Shake ----

TEST_F(ShakeAndPanTest, ShakesAlongTheWorldAxesOrInPicturePixels)
{
    AddStatic("x1", 1.0f);
    AddStatic("y2", 2.0f);
    AddStatic("z3", 3.0f);
    AddStatic("ten", 10.0f);
    const Ogre::Vector3 source(1.0f, 2.0f, -10.0f);  // on the picture
    camera->AddShot("a", source, 0.5f, "main", 15.0f);
    // Only "shake2d" selects the picture mode. Every other type here, unknown or absent, shakes
    // along the world axes.
    const struct {
        const char* type;  // nullptr: no attribute
        const char* x;
        const char* y;
        const char* z;
        bool picture;
        Ogre::Vector3 offset;  // world units, or pixels (x, y) on the picture
    } cases[] = {
        {"shake", "x1", "y2", "z3", false, {1, 2, 3}},
        {"shake3d", "x1", "y2", "z3", false, {1, 2, 3}},
        {"anything", "x1", "y2", "z3", false, {1, 2, 3}},
        {nullptr, "x1", "y2", "z3", false, {1, 2, 3}},
        {"shake3d", "nosuch", "y2", "z3", false, {0, 2, 3}},  // a name without a source gives 0
        {"shake3d", "", "", "z3", false, {0, 0, 3}},
        {"shake2d", "ten", "", "z3", true, {10, 0, 0}},  // z is not used on the picture
        {"shake2d", "", "ten", "", true, {0, 10, 0}},
        {"shake2d", "nosuch", "", "", true, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::string type = c.type ? std::string("type='") + c.type + "'" : "";
        // A separate label is needed because a null type cannot be printed as a string.
        const std::string label = c.type ? c.type : "(no type)";
        log.ClearLogCache();
        TiXmlDocument document;
        // This shake is not added to the camera, and the camera has not been started yet. GetShot
        // still finds "a" by name, so its result can be checked on its own.
        cl_ShakingShotGenerator shake(Element(document, "<shotactivator name='s' " + type +
                                                            " srcshot='a' xshakesrc='" + c.x + "' yshakesrc='" +
                                                            c.y + "' zshakesrc='" + c.z + "'/>"));
        EXPECT_EQ(shake.Is2D(), c.picture) << label;
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "has no type"), c.type ? 0 : 1) << label;
        const st_Shot shot = shake.GetShot();
        if (c.picture) {
            // Both points are converted to pixels before subtracting, which gives the shake in the
            // units of the table.
            const Ogre::Vector2 moved = backdrop->GetPixelCoords(shot.lookAt) - backdrop->GetPixelCoords(source);
            EXPECT_NEAR(moved.x, c.offset.x, 1e-3f) << label;
            EXPECT_NEAR(moved.y, c.offset.y, 1e-3f) << label;
            EXPECT_NEAR(shot.lookAt.z, -10.0f, 1e-4f) << label;  // still on the picture
            // The picture scale is world units per pixel, so a shake of 10 pixels must move the
            // look-at by 10 times the scale.
            EXPECT_NEAR(shot.lookAt.distance(source), c.offset.length() * backdrop->GetPictureScale(), 1e-4f);
        } else {
            EXPECT_TRUE(shot.lookAt.positionEquals(source + c.offset, 1e-5f)) << label << " " << shot.lookAt;
        }
        EXPECT_EQ(shot.zoom, 0.5f) << label;
        EXPECT_EQ(shot.rotation, 15.0f) << label;
        EXPECT_EQ(shot.backdrop, "main") << label;
        EXPECT_EQ(log.Errors(), 0) << label;
    }
    // The sources are read every frame.
    cl_ShakingShotGenerator* shake = Add<cl_ShakingShotGenerator>(
        "<shotactivator name='s' type='shake' srcshot='a' xshakesrc='x1' yshakesrc='y2' zshakesrc='z3'/>");
    Start("s");
    // Activation already shows the shaken view: (1, 2, -10) plus (1, 2, 3) is (2, 4, -7).
    EXPECT_EQ(backdrop->GetLookAt(), source + Ogre::Vector3(1, 2, 3));
    shake->SetShakeSourceX("ten");
    shake->SetShakeSourceY("");
    shake->SetShakeSourceZ("");
    Frame();
    EXPECT_EQ(backdrop->GetLookAt(), source + Ogre::Vector3(10, 0, 0));
}

TEST_F(ShakeAndPanTest, ShakeFallsBackWithoutBackdropSourceShotOrFiniteValues)
{
    AddStatic("ten", 10.0f);
    const Ogre::Vector3 source(1.0f, 2.0f, -10.0f);
    camera->AddShot("a", source, 1.0f, "current", 0.0f);
    // The two generators share source shot and shake source and differ only in type, so any
    // difference in their results comes from the mode.
    cl_ShakingShotGenerator* picture =
        Add<cl_ShakingShotGenerator>("<shotactivator name='p' type='shake2d' srcshot='a' xshakesrc='ten'/>");
    cl_ShakingShotGenerator* world3d =
        Add<cl_ShakingShotGenerator>("<shotactivator name='w' type='shake3d' srcshot='a' xshakesrc='ten'/>");
    Start("start");

    // Without a backdrop the picture shake leaves the shot alone (logged once); the world shake needs none.
    manager.SetCurrentScene(nullptr);
    log.ClearLogCache();
    EXPECT_EQ(picture->GetShot().lookAt, source);
    // Asked a second time to show that the message is not repeated.
    EXPECT_EQ(picture->GetShot().lookAt, source);
    EXPECT_EQ(log.Count("needs a backdrop"), 1);
    EXPECT_EQ(world3d->GetShot().lookAt, source + Ogre::Vector3(10, 0, 0));
    manager.SetCurrentScene(&scene);
    // The fallback is not permanent: once a backdrop is back, the same generator shakes again.
    EXPECT_NE(picture->GetShot().lookAt, source);

    // A value that is not finite does not shake (logged once).
    AddStatic("broken", kNaN);
    world3d->SetShakeSourceY("broken");
    log.ClearLogCache();
    // Only the broken axis drops out; x keeps its offset of 10.
    EXPECT_EQ(world3d->GetShot().lookAt, source + Ogre::Vector3(10, 0, 0));
    EXPECT_EQ(world3d->GetShot().lookAt, source + Ogre::Vector3(10, 0, 0));
    EXPECT_EQ(log.Count("no finite value"), 1);
    // Offsets too large to add up leave the look-at unshaken.
    AddStatic("huge", std::numeric_limits<float>::max());
    // The largest float plus itself overflows to infinity, so the sum has to be checked and not
    // just the two values that go into it.
    camera->AddShot("far", Ogre::Vector3(std::numeric_limits<float>::max(), 0, 0), 1.0f, "current", 0.0f);
    world3d->SetShakeSourceX("huge");
    world3d->SetSourceShot("far");
    EXPECT_TRUE(IsFinite(world3d->GetShot()));

    // Without a source shot it shows what the camera shows, unshaken.
    log.ClearLogCache();
    cl_ShakingShotGenerator* lost =
        Add<cl_ShakingShotGenerator>("<shotactivator name='lost' type='shake3d' xshakesrc='ten'/>");
    EXPECT_EQ(log.Count("has no 'srcshot'"), 1);
    camera->Activate("start");
    EXPECT_EQ(lost->GetShot().lookAt, OnPicture(0.0f));
    // Once shown itself, the generator's fallback source is its own last view. Adding the offset
    // of 10 to that would push the view further away every frame, which is why it stays unshaken.
    camera->Activate("lost");
    Frame();
    EXPECT_EQ(backdrop->GetLookAt(), OnPicture(0.0f));
    log.ClearLogCache();
    cl_ShakingShotGenerator none(nullptr);
    EXPECT_EQ(log.Errors(), 1);
    // The camera is still at the picture centre, and that is what a generator without an element
    // shows.
    EXPECT_EQ(none.GetShot().lookAt, OnPicture(0.0f));
}

}  // namespace
