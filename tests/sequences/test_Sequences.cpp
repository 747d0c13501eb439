/*
 * Drives sequences by hand through Start, Update, Skip and Abort and compares what ran with what
 * was expected. Run reads the XML, sets a caller and starts; from then on time passes just by the
 * argument of Update. Three records are compared: w.trace holds what the actions reported,
 * w.Trace() what the caller and the items received, and w.host.Calls() the locks, idle blocks and
 * done notices. The end of one action can activate the next within the same call, while the end of
 * the whole run is noticed by a check during an update.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include "SequenceTestSupport.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/characters/cl_Character.h"

namespace {

class SequencesTest : public ::testing::Test {
protected:
    // The caller is set before Start so that it also hears what happens during Start itself. The
    // returned sequence is a local of the test and therefore goes before w, whose trace listens to
    // its actions.
    std::unique_ptr<cl_SequenceAsset> Run(const std::string& xml, bool withCaller = true)
    {
        auto sequence = w.Read(xml);
        if (withCaller)
            sequence->SetCaller(w.Caller());
        sequence->Start();
        return sequence;
    }
    SequenceWorld w;
};

// Three waits of one second without a structure: an Update(1.0f) ends one and starts the next.
const char* kChain = R"(
    <action type="WaitAction" id="A1" duration="1"/>
    <action type="WaitAction" id="A2" duration="1"/>
    <action type="WaitAction" id="A3" duration="1"/>)";

TEST_F(SequencesTest, WithoutStructureActionsRunInDocumentOrderAndDoneComesOnce)
{
    auto sequence = Run(kChain);
    // A2 starts in the update that ends A1 but uses none of that update's time, otherwise one step
    // would run through the whole chain. The third step only ends A3, so its list of starts equals
    // the second.
    const char* expected[] = {"A1 A2", "A1 A2 A3", "A1 A2 A3"};
    for (const char* starts : expected) {
        EXPECT_FALSE(sequence->IsDone());
        sequence->Update(1.0f);
        EXPECT_EQ(w.trace.Starts(), starts);
    }
    EXPECT_TRUE(sequence->IsDone());
    EXPECT_EQ(w.Trace(), "done(seq);");
    EXPECT_EQ(w.host.Calls(), "done:seq;") << "a sequence that is not interactive never locks";
    // Neither a further update nor a direct check reports the end again; the caller's record still
    // holds a single done.
    sequence->Update(1.0f);
    sequence->CheckActions();
    EXPECT_EQ(w.Trace(), "done(seq);");
}

TEST_F(SequencesTest, AConditionMakesTheNextActionConditional)
{
    // A false condition passes over exactly one action: A is skipped, but B and C run. With true,
    // B is reached through A and starts once, although the failure of K also leads to it.
    const struct {
        const char* condition;
        const char* starts;
    } cases[] = {{"true", "K A B C"}, {"false", "K B C"}};
    for (const auto& c : cases) {
        // The actions' record and the caller's record are separate and both outlive the loop body,
        // so both are emptied for the next case.
        w.trace.entries.clear();
        w.world.ClearTrace();
        auto sequence = Run(std::string(R"(<action type="ConditionAction" id="K" condition=")") + c.condition +
                            R"("/><action type="MarkerAction" id="A"/><action type="MarkerAction" id="B"/>
                            <action type="MarkerAction" id="C"/>)");
        sequence->Update(0.0f);
        EXPECT_EQ(w.trace.Starts(), c.starts) << c.condition;
        EXPECT_EQ(w.Trace(), "done(seq);");
    }
}

TEST_F(SequencesTest, AFailingConditionLastButOneEndsTheSequence)
{
    auto sequence = Run(R"(<action type="MarkerAction" id="A"/>
        <action type="RuvoConditionAction" id="K" condition="false"/><action type="MarkerAction" id="B"/>)");
    // Nothing stands behind B, so the failure of K has no action to lead to. The run is then empty
    // and this check ends it.
    sequence->Update(0.0f);
    EXPECT_EQ(w.trace.Starts(), "A K");
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(SequencesTest, StructureStartsWhereItSaysAndTriggersReenter)
{
    auto sequence = Run(R"(<action type="MarkerAction" id="first"/><action type="MarkerAction" id="second"/>
        <ruvostructure start="second">
          <trigger type="OnStart"><input actionid="second"/><output listenerid="first"/></trigger>
        </ruvostructure>)");
    // Document order would give "first second". Both starts happen inside Start, with no update in
    // between.
    EXPECT_EQ(w.trace.Starts(), "second first");
}

TEST_F(SequencesTest, ActivationsRequestedDuringAnActivationAreQueuedInOrder)
{
    // A starts B and C, and B starts D. D is requested while C is already waiting, so it goes
    // behind C.
    auto sequence = Run(R"(<action type="MarkerAction" id="A"/><action type="MarkerAction" id="B"/>
        <action type="MarkerAction" id="C"/><action type="MarkerAction" id="D"/>
        <ruvostructure start="A">
          <trigger type="OnStart"><input actionid="A"/><output listenerid="B"/><output listenerid="C"/></trigger>
          <trigger type="OnStart"><input actionid="B"/><output listenerid="D"/></trigger>
        </ruvostructure>)");
    // Nested starts would give A B D C; the queue finishes each start first.
    EXPECT_EQ(w.trace.Filter(":act"), "A B C D");
    // A has reported its end before B is activated: an activation runs through start and
    // completion before the next one leaves the queue.
    EXPECT_EQ(w.trace.All(),
              "A:act A:start A:done1 B:act B:start B:done1 C:act C:start C:done1 D:act D:start D:done1");
}

TEST_F(SequencesTest, TheRunEndsOnlyWhenNothingIsActiveQueuedOrPending)
{
    // Without a start attribute the run begins at A, which completes at once. From then on nothing
    // but the pending delay keeps the run alive.
    auto sequence = Run(R"(<action type="MarkerAction" id="A"/><action type="WaitAction" id="W" duration="0.5"/>
        <ruvostructure>
          <trigger type="Delayed" delay="1"><input actionid="A"/><output listenerid="W"/></trigger>
        </ruvostructure>)");
    sequence->Update(0.5f);
    EXPECT_FALSE(sequence->IsDone()) << "the delayed trigger is pending though nothing is active";
    // The delay reaches 1 second and W starts. W is still active afterwards although the step is
    // as long as its duration, so the step in which an action starts does not count for it.
    sequence->Update(0.5f);
    EXPECT_EQ(w.trace.Starts(), "A W");
    EXPECT_FALSE(sequence->IsDone()) << "the wait is active";
    sequence->Update(0.5f);
    EXPECT_TRUE(sequence->IsDone());
    EXPECT_EQ(w.Trace(), "done(seq);");
}

TEST_F(SequencesTest, DelayedTriggerCountsFromTheStartOfItsInput)
{
    auto sequence = Run(R"(<action type="WaitAction" id="A" duration="10"/><action type="MarkerAction" id="B"/>
        <ruvostructure><trigger type="Delayed" delay="2"><input actionid="A"/><output listenerid="B"/></trigger>
        </ruvostructure>)");
    // Three steps make 1.5 seconds, short of the delay of 2; the fourth meets it exactly. A lasts
    // 10 seconds and is still running then, so the delay cannot depend on its end.
    for (int i = 0; i < 3; ++i)
        sequence->Update(0.5f);
    EXPECT_EQ(w.trace.Starts(), "A");
    sequence->Update(0.5f);
    EXPECT_EQ(w.trace.Starts(), "A B");
}

TEST_F(SequencesTest, SkipFinishesActionsThatAllowItButNotWaits)
{
    auto sequence = Run(R"(<action type="StubAction" id="S"/><action type="WaitAction" id="W" duration="5"/>
        <action type="MarkerAction" id="M"/>)");
    // An update alone does not end the stub, so the start of W below is the work of the skip.
    sequence->Update(0.0f);
    sequence->Skip();
    // The skip ends S, and its end activates W as usual. W stays active, and M behind it is not
    // reached.
    EXPECT_EQ(w.trace.Starts(), "S W");
    EXPECT_FALSE(sequence->IsDone());

}

TEST_F(SequencesTest, SkippingAnActionAfterItsCompletionFiresItsTriggersOnce)
{
    auto sequence = Run(R"(<action type="MarkerAction" id="M"/><action type="WaitAction" id="W" duration="5"/>)");
    // M completes within Start and its trigger starts W, but completed actions stay in the active
    // list until a later check drops them. The skip below therefore still meets M.
    ASSERT_EQ(sequence->GetActiveActions().size(), 2u) << "M is done but not yet dropped";
    sequence->Skip();
    // M reports an abort after its completion, yet W is not activated a second time.
    EXPECT_EQ(w.trace.All(), "M:act M:start M:done1 W:act W:start M:abort1");
    EXPECT_EQ(w.trace.Filter(":act"), "M W");
}

// Stays active until it is skipped.
class HoldAction : public cl_SeqAction {
public:
    // The action begins without an owner; AddAction sets one when the sequence takes it over.
    explicit HoldAction(const char* id) : cl_SeqAction(nullptr) { SetId(id); }
    std::string GetType() override { return "HoldAction"; }
};

TEST_F(SequencesTest, SkipAllSkipsWhatBecomesActiveInEveryUpdate)
{
    auto sequence = w.Read(R"(<action type="StubAction" id="S"/>)");
    // The plain pointer is kept because AddAction takes the ownership, while the trigger and the
    // listener still need to name the action.
    auto* hold = new HoldAction("H");
    sequence->AddAction(std::unique_ptr<cl_SeqAction>(hold));
    // H is added after w.Read, so the trace has to be attached to it separately.
    hold->AddListener(&w.trace);
    // H is not part of the chain made while reading; this trigger, one second after the start of
    // S, is its sole way to become active.
    auto* delayed = new cl_TimelineActionTrigger(cl_TimelineActionTrigger::TYPE_DELAYED);
    delayed->SetDelay(1.0f);
    delayed->AddInput(sequence->GetActionById("S"));
    delayed->AddOutput(hold);
    sequence->AddTrigger(std::unique_ptr<cl_BaseActionTrigger>(delayed));
    sequence->SetCaller(w.Caller());
    sequence->Start();
    sequence->SkipAll();
    // The delay runs on although S has been skipped, and H starts in this update. It is not
    // skipped in the same one: the abort of H comes with the next update.
    sequence->Update(1.0f);
    EXPECT_TRUE(sequence->IsSkipAll());
    EXPECT_EQ(w.trace.Filter(":abort1"), "S");
    EXPECT_EQ(w.trace.Starts(), "S H");
    EXPECT_FALSE(sequence->IsDone());
    // The skip-all mode is still on, so the update takes H away too and the run can end.
    sequence->Update(0.0f);
    EXPECT_EQ(w.trace.Filter(":abort1"), "S H");
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(SequencesTest, RemovedActionIsHandedBackAndTheSequenceForgetsIt)
{
    auto sequence = w.Read(R"(<action type="StubAction" id="S"/>)");
    // AddAction returns the added action for further use, or null when it was given nothing.
    cl_SeqAction* hold = sequence->AddAction(std::make_unique<HoldAction>("H"));
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(sequence->AddAction(nullptr), nullptr);
    EXPECT_EQ(sequence->AddTrigger(nullptr), nullptr);
    EXPECT_EQ(hold->GetOwner(), sequence.get());
    EXPECT_TRUE(hold->HasListener(sequence.get()));

    // Removal gives the ownership back to the test and undoes what AddAction set up: the owner is
    // cleared and the sequence no longer listens.
    std::unique_ptr<cl_SeqAction> removed = sequence->RemoveAction(hold);
    ASSERT_EQ(removed.get(), hold);
    EXPECT_EQ(removed->GetOwner(), nullptr);
    EXPECT_FALSE(removed->HasListener(sequence.get()));
    EXPECT_EQ(sequence->GetActionById("H"), nullptr);
    EXPECT_EQ(sequence->GetActions().size(), 1u);
    // The action is still alive in "removed", so this tests a valid pointer that is simply no
    // longer in the sequence.
    EXPECT_EQ(sequence->RemoveAction(hold), nullptr) << "not the sequence's any more";
    // The sequence is deleted before the action it handed back: no double delete.
    sequence.reset();
    EXPECT_EQ(removed->GetId(), "H");
}

// Records the stop of every action of the sequence.
class StopProbe : public cl_SeqAction {
public:
    // The probe writes into a string of the test and does not own it, so the string has to outlive
    // the probe.
    StopProbe(std::string* log) : cl_SeqAction(nullptr), m_Log(log) {}
    std::string GetType() override { return "StopProbe"; }
    // Entries are appended with a trailing blank, for example "probe:abort ", and the expected
    // texts contain that blank.
    void OnSequenceStop(bool aborted) override { *m_Log += GetId() + (aborted ? ":abort " : ":stop "); }

private:
    std::string* m_Log;
};

TEST_F(SequencesTest, AbortStopsEveryActionTellsTheCallerAndFiresNothing)
{
    // Declared before the sequence and so destroyed after it, as the probe inside the sequence
    // points here.
    std::string stops;
    auto sequence = w.Read(R"(<action type="WaitAction" id="W" duration="5"/>
        <action type="MarkerAction" id="after"/>)");
    auto* probe = new StopProbe(&stops);
    probe->SetId("probe");
    // Nothing triggers the probe, so it never becomes active. That it still hears the stop shows
    // that the notice is not limited to active actions.
    sequence->AddAction(std::unique_ptr<cl_SeqAction>(probe));
    sequence->SetCaller(w.Caller());
    sequence->Start();
    sequence->Abort();
    EXPECT_TRUE(sequence->IsDone());
    EXPECT_EQ(stops, "probe:abort ");
    EXPECT_EQ(w.Trace(), "abort;");
    // An abort leaves no entry for W, neither an end nor an abort, and "after" is never activated.
    EXPECT_EQ(w.trace.All(), "W:act W:start");
    for (cl_BaseActionTrigger* trigger : sequence->GetTriggers())
        EXPECT_FALSE(trigger->IsActive());
    sequence->Update(10.0f);
    sequence->Abort();
    EXPECT_EQ(w.Trace(), "abort;") << "an ended run is not aborted again";
    EXPECT_EQ(w.host.Calls().find("done:"), std::string::npos);

    // Completion stops the actions without the abort flag.
    stops.clear();
    w.world.ClearTrace();
    // An aborted sequence may be started again. The wait of 5 seconds and the marker behind it
    // both finish in the one update, and the probe hears a stop without the abort flag.
    sequence->Start();
    sequence->Update(5.0f);
    EXPECT_EQ(stops, "probe:stop ");
    EXPECT_EQ(w.Trace(), "done(seq);");
}

TEST_F(SequencesTest, ADoneSequenceStartsAnewAndResetReturnsItToIdle)
{
    auto sequence = Run(kChain);
    for (int i = 0; i < 3; ++i)
        sequence->Update(1.0f);
    ASSERT_TRUE(sequence->IsDone());
    w.trace.entries.clear();
    sequence->Start();
    EXPECT_FALSE(sequence->IsDone());
    for (int i = 0; i < 3; ++i)
        sequence->Update(1.0f);
    EXPECT_EQ(w.trace.Starts(), "A1 A2 A3");
    // The caller set by Run stays for the second run, and its record was not cleared, so it now
    // holds one done for either run.
    EXPECT_EQ(w.Trace(), "done(seq);done(seq);");
    sequence->Reset();
    EXPECT_FALSE(sequence->IsRunning());
    // After Reset an update has nothing to drive; a sequence still counted as running would add a
    // third done here.
    sequence->Update(1.0f);
    EXPECT_EQ(w.Trace(), "done(seq);done(seq);");
}

TEST_F(SequencesTest, EmptySequencesAndUnmetStartConditionsFinishAtTheFirstCheck)
{
    for (const char* xml : {"", R"(<action type="MarkerAction" id="A"><condition>false</condition></action>)"}) {
        w.world.ClearTrace();
        auto sequence = Run(xml);
        // Start leaves both sequences unfinished even though no action is active. Callers can
        // therefore rely on the end not being reported from within Start.
        EXPECT_FALSE(sequence->IsDone());
        sequence->Update(0.0f);
        EXPECT_TRUE(sequence->IsDone());
        EXPECT_EQ(w.Trace(), "done(seq);");
    }
}

TEST_F(SequencesTest, GoToJumpsToItsMarkerAndRandomPicksOneOfN)
{
    auto sequence = Run(R"(<action type="GoToAction" id="go" targetmarker="end"/>
        <action type="MarkerAction" id="skipped" marker="middle"/>
        <ruvostructure start="go"/>
        <action type="MarkerAction" id="target" marker="end"/>)");
    // The structure has no triggers, so the jump is made by the action itself, which looks up the
    // marker "end". The marker in between is passed over.
    EXPECT_EQ(w.trace.Starts(), "go target");

    std::set<std::string> seen;
    for (unsigned seed = 1; seed < 60; ++seed) {
        // A fixed seed for each run makes the picks of rand() repeatable.
        srand(seed);
        w.trace.entries.clear();
        auto random = Run(R"(<action type="GoToAction" id="go" targetmarker="random 4"/><ruvostructure start="go"/>
            <action type="MarkerAction" id="m0" marker="0"/><action type="MarkerAction" id="m1" marker="1"/>
            <action type="MarkerAction" id="m2" marker="2"/><action type="MarkerAction" id="m3" marker="3"/>
            <action type="MarkerAction" id="m4" marker="4"/>)");
        const std::string starts = w.trace.Starts();
        // "go m2" has five characters: the jump, a blank and one two-letter target. A second
        // target or none would change the length, and substr(3) below cuts out the name.
        ASSERT_EQ(starts.size(), 5u) << starts;
        seen.insert(starts.substr(3));
    }
    // "random 4" means the markers 0 to 3. m4 is there to catch a range that is one too long, and
    // the comparison also demands that all four targets turn up within the 59 seeds.
    EXPECT_EQ(seen, (std::set<std::string>{"m0", "m1", "m2", "m3"}));
}

TEST_F(SequencesTest, AGoToBackToAMarkerThatRanDoesNothing)
{
    // The jump comes after its own target in the chain. If a marker that has run could start
    // again, the two would follow each other without end.
    auto sequence = Run(R"(<action type="MarkerAction" id="loop" marker="top"/>
        <action type="GoToAction" id="back" targetmarker="top"/>)");
    sequence->Update(0.0f);
    EXPECT_EQ(w.trace.Starts(), "loop back");
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(SequencesTest, AnInteractiveSequenceLocksAtTheFirstActionThatIsNoWalk)
{
    cl_GameComponents components;
    w.host.Shadow();
    auto sequence = w.Read(R"(<action type="MoveToAction" id="walk"/><action type="MarkerAction" id="talk"/>
        <ruvostructure start="walk">
          <trigger type="Delayed" delay="1"><input actionid="walk"/><output listenerid="talk"/></trigger>
        </ruvostructure>)");
    sequence->SetInteractive(true);
    sequence->Start();
    EXPECT_TRUE(sequence->IsInteractive());
    // The walk has started and the host has heard nothing, so the player could still interrupt.
    EXPECT_EQ(w.host.Calls(), "");
    sequence->Update(1.0f);
    EXPECT_FALSE(sequence->IsInteractive());
    // The marker starts after the delay and causes the lock; it completes at once, so the end
    // follows in the same update. The lock has to be reported before the end.
    EXPECT_EQ(w.host.Calls(), "locked:seq;done:seq;");
}

TEST_F(SequencesTest, BlockIdleHoldsTheAvatarsIdleBlockForTheRun)
{
    cl_GameComponents components;
    w.host.Shadow();
    cl_Character avatar(nullptr, "char_hero");
    // The components keep a pointer to this local character, so it is taken out again at the end,
    // before the character is destroyed.
    components.SetAvatar(&avatar);
    auto sequence = w.Read(R"(<action type="WaitAction" id="W" duration="1"/>)");
    sequence->SetBlockIdle(true);
    sequence->Start();
    EXPECT_TRUE(sequence->IsIdleBlocked());
    sequence->Update(1.0f);
    EXPECT_FALSE(sequence->IsIdleBlocked());
    sequence->Start();
    sequence->Abort();
    // The first run frees the block before it reports its end. The aborted run frees it as well
    // but reports no end.
    EXPECT_EQ(w.host.Calls(), "idleblock;idlefree;done:seq;idleblock;idlefree;");

    // Reset keeps the block of an unfinished run; starting again does not take a second one.
    w.host.calls.clear();
    sequence->Start();
    sequence->Reset();
    sequence->Start();
    sequence->Update(1.0f);
    // Start is called twice here, yet one block and one release are recorded, so the pair stays
    // balanced.
    EXPECT_EQ(w.host.Calls(), "idleblock;idlefree;done:seq;");
    components.SetAvatar(nullptr);
}

TEST_F(SequencesTest, DefaultInteractionSequencesLiveUntilTheNextCallAfterTheyAreDone)
{
    cl_SequencePool& pool = w.pool;
    cl_SequenceAsset* first = pool.GetDefaultSequence(true);
    // With true the sequence walks to its target and then interacts; with false the walk is
    // missing and one action is left.
    ASSERT_EQ(first->GetActions().size(), 2u);
    EXPECT_EQ(first->GetActions()[0]->GetType(), "MoveToInteractionTargetAction");
    EXPECT_TRUE(first->GetActions()[0]->KeepsInteractive());
    first->SetInteractionTarget(w.Item("lamp"));
    first->SetInteractionEvent("look");
    first->SetInteractive(true);
    // Target and event are set before Start, because the interaction already takes place within
    // it. The walk alone would keep the sequence interactive; the second action ends that.
    first->Start();
    EXPECT_EQ(w.Trace(), "lamp:look();");
    EXPECT_FALSE(first->IsInteractive());

    cl_SequenceAsset* second = pool.GetDefaultSequence(false);
    EXPECT_EQ(second->GetActions().size(), 1u);
    EXPECT_EQ(pool.GetTemporarySequenceCount(), 2u) << "the first is not done before its first check";
    // This check makes the first sequence done, which is the condition for the pool to let it go.
    first->Update(0.0f);
    ASSERT_TRUE(first->IsDone());
    pool.GetDefaultSequence(false);
    // The third call drops the finished first sequence and adds its own, so the count stays at 2.
    // From here on "first" must not be used any more.
    EXPECT_EQ(pool.GetTemporarySequenceCount(), 2u);
}

TEST_F(SequencesTest, DebugStateListsActiveActionsAndPendingTriggers)
{
    auto sequence = Run(R"(<action type="WaitAction" id="A" duration="5"/><action type="MarkerAction" id="B"/>
        <ruvostructure><trigger type="Delayed" delay="2"><input actionid="A"/><output listenerid="B"/></trigger>
        </ruvostructure>)");
    TiXmlElement state("state");
    sequence->CurrentStateToXml(&state);
    // A appears as active together with the trigger that is counting from its start. B has not
    // been started and is named just as the trigger's listener; "waiting" is empty because no
    // activation is queued.
    EXPECT_EQ(PrintXml(&state),
              R"(<state><waiting /><active><action id="A" type="WaitAction" duration="5" />)"
              R"(<trigger type="Delayed" delay="2"><input actionid="A" /><output listenerid="B" /></trigger>)"
              R"(</active></state>)");
}

}  // namespace
