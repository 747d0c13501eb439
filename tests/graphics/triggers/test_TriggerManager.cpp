// The trigger manager and the parts every trigger shares: loading a "triggers" element,
// removing it again, the edge rule of the triggered flag, the "triggermanager" command, value
// source triggers, visual states switching triggers, and triggers removed by trigger scripts
// while the manager updates.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/GameTime.h"
#include "common/ValueSource.h"
#include "common/ValueSourceManager.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/cl_AnimationEventTrigger.h"
#include "graphics/triggers/cl_ProximityTrigger.h"
#include "graphics/triggers/cl_ScenePatchEventTrigger.h"
#include "graphics/triggers/cl_ValueSrcTrigger.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"
#include "TriggersTestSupport.h"

namespace {

::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(new cl_TriggersOgreEnvironment);

// Loads eight child elements in one go: four good triggers, one without a type, one without a
// name, one of an unknown type, and one element that is not a trigger. A bad entry must cost only
// itself, so the good ones before it and the load result stay as they are.
TEST_F(TriggerTest, EachTypeMakesItsClassAndBadDefinitionsLeaveTheOthersLoaded)
{
    ASSERT_TRUE(LoadTriggers(manager, "<trigger type=\"proximity\" name=\"p\"/>"
                                      "<trigger type=\"valuesrc\" name=\"v\"/>"
                                      "<trigger type=\"patchevent\" name=\"e\"/>"
                                      "<trigger type=\"animationevent\" name=\"a\"/>"
                                      "<trigger name=\"noType\"/><trigger type=\"valuesrc\"/>"
                                      "<trigger type=\"bogus\" name=\"b\"/>"
                                      "<other type=\"valuesrc\" name=\"o\"/>"));
    // A dynamic_cast of a null pointer yields null, so each of these lines covers both a trigger
    // that was not loaded and one made as the wrong class.
    EXPECT_NE(nullptr, dynamic_cast<cl_ProximityTrigger*>(manager.GetTrigger("p")));
    EXPECT_NE(nullptr, dynamic_cast<cl_ValueSrcTrigger*>(manager.GetTrigger("v")));
    EXPECT_NE(nullptr, dynamic_cast<cl_ScenePatchEventTrigger*>(manager.GetTrigger("e")));
    EXPECT_NE(nullptr, dynamic_cast<cl_AnimationEventTrigger*>(manager.GetTrigger("a")));
    EXPECT_EQ(4u, manager.GetCount());
    EXPECT_EQ("p", manager.GetTrigger("p")->GetName());
    EXPECT_EQ(nullptr, manager.GetTrigger("b"));
    // One for the trigger without a type and one for the trigger without a name.
    EXPECT_EQ(2, log.Count("Incomplete trigger definition in xml."));
    EXPECT_EQ(1, log.Count("Unknown trigger type 'bogus'... creating a matching Trigger failed!"));
    // The unknown type is reported twice: creating it fails, and the null result is then refused
    // when it is added.
    EXPECT_EQ(1, log.Count("Can't add a NULL ptr, stupid!"));
    // 2 incomplete + 1 unknown type + 1 null = 4, so the "other" element is skipped without an
    // error.
    EXPECT_EQ(4, log.Errors()) << log.All();
}

// A null element and a wrong root element both make the load return false and leave the manager
// empty, but only the wrong root is worth an error.
TEST_F(TriggerTest, ElementsOtherThanTriggersAreRefused)
{
    struct Case {
        const char* xml;  // null: no element
        const char* error;
    };
    const Case cases[] = {
        {nullptr, nullptr},
        {"<trigger type=\"valuesrc\" name=\"v\"/>", "Couldn't load triggers from xml - triggers node expected."},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        // The unique_ptr stays empty for the null case, so get() hands the manager a real null
        // pointer.
        std::unique_ptr<TiXmlElement> element = c.xml ? ParseElement(c.xml) : nullptr;
        EXPECT_FALSE(manager.LoadFromXml(element.get()));
        EXPECT_EQ(0u, manager.GetCount());
        EXPECT_EQ(c.error ? 1 : 0, log.Errors()) << log.All();
        if (c.error) {
            EXPECT_EQ(1, log.Count(c.error));
        }
    }
}

// Names are global: a second trigger of a taken name is refused and dropped, the first stays.
TEST_F(TriggerTest, ATakenNameKeepsTheFirstTrigger)
{
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "t", "<valuesrc>first</valuesrc>")));
    // The load as a whole still succeeds although its only trigger is refused; the refusal shows
    // in the log alone.
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("proximity", "t")));
    EXPECT_EQ(1, log.Count("Trigger with the name 't' does allready exist!"));
    // Stops the test here if the proximity trigger had replaced the first one, because the
    // static_cast below does not check the type.
    ASSERT_NE(nullptr, dynamic_cast<cl_ValueSrcTrigger*>(manager.GetTrigger("t")));
    EXPECT_EQ("first", static_cast<cl_ValueSrcTrigger*>(manager.GetTrigger("t"))->GetValueSourceName());
    // A null trigger is refused before it takes the name, so the count below stays at 1.
    manager.AddTrigger("null", nullptr);
    EXPECT_EQ(1, log.Count("Can't add a NULL ptr, stupid!"));
    EXPECT_EQ(1u, manager.GetCount());
}

// Removal goes by name alone and is quiet about entries that match nothing. Only a root element of
// the wrong kind is reported.
TEST_F(TriggerTest, RemovingByXmlDeletesTheNamedTriggers)
{
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "a") + TriggerXml("valuesrc", "b") +
                                          TriggerXml("valuesrc", "c")));
    // Four entries: "a" matches, "ghost" is unknown, the third has no name and must not take "b"
    // along by its type, and "c" is removed although the type given is not its own.
    std::unique_ptr<TiXmlElement> remove =
        ParseElement("<triggers><trigger name=\"a\"/><trigger name=\"ghost\"/><trigger type=\"valuesrc\"/>"
                     "<trigger name=\"c\" type=\"proximity\"/></triggers>");
    EXPECT_TRUE(manager.RemoveByXml(remove.get()));
    EXPECT_EQ(nullptr, manager.GetTrigger("a"));
    EXPECT_NE(nullptr, manager.GetTrigger("b"));
    EXPECT_EQ(nullptr, manager.GetTrigger("c"));
    EXPECT_EQ(0, log.Errors()) << log.All();

    // As with loading, null gives false without an error, so the count of 1 below belongs to the
    // wrong root element.
    EXPECT_FALSE(manager.RemoveByXml(nullptr));
    std::unique_ptr<TiXmlElement> wrong = ParseElement("<trigger name=\"b\"/>");
    EXPECT_FALSE(manager.RemoveByXml(wrong.get()));
    EXPECT_EQ(1, log.Count("Couldn't remove triggers from xml - triggers node expected."));
    EXPECT_NE(nullptr, manager.GetTrigger("b"));

    // "a" and "c" are gone by now, so deleting "b" by pointer must leave the manager empty. The
    // pointer must not be used after this call.
    cl_Trigger* b = manager.GetTrigger("b");
    manager.Delete(b);
    EXPECT_EQ(0u, manager.GetCount());
    EXPECT_EQ("", TakeTrace()) << "removing runs no script";
}

// Reads well-formed and unreadable children of each type side by side. Text that is not a number
// becomes 0 without an error, and the rest of the same element is still read.
TEST_F(TriggerTest, EveryTypeReadsItsChildren)
{
    ASSERT_TRUE(LoadTriggers(
        manager,
        "<trigger type=\"proximity\" name=\"p\"><range activate=\"2.5\" deactivate=\"4\"/>"
        "<position x=\"1\" y=\"-2\" z=\"3.5\">door_node</position></trigger>"
        "<trigger type=\"proximity\" name=\"unreadable\"><range activate=\"near\" deactivate=\"1\"/>"
        "<position x=\"one\" y=\"2\"><inner/>text after an element</position></trigger>"
        "<trigger type=\"valuesrc\" name=\"v\"><valuesrc>lever</valuesrc><activerange min=\"-1\" max=\"0.5\"/></trigger>"
        "<trigger type=\"valuesrc\" name=\"empty\"><valuesrc/><activerange min=\"x\"/></trigger>"
        "<trigger type=\"patchevent\" name=\"e\"><patch>door</patch><time>0.5</time><time/><time>late</time>"
        "<time>2</time></trigger>"
        "<trigger type=\"animationevent\" name=\"a\"><sceneobject>hero</sceneobject><patchitem>candle</patchitem>"
        "<event>step</event><event/><event>walk#land</event></trigger>"));

    auto* p = static_cast<cl_ProximityTrigger*>(manager.GetTrigger("p"));
    // The numbers in the xml (2.5, 4, 3.5, 0.5) have exact float values, so comparing with == is
    // sound here.
    EXPECT_EQ(2.5f, p->GetActivateRange());
    EXPECT_EQ(4.0f, p->GetDeactivateRange());
    EXPECT_EQ(Ogre::Vector3(1, -2, 3.5f), p->GetPosition());
    EXPECT_EQ("door_node", p->GetPositionNodeName());
    auto* unreadable = static_cast<cl_ProximityTrigger*>(manager.GetTrigger("unreadable"));
    EXPECT_EQ(0.0f, unreadable->GetActivateRange());
    EXPECT_EQ(1.0f, unreadable->GetDeactivateRange());
    // x="one" is unreadable and z is missing, so both are 0, while y keeps its 2.
    EXPECT_EQ(Ogre::Vector3(0, 2, 0), unreadable->GetPosition());
    EXPECT_EQ("", unreadable->GetPositionNodeName()) << "the node name is the text only when it comes first";

    auto* v = static_cast<cl_ValueSrcTrigger*>(manager.GetTrigger("v"));
    EXPECT_EQ("lever", v->GetValueSourceName());
    EXPECT_EQ(-1.0f, v->GetMinimum());
    EXPECT_EQ(0.5f, v->GetMaximum());
    auto* empty = static_cast<cl_ValueSrcTrigger*>(manager.GetTrigger("empty"));
    EXPECT_EQ("", empty->GetValueSourceName());
    EXPECT_EQ(0.0f, empty->GetMinimum());

    auto* e = static_cast<cl_ScenePatchEventTrigger*>(manager.GetTrigger("e"));
    EXPECT_EQ("door", e->GetPatchName());
    // An empty time and the text "late" each add an entry of 0 instead of being skipped: four
    // elements give four times, in document order.
    EXPECT_EQ((std::vector<float>{0.5f, 0.0f, 0.0f, 2.0f}), e->GetEventTimes());

    auto* a = static_cast<cl_AnimationEventTrigger*>(manager.GetTrigger("a"));
    EXPECT_EQ("hero", a->GetSceneObjectName());
    EXPECT_EQ("candle", a->GetPatchItemName());
    // An empty event is kept as an empty string, and the '#' in "walk#land" is not split at
    // loading.
    EXPECT_EQ((std::vector<std::string>{"step", "", "walk#land"}), a->GetEvents());
    EXPECT_EQ(0, log.Errors()) << log.All();
}

// A later script of the same event replaces the earlier one, even when the later one is empty.
// Scripts without an event, or with an unknown one, touch neither slot.
TEST_F(TriggerTest, ScriptsAreReadLaterOneWinning)
{
    ASSERT_TRUE(LoadTriggers(manager, "<trigger type=\"valuesrc\" name=\"s\">"
                                      "<script event=\"activate\">first</script>"
                                      "<script event=\"deactivate\">off</script>"
                                      "<script>no event</script><script event=\"other\">other</script>"
                                      "<script event=\"activate\">second</script>"
                                      "<script event=\"deactivate\"/></trigger>"));
    auto* s = static_cast<cl_ScriptTrigger*>(manager.GetTrigger("s"));
    EXPECT_EQ("second", s->GetOnActivateScript());
    // The empty deactivate element at the end has wiped out "off".
    EXPECT_EQ("", s->GetOnDeactivateScript());
}

// Scripts run on edges only; disabled, the flag freezes; Activate and Deactivate look past the
// enabled flag.
TEST_F(TriggerTest, ScriptsRunOnEdgesOnly)
{
    struct Case {
        const char* steps;  // '+' SetTriggered(true), '-' false, 'e' enable, 'd' disable,
                            // 'A' Activate, 'D' Deactivate, 't' Toggle
        const char* trace;
        // The flag after the last step. It tells a frozen flag from a cleared one where the trace
        // is the same: "+d-e" ends triggered because the '-' came while the trigger was disabled.
        bool triggered;
    };
    // In "+d-e-" the first '-' is lost, and enabling does not make up for it; only the second '-'
    // is an edge, which gives "+s -s ". In "dAA" the first Activate works in spite of the disabled
    // flag and the second is no edge. "dt" shows that Toggle, unlike Activate, does respect the
    // disabled flag.
    const Case cases[] = {
        {"++--+", "+s -s +s ", true},
        {"+d-e", "+s ", true},
        {"d+e+", "+s ", true},
        {"+d-e-", "+s -s ", false},
        {"dAA", "+s ", true},
        {"dADD", "+s -s ", false},
        {"ttt", "+s -s +s ", true},
        {"dt", "", false},
    };
    for (const Case& c : cases) {
        // A new trigger for each case, used without the manager, starts enabled and untriggered,
        // so no case depends on the one before it.
        cl_ScriptTrigger s;
        s.SetOnActivateScript("trace = trace .. '+s '");
        s.SetOnDeactivateScript("trace = trace .. '-s '");
        for (const char* step = c.steps; *step; ++step)
            switch (*step) {
            case '+': s.SetTriggered(true); break;
            case '-': s.SetTriggered(false); break;
            case 'e': s.SetEnabled(true); break;
            case 'd': s.SetEnabled(false); break;
            case 'A': s.Activate(); break;
            case 'D': s.Deactivate(); break;
            case 't': s.Toggle(); break;
            }
        EXPECT_EQ(c.trace, TakeTrace()) << c.steps;
        EXPECT_EQ(c.triggered, s.IsTriggered()) << c.steps;
    }
}

// triggered="true" runs the activate script while loading, also when the trigger is then
// disabled; "enabled" other than "false" leaves it enabled.
TEST_F(TriggerTest, TriggeredTriggersActivateWhileLoading)
{
    // The attribute values are compared with exact words: "yes" does not trigger and "no" does not
    // disable.
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "on", "", "triggered=\"true\"") +
                                          TriggerXml("valuesrc", "off", "", "triggered=\"true\" enabled=\"false\"") +
                                          TriggerXml("valuesrc", "odd", "", "triggered=\"yes\" enabled=\"no\"")));
    // In name order "off" would come before "on", so this trace can only come from running the
    // scripts as the elements are read.
    EXPECT_EQ("+on +off ", TakeTrace()) << "document order";
    EXPECT_TRUE(manager.GetTrigger("on")->IsTriggered());
    EXPECT_TRUE(manager.GetTrigger("on")->IsEnabled());
    EXPECT_TRUE(manager.GetTrigger("off")->IsTriggered());
    EXPECT_FALSE(manager.GetTrigger("off")->IsEnabled());
    EXPECT_FALSE(manager.GetTrigger("odd")->IsTriggered());
    EXPECT_TRUE(manager.GetTrigger("odd")->IsEnabled());
}

// Sends the command through Lua with good, missing, wrong and extra arguments. Neither bad
// arguments nor an unknown command may raise a Lua error or a logged error, and the triggered flag
// must not move.
TEST_F(TriggerTest, SetEnabledCommandSwitchesTheFlagOnly)
{
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "t", "", "triggered=\"true\"")));
    cl_Trigger* t = manager.GetTrigger("t");
    // Throws away the "+t " that loading a triggered trigger has written, so that the check after
    // the loop sees only what the commands did.
    TakeTrace();
    struct Case {
        const char* call;
        bool enabled;
        int warnings;
    };
    // The rows share one trigger and build on each other, so their order matters. A number as the
    // name gives a warning and switches nothing. The string 'no' in place of a bool gives a
    // warning and counts as false, which is why the next row can show that an extra argument does
    // not stop the switch back to true.
    const Case cases[] = {
        {"sendcmd('triggermanager', 'SetEnabled', 't', false)", false, 0},
        {"sendcmd('triggermanager', 'SetEnabled', 't', true)", true, 0},
        {"sendcmd('triggermanager', 'SetEnabled', 't')", true, 0},
        {"sendcmd('triggermanager', 'SetEnabled', 'nobody', false)", true, 0},
        {"sendcmd('triggermanager', 'SetEnabled', 42, false)", true, 1},
        {"sendcmd('triggermanager', 'SetEnabled', 't', 'no')", false, 1},
        {"sendcmd('triggermanager', 'SetEnabled', 't', true, 'extra')", true, 0},
        {"sendcmd('triggermanager', 'Remove', 't')", true, 0},
    };
    for (const Case& c : cases) {
        // The log is emptied for each call, so the warnings counted are those of this call alone.
        log.lines.clear();
        EXPECT_TRUE(lua.ExecuteString(c.call)) << c.call;
        EXPECT_EQ(c.enabled, t->IsEnabled()) << c.call;
        EXPECT_EQ(c.warnings, log.CountType(LOGTYPE_WARNING)) << c.call << "\n" << log.All();
        EXPECT_EQ(0, log.Errors()) << c.call << "\n" << log.All();
    }
    // Switching the enabled flag back and forth has left the trigger triggered and run no script.
    EXPECT_TRUE(t->IsTriggered());
    EXPECT_EQ("", TakeTrace());

    cl_Command command("SetEnabled");
    // The arguments are appended in call order: the name has to come first and the flag second.
    command.GetInArg(-1)->SetString("t");
    command.GetInArg(-1)->SetBool(false);
    // The flag below does change, so a caller cannot read success or failure from this result.
    EXPECT_FALSE(manager.ExecuteCmd(&command)) << "the result is false, handled or not";
    EXPECT_FALSE(t->IsEnabled());
}

// The value is looked up by name every update; a missing source untriggers.
TEST_F(TriggerTest, ValueSourceTriggersFireInsideTheirRange)
{
    // Nothing hands this manager to the triggers; they find it on their own, and it has to exist
    // while the trigger manager updates.
    cl_ValueSourceManager sources;
    struct Case {
        const char* range;
        std::vector<float> values;  // NaN: the source is deleted before that update
        const char* trace;
    };
    // NaN cannot clash with a real test value, and it is the one float that differs from itself,
    // which the loop uses to recognise it.
    const float gone = std::numeric_limits<float>::quiet_NaN();
    // Both ends of the range belong to it. With -1 to 2, the value -1 activates, 0 and 2 change
    // nothing, 2.01 deactivates and 2 activates again, which gives "+v -v +v ". The row with the
    // reversed range has to stay last, because the error checks after the loop look for its
    // message.
    const Case cases[] = {
        {"min=\"1\" max=\"1\"", {0, 1, 1, 1.5f, 1, 0.999f}, "+v -v +v -v "},
        {"min=\"-1\" max=\"2\"", {-2, -1, 0, 2, 2.01f, 2}, "+v -v +v "},
        {"min=\"0\" max=\"5\"", {3, gone, 3}, "+v -v +v "},
        {"min=\"2\" max=\"1\"", {1, 1.5f, 2, 0}, ""},
    };
    for (const Case& c : cases) {
        // Clearing here leaves only the messages of the last case in the log when the loop ends.
        log.lines.clear();
        ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "v", std::string("<valuesrc>lever</valuesrc><activerange ") +
                                                                          c.range + "/>")));
        for (float value : c.values) {
            if (value != value) {
                // The trigger has seen this source in the update before, so holding on to its
                // pointer would leave it dangling; looking it up by name finds nothing and counts
                // as out of range.
                sources.Delete("lever");
            } else {
                // Creates the source for the first value of a case and again after a deletion. The
                // manager takes ownership, so the source is fetched back by name to set it.
                if (!sources.GetFloatSource("lever"))
                    sources.AddFloatSource("lever", std::make_unique<cl_SettableFloat>());
                static_cast<cl_SettableFloat*>(sources.GetFloatSource("lever"))->SetValue(value);
            }
            manager.Update(0.1f);
        }
        EXPECT_EQ(c.trace, TakeTrace()) << c.range;
        // Both managers are emptied so that the next case starts with a new, untriggered "v" and
        // no "lever".
        manager.DeleteAll();
        sources.DeleteAll();
    }
    // Only the reversed range is an error, at load.
    EXPECT_EQ(1, log.Count("Value source trigger 'v': minimum 2 is above maximum 1; it will never fire."))
        << log.All();
    EXPECT_EQ(1, log.Errors());

    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "ghost", "<valuesrc>nowhere</valuesrc>")));
    // Here the source has been missing from the start, so there is no edge, whereas losing a
    // source while triggered does run the deactivate script.
    manager.Update(0.1f);
    EXPECT_EQ("", TakeTrace()) << "a missing source keeps it untriggered";
}

// Scripts may remove triggers while the manager updates them: the one being updated, later
// ones, earlier ones, all. Removed triggers run nothing more; the others go on in name order.
TEST_F(TriggerTest, ScriptsMayRemoveTriggersDuringTheUpdate)
{
    cl_ValueSourceManager sources;
    sources.AddFloatSource("lever", std::make_unique<cl_StaticFloat>(1.0f));
    struct Case {
        const char* removal;  // the activate script of "b" runs this
        const char* first;    // trace of the update that activates
        const char* second;   // trace of an update that deactivates what is left
    };
    // "b" writes its "+b " before it removes anything, so it shows in each first trace, even when
    // it removes itself. Removing "c" or "d" comes before their turn and keeps them out of both
    // traces. Removing "a" comes after its turn, so "+a " stands but its "-a " is missing from the
    // second update.
    const Case cases[] = {
        {"", "+a +b +c +d ", "-a -b -c -d "},
        {"sendcmd('triggertest', 'Remove', 'b')", "+a +b +c +d ", "-a -c -d "},
        {"sendcmd('triggertest', 'Remove', 'c')", "+a +b +d ", "-a -b -d "},
        {"sendcmd('triggertest', 'Remove', 'a')", "+a +b +c +d ", "-b -c -d "},
        {"sendcmd('triggertest', 'Remove', 'c') sendcmd('triggertest', 'Remove', 'd')", "+a +b ", "-a -b "},
        {"sendcmd('triggertest', 'RemoveAll')", "+a +b ", ""},
    };
    for (const Case& c : cases) {
        std::string triggers;
        // Loaded out of order on purpose: the expected traces run a, b, c, d, so they hold only if
        // the update goes by name.
        for (const std::string name : {"d", "c", "a", "b"}) {
            // Only "b" gets the removal. The space in front separates it from the Lua statement
            // that writes the trace.
            const std::string script = name == "b" ? std::string(" ") + c.removal : "";
            triggers += "<trigger type=\"valuesrc\" name=\"" + name + "\"><valuesrc>lever</valuesrc>"
                        "<activerange min=\"1\" max=\"1\"/><script event=\"activate\">trace = trace .. '+" + name +
                        " '" + script + "</script><script event=\"deactivate\">trace = trace .. '-" + name +
                        " '</script></trigger>";
        }
        ASSERT_TRUE(LoadTriggers(manager, triggers));
        // The previous case has left the lever at 0, outside the range of 1 to 1, and nothing
        // would activate without this.
        static_cast<cl_StaticFloat*>(sources.GetFloatSource("lever"))->SetValue(1.0f);
        manager.Update(0.1f);
        EXPECT_EQ(c.first, TakeTrace()) << c.removal;
        // Leaving the range makes each trigger that is still there run its deactivate script, so
        // the second trace lists the survivors.
        static_cast<cl_StaticFloat*>(sources.GetFloatSource("lever"))->SetValue(0.0f);
        manager.Update(0.1f);
        EXPECT_EQ(c.second, TakeTrace()) << c.removal;
        manager.DeleteAll();
    }
    EXPECT_EQ(0, log.Errors()) << log.All();
}

// A trigger loaded by a script during the update waits for the next update.
TEST_F(TriggerTest, TriggersAddedDuringTheUpdateWaitForTheNext)
{
    cl_ValueSourceManager sources;
    sources.AddFloatSource("lever", std::make_unique<cl_StaticFloat>(1.0f));
    const std::string range = "<valuesrc>lever</valuesrc><activerange min=\"1\" max=\"1\"/>";
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "a", range) + TriggerXml("valuesrc", "c", range)));
    cl_Trigger* a = manager.GetTrigger("a");
    // "a" must not fire in the first update, which is there to get "c" triggered and out of the
    // way. "c" then stays in range and adds nothing to the later traces.
    a->SetEnabled(false);
    manager.Update(0.1f);
    EXPECT_EQ("+c ", TakeTrace());
    // "b" sorts between the two; it is loaded from the script of "a".
    std::unique_ptr<TiXmlElement> b = ParseElement("<triggers>" + TriggerXml("valuesrc", "b", range) + "</triggers>");
    // Gives Lua a way to load the prepared element in the middle of an update. A local struct
    // cannot use the variables of the function around it, so the element comes in through the
    // constructor. It is only borrowed: "b" is declared first and therefore outlives the loader.
    struct Loader : ICommandReceiver {
        explicit Loader(TiXmlElement* e) : element(e) { RegisterCmdReceiverIfAny(this, "loader"); }
        // Takes the name back before the object is gone, so that no later command can reach a dead
        // receiver.
        ~Loader() { UnRegisterCmdReceiverIfAny("loader"); }
        bool ExecuteCmd(cl_Command*) override { return cl_TriggerManager::GetSingleton()->LoadFromXml(element); }
        TiXmlElement* element;
    } loader(b.get());
    // Writes the trace first and loads second; if "b" ran in the same update, the trace would read
    // "+a +b ".
    static_cast<cl_ScriptTrigger*>(a)->SetOnActivateScript("trace = trace .. '+a ' sendcmd('loader', 'Load')");
    a->SetEnabled(true);
    // "b" is in range from the moment it is loaded and sorts behind "a", yet this pass must not
    // visit it.
    manager.Update(0.1f);
    EXPECT_EQ("+a ", TakeTrace());
    manager.Update(0.1f);
    EXPECT_EQ("+b ", TakeTrace());
}

// Visual states switch triggers of the manager by name; a name it does not have is an error
// and stops the state's remaining trigger entries.
TEST_F(TriggerTest, VisualStatesSwitchTheManagersTriggers)
{
    cl_SceneManager scenes;
    ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "bell") + TriggerXml("valuesrc", "gong")));
    cl_VisualStateHolder holder;
    // The unknown "ghost" comes first in "broken" so that the entry for "gong" behind it shows
    // whether the state went on. "loud" leaves "gong" out to keep it disabled until then.
    std::unique_ptr<TiXmlElement> states = ParseElement(
        "<visualstates><visualstate name=\"quiet\"><trigger name=\"bell\" enabled=\"false\"/>"
        "<trigger name=\"gong\" enabled=\"false\"/></visualstate>"
        "<visualstate name=\"loud\"><trigger name=\"bell\" enabled=\"true\"/></visualstate>"
        "<visualstate name=\"broken\"><trigger name=\"ghost\" enabled=\"true\"/>"
        "<trigger name=\"gong\" enabled=\"true\"/></visualstate></visualstates>");
    holder.LoadVisualStatesFromXml(states.get());
    holder.SetVisualState("quiet");
    EXPECT_FALSE(manager.GetTrigger("bell")->IsEnabled());
    EXPECT_FALSE(manager.GetTrigger("gong")->IsEnabled());
    holder.SetVisualState("loud");
    EXPECT_TRUE(manager.GetTrigger("bell")->IsEnabled());
    // Loading a state that names an unknown trigger is no error; the name is looked up when the
    // state is set.
    EXPECT_EQ(0, log.Errors()) << log.All();
    holder.SetVisualState("broken");
    EXPECT_EQ(1, log.Count("The Trigger with the id 'ghost' could not be found!"));
    // "gong" is still disabled from "quiet", so the failed lookup of "ghost" did stop the state
    // before its second entry.
    EXPECT_FALSE(manager.GetTrigger("gong")->IsEnabled());
    EXPECT_EQ("", TakeTrace());
}

// Both readings are constant, so real time has no say and updates come only from calling
// TriggerUpdates with a chosen step.
class cl_HandClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
};

// The manager is a listener of the clock group "default" from construction to destruction; the
// triggers watch their conditions also while that group stands still.
TEST(TriggerManagerClock, TheDefaultGroupUpdatesTheTriggersAlsoWhenItStandsStill)
{
    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    cl_HandClock clock;
    cl_ValueSourceManager sources;
    sources.AddFloatSource("lever", std::make_unique<cl_StaticFloat>(0.0f));
    // This test does not use the fixture, so it creates the global itself; appending to an
    // undefined variable would be a Lua error.
    lua.ExecuteString("trace = ''");
    {
        // The clock is declared before this block because the manager joins it on construction.
        // The block ends the manager's life while the clock, the sources and Lua live on.
        cl_TriggerManager manager;
        ASSERT_TRUE(LoadTriggers(manager, TriggerXml("valuesrc", "v", "<valuesrc>lever</valuesrc>"
                                                                      "<activerange min=\"1\" max=\"1\"/>")));
        // With a flow of 0 no time passes for the group, so the "+v " below shows that the update
        // still reaches the triggers.
        clock.SetTimeFlow("default", 0.0f);
        static_cast<cl_StaticFloat*>(sources.GetFloatSource("lever"))->SetValue(1.0f);
        clock.TriggerUpdates(0.1f);
        EXPECT_EQ("+v ", TakeTrace());
        clock.SetTimeFlow("default", 1.0f);
        static_cast<cl_StaticFloat*>(sources.GetFloatSource("lever"))->SetValue(0.0f);
        clock.TriggerUpdates(0.1f);
        EXPECT_EQ("-v ", TakeTrace());
    }
    // This value would activate "v" again if the manager were still listening. The empty trace
    // shows that its destructor has left the group, which otherwise would call a dead object.
    static_cast<cl_StaticFloat*>(sources.GetFloatSource("lever"))->SetValue(1.0f);
    clock.TriggerUpdates(0.1f);
    EXPECT_EQ("", TakeTrace());
}

}  // namespace
