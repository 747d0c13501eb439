/*
 * Breaks text into lines that fit twice the element width and measures single lines, in the units
 * of the given metrics. WrapText gathers letters into a word, moves finished words into a line,
 * and closes the line with CR LF when the next word would overflow it. A word wider than the limit
 * is not split but gets a line of its own.
 */
#include "GUI/text/TextWrap.h"
#include <algorithm>

namespace {
// Slack in clip units, so that a line measured to exactly the limit still fits.
const float kWrapTolerance = 0.005f;
const char32_t kLineEnd[] = {U'\r', U'\n'};

struct st_WrapState {
    std::u32string result;
    std::u32string line;
    std::u32string word;
    float lineWidth = 0.0f;
    float wordWidth = 0.0f;

    void EndLine()
    {
        result += line;
        result.append(kLineEnd, 2);
    }
    bool Overflows(float spaceWidth, float limit) const
    {
        // With a limit of 0.8, a line of 0.6, a space of 0.05 and a word of 0.14 fit (0.79), while
        // a word of 0.16 wraps (0.81 > 0.805). An empty line never overflows, so no blank line
        // precedes an overlong word.
        return lineWidth + spaceWidth + wordWidth > limit + kWrapTolerance && lineWidth > 0.0f;
    }
    // The word joins the line, or starts the next one when the line would grow too wide.
    void PlaceWord(float spaceWidth, float limit)
    {
        if (Overflows(spaceWidth, limit)) {
            EndLine();
            line.swap(word);
            lineWidth = wordWidth;
        } else if (!line.empty()) {
            line += U' ';
            line += word;
            lineWidth += spaceWidth + wordWidth;
        } else {
            line.swap(word);
            lineWidth = wordWidth;
        }
        word.clear();
        wordWidth = 0.0f;
    }
};
}  // namespace

std::u32string WrapText(const std::u32string& text, const st_TextMetrics& metrics, float elementWidth,
                        bool shrinking)
{
    const float S = metrics.spaceWidth;
    // The element width is a screen fraction and the screen is 2 clip units wide: 0.4 gives a
    // limit of 0.8.
    float limit = 2.0f * elementWidth;
    st_WrapState s;
    s.result.reserve(text.size() + 16);
    for (char32_t c : text) {
        if (IsTextLineBreak(c)) {
            s.PlaceWord(S, limit);
            // An empty line adds nothing: CR LF pairs and blank lines give one break.
            if (!s.line.empty())
                s.EndLine();
            s.line.clear();
            s.lineWidth = 0.0f;
        } else if (c == U' ') {
            if (s.Overflows(S, limit)) {
                s.EndLine();
                // The line just closed narrows the limit for those after it, but not below half
                // the starting limit.
                if (shrinking)
                    limit = std::max(s.lineWidth, elementWidth);
                s.line.clear();
                s.lineWidth = 0.0f;
            } else if (!s.line.empty()) {
                s.line += U' ';
                s.lineWidth += S;
            }
            s.line += s.word;
            s.lineWidth += s.wordWidth;
            s.word.clear();
            s.wordWidth = 0.0f;
        } else {
            s.word += c;
            s.wordWidth += metrics.advance(c) + metrics.spacingOffset;
        }
    }
    // The last word has no space or break behind it, so it is placed here, and no CR LF follows
    // it.
    if (s.Overflows(S, limit)) {
        s.EndLine();
        s.result += s.word;
    } else {
        s.result += s.line;
        if (!s.line.empty())
            s.result += U' ';
        s.result += s.word;
    }
    return s.result;
}

// Stops at the first break after start; a start at or past the end gives 0.
float MeasureTextLine(const std::u32string& text, std::size_t start, const st_TextMetrics& metrics)
{
    float width = 0.0f;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (IsTextLineBreak(c))
            break;
        width += c == U' ' ? metrics.spaceWidth : metrics.advance(c) + metrics.spacingOffset;
    }
    return width;
}
