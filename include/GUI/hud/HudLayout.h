#pragma once
// The HUD's placement arithmetic, apart from OGRE's overlays so it tests without a window.
// Screen positions are fractions of the viewport (0..1, y downwards).

struct st_HudRect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Black bars that keep the picture inside an aspect-ratio range: side bars (pillar width, a
// fraction of the screen width) when the viewport is wider than the maximum, top and bottom
// bars (letterbox height) when it is narrower than the minimum.
struct st_Pillarbox {
    float pillarWidth = 0.0f;
    float letterboxHeight = 0.0f;
};

// aspect: viewport width / height in pixels; 0 (no viewport yet) gives no bars.
st_Pillarbox ComputePillarbox(float aspect, float minAspect, float maxAspect);

// The four bars for a viewport of widthPx × heightPx pixels. Each reaches one pixel past the
// screen's edges so no gap shows there. A bar of zero extent is not shown.
struct st_PillarboxBars {
    st_HudRect left, right, top, bottom;
    bool sidesShown = false;
    bool topBottomShown = false;
};
st_PillarboxBars LayoutPillarboxBars(const st_Pillarbox& box, float widthPx, float heightPx);

// Hot-spot markers pulse once a second by ±20 %.
float HotspotPulseScale(float pulseClock);
// A marker of the given size, scaled and centred on its position.
st_HudRect PlaceHotspotMarker(float x, float y, float width, float height, float scale);

// Where a text block of width w and height h goes when it belongs above the anchor (x, y):
// it ends two character heights above the anchor, kept the margin away from the screen's
// edges and off the bars. When it cannot fit, the right and bottom bounds win.
struct st_TextPlacementArea {
    float fontSize = 0.0f;
    float margin = 0.02f;
    float pillarWidth = 0.0f;
    float letterboxHeight = 0.0f;
};
void PlaceTextAbove(float x, float y, float w, float h, const st_TextPlacementArea& area, float& left,
                    float& top);
