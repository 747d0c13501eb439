// The sequence player of the game components, with sequences read from a chapter by the real
// sequences pool, so they really run, finish and report back to the player.
#include <gtest/gtest.h>
#include "common/Command.h"
#include "common/GameTime.h"
#include "gamecomponents/GameComponentsTestSupport.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "support/SeqActionKindsGuard.h"

namespace {

// "A" to "D" run for 100 s, "W" for 1 s. "X" asks for its own abort at the next check as it
// starts (as a click on the foreground does). "L" and "LOOK" stay interactive while their walk
// lasts and lock when the wait after it starts, 1 s later. "T" shows a text until skipped, "U"
// two texts in a row. "R" is the hero's refusal.
const char* kSequences = R"(<assetpool>
  <asset id="A"><action type="WaitAction" id="A1" duration="100"/></asset>
  <asset id="B"><action type="WaitAction" id="B1" duration="100"/></asset>
  <asset id="C"><action type="WaitAction" id="C1" duration="100"/></asset>
  <asset id="D"><action type="WaitAction" id="D1" duration="100"/></asset>
  <asset id="W"><action type="WaitAction" id="W1" duration="1"/></asset>
  <asset id="X"><action type="RuvoScriptAction" id="X1">sendcmd('testplayer', 'AbortNext')</action>
    <action type="WaitAction" id="X2" duration="100"/></asset>
  <asset id="L"><action type="MoveToAction" id="L1"/><action type="WaitAction" id="L2" duration="100"/>
    <ruvostructure start="L1">
      <trigger type="Delayed" delay="1"><input actionid="L1"/><output listenerid="L2"/></trigger>
    </ruvostructure></asset>
  <asset id="R"><action type="WaitAction" id="R1" duration="100"/></asset>
  <asset id="LOOK"><action type="MoveToAction" id="LOOK1"/><action type="WaitAction" id="LOOK2" duration="100"/>
    <ruvostructure start="LOOK1">
      <trigger type="Delayed" delay="1"><input actionid="LOOK1"/><output listenerid="LOOK2"/></trigger>
    </ruvostructure></asset>
  <asset id="T"><action type="OnScreenTextAction" id="T1" textref="texts_sign"/></asset>
  <asset id="U"><action type="OnScreenTextAction" id="U1" textref="texts_sign"/>
    <action type="OnScreenTextAction" id="U2" textref="texts_sign"/></asset>
  <asset id="EXAMINE"><action type="WaitAction" id="EXAMINE1" duration="100"/></asset>
</assetpool>)";

const char* kCallers = R"(<assetpool>
  <asset id="caller_A"><logic statechart="events.scxml"/></asset>
  <asset id="caller_B"><logic statechart="events.scxml"/></asset>
  <asset id="caller_C"><logic statechart="events.scxml"/></asset>
  <asset id="caller_D"><logic statechart="events.scxml"/></asset>
  <asset id="caller_W"><logic statechart="events.scxml"/></asset>
  <asset id="caller_X"><logic statechart="events.scxml"/></asset>
</assetpool>)";

// The lamp has an authored look and examination; the others fall back to default sequences.
const char* kGameState = R"(<gamestate>
  <currentcharacter characterid="char_hero"/>
  <items>
    <item idref="char_hero"><interaction mode="forbiddeninteract" sequenceref="R"/></item>
    <item idref="items_lamp" interactionmode="look" interactionflags="1">
      <interaction mode="look" sequenceref="LOOK"/><interaction mode="examine" sequenceref="EXAMINE"/></item>
    <item idref="items_ghost" interactionmode="look" interactionflags="65537"/>
    <item idref="items_box" interactionmode="take" interactionflags="1"/>
    <item idref="items_door" interactionmode="leave" interactionflags="1"/>
    <item idref="items_lever" interactionmode="use" interactionflags="1"/>
    <item idref="items_oil" interactionmode="take"/>
  </items>
  <logics><logic idref="items_lamp"><interactionitem item="items_oil"/></logic></logics>
</gamestate>)";

// What the foreground click of the game does, for a sequence's script to ask for.
class PlayerCommands : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        if (command->GetId() != "AbortNext" || !player)
            return false;
        player->AbortSequenceNextUpdate(cl_SequencePlayer::FOREGROUND_CHANNEL);
        return true;
    }
    cl_SequencePlayer* player = nullptr;
};

class SequencePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.pools.WriteChapter("sequences.xml", kSequences);
        w.pools.WriteChapter("tasks.xml", kCallers);
        w.pools.WriteChapter("texts.xml", R"(<assetpool><asset id="texts_sign"><content>Closed</content></asset></assetpool>)");
        w.pools.WriteChapter("characters/hero.xml", R"(<asset id="char_hero"><logic statechart="events.scxml"/></asset>)");
        w.pools.WriteChapter("items.xml", R"(<assetpool>
  <asset id="items_lamp"><logic statechart="events.scxml"/></asset>
  <asset id="items_ghost"/><asset id="items_box"/><asset id="items_door"/><asset id="items_lever"/>
  <asset id="items_oil"/>
</assetpool>)");
        w.Start(kGameState);
        commands.player = w.Player();
        w.pools.lua.RegisterCmdReceiver(&commands, "testplayer");
    }
    void TearDown() override { w.pools.lua.UnRegisterCmdReceiver("testplayer"); }

    // The pool's sequence, whose caller is the task "caller_<id>" when there is one.
    cl_SequenceAsset* Seq(const std::string& id)
    {
        cl_SequenceAsset* sequence = w.Sequence(id);
        EXPECT_NE(sequence, nullptr) << id;
        if (sequence)
            sequence->SetCaller(w.Logic("caller_" + id));
        return sequence;
    }
    void Enqueue(const std::string& ids, int channel = -1, bool interactive = false)
    {
        for (const std::string& id : SplitWords(ids))
            w.Player()->EnqueueSequence(Seq(id), channel, interactive);
    }
    void SetHeroFlags(int flags) { w.Item("char_hero")->SetInteractionFlags(flags); }
    std::string Warnings() const
    {
        std::string warnings;
        for (const auto& line : w.pools.log.lines)
            if (line.second & (LOGTYPE_WARNING | LOGTYPE_ERROR))
                warnings += line.first.substr(0, line.first.find(" -> ")) + "\n";
        return warnings;
    }

    SeqActionKindsGuard kinds;
    GameComponentsWorld w;
    PlayerCommands commands;
};

}  // namespace

// When listeners hear of a start, against the start itself (the first action's activation),
// and against the removal of the sequence before.
TEST_F(SequencePlayerTest, StartsAreToldBeforeOnAnEmptyChannelAndAfterWhenTheQueueMovesOn)
{
    const struct {
        const char* name;
        const char* queued;
        float seconds;  // one update of the player after queueing
        const char* told;
        const char* queue;
    } cases[] = {
        {"queued on an empty channel: told, then started", "A", 0.0f, "started:A@-1 act:A1", "A"},
        {"queued behind a running one: waits", "A B", 0.0f, "started:A@-1 act:A1", "A B"},
        {"the head ends: removed and told, the next started, then told", "W B", 1.0f,
         "started:W@-1 act:W1 done:W act:B1 started:B@-1", "B"},
        {"one that ends as it starts leaves in the same check and the next starts", "W X B", 1.0f,
         "started:W@-1 act:W1 done:W act:X1 act:X2 started:X@-1 aborted:X act:B1 started:B@-1", "B"},
    };
    for (const auto& c : cases) {
        w.Player()->Reset();
        w.log.Take();
        w.Heard();
        Enqueue(c.queued);
        w.Player()->Update(c.seconds);
        EXPECT_EQ(w.log.Take(), c.told) << c.name;
        EXPECT_EQ(w.Queue(-1), c.queue) << c.name;
    }
    EXPECT_EQ(w.Heard(), "caller_W:done;caller_X:abort;");
}

TEST_F(SequencePlayerTest, TheClockTicksThePlayerInItsOwnGroupThatFollowsTheDefaultGroup)
{
    Enqueue("W B");
    Enqueue("C", 4);
    w.pools.clock.SetTimeFlow("default", 0.0f);
    w.Frames(10, 0.5f);
    EXPECT_EQ(w.Queue(-1), "W B") << "frozen with the default group";
    w.pools.clock.SetTimeFlow("default", 1.0f);
    w.Frames(2, 0.5f);
    EXPECT_EQ(w.Queue(-1), "B");
    EXPECT_EQ(w.Heard(), "caller_W:done;");
    EXPECT_EQ(w.Queue(4), "C");
}

TEST_F(SequencePlayerTest, AbortsNowOrAtTheNextCheck)
{
    // Now: the caller hears of it, the listeners are told, and the next one waits for the check.
    Enqueue("A B");
    w.log.Take();
    w.Player()->AbortSequence(-1);
    EXPECT_EQ(w.log.Take(), "aborted:A");
    EXPECT_EQ(w.Heard(), "caller_A:abort;");
    EXPECT_EQ(w.Queue(-1), "B");
    w.Player()->CheckQueue(-1);
    EXPECT_EQ(w.log.Take(), "act:B1 started:B@-1") << "the sequence moved up by the abort starts at the check";

    // At the next check: nothing until then; then aborted and the next one started in the same check.
    Enqueue("C");
    w.Player()->AbortSequenceNextUpdate(-1);
    EXPECT_EQ(w.log.Take(), "");
    EXPECT_EQ(w.Heard(), "");
    w.Player()->CheckQueue(-1);
    EXPECT_EQ(w.log.Take(), "aborted:B act:C1 started:C@-1");
    EXPECT_EQ(w.Heard(), "caller_B:abort;");

    // Asked for again while marked: it keeps running and is not queued twice.
    w.Player()->AbortSequenceNextUpdate(-1);
    Enqueue("C");
    w.Player()->CheckQueue(-1);
    EXPECT_EQ(w.log.Take(), "");
    EXPECT_EQ(w.Queue(-1), "C");
    EXPECT_TRUE(Seq("C")->IsRunning());
    EXPECT_FALSE(Seq("C")->IsAbortRequested());

    // Aborting the sequence acts on every channel it heads.
    Enqueue("C", 2);
    w.Player()->AbortSequence(Seq("C"));
    EXPECT_EQ(w.log.Take(), "started:C@2 act:C1 aborted:C aborted:C");
    EXPECT_EQ(w.Queue(-1), "");
    EXPECT_EQ(w.Queue(2), "");
}

TEST_F(SequencePlayerTest, PlayingReplacesWhatRunsUnlessItIsTheSameSequence)
{
    Enqueue("A B C");
    w.Heard();
    w.log.Take();
    w.Player()->PlaySequence(Seq("A"), -1, false);
    EXPECT_EQ(w.log.Take(), "");
    EXPECT_EQ(w.Queue(-1), "A B C");
    EXPECT_EQ(Warnings(), "");

    w.Player()->PlaySequence(Seq("D"), -1, false);
    EXPECT_EQ(w.log.Take(), "aborted:A started:D@-1 act:D1") << "the waiting ones go silently";
    EXPECT_EQ(w.Heard(), "caller_A:abort;");
    EXPECT_EQ(w.Queue(-1), "D");
    EXPECT_EQ(Warnings(), "PlaySequence of 'D' aborted the playback of sequence 'A'.\n");

    w.Player()->PlaySequence(nullptr, -1, false);
    EXPECT_EQ(w.Queue(-1), "") << "nothing played empties the channel";
    EXPECT_EQ(w.Heard(), "caller_D:abort;");

    // Default interaction sequences have no id: one does not pass for another.
    cl_SequencePool* pool = w.pools.pools.GetSequencePool();
    cl_SequenceAsset* first = pool->GetDefaultSequence(false);
    cl_SequenceAsset* second = pool->GetDefaultSequence(false);
    w.Player()->PlaySequence(first, 3, false);
    w.Player()->PlaySequence(second, 3, false);
    ASSERT_EQ(w.Player()->GetQueue(3)->size(), 1u);
    EXPECT_EQ(w.Player()->GetQueue(3)->front(), second);
}

TEST_F(SequencePlayerTest, OnlyTheForegroundHeadBlocksAndOnlyWhileItIsNotInteractive)
{
    const struct {
        const char* name;
        const char* queued;
        int channel;
        bool interactive;
        bool mayInteract;
        bool active;
    } cases[] = {
        {"nothing runs", "", -1, false, true, false},
        {"a background sequence", "A", 3, false, true, false},
        {"a foreground sequence", "A", -1, false, false, true},
        {"an interactive foreground sequence", "L", -1, true, true, true},
    };
    for (const auto& c : cases) {
        w.Player()->Reset();
        Enqueue(c.queued, c.channel, c.interactive);
        EXPECT_EQ(w.Player()->MayInteract(), c.mayInteract) << c.name;
        EXPECT_EQ(w.Player()->IsSequenceActive(), c.active) << c.name;
    }
    // The interactive one locks when its wait starts: from then on it blocks.
    w.log.Take();
    w.Player()->Update(1.0f);
    EXPECT_EQ(w.log.Take(), "locked:L act:L2") << "the sequence hears its actions first";
    EXPECT_FALSE(w.Player()->MayInteract());
}

TEST_F(SequencePlayerTest, SkipAndCallerConcernTheForegroundHead)
{
    EXPECT_EQ(w.Player()->GetSequenceCaller(-1), nullptr);
    EXPECT_EQ(w.Player()->GetSequenceCaller(7), nullptr);
    EXPECT_EQ(w.Queue(7), "-") << "asking does not make a channel";
    Enqueue("T U A");
    Enqueue("B", 5);
    EXPECT_EQ(w.Player()->GetSequenceCaller(-1), nullptr) << "T has no caller";
    EXPECT_EQ(w.Player()->GetSequenceCaller(5), w.Logic("caller_B"));
    // A skip ends the active text; then the next text runs until skipped too.
    w.log.Take();
    w.Player()->Skip();
    EXPECT_EQ(w.log.Take(), "done:T act:U1 started:U@-1");
    w.Player()->Skip();
    EXPECT_EQ(w.log.Take(), "act:U2");
    // Skipping all skips whatever becomes active at each update, until the sequence ends.
    w.Player()->Reset();
    Enqueue("U A");
    w.Player()->SkipAll();
    w.Player()->Update(0.0f);
    w.Player()->Update(0.0f);
    EXPECT_EQ(w.Queue(-1), "A");
}

TEST_F(SequencePlayerTest, ResetAbortsTheRunningOnesAndDropsEveryChannel)
{
    Enqueue("A B C");
    Enqueue("D", 2);
    w.log.Take();
    w.Player()->Reset();
    EXPECT_EQ(w.log.Take(), "aborted:A aborted:D");
    EXPECT_EQ(w.Heard(), "caller_A:abort;caller_D:abort;");
    for (const char* id : {"A", "B", "C", "D"}) {
        EXPECT_FALSE(Seq(id)->IsRunning()) << id;
        EXPECT_FALSE(Seq(id)->IsDone()) << id;
    }
    EXPECT_EQ(w.Queue(-1), "-");
    EXPECT_EQ(w.Queue(2), "-");
}

// Whether the hero may handle an item: the item's bit 0x10000 forbids it always; flags of the
// hero that share no bit with the item's play his refusal, which blocks the player.
TEST_F(SequencePlayerTest, InteractionFlagsDecideAndAForbiddenOnePlaysTheRefusal)
{
    const struct {
        int heroFlags;
        const char* item;
        bool allowed;
        const char* queue;  // after a click on the item
    } cases[] = {
        {0, "items_lamp", true, "LOOK"},
        {3, "items_lamp", true, "LOOK"},
        {2, "items_lamp", false, "R"},
        {0, "items_ghost", false, "-"},
        {1, "items_ghost", false, "-"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.item) + " with flags " + std::to_string(c.heroFlags);
        SetHeroFlags(c.heroFlags);
        w.Player()->Reset();
        EXPECT_EQ(w.Player()->CheckInteractionFlags(w.Item(c.item)), c.allowed) << name;
        w.Player()->Reset();
        w.Player()->VisualizeInteraction(w.Item(c.item), nullptr);
        EXPECT_EQ(w.Queue(-1), c.queue) << name;
        w.Player()->Reset();
        w.Player()->VisualizeExamineInteraction(w.Item(c.item));
        EXPECT_EQ(w.Queue(-1), c.allowed ? "EXAMINE" : c.queue) << name;
    }
    cl_SequenceAsset* refusal = w.Sequence("R");
    SetHeroFlags(2);
    w.Player()->Reset();
    w.Player()->VisualizeInteraction(w.Item("items_lamp"), nullptr);
    EXPECT_EQ(w.Queue(-1), "R");
    EXPECT_FALSE(refusal->IsInteractive());
    EXPECT_FALSE(w.Player()->MayInteract());
    EXPECT_EQ(refusal->GetCaller(), w.Logic("char_hero"));
    EXPECT_EQ(refusal->GetInteractionEvent(), "none");
    EXPECT_EQ(refusal->GetInteractionTarget(), nullptr);
    EXPECT_TRUE(refusal->IsBlockIdle());
    EXPECT_EQ(w.hero.GetIdleBlocks(), 1);
}

TEST_F(SequencePlayerTest, AnAuthoredInteractionIsQueuedInteractiveWithItsContext)
{
    w.Player()->VisualizeInteraction(w.Item("items_lamp"), nullptr);
    cl_SequenceAsset* look = w.Sequence("LOOK");
    EXPECT_EQ(w.Queue(-1), "LOOK");
    EXPECT_TRUE(w.Player()->MayInteract()) << "interaction sequences let the player click on";
    EXPECT_EQ(look->GetInteractionTarget(), w.Item("items_lamp"));
    EXPECT_EQ(look->GetHandItem(), nullptr);
    EXPECT_EQ(look->GetCaller(), w.Logic("items_lamp"));
    EXPECT_EQ(look->GetInteractionEvent(), "look");
    EXPECT_TRUE(look->IsBlockIdle());

    // The click on it again: the abort mark is cleared, it keeps running.
    w.Player()->AbortSequenceNextUpdate(-1);
    w.Player()->VisualizeInteraction(w.Item("items_lamp"), nullptr);
    w.Player()->CheckQueue(-1);
    EXPECT_EQ(w.Queue(-1), "LOOK");
    EXPECT_TRUE(look->IsRunning() && !look->IsDone());

    // Examining: its own sequence replaces the look at the next check.
    w.Player()->AbortSequenceNextUpdate(-1);
    w.Player()->VisualizeExamineInteraction(w.Item("items_lamp"));
    w.Player()->CheckQueue(-1);
    EXPECT_EQ(w.Queue(-1), "EXAMINE");
    EXPECT_EQ(w.Sequence("EXAMINE")->GetInteractionEvent(), "examine");
    EXPECT_EQ(w.Events(), "'look' :: 'items_lamp'\n'look' :: 'items_lamp'\n'examine' :: 'items_lamp'\n");
}

TEST_F(SequencePlayerTest, AUsedItemNeedsTheTargetsConsent)
{
    // The lamp's logic takes the oil; the box has no logic and takes nothing.
    w.Player()->VisualizeInteraction(w.Item("items_box"), w.Item("items_oil"));
    EXPECT_EQ(w.Queue(-1), "-");
    w.Player()->VisualizeInteraction(w.Item("items_lamp"), w.Item("items_oil"));
    const std::deque<cl_SequenceAsset*>* queue = w.Player()->GetQueue(-1);
    ASSERT_EQ(queue->size(), 1u);
    cl_SequenceAsset* used = queue->front();
    EXPECT_TRUE(used->IsTemporary()) << "no used_by sequence is authored: the default one";
    EXPECT_EQ(used->GetInteractionEvent(), "used_by");
    EXPECT_EQ(used->GetHandItem(), w.Item("items_oil"));
    EXPECT_EQ(w.Events(), "'used_by' :: 'items_lamp' with 'items_oil'\n");
}

// Without an authored sequence the pool's default interaction stands in: the walk to the item
// is left out where it makes no sense.
TEST_F(SequencePlayerTest, MissingSequencesFallBackToTheDefaultInteraction)
{
    cl_SceneManager scenes;
    const struct {
        const char* item;
        size_t actions;  // 2: walk, then interact; 1: interact only
        bool useWarning;
        bool leave;  // the next scene change walks out through the item
    } cases[] = {
        {"items_box", 2, false, false},
        {"items_door", 1, false, true},
        {"items_lever", 1, true, false},
    };
    for (const auto& c : cases) {
        w.Player()->Reset();
        w.pools.log.lines.clear();
        scenes.VisualizeNextSceneChangeAsLeave(false, "");
        w.Player()->VisualizeInteraction(w.Item(c.item), nullptr);
        const std::deque<cl_SequenceAsset*>* queue = w.Player()->GetQueue(-1);
        ASSERT_TRUE(queue && queue->size() == 1u) << c.item;
        cl_SequenceAsset* fallback = queue->front();
        EXPECT_TRUE(fallback->IsTemporary()) << c.item;
        EXPECT_EQ(fallback->GetActions().size(), c.actions) << c.item;
        EXPECT_EQ(fallback->GetInteractionTarget(), w.Item(c.item)) << c.item;
        EXPECT_EQ(fallback->GetInteractionEvent(), w.Item(c.item)->GetInteractionMode()) << c.item;
        EXPECT_EQ(w.pools.log.Count(LOGTYPE_WARNING, "Empty Use-Sequence created for item"), c.useWarning ? 1 : 0)
            << c.item;
        if (c.useWarning) {
            EXPECT_TRUE(w.pools.log.Contains(LOGTYPE_WARNING, "Empty Use-Sequence created for item 'items_lever'!"));
        }
        EXPECT_EQ(scenes.IsLeaveRequested(), c.leave) << c.item;
        EXPECT_EQ(scenes.GetLeaveVisualisation(), c.leave ? c.item : "") << c.item;
    }
    // Examining falls back without the walk.
    w.Player()->Reset();
    w.Player()->VisualizeExamineInteraction(w.Item("items_box"));
    ASSERT_EQ(w.Player()->GetQueue(-1)->size(), 1u);
    EXPECT_EQ(w.Player()->GetQueue(-1)->front()->GetActions().size(), 1u);
}

TEST_F(SequencePlayerTest, AnItemTheHeroCarriesGetsTheDefaultInteractionWithoutTheWalk)
{
    cl_Inventory* inventory = w.components->GetInventory();
    inventory->SetCurrentCharacter("char_hero");
    inventory->AddItem("items_box", "char_hero");
    if (!inventory->Contains("items_box"))
        GTEST_SKIP() << "the inventory keeps no items yet";
    w.Player()->VisualizeInteraction(w.Item("items_box"), nullptr);
    ASSERT_EQ(w.Player()->GetQueue(-1)->size(), 1u);
    EXPECT_EQ(w.Player()->GetQueue(-1)->front()->GetActions().size(), 1u);
}

// A new default sequence on every click: the running one is aborted at the check and the new one
// starts; the aborted one is freed by the pool at a later call.
TEST_F(SequencePlayerTest, ADefaultInteractionClickedAgainIsReplaced)
{
    w.Player()->VisualizeInteraction(w.Item("items_box"), nullptr);
    cl_SequenceAsset* first = w.Player()->GetQueue(-1)->front();
    w.Player()->AbortSequenceNextUpdate(-1);
    w.Player()->VisualizeInteraction(w.Item("items_box"), nullptr);
    w.Player()->CheckQueue(-1);
    ASSERT_EQ(w.Player()->GetQueue(-1)->size(), 1u);
    EXPECT_NE(w.Player()->GetQueue(-1)->front(), first);
    // The walk to the box fails at once without a scene; the interaction after it locks each.
    EXPECT_EQ(w.log.Take(), "started:@-1 locked: aborted: locked: started:@-1");
}

TEST_F(SequencePlayerTest, TheDebugViewsListTheRunningHeads)
{
    Enqueue("A B");
    Enqueue("C", 3);
    TiXmlElement list("sequences");
    w.Player()->AddActiveSeqToList(&list);
    EXPECT_EQ(PrintXml(&list),
              R"(<sequences><sequence name="A" channel="-1" /><sequence name="C" channel="3" /></sequences>)");
    TiXmlElement state("sequences");
    w.Player()->CurrentStateToXml(&state);
    const TiXmlElement* first = state.FirstChildElement("sequence");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("name"), "A");
    EXPECT_NE(first->FirstChildElement("active"), nullptr) << "with the sequence's own state";
}

// The player is the running game's sequence host: idle blocks and characters go to the
// characters, and it hears the ends of what it runs.
TEST_F(SequencePlayerTest, ThePlayerIsTheSequenceHost)
{
    ASSERT_EQ(cl_Seam<ISequenceHost>::Get(), w.Player());
    cl_SequenceAsset* wait = Seq("W");
    wait->SetBlockIdle(true);
    Enqueue("W");
    EXPECT_EQ(w.hero.GetIdleBlocks(), 1);
    w.Player()->Update(1.0f);
    EXPECT_EQ(w.hero.GetIdleBlocks(), 0);
    EXPECT_EQ(w.Queue(-1), "");
    EXPECT_EQ(w.Player()->GetCharacter("char_nobody"), nullptr);
    w.Player()->AddIdleBlock(nullptr);
    w.Player()->RemoveIdleBlock(nullptr);
    w.Player()->RemoveHudText("hint");
}
