// The receiver "game": one table from a command's arguments to the call it makes and what it
// answers.
#include <gtest/gtest.h>
#include <functional>
#include <tinyxml.h>
#include "HubTestSupport.h"
#include "support/ArgumentMakers.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_GameState.h"
#include "common/Command.h"

using namespace hub_test;

namespace {

// Drives the "game" receiver with single commands and checks what each one returns, answers and
// changes. The table test gives every row a fresh HubWorld, runs its preparation, sends one
// cl_Command through ExecuteCmd and then lets the row's probe read the world back as text. Because
// the probes reduce channels, dialogue, saved XML, hand item and latches to plain strings, one
// loop can compare all rows alike. Two further tests cover what a single string cannot hold: how a
// script sequence is set up for its channel, and which difficulty a chapter start takes from Lua.
std::string Show(const cl_Argument* a)
{
    switch (a->GetType()) {
    case cl_Argument::TYPE_BOOL: return a->GetBool() ? "true" : "false";
    // The quotes keep an empty string answer apart from no answer: GetCurrentSceneName without a
    // scene expects '' while GetSequenceCaller on an idle channel expects nothing at all.
    case cl_Argument::TYPE_STRING: return "'" + a->GetString() + "'";
    // Numeric answers are not spelled out, so a row expecting one could only check that an
    // argument is there.
    default: return "?";
    }
}

// Indent and line break are emptied so that the whole element comes out as one line and can be
// compared with a literal in the table. A null element gives "".
std::string Print(TiXmlElement* element)
{
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    if (element)
        element->Accept(&printer);
    return printer.Str();
}

// What a row looks at afterwards.
typedef std::function<std::string(HubWorld&)> Probe;

std::string Fg(HubWorld& w) { return w.Queue(cl_SequencePlayer::FOREGROUND_CHANNEL); }
// This must stay the channel that the background rows pass as I(3), or they would look at an idle
// one.
std::string Bg(HubWorld& w) { return w.Queue(3); }
// Gives for example "active with char_sage [The weather?] [Farewell]", or "idle" when there is
// neither a dialogue nor a choice.
std::string Dialog(HubWorld& w)
{
    cl_DialogSystem* d = w.hub.GetDialogSystem();
    std::string text = d->IsDialogActive() ? "active" : "idle";
    // A dialogue can be active without a partner: script choices shown by QueryChoice read "active
    // [Yes] [No]".
    if (d->GetPartner())
        text += " with " + d->GetPartner()->GetId();
    std::list<std::string> strings;
    d->GetChoiceStrings(strings);
    // The order of the list is kept, since the QueryChoice row checks the sorting through it.
    for (const std::string& s : strings)
        text += " [" + s + "]";
    return text;
}
// Quests and Party read the game state's own elements, so their rows show that a command reached
// the data and not just the hub's objects.
std::string Quests(HubWorld& w) { return Print(w.world.state.GetQuestlogState()); }
std::string Party(HubWorld& w) { return Print(w.world.state.GetPartyState()); }
std::string Hand(HubWorld& w) { return HubListener::Id(w.hub.GetHandItem()); }
// Both latches are printed even when unset, so a row also proves that the other request was left
// alone: GameOver gives "chapter= difficulty=0 gameover".
std::string Latches(HubWorld& w)
{
    return "chapter=" + w.hub.GetPendingChapter() + " difficulty=" + std::to_string(w.hub.GetPendingDifficulty()) +
           (w.hub.IsGameOverPending() ? " gameover" : "");
}
// For rows whose result lies in the out-arguments or the handled flag alone; their effect must
// then be "".
std::string Nothing(HubWorld&) { return ""; }

// Rows are filled by position, so a new field or a changed order means touching every row.
struct st_Row {
    const char* what;
    // Runs on the row's new world before the command is sent.
    std::function<void(HubWorld&)> before;
    const char* id;
    std::vector<cl_Argument> args;
    // Tells whether the id is known, not whether the command achieved anything: an unknown caller
    // or character still expects true, and only "Dance" expects false.
    bool handled;
    const char* out;  // out-arguments, blank-separated
    Probe probe;
    // Must match the probe's text exactly, including the blank that follows each name in a
    // channel, as in "seq_script seq_script2 ".
    const char* effect;
};

void None(HubWorld&) {}
void ScriptSequenceRuns(HubWorld& w) { w.PlayScriptSequence("seq_script"); }
void DialogueWithSage(HubWorld& w) { w.hub.GetDialogSystem()->StartDialog(w.Character("char_sage"), nullptr); }
// The choices go in as "b" (No) and then "a" (Yes), so the expected "[Yes] [No]" can only come
// from sorting by id, not from the order of adding.
void TwoChoices(HubWorld& w)
{
    cl_DialogSystem* d = w.hub.GetDialogSystem();
    d->AddChoice("b", dynamic_cast<cl_TextAsset*>(w.world.pools.GetAsset("texts_no")));
    d->AddChoice("a", dynamic_cast<cl_TextAsset*>(w.world.pools.GetAsset("texts_yes")));
}

// The table is built on the first call and shared afterwards. Its functions get the world as a
// parameter and capture nothing, so no row holds on to a world from an earlier one.
const std::vector<st_Row>& Rows()
{
    static const std::vector<st_Row> rows = {
        {"an unknown id", None, "Dance", {}, false, "", Nothing, ""},
        {"play by key on the foreground", None, "PlaySequence", {S("task_story"), S("key_seq")}, true, "", Fg,
         "seq_script "},
        {"play the running one again: it goes on", ScriptSequenceRuns, "PlaySequence", {S("task_story"), S("key_seq")},
         true, "", Fg, "seq_script "},
        {"play another: replaces it", ScriptSequenceRuns, "PlaySequence", {S("task_story"), S("key_seq2")}, true, "",
         Fg, "seq_script2 "},
        {"a key the caller lacks plays nothing", None, "PlaySequence", {S("task_story"), S("key_none")}, true, "", Fg,
         ""},
        {"an unknown caller plays nothing", None, "PlaySequence", {S("task_nobody"), S("key_seq")}, true, "", Fg, ""},
        {"enqueue behind a running one", ScriptSequenceRuns, "EnqueueSequence", {S("task_story"), S("key_seq2")}, true,
         "", Fg, "seq_script seq_script2 "},
        {"background play", None, "PlayBackgroundSequence", {S("task_story"), S("key_seq"), I(3)}, true, "", Bg,
         "seq_script "},
        {"background enqueue on an idle channel starts", None, "EnqueueBackgroundSequence",
         {S("task_story"), S("key_seq2"), I(3)}, true, "", Bg, "seq_script2 "},
        {"abort a channel", ScriptSequenceRuns, "AbortSequence", {I(-1)}, true, "", Fg, ""},
        {"the caller of a channel", ScriptSequenceRuns, "GetSequenceCaller", {I(-1)}, true, "'task_story'", Nothing,
         ""},
        {"the caller's type", ScriptSequenceRuns, "GetSequenceCallerType", {I(-1)}, true, "'task'", Nothing, ""},
        {"no caller: no answer", None, "GetSequenceCaller", {I(-1)}, true, "", Nothing, ""},
        {"no caller type: no answer", None, "GetSequenceCallerType", {I(5)}, true, "", Nothing, ""},
        {"start a dialogue", None, "StartDialog", {S("char_sage")}, true, "", Dialog,
         "active with char_sage [The weather?] [Farewell]"},
        {"start a dialogue with nobody", None, "StartDialog", {S("char_nobody")}, true, "", Dialog, "idle"},
        {"start at a topic resolved by the character (it has no sub-topics: back to the root)", None,
         "StartSubDialog", {S("char_sage"), S("key_topic")}, true, "", Dialog,
         "active with char_sage [The weather?] [Farewell]"},
        {"is a dialogue active", DialogueWithSage, "IsDialogActive", {}, true, "true", Nothing, ""},
        {"the partner is in the dialogue", DialogueWithSage, "CharacterInDialog", {S("char_sage")}, true, "true",
         Nothing, ""},
        {"another character is not", DialogueWithSage, "CharacterInDialog", {S("char_hero")}, true, "false", Nothing,
         ""},
        {"exit ends it at once", DialogueWithSage, "ExitDialog", {}, true, "", Dialog, "idle"},
        {"add a choice by key", None, "AddChoice", {S("task_story"), S("c1"), S("key_yes")}, true, "", Nothing, ""},
        {"query the choices, sorted by id", TwoChoices, "QueryChoice", {S("task_story")}, true, "", Dialog,
         "active [Yes] [No]"},
        {"clear the choices", TwoChoices, "ClearChoices", {}, true, "", Dialog, "idle"},
        {"quest title", None, "SetQuestTitle", {S("task_story"), S("q1"), S("key_quest")}, true, "", Quests,
         "<questlog><quest id=\"q1\" titleref=\"texts_quest\" /></questlog>"},
        {"quest text", None, "AddQuestText", {S("task_story"), S("q1"), S("key_quest")}, true, "", Quests,
         "<questlog><quest id=\"q1\"><texts><text textref=\"texts_quest\" /></texts></quest></questlog>"},
        {"quest slot", None, "SetQuestSlotText", {S("task_story"), S("q1"), S("s1"), S("key_quest"), B(true)}, true,
         "", Quests,
         "<questlog><quest id=\"q1\"><slots><slot id=\"s1\" textref=\"texts_quest\" done=\"true\" /></slots></quest>"
         "</questlog>"},
        {"quest text by an unknown caller", None, "AddQuestText", {S("task_nobody"), S("q1"), S("key_quest")}, true,
         "", Quests, "<questlog />"},
        {"delete a quest", [](HubWorld& w) { w.hub.GetQuestSystem()->SetQuestTitle("q1", "t"); }, "DeleteQuest",
         {S("q1")}, true, "", Quests, "<questlog />"},
        {"join the party", None, "AddCharacterToParty", {S("char_sage")}, true, "", Party,
         "<party><member characterid=\"char_sage\" /></party>"},
        {"tag a member", [](HubWorld& w) { w.hub.GetParty()->AddCharacter("char_sage"); }, "SetPartyTag",
         {S("char_sage"), S("tired")}, true, "", Party, "<party><member characterid=\"char_sage\" tag=\"tired\" /></party>"},
        {"leave the party", [](HubWorld& w) { w.hub.GetParty()->AddCharacter("char_sage"); },
         "RemoveCharacterFromParty", {S("char_sage")}, true, "", Party, "<party />"},
        {"an item into the hand", None, "UseItem", {S("items_oil")}, true, "", Hand, "items_oil"},
        {"an unknown item empties the hand", [](HubWorld& w) { w.hub.SetHandItem(w.Item("items_oil")); }, "UseItem",
         {S("items_nothing")}, true, "", Hand, "-"},
        {"the current character", None, "GetCurrentCharacter", {}, true, "'char_hero'", Nothing, ""},
        {"switch the character without a scene: at once", None, "SetCurrentCharacter", {S("char_sage")}, true, "",
         [](HubWorld& w) { return w.world.state.GetCurrentCharacterId(); }, "char_sage"},
        {"the game state's scene", [](HubWorld& w) { w.world.state.SetCurrentSceneId("scenes_yard"); },
         "GetCurrentScene", {}, true, "'scenes_yard'", Nothing, ""},
        {"the scene manager's scene, without one", None, "GetCurrentSceneName", {}, true, "''", Nothing, ""},
        {"a navmesh for another scene is recorded", None, "SetNavmesh", {S("yard_walk.mesh"), S("scenes_yard")}, true,
         "", [](HubWorld& w) {
             // Read from the scene asset itself because no scene is loaded here; scenes_yard has
             // to exist in the pools, as the cast result is used directly.
             return dynamic_cast<cl_SceneAsset*>(w.world.pools.GetAsset("scenes_yard"))->GetNavmeshId();
         },
         "yard_walk.mesh"},
        {"surface ids without a scene do nothing", None, "SetLocalSurfaceId",
         {S("x"), I(2), D(0), D(0), D(0), D(1), D(1), D(1)}, true, "", Nothing, ""},
        {"chapter start is latched", None, "StartChapter", {S("chapter2")}, true, "", Latches,
         "chapter=chapter2 difficulty=0"},
        {"game over is latched", None, "GameOver", {}, true, "", Latches, "chapter= difficulty=0 gameover"},
        {"the current section", None, "SetCurrentChapter", {S("part2")}, true, "",
         [](HubWorld& w) { return w.world.state.GetCurrentSection(); }, "part2"},
        {"the current hint", None, "SetCurrentHint", {S("texts_quest"), S("char_hero")}, true, "",
         [](HubWorld& w) { return w.world.state.GetCurrentHint(); }, "Find the oil"},
        {"minigames are not in the game yet", None, "StartMinigame", {S("cauldron")}, true, "", Nothing, ""},
        {"movies are not in the game yet", None, "StartMovie", {}, true, "", Nothing, ""},
    };
    return rows;
}

TEST(GameCommands, EachCommandMakesItsCall)
{
    for (const st_Row& row : Rows()) {
        // All rows share the same checks below, so a failure can be told apart only by this trace.
        SCOPED_TRACE(std::string(row.what) + " (" + row.id + ")");
        // A new world for each row keeps queues, latches and party members of one row out of the
        // next.
        HubWorld w;
        row.before(w);
        cl_Command command(row.id);
        // Index -1 appends a new argument each time, so the order in the row is the order the
        // command sees.
        for (const cl_Argument& a : row.args)
            *command.GetInArg(-1) = a;
        EXPECT_EQ(row.handled, w.hub.ExecuteCmd(&command));
        std::string out;
        // Blanks go only between answers: a single one stays "'task_story'", and none leaves "".
        for (int i = 0; i < command.GetOutArgs().GetCount(); ++i)
            out += (i ? " " : "") + Show(command.GetOutArgs().Get(i));
        EXPECT_EQ(row.out, out);
        // The probe comes last, so it sees the world after the command has been carried out.
        EXPECT_EQ(row.effect, row.probe(w));
    }
}

// Starts one sequence on the foreground and one on channel 4 in the same world, then compares how
// each is set up and whether it holds up the player.
TEST(GameCommands, ScriptSequencesAreSetUpForTheirChannel)
{
    HubWorld w;
    cl_Command play("PlaySequence");
    *play.GetInArg(-1) = S("task_story");
    *play.GetInArg(-1) = S("key_seq");
    w.hub.ExecuteCmd(&play);
    cl_SequenceAsset* foreground = w.Sequence("seq_script");
    // The caller is the logic of the asset named in the first argument, not the receiver that
    // started the sequence.
    EXPECT_EQ(w.world.pools.GetAsset("task_story")->GetLogic(), foreground->GetCaller());
    EXPECT_EQ("none", foreground->GetInteractionEvent());
    EXPECT_FALSE(foreground->IsInteractive());
    EXPECT_TRUE(foreground->IsBlockIdle());
    EXPECT_FALSE(w.hub.MayInteract()) << "a script's foreground sequence blocks the player";

    cl_Command background("PlayBackgroundSequence");
    *background.GetInArg(-1) = S("task_story");
    *background.GetInArg(-1) = S("key_seq2");
    *background.GetInArg(-1) = I(4);
    w.hub.ExecuteCmd(&background);
    EXPECT_FALSE(w.Sequence("seq_script2")->IsBlockIdle());
    // The foreground sequence would still block, so it has to go before the next check can speak
    // for channel 4 alone.
    w.Player().AbortSequence(-1);
    EXPECT_TRUE(w.hub.MayInteract()) << "background channels never block";
}

TEST(GameCommands, ChapterStartTakesTheScriptsDifficulty)
{
    HubWorld w;
    // An existing _globals table is kept and only its difficulty is set.
    ASSERT_TRUE(w.world.lua.ExecuteString("_globals = _globals or {}; _globals.difficulty = 2"));
    // Sent from Lua rather than built here, so the way from a script's sendcmd to the receiver is
    // covered too.
    ASSERT_TRUE(w.world.lua.ExecuteString("sendcmd('game', 'StartChapter', 'chapter3')"));
    // Changed after the command on purpose: a latch that read the global late would report 1
    // instead of 2.
    ASSERT_TRUE(w.world.lua.ExecuteString("_globals.difficulty = 1"));
    EXPECT_EQ("chapter3", w.hub.GetPendingChapter());
    EXPECT_EQ(2, w.hub.GetPendingDifficulty()) << "the difficulty at the moment of the command";
}

} // namespace
