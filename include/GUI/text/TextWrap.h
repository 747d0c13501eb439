#pragma once
// Word wrap and line measure of overlay captions over a glyph-advance function, free of OGRE,
// so that text layout can be checked without a window.
//
// Horizontal measures are in clip units: the whole viewport width is 2.0.
#include <cstddef>
#include <functional>
#include <string>

// How wide the glyphs of one text element are.
struct st_TextMetrics {
    std::function<float(char32_t)> advance;  // advance of a glyph other than a space, clip units
    float spaceWidth = 0.0f;                  // advance of a space, clip units
    float spacingOffset = 0.0f;               // added after every glyph that is not a space
};

// CR, LF and NEL end a line.
inline bool IsTextLineBreak(char32_t c)
{
    return c == U'\r' || c == U'\n' || c == char32_t(0x85);
}

// The text word-wrapped into an element of the given width (relative units, half the clip
// units). Lines are joined by CR LF; blank lines and leading spaces are dropped, runs of spaces
// inside a line are kept, and a word wider than the limit stands alone on its line. With
// shrinking on, the limit after each wrap becomes the width of the line just ended (never less
// than elementWidth). Wrapping the result again gives the same text.
std::u32string WrapText(const std::u32string& text, const st_TextMetrics& metrics, float elementWidth,
                        bool shrinking);

// Width in clip units of the line that starts at start and runs to the next line break.
float MeasureTextLine(const std::u32string& text, std::size_t start, const st_TextMetrics& metrics);
