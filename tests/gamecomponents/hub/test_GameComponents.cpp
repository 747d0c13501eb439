// The hub: where a click goes, the mouse-over text, the avatar switch, reset and the two
// latched requests, and the debug snapshot.
#include <gtest/gtest.h>
#include <filesystem>
#include <tinyxml.h>
#include "HubTestSupport.h"
#include "assets/cl_GameState.h"
#include "common/cl_Config.h"
#include "graphics/characters/cl_Character.h"
#include "support/OgreLogLines.h"

using namespace hub_test;

namespace {

const int kFg = cl_SequencePlayer::FOREGROUND_CHANNEL;

struct st_ClickCase {
    const char* what;
    const char* foreground;  // a script sequence running first ("" none)
    bool dialogue;           // a dialogue with the sage is open
    int panelIndex;          // the panel's hovered entry
    const char* member;      // party member under the mouse ("" none)
    const char* over;        // item under the mouse ("" none)
    const char* hand;        // item in hand ("" none)
    bool consumed;
    const char* trace;       // events the logics got
    const char* queue;       // the foreground channel afterwards
    const char* handAfter;
};

const st_ClickCase kClicks[] = {
    {"nothing under the mouse", "", false, -1, "", "", "", false, "", "", "-"},
    {"a party member", "", false, -1, "char_sage", "", "", true, "char_sage:character.Activate;", "", "-"},
    {"an item", "", false, -1, "", "items_lamp", "", true, "char_hero:character.Interact=items_lamp;",
     "seq_lamp_look* ", "-"},
    {"an item and a hand item it takes", "", false, -1, "", "items_lamp", "items_oil", true,
     "char_hero:character.Interact=items_lamp;", "seq_lamp_oil* ", "-"},
    {"an item and a hand item it refuses", "", false, -1, "", "items_lamp", "items_rock", true,
     "char_hero:character.Interact=items_lamp;", "", "items_rock"},
    {"an item without a sequence of its mode walks there", "", false, -1, "", "items_rock", "", true,
     "char_hero:character.Interact=items_rock;items_rock:take;items_rock:sequence.Done;", "", "-"},
    {"while a script sequence blocks the player: skipped", "seq_script", false, -1, "", "items_lamp", "", true,
     "task_story:sequence.Done=seq_script;", "", "-"},
    {"a dialogue takes the hovered entry", "", true, 0, "", "", "", true,
     "topics_weather:choosen;topics_weather:topic.Enter;topics_weather:topic.Exit;", "seq_talk ", "-"},
    {"a dialogue with nothing hovered", "", true, -1, "", "", "", true, "", "", "-"},
};

TEST(GameComponentsClick, GoesWhereTheTableSays)
{
    for (const st_ClickCase& c : kClicks) {
        SCOPED_TRACE(c.what);
        HubWorld w;
        if (*c.foreground)
            w.PlayScriptSequence(c.foreground);
        if (c.dialogue) {
            w.hub.GetDialogSystem()->StartDialog(w.Character("char_sage"), nullptr);
            ASSERT_TRUE(w.hub.GetDialogSystem()->IsDialogActive());
        }
        w.panel.selected = c.panelIndex;
        w.hub.SetMouseOverPartyMember(*c.member ? w.Character(c.member) : nullptr);
        w.hub.SetMouseOverItem(*c.over ? w.Item(c.over) : nullptr);
        w.hub.SetHandItem(*c.hand ? w.Item(c.hand) : nullptr);
        w.world.ClearTrace();
        EXPECT_EQ(c.consumed, w.hub.Click());
        // Sequences that ended leave their channel at its next check.
        w.Player().Update(0.0f);
        EXPECT_EQ(c.trace, w.Trace());
        EXPECT_EQ(c.queue, w.Queue(kFg));
        EXPECT_EQ(c.handAfter, HubListener::Id(w.hub.GetHandItem()));
    }
}

TEST(GameComponentsClick, AnotherClickAbortsTheInteractionButTheSameItemKeepsIt)
{
    HubWorld w;
    w.hub.SetMouseOverItem(w.Item("items_lamp"));
    w.hub.Click();
    cl_SequenceAsset* look = w.Sequence("seq_lamp_look");
    ASSERT_EQ("seq_lamp_look* ", w.Queue(kFg));
    // The same item again: its running sequence goes on, not queued twice.
    w.world.ClearTrace();
    w.hub.Click();
    EXPECT_EQ("seq_lamp_look* ", w.Queue(kFg));
    EXPECT_FALSE(look->IsDone());
    EXPECT_EQ("char_hero:character.Interact=items_lamp;", w.Trace());
    // Another item: the running interaction is aborted and the new one starts at once.
    w.hub.SetMouseOverItem(w.Item("items_rock"));
    w.world.ClearTrace();
    w.hub.Click();
    // (Without an avatar the default walk ends at once and the interaction is sent.)
    EXPECT_EQ("default ", w.Queue(kFg));
    EXPECT_EQ("char_hero:character.Interact=items_rock;items_lamp:sequence.Abort;items_rock:take;", w.Trace());
}

struct st_RightClickCase {
    const char* what;
    bool dialogue;
    int panelIndex;
    bool inside;
    const char* over;
    const char* hand;
    const char* trace;
    const char* queue;
    const char* handAfter;
};

const st_RightClickCase kRightClicks[] = {
    {"an item is examined", false, -1, false, "items_lamp", "", "", "seq_lamp_examine* ", "-"},
    {"a hand item is dropped first", false, -1, false, "items_lamp", "items_oil", "", "", "-"},
    {"the dialogue's hovered entry", true, 1, true, "", "", "topics_bye:choosen;", "seq_bye ", "-"},
    {"inside the panel on no entry: nothing", true, -1, true, "", "", "", "", "-"},
    {"outside the panel: the exit topic", true, -1, false, "", "", "topics_bye:choosen;", "seq_bye ", "-"},
};

TEST(GameComponentsClick, RightClicksGoWhereTheTableSays)
{
    for (const st_RightClickCase& c : kRightClicks) {
        SCOPED_TRACE(c.what);
        HubWorld w;
        if (c.dialogue)
            w.hub.GetDialogSystem()->StartDialog(w.Character("char_sage"), nullptr);
        w.panel.selected = c.panelIndex;
        w.panel.inside = c.inside;
        w.hub.SetMouseOverItem(*c.over ? w.Item(c.over) : nullptr);
        w.hub.SetHandItem(*c.hand ? w.Item(c.hand) : nullptr);
        w.world.ClearTrace();
        w.hub.RightClick();
        EXPECT_EQ(c.trace, w.Trace().substr(0, std::string(c.trace).size()));
        EXPECT_EQ(c.queue, w.Queue(kFg));
        EXPECT_EQ(c.handAfter, HubListener::Id(w.hub.GetHandItem()));
    }
}

TEST(GameComponentsMouseOver, TextFollowsWhatIsUnderTheMouse)
{
    HubWorld w;
    HubListener listener;
    w.hub.AddListener(&listener);
    w.hub.SetMouseOverItem(w.Item("items_lamp"));
    EXPECT_EQ("A brass lamp", w.hud.shown);
    // The same item again tells nobody.
    w.hub.SetMouseOverItem(w.Item("items_lamp"));
    EXPECT_EQ("over:items_lamp;", listener.calls);
    // A fitting hand item: the item's text for it (none given here) shows.
    w.hub.SetHandItem(w.Item("items_oil"));
    w.hub.UpdateMouseOverText();
    EXPECT_EQ("", w.hud.shown);
    w.hub.SetHandItem(nullptr);
    // A party member: its localised token, which is the token itself without a text.
    w.hub.SetMouseOverPartyMember(w.Character("char_sage"));
    EXPECT_EQ("play_with_char_sage", w.hud.shown);
    w.hub.SetMouseOverPartyMember(nullptr);
    EXPECT_EQ("A brass lamp", w.hud.shown);
    // A blocking sequence empties it; its end brings it back.
    w.PlayScriptSequence("seq_script");
    EXPECT_EQ("", w.hud.shown);
    w.Player().Skip();
    w.Player().Update(0.0f);
    EXPECT_EQ("A brass lamp", w.hud.shown);
    // During a dialogue the item under the mouse does not change.
    w.hub.GetDialogSystem()->StartDialog(w.Character("char_sage"), nullptr);
    w.hub.SetMouseOverItem(w.Item("items_oil"));
    EXPECT_EQ(w.Item("items_lamp"), w.hub.GetMouseOverItem());
    // Setting the same hand item still tells the listeners.
    listener.calls.clear();
    w.hub.SetHandItem(nullptr);
    w.hub.SetHandItem(nullptr);
    EXPECT_EQ("hand:-;hand:-;", listener.calls);
    w.hub.RemoveListener(&listener);
}

// What the player holds is written to the log file when it changes, and only then.
TEST(GameComponentsHand, ChangesGoIntoTheLogFile)
{
    HubWorld w;
    cl_OgreLogLines file;
    const struct {
        const char* hand;  // "" for none
        const char* lines;
    } kSteps[] = {
        {"items_oil", "Hand item 'items_oil'"}, {"items_oil", ""}, {"items_lamp", "Hand item 'items_lamp'"},
        {"", "Hand item dropped"},            {"", ""},
    };
    for (const auto& step : kSteps) {
        w.hub.SetHandItem(*step.hand ? w.Item(step.hand) : nullptr);
        EXPECT_EQ(file.Take(), step.lines) << "hand: " << step.hand;
    }
}

TEST(GameComponentsAvatar, SwitchesTheControlledCharacter)
{
    HubWorld w;
    HubListener listener;
    w.hub.AddListener(&listener);
    cl_Character hero(nullptr, "char_hero");
    cl_Character sage(nullptr, "char_sage");
    w.hub.GetParty()->AddCharacter("char_hero");
    w.hub.SetAvatar(&hero);
    EXPECT_EQ(&hero, w.hub.GetAvatar());
    EXPECT_EQ("hand:-;character:char_hero;", listener.calls);

    // The same avatar again: nothing happens, nobody is told.
    listener.calls.clear();
    w.hub.SetAvatar(&hero);
    EXPECT_EQ("", listener.calls);

    // To the sage: the hand item drops, the idle blocks move over, the hero (a party member)
    // waits at his scene's spot for inactive player characters.
    hero.AddIdleBlock();
    w.hub.SetHandItem(w.Item("items_oil"));
    listener.calls.clear();
    w.hub.SetAvatar(&sage);
    EXPECT_EQ(&sage, w.hub.GetAvatar());
    EXPECT_EQ("hand:-;character:char_sage;", listener.calls);
    EXPECT_EQ(0, hero.GetIdleBlocks());
    EXPECT_EQ(1, sage.GetIdleBlocks());
    EXPECT_EQ("char_sage", w.world.state.GetCurrentCharacterId());
    EXPECT_EQ("char_sage", w.hub.GetInventory()->GetCurrentCharacter());
    cl_SceneAsset* yard = dynamic_cast<cl_SceneAsset*>(w.world.pools.GetAsset("scenes_yard"));
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ("positions_inactive_pc_char_hero", yard->GetLocation("char_hero"));

    // An id no loaded character has: written and announced, no avatar.
    listener.calls.clear();
    w.hub.SetAvatar("char_nobody");
    EXPECT_EQ(nullptr, w.hub.GetAvatar());
    EXPECT_EQ("hand:-;character:char_nobody;", listener.calls);
    EXPECT_EQ("char_nobody", w.world.state.GetCurrentCharacterId());

    // "": no avatar, and the game state's character stays.
    w.hub.SetAvatar(&sage);
    listener.calls.clear();
    w.hub.SetAvatar("");
    EXPECT_EQ(nullptr, w.hub.GetAvatar());
    EXPECT_EQ("hand:-;", listener.calls);
    EXPECT_EQ("char_sage", w.world.state.GetCurrentCharacterId());
    w.hub.RemoveListener(&listener);
}

TEST(GameComponentsReset, ClearsThePlayStateButNotADialogue)
{
    HubWorld w;
    cl_Character hero(nullptr, "char_hero");
    w.hub.SetAvatar(&hero);
    w.hub.SetMouseOverItem(w.Item("items_lamp"));
    w.hub.SetHandItem(w.Item("items_oil"));
    w.PlayScriptSequence("seq_script");
    w.hub.GetDialogSystem()->StartDialog(w.Character("char_sage"), nullptr);
    w.world.ClearTrace();
    w.hub.Reset();
    EXPECT_EQ(w.Item("items_lamp"), w.hub.GetMouseOverItem()) << "kept during a dialogue";
    EXPECT_EQ(nullptr, w.hub.GetHandItem());
    EXPECT_EQ(nullptr, w.hub.GetAvatar());
    EXPECT_EQ("", w.Queue(kFg));
    EXPECT_NE(std::string::npos, w.Trace().find("task_story:sequence.Abort;"));
    EXPECT_TRUE(w.hub.GetDialogSystem()->IsDialogActive());
    // A new game state resets too.
    w.hub.SetAvatar(&hero);
    w.hub.GetDialogSystem()->ExitAll();
    w.world.StartGame(kGameState);
    EXPECT_EQ(nullptr, w.hub.GetAvatar());
    EXPECT_EQ(nullptr, w.hub.GetMouseOverItem());
}

TEST(GameComponentsLatches, WaitForTheBlockingSequenceAndRunChapterFirst)
{
    HubWorld w;
    w.PlayScriptSequence("seq_script");
    w.hub.GameOver();
    w.hub.StartChapter("chapter_gone", 2);
    cl_CapturingLogger& log = w.world.log;
    log.lines.clear();
    w.hub.Update(0.1f);
    EXPECT_EQ("chapter_gone", w.hub.GetPendingChapter()) << "the player may not interact yet";
    EXPECT_TRUE(w.hub.IsGameOverPending());

    w.Player().Skip();
    w.Player().Update(0.0f);
    // The chapter start runs first (and fails: nothing declares it); the game goes on.
    w.hub.Update(0.1f);
    EXPECT_EQ("", w.hub.GetPendingChapter());
    EXPECT_TRUE(w.hub.IsGameOverPending()) << "game over waits for the next tick";
    EXPECT_EQ("", w.application.calls);
    EXPECT_NE(std::string::npos, log.All().find("chapter 'chapter_gone' not found... staying in the current chapter."));
    // Then the game over: back to the main menu.
    w.hub.Update(0.1f);
    EXPECT_FALSE(w.hub.IsGameOverPending());
    EXPECT_EQ("state1;", w.application.calls);
}

} // namespace

namespace {

TEST(GameComponentsSnapshot, TwoInTheSameMinuteAreBothKept)
{
    HubWorld w;
    TempFolder user;
    cl_Config config(user.Path(), user.Path(), user.Path());
    w.PlayScriptSequence("seq_script");
    EXPECT_EQ(0, w.hub.PrintCurrentState());
    EXPECT_EQ(0, w.hub.PrintCurrentState());
    std::vector<std::string> snapshots;
    for (const auto& entry : std::filesystem::directory_iterator(config.GetUserDataPath("slogs")))
        if (entry.path().extension() == ".xml")
            snapshots.push_back(entry.path().string());
    ASSERT_EQ(2u, snapshots.size());
    for (const std::string& path : snapshots) {
        SCOPED_TRACE(path);
        TiXmlDocument document;
        ASSERT_TRUE(document.LoadFile(path.c_str()));
        TiXmlElement* root = document.RootElement();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(std::string("ruvostate"), root->Value());
        std::string children;
        for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
            children += std::string(child->Value()) + " ";
        EXPECT_EQ("characters sceneitems sequences picking eventlog errorlog ", children);
        TiXmlElement* sequence = root->FirstChildElement("sequences")->FirstChildElement("sequence");
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(std::string("seq_script"), sequence->Attribute("name"));
        EXPECT_EQ(std::string("-1"), sequence->Attribute("channel"));
    }
}

} // namespace
