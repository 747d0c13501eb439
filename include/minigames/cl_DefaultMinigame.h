#pragma once
#include "minigames/cl_FullscreenMinigame.h"

// Stands in for every minigame the data does not define: an empty full-screen scene that no
// key ends; only the cheat key lets the story go on.
class cl_DefaultMinigame : public cl_FullscreenMinigame {
};
