#pragma once
#include <string>
#include "common/Seam.h"

// The full-screen movie player of the game components. It installs itself through
// cl_Seam<IMoviePlayer>; without one no movie plays.
class IMoviePlayer {
public:
    // Stops any running movie and plays the named one.
    virtual void PlayMovie(const std::string& name) = 0;
    virtual bool isPlaying() const = 0;
    virtual void StopMovie() = 0;

protected:
    ~IMoviePlayer() = default;
};
