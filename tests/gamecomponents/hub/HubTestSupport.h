#pragma once
// The game components among the engine pieces they use: clock, scripts, state charts, game
// state and pools with a small chapter of items, characters, topics, texts and sequences whose
// logics write every event they get into the Lua global "trace". The HUD, the dialogue panel
// and the application are recording stand-ins.
#include <string>
#include <vector>
#include "GUI/IDialogChoicePanel.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_SceneAsset.h"
#include "assets/cl_TextAsset.h"
#include "assets/SeqActionKinds.h"
#include "assets/cl_SeqAction.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_TopicAsset.h"
#include "common/IGameApplication.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/sceneloading/IIngameHud.h"
#include "pools/PoolsTestSupport.h"

namespace hub_test {

// Writes "<asset>:<event>[=<data>];" for every event of the list.
inline std::string TracingChart()
{
    std::string chart = R"(<scxml initialstate="idle"><state id="idle">)";
    // The data part is added only when it is neither nil nor empty, and tostring lets values such
    // as booleans be joined to the text. The lamp's logic getting "look" without data writes
    // "items_lamp:look;", and with the data "x" it writes "items_lamp:look=x;". Events missing
    // from this list leave no trace.
    for (const char* event : {"character.Interact", "character.Activate", "character.DialogExit", "sequence.Done",
                              "sequence.Abort", "topic.Enter", "topic.Exit", "choosen", "look", "examine", "talk",
                              "take", "use", "used_by", "yes", "no"})
        chart += std::string("<transition event=\"") + event +
                 "\" target=\"idle\"><script>trace = trace .. this .. ':" + event +
                 "' .. ((eventdata ~= nil and eventdata ~= '') and ('=' .. tostring(eventdata)) or '') .. ';'</script></transition>";
    // "open" moves the chart to a state that knows only "close", so a logic in "opened" writes
    // nothing for the traced events until it is closed. Neither of these two events is traced
    // itself; they give tests a change of state to observe.
    return chart + "<transition event=\"open\" target=\"opened\"/></state>"
                   "<state id=\"opened\"><transition event=\"close\" target=\"idle\"/></state></scxml>";
}

// A step that goes on until it is skipped and, like a walk, leaves the player free to click.
class cl_HoldSeqAction : public cl_SeqAction {
public:
    explicit cl_HoldSeqAction(TiXmlElement* element) : cl_SeqAction(element) { m_KeepsInteractive = true; }
    std::string GetType() override { return "HoldAction"; }
    static std::unique_ptr<cl_SeqAction> Create(TiXmlElement* element)
    {
        return std::make_unique<cl_HoldSeqAction>(element);
    }
};

// Keeps the "HoldAction" kind registered for as long as the object lives. It has to exist before a
// chapter using that type is loaded, and the kind is gone again for the next test.
struct st_HoldKind {
    st_HoldKind() { RegisterSeqActionKind("HoldAction", &cl_HoldSeqAction::Create); }
    ~st_HoldKind() { UnregisterSeqActionKind("HoldAction"); }
};

// Every sequence of the chapter holds until a click skips or aborts it.
inline const char* kHoldSequence = R"(<action type="HoldAction" id="hold"/>)";

// The items differ on purpose in what they carry: the lamp has sequences for look, examine and
// being used with the oil, the oil has a mouse-over text but no sequences, and the rock has
// neither. Both topics are active from the start, so the sage has something to offer at once.
inline const char* kGameState = R"(<gamestate>
  <currentcharacter characterid="char_hero"/>
  <items>
    <item idref="char_hero" interactionmode="none" currentscene="scenes_yard"/>
    <item idref="char_sage" interactionmode="talk" currentscene="scenes_yard" mouseoverref="texts_sage"/>
    <item idref="items_lamp" interactionmode="look" mouseoverref="texts_lamp">
      <interaction mode="look" sequenceref="seq_lamp_look"/>
      <interaction mode="examine" sequenceref="seq_lamp_examine"/>
      <interaction mode="used_by" item="items_oil" sequenceref="seq_lamp_oil"/>
    </item>
    <item idref="items_oil" interactionmode="use" mouseoverref="texts_oil"/>
    <item idref="items_rock" interactionmode="take"/>
  </items>
  <logics>
    <logic idref="items_lamp"><interactionitem item="items_oil"/></logic>
  </logics>
  <topics>
    <topic idref="topics_weather" active="true" titleref="texts_weather" sequenceref="seq_talk"/>
    <topic idref="topics_bye" active="true" titleref="texts_bye" sequenceref="seq_bye"/>
  </topics>
  <scenes><scene idref="scenes_yard"/></scenes>
</gamestate>)";

class RecordingHud : public IIngameHud {
public:
    void SetBusy(bool) override {}
    void Reset() override {}
    void SetMouseOverText(const std::string& text) override { shown = text; }
    void RemoveSpokenTexts() override {}
    // The start value tells a HUD that was never given a text from one whose text was set to an
    // empty string.
    std::string shown = "<never set>";
};

// A test sets both fields directly to play the player's pointer on the panel. It starts with -1,
// which is no position in a list of choices, and with the pointer outside.
class FakePanel : public IDialogChoicePanel {
public:
    int GetSelectedIndex() const override { return selected; }
    bool Inside() const override { return inside; }
    int selected = -1;
    bool inside = false;
};

// Requests are only noted, in order, as "quit;" or "state<number>;" with the number of the enum
// value. GetState reports the in-game state even after GoToState, so a requested change has no
// effect on later steps.
class RecordingApplication : public IGameApplication {
public:
    void Quit() override { calls += "quit;"; }
    void GoToState(en_RuvoState state) override { calls += "state" + std::to_string(int(state)) + ";"; }
    en_RuvoState GetState() const override { return RUVOSTATE_INGAME; }
    void CurrentPickStateToXml(TiXmlElement*) override {}
    bool SaveScreenshot(const std::string&) override { return false; }
    std::string calls;
};

// Notes the changes in the order they arrive, with "-" for a null item: pointing at the lamp and
// then at nothing gives "over:items_lamp;over:-;". The world does not own or register one, so a
// test that wants these notes registers its own.
class HubListener : public IGameComponentListener {
public:
    void MouseOverItemChanged(cl_ItemAsset* item) override { calls += "over:" + Id(item) + ";"; }
    void HandItemChanged(cl_ItemAsset* item) override { calls += "hand:" + Id(item) + ";"; }
    void CurrentCharacterChanged(const std::string& id) override { calls += "character:" + id + ";"; }
    static std::string Id(cl_ItemAsset* item) { return item ? item->GetId() : "-"; }
    std::string calls;
};

class HubWorld {
public:
    HubWorld() : hudGuard(&hud), panelGuard(&panel), applicationGuard(&application)
    {
        world.WriteChapter("tracer.scxml", TracingChart());
        world.WriteChapter("characters.xml", R"(<assetpool>
  <asset id="char_hero"><logic statechart="tracer.scxml"/></asset>
  <asset id="char_sage"><logic statechart="tracer.scxml">
    <parameter key="key_topic" assetid="topics_weather"/></logic>
    <topics><topic topicref="topics_weather"/><topic topicref="topics_bye"/></topics></asset>
</assetpool>)");
        world.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_yard"/></assetpool>)");
        world.WriteChapter("items.xml", R"(<assetpool>
  <asset id="items_lamp"><logic statechart="tracer.scxml"/></asset>
  <asset id="items_oil"><logic statechart="tracer.scxml"/></asset>
  <asset id="items_rock"><logic statechart="tracer.scxml"/></asset>
</assetpool>)");
        world.WriteChapter("topics.xml", R"(<assetpool>
  <asset id="topics_weather" parentref="none"><logic statechart="tracer.scxml"/></asset>
  <asset id="topics_bye" parentref="none" exittopic="true"><logic statechart="tracer.scxml"/></asset>
</assetpool>)");
        world.WriteChapter("texts.xml", R"(<assetpool>
  <asset id="texts_lamp"><content>A brass lamp</content></asset>
  <asset id="texts_oil"><content>Lamp oil</content></asset>
  <asset id="texts_sage"><content>The sage</content></asset>
  <asset id="texts_weather"><content>The weather?</content></asset>
  <asset id="texts_bye"><content>Farewell</content></asset>
  <asset id="texts_yes"><content>Yes</content></asset>
  <asset id="texts_no"><content>No</content></asset>
  <asset id="texts_quest"><content>Find the oil</content></asset>
</assetpool>)");
        std::string sequences = "<assetpool>";
        // All eight sequences contain the same step with the same action id "hold", so they can be
        // told apart only by their sequence ids.
        for (const char* id : {"seq_lamp_look", "seq_lamp_examine", "seq_lamp_oil", "seq_talk", "seq_bye", "seq_script",
                               "seq_script2", "seq_refuse"})
            sequences += std::string("<asset id=\"") + id + "\">" + kHoldSequence + "</asset>";
        world.WriteChapter("sequences.xml", sequences + "</assetpool>");
        // The story task reaches its assets through parameter keys, as scripts do. "key_none"
        // names a sequence that is not among those written above, which gives tests a key without
        // an asset behind it.
        world.WriteChapter("tasks.xml", R"(<assetpool><asset id="task_story"><logic statechart="tracer.scxml">
    <parameter key="key_seq" assetid="seq_script"/><parameter key="key_seq2" assetid="seq_script2"/>
    <parameter key="key_yes" assetid="texts_yes"/><parameter key="key_no" assetid="texts_no"/>
    <parameter key="key_quest" assetid="texts_quest"/><parameter key="key_none" assetid="seq_missing"/>
  </logic></asset></assetpool>)");
        world.LoadChapter();
        world.StartGame(kGameState);
        // Whatever the logics wrote while the game started is dropped, so a test's trace begins
        // empty.
        world.ClearTrace();
    }

    cl_ItemAsset* Item(const std::string& id) { return world.pools.GetItemOrCharacter(id); }
    // The cast gives null for a plain item such as "items_lamp" as well as for an unknown id.
    cl_CharacterAsset* Character(const std::string& id) { return dynamic_cast<cl_CharacterAsset*>(Item(id)); }
    cl_SequenceAsset* Sequence(const std::string& id) { return world.pools.GetSequencePool()->GetSequenceAsset(id); }
    cl_SequencePlayer& Player() { return *hub.GetSequencePlayer(); }
    // The ids queued on a channel, head first, the interactive ones marked with "*".
    std::string Queue(int channel)
    {
        // A channel that does not exist reads the same as an empty one: both give "". Each entry
        // is followed by a blank, the last one too, so an interactive "seq_talk" before a plain
        // "seq_bye" reads "seq_talk* seq_bye ". A sequence without an id appears as "default".
        const std::deque<cl_SequenceAsset*>* queue = Player().GetQueue(channel);
        std::string text;
        for (cl_SequenceAsset* sequence : queue ? *queue : std::deque<cl_SequenceAsset*>())
            text += (sequence->GetId().empty() ? std::string("default") : sequence->GetId()) +
                    (sequence->IsInteractive() ? "*" : "") + " ";
        return text;
    }
    std::string Trace() { return world.Trace(); }
    // A sequence as scripts start it: not interactive, on the foreground.
    void PlayScriptSequence(const std::string& id)
    {
        cl_SequenceAsset* sequence = Sequence(id);
        // The caller is set before the sequence is handed to the player, so it is in place from
        // the start. The id must be one of the chapter's, as the sequence is used without a null
        // check.
        sequence->SetCaller(world.pools.GetAsset("task_story")->GetLogic());
        Player().PlaySequence(sequence, cl_SequencePlayer::FOREGROUND_CHANNEL, false);
    }

    st_HoldKind holdKind;
    PoolsWorld world;
    RecordingHud hud;
    FakePanel panel;
    RecordingApplication application;
    cl_SeamGuard<IIngameHud> hudGuard;
    cl_SeamGuard<IDialogChoicePanel> panelGuard;
    cl_SeamGuard<IGameApplication> applicationGuard;
    cl_GameComponents hub;
};

} // namespace hub_test
