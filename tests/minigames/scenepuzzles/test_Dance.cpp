// The dance without a window: its rules, and whole runs with a stand-in dancer.
#include <gtest/gtest.h>
#include "minigames/MinigameTestSupport.h"
#include "minigames/DanceRules.h"
#include "minigames/cl_MGDance.h"

namespace {

// Checks the dance in two layers: first the plain rule functions and the step sequencer on literal
// inputs, then a whole dance built from one XML definition. In the second layer the dance's clock
// moves only through Update, key presses are fed in by hand, and the end of an animation is
// reported through OnDone. Results are read from the dance's counters and queues and from the
// events its caller received. The order of Update, key and OnDone calls in a test is therefore its
// timeline.
constexpr int kLeft = 203, kRight = 205, kUp = 200, kDown = 208;

TEST(DanceRules, AllowanceGrowsWithEarlierFailures)
{
    // The cases sit on both sides of each change: the allowance rises by one per three earlier
    // failures, and 10 still giving 5 shows that it stops growing.
    const int cases[][2] = {{0, 3}, {2, 3}, {3, 4}, {5, 4}, {6, 5}, {10, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(DanceFaultAllowance(c[0]), c[1]) << "earlier failures " << c[0];
}

TEST(DanceRules, PairsAreJudgedByZoneAndHeldKeys)
{
    // The zone's top is exclusive, so y must be greater than 0.5. Each held key has to belong to
    // one of the two arrows, but both arrows need not be covered, which is why the left key twice
    // counts as right.
    struct {
        const char* what;
        std::vector<int> held;
        float y;
        en_DanceJudgement expected;
    } cases[] = {
        {"both keys inside the zone", {kLeft, kRight}, 0.6f, DANCE_RIGHT},
        {"the other order", {kRight, kLeft}, 0.6f, DANCE_RIGHT},
        {"still above the zone", {kLeft, kRight}, 0.4f, DANCE_WRONG},
        {"exactly at the zone's top", {kLeft, kRight}, 0.5f, DANCE_WRONG},
        {"one key of another arrow", {kLeft, kUp}, 0.6f, DANCE_WRONG},
        {"a key that is no arrow", {kLeft, 30}, 0.6f, DANCE_WRONG},
        {"the same key twice", {kLeft, kLeft}, 0.6f, DANCE_RIGHT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeDancePair(c.held, kLeft, kRight, c.y, 0.5f), c.expected) << c.what;
}

TEST(DanceRules, ArrowKeysByName)
{
    EXPECT_EQ(DanceArrowKey("left"), kLeft);
    EXPECT_EQ(DanceArrowKey("right"), kRight);
    EXPECT_EQ(DanceArrowKey("up"), kUp);
    EXPECT_EQ(DanceArrowKey("down"), kDown);
    // Names are case-sensitive, and 0 stands for no key, for an unknown name as well as for null.
    EXPECT_EQ(DanceArrowKey("Left"), 0);
    EXPECT_EQ(DanceArrowKey(nullptr), 0);
}

// Step i starts when the time since the previous start reaches its wait; the first waits for
// the sequence's own wait; at most one per call; none after the last.
TEST(DanceRules, SequencerStartsOneStepPerCallAfterItsWait)
{
    // The 9 is never waited for, because Reset's 2.0 takes the place of the first step's own wait.
    const std::vector<float> waits = {9.0f, 1.0f, 0.5f};
    cl_DanceSequencer sequencer;
    sequencer.Reset(2.0f);
    // The 2.0 s frame is far longer than the last step's 0.5 s wait and still starts just that
    // step. The two 5 s frames then show that nothing follows the last one.
    struct {
        float dt;
        int step;
    } frames[] = {{1.0f, -1}, {0.99f, -1}, {0.01f, 0}, {0.5f, -1}, {0.5f, 1}, {2.0f, 2}, {5.0f, -1}, {5.0f, -1}};
    int frame = 0;
    for (const auto& f : frames)
        EXPECT_EQ(sequencer.Advance(f.dt, waits), f.step) << "frame " << frame++;
    EXPECT_EQ(sequencer.GetNext(), 3);
}

TEST(DanceRules, SequencerCarriesTheRestOfTheTimer)
{
    const std::vector<float> waits = {0.0f, 1.0f, 1.0f};
    cl_DanceSequencer sequencer;
    sequencer.Reset(1.0f);
    // 1.5 s against a wait of 1.0 leaves 0.5 on the timer, so another 0.5 reaches the next step's
    // wait of 1.0. Resetting the timer to zero instead would make the steps drift later with every
    // long frame.
    EXPECT_EQ(sequencer.Advance(1.5f, waits), 0);
    EXPECT_FLOAT_EQ(sequencer.GetTimer(), 0.5f);
    EXPECT_EQ(sequencer.Advance(0.5f, waits), 1);
}

// Records what the dance asks of its dancer instead of a scene object.
class cl_TestDance : public cl_MGDance {
public:
    // When false, the dance has no animations to wait for and must end by its steps alone.
    bool dancer = true;
    std::vector<std::string> played;

protected:
    bool FindDancer(const std::string&) override { return dancer; }
    // Reports that the animation started but never that it ended; the tests do that through
    // OnDone.
    bool PlayOnDancer(const std::string& animation) override
    {
        played.push_back(animation);
        return true;
    }
};

// Arrows 0.1 wide; the zone runs from 0.5 to 0.92; moves fall 0.5 per second; the first step
// comes at once, the others 1 s apart.
const char* const kDanceXml = R"(<minigame name="tanz" type="dance" picture="bg.png" stuffmat="x" U="1" V="1"
  speed="0.5" fadeintimefaktor="2" fadeouttimefaktor="2" scene_object="dancer">
  <arrow ID="l"><image U0="0" V0="0" U1="0.5" V1="0.5" Width="0.1" Height="0.1" key="left">arrows</image></arrow>
  <arrow ID="r"><image U0="0.5" V0="0" U1="1" V1="0.5" Width="0.1" Height="0.1" key="right">arrows</image></arrow>
  <arrow ID="u"><image U0="0" V0="0.5" U1="0.5" V1="1" Width="0.1" Height="0.1" key="up">arrows</image></arrow>
  <hitbound Position="0 0.5" Size="0 0.42"/>
  <sequence timeToWait="0.5">
    <step arrwos="l r" timeToWait="1" right_event="r1" wrong_event="w1"/>
    <step arrwos="u r" timeToWait="1" wrong_event="w2"/>
    <step arrwos="l u" timeToWait="1"/>
  </sequence>
  <animations startanimation="begin" failanimation="fall"><animation>step1</animation><animation>step2</animation></animations>
</minigame>)";

// The caller is built from the log, so the log has to be declared before it; the dance comes last
// and is destroyed first.
struct st_DanceRun {
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_TestDance dance;

    explicit st_DanceRun(bool withDancer = true)
    {
        // Set before the definition is read and the dance started, so that a search for the dancer
        // at either point gets this answer.
        dance.dancer = withDancer;
        auto element = ParseElement(kDanceXml);
        dance.FromXml(element.get());
        dance.Start("tanz", &caller.logic);
    }
    // With the default dt and a speed of 0.5, a move falls 0.05 per frame.
    void Frames(int count, float dt = 0.1f)
    {
        for (int i = 0; i < count; ++i)
            dance.Update(dt);
    }
    // Both keys go down before either comes up, since a pair is judged only while both are held.
    void Pair(int a, int b)
    {
        dance.KeyPressed(a);
        dance.KeyPressed(b);
        dance.KeyReleased(a);
        dance.KeyReleased(b);
    }
    // Lets every queued animation of the dancer end.
    void AnimationsEnd()
    {
        // Five reports are more than the three animations of a full run, so the surplus also
        // checks that the final event is not repeated.
        for (int i = 0; i < 5; ++i)
            dance.OnDone(ACTIONRESULT_COMPLETED);
    }
};

TEST(Dance, ReadsItsDefinition)
{
    st_DanceRun run;
    ASSERT_EQ(run.dance.GetArrows().size(), 3u);
    EXPECT_EQ(run.dance.GetArrows()[1]->key, kRight);
    EXPECT_EQ(run.dance.GetArrows()[0]->image, "arrows");
    ASSERT_EQ(run.dance.GetSteps().size(), 3u);
    EXPECT_EQ(run.dance.GetSteps()[0]->arrowIds, (std::vector<std::string>{"l", "r"}));
    EXPECT_EQ(run.dance.GetSteps()[0]->rightEvent, "r1");
    EXPECT_EQ(run.dance.GetSteps()[1]->wrongEvent, "w2");
    // Start plays the start animation directly; the queue holds only those still to come.
    EXPECT_EQ(run.dance.played, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(run.dance.GetAnimationQueue(), (std::list<std::string>{"step1", "step2"}));
}

TEST(Dance, TheFirstMoveFallsAtOnceAndAPairInTheZoneIsRight)
{
    st_DanceRun run;
    ASSERT_EQ(run.dance.GetMoves().size(), 1u);
    run.Frames(11);  // y 0.55: inside
    EXPECT_TRUE(run.dance.IsInHitBound(*run.dance.GetMoves().front()));
    run.Pair(kLeft, kRight);
    EXPECT_EQ(run.dance.GetRightHits(), 1);
    EXPECT_EQ(run.dance.GetFaults(), 0);
    EXPECT_EQ(run.caller.Events(), (std::vector<std::string>{"r1"}));
    // A judged move is not dropped at once but counted among the leaving ones.
    EXPECT_EQ(run.dance.GetLeavingCount(), 1u);
}

TEST(Dance, APairAboveTheZoneIsAFault)
{
    st_DanceRun run;
    // Five frames bring the move to y 0.25, well above the zone's top at 0.5.
    run.Frames(5);
    run.Pair(kLeft, kRight);
    EXPECT_EQ(run.dance.GetFaults(), 1);
    EXPECT_EQ(run.dance.GetRightHits(), 0);
    EXPECT_EQ(run.caller.Events(), (std::vector<std::string>{"w1"}));
}

TEST(Dance, OneKeyReleasedBeforeTheOtherJudgesNothing)
{
    st_DanceRun run;
    run.Frames(11);
    // Remembered rather than written as a number, because after 1.1 s the second step may already
    // be falling too.
    const size_t falling = run.dance.GetMoves().size();
    run.dance.KeyPressed(kLeft);
    run.dance.KeyReleased(kLeft);
    run.dance.KeyPressed(kRight);
    run.dance.KeyReleased(kRight);
    EXPECT_EQ(run.dance.GetFaults(), 0);
    EXPECT_EQ(run.dance.GetRightHits(), 0);
    EXPECT_EQ(run.dance.GetMoves().size(), falling);
}

TEST(Dance, AMoveThatFallsThroughIsOneFault)
{
    st_DanceRun run;
    run.Frames(18);  // y 0.9: still inside
    EXPECT_EQ(run.dance.GetFaults(), 0);
    // The 19th frame takes y to 0.95, past the zone's lower end at 0.92.
    run.Frames(1);
    EXPECT_EQ(run.dance.GetFaults(), 1);
    EXPECT_EQ(run.caller.Count("w1"), 1);
}

TEST(Dance, TheThirdFaultFailsTheDanceAndTheFailAnimationEndsItWrong)
{
    st_DanceRun run;
    // A move needs about 1.9 s to leave the zone. With starts near 0, 1 and 2 s, the last is
    // through at about 3.9 s, within the 4.5 s run here.
    run.Frames(45);  // three moves fall through
    EXPECT_EQ(run.dance.GetFaults(), 3);
    EXPECT_TRUE(run.dance.HasFailed());
    EXPECT_EQ(run.dance.GetEarlierFailures(), 1);
    // The failure replaces the dance animations still waiting, but "begin" is left to finish
    // first.
    EXPECT_EQ(run.dance.GetAnimationQueue(), (std::list<std::string>{"fall"}));
    EXPECT_TRUE(run.dance.GetMoves().empty());
    EXPECT_EQ(run.caller.Count("wrong"), 0);
    // This report ends "begin" and starts "fall"; the next one ends "fall" and sends the wrong
    // event, and the third must add nothing.
    run.dance.OnDone(ACTIONRESULT_COMPLETED);
    EXPECT_EQ(run.dance.played.back(), "fall");
    run.dance.OnDone(ACTIONRESULT_COMPLETED);
    run.dance.OnDone(ACTIONRESULT_COMPLETED);
    EXPECT_EQ(run.caller.Count("wrong"), 1);
    EXPECT_EQ(run.caller.Count("win"), 0);
    // The step's wrong event of the failing fault still goes out, after the failure.
    EXPECT_EQ(run.caller.Events(), (std::vector<std::string>{"w1", "w2", "wrong"}));
}

TEST(Dance, EscapeFailsAtOnce)
{
    st_DanceRun run;
    run.dance.KeyPressed(cl_MGDance::kKeyEscape);
    EXPECT_TRUE(run.dance.HasFailed());
    // Escape fills the faults up to the allowance instead of adding one.
    EXPECT_EQ(run.dance.GetFaults(), run.dance.GetFaultAllowance());
    // Three seconds cover the times at which the second and third steps would have started.
    run.Frames(30);
    EXPECT_TRUE(run.dance.GetMoves().empty()) << "no step starts after a failure";
}

TEST(Dance, AllStepsRightAndTheLastAnimationWins)
{
    st_DanceRun run;
    const int pairs[][2] = {{kLeft, kRight}, {kUp, kRight}, {kLeft, kUp}};
    run.Frames(11);
    run.Pair(pairs[0][0], pairs[0][1]);
    // At 2.3 s the second move has fallen for about 1.3 s, to y 0.65. Twelve frames later the
    // third is near 0.75, so each pair is pressed inside the zone.
    run.Frames(12);
    run.Pair(pairs[1][0], pairs[1][1]);
    run.Frames(12);
    run.Pair(pairs[2][0], pairs[2][1]);
    EXPECT_EQ(run.dance.GetRightHits(), 3);
    // Winning takes both: all steps done and the last animation ended.
    run.AnimationsEnd();
    EXPECT_EQ(run.dance.played, (std::vector<std::string>{"begin", "step1", "step2"}));
    EXPECT_EQ(run.caller.Count("win"), 1);
    EXPECT_EQ(run.caller.Count("wrong"), 0);
}

TEST(Dance, AnimationsEndingWhileStepsFallIsWrong)
{
    st_DanceRun run;
    run.Frames(11);
    run.Pair(kLeft, kRight);
    // Two steps are still open when the animations run out, so the correct first pair does not
    // save the dance.
    run.AnimationsEnd();
    EXPECT_EQ(run.caller.Count("wrong"), 1);
    EXPECT_EQ(run.caller.Count("win"), 0);
}

TEST(Dance, AnAnimationThatDidNotCompleteHaltsTheQueue)
{
    st_DanceRun run;
    // Only a completed animation starts the next, so both queued ones stay where they are.
    run.dance.OnDone(ACTIONRESULT_INTERRUPTED);
    EXPECT_EQ(run.dance.played.size(), 1u);
    EXPECT_EQ(run.dance.GetAnimationQueue().size(), 2u);
}

TEST(Dance, WithoutADancerTheLastStepEndsTheDance)
{
    st_DanceRun run(false);
    run.Frames(11);
    run.Pair(kLeft, kRight);
    run.Frames(12);
    run.Pair(kUp, kRight);
    run.Frames(12);
    EXPECT_EQ(run.caller.Count("win"), 0);
    run.Pair(kLeft, kUp);
    // The end is noticed in Update, not in the key press, so one more frame is needed.
    run.Frames(1);
    EXPECT_EQ(run.caller.Count("win"), 1);
    run.Frames(20);
    EXPECT_EQ(run.caller.Count("win"), 1) << "the final event goes out once";
}

TEST(Dance, WithoutADancerAFailureEndsTheDanceWrong)
{
    st_DanceRun run(false);
    run.dance.KeyPressed(cl_MGDance::kKeyEscape);
    // With no fail animation to wait for, the next frame already sends the wrong event.
    run.Frames(1);
    EXPECT_EQ(run.caller.Count("wrong"), 1);
}

TEST(Dance, AStoppedDanceIgnoresLateReports)
{
    st_DanceRun run;
    run.dance.Abort();
    // Reports may still arrive after Abort; they must neither play the next animation nor send an
    // event, not even the wrong one.
    run.AnimationsEnd();
    EXPECT_EQ(run.dance.played.size(), 1u);
    EXPECT_TRUE(run.caller.Events().empty());
}

TEST(Dance, BadDefinitionsAreReportedAndHarmless)
{
    // In turn: nothing but the type; a speed that is no number, half a position and steps naming
    // undefined arrows; an arrow without ID, an unknown key name and a step of which only one
    // arrow exists.
    const char* const cases[] = {
        R"(<minigame type="dance"/>)",
        R"(<minigame type="dance" speed="x"><hitbound Position="1"/><sequence><step arrwos="l"/><step arrwos="l l"/></sequence></minigame>)",
        R"(<minigame type="dance"><arrow/><arrow ID="l"><image key="sideways"/></arrow><sequence timeToWait="0"><step arrwos="l q" timeToWait="0"/></sequence></minigame>)",
    };
    for (const char* xml : cases) {
        SCOPED_TRACE(xml);
        cl_CapturingLogger log;
        st_EventCaller caller{log};
        cl_TestDance dance;
        auto element = ParseElement(xml);
        dance.FromXml(element.get());
        // Checked before Start, so the errors come from reading the definition.
        EXPECT_GT(log.Errors(), 0);
        dance.Start("bad", &caller.logic);
        // Two seconds of updates and a key pair give a faulty step the chance to start, yet no
        // move may appear.
        for (int i = 0; i < 20; ++i)
            dance.Update(0.1f);
        dance.KeyPressed(kLeft);
        dance.KeyPressed(kRight);
        EXPECT_TRUE(dance.GetMoves().empty());
        dance.Abort();
    }
}

}  // namespace
