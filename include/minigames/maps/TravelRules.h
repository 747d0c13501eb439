#pragma once
#include "minigames/maps/MapGeometry.h"

// Where the travel map stamps its trail: one mark under the icon at the start, then one each
// time the icon has come the set distance (picture pixels) from the last mark, at most one a
// frame. A distance of 0 or less would stamp a mark every frame: such a trail places none.
class cl_TravelTrail {
public:
    explicit cl_TravelTrail(float distance = 0.0f) : m_Distance(distance) {}

    static bool IsUsableDistance(float distance) { return distance > 0.0f; }
    bool IsUsable() const { return IsUsableDistance(m_Distance); }

    // The first mark goes at p; false (no mark) for an unusable distance.
    bool Start(const st_MapPoint& p);
    // The icon is at p this frame: true when a mark goes there.
    bool Advance(const st_MapPoint& p);

    const st_MapPoint& GetLast() const { return m_Last; }
    float GetDistance() const { return m_Distance; }

private:
    float m_Distance;
    st_MapPoint m_Last;
    bool m_Started = false;
};
