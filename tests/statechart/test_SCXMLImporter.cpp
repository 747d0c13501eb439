/*
 * Feeds small charts, from strings and from files, to the SCXML importer and checks the tree of
 * states, transitions and script actions that comes out. The cases pin down which elements become
 * states, how target ids are resolved once the states are known, and what is dropped, replaced or
 * logged when the input is odd. The last test builds a template by hand, without the importer, to
 * check how states and transitions are attached, named, collected and detached. Top-level states
 * are children of the root, yet their parent is null, and several tests rely on that.
 */
#include <gtest/gtest.h>
#include "StateChartTestUtil.h"
#include "statechart/Transition.h"

namespace {

std::string Data(const std::string& name)
{
    return std::string(RUVO_TEST_DATA_DIR) + "/statechart/" + name;
}

// Keeps the order of the states, so the checks built on it test order as well as content.
std::vector<std::string> Ids(const std::vector<BasicState*>& states)
{
    std::vector<std::string> ids;
    for (BasicState* state : states)
        ids.push_back(state->GetId());
    return ids;
}

// Gives null both for a missing action and for one that is not a script, so a null result alone
// does not tell the two apart.
cl_ScriptAction* Script(IAction* action)
{
    return dynamic_cast<cl_ScriptAction*>(action);
}

} // namespace

TEST(SCXMLImporter, ElementNamesGiveStateKinds)
{
    struct Case {
        const char* element;
        StateType type;
    };
    // Names and the type value are matched with their case: "Parallel" becomes a normal state and
    // type="Deep" a shallow history. Unknown elements with an id become normal states.
    const Case cases[] = {
        {R"(<state id="x"/>)", STATE_NORMAL},
        {R"(<parallel id="x"/>)", STATE_PARALLEL},
        {R"(<Parallel id="x"/>)", STATE_NORMAL},
        {R"(<final id="x"/>)", STATE_FINAL},
        {R"(<history id="x" type="deep"/>)", STATE_DEEP_HISTORY},
        {R"(<history id="x" type="Deep"/>)", STATE_SHALLOW_HISTORY},
        {R"(<history id="x" type="shallow"/>)", STATE_SHALLOW_HISTORY},
        {R"(<history id="x"/>)", STATE_SHALLOW_HISTORY},
        {R"(<initial id="x"/>)", STATE_INITIAL},
        {R"(<whatever id="x"/>)", STATE_NORMAL},
        {R"(<transition id="x" event="e" target="x"/>)", STATE_NORMAL},
        {R"(<onentry id="x"/>)", STATE_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Each element is placed twice, inside state "p" and after it, so the root has two
        // children, and both places are checked against the same expected type.
        auto chart = ParseChart(std::string("<scxml><state id=\"p\">") + c.element + "</state>" + c.element +
                                "</scxml>");
        ASSERT_TRUE(chart);
        BasicState* root = chart->GetRoot();
        ASSERT_EQ(root->GetChildren().size(), 2u);
        // Nested under a state and directly under the root alike.
        BasicState* nested = root->GetChildren()[0]->GetChildren().empty() ? nullptr
                                                                             : root->GetChildren()[0]->GetChildren()[0];
        // rfind with position 0 can only match at the start of the text, which makes it a prefix
        // test.
        if (std::string(c.element).rfind("<transition", 0) == 0 || std::string(c.element).rfind("<onentry", 0) == 0) {
            // Inside a state these are a transition or entry content, not states.
            EXPECT_EQ(nested, nullptr);
        } else {
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(nested->GetType(), c.type);
            EXPECT_EQ(nested->GetParent(), root->GetChildren()[0]);
        }
        BasicState* top = root->GetChildren()[1];
        EXPECT_EQ(top->GetId(), "x");
        EXPECT_EQ(top->GetType(), c.type);
        // The root lists this state as a child, but the state's own parent is null, so a walk up
        // the parents ends here and does not reach the root.
        EXPECT_EQ(top->GetParent(), nullptr);
        EXPECT_EQ(top->GetTemplate(), chart.get());
    }
}

TEST(SCXMLImporter, ElementsWithoutIdAreSkippedWithTheirContent)
{
    auto chart = ParseChart(R"(<scxml>
        <transition event="e" target="a"/>
        <state><state id="inner"/></state>
        <state id="a"><script>x = 1</script><script id="s">y = 2</script></state>
    </scxml>)");
    ASSERT_TRUE(chart);
    // The nameless transition and the nameless state are both dropped, and "inner" goes with its
    // parent although it has an id of its own.
    EXPECT_EQ(Ids(chart->GetRoot()->GetChildren()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(chart->GetStateByName("inner"), nullptr);
    // A stray "script" with an id is just another child state.
    BasicState* a = chart->GetStateByName("a");
    ASSERT_EQ(a->GetChildren().size(), 1u);
    EXPECT_EQ(a->GetChildren()[0]->GetId(), "s");
    // Only a script inside "onentry" becomes the entry action; one placed straight in the state
    // does not.
    EXPECT_EQ(a->GetEntryAction(), nullptr);
}

TEST(SCXMLImporter, TransitionsKeepDocumentOrderAndAttributes)
{
    auto chart = ParseChart(R"(<scxml>
        <state id="a">
            <transition event="go" cond="x &gt; 1" target="b"/>
            <transition event="other"/>
            <transition cond="ready" target=""><script>run()</script></transition>
        </state>
        <state id="b"/>
    </scxml>)");
    ASSERT_TRUE(chart);
    const auto& transitions = chart->GetStateByName("a")->GetTransitions();
    ASSERT_EQ(transitions.size(), 3u);
    EXPECT_EQ(transitions[0]->GetEvent(), "go");
    // The XML parser has already turned "&gt;" into ">", so the condition holds plain script text.
    EXPECT_EQ(transitions[0]->GetCondition(), "x > 1");
    EXPECT_EQ(transitions[0]->GetTargetStateIdString(), "b");
    EXPECT_EQ(transitions[0]->GetSource(), chart->GetStateByName("a"));
    EXPECT_EQ(transitions[1]->GetEvent(), "other");
    EXPECT_TRUE(transitions[1]->GetTargets().empty());
    EXPECT_EQ(transitions[2]->GetEvent(), "");
    // An empty target attribute acts like a missing one: the transition has no target states but
    // keeps its script.
    EXPECT_TRUE(transitions[2]->GetTargets().empty());
    ASSERT_TRUE(Script(transitions[2]->GetAction()));
    EXPECT_EQ(Script(transitions[2]->GetAction())->GetScript(), "run()");
}

TEST(SCXMLImporter, TargetsAreSplitAtSpacesAndUnknownIdsDropped)
{
    cl_CapturingLogger log;
    auto chart = ParseChart(R"(<scxml>
        <state id="src">
            <transition event="e1" target="c a b"/>
            <transition event="e2" target="  a   b  "/>
            <transition event="e3" target="a&#9;b"/>
            <transition event="e4" target="a ghost b"/>
            <transition event="e5" target="b a b  b a"/>
        </state>
        <state id="a"/><state id="b"/><state id="c"/>
    </scxml>)");
    ASSERT_TRUE(chart);
    const auto& transitions = chart->GetStateByName("src")->GetTransitions();
    EXPECT_EQ(Ids(transitions[0]->GetTargets()), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(Ids(transitions[1]->GetTargets()), (std::vector<std::string>{"a", "b"}));
    // Only the space separates ids; a tab is part of an (unknown) id.
    EXPECT_TRUE(transitions[2]->GetTargets().empty());
    EXPECT_EQ(Ids(transitions[3]->GetTargets()), (std::vector<std::string>{"a", "b"}));
    // A target named twice is entered once.
    EXPECT_EQ(Ids(transitions[4]->GetTargets()), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(log.Count("unknown target state 'ghost'"), 1);
    // The chart name given by ParseChart appears once for the tab-joined id in e3 and once for
    // "ghost" in e4.
    EXPECT_EQ(log.Count("'test'"), 2);
    // In "b a b  b a" the id "b" comes three times and "a" twice. The first of each is kept and
    // each repeat is warned about, which gives two warnings for "b" and one for "a".
    EXPECT_EQ(log.Count("names the target state 'b' twice in one transition", LOGTYPE_WARNING), 2);
    EXPECT_EQ(log.Count("names the target state 'a' twice in one transition", LOGTYPE_WARNING), 1);
}

TEST(SCXMLImporter, DuplicateIdsResolveToTheLaterStateWhileLookupFindsTheFirst)
{
    auto chart = ParseChart(R"(<scxml>
        <state id="src"><transition event="e" target="dup"/></state>
        <state id="dup"><state id="dup"/></state>
    </scxml>)");
    ASSERT_TRUE(chart);
    BasicState* outer = chart->GetRoot()->GetChildren()[1];
    BasicState* inner = outer->GetChildren()[0];
    EXPECT_EQ(inner->GetId(), "dup");
    // Targets and GetStateByName settle a duplicate id differently: the transition goes to the
    // inner state, which comes later in the document, while the lookup returns the outer one. Code
    // that swaps one way for the other changes where such charts go.
    EXPECT_EQ(chart->GetStateByName("src")->GetTransitions()[0]->GetTargets(), (std::vector<BasicState*>{inner}));
    EXPECT_EQ(chart->GetStateByName("dup"), outer);
    EXPECT_EQ(chart->GetStateByName(""), chart->GetRoot());
}

TEST(SCXMLImporter, InitialStateAttribute)
{
    {
        // The attribute's pseudo-state comes after everything read from the file.
        auto chart = ParseChart(R"(<scxml initialstate="b">
            <initial id="i"><transition target="a"/></initial>
            <state id="a"/><state id="b"/>
        </scxml>)");
        ASSERT_TRUE(chart);
        const auto& top = chart->GetRoot()->GetChildren();
        // The four are "i", "a", "b" and the nameless initial state made from the attribute.
        ASSERT_EQ(top.size(), 4u);
        EXPECT_EQ(top[0]->GetType(), STATE_INITIAL);
        EXPECT_EQ(top[0]->GetId(), "i");
        EXPECT_EQ(top[3]->GetType(), STATE_INITIAL);
        EXPECT_EQ(top[3]->GetId(), "");
        EXPECT_EQ(top[3]->GetParent(), nullptr);
        ASSERT_EQ(top[3]->GetTransitions().size(), 1u);
        Transition* start = top[3]->GetTransitions()[0];
        // With no event, condition or action, the made-up transition does nothing but lead to "b".
        EXPECT_EQ(start->GetEvent(), "");
        EXPECT_EQ(start->GetCondition(), "");
        EXPECT_EQ(start->GetAction(), nullptr);
        EXPECT_EQ(start->GetTargetStateIdString(), "b");
    }
    {
        // One id, looked up whole.
        auto chart = ParseChart(R"(<scxml initialstate="two words"><state id="two words"/><state id="two"/></scxml>)");
        ASSERT_TRUE(chart);
        // A transition target would be split at the space, and "two" does exist here, so a split
        // would pick the wrong state without any error.
        EXPECT_EQ(chart->GetRoot()->GetChildren().back()->GetTransitions()[0]->GetTargetStateIdString(), "two words");
    }
    {
        cl_CapturingLogger log;
        auto chart = ParseChart(R"(<scxml initialstate="nowhere"><state id="a"/></scxml>)");
        ASSERT_TRUE(chart);
        // An unknown initial state is logged and no pseudo-state is added, but the chart itself is
        // still returned.
        EXPECT_EQ(chart->GetRoot()->GetFirstChildOfType(STATE_INITIAL), nullptr);
        EXPECT_EQ(log.Count("unknown initial state 'nowhere'"), 1);
    }
}

TEST(SCXMLImporter, ScriptContent)
{
    // White-space handling is one static setting for all of TinyXML. It is saved here and put back
    // right after parsing, before the first ASSERT, which could leave the test early and pass the
    // changed setting on to others.
    const bool condense = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    auto chart = ParseChart(R"(<scxml>
        <state id="two"><onentry><script>first()</script><script>second()</script></onentry></state>
        <state id="comment-before"><onexit><!-- note --><script>a()</script></onexit></state>
        <state id="comment-inside"><onentry><script><!-- note -->a()</script></onentry></state>
        <state id="not-script"><onentry><log>a()</log><script>b()</script></onentry></state>
        <state id="cdata"><onentry><script><![CDATA[if x < 1 then y() end]]></script></onentry></state>
        <state id="spaces"><onentry><script>
  x = 1
</script></onentry></state>
        <state id="replaced"><onentry><script>a()</script></onentry><onentry/></state>
        <state id="empty-script"><onentry><script/></onentry></state>
    </scxml>)");
    TiXmlBase::SetCondenseWhiteSpace(condense);
    ASSERT_TRUE(chart);
    // The lookup result is used unchecked, so the id must exist in the chart. A null result means
    // that the state has no script as its entry action.
    auto entry = [&](const char* id) { return Script(chart->GetStateByName(id)->GetEntryAction()); };
    ASSERT_TRUE(entry("two"));
    // Only the first script of an "onentry" is kept; "second()" is dropped.
    EXPECT_EQ(entry("two")->GetScript(), "first()");
    ASSERT_TRUE(Script(chart->GetStateByName("comment-before")->GetExitAction()));
    EXPECT_EQ(Script(chart->GetStateByName("comment-before")->GetExitAction())->GetScript(), "a()");
    // A comment before the script element is skipped, but as the first thing inside the script it
    // hides the text that follows, and no action is made.
    EXPECT_EQ(entry("comment-inside"), nullptr);
    // The first element decides: as it is "log", the script after it is not looked at.
    EXPECT_EQ(entry("not-script"), nullptr);
    ASSERT_TRUE(entry("cdata"));
    EXPECT_EQ(entry("cdata")->GetScript(), "if x < 1 then y() end");
    ASSERT_TRUE(entry("spaces"));
    // The line breaks and the indent survive only because condensing was turned off for the parse.
    EXPECT_EQ(entry("spaces")->GetScript(), "\n  x = 1\n");
    // The later, empty "onentry" clears the action that the first one had set.
    EXPECT_EQ(entry("replaced"), nullptr);
    EXPECT_EQ(entry("empty-script"), nullptr);
}

TEST(SCXMLImporter, FromFileReadsAChartWithBackslashesInThePath)
{
    std::string path = Data("door.scxml");
    // On systems where a backslash is an ordinary character in file names, this path opens only if
    // the importer converts it.
    std::replace(path.begin(), path.end(), '/', '\\');
    std::unique_ptr<StateChartTemplate> chart(cl_SCXMLImporter::FromFile(path));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetStateByName("closed")->GetTransitions()[0]->GetTargetStateIdString(), "open");
    ASSERT_TRUE(Script(chart->GetStateByName("open")->GetEntryAction()));
    EXPECT_EQ(chart->GetRoot()->GetChildren().back()->GetType(), STATE_INITIAL);
}

TEST(SCXMLImporter, UnreadableFilesAreRefusedWithTheFileNameLogged)
{
    for (const char* name : {"missing.scxml", "broken.scxml", "noscxml.scxml", "empty.scxml"}) {
        SCOPED_TRACE(name);
        // A new logger for each file keeps the count to that file's own single line.
        cl_CapturingLogger log;
        EXPECT_EQ(cl_SCXMLImporter::FromFile(Data(name)), nullptr);
        EXPECT_EQ(log.Count(name), 1);
    }
}

TEST(StateChartTemplate, AttachingAndDetachingSubtrees)
{
    StateChartTemplate chart;
    BasicState* a = new BasicState();
    a->SetId("a");
    BasicState* a1 = new BasicState(STATE_FINAL);
    a1->SetId("a1");
    // The subtree is put together before it belongs to a chart, so its template stays null until
    // the chart takes it in.
    a->AddSubtree(a1);
    EXPECT_EQ(a1->GetParent(), a);
    EXPECT_EQ(a1->GetTemplate(), nullptr);

    // A null parent attaches "a" directly under the root. The template pointer is passed down to
    // "a1" too, while the parent of "a" stays null.
    chart.AddSubtree(a, nullptr);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetTemplate(), &chart);
    EXPECT_EQ(a1->GetTemplate(), &chart);
    EXPECT_EQ(a1->GetParent(), a);
    EXPECT_TRUE(chart.GetRoot()->HasSubState(a));
    // HasSubState looks at direct children only, while HasDescendantState goes all the way down
    // but does not count the state itself.
    EXPECT_FALSE(chart.GetRoot()->HasSubState(a1));
    EXPECT_TRUE(chart.GetRoot()->HasDescendantState(a1));
    EXPECT_FALSE(a->HasDescendantState(a));
    EXPECT_EQ(a->GetFirstChildOfType(STATE_FINAL), a1);
    EXPECT_EQ(a->GetFirstChildOfType(STATE_PARALLEL), nullptr);

    // Attached states get unique ids.
    BasicState* b = new BasicState();
    a->AddSubtree(b);
    EXPECT_EQ(b->GetParent(), a);
    b->SetId("a");
    // "a" and "a1" are taken, so the first free number is 2. Once "a2" is in use, the next answer
    // for "a" is "a3".
    EXPECT_EQ(b->GetId(), "a2");
    BasicState* c = new BasicState();
    a->AddSubtree(c);
    c->SetId("");
    EXPECT_EQ(c->GetId(), "undefined1");
    EXPECT_EQ(chart.GetValidId("a"), "a3");
    EXPECT_EQ(chart.GetValidId("fresh"), "fresh");

    Transition* t = new Transition();
    a->AddTransition(t);
    EXPECT_EQ(t->GetSource(), a);
    std::vector<Transition*> transitions;
    chart.CollectAllTransitions(transitions);
    EXPECT_EQ(transitions, (std::vector<Transition*>{t}));
    // Removing a transition detaches it and clears its source but does not delete it, so the
    // caller must, as happens below.
    chart.RemoveTransition(t);
    EXPECT_EQ(t->GetSource(), nullptr);
    EXPECT_TRUE(a->GetTransitions().empty());
    delete t;

    std::vector<BasicState*> all;
    chart.CollectAllState(all);
    // A parent comes before its children, children come in the order they were added, and the root
    // itself is left out.
    EXPECT_EQ(all, (std::vector<BasicState*>{a, a1, b, c}));

    chart.RemoveSubtree(a);
    EXPECT_TRUE(chart.GetRoot()->GetChildren().empty());
    // Detaching clears the template in the whole subtree. The chart no longer owns "a" from here
    // on, so the test deletes it.
    EXPECT_EQ(a->GetTemplate(), nullptr);
    EXPECT_EQ(c->GetTemplate(), nullptr);
    delete a;
}
