/*
 * Computes HUD positions and sizes as fractions of the screen, with no state and no drawing.
 * ComputePillarbox finds how much of the screen the bars take, and LayoutPillarboxBars turns that
 * into rectangles.
 */
#include "GUI/hud/HudLayout.h"
#include <algorithm>
#include <cmath>

st_Pillarbox ComputePillarbox(float aspect, float minAspect, float maxAspect)
{
    st_Pillarbox box;
    // Written as a negation so that NaN is refused too; the default box is returned.
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
        return box;
    // With aspect 2.0 and maxAspect 1.6, each pillar is (1 - 0.8) / 2 = 0.1 wide. The letterbox
    // case mirrors this.
    if (maxAspect < aspect)
        box.pillarWidth = (1.0f - maxAspect / aspect) / 2.0f;
    else if (minAspect > aspect)
        box.letterboxHeight = (1.0f - aspect / minAspect) / 2.0f;
    return box;
}

st_PillarboxBars LayoutPillarboxBars(const st_Pillarbox& box, float widthPx, float heightPx)
{
    st_PillarboxBars bars;
    // One pixel in the other axis' units, as the bars have always been laid out; before the
    // first frame the viewport reads 0 pixels and the bars simply meet the edges.
    const float px = heightPx > 0.0f ? 1.0f / heightPx : 0.0f;
    const float py = widthPx > 0.0f ? 1.0f / widthPx : 0.0f;
    const float p = box.pillarWidth, l = box.letterboxHeight;
    if (p > 0.0f) {
        bars.sidesShown = true;
        // Each bar reaches past the screen edges and slightly into the picture, so rounding leaves
        // no gap.
        bars.left = {-px, -py, p + 2 * px, 1 + 2 * py};
        bars.right = {1 - p - px, -py, p + 2 * px, 1 + 2 * py};
    }
    if (l > 0.0f) {
        bars.topBottomShown = true;
        bars.top = {-px, -py, 1 + 2 * px, l + 2 * py};
        bars.bottom = {-px, 1 - l - py, 1 + 2 * px, l + 2 * py};
    }
    return bars;
}

// Swings between 0.8 and 1.2, once per unit of the clock; 0.25 gives 1.2.
float HotspotPulseScale(float pulseClock)
{
    const float twoPi = 6.28318530718f;
    return 1.0f + 0.2f * std::sin(twoPi * pulseClock);
}

st_HudRect PlaceHotspotMarker(float x, float y, float width, float height, float scale)
{
    const float w = width * scale, h = height * scale;
    return {x - w / 2.0f, y - h / 2.0f, w, h};
}

void PlaceTextAbove(float x, float y, float w, float h, const st_TextPlacementArea& area, float& left,
                    float& top)
{
    const float m = area.margin, p = area.pillarWidth, l = area.letterboxHeight;
    left = x - w / 2.0f;
    left = std::max(left, m + p);
    // Applied last, so text too wide for the area keeps its right margin and overruns the left.
    left = std::min(left, 1.0f - w - m - p);
    top = y - 2.0f * area.fontSize - h;
    top = std::max(top, m + l);
    top = std::min(top, 1.0f - h - m - l);
}
