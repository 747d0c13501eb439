#pragma once
#include <memory>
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
class cl_PartyGui;

// The user interface: HUD and main menu, and the input routing to them.
class cl_GUISystem : public ISingleton<cl_GUISystem>, public ICommandReceiver, public IGameTimeListener {
public:
    cl_GUISystem();
    virtual ~cl_GUISystem();

    void Init(Ogre::SceneManager* sceneManager, Ogre::RenderWindow* window, lua_State* lua);
    cl_IngameMenu* GetIngameMenu() const { return m_IngameMenu.get(); }
    cl_MainMenu* GetMainMenu() const { return m_MainMenu.get(); }
    cl_PartyGui* GetPartyGui() const { return m_PartyGui.get(); }

    bool KeyPressed(const OIS::KeyEvent& event) { return true; }
    bool KeyReleased(const OIS::KeyEvent& event) { return true; }
    bool MouseMoved(const OIS::MouseEvent& event) { return true; }
    bool MousePressed(const OIS::MouseEvent& event, OIS::MouseButtonID button) { return true; }
    bool MouseReleased(const OIS::MouseEvent& event, OIS::MouseButtonID button) { return true; }

    bool ExecuteCmd(cl_Command* command) override;
    void Update(float dt) override {}

private:
    std::unique_ptr<cl_IngameMenu> m_IngameMenu;
    std::unique_ptr<cl_MainMenu> m_MainMenu;
    std::unique_ptr<cl_PartyGui> m_PartyGui;
    bool m_Initialised = false;
};
