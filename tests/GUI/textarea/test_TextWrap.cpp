/*
 * Checks the wrapping and line measuring behind the text element without a window or font, using
 * made-up glyphs of equal width. A table runs each text through WrapText, wraps the result again
 * to show that it is stable, and measures the first line of the unwrapped text. A second test
 * starts the measure at different positions.
 */
#include <gtest/gtest.h>
#include <string>
#include "GUI/text/TextWrap.h"

namespace {

// Every glyph 0.1 wide and a space 0.1 (clip units), so widths are easy to count.
st_TextMetrics Metrics(float spacingOffset = 0.0f)
{
    st_TextMetrics m;
    m.advance = [](char32_t) { return 0.1f; };
    m.spaceWidth = 0.1f;
    m.spacingOffset = spacingOffset;
    return m;
}

// Breaks become readable marks and other non-ASCII characters their number, so a failed comparison
// shows where CR and LF differ; U+00E4 prints as <228>.
std::string Visible(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c == U'\r')
            out += "<CR>";
        else if (c == U'\n')
            out += "<LF>";
        else if (c < 128)
            out += char(c);
        else
            out += "<" + std::to_string(unsigned(c)) + ">";
    }
    return out;
}

struct WrapCase {
    const char* what;
    std::u32string text;
    float width;  // element width, relative units (the limit is twice this in clip units)
    bool shrinking;
    float spacingOffset;
    std::u32string wrapped;
    float firstLine;  // clip units, of the unwrapped text
};

} // namespace

TEST(TextWrap, WrapsAndMeasuresLikeTheTextElement)
{
    // Width 1 gives a limit of 2. Twelve a, a space and ten b need 2.3, so the line breaks. With
    // shrinking the limit drops to the 1.2 of the first line, and the remaining 1.3 breaks again;
    // without it 1.3 fits. In the offset case the limit is 0.9: eight glyphs of 0.12 and a space
    // make 1.06.
    const WrapCase cases[] = {
        {"empty", U"", 1.0f, true, 0.0f, U"", 0.0f},
        {"fits on one line", U"ab cd", 1.0f, true, 0.0f, U"ab cd", 0.5f},
        {"blank lines are removed", U"a\r\n\r\nb", 1.0f, true, 0.0f, U"a\r\nb", 0.1f},
        {"LF and NEL become CR LF", U"ab\ncd\u0085ef", 1.0f, true, 0.0f, U"ab\r\ncd\r\nef", 0.2f},
        {"a trailing break stays one break", U"ab\n\n", 1.0f, true, 0.0f, U"ab\r\n", 0.2f},
        {"an over-long word stands alone", U"ab abcdefghijklmnop cd", 0.5f, true, 0.0f,
         U"ab\r\nabcdefghijklmnop\r\ncd", 2.2f},
        {"shrinking on: the limit becomes the wrapped line", U"aaaaaaaaaaaa bbbbbbbbbb cc", 1.0f, true, 0.0f,
         U"aaaaaaaaaaaa\r\nbbbbbbbbbb\r\ncc", 2.6f},
        {"shrinking off: every line has the full width", U"aaaaaaaaaaaa bbbbbbbbbb cc", 1.0f, false, 0.0f,
         U"aaaaaaaaaaaa\r\nbbbbbbbbbb cc", 2.6f},
        {"leading spaces are dropped", U"   ab\r\n  cd", 1.0f, true, 0.0f, U"ab\r\ncd", 0.5f},
        {"runs of spaces inside a line are kept", U"ab   cd", 1.0f, true, 0.0f, U"ab   cd", 0.7f},
        {"the spacing offset widens words", U"aaaa bbbb", 0.45f, true, 0.02f, U"aaaa\r\nbbbb", 1.06f},
        {"without the offset they fit", U"aaaa bbbb", 0.45f, true, 0.0f, U"aaaa bbbb", 0.9f},
        {"the first line ends at a line feed", U"ab\ncdef", 1.0f, true, 0.0f, U"ab\r\ncdef", 0.2f},
        {"umlauts are code points like any other", U"\u00e4\u00f6 \u00fc\u00df", 1.0f, true, 0.0f,
         U"\u00e4\u00f6 \u00fc\u00df", 0.5f},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const st_TextMetrics m = Metrics(c.spacingOffset);
        const std::u32string wrapped = WrapText(c.text, m, c.width, c.shrinking);
        EXPECT_EQ(Visible(wrapped), Visible(c.wrapped));
        // A wrapped caption wraps again to the same text (the element re-wraps every rebuild).
        EXPECT_EQ(Visible(WrapText(wrapped, m, c.width, c.shrinking)), Visible(wrapped));
        EXPECT_NEAR(MeasureTextLine(c.text, 0, m), c.firstLine, 1e-5f);
    }
}

TEST(TextWrap, LineMeasureStartsAnywhereAndStopsAtTheNextBreak)
{
    const st_TextMetrics m = Metrics(0.01f);
    // CR and LF are at 2 and 3, the next line starts at 4, NEL is at 9 and the last letter at 10.
    const std::u32string text = U"ab\r\ncde f\u0085g";
    EXPECT_NEAR(MeasureTextLine(text, 0, m), 0.22f, 1e-5f);
    EXPECT_NEAR(MeasureTextLine(text, 4, m), 0.54f, 1e-5f);  // three glyphs with offsets, a space, one glyph
    EXPECT_NEAR(MeasureTextLine(text, 10, m), 0.11f, 1e-5f);
    // Starting on a break measures an empty line, and a start past the end gives 0 instead of
    // reading outside the text.
    EXPECT_EQ(MeasureTextLine(text, 2, m), 0.0f);
    EXPECT_EQ(MeasureTextLine(text, 99, m), 0.0f);
}
