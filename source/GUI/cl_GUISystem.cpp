/*
 * Ties the in-game HUD and the main menu to input, the clock and script commands. Input events
 * arrive in pixels, are turned into fractions of the window and are passed to the HUD, the menu or
 * a running minigame. Script commands addressed to "gui" go through a table of handlers that check
 * their arguments before acting. Both menus exist from construction, while Init adds the command
 * and clock registrations that the destructor later takes back.
 */
#include "GUI/cl_GUISystem.h"
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreUTFString.h>
#include "GUI/IMinigameInput.h"
#include "GUI/menu/cl_MainMenu.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/ScriptSystem.h"
#include "common/Seam.h"
#include "common/cl_CommandTable.h"

namespace {

// Lets a script write 1 as well as 1.0 where a handler uses this test.
bool IsNumber(int type)
{
    return type == cl_Argument::TYPE_INT || type == cl_Argument::TYPE_DOUBLE;
}

// Scripts that call a command with the wrong arguments learn why nothing happened.
bool Mismatch(cl_CommandArgs& args, const char* expected)
{
    LOG_WARNING("The gui command '%s' needs %s; it is ignored.", args.GetId().c_str(), expected);
    return false;
}

// Reports success without looking at its arguments, so scripts may call it freely.
bool Print(cl_GUISystem&, cl_CommandArgs&)
{
    return true;
}

bool BindKeyCmd(cl_GUISystem& gui, cl_CommandArgs& args)
{
    if (args.Count() != 2 || args.Type(0) != cl_Argument::TYPE_INT || args.Type(1) != cl_Argument::TYPE_STRING)
        return Mismatch(args, "a key code and a script text");
    gui.BindKey(OIS::KeyCode(args.Int(0)), args.Str(1));
    return true;
}

// Demands a fractional argument: a whole number such as 1 is refused with the warning, unlike in
// AddCustomOverlay.
bool SetFontSize(cl_GUISystem& gui, cl_CommandArgs& args)
{
    if (args.Count() != 1 || args.Type(0) != cl_Argument::TYPE_DOUBLE)
        return Mismatch(args, "one fractional character height");
    gui.GetIngameMenu()->SetFontSize(float(args.Double(0)));
    return true;
}

bool AddCustomOverlay(cl_GUISystem& gui, cl_CommandArgs& args)
{
    if (args.Count() != 6 || args.Type(0) != cl_Argument::TYPE_STRING || args.Type(1) != cl_Argument::TYPE_STRING ||
        !IsNumber(args.Type(2)) || !IsNumber(args.Type(3)) || !IsNumber(args.Type(4)) || !IsNumber(args.Type(5)))
        return Mismatch(args, "a name, a material and four numbers");
    gui.GetIngameMenu()->AddCustomOverlay(args.Str(0), args.Str(1), float(args.Double(2)), float(args.Double(3)),
                                          float(args.Double(4)), float(args.Double(5)));
    return true;
}

bool RemoveCustomOverlay(cl_GUISystem& gui, cl_CommandArgs& args)
{
    if (args.Count() != 1 || args.Type(0) != cl_Argument::TYPE_STRING)
        return Mismatch(args, "one name");
    gui.GetIngameMenu()->RemoveCustomOverlay(args.Str(0));
    return true;
}

// The names are the ones scripts use. This array must stay above s_Commands, which is built from
// it.
const st_CommandRow<cl_GUISystem> s_Rows[] = {
    {"print", Print},
    {"bindkey", BindKeyCmd},
    {"setfontsize", SetFontSize},
    {"addCustomOverlay", AddCustomOverlay},
    {"removeCustomOverlay", RemoveCustomOverlay},
};
const cl_CommandTable<cl_GUISystem> s_Commands("gui", s_Rows, OTHERCMD_UNKNOWN_ERROR);

// The numeric keypad's keys type their digits too.
const struct {
    OIS::KeyCode key;
    const char* digit;
} kKeypadDigits[] = {
    {OIS::KC_NUMPAD0, "0"}, {OIS::KC_NUMPAD1, "1"}, {OIS::KC_NUMPAD2, "2"}, {OIS::KC_NUMPAD3, "3"},
    {OIS::KC_NUMPAD4, "4"}, {OIS::KC_NUMPAD5, "5"}, {OIS::KC_NUMPAD6, "6"}, {OIS::KC_NUMPAD7, "7"},
    {OIS::KC_NUMPAD8, "8"}, {OIS::KC_NUMPAD9, "9"},
};

// One typed character as UTF-8, encoded by OGRE's display string.
std::string Utf8(unsigned int codePoint)
{
    Ogre::UTFString text;
    text.append(1, Ogre::UTFString::unicode_char(codePoint));
    return text.asUTF8();
}

// Gives null both when no minigame handler is installed and when no game is active, so callers
// need a single test.
IMinigameInput* ActiveMinigame()
{
    IMinigameInput* minigames = cl_Seam<IMinigameInput>::Get();
    return minigames && minigames->IsGameActive() ? minigames : nullptr;
}

} // namespace

cl_GUISystem::cl_GUISystem() : m_IngameMenu(new cl_IngameMenu), m_MainMenu(new cl_MainMenu)
{
    // The scenes and sequences below reach the HUD only through its seams.
    cl_Seam<IIngameHud>::Install(m_IngameMenu.get());
    cl_Seam<IHudTexts>::Install(m_IngameMenu.get());
}

// The seams are withdrawn first, while the HUD still exists, so nobody can reach a destroyed HUD
// through them. The clock and command registrations are undone only if Init made them.
cl_GUISystem::~cl_GUISystem()
{
    cl_Seam<IHudTexts>::Uninstall(m_IngameMenu.get());
    cl_Seam<IIngameHud>::Uninstall(m_IngameMenu.get());
    if (m_Initialised) {
        UnregisterClockListenerIfAny(this);
        UnRegisterCmdReceiverIfAny("gui");
    }
    if (m_IngameMenu)
        m_IngameMenu->DeInit();
    m_IngameMenu.reset();
    if (m_MainMenu)
        m_MainMenu->DeInit();
    m_MainMenu.reset();
    m_KeyBindings.clear();
}

// A second call does nothing. The three parameters are not used.
void cl_GUISystem::Init(Ogre::SceneManager*, Ogre::RenderWindow*, lua_State*)
{
    if (m_Initialised)
        return;
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr()) {
        // The overlay manager owns its factories and frees them when it goes.
        if (!overlays->getOverlayElementFactoryMap().count("RuvoTextArea"))
            overlays->addOverlayElementFactory(new cl_RuvoTextAreaOverlayElementFactory);
    }
    RegisterCmdReceiverIfAny(this, "gui");
    RegisterClockListenerIfAny(this, "gui", 0);
    // Comes after the factory is registered, because the HUD's text overlays are elements of that
    // type.
    m_IngameMenu->Init();
    m_Initialised = true;
}

// Null is ignored, which keeps m_MainMenu non-null; Update and the input handlers use it without
// checking. The old menu is shut down before it is replaced.
void cl_GUISystem::SetMainMenu(std::unique_ptr<cl_MainMenu> menu)
{
    if (!menu)
        return;
    if (m_MainMenu)
        m_MainMenu->DeInit();
    m_MainMenu = std::move(menu);
}

void cl_GUISystem::Update(float dt)
{
    m_IngameMenu->Update(dt);
    m_MainMenu->Update(dt);
}

// Binding a key again replaces its earlier script.
void cl_GUISystem::BindKey(OIS::KeyCode key, const std::string& script)
{
    m_KeyBindings[key] = script;
}

void cl_GUISystem::CheckKeyBinding(OIS::KeyCode key)
{
    auto it = m_KeyBindings.find(key);
    if (it == m_KeyBindings.end())
        return;
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(it->second);
}

bool cl_GUISystem::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

// ---- Input ----

void cl_GUISystem::ReadMouse(const OIS::MouseEvent& event, float& x, float& y) const
{
    const OIS::MouseState& state = event.state;
    // Converts pixels to fractions of the window: 400 in a window 800 wide gives 0.5. A size of
    // zero gives 0 instead of a division by zero.
    x = state.width > 0 ? float(state.X.abs) / float(state.width) : 0.0f;
    y = state.height > 0 ? float(state.Y.abs) / float(state.height) : 0.0f;
}

// The HUD and the menu are tested separately, so one key press can reach both. The result is true
// on every path because OIS stops delivering buffered events when a listener returns false.
bool cl_GUISystem::KeyPressed(const OIS::KeyEvent& event)
{
    if (m_IngameMenu->IsVisible())
        m_IngameMenu->KeyPressed(event.key);
    if (!m_MainMenu->IsShown())
        return true;
    m_MainMenu->KeyDown(event.key);
    // Codes below 32 are control characters, not text; keys such as backspace reach the menu
    // through KeyDown alone.
    if (event.text >= 32)
        m_MainMenu->CharInput(Utf8(event.text));
    for (const auto& keypad : kKeypadDigits)
        if (keypad.key == event.key)
            m_MainMenu->CharInput(keypad.digit);
    return true;
}

bool cl_GUISystem::KeyReleased(const OIS::KeyEvent& event)
{
    if (m_IngameMenu->IsVisible())
        m_IngameMenu->KeyReleased(event.key);
    return true;
}

bool cl_GUISystem::MouseMoved(const OIS::MouseEvent& event)
{
    ReadMouse(event, m_MouseX, m_MouseY);
    const OIS::MouseState& state = event.state;
    // Movement is scaled like the position: 8 pixels in a window 800 wide gives 0.01.
    m_MouseDeltaX = state.width > 0 ? float(state.X.rel) / float(state.width) : 0.0f;
    m_MouseDeltaY = state.height > 0 ? float(state.Y.rel) / float(state.height) : 0.0f;
    m_IngameMenu->MouseMoved(m_MouseX, m_MouseY);
    // The HUD hears every move, but a shown menu keeps it from the minigame.
    if (m_MainMenu->IsShown())
        m_MainMenu->MouseMoved(m_MouseX, m_MouseY, float(state.Z.rel));
    else if (IMinigameInput* minigame = ActiveMinigame())
        minigame->MouseMoved(m_MouseX, m_MouseY);
    return true;
}

bool cl_GUISystem::MousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID button)
{
    // Read into locals, so the stored mouse position changes only in MouseMoved.
    float x = 0.0f, y = 0.0f;
    ReadMouse(event, x, y);
    m_IngameMenu->MousePressed(x, y);
    if (IMinigameInput* minigame = ActiveMinigame())
        minigame->MouseDown(x, y, int(button));
    return true;
}

// The menu acts on release; MousePressed sends it nothing.
bool cl_GUISystem::MouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID button)
{
    float x = 0.0f, y = 0.0f;
    ReadMouse(event, x, y);
    m_IngameMenu->MouseReleased(x, y);
    if (m_MainMenu->IsShown())
        m_MainMenu->Click(x, y, int(button));
    return true;
}
