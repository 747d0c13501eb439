#pragma once

// A text element that measures its caption: the texture printer reaches the game's own text
// area (GUI layer) through it.
class IMeasuredText {
public:
    virtual ~IMeasuredText() = default;
    // Width of the caption's first line as a fraction of the viewport width.
    virtual float GetStringWidth() = 0;
};
