#pragma once
#include <chrono>
#include "common/GameTime.h"

// The game clock on OGRE's root timer. Without an OGRE root (tools, tests) it reads a steady clock.
class cl_OgreGameTime : public cl_GameTime {
public:
    cl_OgreGameTime();
    ~cl_OgreGameTime() override;

    void TriggerUpdates(float dt) override;
    float GetTimeSinceLastUpdate() override;
    int GetTimeNow() override;

private:
    double NowMilliseconds();

    double m_LastUpdate = 0.0;
    std::chrono::steady_clock::time_point m_Start;
};
