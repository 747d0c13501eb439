/*
 * Checks how cl_Camera picks, follows and restores shots, using a headless scene with three
 * backdrops that share one eye position. MakeCamera fills a camera with fixed shots and generators
 * and then initialises it on a 16:9 or 4:3 OGRE camera. Activate applies a view to the current
 * backdrop at once, while a followed generator is asked again in Update, so many checks read the
 * backdrop both before and after a frame. Further tests drive the camera by commands, attach it to
 * scene nodes, save and reload it, and feed it zooms it has to refuse.
 */
#include <gtest/gtest.h>
#include <memory>
#include <limits>
#include <iterator>
#include <cmath>
#include <tinyxml.h>
#include "SceneTestSupport.h"
#include "common/Command.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

// A generator whose view the test sets.
class FixedGenerator : public cl_ShotGenerator {
public:
    // The shot is a public member, so a test can change the view after handing the generator to
    // the camera and see whether the camera picks it up.
    explicit FixedGenerator(const Ogre::Vector3& lookAt) { shot.lookAt = lookAt; }
    st_Shot GetShot() override { return shot; }
    st_Shot shot;
};

// A generator that shows another shot by name, moved one unit along x.
class ChainGenerator : public cl_ShotGenerator {
public:
    explicit ChainGenerator(std::string source) : source(std::move(source)) {}
    st_Shot GetShot() override
    {
        // Goes back into the camera while the camera is already asking this generator. That
        // re-entry is what makes endless loops possible and what the refusal test relies on.
        st_Shot shot = GetCamera()->GetShot(source);
        shot.lookAt.x += 1.0f;
        return shot;
    }
    std::string source;
};

// The camera is not built in SetUp, because its shots must be there before Init; tests do it
// themselves, mostly through MakeCamera.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager knows the current scene, and the scene its OGRE scene manager, before
        // backdrops and cameras are added.
        manager.Init(world.scene, world.camera);
        manager.SetCurrentScene(&scene);
        scene.SetOgreSceneManager(world.scene);
        for (const char* name : {"default", "hall", "main"}) {
            // Passed to the scene as a raw pointer and not deleted here; TearDown gets rid of the
            // backdrops through ClearBackdrops.
            auto* backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), name);
            backdrop->Init(world.scene, world.gameRoot, std::string("cam_") + name, true);
            backdrop->SetBackgroundCam(world.camera, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                       Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                       Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                       Ogre::Degree(60.0f).valueRadians());
            scene.AddBackdrop(backdrop, name);
        }
        wide = world.scene->createCamera("wide");
        // Widescreen is decided by the aspect ratio of the OGRE camera passed to Init, so these
        // two cameras stand for the two kinds of screen.
        wide->setAspectRatio(16.0f / 9.0f);
        narrow = world.scene->createCamera("narrow");
        narrow->setAspectRatio(4.0f / 3.0f);
    }
    void TearDown() override
    {
        // The camera goes first, while the scene and the backdrops it works on still exist.
        camera.reset();
        manager.SetCurrentScene(nullptr);
        scene.ClearBackdrops();
    }
    // A camera over the scene, 16:9 or 4:3, with shots added before Init.
    void MakeCamera(bool widescreen, const std::function<void(cl_Camera&)>& fill)
    {
        // The old camera is destroyed before the new one is constructed. The next line alone would
        // build the new one first and have two alive for a moment.
        camera.reset();
        camera.reset(new cl_Camera());
        fill(*camera);
        camera->Init(widescreen ? wide : narrow);
    }
    bool Logged(const std::string& text) const
    {
        // Looks for the text anywhere in a line and in messages of any type. Lines pile up during
        // a test, so callers clear the log when an earlier message could match.
        for (const auto& line : log.lines)
            if (line.first.find(text) != std::string::npos)
                return true;
        return false;
    }
    bool Send(const char* id, std::vector<std::string> args)
    {
        cl_Command command(id);
        for (const std::string& a : args)
            command.GetInArg(-1)->SetString(a);
        return camera->ExecuteCmd(&command);
    }

    cl_CapturingLogger log;
    HeadlessScene world;
    cl_SceneManager manager;
    cl_Scene scene;
    Ogre::Camera* wide = nullptr;
    Ogre::Camera* narrow = nullptr;
    std::unique_ptr<cl_Camera> camera;
};

// The points differ in x alone, so a wrong shot shows up in a single number.
const Ogre::Vector3 kA(1, 0, 0), kB(2, 0, 0), kC(3, 0, 0), kD(4, 0, 0);

TEST_F(CameraTest, WidescreenPrefersTheWVariants)
{
    // In the widescreen "track" row the fixed shot shows kA on activation, and the next Update
    // replaces it with kD from "track_w". On 4:3 the generator is out of reach, so kA stays.
    const struct {
        bool wide;
        const char* name;
        Ogre::Vector3 shown;
        Ogre::Vector3 followed;  // after a frame
    } cases[] = {
        {true, "door", kB, kB},  {false, "door", kA, kA},  // shot and its "_w" variant
        {true, "gate", kC, kC},  {false, "gate", kC, kC},  // no variant: the plain name
        // A shot of the name comes before a generator's view, but the generator is followed.
        {true, "track", kA, kD}, {false, "track", kA, kA},
    };
    for (const auto& c : cases) {
        MakeCamera(c.wide, [](cl_Camera& cam) {
            cam.AddShot("door", kA, 1.0f, "default", 0.0f);
            cam.AddShot("door_w", kB, 1.0f, "default", 0.0f);
            cam.AddShot("gate", kC, 1.0f, "default", 0.0f);
            cam.AddShot("track", kA, 1.0f, "default", 0.0f);
            cam.AddShotGenerator("track_w", new FixedGenerator(kD));
        });
        EXPECT_EQ(camera->IsWidescreen(), c.wide);
        camera->Activate(c.name);
        EXPECT_EQ(scene.GetCurrentBackdrop()->GetLookAt(), c.shown) << c.name << " wide " << c.wide;
        EXPECT_EQ(camera->GetShot(c.name).lookAt, c.shown) << c.name;
        camera->Update(0.02f);
        EXPECT_EQ(scene.GetCurrentBackdrop()->GetLookAt(), c.followed) << c.name << " wide " << c.wide;
    }
    EXPECT_TRUE(camera->HasShotGenerator("track") == false);  // 4:3: "track_w" is not seen
    log.lines.clear();
    // "current" is a reserved name for the view now shown and logs nothing. An unknown name falls
    // back to the same view but does log.
    camera->GetShot("current");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(camera->GetShot("nothing").lookAt, camera->GetCurrentShot().lookAt);
    EXPECT_TRUE(Logged("Shot 'nothing' not found."));
}

// "self" asks for itself, while "ping" and "pong" ask for each other, so a check on the direct
// caller alone would miss the second case.
TEST_F(CameraTest, GeneratorsThatLeadBackToThemselvesAreRefused)
{
    MakeCamera(false, [](cl_Camera& cam) {
        cam.AddShot("fixed", kA, 1.0f, "default", 0.0f);
        cam.AddShotGenerator("chain", new ChainGenerator("fixed"));
        cam.AddShotGenerator("self", new ChainGenerator("self"));
        cam.AddShotGenerator("ping", new ChainGenerator("pong"));
        cam.AddShotGenerator("pong", new ChainGenerator("ping"));
    });
    // A chain that ends in a fixed shot is followed.
    EXPECT_EQ(camera->GetShot("chain").lookAt, kA + Ogre::Vector3(1, 0, 0));
    EXPECT_FALSE(Logged("leads back"));
    for (const char* name : {"self", "ping"}) {
        log.lines.clear();
        camera->GetShot(name);  // returns instead of overflowing the stack
        EXPECT_TRUE(Logged("leads back to itself")) << name;
    }
}

TEST_F(CameraTest, DefaultShotRules)
{
    // "avatar_" plus the backdrop's name wins over "default_" plus the name, and the backdrop
    // "default" also takes the bare names in that order. Failing those, widescreen falls back to a
    // shot on the backdrop ending in "_w" and 4:3 to one without it. So "a_wide" and "c" give
    // nothing on widescreen.
    const struct {
        std::vector<const char*> shots;  // all on the backdrop "hall" unless named "avatar"/"default"
        bool wide;
        const char* backdrop;
        const char* chosen;
    } cases[] = {
        {{"avatar_hall", "default_hall"}, false, "hall", "avatar_hall"},
        {{"default_hall", "x_hall"}, false, "hall", "default_hall"},
        {{"avatar", "default"}, false, "default", "avatar"},
        {{"default", "other"}, false, "default", "default"},
        {{"b_w", "a"}, true, "hall", "b_w"},
        {{"b_w", "a"}, false, "hall", "a"},
        {{"a_wide", "c"}, true, "hall", ""},  // "_w" not at the end does not count as a variant
        {{}, false, "hall", ""},
    };
    for (const auto& c : cases) {
        MakeCamera(c.wide, [&](cl_Camera& cam) {
            for (const char* name : c.shots) {
                const std::string n = name;
                cam.AddShot(n, kA, 1.0f, n == "avatar" || n == "default" ? "default" : "hall", 0.0f);
            }
        });
        // Starts from an empty name, so that an empty result means that no shot was chosen, not
        // that an old one happened to match.
        camera->Activate("");
        camera->ActivateDefaultShot(c.backdrop);
        EXPECT_EQ(camera->GetShotName(), c.chosen) << c.backdrop << " wide " << c.wide;
    }
}

TEST_F(CameraTest, ShotOnAnotherBackdropShowsOnceThenThatBackdropsDefault)
{
    MakeCamera(false, [](cl_Camera& cam) {
        cam.AddShot("default", kA, 1.0f, "default", 0.0f);
        cam.AddShot("door", kB, 0.5f, "hall", 90.0f);
        cam.AddShotGenerator("avatar_hall", new FixedGenerator(kC));
    });
    // Switching the backdrop through the scene also makes the camera choose that backdrop's
    // default shot.
    scene.ActivateBackdrop("default");
    EXPECT_EQ(camera->GetShotName(), "default");
    // Activating a shot on another backdrop switches to it and applies the shot. The default of
    // "hall" is then taken up as well, here a generator, so the view of "door" lasts until the
    // next Update.
    camera->Activate("door");
    EXPECT_EQ(scene.GetBackdropName(), "hall");
    cl_Backdrop* hall = scene.GetCurrentBackdrop();
    EXPECT_EQ(hall->GetLookAt(), kB);
    EXPECT_FLOAT_EQ(hall->GetZoom(), 0.5f);
    // Shots take their rotation in degrees, while the backdrop reports radians: 90 becomes half of
    // pi.
    EXPECT_NEAR(hall->GetRotation(), Ogre::Math::HALF_PI, 1e-5f);
    EXPECT_EQ(camera->GetGeneratorName(), "avatar_hall");
    EXPECT_TRUE(camera->IsFollowing());
    camera->Update(0.02f);
    EXPECT_EQ(hall->GetLookAt(), kC);

    // The same backdrop again: no switch, no default shot.
    camera->Activate("door");
    // This time "hall" is already showing, so the shot stays active instead of giving way to the
    // generator.
    EXPECT_EQ(camera->GetShotName(), "door");
    EXPECT_FALSE(camera->IsFollowing());
}

TEST_F(CameraTest, CameraCommands)
{
    MakeCamera(false, [](cl_Camera& cam) {
        cam.AddShot("door", kB, 1.0f, "default", 0.0f);
        cam.AddShotGenerator("track", new FixedGenerator(kC));
    });
    Ogre::SceneNode* rail = world.gameRoot->createChildSceneNode("rail");
    // The rows run in order on one camera, and each starts from the state the last one left.
    // Suspending or attaching stops the following without forgetting the generator: Resume, or
    // AttachTo with an empty name, takes it up again. Rejected commands, with a wrong number of
    // arguments, an unknown node or an unknown id, change neither the following nor the parent.
    const struct {
        const char* id;
        std::vector<std::string> args;
        bool result;
        bool following;
        const char* parent;  // the node the camera's own node hangs from
    } cases[] = {
        {"ActivateShot", {"track"}, true, true, ""},
        {"Suspend", {}, true, false, ""},
        {"Resume", {}, true, true, ""},
        {"ActivateShot", {}, false, true, ""},
        {"ActivateShot", {"door", "track"}, false, true, ""},
        {"AttachTo", {"rail"}, true, false, "rail"},
        {"AttachTo", {"nowhere"}, false, false, "rail"},
        {"AttachTo", {}, false, false, "rail"},
        {"AttachTo", {""}, true, true, ""},
        {"Zoom", {"2"}, false, true, ""},
        {"ActivateShot", {"door"}, true, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.id, c.args), c.result) << c.id << " " << c.args.size();
        EXPECT_EQ(camera->IsFollowing(), c.following) << c.id;
        // The camera hangs from a node of its own, and AttachTo moves that node, so the test looks
        // one level further up. A parent that is the scene root counts as unattached and is
        // written as "".
        Ogre::SceneNode* own = narrow->getParentSceneNode();
        Ogre::SceneNode* parent = own ? own->getParentSceneNode() : nullptr;
        EXPECT_EQ(parent && parent != world.scene->getRootSceneNode() ? parent->getName() : "", c.parent) << c.id;
    }
    EXPECT_TRUE(Logged("nowhere"));
    // Suspended, the generator's view is not applied.
    Send("ActivateShot", {"track"});
    Send("Suspend", {});
    // Changes the generator's view while the camera is suspended: the next Update must leave kC on
    // show, and the one after Resume must bring kD.
    static_cast<FixedGenerator*>(camera->GetShotGenerator("track"))->shot.lookAt = kD;
    camera->Update(0.02f);
    EXPECT_EQ(scene.GetCurrentBackdrop()->GetLookAt(), kC);
    Send("Resume", {});
    camera->Update(0.02f);
    EXPECT_EQ(scene.GetCurrentBackdrop()->GetLookAt(), kD);
    EXPECT_EQ(rail->numAttachedObjects(), 0u);
}

// Attached, the camera keeps its place relative to the node and moves with it; the node stays
// where the scene put it. Attaching and detaching make no nodes.
TEST_F(CameraTest, AnAttachedCameraMovesWithItsNodeWithoutMovingIt)
{
    // Uses the world's camera, the one handed to SetBackgroundCam in SetUp, and not the wide or
    // narrow one.
    camera.reset(new cl_Camera());
    camera->AddShot("door", kB, 1.0f, "default", 0.0f);
    camera->Init(world.camera);
    camera->Activate("door");
    // Refreshes the derived transforms down the tree before a world position is read.
    world.scene->getRootSceneNode()->_update(true, false);
    const Ogre::Vector3 eye = world.camera->getDerivedPosition();
    // Counts a node together with all its descendants. It is a std::function because the lambda
    // has to call itself by name.
    std::function<size_t(Ogre::Node*)> count = [&](Ogre::Node* node) {
        size_t n = 1;
        for (Ogre::Node* child : node->getChildren())
            n += count(child);
        return n;
    };
    Ogre::SceneNode* rail = world.gameRoot->createChildSceneNode("rail", Ogre::Vector3(10, 0, 0));
    // Taken after the rail exists, so any later difference comes from attaching and detaching.
    const size_t nodes = count(world.scene->getRootSceneNode());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Undoes the 5 units of y from the round before, so all rounds start alike and a node
        // leaked in one would show in the count.
        rail->setPosition(10, 0, 0);
        EXPECT_TRUE(Send("AttachTo", {"rail"}));
        // Activating a shot places the camera again. While attached, that must change the camera's
        // own offset and leave the rail at (10, 0, 0).
        camera->Activate("door");
        EXPECT_EQ(rail->getPosition(), Ogre::Vector3(10, 0, 0));
        world.scene->getRootSceneNode()->_update(true, false);
        EXPECT_TRUE(world.camera->getDerivedPosition().positionEquals(eye + Ogre::Vector3(10, 0, 0)));
        rail->translate(0, 5, 0);
        world.scene->getRootSceneNode()->_update(true, false);
        EXPECT_TRUE(world.camera->getDerivedPosition().positionEquals(eye + Ogre::Vector3(10, 5, 0)));

        EXPECT_TRUE(Send("AttachTo", {""}));
        // After detaching, the shot is applied again and must bring the camera back to the
        // original eye, with no trace of the rail's offset.
        camera->Activate("door");
        world.scene->getRootSceneNode()->_update(true, false);
        EXPECT_TRUE(world.camera->getDerivedPosition().positionEquals(eye));
        EXPECT_EQ(count(world.scene->getRootSceneNode()), nodes);
    }
}

TEST_F(CameraTest, SavedCameraElementRestoresTheViewAtTheNextInit)
{
    auto fill = [](cl_Camera& cam) {
        cam.AddShot("default", kA, 1.0f, "default", 0.0f);
        cam.AddShot("door", kB, 1.0f, "default", 0.0f);
        cam.AddShotGenerator("track", new FixedGenerator(kC));
    };
    // A followed generator and a fixed shot are saved under different attributes, so loading can
    // tell which kind to restore.
    const struct {
        const char* active;
        const char* attribute;
    } cases[] = {{"track", "ShotActivator"}, {"door", "shot"}};
    for (const auto& c : cases) {
        MakeCamera(false, fill);
        camera->Activate(c.active);
        TiXmlElement saved("camera");
        camera->WriteCameraElement(&saved);
        EXPECT_STREQ(saved.Attribute(c.attribute), c.active);
        camera->DeInit();
        // Reading stores the saved name and Init acts on it. The shots have to be added again in
        // between, or the name would find nothing.
        camera->ReadCameraElement(&saved);
        fill(*camera);
        camera->Init(narrow);
        // Init uses up the stored name, so that a later Init does not jump back to the saved view.
        EXPECT_EQ(camera->GetShotAfterLoad(), "");
        EXPECT_EQ(std::string(c.active) == "track" ? camera->GetGeneratorName() : camera->GetShotName(), c.active);
    }
    // A second generator under one id replaces the first.
    log.lines.clear();
    camera->AddShotGenerator("track", new FixedGenerator(kD));
    EXPECT_TRUE(Logged("A Shot Generator with the id 'track' already is registered."));
    EXPECT_EQ(camera->GetShot("track").lookAt, kD);

    st_Shot a, b;
    a.lookAt = kA;
    a.zoom = 2.0f;
    a.backdrop = "hall";
    b.lookAt = kC;
    b.rotation = 10.0f;
    // A weight of 0 keeps the view of the first shot, but not its backdrop: a mix belongs to the
    // backdrop now shown.
    const st_Shot mixed = cl_Camera::GetMixedShot(a, b, 0.0f);
    EXPECT_EQ(mixed.lookAt, kA);
    EXPECT_EQ(mixed.zoom, 2.0f);
    EXPECT_EQ(mixed.backdrop, "current");
    // Halfway between rotation 0 and 10 is 5.
    EXPECT_EQ(cl_Camera::GetMixedShot(a, b, 0.5f, 1.0f, 0.5f).rotation, 5.0f);
}

}  // namespace

namespace {

TEST_F(CameraTest, GeometryHelpersAndDebugThings)
{
    MakeCamera(false, [](cl_Camera& cam) {
        cam.AddShot("default", Ogre::Vector3::ZERO, 1.0f, "default", 0.0f);
        cam.AddShot("door", kA, 1.0f, "default", 0.0f);
        cam.AddShot("door_w", kB, 1.0f, "default", 0.0f);
        cam.AddShotGenerator("track", new FixedGenerator(kC));
    });
    cl_Backdrop* backdrop = scene.GetCurrentBackdrop();
    ASSERT_NE(backdrop, nullptr);
    // From the eye at (0, 0, 100): straight ahead and 45 degrees to the side.
    st_Shot ahead, side;
    side.lookAt = Ogre::Vector3(100, 0, 0);
    // The eye is 100 units in front of the plane and the second target 100 units to the side, so
    // the angle is atan(100 / 100), a quarter of pi.
    EXPECT_NEAR(camera->GetAngleBetweenShots(ahead, side), Ogre::Math::PI / 4, 1e-5f);
    EXPECT_EQ(camera->GetPixel(Ogre::Vector3(3, 4, 0)), backdrop->GetPixelCoords(Ogre::Vector3(3, 4, 0)));
    // The ray from the eye through the point, to the picture plane at z = 0.
    const Ogre::Vector3 image = camera->GetPositionOnBackdrop(Ogre::Vector3(3, 4, 50), "ignored");
    EXPECT_NEAR(image.x, 6.0f, 1e-4f);
    EXPECT_NEAR(image.y, 8.0f, 1e-4f);
    EXPECT_NEAR(image.z, 0.0f, 1e-4f);
    TiXmlElement things("things");
    camera->AddThings(&things);
    std::vector<std::string> listed;
    for (TiXmlElement* t = things.FirstChildElement("thing"); t; t = t->NextSiblingElement("thing"))
        listed.push_back(std::string(t->Attribute("name")) + ":" + t->Attribute("type"));
    // Fixed shots are listed before generators. "door_w" is left out, as this camera is 4:3.
    EXPECT_EQ(listed, (std::vector<std::string>{"default:shot", "door:shot", "track:shotactivator"}));
}

}  // namespace

// A zoom that is no finite number above 0 would divide the projection by zero or worse: a shot
// with one is kept with zoom 1 and an error, and the backdrop refuses one and keeps its zoom.
TEST_F(CameraTest, ZoomsThatAreNoNumberAboveZeroAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float zoom;
        float applied;
    } cases[] = {{0.0f, 1.0f}, {-2.0f, 1.0f}, {nan, 1.0f}, {inf, 1.0f}, {-inf, 1.0f}, {0.5f, 0.5f}};
    MakeCamera(false, [&](cl_Camera& cam) {
        for (size_t i = 0; i < std::size(cases); ++i)
            cam.AddShot("shot" + std::to_string(i), kA, cases[i].zoom, "default", 0.0f);
    });
    // The five bad zooms are reported once each while the shots are added, before any of them is
    // activated.
    EXPECT_EQ(log.Errors(), 5) << log.All();
    cl_Backdrop* backdrop = scene.GetCurrentBackdrop();
    ASSERT_NE(backdrop, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].zoom);
        camera->Activate("shot" + std::to_string(i));
        EXPECT_FLOAT_EQ(backdrop->GetZoom(), cases[i].applied);
        log.lines.clear();
        // The backdrop now has the zoom of the shot, 1 for the bad rows. Refusing the raw value
        // must leave that 1 in place.
        backdrop->SetZoom(cases[i].zoom);
        EXPECT_FLOAT_EQ(backdrop->GetZoom(), cases[i].applied);
        // NaN compares unequal to everything, so its row falls on the side that expects an error,
        // like the other refused values.
        EXPECT_EQ(log.Errors(), cases[i].zoom == cases[i].applied ? 0 : 1);
        const Ogre::Matrix4 projection = backdrop->GetProjectionMatrixTransform();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(std::isfinite(projection[r][c]));
    }
}
