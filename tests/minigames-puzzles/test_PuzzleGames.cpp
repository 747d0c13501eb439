// The symbol puzzles without a scene: what they read, what they keep in the script globals,
// and which events reach the caller. Scene nodes are missing here, so only the bookkeeping
// runs; the GL test and the end-to-end test cover the scene side.
#include <gtest/gtest.h>
#include <memory>
#include "common/Argument.h"
#include "common/ScriptSystem.h"
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_MGFortune.h"
#include "minigames/cl_MGPanel.h"
#include "minigames/cl_MGStoneWheels.h"
#include "minigames/cl_MGSymbolLock.h"
#include "support/OgreLogLines.h"

namespace {

class PuzzleGamesTest : public ::testing::Test {
protected:
    void SetUp() override { lua.ExecuteString("_globals = _globals or {}"); }

    std::string Lua(const std::string& expression)
    {
        cl_ArgList results;
        if (!lua.ExecuteString("return tostring(" + expression + ")", results) || !results.GetCount())
            return "<none>";
        const cl_Argument* result = results.Get(0);
        return result->GetType() == cl_Argument::TYPE_STRING ? result->GetString() : result->ToString();
    }
    // Runs frames of the game clock until the caller has heard count events or frames run out.
    void Run(cl_Minigame& game, float seconds, int frames)
    {
        for (int i = 0; i < frames; ++i)
            game.Update(seconds);
    }

    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    st_EventCaller caller{log};
};

const char* const kPanel = R"(
<minigame name="mg_panel" type="panel" backdrop="panel" shot="panel_shot" clickobject="co_button"
          buttonnode="button" turnsound="turn" buttonsound="press">
  <circle id="c1" rightsymbol="2" node="n1" clickobject="co_c1"><symbols>1 2 3</symbols>
    <scripts><rotateCW>_globals.cw = (_globals.cw or 0) + 1</rotateCW><rotateCCW>_globals.ccw = (_globals.ccw or 0) + 1</rotateCCW></scripts>
  </circle>
  <circle id="c2" rightsymbol="3" node="n2" clickobject="co_c2"><symbols>1 2 3</symbols></circle>
  <circle id="empty" rightsymbol="1" node="n3" clickobject="co_c3"><symbols> </symbols></circle>
  <scoreboard sound="lamp">
    <item id="l1" patchitemid="lamp1"><scripts><rotateCCW>_globals.steps = (_globals.steps or 0) + 1</rotateCCW></scripts></item>
    <item id="l2" patchitemid="lamp2"/>
    <item id="l3" patchitemid="lamp3"/>
  </scoreboard>
</minigame>)";

TEST_F(PuzzleGamesTest, PanelTurnsCirclesScoresAndSendsItsResultOnceTheLampsSettle)
{
    cl_MGPanel panel;
    auto element = ParseElement(kPanel);
    panel.FromXml(element.get());
    // The circle without symbols is refused.
    ASSERT_EQ(panel.GetCircles().size(), 2u);
    EXPECT_EQ(log.Count("has no symbols"), 1);
    ASSERT_EQ(panel.GetLamps().size(), 3u);

    panel.Start("mg_panel", &caller.logic);
    EXPECT_EQ(panel.GetCircles()[0]->current, 0);
    // Counter-clockwise from the first symbol selects the last; clockwise wraps to the first.
    panel.rotateCircle(0, -1);
    EXPECT_EQ(panel.GetCircles()[0]->current, 2);
    EXPECT_TRUE(panel.GetCircles()[0]->rotating);
    EXPECT_EQ(Lua("_globals.ccw"), "1");
    panel.rotateCircle(0, 1);
    EXPECT_EQ(panel.GetCircles()[0]->current, 0);
    EXPECT_EQ(Lua("_globals.cw"), "1");
    panel.rotateCircle(7, 1);  // no such circle
    panel.rotateCircle(-1, 1);

    // Shown 1 and 1, right 2 and 3: all red; a press sends "wrong" once the lamps are there.
    panel.chkSymbols(false);
    EXPECT_EQ(panel.GetResults(), (std::vector<int>{0, 0}));
    EXPECT_EQ(panel.GetPendingResult(), "wrong");
    Run(panel, 0.1f, 3);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"wrong"}));

    // 2 and 3: both green. The lamps have no patch items here: they change colour unseen,
    // one step per frame, and the result still arrives.
    panel.rotateCircle(0, 1);
    panel.rotateCircle(1, 1);
    panel.rotateCircle(1, 1);
    panel.chkSymbols(false);
    EXPECT_EQ(panel.GetResults(), (std::vector<int>{2, 2}));
    EXPECT_EQ(panel.GetPendingResult(), "win");
    Run(panel, 0.1f, 5);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"wrong", "win"}));
    EXPECT_EQ(panel.GetLamps()[0]->colour, 2);
    EXPECT_EQ(panel.GetLamps()[1]->colour, 2);
    // Lamps beyond the number of circles are never driven.
    EXPECT_EQ(panel.GetLamps()[2]->colour, 0);
    // Red to green is two steps, each with the lamp's script.
    EXPECT_EQ(Lua("_globals.steps"), "2");

    // Escape says "exit" and leaves the panel running.
    panel.KeyPressed(cl_MGPanel::kKeyEscape);
    panel.KeyPressed(cl_MGPanel::kKeyEscape);
    EXPECT_EQ(caller.Count("exit"), 2);

    // Aborting saves each circle under its id; the next start restores the symbol.
    panel.Abort();
    EXPECT_EQ(Lua("_globals.mg_mastermind.c1.symbol"), "1");
    EXPECT_EQ(Lua("_globals.mg_mastermind.c2.symbol"), "2");
    panel.Start("mg_panel", &caller.logic);
    EXPECT_EQ(panel.GetCircles()[0]->current, 1);
    EXPECT_EQ(panel.GetCircles()[1]->current, 2);
    // Restored circles that are right walk the lamps to green, but send nothing unpressed.
    Run(panel, 0.1f, 5);
    EXPECT_EQ(panel.GetLamps()[0]->colour, 2);
    EXPECT_EQ(caller.Count("win"), 1);
    panel.Abort();
}

TEST_F(PuzzleGamesTest, IdsFromTheDataAreKeysNeverCode)
{
    cl_MGPanel panel;
    auto element = ParseElement(R"(
<minigame type="panel" backdrop="b" shot="s" clickobject="c" buttonnode="n" turnsound="t" buttonsound="p">
  <circle id="&quot;x&quot;] = 1 _globals.hacked = true --" rightsymbol="1" node="n" clickobject="c1"><symbols>1 2</symbols></circle>
  <scoreboard sound="s"><item id="l" patchitemid="p"/></scoreboard>
</minigame>)");
    panel.FromXml(element.get());
    panel.Start("p", &caller.logic);
    panel.rotateCircle(0, 1);
    panel.Abort();
    EXPECT_EQ(Lua("_globals.hacked"), "nil");
    EXPECT_EQ(Lua("_globals.mg_mastermind['\"x\"] = 1 _globals.hacked = true --'].symbol"), "1");

    cl_MGStoneWheels wheels;
    auto stones = ParseElement(R"(
<minigame type="stonewheel" wheelRotSpeed="2" turnsound="t" buttonsound="b" backdrop="b" shot="s" co_check="c">
  <wheel id="&quot;w&quot;]={} _globals.hacked2=true --" nodename="n" co_turn_left="l" co_turn_right="r" startsymbol="1"><symbols>1 2</symbols></wheel>
</minigame>)");
    wheels.FromXml(stones.get());
    wheels.Start("w", &caller.logic);
    wheels.Abort();
    EXPECT_EQ(Lua("_globals.hacked2"), "nil");
}

const char* const kStoneWheels = R"(
<minigame name="mg_stones" type="stonewheel" wheelRotSpeed="2" turnsound="turn" buttonsound="press"
          backdrop="stones" shot="stones_shot" co_check="co_check">
  <help><patch>help</patch><condition>return true</condition></help>
  <wheel id="a" nodename="wa" co_turn_left="co_a_l" co_turn_right="co_a_r" startsymbol="1"><symbols>1 2 3 2</symbols></wheel>
  <wheel id="b" nodename="wb" co_turn_left="co_b_l" co_turn_right="co_b_r" startsymbol="5"><symbols>4 5 6</symbols></wheel>
  <wheel id="bare" nodename="wc" co_turn_left="co_c_l" co_turn_right="co_c_r" startsymbol="1"/>
  <events><right>x</right><wrong>y</wrong></events>
  <codes>
    <combination condition="return _globals.allowed" event="first"><wheel id="a">2</wheel><wheel id="b">4</wheel></combination>
    <combination condition="return true" event="second"><wheel id="a">2</wheel><wheel id="b">4</wheel></combination>
    <combination condition="return true" event="third"><wheel id="a">3</wheel></combination>
    <combination condition="" event="never"><wheel id="a">1</wheel></combination>
  </codes>
</minigame>)";

TEST_F(PuzzleGamesTest, StoneWheelsTurnCheckTheFirstMatchingCombinationAndKeepTheirSymbols)
{
    cl_MGStoneWheels game;
    auto element = ParseElement(kStoneWheels);
    game.FromXml(element.get());
    ASSERT_EQ(game.GetWheels().size(), 2u);  // the wheel without symbols is refused
    EXPECT_EQ(log.Count("has no symbols"), 1);
    ASSERT_EQ(game.GetCombinations().size(), 4u);
    game.Start("mg_stones", &caller.logic);

    // Left from the first symbol selects the last; the turn lasts 1 / speed seconds and
    // clicks during it are dropped.
    game.RotateOneWheel(0, cl_MGStoneWheels::kTurnLeft);
    EXPECT_EQ(game.GetWheels()[0]->symbol, 2);
    EXPECT_TRUE(game.IsRotating());
    game.KeyPressed(cl_MGStoneWheels::kKeyEscape);
    EXPECT_EQ(caller.Count("exit"), 0);
    Run(game, 0.1f, 4);
    EXPECT_TRUE(game.IsRotating());
    Run(game, 0.1f, 2);
    EXPECT_FALSE(game.IsRotating());
    // The later 2 positions the wheel: right from it wraps to 1.
    game.RotateOneWheel(0, cl_MGStoneWheels::kTurnRight);
    EXPECT_EQ(game.GetWheels()[0]->symbol, 1);
    Run(game, 0.1f, 6);
    game.RotateOneWheel(0, cl_MGStoneWheels::kTurnLeft);
    Run(game, 0.1f, 6);
    game.RotateOneWheel(1, cl_MGStoneWheels::kTurnLeft);
    Run(game, 0.1f, 6);
    EXPECT_FALSE(game.IsRotating());
    EXPECT_EQ(game.GetWheels()[1]->symbol, 4);

    // a=2, b=4: the first combination matches but its condition is false, so nothing is sent
    // and the second (same symbols) is never tried.
    game.checkCombination();
    EXPECT_TRUE(caller.Events().empty());
    lua.ExecuteString("_globals.allowed = true");
    game.checkCombination();
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"first"}));
    // a=1: the combination with an empty condition never fires.
    game.RotateOneWheel(0, cl_MGStoneWheels::kTurnRight);
    Run(game, 0.1f, 6);
    game.checkCombination();
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"first"}));

    // A run stopped in mid-turn: the symbol is saved; the next run has no wheel turning.
    game.RotateOneWheel(1, cl_MGStoneWheels::kTurnRight);
    game.Abort();
    EXPECT_EQ(Lua("_globals.mg_stonewheels.a.symbol"), "1");
    EXPECT_EQ(Lua("_globals.mg_stonewheels.b.symbol"), "5");
    game.Start("mg_stones", &caller.logic);
    EXPECT_FALSE(game.IsRotating());
    EXPECT_EQ(game.GetWheels()[1]->symbol, 5);
    EXPECT_EQ(game.GetWheels()[1]->referenceSymbol, 5);
    game.Abort();
}

TEST_F(PuzzleGamesTest, SymbolLockStoresPositionsAtOnceAndOpensAtThreeFiveSeven)
{
    cl_MGSymbolLock lock;
    auto element = ParseElement(R"(<minigame name="mg_lock" type="symbollock"><sounds><up>u</up><down>d</down><open>o</open></sounds></minigame>)");
    lock.FromXml(element.get());
    EXPECT_EQ(lock.GetOpenSound(), "o");
    lua.ExecuteString("_globals.mg_symbollock_links = 3 _globals.mg_symbollock_mitte = 5 _globals.mg_symbollock_rechts = 0");
    lock.Start("mg_lock", &caller.logic);
    EXPECT_TRUE(lock.hasInt("links"));

    // Up from 0 stores 7 at once.
    lock.updatePosition("rechts", -1);
    EXPECT_EQ(Lua("_globals.mg_symbollock_rechts"), "7");
    lock.startRotation("rechts", true);
    EXPECT_TRUE(lock.IsRotating());
    // Escape during a turn does nothing; the turn takes half a second.
    lock.KeyPressed(cl_MGSymbolLock::kKeyEscape);
    Run(lock, 0.1f, 5);
    EXPECT_TRUE(lock.IsRotating());
    EXPECT_TRUE(caller.Events().empty());
    // At the end of the turn the lock is solved; there is no sound to wait for here, so it
    // opens at once rather than never.
    Run(lock, 0.1f, 1);
    EXPECT_FALSE(lock.IsRotating());
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"win"}));

    lock.updatePosition("rechts", 1);
    EXPECT_EQ(Lua("_globals.mg_symbollock_rechts"), "0");
    lock.KeyPressed(cl_MGSymbolLock::kKeyEscape);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"win", "lose"}));
    lock.Abort();
}

TEST_F(PuzzleGamesTest, SymbolLockCheatKeyHasNoTimeLimit)
{
    cl_MGSymbolLock lock;
    lock.Start("mg_lock", &caller.logic);
    for (int i = 0; i < 3; ++i) {
        lock.KeyReleased(cl_Minigame::kCheatKey);
        Run(lock, 0.1f, 50);
    }
    EXPECT_EQ(caller.Count("_cheat"), 1);
    lock.Abort();
}

std::string Fortune(const std::string& speed, const std::string& colours, const std::string& maxSpeed = "1.5")
{
    return R"(<minigame name="mg_fortune" type="wheeloffortune"><wheelnode nodename="wheel" rounds="2" speed=")" + speed +
           R"(" startfield="0" maxfieldspeed=")" + maxSpeed + R"("><colors>)" + colours +
           R"(</colors><repeatcolors>3</repeatcolors></wheelnode></minigame>)";
}

TEST_F(PuzzleGamesTest, FortuneSpinsToTheScriptedColourAndEndsAtAnySpeed)
{
    lua.ExecuteString("_globals.gluecksrad = {round = 2, answers = {1, 3}}");
    struct st_Case {
        std::string speed, colours, maxSpeed;
        bool playable;
    } const cases[] = {
        {"2", "4", "1.5", true},
        {"10", "4", "30", true},  // speed x frame time reaches 1
        {"25", "4", "100", true},
        {"2", "0", "1.5", false},  // no colours: no wheel
        {"0", "4", "1.5", false},  // no speed: it would never stop
    };
    for (const st_Case& c : cases) {
        cl_MGFortune wheel;
        auto element = ParseElement(Fortune(c.speed, c.colours, c.maxSpeed));
        wheel.FromXml(element.get());
        EXPECT_EQ(wheel.IsPlayable(), c.playable) << c.speed << " " << c.colours;
        const int before = caller.Count("gameDone");
        wheel.Start("mg_fortune", &caller.logic);
        if (c.playable)
            EXPECT_EQ(wheel.GetFieldsToGo(), 26);  // 4 x 2 x 3 + 2 - 0
        int frames = 0;
        while (wheel.IsSpinning() && frames < 10000) {
            wheel.Update(0.1f);
            ++frames;
        }
        EXPECT_FALSE(wheel.IsSpinning()) << c.speed;
        EXPECT_EQ(caller.Count("gameDone"), before + 1) << c.speed << " " << c.colours;
        wheel.Abort();
    }
}

TEST_F(PuzzleGamesTest, FortuneNumberKeysSpinAgainAndEscapeSendsNothing)
{
    lua.ExecuteString("_globals.gluecksrad = {round = 1, answers = {1}}");
    cl_OgreLogLines ogre;
    cl_MGFortune wheel;
    auto element = ParseElement(Fortune("2", "4"));
    wheel.FromXml(element.get());
    wheel.Start("mg_fortune", &caller.logic);
    EXPECT_EQ(wheel.GetFieldsToGo(), 24);
    wheel.KeyPressed(cl_MGFortune::kKeyOne + 3);  // key 4: colour index 3
    EXPECT_EQ(wheel.GetFieldsToGo(), 27);
    wheel.KeyPressed(cl_MGFortune::kKeyEscape);  // no manager here: nothing happens
    EXPECT_TRUE(caller.Events().empty());
    wheel.Abort();
    // Each spin is logged with its colour, numbered as the story's answers are.
    std::vector<std::string> spins;
    for (const std::string& line : ogre.lines)
        if (line.rfind("Wheel of fortune", 0) == 0)
            spins.push_back(line);
    EXPECT_EQ(spins, (std::vector<std::string>{"Wheel of fortune spins to colour 1", "Wheel of fortune spins to colour 4"}));
}

TEST_F(PuzzleGamesTest, MalformedDefinitionsAreLoggedWithTheirRow)
{
    struct st_Case {
        std::unique_ptr<cl_Minigame> game;
        const char* xml;
        const char* message;
    };
    st_Case cases[] = {
        {std::make_unique<cl_MGPanel>(), "<minigame type=\"panel\"/>", "lacks its attribute 'backdrop'"},
        {std::make_unique<cl_MGPanel>(), "<minigame type=\"panel\"/>", "has no 'scoreboard'"},
        {std::make_unique<cl_MGStoneWheels>(), "<minigame type=\"stonewheel\" wheelRotSpeed=\"-1\"/>",
         "is no positive number"},
        {std::make_unique<cl_MGSymbolLock>(), "<minigame type=\"symbollock\"/>", "has no 'sounds'"},
        {std::make_unique<cl_MGFortune>(), "<minigame type=\"wheeloffortune\"/>", "has no 'wheelnode'"},
    };
    for (st_Case& c : cases) {
        auto element = ParseElement(c.xml);
        c.game->FromXml(element.get());
        c.game->FromXml(nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << c.message << "\n" << log.All();
        EXPECT_TRUE(log.Contains("row 1")) << c.xml;
    }
}

// Each turn the panel or the stone wheels take shows in the game's log with the symbol it
// leads to, so a watcher knows which clicks counted.
TEST_F(PuzzleGamesTest, PanelAndStoneWheelsLogEachTurnTheyTake)
{
    cl_OgreLogLines ogre;
    cl_MGPanel panel;
    auto element = ParseElement(kPanel);
    panel.FromXml(element.get());
    panel.Start("mg_panel", &caller.logic);
    panel.rotateCircle(0, 1);
    panel.rotateCircle(1, -1);
    panel.Abort();

    cl_MGStoneWheels stones;
    element = ParseElement(kStoneWheels);
    stones.FromXml(element.get());
    stones.Start("mg_stones", &caller.logic);
    stones.RotateOneWheel(1, cl_MGStoneWheels::kTurnRight);
    const int symbol = stones.GetWheels()[1]->symbol;
    stones.Abort();

    std::vector<std::string> turns;
    for (const std::string& line : ogre.lines)
        if (line.rfind("Panel circle", 0) == 0 || line.rfind("Stone wheel", 0) == 0)
            turns.push_back(line);
    EXPECT_EQ(turns, (std::vector<std::string>{"Panel circle 'c1' turns to symbol 2", "Panel circle 'c2' turns to symbol 3",
                                                    "Stone wheel 'b' turns to symbol " + std::to_string(symbol)}));
}

}  // namespace
