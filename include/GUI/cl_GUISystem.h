#pragma once
#include <map>
#include <memory>
#include <string>
#include <OIS.h>
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"

namespace Ogre {
class RenderWindow;
class SceneManager;
}
struct lua_State;
class cl_IngameMenu;
class cl_MainMenu;

// The user interface: owns the HUD and the main menu, routes keys and the mouse to them and
// to the running minigame, ticks them, and carries out the "gui" commands.
class cl_GUISystem : public ISingleton<cl_GUISystem>, public ICommandReceiver, public IGameTimeListener {
public:
    cl_GUISystem();
    virtual ~cl_GUISystem();

    // Registers the text element type, the "gui" commands and the clock; sets up the HUD.
    void Init(Ogre::SceneManager* sceneManager, Ogre::RenderWindow* window, lua_State* lua);
    cl_IngameMenu* GetIngameMenu() const { return m_IngameMenu.get(); }
    cl_MainMenu* GetMainMenu() const { return m_MainMenu.get(); }
    // For hosts that bring a menu of their own kind; the old one is let go.
    void SetMainMenu(std::unique_ptr<cl_MainMenu> menu);
    // Last relative mouse motion as fractions of the window.
    void GetMouseDelta(float& dx, float& dy) const
    {
        dx = m_MouseDeltaX;
        dy = m_MouseDeltaY;
    }

    void BindKey(OIS::KeyCode key, const std::string& script);
    // Runs the script bound to the key, if any.
    void CheckKeyBinding(OIS::KeyCode key);
    const std::map<OIS::KeyCode, std::string>& GetKeyBindings() const { return m_KeyBindings; }

    bool KeyPressed(const OIS::KeyEvent& event);
    bool KeyReleased(const OIS::KeyEvent& event);
    bool MouseMoved(const OIS::MouseEvent& event);
    bool MousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID button);
    bool MouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID button);

    bool ExecuteCmd(cl_Command* command) override;
    void Update(float dt) override;

private:
    // Window fractions of the event's absolute position; 0 for a window of no size.
    void ReadMouse(const OIS::MouseEvent& event, float& x, float& y) const;

    std::map<OIS::KeyCode, std::string> m_KeyBindings;
    float m_MouseX = 0.0f;
    float m_MouseY = 0.0f;
    float m_MouseDeltaX = 0.0f;
    float m_MouseDeltaY = 0.0f;
    std::unique_ptr<cl_IngameMenu> m_IngameMenu;
    std::unique_ptr<cl_MainMenu> m_MainMenu;
    bool m_Initialised = false;
};
