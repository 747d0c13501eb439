#pragma once

// The party portraits panel; hidden while the party has fewer than two members.
class cl_PartyGui {
public:
    void SetActive(bool active) { m_Active = active; }
    bool IsActive() const { return m_Active; }
    // Shown only when active and the party has at least two members.
    bool IsShown(int partySize) const { return m_Active && partySize >= 2; }

private:
    bool m_Active = false;
};
