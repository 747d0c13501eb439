#pragma once

// The full-screen movie player. Movies are not played in the game yet: it never plays.
class cl_VideoPlayer {
public:
    bool IsPlaying() const { return false; }
    void StopMovie() {}
};
