#include "minigames/cl_MGEasy.h"

bool cl_MGEasy::Update(float seconds)
{
    // Without the base update the cheat period never runs out.
    return !m_ExitRequested;
}

void cl_MGEasy::KeyPressed(int key)
{
    if (key == kKeyEscape)
        m_ExitRequested = true;
}

void cl_MGEasy::OnStart(const std::string& name)
{
    cl_FullscreenMinigame::OnStart(name);
    m_ExitRequested = false;
}

void cl_MGEasy::OnAbort()
{
    cl_FullscreenMinigame::OnAbort();
}
