#pragma once
#include "GUI/hud/cl_HudPanel.h"

// The party portraits panel; hidden while the party has fewer than two members.
class cl_PartyGui : public cl_HudPanel {
public:
    // Shown only when active and the party has at least two members.
    bool IsShown(int partySize) const { return m_Active && partySize >= 2; }
};
