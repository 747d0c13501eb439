// The GUI system: the "gui" commands and their argument checks, key bindings, and where keys
// and the mouse go.
#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include <Overlay/OgreOverlayElement.h>
#include "GUI/menu/cl_MainMenu.h"
#include "common/Command.h"
#include "support/ArgumentMakers.h"
#include "support/HudWorld.h"

namespace {

// Adds nothing to HudTest; it only gives these tests a suite name of their own.
class GUISystem : public HudTest {};

// A row checks the return value and the effect separately, because a refused command must also
// leave the HUD and the key bindings as they were.
TEST_F(GUISystem, CommandsActOnlyOnArgumentsOfTheirCountAndTypes)
{
    struct st_Row {
        const char* what;
        const char* id;
        std::vector<cl_Argument> args;
        bool handled;
        // Runs on the row's world after the command. For a refused command it returns true when
        // nothing has changed, so true means "as expected" and not "the command ran". Rows that
        // simply return true check the return value alone.
        std::function<bool(HudWorld&)> acted;
    };
    // The size is captured by value because the inner lambda is stored in the row and outlives
    // this call. Refused rows ask for 0.0375, the size a new world starts with.
    auto fontSizeIs = [](float size) {
        return [size](HudWorld& w) { return std::abs(w.Hud().GetFontSize() - size) < 1e-6f; };
    };
    auto overlay = [](HudWorld& w) { return w.Hud().GetNamedElement("frame") != nullptr; };
    // F5 has key code 63, so the row that passes "63" as a string names the right key and can be
    // refused only for its type.
    auto bound = [](HudWorld& w) { return w.gui->GetKeyBindings().count(OIS::KC_F5) == 1; };
    const st_Row rows[] = {
        {"print takes anything", "print", {S("x"), I(1)}, true, [](HudWorld&) { return true; }},
        {"a fractional font size", "setfontsize", {D(0.03)}, true, fontSizeIs(0.03f)},
        {"a whole-number font size", "setfontsize", {I(1)}, false, fontSizeIs(0.0375f)},
        {"two font sizes", "setfontsize", {D(0.03), D(0.04)}, false, fontSizeIs(0.0375f)},
        {"a key and a script", "bindkey", {I(OIS::KC_F5), S("print('x')")}, true, bound},
        {"a key without a script", "bindkey", {I(OIS::KC_F5)}, false, [=](HudWorld& w) { return !bound(w); }},
        {"a key as a string", "bindkey", {S("63"), S("x")}, false, [=](HudWorld& w) { return !bound(w); }},
        {"an overlay with whole and fractional numbers", "addCustomOverlay",
         {S("frame"), S("BaseWhiteNoLighting"), I(0), D(0.1), I(1), D(0.5)}, true, overlay},
        {"an overlay with five arguments", "addCustomOverlay",
         {S("frame"), S("BaseWhiteNoLighting"), I(0), D(0.1), I(1)}, false, [=](HudWorld& w) { return !overlay(w); }},
        {"an overlay with a text for a number", "addCustomOverlay",
         {S("frame"), S("BaseWhiteNoLighting"), S("0"), D(0.1), I(1), D(0.5)}, false,
         [=](HudWorld& w) { return !overlay(w); }},
        {"removing an overlay by a number", "removeCustomOverlay", {I(3)}, false, [](HudWorld&) { return true; }},
    };
    for (const st_Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new world for each row: an overlay or a binding left by an accepted row would
        // otherwise make the next refused row fail.
        HudWorld w;
        cl_Command command(row.id);
        // Writing through GetInArg(-1) appends an argument, so the command receives them in the
        // row's order.
        for (const cl_Argument& a : row.args)
            *command.GetInArg(-1) = a;
        EXPECT_EQ(w.gui->ExecuteCmd(&command), row.handled);
        EXPECT_TRUE(row.acted(w));
    }

    HudWorld w;
    cl_Command add("addCustomOverlay");
    // All four numbers are whole here, while the table mixes whole and fractional ones: an overlay
    // accepts either kind, unlike the font size.
    for (const cl_Argument& a : {S("frame"), S("BaseWhiteNoLighting"), I(0), I(0), I(1), I(1)})
        *add.GetInArg(-1) = a;
    // Fatal on failure: without an overlay to remove, the null check at the end would hold for the
    // wrong reason.
    ASSERT_TRUE(w.gui->ExecuteCmd(&add));
    cl_Command remove("removeCustomOverlay");
    *remove.GetInArg(-1) = S("frame");
    EXPECT_TRUE(w.gui->ExecuteCmd(&remove));
    EXPECT_EQ(w.Hud().GetNamedElement("frame"), nullptr);
}

// Storing a binding and running it are separate steps: KeyPressed leaves the counter at 0, and the
// script runs when CheckKeyBinding is called with the key.
TEST_F(GUISystem, ABoundKeyIsStoredButPressingItRunsNothing)
{
    HudWorld w;
    // The bound script reads the variable before writing it, so it needs a number to start from.
    w.scripts.ExecuteString("pressed = 0");
    w.gui->BindKey(OIS::KC_F5, "pressed = pressed + 1");
    w.gui->KeyPressed(OIS::KeyEvent(nullptr, OIS::KC_F5, 0));
    cl_ArgList result;
    w.scripts.ExecuteString("return pressed", result);
    EXPECT_EQ(result.Get(0)->GetInt(), 0);
    w.gui->CheckKeyBinding(OIS::KC_F5);
    // A second list, so that Get(0) reads the new answer whatever the first list still holds.
    cl_ArgList after;
    w.scripts.ExecuteString("return pressed", after);
    EXPECT_EQ(after.Get(0)->GetInt(), 1);
}

// Replaces the menu's input handlers with entries in one shared log, so that a test can compare
// the kind of the events and their order across keys and mouse. Positions are dropped.
class RecordingMenu : public cl_MainMenu {
public:
    void KeyDown(int key) override { log.push_back("down " + std::to_string(key)); }
    void CharInput(const std::string& c) override { log.push_back("char " + c); }
    void MouseMoved(float, float, float wheel) override { log.push_back("move " + std::to_string(int(wheel))); }
    void Click(float, float, int button) override { log.push_back("click " + std::to_string(button)); }
    std::vector<std::string> log;
};

// An event only refers to its state: the state lives in the table of the test's moves.
struct st_Mouse {
    // Window size and relative motion are the same in each event; only the position and the wheel
    // vary.
    st_Mouse(int x, int y, int wheel = 0)
    {
        state.width = 800;
        state.height = 600;
        state.X.abs = x;
        state.Y.abs = y;
        state.X.rel = 8;
        state.Y.rel = -6;
        state.Z.rel = wheel;
    }
    // A temporary st_Mouse lives until the end of the full expression, so it outlasts the call
    // that gets its event. An event kept in a variable would need a named st_Mouse beside it.
    OIS::MouseEvent Event() const { return OIS::MouseEvent(nullptr, state); }
    OIS::MouseState state;
};

TEST_F(GUISystem, InputReachesTheMenuTheHudAndTheMinigameByTheRules)
{
    HudWorld w;
    cl_FakeMinigame minigame;
    // The GUI system takes ownership in the next line; this plain pointer stays for reading the
    // log and is valid as long as the GUI system keeps the menu.
    auto* menu = new RecordingMenu;
    w.gui->SetMainMenu(std::unique_ptr<cl_MainMenu>(menu));
    // The menu shows only with a scene of its own.
    menu->Init(w.gl.root->createSceneManager());

    // Hidden menu: keys go nowhere but the HUD, the mouse reaches the minigame.
    w.gui->KeyPressed(OIS::KeyEvent(nullptr, OIS::KC_A, 'a'));
    w.gui->MouseMoved(st_Mouse(400, 300).Event());
    EXPECT_TRUE(menu->log.empty());
    EXPECT_EQ(minigame.moves.size(), 1u);
    float dx = 0, dy = 0;
    // The delta is the relative motion as a share of the window: 8 / 800 = 0.01 and -6 / 600 =
    // -0.01.
    w.gui->GetMouseDelta(dx, dy);
    EXPECT_FLOAT_EQ(dx, 0.01f);
    EXPECT_FLOAT_EQ(dy, -0.01f);

    menu->Show("");
    w.gui->KeyPressed(OIS::KeyEvent(nullptr, OIS::KC_A, 'a'));
    // The event brings no character (0), yet the menu must receive "7": the text comes from the
    // numpad key's code, 71.
    w.gui->KeyPressed(OIS::KeyEvent(nullptr, OIS::KC_NUMPAD7, 0));
    // Character 0xE4 must arrive as UTF-8, which takes two bytes: 0xC0 + 3 = 0xC3 and 0x80 + 0x24
    // = 0xA4.
    w.gui->KeyPressed(OIS::KeyEvent(nullptr, OIS::KC_A, 0xE4));
    // A key release leaves no entry in the expected log.
    w.gui->KeyReleased(OIS::KeyEvent(nullptr, OIS::KC_A, 'a'));
    w.gui->MouseMoved(st_Mouse(400, 300, 120).Event());
    // The menu clicks on release: the left press is missing from its log, and "click 1" comes from
    // the right button's release. The press still reaches the minigame, even under the shown menu.
    w.gui->MousePressed(st_Mouse(400, 300).Event(), OIS::MB_Left);
    w.gui->MouseReleased(st_Mouse(400, 300).Event(), OIS::MB_Right);
    const std::vector<std::string> expected = {"down 30", "char a", "down 71", "char 7", "down 30", "char \xC3\xA4",
                                               "move 120", "click 1"};
    EXPECT_EQ(menu->log, expected);
    EXPECT_EQ(minigame.moves.size(), 1u) << "a move over the shown menu does not reach the minigame";
    EXPECT_EQ(minigame.presses, std::vector<int>{OIS::MB_Left});

    // No minigame running: a press reaches only the HUD (the pointer shrinks).
    minigame.active = false;
    menu->Hide();
    Ogre::OverlayElement* pointer = Ogre::OverlayManager::getSingleton().getOverlayElement("_mousepointer");
    // Taken before the press, as the check is relative. The pointer's left edge stays at 400 / 800
    // = 0.5 from the last move; a press that placed it would give 10 / 800 = 0.0125.
    const float width = pointer->getWidth();
    w.gui->MousePressed(st_Mouse(10, 10).Event(), OIS::MB_Left);
    EXPECT_EQ(minigame.presses.size(), 1u);
    EXPECT_LT(pointer->getWidth(), width);
    EXPECT_FLOAT_EQ(pointer->getLeft(), 0.5f) << "the HUD places the pointer on moves only";
}

TEST_F(GUISystem, SpaceReachesTheHudOnlyWhileItIsVisible)
{
    HudWorld w;
    cl_FakeMinigame minigame;
    // Gives SPACE something to mark, so that the first check can fail only because of the hidden
    // HUD.
    minigame.AddSpot("door", 0.5f, 0.5f);
    w.Hud().Hide();
    w.gui->KeyPressed(OIS::KeyEvent(nullptr, OIS::KC_SPACE, ' '));
    EXPECT_FALSE(w.Hud().AreHotspotsShown());
    w.Hud().Show();
    // Pressed again because the first press was lost, not kept for later: showing the HUD does not
    // make up for it.
    w.gui->KeyPressed(OIS::KeyEvent(nullptr, OIS::KC_SPACE, ' '));
    EXPECT_TRUE(w.Hud().AreHotspotsShown());
    w.gui->KeyReleased(OIS::KeyEvent(nullptr, OIS::KC_SPACE, ' '));
    EXPECT_FALSE(w.Hud().AreHotspotsShown());
}

} // namespace
