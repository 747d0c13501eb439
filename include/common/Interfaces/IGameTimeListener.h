#pragma once

// Anything that changes over time registers with the game clock and is stepped once per frame.
class IGameTimeListener {
public:
    virtual ~IGameTimeListener() = default;
    // dt: this listener's step in seconds (its group's scaled and capped step; 0 for critical updates).
    virtual void Update(float dt) = 0;
};
