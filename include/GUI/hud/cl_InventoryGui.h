#pragma once
#include "GUI/hud/cl_HudPanel.h"

// The inventory bar at the bottom edge of the screen.
class cl_InventoryGui : public cl_HudPanel {};
