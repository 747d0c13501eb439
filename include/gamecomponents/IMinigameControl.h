#pragma once
#include <string>
#include "common/Seam.h"

class cl_AssetLogic;

// What the story's commands ask of the minigames, which sit above the game components. The
// minigame manager installs itself through cl_Seam<IMinigameControl>; without it no minigame
// starts.
class IMinigameControl {
public:
    // The caller's logic hears the game's events; null: nobody does.
    virtual void StartMinigame(const std::string& name, cl_AssetLogic* caller) = 0;
    virtual void StopMinigame() = 0;
    virtual bool IsGameActive() const = 0;

protected:
    ~IMinigameControl() = default;
};
