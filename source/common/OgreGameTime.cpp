#include "common/OgreGameTime.h"
#include <cstdint>
#include <OgreRoot.h>
#include <OgreTimer.h>

cl_OgreGameTime::cl_OgreGameTime() : m_Start(std::chrono::steady_clock::now())
{
}

cl_OgreGameTime::~cl_OgreGameTime() = default;

double cl_OgreGameTime::NowMilliseconds()
{
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (root && root->getTimer())
        return static_cast<double>(root->getTimer()->getMilliseconds());
    // No OGRE root: a steady clock counted from the clock's creation.
    auto elapsed = std::chrono::steady_clock::now() - m_Start;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void cl_OgreGameTime::TriggerUpdates(float dt)
{
    cl_GameTime::TriggerUpdates(dt);
    m_LastUpdate = NowMilliseconds();
}

float cl_OgreGameTime::GetTimeSinceLastUpdate()
{
    return static_cast<float>(NowMilliseconds() - m_LastUpdate);
}

int cl_OgreGameTime::GetTimeNow()
{
    // An unsigned 32-bit millisecond count, handed out as an int.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(NowMilliseconds())));
}
