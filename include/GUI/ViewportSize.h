#pragma once

// The size in pixels of the viewport the overlays draw in. The overlay manager knows it only
// after the first overlay render; before that the render system's current viewport, or the
// first viewport of any render target, stands in. False when there is none.
bool CurrentViewportSize(float& width, float& height);
