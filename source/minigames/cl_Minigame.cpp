#include "minigames/cl_Minigame.h"

#include <OgreLogManager.h>
#include "assets/cl_AssetLogic.h"
#include "common/Logger.h"

bool cl_Minigame::Update(float seconds)
{
    testCheat(false, seconds);
    return true;
}

void cl_Minigame::KeyReleased(int key)
{
    if (key == kCheatKey)
        testCheat(true, 0.0f);
}

void cl_Minigame::testCheat(bool released, float seconds)
{
    if (!released) {
        m_CheatTimer += seconds;
        if (m_CheatTimer > kCheatPeriod) {
            m_CheatTimer = 0.0f;
            m_CheatCount = 0;
        }
        return;
    }
    if (++m_CheatCount >= kCheatReleases) {
        m_CheatCount = 0;
        m_CheatTimer = 0.0f;
        SendToCaller("_cheat");
    }
}

void cl_Minigame::Start(const std::string& name, cl_AssetLogic* caller)
{
    m_Caller = caller;
    OnStart(name);
    m_CheatTimer = 0.0f;
    m_CheatCount = 0;
}

void cl_Minigame::Abort()
{
    OnAbort();
    m_Caller = nullptr;
}

void cl_Minigame::SendToCaller(const std::string& event)
{
    if (!m_Caller)
        return;
    // Said in the log so a story that hangs can be traced to what the game reported; the
    // program's log file has it too, beside the game's start and end.
    const std::string line = "Minigame event '" + event + "' to '" + m_Caller->GetId() + "'";
    LOG_INFO("%s", line.c_str());
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(line);
    m_Caller->Send(event, nullptr);
}
