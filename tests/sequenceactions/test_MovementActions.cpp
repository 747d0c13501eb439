// The walk and place actions of sequences against the demo hero, the guard, the key and a scene
// built in code: per kind, what the action asks of the character, how the character's reports
// end it, which triggers fire and what is logged; and what skipping and aborting leave behind.
#include <functional>
#include <vector>
#include "common/SyncManager.h"
#include "sequenceactions/SeqActionTestSupport.h"

namespace {

::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(new cl_PuppetOgreEnvironment);

// The constants stand in an unnamed namespace, so they belong to this source file and do not clash
// with equally named ones elsewhere.
const char* const FULL_RUN = "act start done1";
const char* const NO_START = "act done1";

// One row of the walk table, used by EachWalkAsksTheCharacterAndEndsWithItsReport. Target and
// initiator are compared only in rows where the hero sets out.
struct st_WalkCase {
    const char* name;
    const char* action;   // the action "a"
    // In this table 4 stands in the rows that walk to a node or an animation's origin, 10 in those
    // that walk to an item or a character, and 2 where no walk begins.
    int state;            // the hero's state right after the start
    const char* target;   // the node the hero was sent to ("" none, "key" the key's focus node,
                          // "animo" the origin of the hero's wave)
    const char* reports;  // what the hero's controls report then
    int endState;         // the hero's state after the reports
    // Rows that fail before the walk expect "act done1"; a walk that began and then failed expects
    // the same trace as a successful one and differs only in the log.
    const char* trace;    // what the listeners heard in the end
    const char* logged;   // problems logged, in this order, separated by '|' ("" none)
};

// Each way of naming a destination appears with a success and with failures. A failure report at
// any stage ends the walk: "turn-" does so before the first step, "turn+ move-" on the way. In all
// rows the action completes, so the sequence can go on.
const st_WalkCase kWalkCases[] = {
    {"to a node: start turn, walk, final turn", R"(<action type="MoveToPositionAction" id="a" locationref="far"/>)",
     4, "far", "turn^ turn+ move^ move+ turn+", 2, FULL_RUN, ""},
    {"to the off-position", R"(<action type="MoveToPositionAction" id="a" locationref="op"/>)", 4, "op_char_hero",
     "turn+ move+ turn+", 2, FULL_RUN, ""},
    {"a failed walk still completes", R"(<action type="MoveToPositionAction" id="a" locationref="far"/>)", 4, "far",
     "turn-", 2, FULL_RUN,
     "MoveToPositionAction 'a' failed to make the avatar go to 'far'!|MoveToPositionAction 'a' completes although"},
    {"an unknown node", R"(<action type="MoveToPositionAction" id="a" locationref="nowhere"/>)", 2, "", "", 2,
     NO_START, "BaseMoveToAction couldn't find the target 'nowhere'!"},
    {"an unknown walker", R"(<action type="MoveToPositionAction" id="a" locationref="far" movingcharacter="ghost"/>)",
     2, "", "", 2, NO_START, "BaseMoveToAction couldn't retrieve the character!"},
    {"an unknown walker and node",
     R"(<action type="MoveToPositionAction" id="a" locationref="nowhere" movingcharacter="ghost"/>)", 2, "", "", 2,
     NO_START, "BaseMoveToAction couldn't retrieve the character!|BaseMoveToAction couldn't find the target 'nowhere'!"},
    {"the avatar by name", R"(<action type="MoveToPositionAction" id="a" locationref="far" movingcharacter="avatar"/>)",
     4, "far", "turn+ move+ turn+", 2, FULL_RUN, ""},
    {"to an item: examine it", R"(<action type="MoveToAction" id="a" itemref="key"/>)", 10, "key",
     "turn+ move+ turn+", 2, FULL_RUN, ""},
    {"to an item that is not there", R"(<action type="MoveToAction" id="a" itemref="ghost"/>)", 2, "", "", 2, NO_START,
     "MoveToAction 'a' failed to make the avatar go to 'ghost'!"},
    {"to an item, the walk fails", R"(<action type="MoveToAction" id="a" itemref="key"/>)", 10, "key", "turn+ move-",
     2, FULL_RUN, "MoveToAction 'a' failed to make the avatar go to 'key'!"},
    {"to a character's place in the scene", R"(<action type="MoveToCharacterAction" id="a" characterref="char_guard"/>)",
     10, "guard_spot", "turn+ move+ turn+", 2, FULL_RUN, ""},
    {"to a character that is not there", R"(<action type="MoveToCharacterAction" id="a" characterref="ghost"/>)", 2,
     "", "", 2, NO_START, "MoveToCharacterAction 'a' failed to make the avatar go to 'ghost'!"},
    {"to a character, the walk fails", R"(<action type="MoveToCharacterAction" id="a" characterref="char_guard"/>)",
     10, "guard_spot", "turn-", 2, FULL_RUN, "MoveToCharacterAction 'a' failed to make the avatar go to 'char_guard'!"},
    {"to an animation's origin", R"(<action type="MoveToAnimoAction" id="a" animationname="skeletal/special/wave"/>)",
     4, "animo", "turn+ move+ turn+", 2, FULL_RUN, ""},
    {"to an animation's origin, the walk fails",
     R"(<action type="MoveToAnimoAction" id="a" animationname="skeletal/special/wave" exactMatch="false"/>)", 4, "animo",
     "turn-", 2, FULL_RUN, "MoveToAnimo 'a' failed to move to origin of 'skeletal/special/wave'!"},
    {"to an animation's origin without a walker",
     R"(<action type="MoveToAnimoAction" id="a" animationname="skeletal/special/wave" movingchar="ghost"/>)", 2, "", "",
     2, NO_START, "MoveToAnimo 'a' failed to move to origin of 'skeletal/special/wave'!"},
};

// Every problem in `expected` ('|'-separated) appears in `problems`, in that order.
void ExpectLoggedInOrder(const std::string& problems, const std::string& expected)
{
    // An empty expectation is the strict case: then nothing may have been logged. With expected
    // parts, further text between or after them is allowed.
    if (expected.empty()) {
        EXPECT_EQ(problems, "");
        return;
    }
    // The search position moves behind each match, which enforces the order and keeps one message
    // from counting twice. If "BaseMoveToAction couldn't retrieve the character!" is found at 0,
    // its 49 characters put the search for the next part at 49.
    size_t from = 0;
    std::istringstream parts(expected);
    for (std::string part; std::getline(parts, part, '|');) {
        const size_t at = problems.find(part, from);
        EXPECT_NE(at, std::string::npos) << part << "\nin\n" << problems;
        // After a miss the position stays where it was, so the remaining parts are still looked
        // for and one missing message does not make the others fail too.
        if (at != std::string::npos)
            from = at + part.size();
    }
}

}  // namespace

TEST_F(SeqActionTest, EachWalkAsksTheCharacterAndEndsWithItsReport)
{
    for (const st_WalkCase& c : kWalkCases) {
        SCOPED_TRACE(c.name);
        NextCase();
        auto sequence = Run(c.action);
        cl_SeqAction* action = sequence->GetActionById("a");
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(State(), c.state);
        // Turned into a std::string so that the comparisons below go by content; with plain
        // pointers == would compare addresses.
        const std::string target = c.target;
        // The two special words are resolved through the key and the hero; any other text is taken
        // as a node's name.
        Ogre::SceneNode* expected = target.empty()      ? nullptr
                                    : target == "key"   ? key->GetFocusNode()
                                    : target == "animo" ? hero->GetAnimOrigin("skeletal/special/wave")
                                                        : FindNode(target);
        // If the walk was refused the hero has no target from this action, so neither he nor
        // `expected` is looked at.
        if (c.state != 2) {
            EXPECT_EQ(hero->GetTarget(), expected);
            // The hero has to hold this very action as initiator, because that is how his later
            // reports find their way back to it.
            EXPECT_EQ(hero->GetActionInitiator(), dynamic_cast<IActionInitiator*>(action));
        }
        ReportAll(c.reports);
        EXPECT_EQ(State(), c.endState);
        EXPECT_EQ(Of("a"), c.trace);
        ExpectNextRanIfDone();
        ExpectLoggedInOrder(Problems(), c.logged);
        // Completing the action does not finish the sequence by itself; the update, here with no
        // time passing, lets it see that nothing is left to run.
        sequence->Update(0.0f);
        // Only a trace that stops at "act start" would mean an action still running. No row of the
        // table ends that way, so all of them expect a finished sequence.
        EXPECT_EQ(sequence->IsDone(), std::string(c.trace) != "act start");
        sequence->Abort();
    }
}

// The tolerances cannot be read back directly. The test infers them: the state after the start
// shows whether a walk is needed, and the turn control shows whether the final angle is close
// enough.
TEST_F(SeqActionTest, TolerancesReachTheCharacter)
{
    const struct {
        const char* attributes;
        int state;          // the hero's state right after the start
        // An explicit rottol takes precedence over exactrot: exactrot="false" alone accepts the
        // hero's angle, but together with rottol="0" a turn is needed again. A tolerance of 360
        // accepts any angle, and the negative one in the last row still demands a turn.
        bool finalTurn;     // after the walk, a final turn is still needed
    } cases[] = {
        {"", 4, true},
        {R"(exactrot="true")", 4, true},
        {R"(exactpos="false")", 4, true},
        // Within 1000 units the hero counts as there and only turns; the turn control then
        // judges the angle alone.
        {R"(postol="1000")", 6, true},
        {R"(exactpos="false" postol="1000")", 6, true},
        {R"(exactrot="false" postol="1000")", 6, false},
        {R"(exactrot="false" rottol="0" postol="1000")", 6, true},
        {R"(rottol="360" postol="1000")", 6, false},
        {R"(rottol="-20" postol="1000")", 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        NextCase();
        auto sequence = Run(std::string(R"(<action type="MoveToPositionAction" id="a" locationref="far" )") +
                            c.attributes + "/>");
        EXPECT_EQ(State(), c.state);
        // Rows in state 4 first have to walk. Their start turn and walk are reported as done,
        // which brings them to the final turn, state 6, where the other rows begin.
        if (c.state == 4)
            ReportAll("turn+ move+");
        EXPECT_EQ(State(), 6);
        // Read before the final turn is reported, while the control still compares the hero's
        // angle with the wanted one.
        EXPECT_EQ(Turn()->IsTurnRequired(), c.finalTurn);
        sequence->Abort();
    }
}

// The destination is not in the action's text but comes from the sequence's interaction target,
// and its kind decides where the hero goes. Without a usable target the action completes and the
// sequence goes on.
TEST_F(SeqActionTest, TheWalkToTheClickedThingPicksItsPlaceOrNone)
{
    const struct {
        const char* target;  // the interaction target ("" none)
        int state;           // the hero's state right after the start
        const char* node;    // where the hero was sent ("key" the key's focus node, "guard" the guard's)
        // No reports are played in this test, so a walk that began is still at "act", while the
        // rows without a walk are already complete.
        const char* trace;
        const char* logged;
    } cases[] = {
        {"", 2, "", FULL_RUN, "MoveToInteractionTargetAction does nothing because no InteractionTarget is set!"},
        {"coin", 2, "", FULL_RUN, "MoveToInteractionTargetAction does nothing because the InteractionTarget is in the inventory!"},
        {"key", 10, "key", "act", ""},
        {"char_guard", 10, "guard", "act", ""},
        // Neither a body nor a face: the place the scene description gives it.
        {"lamp", 7, "lamp_spot", "act", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        NextCase();
        // Read and Start are separate steps here because the target has to be set in between. The
        // marker action is written out so that the check for the next action has something to look
        // at.
        auto sequence = Read(R"(<action type="MoveToInteractionTargetAction" id="a"/><action type="MarkerAction" id="next"/>)");
        // With an empty text the setter is not called at all, which gives the case of a sequence
        // that has no target.
        if (*c.target)
            sequence->SetInteractionTarget(pools.pools.GetItemOrCharacter(c.target));
        sequence->Start();
        EXPECT_EQ(State(), c.state);
        const std::string node = c.node;
        if (!node.empty()) {
            // The guard's row expects his focus node, where he is now. MoveToCharacterAction in
            // the table above instead goes to "guard_spot", the place the scene gives him.
            Ogre::SceneNode* expected = node == "key"     ? key->GetFocusNode()
                                        : node == "guard" ? guard->GetFocusNode()
                                                          : FindNode(node);
            EXPECT_EQ(hero->GetTarget(), expected);
        }
        EXPECT_EQ(Of("a"), c.trace);
        ExpectNextRanIfDone();
        ExpectLoggedInOrder(Problems(), c.logged);
        sequence->Abort();
    }
}

TEST_F(SeqActionTest, TheDefaultInteractionSequenceWalksTheAvatar)
{
    cl_SequenceAsset* sequence = pool.GetDefaultSequence(true);
    // An assertion, because the next line takes the first element.
    ASSERT_EQ(sequence->GetActions().size(), 2u);
    EXPECT_NE(dynamic_cast<cl_NonInstantSeqAction*>(sequence->GetActions()[0]), nullptr) << "the real walk";
    // Target and event are set before the start, since the first action is the walk and needs its
    // destination as soon as it runs.
    sequence->SetInteractionTarget(pools.pools.GetItemOrCharacter("key"));
    sequence->SetInteractionEvent("look");
    sequence->Start();
    EXPECT_EQ(State(), 10);
    EXPECT_EQ(hero->GetTarget(), key->GetFocusNode());
    sequence->Abort();
}

// The counterpart for walks of a superseded animation: here not a single report has come in when
// the other turn takes over, and the trace still shows "start" before "done1".
TEST_F(SeqActionTest, ASupersededWalkCompletesAndTheSequenceGoesOn)
{
    auto sequence = Run(R"(<action type="MoveToPositionAction" id="a" locationref="far"/>)");
    cl_RecordingInitiator other("other", record);
    hero->TurnTo(Ogre::Vector3(0, 0, 500), Ogre::Degree(10), &other);
    EXPECT_EQ(Of("a"), FULL_RUN);
    ExpectNextRanIfDone();
    ExpectLoggedInOrder(Problems(), "MoveToPositionAction 'a' completes although its engine action was superseded");
    EXPECT_EQ(hero->GetActionInitiator(), &other) << "the newer action runs on";
    // The following action has run as well, so this update finds nothing left and the sequence
    // ends while the hero is still turning for `other`.
    sequence->Update(0.0f);
    EXPECT_TRUE(sequence->IsDone());
    // Stopped before the local `other` is destroyed, so that the hero is not left with a pointer
    // to it.
    hero->StopMyAction(&other, false);
}

// Skipping and aborting differ for a walk: a skip changes neither the action nor the hero, an
// abort takes him back at once without completing the action.
TEST_F(SeqActionTest, ASkipLeavesAWalkRunningAndAnAbortStopsItSilently)
{
    for (const char* walk : {R"(<action type="MoveToPositionAction" id="a" locationref="far"/>)",
                             R"(<action type="MoveToAction" id="a" itemref="key"/>)"}) {
        SCOPED_TRACE(walk);
        NextCase();
        auto sequence = Run(walk);
        cl_SeqAction* action = sequence->GetActionById("a");
        ASSERT_NE(action, nullptr);
        sequence->Skip();
        // The walk is neither cut short nor counted as done; together with the next check this
        // shows that the action still waits for the hero's report.
        EXPECT_FALSE(action->IsDone());
        EXPECT_EQ(hero->GetActionInitiator(), dynamic_cast<IActionInitiator*>(action));
        sequence->Abort();
        EXPECT_EQ(State(), 2) << "the character is free again";
        EXPECT_EQ(hero->GetActionInitiator(), nullptr);
        // The full set of reports for a walk is played after the abort. If the hero or his
        // controls still knew the action, "start" or "done1" would turn up in the trace.
        ReportAll("turn+ move+ turn+");
        EXPECT_EQ(trace.All(), "a:act") << "no report reaches the aborted action";
        // Aborted is not the same as done: the action remains incomplete, so nothing that depends
        // on its completion may run.
        EXPECT_FALSE(action->IsDone());
    }
}

// A sequence that ends must only give back what is still its own. By the time it ends here, the
// hero is walking for someone else.
TEST_F(SeqActionTest, AWalkOfAnotherActionIsNotStoppedWhenTheSequenceEnds)
{
    auto sequence = Run(R"(<action type="MoveToPositionAction" id="a" locationref="far"/>)");
    ReportAll("turn+ move+ turn+");
    cl_RecordingInitiator other("other", record);
    // The new walk goes to the same node as the finished one, so only the initiator tells the two
    // apart.
    hero->MoveToSceneNode(far, 0, Ogre::Degree(0), &other);
    // This update is where the sequence ends, after the hero has changed hands; the order is what
    // the test is about.
    sequence->Update(0.0f);
    ASSERT_TRUE(sequence->IsDone());
    EXPECT_EQ(hero->GetActionInitiator(), &other);
    // An empty record means that `other` was told nothing: its walk was neither cancelled nor
    // reported as finished.
    EXPECT_EQ(record, "");
    hero->StopMyAction(&other, false);
}

TEST_F(SeqActionTest, AWalkInASyncGroupHandsItsTokenToTheCharacter)
{
    // Declared before the sequence, so it is destroyed after it and still exists while the
    // sequence cleans up.
    cl_SyncManager sync;
    // Two walks in the same group "g" but with different walkers, the hero and the guard, so that
    // both can run at once.
    auto sequence = Run(R"(<action type="MoveToPositionAction" id="a" locationref="far" syncgroup="g"/>
        <action type="MoveToPositionAction" id="b" locationref="far" movingcharacter="char_guard" syncgroup="g"/>)");
    auto* walk = dynamic_cast<cl_NonInstantSeqAction*>(sequence->GetActionById("a"));
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->IsSyncRequired());
    sequence->Abort();
    // The action still belongs to the living sequence, so the pointer can be used after the abort.
    EXPECT_FALSE(walk->IsSyncRequired()) << "the token goes back with the sequence";
}

// ---- placing ----

TEST_F(SeqActionTest, PlaceActionsPutThingsAtOnce)
{
    const struct {
        const char* name;
        const char* action;
        // The checks get the fixture as a parameter, because the lambdas capture nothing and could
        // not reach the hero, the key or the scene otherwise.
        std::function<void(SeqActionTest&)> check;
        const char* logged;
    } cases[] = {
        {"an item at a node", R"(<action type="PlaceAction" id="a" objref="key" poshelper="near"/>)",
         [](SeqActionTest& t) {
             // Being at the node is not enough; the item must also be active, as earlier rows or
             // the game may have switched it off.
             EXPECT_TRUE(t.IsAt(t.key, t.near));
             EXPECT_TRUE(t.key->IsActive());
         },
         ""},
        {"an item out of the scene", R"(<action type="PlaceAction" id="a" objref="key" poshelper="void"/>)",
         [](SeqActionTest& t) { EXPECT_FALSE(t.key->IsActive()); }, ""},
        {"an item with no place", R"(<action type="PlaceAction" id="a" objref="key"/>)",
         [](SeqActionTest& t) { EXPECT_FALSE(t.key->IsActive()); }, ""},
        {"an item at the avatar", R"(<action type="PlaceAction" id="a" objref="key" poshelper="avatar"/>)",
         [](SeqActionTest& t) { EXPECT_TRUE(t.IsAt(t.key, t.hero->GetPuppet()->GetSceneNode())); }, ""},
        {"a character at a node", R"(<action type="PlaceAction" id="a" objref="char_guard" poshelper="near"/>)",
         [](SeqActionTest& t) {
             EXPECT_TRUE(t.IsAt(t.guard, t.near));
             EXPECT_TRUE(t.guard->IsActive());
         },
         ""},
        {"a character out of the scene", R"(<action type="PlaceAction" id="a" objref="char_guard" poshelper="void"/>)",
         [](SeqActionTest& t) {
             // Taking a character out of the scene means both: he is switched off, and his
             // location no longer names a parent node.
             EXPECT_FALSE(t.guard->IsActive());
             EXPECT_EQ(t.guard->GetLocation().parent, nullptr);
         },
         ""},
        {"a character at the avatar", R"(<action type="PlaceAction" id="a" objref="char_guard" poshelper="avatar"/>)",
         [](SeqActionTest& t) {
             EXPECT_TRUE(t.IsAt(t.guard, t.hero->GetPuppet()->GetSceneNode()));
             EXPECT_TRUE(t.guard->IsActive());
         },
         ""},
        {"a character at an unknown place, with no scene to fall back on",
         R"(<action type="PlaceAction" id="a" objref="char_guard" poshelper="nowhere"/>)",
         [](SeqActionTest& t) { EXPECT_FALSE(t.guard->IsActive()); },
         "PlaceAction 'a' failed to place 'char_guard' at 'nowhere' because 'nowhere' could not be resolved!"},
        {"\"avatar\" is no character id here", R"(<action type="PlaceAction" id="a" objref="avatar" poshelper="near"/>)",
         [](SeqActionTest& t) { EXPECT_FALSE(t.IsAt(t.hero.get(), t.near)); }, ""},
        {"nothing of that id", R"(<action type="PlaceAction" id="a" objref="ghost" poshelper="near"/>)",
         [](SeqActionTest&) {}, ""},
        {"at the avatar without one", R"(<action type="PlaceAction" id="a" objref="char_guard" poshelper="avatar"/>)",
         [](SeqActionTest& t) { EXPECT_TRUE(t.IsAt(t.guard, t.FindNode("guard_spot"))); },
         "PlaceAction 'a' failed to place 'char_guard' at 'avatar' because 'avatar' could not be resolved!"},
        {"at an animation's origin, the avatar by default",
         R"(<action type="PlaceAtAnimoAction" id="a" animationname="skeletal/special/wave"/>)",
         [](SeqActionTest& t) {
             EXPECT_TRUE(t.IsAt(t.hero.get(), t.hero->GetAnimOrigin("skeletal/special/wave")));
             EXPECT_TRUE(t.hero->IsActive());
         },
         ""},
        {"at an animation's origin, nobody of that id",
         R"(<action type="PlaceAtAnimoAction" id="a" charref="ghost" animationname="skeletal/special/wave"/>)",
         [](SeqActionTest&) {}, "PlaceAtAnimoAction 'a' failed to place 'ghost' at 'skeletal/special/wave'!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        // Earlier rows move the key and the guard or switch them off, so both are put back first.
        // The row without an avatar relies on it: it expects the guard to be still at "guard_spot"
        // because the action did not move him.
        key->SetActive(true);
        guard->SetLocation(static_cast<const Ogre::SceneNode*>(FindNode("guard_spot")));
        guard->SetActive(true);
        // The row's name also selects special preparations. Renaming "at the avatar without one"
        // or dropping "no scene" from the other name would leave the avatar or the scene in place,
        // and the row would test something else.
        const std::string name = c.name;
        if (name == "at the avatar without one")
            components->SetAvatar(nullptr);
        if (name.find("no scene") != std::string::npos)
            scenes.SetCurrentScene(nullptr);
        auto sequence = Run(c.action);
        // Checked before UseScene is called, so that the result is judged in the surroundings the
        // action ran in.
        c.check(*this);
        UseScene();
        EXPECT_EQ(Of("a"), FULL_RUN) << "complete at once, whatever happened";
        ExpectNextRanIfDone();
        ExpectLoggedInOrder(Problems(), c.logged);
        cl_SeqAction* action = sequence->GetActionById("a");
        ASSERT_NE(action, nullptr);
        // Unlike a focus, which does keep the game interactive, placing gives no such permission.
        EXPECT_FALSE(action->KeepsInteractive());
    }
}

// Skipped walks and animations go on after their action is done; the sequence may be deleted
// (its chapter re-read or unloaded) before the character reports.
TEST_F(SeqActionTest, ASequenceDeletedBeforeTheCharacterReportsLeavesNoDanglingInitiator)
{
    // Skip comes first and deletion second, with no abort in between, so the destruction itself
    // has to detach the action from the hero.
    const struct {
        const char* action;
        // The focus row has nothing to list here; its look is ended by the UnFocus call at the end
        // of the loop.
        const char* reports;  // what the character reports after the sequence is gone
    } cases[] = {
        {R"(<action type="MoveToPositionAction" id="a" locationref="far"/>)", "turn+ move+ turn+"},
        {R"(<action type="MoveToAnimoAction" id="a" animationname="skeletal/special/wave"/>)", "turn+ move+ turn+"},
        {R"(<action type="TurnToAction" id="a" targetref="far"/>)", "turn+"},
        {R"(<action type="PlayAnimationAction" id="a" animationname="skeletal/special/wave"/>)", "anim+"},
        {R"(<action type="FocusAction" id="a" targetref="far"/>)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        NextCase();
        auto sequence = Run(c.action);
        sequence->Skip();
        // Destroys the sequence together with its actions while the hero may still be busy. A
        // pointer he kept would be used by the reports that follow.
        sequence.reset();
        // Both initiators are checked in all rows, because a focus is held in a different place
        // from walks, turns and animations.
        EXPECT_EQ(hero->GetActionInitiator(), nullptr);
        EXPECT_EQ(hero->GetFocusInitiator(), nullptr);
        ReportAll(c.reports);
        // Needed for the focus row, and called after the other reports so that the state below is
        // read when nothing is left running.
        hero->UnFocus();
        EXPECT_EQ(State(), 2) << "what the action started ends as it would have";
    }
}
