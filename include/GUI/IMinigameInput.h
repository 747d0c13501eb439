#pragma once
#include <vector>
#include "common/Seam.h"

struct st_HotSpotEntry;

// What the GUI asks of the running minigame, which sits above it: the mouse moves and
// presses it routes there and the hot spots the HUD marks. Reached through
// cl_Seam<IMinigameInput>; the minigame manager installs itself. Without it no minigame runs.
class IMinigameInput {
public:
    virtual bool IsGameActive() const = 0;
    // The running minigame appends its own markers to the scene's.
    virtual void FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots) = 0;
    virtual void MouseMoved(float x, float y) = 0;
    virtual void MouseDown(float x, float y, int button) = 0;

protected:
    ~IMinigameInput() = default;
};
