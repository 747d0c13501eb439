// The character's action machine over the demo hero, the demo floor's navmesh and controls whose
// results the tests report by hand: each action kind's success, failure, supersession and the
// cases that need no step, the order of OnStart and OnDone, and stopping.
#include <utility>
#include <OgreSceneNode.h>
#include "graphics/characters/CharacterTestSupport.h"

namespace {

::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(new cl_PuppetOgreEnvironment);

// The straight line from the start at (50, 0, 50) enters the hole at (200, 0, 125) and leaves it
// at (300, 0, 175), so the path has to bend around it.
const Ogre::Vector3 FAR_POINT(450, 0, 250);  // beyond the hole: a path of several legs
// 10 units from where the character stands, so a move to it skips both the start turn and the
// walk.
const Ogre::Vector3 NEAR_POINT(60, 0, 50);   // within the minimum walk distances

// The members are public because the lambdas of the case table are not members and reach into the
// fixture from outside.
class CharacterActionTest : public CharacterTest {
public:
    void SetUp() override
    {
        // Must come first: it creates the scene manager, the parent node and the scene that Node
        // and Helper use below.
        CharacterTest::SetUp();
        far = Node("far", FAR_POINT);
        near = Node("near", NEAR_POINT);
        // The LeaveScene calls below go by this pair of helpers: first to the target, which lies
        // at FAR_POINT, then on to sp_default itself.
        Helper("sp_default", Ogre::Vector3(480, 0, 20));
        Helper("sp_default_target", Ogre::Vector3(450, 0, 250));
        Helper("spot", Ogre::Vector3(100, 0, 20));
        // Without a current scene, leaving, entering and an animation at a place fail at once, as
        // WithoutASceneTheInitiatorsHearAFailure shows.
        UseScene();
    }
    // "turn+" success, "turn-" failure, "turn^" started, "turn~" cancelled; likewise "move"
    // and "anim"; "tick" one update of a tenth of a second.
    void Report(const std::string& event)
    {
        if (event == "tick") {
            hero->Update(0.1f);
            return;
        }
        // The last character is the result and the rest the control: "turn+" gives "turn" and '+'.
        const std::string kind = event.substr(0, event.size() - 1);
        // A kind other than "turn" or "move" goes to the special animation control. The casts give
        // the branches one common type, which the conditional operator needs for pointers to
        // different control classes.
        cl_PuppetControl* control = kind == "turn" ? static_cast<cl_PuppetControl*>(Turn())
                                    : kind == "move" ? static_cast<cl_PuppetControl*>(Move())
                                                     : static_cast<cl_PuppetControl*>(Special());
        switch (event.back()) {
        case '+':
            control->NotifySuccess();
            break;
        case '-':
            control->NotifyError();
            break;
        case '^':
            control->NotifyStarted();
            break;
        case '~':
            control->NotifyCancelled();
            break;
        default:
            // FAIL leaves just this function; the calling loop carries on with the next step, with
            // the test marked as failed.
            FAIL() << event;
        }
    }

    // Both nodes belong to the OGRE scene manager that the base's TearDown destroys, so they are
    // not deleted here.
    Ogre::SceneNode* far = nullptr;
    Ogre::SceneNode* near = nullptr;
};

struct st_Step {
    const char* event;
    // As the cases show, 2 is idle and 1 inactive. A walk goes through 4 (start turn), 5 (walk)
    // and 6 (final turn), an examination through 10, 3 and 7 (look), and leaving through 11 and
    // 12; 8 is a plain turn and 9 an animation.
    int state;  // the character's state afterwards
};

// One row serves two tests: the first plays its steps and compares states and record, the second
// uses just the start and then supersedes it.
struct st_ActionCase {
    const char* name;
    // The character is made anew for every row, so a lambda has to fetch it through the fixture
    // when it runs. It may also prepare it first, for example by taking the navmesh away.
    std::function<void(CharacterActionTest&, IActionInitiator*)> start;
    int state;  // right after the start
    std::vector<st_Step> steps;
    // The number after "done" is the result: 0 for success, 1 when a new action or a deactivation
    // ends the old one, 2 for failure and 3 for a stop or reset. An empty record means that the
    // initiator heard nothing.
    const char* record;  // what the initiator "a" heard in the end
};

// The lambdas capture nothing and take nodes, navmesh and character from t, so the table can be
// built without looking at the fixture's state.
std::vector<st_ActionCase> ActionCases()
{
    using T = CharacterActionTest;
    // A result counts just when it comes from the control the current state waits for: in state 4
    // "move+" and "anim-" are ignored, in state 5 a turn result is. That row ends in state 6 with
    // an empty record, since OnStart waits for a "started" notice or for the action's end. Leaving
    // reports success at the spawn target and then goes on in state 4, as an untracked walk to the
    // spawn point.
    return {
        // Walking to a node: start turn, walk, final turn.
        {"node: walk turn, walk, final turn", [](T& t, IActionInitiator* a) { t.hero->MoveToSceneNode(t.far, 0, Ogre::Degree(0), a); },
         4, {{"turn^", 4}, {"turn+", 5}, {"move^", 5}, {"move+", 6}, {"turn+", 2}}, "a:start;a:done0;"},
        {"node: start turn fails", [](T& t, IActionInitiator* a) { t.hero->MoveToSceneNode(t.far, 0, Ogre::Degree(0), a); },
         4, {{"turn-", 2}}, "a:start;a:done2;"},
        {"node: walk cancelled", [](T& t, IActionInitiator* a) { t.hero->MoveToSceneNode(t.far, 0, Ogre::Degree(0), a); },
         4, {{"turn+", 5}, {"move~", 2}}, "a:start;a:done2;"},
        {"node: final turn fails", [](T& t, IActionInitiator* a) { t.hero->MoveToSceneNode(t.far, 0, Ogre::Degree(0), a); },
         4, {{"turn+", 5}, {"move+", 6}, {"turn-", 2}}, "a:start;a:done2;"},
        {"node: already there, final turn only", [](T& t, IActionInitiator* a) { t.hero->MoveToSceneNode(t.near, 0, Ogre::Degree(0), a); },
         6, {{"turn+", 2}}, "a:start;a:done0;"},
        {"node: null", [](T& t, IActionInitiator* a) { t.hero->MoveToSceneNode(nullptr, 0, Ogre::Degree(0), a); },
         2, {}, "a:start;a:done2;"},
        {"node: no navmesh", [](T& t, IActionInitiator* a) { t.hero->SetNavmesh(nullptr); t.hero->MoveToSceneNode(t.far, 0, Ogre::Degree(0), a); },
         2, {}, "a:start;a:done2;"},
        {"node: results of other controls change nothing", [](T& t, IActionInitiator* a) { t.hero->MoveToSceneNode(t.far, 0, Ogre::Degree(0), a); },
         4, {{"move+", 4}, {"anim-", 4}, {"turn+", 5}, {"turn-", 5}, {"move+", 6}}, ""},
        // Walking to a point: no final turn.
        {"point: walk turn and walk", [](T& t, IActionInitiator* a) { t.hero->MoveCloseToPosition(FAR_POINT, a); },
         4, {{"turn+", 5}, {"move+", 2}}, "a:start;a:done0;"},
        {"point: already there", [](T& t, IActionInitiator* a) { t.hero->MoveCloseToPosition(NEAR_POINT, a); },
         2, {}, "a:start;a:done0;"},
        {"point: no navmesh", [](T& t, IActionInitiator* a) { t.hero->SetNavmesh(nullptr); t.hero->MoveCloseToPosition(FAR_POINT, a); },
         2, {}, "a:start;a:done2;"},
        {"point: walk fails", [](T& t, IActionInitiator* a) { t.hero->MoveCloseToPosition(FAR_POINT, a); },
         4, {{"turn+", 5}, {"move-", 2}}, "a:start;a:done2;"},
        // Examining.
        {"examine: walk, then look", [](T& t, IActionInitiator* a) { t.hero->ExamineSceneNode(t.far, "", 100, a); },
         10, {{"turn+", 3}, {"move+", 7}, {"turn+", 2}}, "a:start;a:done0;"},
        {"examine: examinable at once", [](T& t, IActionInitiator* a) { t.hero->ExamineSceneNode(t.near, "", 100, a); },
         7, {{"turn+", 2}}, "a:start;a:done0;"},
        {"examine: walk fails", [](T& t, IActionInitiator* a) { t.hero->ExamineSceneNode(t.far, "", 100, a); },
         10, {{"turn+", 3}, {"move-", 2}}, "a:start;a:done2;"},
        {"examine: look fails", [](T& t, IActionInitiator* a) { t.hero->ExamineSceneNode(t.near, "", 100, a); },
         7, {{"turn-", 2}}, "a:start;a:done2;"},
        {"examine: null", [](T& t, IActionInitiator* a) { t.hero->ExamineSceneNode(nullptr, "", 100, a); },
         2, {}, "a:start;a:done2;"},
        {"examine: no turn control", [](T& t, IActionInitiator* a) { t.hero->SetTurnControl(nullptr); t.hero->ExamineSceneNode(t.far, "", 100, a); },
         2, {}, "a:start;a:done2;"},
        // Turning and looking.
        {"turn", [](T& t, IActionInitiator* a) { t.hero->TurnTo(FAR_POINT, Ogre::Degree(10), a); },
         8, {{"turn^", 8}, {"turn+", 2}}, "a:start;a:done0;"},
        {"turn fails", [](T& t, IActionInitiator* a) { t.hero->TurnTo(FAR_POINT, Ogre::Degree(10), a); },
         8, {{"turn-", 2}}, "a:start;a:done2;"},
        {"look", [](T& t, IActionInitiator* a) { t.hero->LookAtPosition(FAR_POINT, a); },
         7, {{"turn+", 2}}, "a:start;a:done0;"},
        {"look at the floor under a ray", [](T& t, IActionInitiator* a) { t.hero->LookAtIntersection(Ogre::Ray(Ogre::Vector3(450, 100, 250), Ogre::Vector3::NEGATIVE_UNIT_Y), a); },
         7, {{"turn+", 2}}, "a:start;a:done0;"},
        {"look at a ray that misses the floor", [](T& t, IActionInitiator* a) { t.hero->LookAtIntersection(Ogre::Ray(Ogre::Vector3(250, 100, 150), Ogre::Vector3::NEGATIVE_UNIT_Y), a); },
         2, {}, "a:start;a:done2;"},
        // Animations.
        {"animation", [](T& t, IActionInitiator* a) { EXPECT_TRUE(t.hero->PlayAnimation("skeletal/special/wave", a)); },
         9, {{"anim^", 9}, {"anim+", 2}}, "a:start;a:done0;"},
        {"animation fails", [](T& t, IActionInitiator* a) { EXPECT_TRUE(t.hero->PlayAnimation("skeletal/special/wave", a)); },
         9, {{"anim^", 9}, {"anim-", 2}}, "a:start;a:done2;"},
        {"unknown animation", [](T& t, IActionInitiator* a) { EXPECT_FALSE(t.hero->PlayAnimation("skeletal/special/none", a)); },
         2, {}, "a:start;a:done2;"},
        {"animation at a place", [](T& t, IActionInitiator* a) { EXPECT_TRUE(t.hero->PlayAnimation("skeletal/special/wave", "spot", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, a)); },
         9, {{"anim^", 9}, {"anim+", 2}}, "a:start;a:done0;"},
        {"animation at an unknown place", [](T& t, IActionInitiator* a) { EXPECT_FALSE(t.hero->PlayAnimation("skeletal/special/wave", "nowhere", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, a)); },
         2, {}, "a:start;a:done2;"},
        // Leaving through the spawn point, by way of its target.
        {"leave: walk turn and walk", [](T& t, IActionInitiator* a) { t.hero->LeaveScene("hall", "", a); },
         11, {{"turn+", 12}, {"move+", 4}}, "a:start;a:done0;"},
        {"leave: start turn fails", [](T& t, IActionInitiator* a) { t.hero->LeaveScene("hall", "", a); },
         11, {{"turn-", 2}}, "a:start;a:done2;"},
        {"leave: walk fails", [](T& t, IActionInitiator* a) { t.hero->LeaveScene("hall", "", a); },
         11, {{"turn+", 12}, {"move-", 2}}, "a:start;a:done2;"},
        // Ending by hand.
        {"stop", [](T& t, IActionInitiator* a) { t.hero->TurnTo(FAR_POINT, Ogre::Degree(10), a); t.hero->Stop(true); },
         2, {{"turn+", 2}}, "a:start;a:done3;"},
        {"stop unheard", [](T& t, IActionInitiator* a) { t.hero->TurnTo(FAR_POINT, Ogre::Degree(10), a); t.hero->Stop(false); },
         2, {}, ""},
        {"stop my action", [](T& t, IActionInitiator* a) { t.hero->TurnTo(FAR_POINT, Ogre::Degree(10), a); t.hero->StopMyAction(a, true); },
         2, {}, "a:start;a:done3;"},
        {"stop somebody else's action", [](T& t, IActionInitiator* a) { t.hero->TurnTo(FAR_POINT, Ogre::Degree(10), a); cl_RecordingInitiator other("b", t.record); t.hero->StopMyAction(&other, true); },
         8, {{"turn+", 2}}, "a:start;a:done0;"},
        {"stop an animation", [](T& t, IActionInitiator* a) { t.hero->PlayAnimation("skeletal/special/wave", a); t.hero->StopAnimation(); },
         2, {}, "a:start;a:done3;"},
        {"stop an animation while turning", [](T& t, IActionInitiator* a) { t.hero->TurnTo(FAR_POINT, Ogre::Degree(10), a); t.hero->StopAnimation(); },
         8, {{"turn+", 2}}, "a:start;a:done0;"},
        {"reset", [](T& t, IActionInitiator* a) { t.hero->MoveCloseToPosition(FAR_POINT, a); t.hero->Reset(); },
         2, {{"turn+", 2}}, "a:start;a:done3;"},
        {"deactivation", [](T& t, IActionInitiator* a) { t.hero->MoveCloseToPosition(FAR_POINT, a); t.hero->SetActive(false); },
         1, {}, "a:start;a:done1;"},
    };
}

TEST_F(CharacterActionTest, TransitionsOfEveryActionKind)
{
    for (const st_ActionCase& c : ActionCases()) {
        SCOPED_TRACE(c.name);
        // In the first round the character from SetUp still exists while its replacement is built,
        // and the assignment deletes it. The record is cleared after that, so it holds just this
        // row's notices.
        hero = MakeCharacter("char_hero");
        record.clear();
        cl_RecordingInitiator a("a", record);
        c.start(*this, &a);
        EXPECT_EQ(c.state, State());
        for (const st_Step& step : c.steps) {
            Report(step.event);
            EXPECT_EQ(step.state, State()) << step.event;
        }
        // Compared before the character is deleted, because deletion also notifies a waiting
        // initiator and would add to the record of a row whose action is still running.
        EXPECT_EQ(c.record, record);
        // Has to happen while a still exists: the character holds a pointer to it and calls it on
        // deletion if its action has not ended.
        hero.reset();
    }
}

// Whatever runs, a new action ends it with 1 once, stops the walk and the animation, and
// takes no result meant for the old one.
TEST_F(CharacterActionTest, EveryActionKindIsSuperseded)
{
    for (const st_ActionCase& c : ActionCases()) {
        SCOPED_TRACE(c.name);
        hero = MakeCharacter("char_hero");
        record.clear();
        cl_RecordingInitiator a("a", record), b("b", record);
        c.start(*this, &a);
        // Some cases take the turn control or the navmesh away; the new action needs them.
        hero->SetTurnControl(static_cast<cl_TurnControl*>(hero->GetControlledPuppet()->GetControl("turn")));
        hero->SetNavmesh(&navmesh);
        // Rows that failed, finished or were stopped during their start have no initiator left to
        // supersede. Their records differ, so the exact text is checked just for those still
        // running.
        const bool running = hero->GetActionInitiator() == &a;
        // In the deactivation row the character is in state 1 at this point, and the turn still
        // takes it to 8.
        hero->TurnTo(NEAR_POINT, Ogre::Degree(5), &b);
        if (running) {
            // b is not in the record yet, as its OnStart comes with the turn's first notice.
            EXPECT_EQ("a:start;a:done1;", record);
        }
        EXPECT_EQ(8, State());
        EXPECT_FALSE(Move()->IsResultPending());
        EXPECT_FALSE(Special()->IsResultPending());
        // The old walk and animation were withdrawn above; results that arrive late all the same
        // must neither end b's turn nor change the state.
        Move()->NotifySuccess();
        Special()->NotifySuccess();
        EXPECT_EQ(8, State());
        // The old action may have been waiting for this same control, but the result now belongs
        // to b.
        Turn()->NotifySuccess();
        EXPECT_EQ(2, State());
        const std::string tail = "b:start;b:done0;";
        // The start of the record varies by row, so just its last 16 characters are compared. The
        // size check keeps the subtraction below from wrapping around on a shorter record.
        ASSERT_GE(record.size(), tail.size());
        EXPECT_EQ(tail, record.substr(record.size() - tail.size()));
        hero.reset();
    }
}

TEST_F(CharacterActionTest, WithoutASceneTheInitiatorsHearAFailure)
{
    scenes.SetCurrentScene(nullptr);
    cl_RecordingInitiator a("a", record);
    hero->LeaveScene("hall", "", &a);
    EXPECT_FALSE(hero->PlayAnimation("skeletal/special/wave", "spot", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, &a));
    hero->EnterScene("hall", "", true, &a);
    // Each refused call still gives its initiator the pair of OnStart and OnDone(2). PlayAnimation
    // reports the failure in its return value as well.
    EXPECT_EQ("a:start;a:done2;a:start;a:done2;a:start;a:done2;", record);
}

TEST_F(CharacterActionTest, WhatTheActionsAskOfTheControls)
{
    // A walk to a node: a walk turn toward the path, 10 degrees; then the path itself.
    hero->MoveToSceneNode(far, 0, Ogre::Degree(0), nullptr);
    EXPECT_TRUE(Turn()->IsTurnPending());
    EXPECT_EQ(TURNTYPE_WALK, Turn()->GetTurnType());
    ASSERT_GT(hero->GetPath().size(), 2u) << "the hole lies between";
    // The character has planned its path, but the movement control receives it only after the
    // start turn has succeeded.
    EXPECT_TRUE(Move()->GetPath().empty());
    Turn()->NotifySuccess();
    EXPECT_EQ(hero->GetPath().size(), Move()->GetPath().size());
    EXPECT_TRUE(Move()->IsResultPending());
    EXPECT_FALSE(Move()->IsStopRequested());
    Move()->NotifySuccess();
    // The final turn is made standing, unlike the walk turn at the start.
    EXPECT_EQ(TURNTYPE_STAND, Turn()->GetTurnType());
    Turn()->NotifySuccess();
    // Both tolerances 0: the character is put exactly on the node.
    EXPECT_EQ(FAR_POINT, hero->GetScenePosition());
    EXPECT_EQ(2, State());
    EXPECT_FALSE(Move()->IsResultPending());
    // The end of the action asks the movement control to stop even though it has already reported
    // its walk as finished.
    EXPECT_TRUE(Move()->IsStopRequested());
}

TEST_F(CharacterActionTest, AMoveWhileWalkingTakesTheNewPathWithoutAStartTurn)
{
    cl_RecordingInitiator a("a", record), b("b", record);
    hero->MoveCloseToPosition(FAR_POINT, &a);
    // No "started" notice is sent for a, so its OnStart is made up for just before the OnDone(1)
    // of the supersession.
    Turn()->NotifySuccess();
    ASSERT_EQ(5, State());
    hero->MoveCloseToPosition(FAR_POINT + Ogre::Vector3(0, 0, 20), &b);
    // A character in its start turn or idle would go to 4 here; one that is already walking keeps
    // 5 and just swaps the path.
    EXPECT_EQ(5, State());
    EXPECT_EQ("a:start;a:done1;", record);
    // Superseding a walk normally stops it. Here the walk is carried on by the new action, so a
    // stop request would halt the character on its new path.
    EXPECT_FALSE(Move()->IsStopRequested());
    Move()->NotifyStarted();
    Move()->NotifySuccess();
    EXPECT_EQ("a:start;a:done1;b:start;b:done0;", record);
}

TEST_F(CharacterActionTest, ExaminingStopsOnceTheThingIsExaminable)
{
    hero->ExamineSceneNode(far, "", 100, nullptr);
    Turn()->NotifySuccess();
    ASSERT_EQ(3, State());
    // Not yet within 0.8 of the distance.
    hero->GetSceneNode()->setPosition(FAR_POINT - Ogre::Vector3(90, 0, 0));
    // 90 units away against a limit of 0.8 * 100 = 80: the walk goes on, although the distance is
    // already below the 100 passed in.
    hero->Update(0.1f);
    EXPECT_EQ(3, State());
    hero->GetSceneNode()->setPosition(FAR_POINT - Ogre::Vector3(70, 0, 0));
    // 70 is below 80, so this update ends the walk and starts the look. No control reports
    // anything here: the distance is tested in Update.
    hero->Update(0.1f);
    EXPECT_EQ(7, State());
    EXPECT_TRUE(Move()->IsStopRequested());
    // The character cut the walk short itself, so a later result of the movement control must not
    // count for the look.
    EXPECT_FALSE(Move()->IsResultPending());
    EXPECT_TRUE(FocusControl()->IsFocusTargetSet());
    EXPECT_EQ(FAR_POINT, FocusControl()->GetFocusTarget());
}

TEST_F(CharacterActionTest, ExamineDistances)
{
    // 0 or below takes the character's setting, and a setting of 0 or below means 280.
    EXPECT_EQ(280.0f, hero->GetExamineDistance());
    // 250 is more than 0.8 * 280 = 224, yet the look starts at once. The start compares with the
    // full distance; the smaller limit applies to a walk already under way, so that it ends
    // clearly inside the range.
    hero->ExamineSceneNode(Node("at250", Ogre::Vector3(300, 0, 50)), "", 0, nullptr);
    EXPECT_EQ(7, State()) << "250 away, within 280";
    hero->SetExamineDistance(100);
    // With -1 the setting of 100 applies, and at 150 units the character has to walk first.
    hero->ExamineSceneNode(Node("at150", Ogre::Vector3(200, 0, 50)), "", -1, nullptr);
    EXPECT_NE(7, State()) << "150 away, beyond 100";
}

TEST_F(CharacterActionTest, AnAnimationAtAPlaceReturnsWhereItStarted)
{
    const Ogre::Vector3 start = hero->GetScenePosition();
    hero->PlayAnimation("skeletal/special/wave", "spot", Ogre::Vector3(0, 0, 5), Ogre::Quaternion::IDENTITY, nullptr);
    EXPECT_EQ(start, hero->GetScenePosition()) << "placed only once the animation starts";
    Special()->NotifyStarted();
    // During the animation the character hangs under the helper, and its offset counts from there:
    // (100, 0, 20) plus (0, 0, 5) puts it at (100, 0, 25).
    EXPECT_EQ(scene.GetHelper("spot"), hero->GetLocation().parent);
    EXPECT_EQ(Ogre::Vector3(0, 0, 5), hero->GetLocation().offset);
    Special()->NotifySuccess();
    // Parent and position are both restored, so the parent taken at the start has to be remembered
    // along with the offset.
    EXPECT_EQ(game, hero->GetLocation().parent);
    EXPECT_EQ(start, hero->GetScenePosition());
}

TEST_F(CharacterActionTest, LeavingFromTheSpawnTargetWalksOnUntracked)
{
    hero->GetSceneNode()->setPosition(450, 0, 250);
    hero->LeaveScene("hall", "", nullptr);
    cl_RecordingInitiator a("a", record);
    hero->GetSceneNode()->setPosition(450, 0, 250);
    hero->LeaveScene("hall", "", &a);
    // Standing on the spawn target already, the character has nothing left to do for a, which
    // hears its success at once and not on arrival at the spawn point. The rest of the way is a
    // walk without an initiator.
    EXPECT_EQ("a:start;a:done0;", record);
    EXPECT_EQ(4, State()) << "on to the spawn point";
    EXPECT_EQ(nullptr, hero->GetActionInitiator());
    EXPECT_EQ(scene.GetHelper("sp_default"), hero->GetTarget());
}

TEST_F(CharacterActionTest, SupersessionAndTheOrderOfNotices)
{
    cl_RecordingInitiator a("a", record), b("b", record), c("c", record);
    // The old initiator hears OnStart and OnDone(1) before the new action's state is set;
    // the new one hears OnStart with the first "started" of a control.
    hero->MoveCloseToPosition(FAR_POINT, &a);
    hero->TurnTo(NEAR_POINT, Ogre::Degree(5), &b);
    EXPECT_EQ("a:start;a:done1;", record);
    EXPECT_EQ(8, State());
    Turn()->NotifyStarted();
    // A repeated "started" notice must not lead to a second OnStart.
    Turn()->NotifyStarted();
    EXPECT_EQ("a:start;a:done1;b:start;", record);
    Turn()->NotifySuccess();
    EXPECT_EQ("a:start;a:done1;b:start;b:done0;", record);

    // A new action started inside OnDone of a finished one is not disturbed by that end.
    record.clear();
    bool once = true;
    a.onDone = [&](en_ActionResult) {
        // std::exchange returns the old value and sets the flag to false, so c is started by a's
        // first OnDone alone and later ones pass through.
        if (std::exchange(once, false))
            hero->MoveCloseToPosition(FAR_POINT, &c);
    };
    hero->TurnTo(NEAR_POINT, Ogre::Degree(5), &a);
    Turn()->NotifySuccess();
    EXPECT_EQ("a:start;a:done0;", record);
    EXPECT_EQ(4, State());
    // The finished action has to be cleared away before its OnDone is called. Clearing afterwards
    // would wipe out c, which was set inside that call.
    EXPECT_EQ(&c, hero->GetActionInitiator());
    // The control that is just reporting a's success already holds the start turn for c, so its
    // pending mark must not be reset after the callback.
    EXPECT_TRUE(Turn()->IsResultPending());
    Turn()->NotifySuccess();
    Move()->NotifySuccess();
    EXPECT_EQ("a:start;a:done0;c:start;c:done0;", record);

    // One started inside OnDone(1) of a superseded action is superseded in turn.
    record.clear();
    once = true;
    a.onDone = [&](en_ActionResult) {
        if (std::exchange(once, false))
            hero->TurnTo(FAR_POINT, Ogre::Degree(5), &c);
    };
    hero->TurnTo(NEAR_POINT, Ogre::Degree(5), &a);
    hero->PlayAnimation("skeletal/special/wave", &b);
    // PlayAnimation ends a, whose OnDone starts a turn for c. The animation still has to win, so c
    // is ended with 1 too before b takes over; b is missing because its animation has not started.
    EXPECT_EQ("a:start;a:done1;c:start;c:done1;", record);
    EXPECT_EQ(&b, hero->GetActionInitiator());
    EXPECT_EQ(9, State());
    // Ends b without a notice, so nothing of it can reach the record of the next part.
    hero->Stop(false);

    // Deactivation ends one started inside OnDone(1) of the action it ended as well.
    record.clear();
    // a.onDone is still the handler set above; setting the flag arms it for one more run.
    once = true;
    hero->TurnTo(NEAR_POINT, Ogre::Degree(5), &a);
    hero->SetActive(false);
    EXPECT_EQ("a:start;a:done1;c:start;c:done1;", record);
    EXPECT_EQ(nullptr, hero->GetActionInitiator());
    EXPECT_EQ(1, State());
}

TEST_F(CharacterActionTest, AFailedLookStartsNoTurn)
{
    hero->SetFocusTargetControl(nullptr);
    cl_RecordingInitiator a("a", record);
    // A look needs the focus target control as well as the turn control. The check has to come
    // before the turn is requested, or the character would turn for an action already reported as
    // failed.
    hero->LookAtPosition(FAR_POINT, &a);
    EXPECT_EQ("a:start;a:done2;", record);
    EXPECT_FALSE(Turn()->IsTurnPending());
    // The same at the end of an examination walk.
    record.clear();
    // The walk of an examination does not need the focus target control, so the failure shows
    // itself only when the look is due.
    hero->ExamineSceneNode(far, "", 100, &a);
    Turn()->NotifySuccess();
    Move()->NotifySuccess();
    EXPECT_EQ("a:start;a:done2;", record);
    EXPECT_EQ(2, State());
    EXPECT_FALSE(Turn()->IsResultPending());
}

TEST_F(CharacterActionTest, NodeTargetsAreTakenInTheWorld)
{
    // Locally 10 units from the origin, in the world right beside the character.
    Ogre::SceneNode* parent = Node("parent", Ogre::Vector3(50, 0, 40));
    // The parent at (50, 0, 40) plus the local (10, 0, 10) gives (60, 0, 50), 10 units from the
    // character.
    Ogre::SceneNode* child = Node("child", Ogre::Vector3(10, 0, 10), parent);
    // Taken as a world position, the local one would be some 57 units away and start a walk in
    // state 4.
    hero->MoveToSceneNode(child, 0, Ogre::Degree(0), nullptr);
    EXPECT_EQ(6, State()) << "near enough for the final turn only";
    Turn()->NotifySuccess();
    EXPECT_EQ(Ogre::Vector3(60, 0, 50), hero->GetScenePosition());
}

TEST_F(CharacterActionTest, ActionsWithoutControlsOrNavmeshFail)
{
    cl_RecordingInitiator a("a", record);
    hero->SetNavmesh(nullptr);
    hero->MoveCloseToPosition(FAR_POINT, &a);
    EXPECT_EQ("a:start;a:done2;", record);
    hero->SetNavmesh(&navmesh);
    // A disabled movement control counts like a missing one: the move fails before the start turn,
    // not when the walk is due.
    Move()->SetEnabled(false);
    record.clear();
    hero->MoveToSceneNode(far, 0, Ogre::Degree(0), &a);
    EXPECT_EQ("a:start;a:done2;", record);
    hero->KillControls();
    EXPECT_EQ(nullptr, hero->GetTurnControl());
    record.clear();
    hero->TurnTo(FAR_POINT, Ogre::Degree(5), &a);
    hero->PlayAnimation("skeletal/special/wave", &a);
    EXPECT_EQ("a:start;a:done2;a:start;a:done2;", record);
}

TEST_F(CharacterActionTest, InactiveCharactersLogButAct)
{
    hero->SetActive(false);
    hero->TurnTo(FAR_POINT, Ogre::Degree(5), nullptr);
    EXPECT_EQ(8, State());
    // The inactive character writes an error, but the turn goes ahead, so callers can't rely on
    // inactivity to block actions.
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_CHARACTER | LOGTYPE_ERROR, "Inactive character 'char_hero' can't perform actions!"));
}

TEST_F(CharacterActionTest, ActionLogLines)
{
    cl_RecordingInitiator a("walker", record);
    // This one ends at once as finished, because the point is near enough. The first turn is
    // superseded by the second, the second fails through NotifyError, and the third is ended by
    // Stop: four received actions, each with a different ending in the log.
    hero->MoveCloseToPosition(NEAR_POINT, &a);
    hero->TurnTo(FAR_POINT, Ogre::Degree(5), &a);
    hero->TurnTo(FAR_POINT, Ogre::Degree(5), &a);
    Turn()->NotifyError();
    hero->TurnTo(FAR_POINT, Ogre::Degree(5), &a);
    hero->Stop(true);
    EXPECT_EQ(4, pools.log.Count(LOGTYPE_CHARACTER, "'char_hero' received new action 'walker'!"));
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_CHARACTER | LOGTYPE_INFO, "'char_hero' finished action 'walker'!"));
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_CHARACTER | LOGTYPE_WARNING, "'char_hero' aborted processing of action 'walker'!"));
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_CHARACTER | LOGTYPE_WARNING, "'char_hero' failed to perform action 'walker'!"));
    // Stop logs "aborted action" as information, while a superseded action logs "aborted
    // processing" as a warning; the two texts are easy to confuse.
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_CHARACTER | LOGTYPE_INFO, "'char_hero' aborted action 'walker'!"));
}

TEST_F(CharacterActionTest, ADeletedCharacterAnswersEveryoneWaiting)
{
    cl_RecordingInitiator a("a", record), f("f", record);
    // A focus request keeps its own initiator beside that of the action, so f and a are waiting at
    // the same time.
    hero->Focus(FAR_POINT, false, Ogre::Degree(40), Ogre::Degree(0), &f);
    hero->MoveCloseToPosition(FAR_POINT, &a);
    hero.reset();
    // The focus request ends with 2 and the running walk with 1, as in a deactivation. Both
    // initiators are locals of this test and still exist when the character is deleted.
    EXPECT_EQ("f:start;a:start;a:done1;f:done2;", record);
}

}  // namespace
