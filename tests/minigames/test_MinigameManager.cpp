/*
 * Checks how the manager registers games, creates them from XML and runs at most one at a time.
 * Most tests add recording games that write their calls into one shared list, drive the manager
 * through its own methods, the hand-driven clock or the input and control seams, and then take the
 * list to compare the exact order. The harder cases let a game stop itself or start another from
 * inside its own update or abort, where the manager must not end the wrong game. The logger and
 * the clock have to exist before the manager and outlive it.
 */
#include <gtest/gtest.h>
#include "MinigameTestSupport.h"
#include "minigames/cl_DefaultMinigame.h"
#include "minigames/cl_MGDummy.h"
#include "minigames/cl_MGEasy.h"
#include "minigames/cl_MinigameManager.h"
#include "minigames/cl_SplashScreen.h"
#include "support/HeadlessOgre.h"

namespace {

class MinigameManagerTest : public ::testing::Test {
protected:
    // The shared OGRE root must exist before games are started, because the built-in default game
    // creates a scene manager in it.
    MinigameManagerTest() { cl_HeadlessOgre::Shared(); }

    // The manager owns the game and the returned pointer is only borrowed. For a name already
    // taken RegisterMinigame returns null, and the cast keeps it null.
    cl_RecordingGame* Add(const std::string& name)
    {
        return static_cast<cl_RecordingGame*>(
            manager.RegisterMinigame(name, std::make_unique<cl_RecordingGame>(calls, name)));
    }
    void Load(const std::string& xml, bool reload = false)
    {
        std::unique_ptr<TiXmlElement> element = ParseElement(xml);
        manager.LoadFromXml(element.get(), "chapter1", reload);
    }
    // Empties the list as it reads it, so each comparison sees just the calls made since the one
    // before.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    cl_CapturingLogger log;
    // Declared before the manager, which registers itself with the clock, and therefore destroyed
    // after it.
    cl_HandClock clock;
    cl_MinigameManager manager;
    std::vector<std::string> calls;
};

TEST_F(MinigameManagerTest, RunsOneGameAtATimeOnTheMinigameClock)
{
    st_EventCaller caller{log};
    Add("a");
    Add("b");
    EXPECT_EQ(clock.GetTimeFlow("minigame"), 1.0f);
    EXPECT_EQ(clock.GetTimeMaxCap("minigame"), 0.1f);
    EXPECT_TRUE(clock.IsRegistered(&manager));

    // Nothing runs: none of these reach a game.
    manager.HideMinigame();
    manager.ShowMinigame();
    manager.StopMinigame();
    manager.Update(0.1f);
    EXPECT_TRUE(Take().empty());

    manager.StartMinigame("a", &caller.logic);
    clock.SetTimeFlow("default", 0.0f);  // the menu stops the adventure; minigames go on
    // The game gets its update although the default flow is 0, because the manager listens to the
    // "minigame" flow.
    clock.TriggerUpdates(0.05f);
    manager.HideMinigame();
    manager.ShowMinigame();
    manager.StartMinigame("b", nullptr);   // ends "a" first
    manager.StartMinigame("b", nullptr);   // the same name again: ended and started anew
    manager.StopMinigame();
    // The second stop finds nothing running and must not add another abort to the list.
    manager.StopMinigame();
    EXPECT_FALSE(manager.IsGameActive());
    EXPECT_EQ(Take(), (std::vector<std::string>{"a start a with caller", "a update", "a hide", "a show",
                                                "a abort with caller", "b start b", "b abort", "b start b",
                                                "b abort"}));
}

TEST_F(MinigameManagerTest, AnUnknownNamePlaysTheDefaultGameUnderThatName)
{
    st_EventCaller caller{log};
    EXPECT_FALSE(manager.HasMinigame("nothere"));
    manager.StartMinigame("nothere", &caller.logic);
    cl_Minigame* game = manager.GetActiveGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game, manager.GetMinigame("default"));
    Ogre::Root& root = cl_HeadlessOgre::Shared().Root();
    // The scene manager carries the requested name, not that of the default game which plays under
    // it.
    EXPECT_TRUE(root.hasSceneManager("minigame_nothere"));
    EXPECT_FALSE(root.hasSceneManager("minigame_default"));
    for (int i = 0; i < 3; ++i)
        game->KeyReleased(cl_Minigame::kCheatKey);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"_cheat"}));
    // Escape and clicks do not end it.
    game->KeyPressed(1);
    game->MouseUp(0.5f, 0.5f, 0);
    clock.TriggerUpdates(0.1f);
    EXPECT_TRUE(manager.IsGameActive());

    // Started again, the names are free again.
    manager.StartMinigame("nothere", nullptr);
    // OGRE refuses a second scene manager of the same name, so the restart works only if the old
    // run was torn down before the new one was set up.
    EXPECT_TRUE(root.hasSceneManager("minigame_nothere"));
    manager.StopMinigame();
    EXPECT_FALSE(root.hasSceneManager("minigame_nothere"));
}

TEST_F(MinigameManagerTest, FullScreenGamesGiveTheAdventureClockBackItsFlow)
{
    // The flow found at the start must come back, not the last one set. With 0.5 the menu sets 0
    // and then 1 during the game, and the stop must still give 0.5; 0 and 0.5 are the values that
    // would show a flow left at 1.
    const float flows[] = {0.0f, 1.0f, 0.5f};
    for (float flow : flows) {
        SCOPED_TRACE(flow);
        clock.SetTimeFlow("default", flow);
        manager.StartMinigame("easy", nullptr);
        clock.SetTimeFlow("default", 0.0f);  // the menu opens over the game
        clock.SetTimeFlow("default", 1.0f);  // and closes again
        manager.StopMinigame();
        EXPECT_EQ(clock.GetTimeFlow("default"), flow);
    }
}

TEST_F(MinigameManagerTest, OnlyTheGameThatAskedToEndEnds)
{
    cl_RecordingGame* a = Add("a");
    Add("b");

    // Stops itself and then asks to end: ended once.
    manager.StartMinigame("a", nullptr);
    // By the time the false is returned the game has already been aborted by its own stop, so the
    // manager may not abort it again.
    a->onUpdate = [&] {
        manager.StopMinigame();
        return false;
    };
    manager.Update(0.05f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a start a", "a update", "a abort"}));

    // Starts another game (as a story script reacting to its event would) and asks to end:
    // the new game goes on.
    manager.StartMinigame("a", nullptr);
    // The false belongs to "a", but when it comes back "b" is the active game. Ending whatever is
    // active at that point would kill "b", so the manager has to notice that the game has changed.
    a->onUpdate = [&] {
        manager.StartMinigame("b", nullptr);
        return false;
    };
    manager.Update(0.05f);
    EXPECT_EQ(manager.GetActiveGame(), manager.GetMinigame("b"));
    EXPECT_EQ(Take(), (std::vector<std::string>{"a start a", "a update", "a abort", "b start b"}));

    // Asks to end: ended at once and nothing runs.
    manager.Update(0.05f);
    cl_RecordingGame* b = static_cast<cl_RecordingGame*>(manager.GetMinigame("b"));
    b->onUpdate = [] { return false; };
    manager.Update(0.05f);
    manager.Update(0.05f);
    EXPECT_FALSE(manager.IsGameActive());
    EXPECT_EQ(Take(), (std::vector<std::string>{"b update", "b update", "b abort"}));

    // A game whose end starts another one: that one runs afterwards.
    a->onUpdate = nullptr;
    a->onAbort = [&] {
        a->onAbort = nullptr;
        manager.StartMinigame("b", nullptr);
    };
    b->onUpdate = nullptr;
    manager.StartMinigame("a", nullptr);
    manager.StopMinigame();
    // "b" was started while the stop was still ending "a". The rest of that stop must not clear
    // the new game away.
    EXPECT_EQ(manager.GetActiveGame(), manager.GetMinigame("b"));
    manager.StopMinigame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a start a", "a abort", "b start b", "b abort"}));
}

TEST_F(MinigameManagerTest, ADuplicateNameKeepsTheFirstGame)
{
    cl_RecordingGame* first = Add("a");
    EXPECT_EQ(manager.RegisterMinigame("a", std::make_unique<cl_RecordingGame>(calls, "second")), nullptr);
    // "default" and "easy" are registered by the manager itself, so their names are taken before a
    // test adds anything.
    EXPECT_EQ(manager.RegisterMinigame("default", std::make_unique<cl_Minigame>()), nullptr);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "A Minigame with the name 'a' is already registered."), 1);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "A Minigame with the name 'default' is already registered."), 1);
    EXPECT_EQ(manager.GetMinigame("a"), first);
    EXPECT_NE(dynamic_cast<cl_DefaultMinigame*>(manager.GetMinigame("default")), nullptr);
    EXPECT_NE(dynamic_cast<cl_MGEasy*>(manager.GetMinigame("easy")), nullptr);
}

TEST_F(MinigameManagerTest, GameDataCreatesGamesByTypeAndRereadsKnownNames)
{
    Add("known");
    struct st_Case {
        const char* xml;
        bool reload;
        std::vector<std::string> calls;
    };
    // A known name is unloaded and read again, whether or not a type is given. With reload set it
    // is left untouched, and an element without a name reaches no game.
    const st_Case cases[] = {
        {R"(<minigame name="known" type="map" v="1"/>)", false, {"known unload", "known fromxml 1"}},
        {R"(<minigame name="known" v="2"/>)", false, {"known unload", "known fromxml 2"}},
        {R"(<minigame name="known" v="3"/>)", true, {}},
        {R"(<minigame type="dummy"/>)", false, {}},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Load(c.xml, c.reload);
        EXPECT_EQ(Take(), c.calls);
    }
    // A null element is accepted and does nothing; the error count at the end covers this call
    // too.
    manager.LoadFromXml(nullptr, "chapter1", false);

    // The built-in "easy" keeps its class whatever type the data names.
    Load(R"(<minigame name="easy" type="map"/>)");
    EXPECT_NE(dynamic_cast<cl_MGEasy*>(manager.GetMinigame("easy")), nullptr);

    // New names: created by type, silently ignored without a known type.
    Load(R"(<minigame name="dummy1" type="dummy"><events><e>win</e></events></minigame>)");
    // The second reading needs no type, since the name is known by now. It replaces the event
    // list, so there are two events afterwards and not three.
    Load(R"(<minigame name="dummy1"><events><e>win</e><e>lose</e></events></minigame>)");
    Load(R"(<minigame name="splash1" type="splash"><image>a.png</image></minigame>)");
    Load(R"(<minigame name="notype"/>)");
    // Type names are matched by exact case, so "Dummy" is unknown although "dummy" exists.
    Load(R"(<minigame name="oddtype" type="Dummy"/>)");
    auto* dummy = dynamic_cast<cl_MGDummy*>(manager.GetMinigame("dummy1"));
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetEvents().size(), 2u);
    ASSERT_NE(dynamic_cast<cl_SplashScreen*>(manager.GetMinigame("splash1")), nullptr);
    EXPECT_FALSE(manager.HasMinigame("notype"));
    EXPECT_FALSE(manager.HasMinigame("oddtype"));
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

TEST_F(MinigameManagerTest, TheTypeTableKeepsItsOrderAndUnknownTypesMakeNothing)
{
    EXPECT_EQ(cl_MinigameManager::GetTypeNames(),
              (std::vector<std::string>{"dummy", "map", "wheeloffortune", "scrollmap", "dance", "panel", "stonewheel",
                                        "splash", "symbollock", "paint", "lockpick", "table", "travelmap", "credits",
                                        "anim"}));
    // Every name in the table must have a class behind it, so a name listed without a way to
    // create it fails here.
    for (const std::string& type : cl_MinigameManager::GetTypeNames())
        EXPECT_NE(manager.AddNewMinigameByType("of_" + type, type), nullptr) << type;
    EXPECT_EQ(manager.AddNewMinigameByType("x", "cauldron"), nullptr);
    // A failed creation must not leave an empty entry under the name.
    EXPECT_FALSE(manager.HasMinigame("x"));
}

TEST_F(MinigameManagerTest, InputAndHotSpotsReachOnlyARunningGame)
{
    Add("a");
    IMinigameInput* input = cl_Seam<IMinigameInput>::Get();
    IMinigameControl* control = cl_Seam<IMinigameControl>::Get();
    ASSERT_EQ(input, static_cast<IMinigameInput*>(&manager));
    ASSERT_EQ(control, static_cast<IMinigameControl*>(&manager));
    // The move and press made before the start may leave no trace: the list below holds one of
    // each, from the running game.
    input->MouseMoved(0.1f, 0.2f);
    input->MouseDown(0.1f, 0.2f, 1);
    EXPECT_FALSE(input->IsGameActive());
    control->StartMinigame("a", nullptr);
    EXPECT_TRUE(control->IsGameActive());
    input->MouseMoved(0.1f, 0.2f);
    input->MouseDown(0.1f, 0.2f, 1);
    control->StopMinigame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a start a", "a moved", "a down 1", "a abort"}));
}

// The manager lives in an inner block so that its destructor runs inside the test, while the log,
// the clock and the list of calls are still there to be used and checked.
TEST(MinigameManagerLifetime, ShutdownEndsTheRunningGameAndLeavesNoSeamsBehind)
{
    cl_CapturingLogger log;
    cl_HandClock clock;
    std::vector<std::string> calls;
    {
        cl_MinigameManager manager;
        manager.RegisterMinigame("a", std::make_unique<cl_RecordingGame>(calls, "a"));
        manager.StartMinigame("a", nullptr);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"a start a", "a abort"}));
    EXPECT_EQ(cl_Seam<IMinigameInput>::Get(), nullptr);
    EXPECT_EQ(cl_Seam<IMinigameControl>::Get(), nullptr);
    EXPECT_EQ(cl_MinigameManager::GetSingleton(), nullptr);
}

}  // namespace
