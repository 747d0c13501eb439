#pragma once

// What the debug link asks of the application: pausing the game clock and stepping it by hand.
// The application installs it through cl_Seam<INetGameControl>; without it the time requests
// are skipped.
class INetGameControl {
public:
    virtual void SetPaused(bool paused) = 0;
    // Added to the next frame's step (also while paused).
    virtual void IncGameTimeDelta(float seconds) = 0;

protected:
    ~INetGameControl() = default;
};
