/*
 * Checks the game state's XML tree: how it is loaded, saved and unloaded, how its accessors find
 * or create elements, and in which order listeners hear of changes. Listeners and fake pools write
 * into one shared trace, so a single joined string shows the order across all of them. Tests of
 * the tree load a short XML text, call an accessor and compare the printed result. Others take the
 * paths without a usable game state, where readers have to return null or defaults.
 */
#include <gtest/gtest.h>
#include <functional>
#include "AssetTestSupport.h"
#include "assets/cl_GameState.h"
#include "common/Interfaces/IDataLoadListener.h"

namespace {

// Writes every notification it hears into a shared trace as "name.Notification".
class TraceListener : public IGameStateListener {
public:
    // The trace is held by reference so that several listeners write into one list; it must
    // outlive them.
    TraceListener(std::string name, std::vector<std::string>& trace) : m_Name(std::move(name)), m_Trace(trace) {}
    void NotifyInvalidGameState() override { Record("Invalid"); }
    void NotifyNewChapter() override { Record("NewChapter"); }
    void NotifyPreNewGameState() override { Record("PreNew"); }
    void NotifyNewGameState(cl_GameState* state) override
    {
        seenState = state;
        Record("New");
    }
    void NotifyGameStateSaving(cl_GameState* state) override { Record("Saving"); }

    std::function<void(const std::string&)> onNotify;
    cl_GameState* seenState = nullptr;

private:
    void Record(const std::string& what)
    {
        // Recorded before the callback runs, so the entry is there whatever the callback does to
        // the listeners.
        m_Trace.push_back(m_Name + "." + what);
        if (onNotify)
            onNotify(what);
    }
    std::string m_Name;
    std::vector<std::string>& m_Trace;
};

class NullProgress : public IDataLoadListener {
public:
    void OnDataLoadStarted(int) override {}
    void OnDataLoadStepDone() override {}
    void OnDataLoadEnded() override {}
};

// The copy outlives the local document. Text without a root element gives an element named "none".
TiXmlElement ParseElement(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    TiXmlElement* root = document.RootElement();
    return root ? *root : TiXmlElement("none");
}

class GameStateTest : public ::testing::Test {
protected:
    GameStateTest()
    {
        // Puts the pools' loading into the same sequence as the listeners' notifications.
        pools.trace = &trace;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void Load(const std::string& xml)
    {
        TiXmlElement root = ParseElement(xml);
        ASSERT_TRUE(state.LoadGameState(&root));
    }
    // Tells a missing tree from an empty one, which prints as "<gamestate />".
    std::string Tree() { return state.GetStateTree() ? PrintXml(state.GetStateTree()) : "<null>"; }

    cl_CapturingLogger log;
    cl_GameState state;
    cl_FakePools pools;
    cl_SeamGuard<IGameStatePools> poolsSeam{&pools};
    std::vector<std::string> trace;
};

TEST_F(GameStateTest, NotificationsReachListenersInRegistrationOrderAndInTwoPasses)
{
    TraceListener a("a", trace), b("b", trace), c("c", trace);
    state.RegisterListener(&a);
    state.RegisterListener(&b);
    state.RegisterListener(&c);

    Load("<gamestate/>");
    // Two full passes: each listener has heard PreNew before the first one hears New, so nobody
    // works with the new state while another has yet to prepare.
    EXPECT_EQ(Join(trace), "a.PreNew b.PreNew c.PreNew a.New b.New c.New");
    EXPECT_EQ(a.seenState, &state);

    trace.clear();
    TiXmlElement parent("savegame");
    state.ToXml(&parent);
    state.UnloadGameState();
    EXPECT_EQ(Join(trace), "a.Saving b.Saving c.Saving a.Invalid b.Invalid c.Invalid");
    EXPECT_EQ(state.GetStateTree(), nullptr);

    // Unregistering removes every occurrence; an unknown listener is ignored.
    trace.clear();
    // Now registered twice, and the one call below removes both entries; a leftover would show as
    // "a.Invalid".
    state.RegisterListener(&a);
    state.UnregisterListener(&a);
    TraceListener stranger("x", trace);
    state.UnregisterListener(&stranger);
    state.UnloadGameState();
    EXPECT_EQ(Join(trace), "b.Invalid c.Invalid");
}

TEST_F(GameStateTest, OldTreeStaysIntactUntilBothPassesAreOver)
{
    Load(R"(<gamestate><currentscene sceneid="old"/></gamestate>)");
    // Points into the tree that the next load replaces. It can be read during the notifications,
    // but not after that load has returned.
    TiXmlElement* oldScene = state.GetStateTree()->FirstChildElement("currentscene");

    TraceListener reader("r", trace);
    std::vector<std::string> seen;
    // Reads the old tree through the kept pointer and the new one through the accessor. "old/new"
    // in both passes shows that the new tree is in place before PreNew, while the old one is
    // deleted only after New.
    reader.onNotify = [&](const std::string& what) {
        if (what == "PreNew" || what == "New")
            seen.push_back(what + ":" + oldScene->Attribute("sceneid") + "/" + state.GetCurrentSceneId());
    };
    state.RegisterListener(&reader);
    Load(R"(<gamestate><currentscene sceneid="new"/></gamestate>)");
    EXPECT_EQ(Join(seen), "PreNew:old/new New:old/new");
}

TEST_F(GameStateTest, LoadGameStateCopiesTheElementDeeply)
{
    TiXmlElement root = ParseElement(R"(<gamestate><currentcharacter characterid="hero"/></gamestate>)");
    state.LoadGameState(&root);
    // Changes the source after loading; the state keeps "hero" because it holds a copy of its own.
    root.FirstChildElement("currentcharacter")->SetAttribute("characterid", "changed");
    EXPECT_EQ(state.GetCurrentCharacterId(), "hero");

    // Loading the state's own tree again is safe: the copy is made before the old tree goes.
    EXPECT_TRUE(state.LoadGameState(state.GetStateTree()));
    EXPECT_EQ(state.GetCurrentCharacterId(), "hero");
}

TEST_F(GameStateTest, ToXmlAppendsACopyWrittenAfterTheListenersSaved)
{
    Load("<gamestate/>");
    TraceListener writer("w", trace);
    writer.onNotify = [&](const std::string& what) {
        // Listeners use this notification to write their last data. The mark reaches the output
        // only if the copy is made after it.
        if (what == "Saving")
            state.GetPartyState()->SetAttribute("saved", "yes");
    };
    state.RegisterListener(&writer);

    TiXmlElement parent("savegame");
    state.ToXml(&parent);
    // Comes too late for the copy, which therefore shows no current scene.
    state.SetCurrentSceneId("later");
    EXPECT_EQ(PrintXml(&parent), R"(<savegame><gamestate><party saved="yes" /></gamestate></savegame>)");
}

TEST_F(GameStateTest, SaveWritesTheTreeToAFile)
{
    TempFolder folder;
    Load(R"(<gamestate><currentchapter>intro</currentchapter></gamestate>)");
    ASSERT_TRUE(state.Save(folder.Path() + "state.xml"));
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile((folder.Path() + "state.xml").c_str()));
    EXPECT_EQ(PrintXml(document.RootElement()), "<gamestate><currentchapter>intro</currentchapter></gamestate>");

    // Saving does not create folders, so it returns false and logs the failure once.
    EXPECT_FALSE(state.Save(folder.Path() + "missing/sub/state.xml"));
    EXPECT_EQ(log.Count("cannot be written"), 1);
}

TEST_F(GameStateTest, LoadChapterTellsListenersThenReloadsPoolsAndIgnoresTheSameChapter)
{
    TraceListener a("a", trace), b("b", trace);
    state.RegisterListener(&a);
    state.RegisterListener(&b);
    NullProgress progress;

    state.LoadChapter("data/common/", "data/chapter1/", &progress);
    // The listeners hear of the new chapter first, while the pools still hold the old assets.
    EXPECT_EQ(Join(trace), "a.NewChapter b.NewChapter pools.LoadChapter");
    EXPECT_EQ(Join(pools.calls), "load data/common/ data/chapter1/");
    EXPECT_EQ(pools.lastListener, &progress);
    EXPECT_EQ(state.GetChapterFolder(), "data/chapter1/");

    trace.clear();
    // The folder is the current one already, so neither listeners nor pools are called; a reload
    // would throw away running assets for nothing.
    state.LoadChapter("data/common/", "data/chapter1/", &progress);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(pools.calls.size(), 1u);

    // Another chapter folder starts the full sequence again. Progress is optional and may be null.
    state.LoadChapter("data/common/", "data/chapter2/", nullptr);
    EXPECT_EQ(Join(trace), "a.NewChapter b.NewChapter pools.LoadChapter");
}

TEST_F(GameStateTest, ListenersMayUnregisterDuringANotification)
{
    TraceListener a("a", trace), b("b", trace), c("c", trace);
    // Removes the listener being called and the next in line. The running notification must not
    // lose its place: b, gone before its turn, is skipped, and c is still reached.
    a.onNotify = [&](const std::string&) {
        state.UnregisterListener(&a);
        state.UnregisterListener(&b);
    };
    state.RegisterListener(&a);
    state.RegisterListener(&b);
    state.RegisterListener(&c);
    state.UnloadGameState();
    EXPECT_EQ(Join(trace), "a.Invalid c.Invalid");
}

TEST_F(GameStateTest, SectionsAreCreatedOnDemandAtTheEndOfTheRoot)
{
    Load(R"(<gamestate><questlog q="1"/></gamestate>)");
    // Pairs each section's name with its accessor. The order of the rows counts, as missing
    // sections are appended when first asked for.
    struct Case {
        const char* name;
        TiXmlElement* (cl_GameState::*get)();
    } cases[] = {
        {"questlog", &cl_GameState::GetQuestlogState},
        {"inventory", &cl_GameState::GetInventoryState},
        {"party", &cl_GameState::GetPartyState},
        {"databinding", &cl_GameState::GetDataBindingState},
    };
    for (const Case& c : cases) {
        TiXmlElement* section = (state.*c.get)();
        ASSERT_NE(section, nullptr) << c.name;
        EXPECT_EQ(section->ValueStr(), c.name);
        // A second call must find the element made by the first and not add another of the same
        // name.
        EXPECT_EQ((state.*c.get)(), section) << c.name << " is created once";
    }
    // The existing questlog keeps its place and attribute; the other three follow in the order
    // they were asked for.
    EXPECT_EQ(Tree(), R"(<gamestate><questlog q="1" /><inventory /><party /><databinding /></gamestate>)");
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(GameStateTest, EntryAccessorsFindOrCreateByIdref)
{
    Load(R"(<gamestate><items><item idref="items_key" visualisation="gold"/></items>
            <scenes><scene idref="hall"/></scenes></gamestate>)");

    EXPECT_STREQ(state.GetItemState("items_key")->Attribute("visualisation"), "gold");

    // Logic entries are made silently, with their section.
    TiXmlElement* logic = state.GetLogicState("door");
    ASSERT_NE(logic, nullptr);
    // The first call made both the section and the entry, the second finds them.
    EXPECT_EQ(state.GetLogicState("door"), logic);
    EXPECT_EQ(PrintXml(state.GetStateTree()->FirstChildElement("logics")), R"(<logics><logic idref="door" /></logics>)");

    // Scenes are only found, never created.
    EXPECT_NE(state.GetSceneState("hall"), nullptr);
    EXPECT_EQ(state.GetSceneState("cellar"), nullptr);
    // The failed search for "cellar" left nothing behind "hall".
    EXPECT_EQ(state.GetStateTree()->FirstChildElement("scenes")->FirstChildElement("scene")->NextSibling(), nullptr);
    EXPECT_EQ(log.Errors(), 0);

    // Items: a missing entry is an error only for ids of the item pool.
    TiXmlElement* hero = state.GetItemState("characters_hero");
    // A new item entry is complete from the start, with "none" and "default" as its values.
    EXPECT_EQ(PrintXml(hero), R"(<item idref="characters_hero" interactionmode="none" visualisation="default" />)");
    EXPECT_EQ(log.Errors(), 0);
    // The prefix "items_" marks an id of the item pool, so its absence is logged. The hero above
    // had another prefix and was added silently.
    state.GetItemState("items_lamp");
    EXPECT_EQ(log.Count("No State found for item 'items_lamp'. Creating an empty one."), 1);

    // Topics: always an error, with the section made when missing.
    TiXmlElement* topic = state.GetTopicState("greeting");
    EXPECT_EQ(PrintXml(topic), R"(<topic idref="greeting" />)");
    EXPECT_EQ(log.Count("No State found for topic 'greeting'. Creating an empty one."), 1);
    EXPECT_EQ(state.GetTopicState("greeting"), topic);
    // The error came with the first request only; the second one found the entry.
    EXPECT_EQ(log.Count("No State found for topic"), 1);
}

TEST_F(GameStateTest, CurrentValuesReadDefaultsAndAppendMissingElements)
{
    Load(R"(<gamestate><currentscene sceneid="hall"/></gamestate>)");
    EXPECT_EQ(state.GetCurrentCharacterId(), "");
    EXPECT_EQ(state.GetCurrentSceneId(), "hall");
    // The one value here with a default other than the empty text.
    EXPECT_EQ(state.GetCurrentBackdropName(), "default");
    EXPECT_EQ(state.GetCurrentSection(), "");
    EXPECT_EQ(state.GetCurrentHint(), "");

    state.SetCurrentCharacterId("hero");
    state.SetCurrentBackdropName("night");
    // Replaces the scene's id in the existing element and leaves the backdrop set just before
    // untouched.
    state.SetCurrentSceneId("cellar");
    EXPECT_EQ(state.GetCurrentCharacterId(), "hero");
    EXPECT_EQ(state.GetCurrentSceneId(), "cellar");
    EXPECT_EQ(state.GetCurrentBackdropName(), "night");
    // Backdrop and scene id share one element, while the character had none and got its element at
    // the end of the root.
    EXPECT_EQ(Tree(), R"(<gamestate><currentscene sceneid="cellar" backdrop="night" /><currentcharacter characterid="hero" /></gamestate>)");
}

TEST_F(GameStateTest, SetCurrentSectionWritesTheFirstTextNode)
{
    // The rows go from a missing element over one without text to one with text. In the last row a
    // comment stands before the text: it has to be skipped and kept.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"<gamestate/>", "<gamestate><currentchapter>two</currentchapter></gamestate>"},
        {"<gamestate><currentchapter/></gamestate>", "<gamestate><currentchapter>two</currentchapter></gamestate>"},
        {"<gamestate><currentchapter>one</currentchapter></gamestate>",
         "<gamestate><currentchapter>two</currentchapter></gamestate>"},
        {"<gamestate><currentchapter><!--c-->one</currentchapter></gamestate>",
         "<gamestate><currentchapter><!--c-->two</currentchapter></gamestate>"},
    };
    for (const auto& c : cases) {
        Load(c.before);
        state.SetCurrentSection("two");
        EXPECT_EQ(Tree(), c.after) << c.before;
        EXPECT_EQ(state.GetCurrentSection(), "two");
    }
}

TEST_F(GameStateTest, HintsAreKeptPerCharacterAndResolvedThroughTheTexts)
{
    Load(R"(<gamestate><currentcharacter characterid="hero"/></gamestate>)");
    state.SetCurrentHint("texts_first", "hero");
    // Replaces the hint of the same character; the sidekick below gets an element of its own.
    state.SetCurrentHint("texts_second", "hero");
    state.SetCurrentHint("texts_other", "sidekick");
    EXPECT_EQ(PrintXml(state.GetStateTree()->FirstChildElement("currenthint")),
              "<currenthint><hero>texts_second</hero><sidekick>texts_other</sidekick></currenthint>");
    // The tree holds only text ids. The words come from the pools, here the fake ones, which
    // answer "text of " and the id.
    EXPECT_EQ(state.GetCurrentHint(), "text of texts_second");
    state.SetCurrentCharacterId("nobody");
    // This character has no hint element, and the hints of others are not used in its place.
    EXPECT_EQ(state.GetCurrentHint(), "");
}

TEST_F(GameStateTest, MissingOrMalformedGameStateGivesAnEmptyValidState)
{
    TraceListener a("a", trace);
    state.RegisterListener(&a);
    TiXmlElement wrong = ParseElement(R"(<savegame><gamestate/></savegame>)");
    // The two bad inputs are no element at all and a root of another name. In the second the
    // gamestate lies one level down, where it is not searched for.
    for (const TiXmlElement* element : {static_cast<const TiXmlElement*>(nullptr), static_cast<const TiXmlElement*>(&wrong)}) {
        trace.clear();
        // False reports the problem, yet an empty state is in place and listeners are notified as
        // for a good one, so the accessors work.
        EXPECT_FALSE(state.LoadGameState(element));
        EXPECT_EQ(Tree(), "<gamestate />");
        EXPECT_EQ(Join(trace), "a.PreNew a.New");
        EXPECT_NE(state.GetLogicState("door"), nullptr);
    }
    EXPECT_EQ(log.Count("empty state"), 2);
}

TEST_F(GameStateTest, AccessorsWithoutAGameAreSafe)
{
    // Nothing has been loaded, so there is no root to add entries to; even accessors that
    // otherwise create return null.
    EXPECT_EQ(state.GetLogicState("door"), nullptr);
    EXPECT_EQ(state.GetItemState("items_key"), nullptr);
    EXPECT_EQ(state.GetTopicState("topic"), nullptr);
    EXPECT_EQ(state.GetSceneState("hall"), nullptr);
    EXPECT_EQ(state.GetPartyState(), nullptr);
    // The setters have no tree to write to and drop the value, so the reads below still give the
    // defaults.
    state.SetCurrentCharacterId("hero");
    state.SetCurrentSection("one");
    state.SetCurrentHint("texts_a", "hero");
    EXPECT_EQ(state.GetCurrentCharacterId(), "");
    EXPECT_EQ(state.GetCurrentBackdropName(), "default");
    EXPECT_EQ(state.GetCurrentHint(), "");
    TiXmlElement parent("savegame");
    state.ToXml(&parent);
    // Without a tree ToXml appends nothing, not even an empty element.
    EXPECT_EQ(parent.FirstChild(), nullptr);
    EXPECT_GT(log.Errors(), 0);
}

TEST(DemoGameState, Chapter1GameStateLoads)
{
    cl_CapturingLogger log;
    cl_GameState state;
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile((DemoChapterFolder() + "gamestate.xml").c_str())) << document.ErrorDesc();
    EXPECT_TRUE(state.LoadGameState(document.RootElement()));
    EXPECT_FALSE(state.GetCurrentCharacterId().empty());
    EXPECT_FALSE(state.GetCurrentSceneId().empty());
    // Scenes are not created on request, so this holds only if the file itself has an entry for
    // the scene it names as current.
    EXPECT_NE(state.GetSceneState(state.GetCurrentSceneId()), nullptr);
    EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
