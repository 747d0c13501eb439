#pragma once
// The arithmetic of the HUD's panels (inventory bar, party portraits, dialogue choices), apart
// from OGRE's overlays so it tests without a window. Sizes are fractions of the screen.
#include <string>
#include <vector>
#include "GUI/hud/HudLayout.h"

// ---- Inventory bar ----

// Seconds an icon takes to drop into its slot and fade in.
constexpr float kInventoryArrivalTime = 1.5f;

// Where icon `index` of `count` goes inside a bar of barWidth × barHeight, for an icon of the
// given scale (0 hidden, 1 normal, 2 zoomed) and arrival timer. aspect: viewport width / height
// in pixels (the icons are square on screen). The row is centred and takes 1/16 of the bar per
// icon, less when more icons must fit; an icon grows around its centre and stands on the bar's
// bottom edge; while arriving it starts above and left of its slot and eases in.
st_HudRect InventoryIconRect(float barWidth, float barHeight, float aspect, int count, int index, float scale,
                             float fadeTimer);

// The icon's opacity while its arrival timer still runs (remaining > 0, after this frame's
// step): it fades in, holds and, with the bar closed, fades out again; with the bar open it
// stays opaque from half-way on.
float InventoryArrivalAlpha(float remaining, bool barOpen);

// One frame's change of an icon's scale: an open bar grows the hovered icon towards 2 and the
// others towards 1; a closed bar shrinks them to 0, except for an arriving icon, which shows
// at 1.
float StepInventoryIconScale(float scale, bool barOpen, bool hovered, bool arriving, float dt);

// ---- Party portraits ----

// Portrait `index` inside the row's container: 1/16 of the screen wide, square on screen.
st_HudRect PartyPortraitRect(int index, float aspect);

// "icon_" + id, then "_" + tag, then "_active" for the current character, otherwise
// "_selected" when under the mouse.
std::string PartyPortraitMaterialName(const std::string& id, const std::string& tag, bool active, bool selected);

// ---- Dialogue choices ----

// The panel's height after one frame moving towards the target at most speed × dt.
float StepPanelHeight(float height, float target, float speed, float dt);

// The index to highlight: i when it names one of count lines, else -1.
int ClampChoiceIndex(int index, int count);

// The first line (screen rectangles, in list order) that holds the point; -1 when none.
int ChoiceIndexAt(const std::vector<st_HudRect>& lines, float x, float y);

// Whether the rectangle holds the point (left and top edges inclusive, right and bottom not).
bool RectContains(const st_HudRect& rect, float x, float y);
