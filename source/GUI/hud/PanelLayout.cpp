/*
 * Holds the arithmetic for the inventory bar, party portraits and dialogue choices, with no stored
 * state. Callers pass in the current value and the frame time and keep the result for the next
 * frame. Positions are fractions of the screen, and -1 stands for no choice.
 */
#include "GUI/hud/PanelLayout.h"
#include <algorithm>
#include <cmath>
#include "common/CommonIncludes.h"

namespace {

const int kMinimumSlots = 16;
const float kPortraitWidth = 0.0625f;

float SafeAspect(float aspect)
{
    return aspect > 0.0f && std::isfinite(aspect) ? aspect : 4.0f / 3.0f;
}

} // namespace

st_HudRect InventoryIconRect(float barWidth, float barHeight, float aspect, int count, int index, float scale,
                             float fadeTimer)
{
    // Fewer than 16 items do not enlarge the icons. With barWidth 0.8 and 4 items, w is 0.05 and
    // the centred row starts at 0.4 - 0.1 = 0.3.
    const int slots = std::max(count, kMinimumSlots);
    const float w = barWidth / static_cast<float>(slots);
    const float h = w * SafeAspect(aspect);
    const float x0 = barWidth / 2.0f - static_cast<float>(count) * w / 2.0f;
    const float slotLeft = x0 + static_cast<float>(index) * w;
    const float e = EaseInEaseOut(std::min(std::max(fadeTimer / kInventoryArrivalTime, 0.0f), 1.0f));
    const float halfPi = 1.57079632679f;
    st_HudRect rect;
    // Half of the extra width goes to the left, so a scaled icon stays centred on its slot; its
    // bottom edge stays put as it grows. At e = 1 the icon sits 0.05 left and 0.1 up, and at e = 0
    // it is in its slot.
    rect.left = slotLeft - 0.05f * e - (scale / 2.0f - 0.5f) * w;
    rect.top = barHeight - 0.1f * std::cos((1.0f - e) * halfPi) - h * scale;
    rect.width = scale * w;
    rect.height = scale * h;
    return rect;
}

float InventoryArrivalAlpha(float remaining, bool barOpen)
{
    const float t = std::min(std::max(remaining / kInventoryArrivalTime, 0.0f), 1.0f);
    // With the bar open the icon stays opaque through the second half, instead of fading out.
    if (barOpen && t < 0.5f)
        return 1.0f;
    const float v = EaseInEaseOut(t);
    float f;
    if (v <= 0.5f)
        f = v;
    else if (v <= 0.9f)
        f = 0.5f;
    else
        f = 5.0f * (1.0f - v);
    return 2.0f * f;
}

float StepInventoryIconScale(float scale, bool barOpen, bool hovered, bool arriving, float dt)
{
    // Ten units per second: growing from 1 to 2 under the mouse takes 0.1 s. Opening and closing
    // the bar use double that rate.
    const float step = 10.0f * dt;
    if (barOpen) {
        if (hovered)
            return scale < 2.0f ? std::min(scale + step, 2.0f) : scale;
        if (scale > 1.0f)
            return std::max(scale - step, 1.0f);
        if (scale < 1.0f)
            return std::min(scale + 2.0f * step, 1.0f);
        return scale;
    }
    if (arriving)
        return 1.0f;
    return scale > 0.0f ? std::max(scale - 2.0f * step, 0.0f) : scale;
}

st_HudRect PartyPortraitRect(int index, float aspect)
{
    st_HudRect rect;
    rect.left = static_cast<float>(index) * kPortraitWidth;
    rect.top = 0.0f;
    rect.width = kPortraitWidth;
    rect.height = kPortraitWidth * SafeAspect(aspect);
    return rect;
}

std::string PartyPortraitMaterialName(const std::string& id, const std::string& tag, bool active, bool selected)
{
    std::string name = "icon_" + id;
    if (!tag.empty())
        name += "_" + tag;
    if (active)
        name += "_active";
    else if (selected)
        name += "_selected";
    return name;
}

float StepPanelHeight(float height, float target, float speed, float dt)
{
    const float limit = std::fabs(speed * dt);
    // Within reach the target itself, so the animation ends exactly on it.
    if (std::fabs(target - height) <= limit)
        return target;
    return target > height ? height + limit : height - limit;
}

int ClampChoiceIndex(int index, int count)
{
    return index >= 0 && index < count ? index : -1;
}

// The right and bottom edges are excluded, so touching rectangles do not both claim a point on
// their shared edge.
bool RectContains(const st_HudRect& rect, float x, float y)
{
    return x >= rect.left && x < rect.left + rect.width && y >= rect.top && y < rect.top + rect.height;
}

int ChoiceIndexAt(const std::vector<st_HudRect>& lines, float x, float y)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (RectContains(lines[i], x, y))
            return static_cast<int>(i);
    return -1;
}
