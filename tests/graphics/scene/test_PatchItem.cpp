/*
 * Plays patch animations and visual states on a headless scene and checks what they do to the
 * patches, to listeners and to whoever waits for the result. The fixture builds one backdrop with
 * two animated patches and a still one, and its tests load their item from XML written in place.
 * Time moves by hand: the item looks at where the patch stands, then the patch advances.
 * Initiators and listeners append to one shared list of strings, so a test can compare calls
 * together with their order, and it clears the list before the part it judges.
 */
#include <gtest/gtest.h>
#include <memory>
#include <tinyxml.h>
#include "SceneTestSupport.h"
#include "common/ScriptSystem.h"
#include "graphics/scene/IPuppetEventSource.h"
#include "graphics/scene/PatchAnimationReader.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_EventTrigger.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/items/cl_PatchItemLoader.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {

// Shared by the recording classes below and emptied in SetUp. One list for starts, results and
// events keeps their order across different objects.
std::vector<std::string> g_Calls;

// Puts its name in front of what it records, so two initiators can be told apart in one list. The
// result is written as a number: in these tests 0 means the animation ran to its end, 1 that it
// was stopped, superseded or lost its patch, 2 that it could not begin.
class RecordingInitiator : public ISyncedActionInitiator {
public:
    explicit RecordingInitiator(const std::string& name) : m_Name(name) {}
    void OnStart() override { g_Calls.push_back(m_Name + " start"); }
    void OnDone(en_ActionResult result) override { g_Calls.push_back(m_Name + " done " + std::to_string(int(result))); }
    void TimeOut(float) override {}

private:
    std::string m_Name;
};

// Receives the bare event name: added for "open#creak", it records "event creak", without the
// animation in front.
class RecordingListener : public IPatchAnimationEventListener {
public:
    void NotifyPatchAnimationEvent(const std::string& event) override { g_Calls.push_back("event " + event); }
};

// The document dies with this function and takes its elements along, so the root is cloned and the
// caller owns the copy. A text without a root gives a null pointer; a parse error is reported with
// the XML but does not end the test.
std::unique_ptr<TiXmlElement> Parse(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    EXPECT_FALSE(document.Error()) << xml;
    return std::unique_ptr<TiXmlElement>(document.RootElement() ? document.RootElement()->Clone()->ToElement()
                                                                : nullptr);
}

// A scene with the animated patch "door" (8 frames over 2 s: 0.25 s a frame), a second
// animated patch "lid" and the still patch "sky".
class PatchItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessScene::MakeTexture("sheet.png", 256, 128);
        manager.Init(world.scene, world.camera);
        manager.SetCurrentScene(&scene);
        backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "default");
        backdrop->Init(world.scene, world.gameRoot, "cam", true);
        scene.AddBackdrop(backdrop, "default");
        // Both patches get the same timing, so frame times 0.25 s gives the position on either:
        // frame 3 begins at 0.75 s. They start disabled, so one found enabled later was switched
        // on by the item.
        for (const char* id : {"door", "lid"}) {
            cl_AnimatedPatch* patch = backdrop->AddAnimatedPatch("sheet.png", Ogre::Vector2::ZERO, Ogre::Vector2::ZERO,
                                                                 Ogre::Vector2(64.0f, 64.0f), 0, 1);
            patch->SetDuration(2.0f);
            patch->SetFrameLayout(4, 8);
            patch->SetEnabled(false);
            scene.AddPatch(id, patch);
        }
        scene.AddPatch("sky", backdrop->AddPatch("sheet.png", Ogre::Vector2::ZERO, Ogre::Vector2::ZERO,
                                                 Ogre::Vector2(64.0f, 64.0f), 0.0f, 0, 1));
        // The cast is unchecked and holds because "door" was added as an animated patch above. The
        // same is true of "lid", but not of "sky".
        door = static_cast<cl_AnimatedPatch*>(scene.GetPatchByName("door"));
        // Playing shows a hidden patch and hides it again at the end; the door has to begin hidden
        // for a test to see that.
        door->Hide();
        g_Calls.clear();
    }
    // The order matters: the item goes while the patch it may be playing still exists, then the
    // manager lets go of the scene, and the backdrops are cleared while the Ogre scene in world is
    // alive.
    void TearDown() override
    {
        item.reset();
        manager.SetCurrentScene(nullptr);
        scene.ClearBackdrops();
    }
    // Keeps the element as well as the item, because tests load a second item from it or pass it
    // to the other loader functions. Another Load replaces both.
    void Load(const std::string& xml)
    {
        element = Parse(xml);
        item.reset(cl_PatchItemLoader::Load(world.scene, element.get()));
        ASSERT_NE(item, nullptr);
    }
    // One frame: the item looks first, then the patch runs its own frames.
    void Step(float dt, cl_AnimatedPatch* patch)
    {
        // Looking before the patch moves lets an event at time 0 fire in the first step. An
        // animation of n frames ends in the nth step of 0.25 s: the item sees the last frame there
        // and stops before the patch can leave it.
        item->Update(dt);
        patch->Update(dt);
    }

    // Members die in reverse order, so the logger, the script system and the Ogre world outlive
    // the manager, the scene and the item that work with them.
    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    HeadlessScene world;
    cl_SceneManager manager;
    cl_Scene scene;
    cl_Backdrop* backdrop = nullptr;
    // Borrowed from the backdrop: it dangles once the backdrops are cleared.
    cl_AnimatedPatch* door = nullptr;
    std::unique_ptr<TiXmlElement> element;
    std::unique_ptr<cl_PatchItem> item;
};

TEST_F(PatchItemTest, AnimationsReadFromTheirElement)
{
    // Mixes good entries with some that lack a name, name no animated patch or carry unusable
    // values. A bad entry must not keep the later ones from being read.
    Load(R"(<patchitem><animations>
      <animation name="open" patch="door" start="1" end="4"/>
      <animation name="shut" patch="door" start="max" end="2" duration="3" followup="open"/>
      <animation name="all" patch="door"/>
      <animation name="seq" patch="door" framesequence="0-3,,7,5-4"/>
      <animation name="ghost" patch="nothing" start="3"/>
      <animation name="sky" patch="sky" start="3"/>
      <animation name="loop" patch="door" mode="loop"/>
      <animation patch="door"/>
      <animation name="open" patch="door" start="2" end="5"><event time="0.5">creak</event><event>knock</event><event time="x">tap</event><event time="1"/></animation>
    </animations></patchitem>)");
    // Duration is the number of frames times 0.25 s, divided by the size of the speed. For "shut",
    // max is the last frame 7, so 7 to 2 makes 6 frames or 1.5 s; stretched to 3 s that is speed
    // 0.5, negative because the start lies after the end.
    const struct {
        const char* name;
        int start, end;
        float speed, duration;
        bool sequence;
    } cases[] = {
        {"open", 2, 5, 1.0f, 1.0f, false},   // the later element replaces the first
        {"shut", 7, 2, -0.5f, 3.0f, false},  // 6 frames over 3 s instead of 1.5 s
        {"all", 0, 7, 1.0f, 2.0f, false},
        {"seq", 0, 7, 1.0f, 1.25f, true},
        {"ghost", 0, 1, 1.0f, 0.0f, false},  // no animated patch: the defaults
        {"sky", 0, 1, 1.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        const st_PatchAnimationProperties* a = item->GetAnimation(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->start, c.start) << c.name;
        EXPECT_EQ(a->end, c.end) << c.name;
        EXPECT_FLOAT_EQ(a->speed, c.speed) << c.name;
        EXPECT_FLOAT_EQ(a->duration, c.duration) << c.name;
        EXPECT_EQ(a->sequence, c.sequence) << c.name;
    }
    // The empty part and the descending range 5-4 add no frames. Five remain, hence 5 x 0.25 =
    // 1.25 s, while start and end keep the patch's full range 0 to 7.
    EXPECT_EQ(item->GetAnimation("seq")->frameSequence, (std::vector<int>{0, 1, 2, 3, 7}));
    EXPECT_EQ(item->GetAnimation("shut")->followup, "open");
    const auto& events = item->GetAnimation("open")->events;
    // Three of the four event elements count, as the last has a time but no name. A missing or
    // unreadable time becomes 0.
    EXPECT_EQ(events.size(), 3u);
    EXPECT_FLOAT_EQ(events.find("creak")->second, 0.5f);
    EXPECT_FLOAT_EQ(events.find("knock")->second, 0.0f);
    EXPECT_FLOAT_EQ(events.find("tap")->second, 0.0f);
    EXPECT_EQ(log.Count("Looped Animations aren't supported anymore! Use VisualStates...", LOGTYPE_WARNING), 1);

    TiXmlElement list("anims");
    item->AddAnimationsToList(&list);
    int count = 0;
    for (TiXmlElement* e = list.FirstChildElement("anim"); e; e = e->NextSiblingElement("anim"))
        ++count;
    // Nine elements give seven animations: the nameless one is dropped and the second "open" takes
    // the place of the first. The looped one is kept despite its warning.
    EXPECT_EQ(count, 7);

    // Wrong elements make no item.
    EXPECT_EQ(cl_PatchItemLoader::Load(nullptr, element.get()), nullptr);
    TiXmlElement other("item");
    EXPECT_EQ(cl_PatchItemLoader::Load(world.scene, &other), nullptr);
    // A null scene and a wrong element name end in the same message.
    EXPECT_EQ(log.Count("Couldn't load patchitem from xml - patchitem node expected."), 2);

    // Reloading clears what was there.
    auto fresh = Parse(R"(<patchitem><animations><animation name="only" patch="lid"/></animations></patchitem>)");
    cl_PatchItemLoader::Reload(item.get(), fresh.get());
    EXPECT_EQ(item->GetAnimation("open"), nullptr);
    EXPECT_NE(item->GetAnimation("only"), nullptr);
    // Unlike Reload, an include adds to what the item holds, so "only" stays.
    cl_PatchItemLoader::LoadSceneInclude(item.get(), element.get());
    EXPECT_NE(item->GetAnimation("only"), nullptr);
    EXPECT_NE(item->GetAnimation("open"), nullptr);
}

TEST_F(PatchItemTest, AnimationsRunWithTheirEventsAndEnd)
{
    // Event times lie on the patch's own time line, not on the time since the animation began.
    // "back" starts on frame 5 at 1.25 s and runs down; its second step covers 1.0 to 0.75 s and
    // passes 0.9. Counted from the start, 0.9 s would fall into the fourth step.
    Load(R"(<patchitem><animations>
      <animation name="open" patch="door" start="0" end="3"><event time="0">creak</event><event time="0.6">bang</event></animation>
      <animation name="back" patch="door" start="5" end="2"><event time="0.9">thud</event></animation>
      <animation name="seq" patch="door" framesequence="0-3,7,5-4"/>
    </animations></patchitem>)");
    RecordingListener listener;
    for (const char* e : {"open#creak", "open#bang", "back#thud", "open#nothing", "nothing#creak"})
        item->AddEventListener(&listener, e);
    item->AddEventListener(&listener, "open#creak");  // held once
    // For "open" the first three steps cover 0 to 0.25, 0.25 to 0.5 and 0.5 to 0.75 s, so the
    // event at 0 falls into the first and 0.6 into the third. "seq" has no events; a single digit
    // there is the frame shown after the step.
    const struct {
        const char* animation;
        std::vector<std::string> calls;  // per step, joined
        int endFrame;
    } cases[] = {
        {"open", {"event creak", "", "event bang", "run done 0"}, 3},
        {"back", {"", "event thud", "", "run done 0"}, 2},
        {"seq", {"1", "2", "3", "7", "run done 0"}, 7},
    };
    for (const auto& c : cases) {
        // Local to the row, which works because the animation has reported its end before the row
        // is over.
        RecordingInitiator run("run");
        g_Calls.clear();
        item->PlayAnimation(c.animation, &run);
        EXPECT_EQ(g_Calls, std::vector<std::string>{"run start"}) << c.animation;
        EXPECT_TRUE(door->IsVisible());
        for (const std::string& expected : c.calls) {
            g_Calls.clear();
            Step(0.25f, door);
            std::string joined;
            for (const std::string& call : g_Calls)
                joined += call;
            // The frames go 1, 2, 3 and then 7: the jump shows that the sequence is followed and
            // not the patch's own frame order.
            if (std::string(c.animation) == "seq" && expected.size() == 1)
                joined = std::to_string(door->GetCurrentFrame());
            EXPECT_EQ(joined, expected) << c.animation;
        }
        EXPECT_EQ(door->GetCurrentFrame(), c.endFrame) << c.animation;
        EXPECT_FALSE(door->GetEnabled());
        EXPECT_FALSE(door->IsVisible()) << "hidden before, hidden again";
        EXPECT_FALSE(item->IsPlaying());
    }
    // The listener is local while the item lives until TearDown, so it has to leave first. The
    // next update would reach "creak" at time 0, and the null initiator records nothing, so an
    // empty list proves that the listener is gone.
    item->RemoveEventListener(&listener);
    g_Calls.clear();
    item->PlayAnimation("open", nullptr);
    item->Update(0.25f);
    EXPECT_TRUE(g_Calls.empty());
}

// Removes every other listener of the event when it hears it.
class GreedyListener : public IPatchAnimationEventListener {
public:
    void NotifyPatchAnimationEvent(const std::string& event) override
    {
        g_Calls.push_back("greedy " + event);
        // Changes the item's listeners from inside a notification, while the item is still busy
        // with that event. With stop set, the animation ends there as well.
        for (IPatchAnimationEventListener* other : others)
            item->RemoveEventListener(other);
        if (stop)
            item->StopAnimation();
    }
    cl_PatchItem* item = nullptr;
    std::vector<IPatchAnimationEventListener*> others;
    bool stop = false;
};

TEST_F(PatchItemTest, ListenersRemovedOrStoppedDuringAnEventHearNoMore)
{
    Load(R"(<patchitem><animations>
      <animation name="open" patch="door" start="0" end="3"><event time="0">creak</event></animation>
    </animations></patchitem>)");
    for (bool stop : {false, true}) {
        auto first = std::make_unique<GreedyListener>();
        auto second = std::make_unique<GreedyListener>();
        RecordingListener plain;
        // Whoever hears it first removes the other two.
        for (GreedyListener* greedy : {first.get(), second.get()}) {
            greedy->item = item.get();
            greedy->stop = stop;
            greedy->others = {first.get() == greedy ? second.get() : first.get(), &plain};
            item->AddEventListener(greedy, "open#creak");
        }
        item->AddEventListener(&plain, "open#creak");
        g_Calls.clear();
        item->PlayAnimation("open", nullptr);
        Step(0.25f, door);
        // A second call would mean that the item went on to a listener already removed, whose
        // object may be gone by then.
        ASSERT_EQ(g_Calls.size(), 1u) << "stop " << stop;
        EXPECT_EQ(g_Calls[0], "greedy creak");
        item->StopAnimation();
        // The item outlives these listeners, so the greedy pair is taken out before the loop body
        // ends. The plain one was removed by whichever of them heard the event.
        item->RemoveEventListener(first.get());
        item->RemoveEventListener(second.get());
    }
}

TEST_F(PatchItemTest, FollowupsStopsAndFailures)
{
    // "a" plays on the door and its followup on the lid, so the active patch tells which of the
    // two is running.
    Load(R"(<patchitem><animations>
      <animation name="a" patch="door" start="0" end="1" followup="b"/>
      <animation name="b" patch="lid" start="0" end="1"/>
      <animation name="sky" patch="sky"/>
    </animations></patchitem>)");
    cl_AnimatedPatch* lid = static_cast<cl_AnimatedPatch*>(scene.GetPatchByName("lid"));
    RecordingInitiator first("first"), second("second");
    item->PlayAnimation("a", &first);
    Step(0.25f, door);
    Step(0.25f, door);  // a ends on frame 1: b takes over, the initiator keeps waiting
    EXPECT_EQ(g_Calls, std::vector<std::string>{"first start"});
    EXPECT_EQ(item->GetActivePatch(), lid);
    Step(0.25f, lid);
    Step(0.25f, lid);
    // The whole chain gives one start and one result, and the result comes with the end of the
    // last animation.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first start", "first done 0"}));

    // A new animation supersedes the playing one; a stop reports 1 too.
    g_Calls.clear();
    item->PlayAnimation("a", &first);
    item->PlayAnimation("b", &second);
    item->StopAnimation();
    // The old initiator gets its result before the new one is started.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first start", "first done 1", "second start", "second done 1"}));

    // Unknown names and still patches fail at once, without a start.
    for (const char* name : {"missing", "sky"}) {
        g_Calls.clear();
        item->PlayAnimation(name, &first);
        // The failure comes without a start, so an initiator must be ready for OnDone as its first
        // call.
        EXPECT_EQ(g_Calls, std::vector<std::string>{"first done 2"}) << name;
        EXPECT_FALSE(item->IsPlaying());
    }

    // The stand-in initiator of the minigames.
    FakeNeighbours neighbours;
    // Declared after neighbours and before the players: on leaving the test the player goes first,
    // then the guard, then the fake it was given.
    cl_SeamGuard<ISceneNeighbours> guard(&neighbours);
    neighbours.patchItems["items_chest"] = item.get();
    {
        // Finds the item through the neighbours by its id. Nothing calls stop in this block; the
        // player's destructor does it.
        cl_PatchAnimationInitiator player;
        player.PlayPatchAnimation("items_chest", "b");
        EXPECT_TRUE(item->IsPlaying());
        EXPECT_FALSE(player.IsDone());
    }
    EXPECT_FALSE(item->IsPlaying());  // stopped when the initiator went
    cl_PatchAnimationInitiator player;
    player.PlayPatchAnimation("items_chest", "b");
    Step(0.25f, lid);
    Step(0.25f, lid);
    EXPECT_TRUE(player.IsDone());
}

// A scene reload deletes the patches under a playing animation: it ends with its patch, whether
// somebody waits for it (and hears an interruption) or nobody does (the item commands).
TEST_F(PatchItemTest, AnAnimationEndsWithItsPatch)
{
    const std::string xml = R"(<patchitem><animations>
      <animation name="open" patch="door" start="0" end="7"/><animation name="lift" patch="lid" start="0" end="7"/>
    </animations></patchitem>)";
    Load(xml);
    std::unique_ptr<cl_PatchItem> waited(cl_PatchItemLoader::Load(world.scene, element.get()));
    RecordingInitiator initiator("waiting");
    item->PlayAnimation("open", nullptr);
    waited->PlayAnimation("lift", &initiator);
    ASSERT_TRUE(item->IsPlaying());
    ASSERT_TRUE(waited->IsPlaying());
    // From here on door and the lid are gone. PlayAnimation at the end of the test finds no patch
    // by its name and does not begin.
    scene.ClearBackdrops();
    scene.ClearPatches();
    for (cl_PatchItem* played : {item.get(), waited.get()}) {
        EXPECT_EQ(played->GetActivePatch(), nullptr);
        EXPECT_FALSE(played->IsPlaying());
    }
    // The initiator hears it at the next step, not in the middle of the scene's unloading.
    EXPECT_EQ(g_Calls, std::vector<std::string>{"waiting start"});
    // The result is handed out by Update although the item no longer plays, so an item has to be
    // updated further until its initiator has heard.
    waited->Update(0.25f);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"waiting start", "waiting done 1"}));
    // Nothing left to touch: stopping, and playing again on the new scene's missing patch.
    item->StopAnimation();
    item->PlayAnimation("open", nullptr);
    EXPECT_FALSE(item->IsPlaying());
}

// Holds one listener per event name: adding a second for the same event replaces the first, and
// removal goes by the name alone, whatever listener is passed.
class RecordingPuppet : public IPuppetEventSource {
public:
    void AddEventListener(IPuppetAnimationEventListener* listener, const std::string& event) override
    {
        listeners[event] = listener;
    }
    void RemoveEventListener(IPuppetAnimationEventListener*, const std::string& event) override { listeners.erase(event); }
    std::map<std::string, IPuppetAnimationEventListener*> listeners;
};

TEST_F(PatchItemTest, EventTriggersRunTheirScripts)
{
    // The trigger joins two lists: patchevent says which event of which animation to listen for,
    // script says what an event name runs. An event needs an entry in both, so the script without
    // an event name stays silent here.
    Load(R"(<patchitem><animations>
      <animation name="open" patch="door" start="0" end="3"><event time="0">creak</event><event time="0.3">bang</event></animation>
    </animations><trigger>
      <script event="creak">trace = trace .. 'a'</script>
      <script event="creak">trace = trace .. 'c'</script>
      <script event="bang">trace = trace .. 'b'</script>
      <script>trace = trace .. 'x'</script>
      <patchevent>open#creak</patchevent>
      <patchevent>shut#bang</patchevent>
    </trigger></patchitem>)");
    lua.ExecuteString("trace = ''");
    // The scripts append a letter to this Lua global, so its text shows which of them ran, how
    // often and in what order.
    auto trace = [&] {
        cl_Argument value;
        lua.GetGlobal("trace", value);
        return value.GetString();
    };
    // Superseded before its first step, so it fires nothing; the single "c" comes from the second
    // play.
    item->PlayAnimation("open", nullptr);
    RecordingInitiator run("run");
    item->PlayAnimation("open", &run);
    for (int i = 0; i < 4; ++i)
        Step(0.25f, door);
    // The later script of an event wins; "bang" is registered for an animation the item lacks.
    EXPECT_EQ(trace(), "c");
    cl_PatchEventTrigger* trigger = item->GetEventTrigger();
    // Now "bang" has both a registration and a script. The next run appends c at time 0 and b at
    // 0.3 s.
    trigger->AddPatchAnimationListener("open#bang");
    item->PlayAnimation("open", &run);
    for (int i = 0; i < 4; ++i)
        Step(0.25f, door);
    EXPECT_EQ(trace(), "ccb");
    // One event loses its registration, the other its script; either loss is enough to silence it.
    trigger->RemovePatchAnimationListener("open#creak");
    trigger->RemoveScript("bang");
    item->PlayAnimation("open", &run);
    for (int i = 0; i < 4; ++i)
        Step(0.25f, door);
    EXPECT_EQ(trace(), "ccb");

    // Puppet triggers: a puppet event and its script run once per firing.
    RecordingPuppet puppet;
    cl_PuppetEventTrigger puppetTrigger(&puppet);
    auto xml = Parse(R"(<trigger><puppetevent>step</puppetevent><script event="step">trace = trace .. 's'</script></trigger>)");
    puppetTrigger.FromXml(xml.get());
    ASSERT_EQ(puppet.listeners.count("step"), 1u);
    puppet.listeners["step"]->NotifyPuppetAnimationEvent("step");
    puppet.listeners["step"]->NotifyPuppetAnimationEvent("step");
    // No script belongs to "jump", so the text grows by the two steps alone.
    puppetTrigger.NotifyPuppetAnimationEvent("jump");
    EXPECT_EQ(trace(), "ccbss");
    puppetTrigger.RemovePuppetAnimationListener("step");
    EXPECT_EQ(puppet.listeners.count("step"), 0u);
    cl_PuppetEventTrigger alone(static_cast<IPuppetEventSource*>(nullptr));
    alone.FromXml(xml.get());  // no puppet: nothing to register with

    // The same through an engine puppet.
    cl_Puppet body(world.scene);
    {
        cl_PuppetEventTrigger bodyTrigger(&body);
        bodyTrigger.FromXml(xml.get());
        body.NotifyEventListeners("step");
        EXPECT_EQ(trace(), "ccbsss");
        // The trigger ends with this block while the puppet lives on, so it must be taken off
        // first.
        bodyTrigger.RemovePuppetAnimationListener("step");
    }
    body.NotifyEventListeners("step");
    EXPECT_EQ(trace(), "ccbsss");
}

}  // namespace

namespace {

// Calls the timing reader directly with 8 frames of 0.25 s, so no scene is needed. A bad start
// falls back to the first frame, a bad end to the last, a bad duration to the natural length.
TEST(PatchAnimationTiming, BadNumbersGiveFiniteTimings)
{
    cl_CapturingLogger log;
    // From 5 to 2 is 4 frames or 1 s, so a duration of 2 s halves the speed. The widest row has
    // 4294967296 frames, a count that overflows int. 1e-45 is above zero, yet 2 s divided by it
    // overflows a float.
    const struct {
        const char* attributes;
        int start, end;
        float speed, duration;
    } cases[] = {
        {R"(start="2" end="5")", 2, 5, 1.0f, 1.0f},
        {R"(start="5" end="2" duration="2")", 5, 2, -0.5f, 2.0f},
        {R"(start="max")", 7, 7, 1.0f, 0.25f},
        {R"(start="x" end="y")", 0, 7, 1.0f, 2.0f},
        {R"(duration="-1")", 0, 7, 1.0f, 2.0f},
        {R"(duration="0")", 0, 7, 1.0f, 2.0f},
        {R"(duration="1e-45")", 0, 7, 1.0f, 2.0f},
        {R"(start="-2147483648" end="2147483647")", INT32_MIN, INT32_MAX, 1.0f, 4294967296.0f * 0.25f},
        {R"(start="99999999999" end="3")", 0, 3, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        auto element = Parse(std::string("<animation name=\"a\" patch=\"p\" ") + c.attributes + "/>");
        st_PatchAnimationProperties animation;
        ReadPatchAnimationTiming(element.get(), 8, 0.25f, animation);
        EXPECT_EQ(animation.start, c.start) << c.attributes;
        EXPECT_EQ(animation.end, c.end) << c.attributes;
        EXPECT_FLOAT_EQ(animation.speed, c.speed) << c.attributes;
        EXPECT_FLOAT_EQ(animation.duration, c.duration) << c.attributes;
    }
    // One warning for each of the durations -1, 0 and 1e-45.
    EXPECT_EQ(log.Count("is unusable; it runs at its own speed.", LOGTYPE_WARNING), 3);
    // A leading minus makes a negative number and not a range, so -2 stays; x and 2-x cannot be
    // read and are dropped.
    EXPECT_EQ(ParseFrameSequence("0-3,,7,5-4,-2,x,2-x"), (std::vector<int>{0, 1, 2, 3, 7, -2}));
    // The length is capped, so one huge range in the data cannot eat up the memory.
    EXPECT_EQ(ParseFrameSequence("0-2147483647").size(), 100000u);
}

}  // namespace

namespace {

TEST_F(PatchItemTest, VisualStatesSwitchPatchesAndLights)
{
    Ogre::Light* light = world.scene->createLight("lamp_light");
    // Moved away from 0, so that the position found later proves a restart.
    door->SetTimePosition(1.0f);
    // The unknown patch stands before the lights, so the lamp going dark also shows that a missing
    // name does not end the list. The door names no mode and loops; the lid's frame 3 means 3 x
    // 0.25 = 0.75 s.
    Load(R"(<patchitem><visualstates>
      <visualstate name="open">
        <patch name="door" visible="true" animated="true"/>
        <patch name="lid" visible="true" frame="3" mode="bounce" delay="0.5"/>
        <patch name="sky" visible="false"/>
        <patch name="ghost" visible="true"/>
        <light name="lamp_light" enabled="false"/>
        <light name="no_light" enabled="true"/>
      </visualstate>
    </visualstates></patchitem>)");
    cl_AnimatedPatch* lid = static_cast<cl_AnimatedPatch*>(scene.GetPatchByName("lid"));
    item->SetVisualState("open");
    EXPECT_EQ(item->GetVisualState(), "open");
    // Shown, animated and restarted at 0 without a time.
    EXPECT_TRUE(door->IsVisible());
    EXPECT_TRUE(door->GetEnabled());
    EXPECT_EQ(door->GetLoop(), cl_AnimatedPatch::LOOP_LOOP);
    EXPECT_FLOAT_EQ(door->GetTimePosition(), 0.0f);
    // A frame gives its time; not animated.
    EXPECT_FLOAT_EQ(lid->GetTimePosition(), 0.75f);
    EXPECT_EQ(lid->GetLoop(), cl_AnimatedPatch::LOOP_BOUNCE);
    EXPECT_FALSE(lid->GetEnabled());
    EXPECT_FALSE(scene.GetPatchByName("sky")->IsVisible());
    EXPECT_EQ(log.Count("Patch with the id 'ghost' could not be found!"), 1);
    EXPECT_FALSE(light->isVisible());
    EXPECT_EQ(log.Count("Light 'no_light' could not be found."), 1);
}

}  // namespace
