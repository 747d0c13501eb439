// The dialogue system of the game components: topic dialogues with the sage and the guard and
// choice queries, with topics, texts and sequences from a chapter, the real sequence player
// running the topics' sequences, and the partners loaded as characters.
#include <gtest/gtest.h>
#include <functional>
#include <list>
#include "assets/cl_TextAsset.h"
#include "gamecomponents/GameComponentsTestSupport.h"
#include "gamecomponents/dialogs/cl_DialogSystem.h"
#include "support/SeqActionKindsGuard.h"

namespace {

// The sage offers the weather (a sequence, no sub-topics), rumours (sub-topics: the king with a
// sequence and an exit back) and goodbye (an exit with a sequence). The guard offers a talk that
// takes itself away when chosen, and goodbye without a sequence. The hermit is not loaded.
const char* kTopics = R"(<assetpool>
  <asset id="t_weather" parentref="none"><logic statechart="events.scxml"/></asset>
  <asset id="t_bye" parentref="none" exittopic="true"><logic statechart="events.scxml"/></asset>
  <asset id="t_rumours" parentref="none"><logic statechart="events.scxml"/></asset>
  <asset id="t_rumour_king" parentref="t_rumours"><logic statechart="events.scxml"/></asset>
  <asset id="t_rumour_back" parentref="t_rumours" exittopic="true"><logic statechart="events.scxml"/></asset>
  <asset id="g_talk" parentref="none"><logic statechart="once.scxml"/></asset>
  <asset id="g_bye" parentref="none" exittopic="true"><logic statechart="events.scxml"/></asset>
  <asset id="h_hello" parentref="none"/>
</assetpool>)";

const char* kGameState = R"(<gamestate>
  <currentcharacter characterid="char_hero"/>
  <topics>
    <topic idref="t_weather" active="true" titleref="texts_weather" sequenceref="S_weather"/>
    <topic idref="t_bye" active="true" titleref="texts_bye" sequenceref="S_bye"/>
    <topic idref="t_rumours" active="true" titleref="texts_rumours"/>
    <topic idref="t_rumour_king" active="true" titleref="texts_king" sequenceref="S_king"/>
    <topic idref="t_rumour_back" active="true" titleref="texts_back"/>
    <topic idref="g_talk" active="true" titleref="texts_talk"/>
    <topic idref="g_bye" active="true" titleref="texts_bye"/>
    <topic idref="h_hello" active="true" titleref="texts_talk"/>
  </topics>
</gamestate>)";

// A topic that is offered once: choosing it takes it away.
const char* kOnceChart = R"(<scxml initialstate="idle"><state id="idle">
  <transition event="choosen" target="idle"><script>trace = trace .. this .. ':choosen;'
    sendcmd('poolmanager', 'SetTopicActive', this, false)</script></transition>
  <transition event="topic.Enter" target="idle"><script>trace = trace .. this .. ':enter;'</script></transition>
  <transition event="topic.Exit" target="idle"><script>trace = trace .. this .. ':exit;'</script></transition>
</state></scxml>)";

class DialogSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.pools.WriteChapter("once.scxml", kOnceChart);
        w.pools.WriteChapter("topics.xml", kTopics);
        w.pools.WriteChapter("sequences.xml", R"(<assetpool>
  <asset id="S_weather"><action type="WaitAction" id="S_weather1" duration="1"/></asset>
  <asset id="S_bye"><action type="WaitAction" id="S_bye1" duration="1"/></asset>
  <asset id="S_king"><action type="WaitAction" id="S_king1" duration="1"/></asset>
</assetpool>)");
        w.pools.WriteChapter("texts.xml", R"(<assetpool>
  <asset id="texts_weather"><content>The weather</content></asset>
  <asset id="texts_bye"><content>Goodbye</content></asset>
  <asset id="texts_rumours"><content>Rumours</content></asset>
  <asset id="texts_king"><content>The king</content></asset>
  <asset id="texts_back"><content>Back</content></asset>
  <asset id="texts_talk"><content>Talk</content></asset>
  <asset id="texts_yes"><content>Yes</content></asset>
  <asset id="texts_no"><content>No</content></asset>
  <asset id="texts_maybe"><content>Maybe</content></asset>
</assetpool>)");
        w.pools.WriteChapter("characters/hero.xml", R"(<asset id="char_hero"/>)");
        w.pools.WriteChapter("characters/sage.xml", R"(<asset id="char_sage"><logic statechart="events.scxml"/>
  <topics><topic topicref="t_weather"/><topic topicref="t_bye"/><topic topicref="t_rumours"/>
    <topic topicref="t_rumour_king"/><topic topicref="t_rumour_back"/></topics></asset>)");
        w.pools.WriteChapter("characters/guard.xml", R"(<asset id="char_guard"><logic statechart="events.scxml"/>
  <topics><topic topicref="g_talk"/><topic topicref="g_bye"/></topics></asset>)");
        w.pools.WriteChapter("characters/hermit.xml", R"(<asset id="char_hermit">
  <topics><topic topicref="h_hello"/></topics></asset>)");
        w.pools.WriteChapter("tasks.xml", R"(<assetpool><asset id="asker"><logic statechart="events.scxml"/></asset></assetpool>)");
        w.Start(kGameState, {"char_sage", "char_guard"});
        for (const char* id : {"S_weather", "S_bye", "S_king"})
            w.Sequence(id);
    }

    cl_DialogSystem* Dialogs() { return w.Dialogs(); }
    void Talk(const std::string& partner) { Dialogs()->StartDialog(w.Character(partner), nullptr); }
    // The texts offered, joined with "|".
    std::string Offered()
    {
        std::list<std::string> strings;
        Dialogs()->GetChoiceStrings(strings);
        std::string offered;
        for (const std::string& s : strings)
            offered += (offered.empty() ? "" : "|") + s;
        return offered;
    }
    cl_TextAsset* Text(const std::string& id)
    {
        return dynamic_cast<cl_TextAsset*>(w.pools.pools.GetTextPool()->GetAsset(id));
    }
    void Ask()
    {
        Dialogs()->ClearChoices();
        Dialogs()->AddChoice("yes", Text("texts_yes"));
        Dialogs()->AddChoice("no", Text("texts_no"));
        Dialogs()->AddChoice("maybe", Text("texts_maybe"));
        Dialogs()->QueryChoice(w.Logic("asker"));
    }
    int Blocks(const std::string& id) { return w.Loaded(id)->GetIdleBlocks(); }
    // What the avatar and the partners hold at the end of a case: no look, no idle block, no dialogue.
    void ExpectAllReleased(const std::string& name)
    {
        EXPECT_FALSE(Dialogs()->IsDialogActive()) << name;
        EXPECT_FALSE(w.hero.IsFocusLocked()) << name << ": the hero still looks at his partner";
        EXPECT_EQ(w.hero.GetIdleBlocks(), 0) << name;
        EXPECT_EQ(Blocks("char_sage"), 0) << name;
        EXPECT_EQ(Blocks("char_guard"), 0) << name;
    }

    SeqActionKindsGuard kinds;
    GameComponentsWorld w;
};

}  // namespace

// A talk through the levels: what the logics hear, what the listeners and the player are told,
// what is offered, in order; the dialogue stays active until the goodbye's sequence has ended.
TEST_F(DialogSystemTest, ATopicDialogueThroughItsLevels)
{
    const struct {
        const char* name;
        std::function<void()> step;
        const char* told;
        const char* heard;
        const char* offered;
        bool active;
    } steps[] = {
        {"start", [&] { Talk("char_sage"); }, "dialogstart dialogchanged", "", "The weather|Rumours|Goodbye", true},
        {"open the rumours", [&] { Dialogs()->ChooseByIndex(1); }, "dialogchanged",
         "t_rumours:choosen;t_rumours:enter;", "The king|Back", true},
        {"the king: its sequence, and back to the rumours as it has no sub-topics",
         [&] { Dialogs()->ChooseByIndex(0); }, "started:S_king@-1 act:S_king1 dialogchanged dialogchanged",
         "t_rumour_king:choosen;t_rumour_king:enter;t_rumour_king:exit;t_rumours:enter;", "The king|Back", true},
        {"the exit of a sub-level leads up a level", [&] { Dialogs()->ChooseByIndex(-1); }, "dialogchanged",
         "t_rumour_back:choosen;t_rumours:exit;", "The weather|Rumours|Goodbye", true},
        {"the exit at the root ends the talk; its sequence waits behind the king's", [&] { Dialogs()->ChooseByIndex(2); },
         "dialogexit", "t_bye:choosen;char_sage:dialogexit;", "", true},
        {"the sequences end", [&] { w.Frames(3, 1.0f); }, "done:S_king act:S_bye1 started:S_bye@-1 done:S_bye",
         "t_rumour_king:done;t_bye:done;", "", false},
    };
    for (const auto& s : steps) {
        s.step();
        EXPECT_EQ(w.log.Take(), s.told) << s.name;
        EXPECT_EQ(w.Heard(), s.heard) << s.name;
        EXPECT_EQ(Offered(), s.offered) << s.name;
        EXPECT_EQ(Dialogs()->IsDialogActive(), s.active) << s.name;
    }
    EXPECT_EQ(w.Events(), "DialogStart :: 'char_hero' talks with 'char_sage'\n"
                          "ChooseTopic :: Rumours (t_rumours)\n"
                          "ChooseTopic :: The king (t_rumour_king)\n"
                          "ChooseTopic :: Back (t_rumour_back)\n"
                          "ChooseTopic :: Goodbye (t_bye)\n"
                          "DialogExit\n");
    cl_SequenceAsset* bye = w.Sequence("S_bye");
    EXPECT_EQ(bye->GetCaller(), w.Logic("t_bye"));
    EXPECT_FALSE(bye->IsInteractive());
    EXPECT_TRUE(bye->IsBlockIdle());
}

TEST_F(DialogSystemTest, TheDialogueLooksAtThePartnerAndHoldsTheIdles)
{
    Talk("char_sage");
    EXPECT_TRUE(w.hero.IsFocusLocked());
    EXPECT_EQ(w.hero.GetIdleBlocks(), 1);
    EXPECT_EQ(Blocks("char_sage"), 1);
    EXPECT_EQ(Dialogs()->GetPartner(), w.Character("char_sage"));
    // A partner who is not loaded gets no look and no idle block; a talk with him replaces the
    // one before.
    Talk("char_hermit");
    EXPECT_EQ(Dialogs()->GetPartner(), w.Character("char_hermit"));
    EXPECT_EQ(Offered(), "Talk");
    EXPECT_FALSE(w.hero.IsFocusLocked()) << "no look at a partner who is not there";
    EXPECT_EQ(w.hero.GetIdleBlocks(), 1);
    EXPECT_EQ(Blocks("char_sage"), 0);
    Dialogs()->ExitAll();
    ExpectAllReleased("after the two talks");
}

TEST_F(DialogSystemTest, RequestsThatDoNotFitTheStateAreIgnored)
{
    w.Topic("h_hello")->SetActive(false);
    EXPECT_FALSE(Dialogs()->HasTopics(w.Character("char_hermit")));
    EXPECT_TRUE(Dialogs()->HasTopics(w.Character("char_sage")));
    EXPECT_FALSE(Dialogs()->HasTopics(nullptr));
    Dialogs()->StartDialog(nullptr, nullptr);
    Talk("char_hermit");
    Dialogs()->ExitDialog();
    Dialogs()->ChooseByIndex(0);
    EXPECT_EQ(w.log.Take(), "");
    EXPECT_FALSE(Dialogs()->IsDialogActive());

    Ask();
    Talk("char_sage");
    EXPECT_EQ(w.log.Take(), "querystarted") << "no talk during a query";
    Dialogs()->ExitAll();
    Talk("char_sage");
    Ask();
    EXPECT_EQ(w.log.Take(), "querychosen dialogstart dialogchanged") << "no query during a talk";
    EXPECT_FALSE(Dialogs()->IsQueryActive());
    Dialogs()->ExitAll();
}

// The choices are offered and indexed in ascending order of their ids, whatever the order they
// were added in; the chosen id goes to the asking logic.
TEST_F(DialogSystemTest, ChoicesAreOfferedAndChosenInTheOrderOfTheirIds)
{
    const struct {
        int index;
        const char* heard;
        bool stillAsking;
    } cases[] = {
        {0, "asker:maybe;", false},
        {1, "asker:no;", false},
        {2, "asker:yes;", false},
        {3, "", true},
        {-1, "", true},
    };
    for (const auto& c : cases) {
        Dialogs()->ExitAll();
        w.log.Take();
        Ask();
        EXPECT_EQ(Offered(), "Maybe|No|Yes");
        EXPECT_EQ(w.log.Take(), "querystarted");
        EXPECT_EQ(w.hero.GetIdleBlocks(), 1);
        Dialogs()->ChooseByIndex(c.index);
        EXPECT_EQ(w.Heard(), c.heard) << c.index;
        EXPECT_EQ(Dialogs()->IsDialogActive(), c.stillAsking) << c.index;
        EXPECT_EQ(w.log.Take(), c.stillAsking ? "" : "querychosen") << c.index;
        EXPECT_EQ(w.hero.GetIdleBlocks(), c.stillAsking ? 1 : 0) << c.index;
    }
    Dialogs()->ExitAll();
    EXPECT_EQ(w.log.Take(), "querychosen");
    EXPECT_EQ(w.hero.GetIdleBlocks(), 0);
    EXPECT_NE(w.Events().find("ChooseChoice :: No (no)\n"), std::string::npos) << w.Events();
}

TEST_F(DialogSystemTest, RemovingAListenerRegisteredTwiceRemovesOneRegistration)
{
    EventLog twice;
    Dialogs()->AddListener(&twice);
    Dialogs()->AddListener(&twice);
    Dialogs()->RemoveListener(&twice);
    Talk("char_sage");
    EXPECT_EQ(twice.Take(), "dialogstart dialogchanged");
    Dialogs()->RemoveListener(&twice);
    Dialogs()->ExitAll();
    EXPECT_EQ(twice.Take(), "");
}

// A dialogue that has been left waits for the last topic's sequence; with none to wait for it
// must end at once, or it stays active for ever and the game takes every click for it.
TEST_F(DialogSystemTest, ADialogueWithNothingLeftToWaitForEndsAtOnce)
{
    const struct {
        const char* name;
        std::function<void()> play;
    } cases[] = {
        // The talk takes itself away; the level then holds only the goodbye, which closes it.
        {"the last topic has no sequence", [&] {
             Talk("char_guard");
             Dialogs()->ChooseByIndex(0);
         }},
        {"the last topic's sequence ended before the exit", [&] {
             Talk("char_sage");
             Dialogs()->ChooseByIndex(0);
             w.Frames(2, 1.0f);
             Dialogs()->ExitDialog();
         }},
        {"the last topic's sequence was aborted before the exit", [&] {
             Talk("char_sage");
             Dialogs()->ChooseByIndex(0);
             w.Player()->AbortSequence(-1);
             Dialogs()->ExitDialog();
         }},
    };
    for (const auto& c : cases) {
        c.play();
        EXPECT_EQ(Dialogs()->GetPartner(), nullptr) << c.name;
        ExpectAllReleased(c.name);
        w.Topic("g_talk")->SetActive(true);
    }
}

// The partner's idle block, taken when the talk starts, is given back when it ends.
TEST_F(DialogSystemTest, ThePartnersIdleBlockIsReleasedWhenTheDialogueEnds)
{
    const struct {
        const char* name;
        std::function<void()> play;
    } cases[] = {
        {"goodbye, once its sequence has ended", [&] {
             Talk("char_sage");
             Dialogs()->ChooseByIndex(2);
             EXPECT_EQ(Blocks("char_sage"), 1) << "held while the goodbye plays";
             w.Frames(2, 1.0f);
         }},
        {"ended at once", [&] {
             Talk("char_sage");
             Dialogs()->ExitAll();
         }},
        {"ended at once while a topic's sequence plays", [&] {
             Talk("char_sage");
             Dialogs()->ChooseByIndex(0);
             Dialogs()->ExitAll();
             EXPECT_FALSE(Dialogs()->IsDialogActive());
             w.Frames(2, 1.0f);
         }},
    };
    for (const auto& c : cases) {
        c.play();
        ExpectAllReleased(c.name);
    }
}
