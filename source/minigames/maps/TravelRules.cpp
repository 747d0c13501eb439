/*
 * Reports when a moving point has come at least m_Distance from the last accepted one; Advance()
 * refuses until Start() succeeds.
 */
#include "minigames/maps/TravelRules.h"

bool cl_TravelTrail::Start(const st_MapPoint& p)
{
    m_Last = p;
    m_Started = IsUsable();
    return m_Started;
}

bool cl_TravelTrail::Advance(const st_MapPoint& p)
{
    if (!m_Started)
        return false;
    const float dx = p.x - m_Last.x;
    const float dy = p.y - m_Last.y;
    // A step of (3, 4) with distance 5 counts, as 25 is not below 25.
    if (dx * dx + dy * dy < m_Distance * m_Distance)
        return false;
    m_Last = p;
    return true;
}
