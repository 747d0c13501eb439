// The animation, emotion, focus and turn actions of sequences against the demo hero, the guard,
// the key and the candle: per kind, what the action asks of the character or item, how the
// reports end it, which triggers fire and what is logged; skips held until the animation starts;
// and what an aborted sequence takes back.
#include <functional>
#include "assets/cl_ItemAsset.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "sequenceactions/SeqActionTestSupport.h"

namespace {

// The order in which the action's listeners were called, as returned by Of("a"). This one fits an
// action that fired its start trigger before completing, even if it failed afterwards.
const char* const FULL_RUN = "act start done1";
// Completion without a start trigger: in the tables below this is the mark of a request turned
// down before anything could begin, such as an unknown item id or an empty animation name.
const char* const NO_START = "act done1";

// An empty expectation is strict and a filled one is loose: "" passes only if nothing at all was
// logged, while a text passes if it occurs anywhere in the log, whatever else stands around it.
bool HasProblem(const std::string& problems, const std::string& expected)
{
    return expected.empty() ? problems.empty() : problems.find(expected) != std::string::npos;
}

// One row of the table below. The loop in EachAnimationIsHandedToItsTargetAndEndsWithItsReport
// runs the action, compares the state, plays the reports and then compares trace and log.
struct st_AnimationCase {
    const char* name;
    const char* action;
    // 9 in the rows where the hero takes the animation up, 2 where he has nothing to play or the
    // request goes to an item.
    int state;            // the hero's state right after the start
    // Tokens separated by blanks, passed to ReportAll in this order. Rows that start in state 2
    // leave it empty, because no control has anything to report.
    const char* reports;  // what the hero's controls report then
    const char* trace;
    const char* logged;   // a problem logged ("" none)
};

// Failures come in two kinds here. An animation the hero lacks still gives "act start done1",
// because the request reached him, whereas an empty name or an unknown id gives "act done1". Both
// complete the action, so a sequence does not hang on a missing animation.
const st_AnimationCase kAnimationCases[] = {
    {"the avatar by default", R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/wave"/>)", 9,
     "anim^ anim+", FULL_RUN, ""},
    {"a character by id",
     R"(<action type="PlayCharacterAnimationAction" id="a" character="avatar" animationname="skeletal/special/wave"/>)",
     9, "anim^ anim+", FULL_RUN, ""},
    {"at a node", R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/wave" parent="near">
        <offset>10 0 0</offset><rotation angle="90">0 1 0</rotation></action>)",
     9, "anim^ anim+", FULL_RUN, ""},
    {"the animation fails", R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/wave"/>)", 9,
     "anim^ anim-", FULL_RUN, "PlayAnimationAction 'a' failed to make 'avatar' play 'skeletal/special/wave'!"},
    {"an animation the hero lacks", R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/none"/>)",
     2, "", FULL_RUN, "PlayAnimationAction 'a' failed to make 'avatar' play 'skeletal/special/none'!"},
    {"no name", R"(<action type="PlayAnimationAction" id="a"/>)", 2, "", NO_START,
     "PlayAnimationAction 'a' failed to make 'avatar' play ''!"},
    {"nothing of that id", R"(<action type="PlayItemAnimationAction" id="a" item="ghost" animationname="x"/>)", 2, "",
     NO_START, "PlayAnimationAction 'a' failed to make 'ghost' play 'x'!"},
    {"the item wins over the character",
     R"(<action type="PlayAnimationAction" id="a" item="ghost" character="avatar" animationname="skeletal/special/wave"/>)",
     2, "", NO_START, "PlayAnimationAction 'a' failed to make 'ghost' play 'skeletal/special/wave'!"},
    // The key's body has no animation control, the candle's patch is not in this scene: both
    // are asked and both report failure.
    {"a 3D item that cannot play", R"(<action type="PlayItemAnimationAction" id="a" item="key" animationname="x"/>)", 2,
     "", NO_START, "PlayAnimationAction 'a' completes although its engine action failed"},
    {"a 2D item", R"(<action type="PlayItemAnimationAction" id="a" item="candle" animationname="flicker"/>)", 2, "",
     NO_START, "PlayAnimationAction 'a' completes although its engine action failed"},
};

}  // namespace

TEST_F(SeqActionTest, EachAnimationIsHandedToItsTargetAndEndsWithItsReport)
{
    for (const st_AnimationCase& c : kAnimationCases) {
        SCOPED_TRACE(c.name);
        // The rows share one hero, one trace and one log, and the checks below compare the whole
        // trace, so the change of case has to come before the action runs.
        NextCase();
        auto sequence = Run(c.action);
        // This has to be read before the reports are played, since they move the hero on: a row
        // that starts at 9 is back at 2 two lines further down.
        EXPECT_EQ(State(), c.state);
        ReportAll(c.reports);
        // Success, failure and refusal all leave the hero in the same state, so this check needs
        // no column of its own.
        EXPECT_EQ(State(), 2);
        EXPECT_EQ(Of("a"), c.trace);
        ExpectNextRanIfDone();
        EXPECT_TRUE(HasProblem(Problems(), c.logged)) << Problems();
        sequence->Abort();
    }
}

// The table above only shows that an action with a parent node runs. This test looks at where the
// hero ends up, and uses an axis of length 2 to show that the length does not enter the rotation.
TEST_F(SeqActionTest, AnAnimationAtANodeTakesTheOffsetAndRotation)
{
    auto sequence = Run(R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/wave" parent="near">
        <offset>10 0 0</offset><rotation angle="90">0 2 0</rotation></action>)");
    // The location is read only after the control has reported the animation's start.
    Report("anim^");
    const st_SceneObjectLocation at = hero->GetLocation();
    EXPECT_EQ(at.parent, near);
    EXPECT_EQ(at.offset, Ogre::Vector3(10, 0, 0));
    // A turn of 90 degrees about the unit Y axis is the quaternion w = cos 45 = 0.707, y = sin 45
    // = 0.707. Using the axis 0 2 0 as it stands would give y = 1.414, which is no rotation. The
    // tolerance of 0.01 degrees allows for rounding only.
    EXPECT_TRUE(at.rotation.equals(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y), Ogre::Degree(0.01f)))
        << "the axis is a direction, whatever its length";
    sequence->Abort();
}

// When someone else takes the hero over, the running action has to complete, or the sequence would
// wait for a report that is now addressed to another initiator.
TEST_F(SeqActionTest, ASupersededAnimationLogsAndCompletes)
{
    auto sequence = Run(R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/wave"/>)");
    Report("anim^");
    cl_RecordingInitiator other("other", record);
    // The turn is requested while the animation plays. That alone ends action "a"; no "anim+" or
    // "anim-" is reported in this test.
    hero->TurnTo(Ogre::Vector3(0, 0, 500), Ogre::Degree(10), &other);
    EXPECT_EQ(Of("a"), FULL_RUN);
    ExpectNextRanIfDone();
    EXPECT_TRUE(HasProblem(Problems(), "Canceled 'avatar' playing 'skeletal/special/wave'!")) << Problems();
    // Completing "a" must not clear the hero's initiator, because by then it belongs to the newer
    // turn.
    EXPECT_EQ(hero->GetActionInitiator(), &other);
    // `other` is a local object, so the hero's turn is stopped before it goes out of scope and he
    // keeps no pointer to it.
    hero->StopMyAction(&other, false);
}

// A skip depends on two things: whether the action allows it, and whether the animation has begun.
// One that comes too early is kept and takes effect with the start report.
TEST_F(SeqActionTest, SkipsStopOnlySkippableAnimationsOnceTheyHaveStarted)
{
    const struct {
        const char* name;
        const char* skip;     // the action's "skip" attribute
        // Read from left to right, so "skip anim^" skips first and then reports the start, while
        // "anim^ skip" does it the other way round.
        const char* steps;    // "skip" a sequence skip, else a report
        int state;            // the hero's state in the end
        // A skip that takes effect adds "abort1" after "done1", which tells it apart from an
        // animation that played to its end. In the row that only skips, the trace stays at "act"
        // because the start report has not come.
        const char* trace;
    } cases[] = {
        {"skippable, skipped while playing", "true", "anim^ skip", 2, "act start done1 abort1"},
        {"skippable, skipped before it started", "true", "skip anim^", 2, "act start done1 abort1"},
        {"skippable, a skip before the start is held", "true", "skip", 9, "act"},
        {"not skippable", "false", "anim^ skip", 9, "act start"},
        {"not skippable, the end still counts", "false", "anim^ skip anim+", 2, "act start done1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        auto sequence = Read(std::string(R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/wave" skip=")") +
                             c.skip + "\"/>");
        sequence->Start();
        std::istringstream steps(c.steps);
        // Extraction with >> splits at blanks. For "anim^ skip anim+" the loop reports the start,
        // skips, then reports the end; as that row is not skippable, only the last step completes
        // the action.
        for (std::string step; steps >> step;) {
            if (step == "skip")
                sequence->Skip();
            else
                Report(step);
        }
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(Of("a"), c.trace);
        EXPECT_EQ(Problems(), "");
        // Two rows leave the hero in state 9 with the animation running, so the abort has to free
        // him before the next row uses him.
        sequence->Abort();
    }
}

// Covers an animation and a turn with the same checks, because both leave the sequence as the
// hero's initiator until they end.
TEST_F(SeqActionTest, AbortingStopsAnAnimationOrTurnStillRunningForTheSequence)
{
    for (const char* action : {R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/wave"/>)",
                               R"(<action type="TurnToAction" id="a" targetref="far"/>)"}) {
        SCOPED_TRACE(action);
        NextCase();
        auto sequence = Run(action);
        // Without this check the test could pass with an action that had not started at all, since
        // the hero would be in state 2 before and after the abort.
        EXPECT_NE(State(), 2);
        sequence->Abort();
        EXPECT_EQ(State(), 2);
        EXPECT_EQ(hero->GetActionInitiator(), nullptr);
        // Late reports for both kinds of action are sent on purpose. They must find no listener,
        // whichever of the two was running.
        ReportAll("anim+ turn+");
        // The trace of all actions is compared, not just that of "a", so this also rules out that
        // the abort or a late report set off the action that follows.
        EXPECT_EQ(trace.All(), "a:act");
    }
}

// ---- emotion, focus, unfocus, turn ----

TEST_F(SeqActionTest, EmotionsGoToTheFaceAtOnce)
{
    const struct {
        const char* action;
        // An empty name means that no emotion may be set; strength and time left are then not
        // compared.
        const char* emotion;  // the hero's emotion afterwards
        float strength;
        // The time left follows from two attributes: without temp it is -1, with temp and
        // duration="2" it is 2, and with temp but no duration it is 0.
        float timeLeft;       // -1 for good
        const char* logged;
    } cases[] = {
        {R"(<action type="EmotionAction" id="a" emotion="happy" strength="0.5"/>)", "happy", 0.5f, -1.0f, ""},
        {R"(<action type="EmotionAction" id="a" charref="avatar" emotion="happy" temp="true" duration="2"/>)", "happy",
         1.0f, 2.0f, ""},
        {R"(<action type="EmotionAction" id="a" emotion="happy" temp="true"/>)", "happy", 1.0f, 0.0f, ""},
        {R"(<action type="EmotionAction" id="a" charref="ghost" emotion="happy"/>)", "", 0.0f, 0.0f,
         "EmotionAction 'a' failed to make 'ghost' seem 'happy'!"},
        {R"(<action type="EmotionAction" id="a" charref="char_guard" emotion="happy"/>)", "", 0.0f, 0.0f,
         "EmotionAction 'a' failed to make 'char_guard' seem 'happy'!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        NextCase();
        TiXmlDocument face;
        // The hero's face is loaded afresh in each round with the single emotion "happy". The last
        // two rows expect no emotion on him, although the rows before them set one.
        ParseXml(face, "<facectrl><emotions><emotion name='happy'><pose name='smile' weight='1'/></emotion></emotions></facectrl>",
                 "face");
        ASSERT_TRUE(hero->GetFaceControl()->FromXml(face.RootElement()));
        // Taking away the guard's face makes his row fail for another reason than the "ghost" row:
        // the character is found but has nothing to show an emotion with.
        guard->SetFaceControl(nullptr);
        // Loading the faces may itself log something. Clearing the lines after the setup leaves
        // only what the action logs, which matters for the rows that expect an empty log.
        pools.log.lines.clear();
        auto sequence = Run(c.action);
        // The same trace holds for the failing rows: the action starts and completes at once even
        // if nobody could show the emotion.
        EXPECT_EQ(Of("a"), FULL_RUN);
        ExpectNextRanIfDone();
        const cl_FaceControl* control = hero->GetFaceControl();
        EXPECT_EQ(control->GetCurrentEmotionName(), c.emotion);
        if (*c.emotion) {
            // Exact comparison works here because 0.5, 1, 2, 0 and -1 have exact float values and
            // the test lets no time pass between the start and the check.
            EXPECT_EQ(control->GetEmotionStrength(), c.strength);
            EXPECT_EQ(control->GetEmotionTimeLeft(), c.timeLeft);
        }
        EXPECT_TRUE(HasProblem(Problems(), c.logged)) << Problems();
    }
}

TEST_F(SeqActionTest, AFocusAimsAtItsTargetAndEndsWithTheCharactersReport)
{
    const struct {
        const char* target;
        // A function instead of a stored point, so that the position is taken from the scene after
        // the action has run and not when the table is built.
        std::function<Ogre::Vector3(SeqActionTest&)> point;  // where the hero looks
    } cases[] = {
        {"camera", [](SeqActionTest& t) { return t.camera->getDerivedPosition(); }},
        {"key", [](SeqActionTest& t) { return t.key->GetFocusNode()->_getDerivedPosition(); }},
        {"lamp", [](SeqActionTest& t) { return t.FindNode("lamp_spot")->_getDerivedPosition(); }},
        {"far", [](SeqActionTest& t) { return t.far->_getDerivedPosition(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        NextCase();
        auto sequence = Run(std::string(R"(<action type="FocusAction" id="a" targetref=")") + c.target + "\"/>");
        cl_SeqAction* action = sequence->GetActionById("a");
        // An assertion that ends the test, because the next line dereferences the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->KeepsInteractive());
        // The hero keeps the action as focus initiator, separately from the initiator of walks,
        // turns and animations. The cast goes from the action's class to that interface so that
        // the two pointers can be compared.
        EXPECT_EQ(hero->GetFocusInitiator(), dynamic_cast<IActionInitiator*>(action));
        EXPECT_TRUE(FocusControl()->IsFocusTargetSet());
        // positionEquals compares axis by axis, so each coordinate may be off by up to 1 unit.
        EXPECT_TRUE(FocusControl()->GetFocusTarget().positionEquals(c.point(*this), 1.0f))
            << FocusControl()->GetFocusTarget();
        EXPECT_EQ(Of("a"), "act start start") << "started at once and again when the character began";
        // Ending the look from outside the sequence is enough to complete the action; the trace
        // grows by "done1" and by nothing else.
        hero->UnFocus();
        EXPECT_EQ(Of("a"), "act start start done1");
        ExpectNextRanIfDone();
        EXPECT_EQ(Problems().find("error"), std::string::npos);
        sequence->Abort();
    }
}

// A failed focus shows a single "start", while a successful one shows two: the second comes from
// the character, and here no character begins to look.
TEST_F(SeqActionTest, AFocusWithoutCharacterOrTargetCompletesWithAnError)
{
    for (const char* action : {R"(<action type="FocusAction" id="a" charref="ghost" targetref="far"/>)",
                               R"(<action type="FocusAction" id="a" targetref="nowhere"/>)"}) {
        SCOPED_TRACE(action);
        NextCase();
        auto sequence = Run(action);
        EXPECT_EQ(Of("a"), FULL_RUN);
        ExpectNextRanIfDone();
        EXPECT_FALSE(FocusControl()->IsFocusTargetSet());
        // Only the common beginning of the message is compared, so that one text serves both the
        // missing character and the missing target.
        EXPECT_TRUE(HasProblem(Problems(), "FocusAction 'a' failed to make")) << Problems();
    }
}

// The look outlasts its action. An abort has to remove it even when the action is already done,
// whereas a sequence that ends normally leaves the hero looking.
TEST_F(SeqActionTest, AnAbortedSequenceTakesItsFocusBackAndAnEndedOneDoesNot)
{
    const struct {
        const char* name;
        bool settle;    // the character reports the look settled before the end
        bool abort;     // the sequence is aborted, else it ends
        bool looking;   // the hero still looks afterwards
    } cases[] = {
        {"aborted while settling", false, true, false},
        {"aborted after settling", true, true, false},
        {"ended after settling", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        // The focus is the only action, so once it is done the sequence itself can finish, which
        // the last row needs.
        auto sequence = Read(R"(<action type="FocusAction" id="a" targetref="far"/>)");
        sequence->Start();
        if (c.settle) {
            // The eyes are not animated here: the look ends by the character's time limit.
            for (int i = 0; i < 25; ++i)
                Report("tick");
            // Makes sure that the look has settled; otherwise the rows "after settling" would test
            // the same thing as the first one.
            ASSERT_TRUE(sequence->GetActions()[0]->IsDone());
        }
        if (c.abort) {
            sequence->Abort();
        } else {
            // The sequence notices in its update that its actions are done. A step of 0 seconds is
            // enough, as no time has to pass.
            sequence->Update(0.0f);
            ASSERT_TRUE(sequence->IsDone());
        }
        EXPECT_EQ(FocusControl()->IsFocusTargetSet(), c.looking);
        EXPECT_EQ(hero->GetFocusInitiator() == nullptr, true) << "the character holds no finished action";
    }
}

TEST_F(SeqActionTest, UnFocusEndsTheLookAndAWaitingFocus)
{
    // The structure starts "f" alone and lets its start trigger run "u", so the unfocus arrives
    // while the focus is still waiting for the look to settle.
    auto sequence = Read(R"(<action type="FocusAction" id="f" targetref="far"/><action type="UnFocusAction" id="u"/>
        <ruvostructure start="f"><trigger type="OnStart"><input actionid="f"/><output listenerid="u"/></trigger></ruvostructure>)");
    sequence->Start();
    EXPECT_FALSE(FocusControl()->IsFocusTargetSet());
    // The order shows the nesting: "u" starts, its unfocus ends the look, which completes "f", and
    // only then does "u" itself complete.
    EXPECT_EQ(trace.All(), "f:act f:start f:start u:act u:start f:done1 u:done1");
    auto missing = Run(R"(<action type="UnFocusAction" id="a" charref="ghost"/>)");
    EXPECT_TRUE(HasProblem(Problems(), "UnFocusAction 'a' failed to unfocus 'ghost'!")) << Problems();
}

// The rows with state 8 need a report to end, the others complete at once because the character or
// the target is unknown. Both kinds show "start", so the trigger alone does not tell whether a
// turn took place.
TEST_F(SeqActionTest, ATurnAimsAtItsTargetAndEndsWithTheCharactersReport)
{
    const struct {
        const char* action;
        int state;            // the hero's state right after the start
        // Some rows leave out "turn^" and still expect "start" in the trace, so the start trigger
        // does not depend on that report.
        const char* reports;
        const char* trace;
        const char* logged;
    } cases[] = {
        {R"(<action type="TurnToAction" id="a" targetref="camera"/>)", 8, "turn^ turn+", FULL_RUN, ""},
        {R"(<action type="TurnToAction" id="a" targetref="key"/>)", 8, "turn+", FULL_RUN, ""},
        {R"(<action type="TurnToAction" id="a" targetref="far" turntolerance="10"/>)", 8, "turn+", FULL_RUN, ""},
        {R"(<action type="TurnToAction" id="a" targetref="far"/>)", 8, "turn-", FULL_RUN,
         "TurnToAction 'a' failed because '' could not turn towards 'far'!"},
        {R"(<action type="TurnToAction" id="a" charref="ghost" targetref="far"/>)", 2, "", FULL_RUN,
         "TurnToAction 'a' failed to make 'ghost' turn towards 'far' because the character couldn't be resolved!"},
        {R"(<action type="TurnToAction" id="a" targetref="nowhere"/>)", 2, "", FULL_RUN,
         "TurnToAction 'a' failed to make '' turn towards 'nowhere' because the target couldn't be resolved!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        NextCase();
        auto sequence = Run(c.action);
        EXPECT_EQ(State(), c.state);
        // Rows in state 2 have no turn under way, so there is nothing a skip could cut short.
        if (c.state != 2) {
            // The effect is checked twice: in the state right here, and in the trace after the
            // reports, which must hold neither an early end nor an "abort1".
            sequence->Skip();
            EXPECT_EQ(State(), c.state) << "a skip does not cut a turn short";
        }
        ReportAll(c.reports);
        EXPECT_EQ(Of("a"), c.trace);
        ExpectNextRanIfDone();
        EXPECT_TRUE(HasProblem(Problems(), c.logged)) << Problems();
        sequence->Abort();
    }
}

// A turn only needs an angle, so the test compares angles instead of points.
TEST_F(SeqActionTest, ATurnTowardAThingWithAFocusNodeAimsAtThatNode)
{
    auto sequence = Run(R"(<action type="TurnToAction" id="a" targetref="char_guard"/>)");
    EXPECT_EQ(State(), 8);
    const Ogre::Vector3 focus = guard->GetFocusNode()->_getDerivedPosition();
    // Without an argument the control gives the angle to the target it was set to, with one the
    // angle to the given point. If both agree within 0.001 radians, about 0.06 degrees, the turn
    // was aimed at the focus node.
    EXPECT_NEAR(Turn()->GetAngleToTarget().valueRadians(), Turn()->GetAngleToTarget(focus).valueRadians(), 1e-3);
    sequence->Abort();
}

// ---- visual states of items' faces ----

TEST_F(SeqActionTest, AVisualStateReachesAnItemsPatchOrBody)
{
    // Loaded before the loop, because the candle's row reads the state from this patch and would
    // have no face to ask without it.
    cl_PatchItem* candle = items->LoadPatchItem("candle");
    ASSERT_NE(nullptr, candle);
    const struct {
        const char* id;
        // The two faces are of different classes, so each row brings its own way to read the
        // state. The lambdas refer to `candle`, which outlives the table.
        std::function<std::string()> face;  // the state the item's face takes
    } cases[] = {
        {"candle", [&] { return candle->GetVisualState(); }},  // shown as a patch of the backdrop
        {"key", [&] { return key->GetVisualState(); }},        // a 3D body
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        NextCase();
        auto sequence =
            Run(std::string(R"(<action type="VisualStateAction" id="a" assetid=")") + c.id + R"(" visualstate="lit"/>)");
        EXPECT_EQ(Of("a"), FULL_RUN);
        EXPECT_EQ(c.face(), "lit");
        ASSERT_NE(nullptr, pools.pools.GetItemOrCharacter(c.id));
        // The state has to reach two places: the visible patch or body checked above, and the
        // asset in the pool.
        EXPECT_EQ(pools.pools.GetItemOrCharacter(c.id)->GetVisualState(), "lit");
        EXPECT_EQ(Problems(), "");
        sequence->Abort();
    }
}
