// Camera-control, fade, curtain, movie, eye-sweep and visual-state actions in running sequences:
// the real camera, curtain, scene with a patch, characters and pools; a recording movie player.
#include <gtest/gtest.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include "PresentationTestSupport.h"
#include "graphics/scene/backdrops/HeadlessScene.h"
#include "assets/cl_ItemAsset.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/puppet/cl_FocusTargetControl.h"

namespace {

// A generator whose view the test moves.
class MovableGenerator : public cl_ShotGenerator {
public:
    // Returns a copy of the stored shot, so a test that changes the field between two updates
    // affects the next fetch and not a shot already handed out.
    st_Shot GetShot() override { return shot; }
    st_Shot shot;
};

// Joins the presentation world with a real camera, scene and curtain. Members are destroyed in
// reverse order of declaration, so the world and its OGRE root outlive the camera, the scene and
// the curtain declared after it.
class CameraFadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two shots differ in every channel by easy numbers: x 0 to 10, zoom 1 to 2, rotation
        // 0 to 90. Half of a linear blend is therefore x 5, zoom 1.5 and rotation 45, and a
        // mixed-up channel shows at once.
        camera.AddShot("a", Ogre::Vector3(0, 0, 0), 1.0f, "current", 0.0f);
        camera.AddShot("b", Ogre::Vector3(10, 0, 0), 2.0f, "current", 90.0f);
        generator = new MovableGenerator;
        generator->shot.lookAt = Ogre::Vector3(20, 0, 0);
        camera.AddShotGenerator("gen", generator);
    }
    void TearDown() override
    {
        // The scene stops being the current one before its backdrops go, and the texture manager
        // goes last because the patch on the backdrop uses its texture. Tests that never built a
        // patch pass through here too, with an empty scene and a null texture pointer.
        scenes.SetCurrentScene(nullptr);
        scene.ClearBackdrops();
        textures.reset();
    }

    // The current scene with a backdrop and the patch "door".
    cl_Patch* SceneWithPatch()
    {
        textures = std::make_unique<SizedTextureManager>();
        HeadlessScene::MakeTexture("door.png", 64, 32);
        Ogre::Camera* view = w.scene->createCamera("view");
        // Four to three matches the 800 by 600 backdrop made next.
        view->setAspectRatio(4.0f / 3.0f);
        auto* backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "main");
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns a pointer.
        EXPECT_TRUE(backdrop->Init(w.scene, w.scene->getRootSceneNode()->createChildSceneNode("_game"), "cam01", true));
        backdrop->SetBackgroundCam(view, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                   Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                   Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                   Ogre::Degree(60.0f).valueRadians());
        cl_Patch* patch = backdrop->AddPatch("door.png", Ogre::Vector2(100.0f, 50.0f), Ogre::Vector2::ZERO,
                                             Ogre::Vector2(64.0f, 32.0f), -1.0f, 0, 0);
        scene.SetOgreSceneManager(w.scene);
        scene.AddBackdrop(backdrop, "main");
        // A fade finds its patch by this name through the current scene, so both this entry and
        // the SetCurrentScene call below are needed.
        scene.AddPatch("door", patch);
        scenes.SetCurrentScene(&scene);
        return patch;
    }
    // The hero's head wears a material of its own that can fade.
    float HeadAlpha()
    {
        Ogre::SubEntity* head = w.hero->GetPuppet()->GetSubMesh("head").entity->getSubEntity(0);
        // Technique, pass and texture unit 0 of sub-entity 0 are the places a FadeObjectAction
        // addresses when its XML names none, so this reads the value such a fade sets.
        return head->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getAlphaBlendMode().alphaArg1;
    }
    // Call this before fading the head or reading HeadAlpha. A newly created material has a
    // technique and a pass but no texture unit, and both need unit 0 to exist.
    void FadableHead()
    {
        Ogre::MaterialPtr material =
            Ogre::MaterialManager::getSingleton().create("Test/Fade", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        material->getTechnique(0)->getPass(0)->createTextureUnitState();
        w.hero->ChangeMaterial("head", 0, "Test/Fade");
    }
    void ExpectShot(const st_Shot& expected)
    {
        const st_Shot& shot = camera.GetCurrentShot();
        EXPECT_TRUE(shot.lookAt.positionEquals(expected.lookAt, 1e-4f)) << shot.lookAt;
        EXPECT_NEAR(shot.zoom, expected.zoom, 1e-4f);
        EXPECT_NEAR(shot.rotation, expected.rotation, 1e-3f);
    }
    static st_Shot Shot(float x, float zoom, float rotation)
    {
        st_Shot shot;
        shot.lookAt = Ogre::Vector3(x, 0, 0);
        shot.zoom = zoom;
        shot.rotation = rotation;
        return shot;
    }
    // Runs the curtain's clock in steps of 0.05 s.
    void Curtain(float seconds)
    {
        // Adding 0.5 rounds to the nearest step count. Without it, a quotient that lands just
        // below a whole number in float arithmetic, say 11.9999 for 0.6 s, would be cut to 11
        // steps instead of 12.
        for (int i = 0; i < static_cast<int>(seconds / 0.05f + 0.5f); ++i)
            curtain.Update(0.05f);
    }
    // The sequence must hold at least one action, because front() on an empty list is undefined.
    cl_SeqAction* First(cl_SequenceAsset* sequence) { return sequence->GetActions().front(); }

    PresentationWorld w;
    cl_Camera camera;
    MovableGenerator* generator = nullptr;
    cl_SceneManager scenes;
    cl_Scene scene;
    std::unique_ptr<SizedTextureManager> textures;
    cl_Curtain curtain;
    // Built from the curtain's address, so it has to stay declared after the curtain; it is then
    // destroyed first.
    cl_SeamGuard<cl_Curtain> curtainSeam{&curtain};
};

} // namespace

// ---- camera ----

TEST_F(CameraFadeTest, CameraBlendsEachChannelWithItsOwnEasing)
{
    const struct {
        const char* attributes;
        // The update stops at 1 s of 2 s, a progress of 0.5. Linear channels stand halfway;
        // easeInQuad gives 0.5 * 0.5 = 0.25, so zoom is 1 + 0.25 * 1 = 1.25 in the second row and
        // x is 0.25 * 10 = 2.5 in the third.
        st_Shot halfway;
    } cases[] = {
        {R"(duration="2" shot1="a" shot2="b")", Shot(5.0f, 1.5f, 45.0f)},
        // a quadratic zoom is a quarter of the way at half time; an unknown tween is linear
        {R"(duration="2" shot1="a" shot2="b" zoomtween="easeInQuad" rotationtween="nonsense")", Shot(5.0f, 1.25f, 45.0f)},
        {R"(duration="2" shot1="a" shot2="b" focustween="easeInQuad")", Shot(2.5f, 1.5f, 45.0f)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        w.trace.entries.clear();
        // Starts each row with the camera following a generator at x 20, so the checks after Play
        // prove that starting the blend both ends the following and jumps to the first shot.
        camera.Activate("gen");
        // The counter gives each sequence an id of its own, while the action id stays "c" so that
        // one expected trace fits all rows.
        cl_SequenceAsset* sequence = w.Play(std::string(R"(<action type="CameraControlAction" id="c" )") + c.attributes + "/>",
                                            "c" + std::to_string(n++));
        EXPECT_FALSE(camera.IsFollowing()) << "no generator moves the camera during the blend";
        ExpectShot(Shot(0.0f, 1.0f, 0.0f));
        sequence->Update(1.0f);
        ExpectShot(c.halfway);
        EXPECT_EQ(w.Trace(), "c:act c:start");
        sequence->Update(1.0f);
        EXPECT_EQ(w.Trace(), "c:act c:start c:done1");
        EXPECT_EQ(camera.GetShotName(), "b");
        ExpectShot(Shot(10.0f, 2.0f, 90.0f));
    }
}

// A duration of zero or below cuts straight to the second shot. When either shot name is missing
// the camera stays where it was, even if shot1 names another shot, yet the action still completes
// so that the sequence can go on. No Update is called: all of this happens inside Start.
TEST_F(CameraFadeTest, CameraCutsWithoutDurationAndIgnoresAMissingShotName)
{
    const struct {
        const char* attributes;
        const char* shotName;
        st_Shot shot;
    } cases[] = {
        {R"(duration="0" shot1="a" shot2="b")", "b", Shot(10.0f, 2.0f, 90.0f)},
        {R"(duration="-1" shot1="a" shot2="b")", "b", Shot(10.0f, 2.0f, 90.0f)},
        {R"(duration="2" shot2="b")", "a", Shot(0.0f, 1.0f, 0.0f)},
        {R"(duration="2" shot1="b")", "a", Shot(0.0f, 1.0f, 0.0f)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        w.trace.entries.clear();
        camera.Activate("a");
        w.Play(std::string(R"(<action type="CameraControlAction" id="c" )") + c.attributes + "/>", "c" + std::to_string(n++));
        EXPECT_EQ(w.Trace(), "c:act c:start c:done1");
        EXPECT_EQ(camera.GetShotName(), c.shotName);
        ExpectShot(c.shot);
    }
}

TEST_F(CameraFadeTest, CameraFollowsAMovingSecondShotAndEndsOnItsGenerator)
{
    camera.Activate("a");
    // The name "current" takes the view the camera has at the start, here shot "a" at x 0. After 1
    // s of 2 s the blend is halfway to the generator's x 20, which gives 10.
    cl_SequenceAsset* sequence = w.Play(R"(<action type="CameraControlAction" id="c" duration="2" shot1="current" shot2="gen"/>)");
    sequence->Update(1.0f);
    ExpectShot(Shot(10.0f, 1.0f, 0.0f));
    // At 1.5 s the progress is 0.75, and 0.75 * 40 gives the 30 expected below. Had the target
    // been kept from the start, the result would be 15.
    generator->shot.lookAt.x = 40.0f;
    sequence->Update(0.5f);
    ExpectShot(Shot(30.0f, 1.0f, 0.0f));  // the second shot is fetched anew every frame
    sequence->Update(0.5f);
    EXPECT_TRUE(First(sequence)->IsDone());
    EXPECT_TRUE(camera.IsFollowing());
    EXPECT_EQ(camera.GetGeneratorName(), "gen");
}

TEST_F(CameraFadeTest, CameraSkipJumpsOnlyWhenSkippableAndAnAbortEndsTheBlend)
{
    const struct {
        const char* skip;
        // Only the exact word "true" makes the blend skippable; "yes" counts as false, like a
        // missing attribute.
        bool jumps;
    } cases[] = {{"", false}, {R"(skip="false")", false}, {R"(skip="yes")", false}, {R"(skip="true")", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skip);
        w.trace.entries.clear();
        camera.Activate("a");
        cl_SequenceAsset* sequence = w.Play(
            std::string(R"(<action type="CameraControlAction" id="c" duration="2" shot1="a" shot2="b" )") + c.skip + "/>",
            "c" + std::to_string(n++));
        sequence->Update(0.5f);
        sequence->Skip();
        if (c.jumps) {
            EXPECT_EQ(w.Trace(), "c:act c:start c:abort1");
            ExpectShot(Shot(10.0f, 2.0f, 90.0f));
            EXPECT_EQ(camera.GetShotName(), "b");
        } else {
            EXPECT_EQ(w.Trace(), "c:act c:start");
            // A quarter of the way after 0.5 s of 2 s: x 2.5, zoom 1.25, rotation 22.5. The
            // refused skip has neither moved the view nor reported anything.
            ExpectShot(Shot(2.5f, 1.25f, 22.5f));
            sequence->Update(0.5f);
            ExpectShot(Shot(5.0f, 1.5f, 45.0f));  // the blend runs on
            sequence->Abort();
            // Aborting the whole sequence sends the listener no further report, unlike a skip,
            // which reports abort1; the camera still has to land on the second shot.
            EXPECT_EQ(w.Trace(), "c:act c:start");
            EXPECT_EQ(camera.GetShotName(), "b") << "an aborted blend ends on its second shot";
            ExpectShot(Shot(10.0f, 2.0f, 90.0f));
        }
    }
}

// ---- fades of objects and patches ----

TEST_F(CameraFadeTest, ObjectAndPatchFadesRunLinearlyToTheirEndAlpha)
{
    cl_Patch* door = SceneWithPatch();
    FadableHead();
    const struct {
        const char* attributes;
        // Alpha at the start, after 0.5 s and at the end. In the second row 0.5 s of 2 s is a
        // quarter, so alpha is 0.25 + 0.25 * 0.5 = 0.375.
        float start, halfSecond, end;
    } cases[] = {
        {"", 1.0f, 0.5f, 0.0f},
        {R"(startalpha="0.25" endalpha="0.75" fadetime="2")", 0.25f, 0.375f, 0.75f},
        {R"(startalpha="abc" endalpha="" fadetime="x")", 1.0f, 0.5f, 0.0f},  // unreadable numbers keep the defaults
    };
    int n = 0;
    // Both kinds run through the same rows. The word "Patch" in the attribute text decides whether
    // alpha is read from the patch or from the head's material.
    for (const char* kind : {R"(type="FadeObjectAction" object="hero" submesh="head")", R"(type="FadePatchAction" patchname="door")"}) {
        const bool patch = std::string(kind).find("Patch") != std::string::npos;
        auto alpha = [&] { return patch ? door->GetAlpha() : HeadAlpha(); };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind) + " " + c.attributes);
            w.trace.entries.clear();
            cl_SequenceAsset* sequence =
                w.Play(std::string("<action id=\"f\" ") + kind + " " + c.attributes + "/>", "f" + std::to_string(n++));
            // The start alpha is set by Start itself, before any update, and replaces whatever the
            // row before left behind.
            EXPECT_FLOAT_EQ(alpha(), c.start);
            sequence->Update(0.5f);
            EXPECT_NEAR(alpha(), c.halfSecond, 1e-5f);
            sequence->Skip();
            EXPECT_EQ(w.Trace(), "f:act f:start") << "a skip does not cut a fade short";
            // With the 0.5 s before, this overshoots both the 1 s and the 2 s fades, so it also
            // shows that alpha stops at its end value.
            sequence->Update(2.0f);
            EXPECT_FLOAT_EQ(alpha(), c.end);
            EXPECT_EQ(w.Trace(), "f:act f:start f:done1");
        }
        // A fade time of 0 reaches the end at the first update.
        w.trace.entries.clear();
        cl_SequenceAsset* sequence =
            w.Play(std::string("<action id=\"f\" ") + kind + R"( fadetime="0"/>)", "zero" + std::to_string(n++));
        EXPECT_FLOAT_EQ(alpha(), 1.0f);
        sequence->Update(0.01f);
        EXPECT_FLOAT_EQ(alpha(), 0.0f);
        EXPECT_EQ(w.Trace(), "f:act f:start f:done1");
        // An abort halfway leaves the end alpha, not a half-faded thing.
        sequence = w.Play(std::string("<action id=\"g\" ") + kind + "/>", "abort" + std::to_string(n++));
        sequence->Update(0.5f);
        sequence->Abort();
        EXPECT_FLOAT_EQ(alpha(), 0.0f);
        // The abort sets the end alpha but does not mark the action as done.
        EXPECT_FALSE(First(sequence)->IsDone());
    }
    EXPECT_EQ(w.pools.log.Errors(), 0);
}

TEST_F(CameraFadeTest, FadesOfMissingThingsCompleteWithAnError)
{
    const struct {
        const char* action;
        const char* error;
        bool withScene;
    } cases[] = {
        {R"(<action type="FadeObjectAction" id="f" object="ghost"/>)",
         "unable to fade object with name ghost. Object was not found!", true},
        {R"(<action type="FadePatchAction" id="f" patchname="window"/>)",
         "unable to fade patch with name window. Patch was not found!", true},
        {R"(<action type="FadePatchAction" id="f" patchname="door"/>)",
         "unable to fade patch with name door. Patch was not found!", false},
    };
    SceneWithPatch();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // In the last row the patch exists but no scene is current, which gives the same error as
        // an unknown name.
        scenes.SetCurrentScene(c.withScene ? &scene : nullptr);
        w.trace.entries.clear();
        // Emptied for each row, so that the count of 1 below belongs to this row alone.
        w.pools.log.ClearLogCache();
        w.Play(c.action, "m" + std::to_string(n++));
        EXPECT_EQ(w.Trace(), "f:act f:start f:done1");
        EXPECT_EQ(w.pools.log.Count(c.error), 1);
    }
}

TEST_F(CameraFadeTest, APatchThatGoesWithItsSceneEndsTheFade)
{
    SceneWithPatch();
    cl_SequenceAsset* sequence = w.Play(R"(<action type="FadePatchAction" id="f" patchname="door"/>)");
    sequence->Update(0.25f);
    // Takes the patch away in mid-fade, in the order TearDown uses. The next update must notice
    // the loss without touching the patch, warn once and complete, or the sequence would wait
    // forever.
    scenes.SetCurrentScene(nullptr);
    scene.ClearBackdrops();
    sequence->Update(0.25f);
    EXPECT_EQ(w.Trace(), "f:act f:start f:done1");
    EXPECT_EQ(w.pools.log.Count("lost what it fades", LOGTYPE_WARNING), 1);
}

// ---- curtain ----

TEST_F(CameraFadeTest, CurtainFadesCompleteWhenTheCurtainArrives)
{
    // The order of the rows matters: the first leaves the curtain black, which is where the fade
    // from black begins.
    const struct {
        const char* action;
        float from, to;
    } cases[] = {
        {R"(<action type="FadeToBlackAction" id="c" duration="1"/>)", 0.0f, 1.0f},
        {R"(<action type="FadeFromBlackAction" id="c" duration="1"/>)", 1.0f, 0.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        w.trace.entries.clear();
        cl_SequenceAsset* sequence = w.Play(c.action, "c" + std::to_string(n++));
        EXPECT_TRUE(curtain.IsFading());
        Curtain(0.5f);
        EXPECT_NEAR(curtain.GetAlpha(), 0.5f, 0.05f);
        EXPECT_EQ(w.Trace(), "c:act c:start");
        // Together with the 0.5 s before, this makes 22 steps or 1.1 s, safely past the 1 s
        // duration. The action completes from the curtain's clock, with no update of the sequence
        // so far.
        Curtain(0.6f);
        EXPECT_FLOAT_EQ(curtain.GetAlpha(), c.to);
        EXPECT_EQ(w.Trace(), "c:act c:start c:done1");
        // The action is done already, but the sequence sees that only in its own update; an update
        // of no time at all is enough.
        sequence->Update(0.0f);
        EXPECT_TRUE(sequence->IsDone());
    }
    // Without a duration the curtain moves at once and the action completes inside its start.
    w.trace.entries.clear();
    w.Play(R"(<action type="FadeToBlackAction" id="c"/>)", "now");
    EXPECT_FLOAT_EQ(curtain.GetAlpha(), 1.0f);
    EXPECT_EQ(w.Trace(), "c:act c:start c:done1");
}

TEST_F(CameraFadeTest, CurtainFadesCutShortBySkipOrAbortEndAtTheirTarget)
{
    const struct {
        const char* action;
        bool abort;
        float alpha;
        // A skip is reported differently by the two kinds: the fade to black reports abort1, the
        // fade from black done1. An abort of the sequence reports nothing. In all four rows the
        // curtain jumps to its target.
        const char* trace;
    } cases[] = {
        {R"(<action type="FadeToBlackAction" id="c" duration="1"/>)", false, 1.0f, "c:act c:start c:abort1"},
        {R"(<action type="FadeFromBlackAction" id="c" duration="1"/>)", false, 0.0f, "c:act c:start c:done1"},
        {R"(<action type="FadeToBlackAction" id="c" duration="1"/>)", true, 1.0f, "c:act c:start"},
        {R"(<action type="FadeFromBlackAction" id="c" duration="1"/>)", true, 0.0f, "c:act c:start"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.abort ? " aborted" : " skipped"));
        w.trace.entries.clear();
        cl_SequenceAsset* sequence = w.Play(c.action, "c" + std::to_string(n++));
        Curtain(0.5f);
        if (c.abort)
            sequence->Abort();
        else
            sequence->Skip();
        EXPECT_FLOAT_EQ(curtain.GetAlpha(), c.alpha);
        EXPECT_FALSE(curtain.IsFading());
        Curtain(1.0f);
        // Moves the curtain down and up at once, so an action still registered with it would be
        // told of an arrival and add to the trace.
        curtain.Down(0.0f);
        curtain.Up(0.0f);
        EXPECT_EQ(w.Trace(), c.trace) << "the action no longer listens to the curtain";
    }
}

TEST_F(CameraFadeTest, ACurtainFadeDeletedWhileListeningLeavesTheCurtain)
{
    w.Play(R"(<action type="FadeToBlackAction" id="c" duration="1"/>)");
    // Deletes the action in mid-fade. Its destruction must take it off the curtain's listeners,
    // while the curtain itself carries on to full black.
    w.sequences.clear();
    Curtain(1.1f);  // would reach a deleted listener
    EXPECT_FLOAT_EQ(curtain.GetAlpha(), 1.0f);
}

// ---- movie ----

TEST_F(CameraFadeTest, MovieCompletesAtTheFirstUpdateAfterItEnded)
{
    cl_SequenceAsset* sequence = w.Play(R"(<action type="PlayMovieAction" id="m" movieref="intro"/>)");
    EXPECT_EQ(w.movies.calls, "play:intro;");
    sequence->Update(0.5f);
    sequence->Skip();
    sequence->Update(0.5f);
    EXPECT_EQ(w.Trace(), "m:act m:start") << "only the movie's own end completes it";
    // Ends the movie by the flag and not by StopMovie, so the recorded calls can show that the
    // action asks for no stop when the movie ends by itself.
    w.movies.playing = false;
    sequence->Update(0.01f);
    EXPECT_EQ(w.Trace(), "m:act m:start m:done1");
    EXPECT_EQ(w.movies.calls, "play:intro;");

    // An aborted sequence stops its movie.
    w.trace.entries.clear();
    cl_SequenceAsset* aborted = w.Play(R"(<action type="PlayMovieAction" id="m" movieref="outro"/>)", "aborted");
    aborted->Abort();
    // The recorder's text is never cleared in this test, so the calls of the first movie still
    // stand in front.
    EXPECT_EQ(w.movies.calls, "play:intro;play:outro;stop;");
    EXPECT_FALSE(First(aborted)->IsDone());

    // Without a movie player the action completes with a warning.
    cl_Seam<IMoviePlayer>::Uninstall(&w.movies);
    w.trace.entries.clear();
    w.Play(R"(<action type="PlayMovieAction" id="m" movieref="intro"/>)", "none");
    // Installed again before the checks, so the recorder is back on the seam when its destructor
    // uninstalls it.
    cl_Seam<IMoviePlayer>::Install(&w.movies);
    EXPECT_EQ(w.Trace(), "m:act m:start m:done1");
    EXPECT_EQ(w.pools.log.Count("found no movie player", LOGTYPE_WARNING), 1);
}

// ---- eye sweep and visual state ----

TEST_F(CameraFadeTest, EyeSweepSetsTheDefaultAngleOfItsCharacter)
{
    const struct {
        const char* attributes;
        // A pointer to member lets the table name a character of the world without holding the
        // object; null marks the row whose character does not exist. That row must still complete,
        // without an error. The first row gives no charref and so reaches the hero, the avatar.
        cl_Character* PresentationWorld::*character;
        float degrees;
    } cases[] = {
        {R"(eyesweepangle="30")", &PresentationWorld::hero, 30.0f},
        {R"(charref="keeper" eyesweepangle="-15.5")", &PresentationWorld::keeper, -15.5f},
        {R"(charref="nobody" eyesweepangle="10")", nullptr, 0.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        w.trace.entries.clear();
        w.Play(std::string(R"(<action type="EyeSweepAction" id="e" )") + c.attributes + "/>", "e" + std::to_string(n++));
        EXPECT_EQ(w.Trace(), "e:act e:start e:done1");
        if (c.character) {
            EXPECT_FLOAT_EQ((w.*(c.character))->GetFocusTargetControl()->GetDefaultSweepAngle().valueDegrees(), c.degrees);
        }
    }
    EXPECT_EQ(w.pools.log.Errors(), 0);
}

TEST_F(CameraFadeTest, VisualStateReachesTheStoredStateAndTheSceneObject)
{
    cl_PoolManager* pools = &w.pools.pools;
    const struct {
        const char* attributes;
        const char* assetId;
        const char* state;
        // False for the lamp, an item without a character in the scene, so only its stored state
        // is checked. The characters must show the new state in both places.
        bool sceneObject;
    } cases[] = {
        {R"(assetid="lamp" visualstate="lit")", "lamp", "lit", false},
        {R"(assetid="avatar" visualstate="sad")", "hero", "sad", true},  // the current character
        {R"(assetid="keeper" visualstate="angry")", "keeper", "angry", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        w.trace.entries.clear();
        w.Play(std::string(R"(<action type="VisualStateAction" id="v" )") + c.attributes + "/>", "v" + std::to_string(n++));
        EXPECT_EQ(w.Trace(), "v:act v:start v:done1");
        ASSERT_TRUE(pools->GetItemOrCharacter(c.assetId));
        EXPECT_EQ(pools->GetItemOrCharacter(c.assetId)->GetVisualState(), c.state);
        if (c.sceneObject) {
            EXPECT_EQ(w.characters->GetCharacter(c.assetId)->GetVisualState(), c.state);
        }
    }
    EXPECT_EQ(w.pools.log.Errors(), 0);

    w.trace.entries.clear();
    // An unknown asset still lets the action complete, with the error logged once.
    w.Play(R"(<action type="VisualStateAction" id="v" assetid="ghost" visualstate="x"/>)", "ghost");
    EXPECT_EQ(w.Trace(), "v:act v:start v:done1");
    EXPECT_EQ(w.pools.log.Count("SetVisualStateAction 'v' could not find an asset, character or item called 'ghost'!"), 1);
}

// ---- writing back ----

TEST_F(CameraFadeTest, WritingBackKeepsEachKindsAttributes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(<action type="CameraControlAction" id="c"/>)", R"(<action id="c" type="CameraControlAction" duration="0" skip="false" />)"},
        {R"(<action type="CameraControlAction" id="c" duration="1.5" shot1="a" shot2="b" zoomtween="easeInQuad" focustween="x" rotationtween="y" skip="true"/>)",
         R"(<action id="c" type="CameraControlAction" duration="1.5" shot1="a" shot2="b" zoomtween="easeInQuad" focustween="x" rotationtween="y" skip="true" />)"},
        {R"(<action type="FadeObjectAction" id="f"/>)",
         R"(<action id="f" type="FadeObjectAction" object="" submesh="" subEntity="0" pass="0" textureUnit="0" startalpha="1" endalpha="0" fadetime="1" />)"},
        {R"(<action type="FadeObjectAction" id="f" object="hero" submesh="head" subEntity="1" pass="2" textureUnit="3" startalpha="0.25" endalpha="0.5" fadetime="2"/>)",
         R"(<action id="f" type="FadeObjectAction" object="hero" submesh="head" subEntity="1" pass="2" textureUnit="3" startalpha="0.25" endalpha="0.5" fadetime="2" />)"},
        {R"(<action type="FadePatchAction" id="f" patchname="door" startalpha="0.25"/>)",
         R"(<action id="f" type="FadePatchAction" patchname="door" startalpha="0.25" endalpha="0" fadetime="1" />)"},
        {R"(<action type="FadeToBlackAction" id="b" duration="0.75"/>)", R"(<action id="b" type="FadeToBlackAction" duration="0.75" />)"},
        {R"(<action type="FadeFromBlackAction" id="b"/>)", R"(<action id="b" type="FadeFromBlackAction" duration="0" />)"},
        {R"(<action type="PlayMovieAction" id="m" movieref="intro"/>)", R"(<action id="m" type="PlayMovieAction" movieref="intro" />)"},
        {R"(<action type="EyeSweepAction" id="e"/>)", R"(<action id="e" type="EyeSweepAction" charref="avatar" eyesweepangle="0" />)"},
        {R"(<action type="VisualStateAction" id="v" assetid="lamp" visualstate="lit"/>)",
         R"(<action id="v" type="VisualStateAction" assetid="lamp" visualstate="lit" />)"},
    };
    for (const auto& c : cases) {
        TiXmlDocument document;
        document.Parse(c.in);
        // Builds the action straight from its node, with no sequence around it and without
        // starting it. The kinds are known because the world's constructor registered them. Shot
        // and tween names that were not given are left out on writing, while numbers and flags are
        // written with their defaults.
        std::unique_ptr<cl_SeqAction> action = cl_SequencePool::ActionFromNode(document.RootElement());
        ASSERT_TRUE(action) << c.in;
        TiXmlElement written("action");
        action->ToXml(&written);
        EXPECT_EQ(PrintXml(&written), c.out);
    }
}
