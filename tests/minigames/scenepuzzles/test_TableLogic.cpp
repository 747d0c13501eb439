// The altar table's rules over a stand-in scene and script globals.
#include <gtest/gtest.h>
#include <cmath>
#include <algorithm>
#include <map>
#include "minigames/cl_MGTableLogic.h"

namespace {

typedef cl_MGTableLogic L;

// Globals, events, sounds and the scene's looks, with button sheets that play by themselves.
class cl_FakeStage : public IMGTableStage {
public:
    // The position runs on in fractions while frame is the whole number that the logic sees. Speed
    // is in frames per second and is negative for a sheet played backwards.
    struct st_Sheet {
        float position = 0.0f;
        float speed = 0.0f;
        bool enabled = false;
        int frame = 0;
    };

    std::map<std::string, int> ints;
    std::map<std::string, bool> bools;
    std::vector<std::string> events;
    std::vector<std::string> sounds;
    int difficulty = 0;
    std::vector<std::string> taskStates = {"tisch"};
    int clickObjectInits = 0;
    // Buttons count from 1 to 10, so entry 0 stays unused here and in glow. The same goes for
    // discAngle with discs 1 to 3.
    st_Sheet sheets[11];
    bool glow[11] = {};
    std::map<std::string, std::string> materials;  // "entity#sub" -> material
    float discAngle[4] = {};
    Ogre::Vector3 cylinder = Ogre::Vector3::ZERO;
    bool cylinderVisible = true;
    Ogre::Vector2 reflection = Ogre::Vector2::ZERO;
    // Counts the calls that change or read the scene's looks, but not globals, events or sounds.
    // The test of cancelled animations depends on this split, so a new scene function should count
    // as well.
    int sceneCalls = 0;

    bool GetBool(const std::string& key) override { return bools.count(key) && bools[key]; }
    // Looks the key up before using operator[], which would insert it. Reading a global must leave
    // no entry, since a test tells from ints.count whether the logic wrote it.
    int GetInt(const std::string& key) override { return ints.count(key) ? ints[key] : 0; }
    void SetBool(const std::string& key, bool value) override { bools[key] = value; }
    void SetInt(const std::string& key, int value) override { ints[key] = value; }
    void Send(const std::string& event) override { events.push_back(event); }
    void PlaySound(const std::string& id) override { sounds.push_back(id); }
    int GetDifficulty() override { return difficulty; }
    // The item can be in several states at once, for example "tisch" together with "no1".
    bool TaskItemInState(const std::string& state) override
    {
        return std::find(taskStates.begin(), taskStates.end(), state) != taskStates.end();
    }
    void InitClickObjects() override { ++clickObjectInits; }
    // Leaves speed and enabled alone, so a running sheet goes on from the new frame.
    void SetButtonFrame(int b, int frame) override
    {
        ++sceneCalls;
        sheets[b].frame = frame;
        sheets[b].position = float(frame);
    }
    void StartButtonFlip(int b, int from, float speed) override
    {
        ++sceneCalls;
        sheets[b].position = float(from);
        sheets[b].frame = from;
        sheets[b].speed = speed;
        sheets[b].enabled = true;
    }
    // Time passes for a sheet only in this call, so a button that the logic stops reading stands
    // still. Nothing ends the sheet at its last frame: the logic has to notice the end and call
    // StopButton.
    void ReadButton(int b, float dt, int& ahead, int& current) override
    {
        ++sceneCalls;
        st_Sheet& sheet = sheets[b];
        if (sheet.enabled) {
            sheet.position += sheet.speed * dt;
            // Floor rounds down in both directions of play: going forwards 2.9 is still frame 2,
            // going backwards 5.9 is already frame 5.
            sheet.frame = int(std::floor(sheet.position));
        }
        // This stage has no separate frame ahead, so both results are the same.
        ahead = current = sheet.frame;
    }
    void StopButton(int b, int frame) override
    {
        ++sceneCalls;
        sheets[b].enabled = false;
        sheets[b].frame = frame;
    }
    void SetGlow(int b, bool on) override
    {
        ++sceneCalls;
        glow[b] = on;
    }
    void SetMaterial(const std::string& entity, const std::string& material, int sub) override
    {
        ++sceneCalls;
        materials[entity + "#" + std::to_string(sub)] = material;
    }
    void TurnDisc(int disc, float degrees) override
    {
        ++sceneCalls;
        // Turns add up and are not wrapped at 360, so tests can tell a full turn from none.
        discAngle[disc] += degrees;
    }
    void MoveCylinder(const Ogre::Vector3& delta) override
    {
        ++sceneCalls;
        cylinder += delta;
    }
    void SetCylinderVisible(bool visible) override
    {
        ++sceneCalls;
        cylinderVisible = visible;
    }
    void ScrollReflection(const Ogre::Vector2& delta) override
    {
        ++sceneCalls;
        reflection += delta;
    }
    void SetReflectionScroll(const Ogre::Vector2& scroll) override
    {
        ++sceneCalls;
        reflection = scroll;
    }

    // Discs count from 1 but kDiscs from 0. A disc whose material was never set gives an empty
    // string, which the hint test uses as the sign that nothing touched it.
    std::string Disc(int d) { return materials[std::string(L::kDiscs[d - 1]) + "#0"]; }
    std::string Top() { return materials[std::string(L::kCylinder) + "#1"]; }
    int Count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }

    // Index i stands for button i + 1. All ten globals are written, the false ones too, and the
    // array reference makes a pattern of another length fail to compile.
    void SetPattern(const int (&on)[10])
    {
        for (int i = 0; i < 10; ++i)
            bools["knopf_" + std::to_string(i + 1)] = on[i] != 0;
    }
};

// Buttons 2, 5, 7, 9 and 10 are on in the first pattern, and 4, 5, 7, 8 and 10 in the second.
const int kPart1Right[10] = {0, 1, 0, 0, 1, 0, 1, 0, 1, 1};
const int kPart2Right[10] = {0, 0, 0, 1, 1, 0, 1, 1, 0, 1};

// The stage is declared before the logic because members are built in that order and the logic is
// constructed on the stage.
struct st_Table {
    cl_FakeStage stage;
    cl_MGTableLogic logic{stage};

    st_Table()
    {
        // Each sound gets its own name as its id, so tests can compare the list of played sounds
        // with plain names.
        for (int i = 0; i < L::SOUND_COUNT; ++i)
            logic.SetSound(static_cast<L::en_Sound>(i), L::kSoundNames[i]);
    }
    // Runs frames of 0.05 s until nothing moves (at most 20 s).
    void Settle()
    {
        // The limit on frames turns an animation that never ends into a failed expectation instead
        // of a test that hangs.
        for (int i = 0; i < 400 && logic.IsAnimating(); ++i)
            logic.Update(0.05f);
    }
    void ClickButton(int b) { logic.Click(L::TARGET_BUTTON, b, false); }
    void ClickDisc(int d) { logic.Click(L::TARGET_DISC, d, false); }
};

// Button indices do not follow the numbers in the entity names: co_button10 is button 6, which
// moves co_button06 to 7 and co_button09 to 10. The globals and patterns use the index.
TEST(TableLogic, ClickTargetsByEntityName)
{
    struct {
        const char* name;
        L::en_Target target;
        int index;
    } cases[] = {
        {"ao_Spiegelzylinder", L::TARGET_CYLINDER, 0}, {"ao_AltarScheibe_aussen", L::TARGET_DISC, 1},
        {"ao_AltarScheibe_Mitte", L::TARGET_DISC, 2},  {"ao_AltarScheibe_innen", L::TARGET_DISC, 3},
        {"co_button01", L::TARGET_BUTTON, 1},          {"co_button05", L::TARGET_BUTTON, 5},
        {"co_button10", L::TARGET_BUTTON, 6},          {"co_button06", L::TARGET_BUTTON, 7},
        {"co_button09", L::TARGET_BUTTON, 10},         {"ao_Altar", L::TARGET_OTHER, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the 0 expected for the cylinder and for other entities proves that
        // ClassifyHit wrote it.
        int index = -1;
        EXPECT_EQ(L::ClassifyHit(c.name, index), c.target) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST(TableLogic, EnteringPartOneReportsThePattern)
{
    {
        // All discs are at 0 here, yet disc 1 stays dark because the buttons are wrong. The hints
        // on the discs need the right pattern first.
        st_Table wrong;
        wrong.logic.OnSceneLoaded();
        EXPECT_EQ(wrong.stage.events, (std::vector<std::string>{"start", "wrong_buttons"}));
        EXPECT_EQ(wrong.stage.Top(), "Altar_zylinder_top");
        EXPECT_EQ(wrong.stage.Disc(1), "scheibe_aus");
        EXPECT_EQ(wrong.stage.clickObjectInits, 1);
    }
    {
        st_Table right;
        right.stage.SetPattern(kPart1Right);
        // A disc has nine positions of 40 degrees, so position 3 is shown as 120. Being away from
        // 0, it also keeps the table in part one although the buttons are right.
        right.stage.ints["wheel_1"] = 3;
        right.logic.OnSceneLoaded();
        EXPECT_EQ(right.stage.events, (std::vector<std::string>{"start", "buttons"}));
        EXPECT_EQ(right.stage.Top(), "Altar_zylinder_top_glow");
        EXPECT_FLOAT_EQ(right.stage.discAngle[1], 120.0f);
        EXPECT_TRUE(right.stage.glow[2]);
        EXPECT_FALSE(right.stage.glow[1]);
        EXPECT_EQ(right.stage.sheets[2].frame, 6);
    }
}

// The outer disc counts up and wraps from 8 to 0, while the middle one counts down and wraps from
// 0 to 8. The globals and sounds change at the click, before any frame has run.
TEST(TableLogic, DiscClicksInPartOneWrapAndTurnTheirWay)
{
    st_Table t;
    t.logic.OnSceneLoaded();
    t.stage.ints["wheel_1"] = 8;
    t.ClickDisc(2);
    t.ClickDisc(1);
    EXPECT_EQ(t.stage.ints["wheel_2"], 8);
    EXPECT_EQ(t.stage.ints["wheel_1"], 0);
    EXPECT_EQ(t.stage.sounds, (std::vector<std::string>{"wheel2", "wheel1"}));
    // The middle disc takes 0.75 s, the outer one 1 s.
    for (int i = 0; i < 16; ++i)
        t.logic.Update(0.05f);
    EXPECT_NEAR(t.stage.discAngle[2], -40.0f, 1e-4);
    EXPECT_NEAR(t.stage.discAngle[1], 32.0f, 1e-3);
    EXPECT_FALSE(t.logic.CanClickWheel(1)) << "a turning disc does not react";
    t.ClickDisc(1);
    EXPECT_EQ(t.stage.ints["wheel_1"], 0);
    EXPECT_TRUE(t.logic.CanClickWheel(2));
    t.Settle();
    EXPECT_NEAR(t.stage.discAngle[1], 40.0f, 1e-4);
}

// Both globals are set although the pattern has 0 in these places, so "buttons" is sent only if
// the check leaves the two out. A click must neither change the global nor play a sound.
TEST(TableLogic, ButtonsThreeAndEightDoNotPlayInPartOne)
{
    st_Table t;
    t.stage.SetPattern(kPart1Right);
    t.stage.bools["knopf_3"] = true;
    t.stage.bools["knopf_8"] = true;
    t.stage.ints["wheel_1"] = 1;  // stays in part one
    t.logic.OnSceneLoaded();
    EXPECT_EQ(t.stage.Count("buttons"), 1) << "their globals do not count";
    for (int b : {3, 8}) {
        EXPECT_FALSE(t.logic.Hover(L::TARGET_BUTTON, b, false).use);
        t.ClickButton(b);
    }
    EXPECT_TRUE(t.stage.bools["knopf_3"]);
    EXPECT_TRUE(t.stage.sounds.empty());
    EXPECT_TRUE(t.logic.Hover(L::TARGET_BUTTON, 1, false).use);
}

// Switching on plays the sheet from frame 0 to 6 and switching off plays it back. The global
// changes at the click, but the glow waits for the sheet: still dark at frame 1, lit at frame 3.
TEST(TableLogic, AButtonFlipsGlowsAndIsCheckedWhenItEnds)
{
    st_Table t;
    t.logic.OnSceneLoaded();
    t.ClickButton(2);
    EXPECT_TRUE(t.stage.bools["knopf_2"]);
    EXPECT_EQ(t.stage.sounds, (std::vector<std::string>{"button_on"}));
    EXPECT_FALSE(t.logic.CanClickButton(2)) << "a flipping button does not react";
    t.logic.Update(0.1f);  // frame 1
    EXPECT_FALSE(t.stage.glow[2]);
    t.logic.Update(0.15f);  // frame 3
    EXPECT_TRUE(t.stage.glow[2]);
    t.Settle();
    EXPECT_EQ(t.stage.sheets[2].frame, 6);
    EXPECT_FALSE(t.stage.sheets[2].enabled);
    t.ClickButton(2);
    EXPECT_EQ(t.stage.sounds.back(), "button_off");
    EXPECT_LT(t.stage.sheets[2].speed, 0.0f);
    t.Settle();
    EXPECT_EQ(t.stage.sheets[2].frame, 0);
    EXPECT_FALSE(t.stage.glow[2]);
}

// "buttons" goes out at every check that finds the pattern right, "juhuu" only when it was wrong
// at the check before. The disc click therefore adds a "buttons" but no "juhuu", and switching
// button 2 off and on again earns a second one.
TEST(TableLogic, JuhuuWhenThePatternBecomesRightAgain)
{
    st_Table t;
    int pattern[10];
    std::copy(kPart1Right, kPart1Right + 10, pattern);
    pattern[1] = 0;  // button 2 off: one click from right
    t.stage.SetPattern(pattern);
    // Keeps the outer disc away from 0. With all discs home, the right pattern would start the
    // transition.
    t.stage.ints["wheel_1"] = 1;
    t.logic.OnSceneLoaded();
    t.ClickButton(2);
    t.Settle();
    EXPECT_EQ(t.stage.Count("juhuu"), 1);
    t.ClickDisc(3);  // another check with the pattern still right
    t.Settle();
    EXPECT_EQ(t.stage.Count("juhuu"), 1);
    EXPECT_EQ(t.stage.Count("buttons"), 2);
    t.ClickButton(2);
    t.Settle();
    t.ClickButton(2);
    t.Settle();
    EXPECT_EQ(t.stage.Count("juhuu"), 2);
}

// The outer disc is home from the start, so its hint comes with each of three checks: on entering
// and after each of two clicks on disc 3. Difficulty -1 gives no hints either, so the rule is
// equality with 0 and not a lower bound.
TEST(TableLogic, DiscHintsOnlyAtDifficultyZero)
{
    for (int difficulty : {0, 1, -1}) {
        SCOPED_TRACE(difficulty);
        st_Table t;
        t.stage.difficulty = difficulty;
        t.stage.SetPattern(kPart1Right);
        t.stage.ints["wheel_2"] = 1;
        t.stage.ints["wheel_3"] = 1;
        t.logic.OnSceneLoaded();
        t.ClickDisc(3);
        t.Settle();
        t.ClickDisc(3);
        t.Settle();
        const int hints = difficulty == 0 ? 3 : 0;
        EXPECT_EQ(t.stage.Count("wheel1"), hints);
        EXPECT_EQ(t.stage.Count("buttons"), 3);
        EXPECT_EQ(t.stage.Disc(1), difficulty == 0 ? "scheibe_an" : "");
        // Middle home, inner still out.
        for (int i = 0; i < 1; ++i) {
            // The middle disc counts down, so a single click takes it from 1 to 0.
            t.ClickDisc(2);
            t.Settle();
        }
        EXPECT_EQ(t.stage.ints["wheel_2"], 0);
        EXPECT_EQ(t.stage.Count("wheel2"), difficulty == 0 ? 1 : 0);
        EXPECT_EQ(t.stage.Disc(3), difficulty == 0 ? "scheibe_aus" : "");
        // wheel_3 is 3 now; six more clicks bring it home and start the transition.
        for (int i = 0; i < 6; ++i) {
            t.ClickDisc(3);
            t.Settle();
        }
        // The transition lights the discs at each difficulty, also where no hint ever set their
        // material.
        EXPECT_EQ(t.stage.Disc(1), "scheibe_an");
        EXPECT_EQ(t.stage.Disc(3), "scheibe_an");
        EXPECT_EQ(t.logic.GetGamestate(), MGTABLE_PART2);
    }
}

// Both globals are 0 as soon as the discs are clicked, so a check at the end of the inner turn
// would already find the table solved. After 12 frames, or 0.6 s, the outer disc still has 0.4 s
// to go, and the one "buttons" is from entering.
TEST(TableLogic, TheCheckWaitsForEveryTurnAndFlip)
{
    st_Table t;
    t.stage.SetPattern(kPart1Right);
    t.stage.ints["wheel_1"] = 8;
    t.stage.ints["wheel_3"] = 8;
    t.logic.OnSceneLoaded();
    t.ClickDisc(1);
    t.ClickDisc(3);  // the inner disc is done after 0.5 s, the outer after 1 s
    for (int i = 0; i < 12; ++i)
        t.logic.Update(0.05f);
    EXPECT_EQ(t.logic.GetGamestate(), MGTABLE_PART1) << "the outer disc still turns";
    EXPECT_EQ(t.stage.Count("buttons"), 1);
    t.Settle();
    EXPECT_EQ(t.logic.GetGamestate(), MGTABLE_PART2);
}

// The last click brings disc 3 home and Settle then runs the turn, the check and the whole
// transition. The ten buttons switch in five pairs with one sound each, and the cylinder follows.
// All button globals are cleared, so part two begins with nothing pressed.
TEST(TableLogic, TheTransitionFlipsPairsRaisesTheCylinderAndStartsPartTwo)
{
    st_Table t;
    t.stage.SetPattern(kPart1Right);
    t.stage.ints["wheel_3"] = 8;
    t.logic.OnSceneLoaded();
    t.ClickDisc(3);
    t.Settle();
    EXPECT_EQ(t.stage.ints["gamestate"], 2);
    for (int b = 1; b <= 10; ++b)
        EXPECT_FALSE(t.stage.bools["knopf_" + std::to_string(b)]) << b;
    // Unpressed buttons rest on different frames in part two: button 1 on 10, button 3 on 4.
    EXPECT_EQ(t.stage.sheets[1].frame, 10);
    EXPECT_EQ(t.stage.sheets[3].frame, 4);
    EXPECT_FALSE(t.stage.glow[2]);
    EXPECT_NEAR(t.stage.cylinder.y, L::kCylinderLift, 1e-3);
    EXPECT_NEAR(t.stage.reflection.y, -1.0f, 1e-4);
    const std::vector<std::string> sounds = {"wheel3",        "button_switch", "button_switch", "button_switch",
                                             "button_switch", "button_switch", "cylinder"};
    EXPECT_EQ(t.stage.sounds, sounds);
    EXPECT_EQ(t.stage.Count("juhuu"), 1) << "the pattern was right on entering: only the transition's";
    const auto part2 = std::find(t.stage.events.begin(), t.stage.events.end(), "part2");
    ASSERT_NE(part2, t.stage.events.end());
    EXPECT_EQ(*(part2 + 1), "juhuu");
}

// A saved gamestate of 1 starts the transition again from its first pair. No frame is run here, so
// the expectations see the state right after loading.
TEST(TableLogic, NothingReactsDuringTheTransition)
{
    st_Table t;
    t.stage.ints["gamestate"] = 1;
    t.logic.OnSceneLoaded();
    EXPECT_EQ(t.stage.sheets[2].frame, 10) << "buttons rest on their part-two frames";
    EXPECT_EQ(t.stage.sheets[1].frame, 7) << "the transition goes on with its first pair";
    for (int b = 1; b <= 10; ++b)
        EXPECT_FALSE(t.logic.Hover(L::TARGET_BUTTON, b, false).use);
    for (int d = 1; d <= 3; ++d)
        EXPECT_FALSE(t.logic.Hover(L::TARGET_DISC, d, false).use);
    t.ClickDisc(1);
    EXPECT_EQ(t.stage.ints["wheel_1"], 0);
}

// Part two keeps one position for all three discs in "wheels", so a click on any disc turns them
// together with one sound and locks all three until they stop.
TEST(TableLogic, PartTwoTurnsAllDiscsTogetherAndWinsOnce)
{
    st_Table t;
    t.stage.ints["gamestate"] = 2;
    t.stage.ints["wheels"] = 8;
    t.logic.OnSceneLoaded();
    EXPECT_NEAR(t.stage.cylinder.y, L::kCylinderLift, 1e-3);
    EXPECT_NEAR(t.stage.reflection.x, 8.0f / 9.0f, 1e-5);
    EXPECT_EQ(t.stage.Disc(2), "scheibe_an");
    t.ClickDisc(2);
    EXPECT_EQ(t.stage.ints["wheels"], 0);
    EXPECT_EQ(t.stage.sounds, (std::vector<std::string>{"wheels"}));
    for (int d = 1; d <= 3; ++d)
        EXPECT_FALSE(t.logic.CanClickWheel(d));
    t.Settle();
    // Loading turns the discs to 8 * 40 = 320 degrees and the click adds 40. The reflection moves
    // by 1/9 a step, from 8/9 to 1, and is not wrapped back to 0 either.
    EXPECT_NEAR(t.stage.discAngle[1], 8 * 40.0f + 40.0f, 1e-3);
    EXPECT_NEAR(t.stage.reflection.x, 1.0f, 1e-4);
    // Setting the pattern: "win" goes out when it is complete, once.
    for (int b = 1; b <= 10; ++b)
        if (kPart2Right[b - 1]) {
            t.ClickButton(b);
            t.Settle();
        }
    EXPECT_EQ(t.stage.Count("win"), 1);
    // Moves the discs away from 0 and runs another check after the win, which must not send the
    // event again.
    t.ClickDisc(1);
    t.Settle();
    EXPECT_EQ(t.stage.Count("win"), 1);
}

// Three things must hold together: part two has begun, the item is in state "tisch", and it is in
// "no1" to be taken or "yes1" to be used. The last three cases each lack one of them and expect no
// cursor and no event.
TEST(TableLogic, TheCylinderIsTakenOrUsedByTheTaskItemsState)
{
    struct {
        std::vector<std::string> states;
        int gamestate;
        bool take, use;
        const char* event;
    } cases[] = {
        {{"tisch", "no1"}, 2, true, false, "zylinder"},
        {{"tisch", "yes1"}, 2, false, true, "zylinder_use"},
        {{"yes1"}, 2, false, false, nullptr},
        {{"tisch", "no1"}, 0, false, false, nullptr},
        {{"tisch"}, 2, false, false, nullptr},
    };
    for (const auto& c : cases) {
        st_Table t;
        t.stage.taskStates = c.states;
        t.stage.ints["gamestate"] = c.gamestate;
        t.logic.OnSceneLoaded();
        // Drops the events sent on entering, so that the comparison below sees only what the click
        // sends.
        t.stage.events.clear();
        const L::st_Cursor cursor = t.logic.Hover(L::TARGET_CYLINDER, 0, false);
        EXPECT_EQ(cursor.take, c.take);
        EXPECT_EQ(cursor.use, c.use);
        t.logic.Click(L::TARGET_CYLINDER, 0, false);
        EXPECT_EQ(t.stage.events, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        if (c.event && std::string(c.event) == "zylinder") {
            EXPECT_FALSE(t.stage.cylinderVisible);
        }
    }
    // Part 0 of the cylinder is its side and part 1 its top. The side's material follows the state
    // "no1" even while the cylinder is hidden.
    st_Table rusty;
    rusty.stage.taskStates = {"no1"};
    rusty.logic.OnSceneLoaded();
    EXPECT_EQ(rusty.stage.materials[std::string(L::kCylinder) + "#0"], "Atlar_Zylinder_Seite_rost");
    EXPECT_FALSE(rusty.stage.cylinderVisible) << "the item does not stand on the table";
}

// The last argument says whether the mouse is in the exit area. Leaving works in each gamestate,
// including the transition, where buttons and discs are dead.
TEST(TableLogic, AClickOnNothingLosesOnlyInTheExitArea)
{
    for (int gamestate : {0, 1, 2}) {
        st_Table t;
        t.stage.ints["gamestate"] = gamestate;
        t.logic.OnSceneLoaded();
        t.stage.events.clear();
        t.logic.Click(L::TARGET_NONE, 0, false);
        EXPECT_TRUE(t.stage.events.empty());
        EXPECT_TRUE(t.logic.Hover(L::TARGET_NONE, 0, true).exit);
        t.logic.Click(L::TARGET_NONE, 0, true);
        EXPECT_EQ(t.stage.events, std::vector<std::string>{"lose"});
    }
}

// Keys 2, 3 and 4 lead to part one, the transition and part two. A jump redraws the buttons from
// their globals, so button 1, which is on, moves to its part-two frame 15 without a glow.
TEST(TableLogic, DeveloperKeysJumpBetweenTheParts)
{
    st_Table t;
    t.stage.bools["knopf_1"] = true;
    t.logic.OnSceneLoaded();
    const float disc = t.stage.discAngle[1];
    t.logic.JumpKey(4);
    EXPECT_EQ(t.logic.GetGamestate(), MGTABLE_PART2);
    EXPECT_EQ(t.stage.sheets[1].frame, 15);
    EXPECT_FALSE(t.stage.glow[1]);
    // The discs were already turned on loading. A jump that applied their positions again would
    // add to the angle.
    EXPECT_EQ(t.stage.discAngle[1], disc);
    EXPECT_FALSE(t.stage.ints.count("gamestate")) << "the jump writes nothing";
    t.logic.JumpKey(3);
    EXPECT_EQ(t.logic.GetGamestate(), MGTABLE_TRANSITION);
    EXPECT_EQ(t.logic.GetTransitionStep(), 1);
    t.logic.JumpKey(2);
    EXPECT_EQ(t.logic.GetGamestate(), MGTABLE_PART1);
}

// A disc and a button are both under way when the animations are cancelled. The 40 frames that
// follow are 2 s, longer than the slowest turn of 1 s, so an animation left running would show up
// in sceneCalls.
TEST(TableLogic, CancelledAnimationsTouchTheSceneNoMore)
{
    st_Table t;
    t.stage.SetPattern(kPart1Right);
    t.stage.ints["wheel_3"] = 8;
    t.logic.OnSceneLoaded();
    t.ClickDisc(3);
    t.ClickButton(1);
    t.logic.Update(0.1f);
    ASSERT_TRUE(t.logic.IsAnimating());
    t.logic.CancelAnimations();
    EXPECT_FALSE(t.logic.IsAnimating());
    const int calls = t.stage.sceneCalls;
    for (int i = 0; i < 40; ++i)
        t.logic.Update(0.05f);
    EXPECT_EQ(t.stage.sceneCalls, calls);
    // The click wrote the new position at once, from 8 to 0, so cancelling the turn loses no
    // progress.
    EXPECT_EQ(t.stage.ints["wheel_3"], 0) << "the globals keep where things were going";
}

}  // namespace
