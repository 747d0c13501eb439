/*
 * Feeds hand-made action events to triggers and checks when and how often their outputs activate,
 * what is logged and what XML is written. HandAction::Report raises a notification on the action;
 * AddInput has made the trigger a listener there, so the trigger hears it and passes an activation
 * on to CountingOutput. Time moves just through Update calls, which keeps delays exact.
 * Connections must therefore be in place before an event is reported, since a trigger reacts to
 * notifications and not to an action's past state.
 */
#include <gtest/gtest.h>
#include "SequenceTestSupport.h"

namespace {

// An action driven by hand: the test reports its start and end.
class HandAction : public cl_SeqAction {
public:
    // The id turns up as actionid="in" in the XML expected by the last test, so the two must
    // change together.
    HandAction() : cl_SeqAction(nullptr) { SetId("in"); }
    std::string GetType() override { return "HandAction"; }
    // Left empty so that a start is notified by the 's' event alone.
    void Start() override {}
    // Turns one letter of an event string into one call. A letter without a case does nothing, so
    // a typo in a table shows up as a missing activation and not as an error.
    void Report(char what)
    {
        switch (what) {
        case 's': NotifyOnStart(); break;
        case 'D': SetDone(true); break;
        case 'd': SetDone(false); break;
        case 'K': SetSkipped(true); break;
        case 'k': SetSkipped(false); break;
        case 'u': trigger->Update(0.5f); break;
        }
    }
    // Not owned. Needed just for 'u', which dereferences it, so it must be set before such an
    // event.
    cl_BaseActionTrigger* trigger = nullptr;
};

// Counts activations and deactivations.
class CountingOutput : public IActionTriggerListener {
public:
    void OnActivated(IActionListener*) override { ++activated; }
    void OnDeactivated(IActionListener*) override { ++deactivated; }
    std::string GetListenerId() override { return "out"; }
    int activated = 0;
    int deactivated = 0;
};

// The caller owns the result. A name that matches no branch, "OnDone" included, yields the
// TYPE_ONFINISHED trigger.
cl_BaseActionTrigger* Make(const std::string& kind)
{
    if (kind == "OnSuccess")
        return new cl_SuccessActionTrigger(true);
    if (kind == "OnFailed")
        return new cl_SuccessActionTrigger(false);
    if (kind == "Delayed") {
        auto* delayed = new cl_TimelineActionTrigger(cl_TimelineActionTrigger::TYPE_DELAYED);
        // Four updates of 0.5 s reach this delay, and the XML test expects it as delay="2".
        delayed->SetDelay(2.0f);
        return delayed;
    }
    return new cl_TimelineActionTrigger(kind == "OnStart" ? cl_TimelineActionTrigger::TYPE_ONSTART
                                                          : cl_TimelineActionTrigger::TYPE_ONFINISHED);
}

class TriggersTest : public ::testing::Test {
protected:
    cl_CapturingLogger log;
};

// Events: s start, D done ok, d done failed, K skipped, k aborted unskipped, u update 0.5 s.
// The output's activations after each event, as digits.
TEST_F(TriggersTest, EachKindFiresOnItsMomentAndOnlyOnce)
{
    // The digits are running totals, one per event. In "suuuu" the start and three updates reach
    // 1.5 s and give 0000; the fourth reaches 2.0 s and adds the 1. Completion does not cancel a
    // running delay ("sDuuuu"), while updates without a start count for nothing ("uuuu"). A skip
    // counts as success, an unskipped abort as neither success nor, in these rows, a reason to
    // fire OnSuccess.
    const struct {
        const char* kind;
        const char* events;
        const char* activations;
        bool pendingAtEnd;
    } cases[] = {
        {"OnStart", "sD", "11", false},
        {"OnStart", "D", "1", false},
        {"OnDone", "sD", "01", false},
        {"OnDone", "sd", "01", false},
        {"OnDone", "sK", "01", false},
        {"OnDone", "sDK", "011", false},
        {"OnDone", "s", "0", true},
        {"Delayed", "suuu", "0000", true},
        {"Delayed", "suuuu", "00001", false},
        {"Delayed", "sDuuuu", "000001", false},
        {"Delayed", "uuuu", "0000", false},
        {"OnSuccess", "sD", "01", false},
        {"OnSuccess", "sd", "00", false},
        {"OnSuccess", "sK", "01", false},
        {"OnSuccess", "sk", "00", false},
        {"OnFailed", "sD", "00", false},
        {"OnFailed", "sd", "01", false},
        {"OnFailed", "sK", "00", false},
        {"OnFailed", "sdK", "011", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.events);
        HandAction input;
        CountingOutput output;
        std::unique_ptr<cl_BaseActionTrigger> trigger(Make(c.kind));
        trigger->AddInput(&input);
        trigger->AddOutput(&output);
        // Must precede the event loop, because 'u' goes through this pointer.
        input.trigger = trigger.get();
        std::string seen;
        for (const char* event = c.events; *event; ++event) {
            input.Report(*event);
            seen += std::to_string(output.activated);
        }
        EXPECT_EQ(seen, c.activations);
        EXPECT_EQ(trigger->IsPending(), c.pendingAtEnd);
        // The trigger is declared after the input and so destroyed first; it leaves the input's
        // listeners while both still exist.
        input.RemoveListener(trigger.get());
    }
}

// The failure activates the output once. The later skip counts as success, so the trigger turns
// inactive and reports one deactivation, while the activation count stays at 1.
TEST_F(TriggersTest, FailedAfterSkipIsDeactivatedWithoutUndoingItsOutputs)
{
    HandAction input;
    CountingOutput output;
    cl_SuccessActionTrigger failed(false);
    failed.AddInput(&input);
    failed.AddOutput(&output);
    input.Report('d');
    input.Report('K');
    EXPECT_FALSE(failed.IsActive());
    EXPECT_EQ(output.activated, 1);
    EXPECT_EQ(output.deactivated, 1);
}

TEST_F(TriggersTest, CompletionWithoutStartWarnsOnceAndFires)
{
    HandAction input;
    CountingOutput output;
    cl_TimelineActionTrigger trigger(cl_TimelineActionTrigger::TYPE_ONFINISHED);
    trigger.SetId("t1");
    trigger.AddInput(&input);
    trigger.AddOutput(&output);
    input.Report('D');
    input.Report('K');
    EXPECT_EQ(output.activated, 1);
    EXPECT_EQ(log.Count("The ActionTrigger 't1' has been notified 'OnDone' before it has been notified 'OnStarted'!",
                        LOGTYPE_WARNING),
              1);
    // Has to run before 't2' is connected: Count accepts a fragment of a message, and the warning
    // 't2' causes below contains this one.
    EXPECT_EQ(log.Count("notified 'OnAborted'", LOGTYPE_WARNING), 0);

    cl_TimelineActionTrigger other(cl_TimelineActionTrigger::TYPE_ONFINISHED);
    other.SetId("t2");
    other.AddInput(&input);
    // Skipping an already skipped action still notifies, which is how the late-connected 't2'
    // hears of it.
    input.Report('K');
    EXPECT_EQ(log.Count("The ActionTrigger 't2' has been notified 'OnAborted' before", LOGTYPE_WARNING), 1);
}

TEST_F(TriggersTest, ResetArmsAFiredTriggerForTheNextRun)
{
    HandAction input;
    CountingOutput output;
    cl_TimelineActionTrigger trigger(cl_TimelineActionTrigger::TYPE_DELAYED);
    trigger.SetDelay(0.0f);
    trigger.AddInput(&input);
    trigger.AddOutput(&output);
    input.Report('s');
    EXPECT_EQ(output.activated, 0) << "a zero delay waits for the first update";
    trigger.Update(0.0f);
    EXPECT_EQ(output.activated, 1);
    trigger.Reset();
    EXPECT_FALSE(trigger.IsActive());
    EXPECT_FALSE(trigger.IsPending());
    // Reset clears the active state silently, unlike the skip after a failure, which does reach
    // OnDeactivated.
    EXPECT_EQ(output.deactivated, 0);
    input.Report('s');
    trigger.Update(0.0f);
    EXPECT_EQ(output.activated, 2);
}

// AddOutput and AddListener fill the same list, so one start reaches the output twice. The input
// added twice does not double that: the total is 2, not 4.
TEST_F(TriggersTest, InputsAndOutputsAreListsWithRemoval)
{
    HandAction a;
    CountingOutput out;
    cl_TimelineActionTrigger trigger(cl_TimelineActionTrigger::TYPE_ONSTART);
    trigger.AddInput(&a);
    trigger.AddInput(&a);
    trigger.AddOutput(&out);
    trigger.AddListener(&out);
    EXPECT_TRUE(trigger.HasInput(&a));
    EXPECT_TRUE(trigger.HasListener(&out));
    a.Report('s');
    EXPECT_EQ(out.activated, 2) << "an output added twice hears twice";
    // One call drops both entries of the output; RemoveInput below does the same for the input and
    // also takes the trigger off the action's listeners.
    trigger.RemoveOutput(&out);
    EXPECT_FALSE(trigger.HasOutput(&out));
    trigger.RemoveInput(&a);
    EXPECT_FALSE(trigger.HasInput(&a));
    EXPECT_FALSE(a.HasListener(&trigger));
}

TEST_F(TriggersTest, WritingBackNamesKindInputsAndOutputs)
{
    HandAction a;
    CountingOutput out;
    // The table holds raw pointers; the loop takes ownership of one trigger per pass.
    const struct {
        cl_BaseActionTrigger* trigger;
        const char* xml;
    } cases[] = {
        {new cl_TimelineActionTrigger(cl_TimelineActionTrigger::TYPE_ONSTART),
         R"(<trigger type="OnStart"><input actionid="in" /><output listenerid="out" /></trigger>)"},
        {Make("Delayed"),
         R"(<trigger type="Delayed" delay="2"><input actionid="in" /><output listenerid="out" /></trigger>)"},
        {Make("OnDone"), R"(<trigger type="OnDone"><input actionid="in" /><output listenerid="out" /></trigger>)"},
        {Make("OnFailed"), R"(<trigger type="OnFailed"><input actionid="in" /><output listenerid="out" /></trigger>)"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<cl_BaseActionTrigger> trigger(c.trigger);
        // The expected strings have no id attribute, so an id that leaked into the output would
        // break the exact comparison.
        trigger->SetId("never written");
        trigger->AddInput(&a);
        trigger->AddOutput(&out);
        TiXmlElement element("trigger");
        trigger->ToXml(&element);
        EXPECT_EQ(PrintXml(&element), c.xml);
        // The action outlives the trigger of each pass, so the link is cut before the trigger is
        // deleted.
        a.RemoveListener(trigger.get());
    }
}

}  // namespace
