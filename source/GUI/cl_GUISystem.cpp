#include "GUI/cl_GUISystem.h"
#include "GUI/cl_IngameMenu.h"
#include "GUI/cl_MainMenu.h"
#include "GUI/cl_PartyGui.h"
#include "common/Registration.h"
#include "common/Seam.h"
#include "common/cl_CommandTable.h"

namespace {
// No command is carried out yet; each one says so.
const cl_CommandTable<cl_GUISystem> s_Commands("gui", OTHERCMD_NOT_BUILT_YET);
} // namespace

cl_GUISystem::cl_GUISystem()
    : m_IngameMenu(new cl_IngameMenu), m_MainMenu(new cl_MainMenu), m_PartyGui(new cl_PartyGui)
{
    // The scenes below reach the HUD only through its seam.
    cl_Seam<IIngameHud>::Install(m_IngameMenu.get());
}

cl_GUISystem::~cl_GUISystem()
{
    cl_Seam<IIngameHud>::Uninstall(m_IngameMenu.get());
    if (m_Initialised) {
        UnregisterClockListenerIfAny(this);
        UnRegisterCmdReceiverIfAny("gui");
    }
}

void cl_GUISystem::Init(Ogre::SceneManager* sceneManager, Ogre::RenderWindow* window, lua_State* lua)
{
    if (m_Initialised)
        return;
    RegisterCmdReceiverIfAny(this, "gui");
    RegisterClockListenerIfAny(this, "gui", 0);
    m_Initialised = true;
}

bool cl_GUISystem::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
