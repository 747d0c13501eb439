// Re-wrapping a 200-character subtitle and measuring its first line, as the HUD does each time
// a text is shown: short words, long words, many line breaks and umlauts. Glyph advances come
// from a code-point map like the font's, and the caption goes through OGRE's display string
// and back, as in the text element. The first wrap of the process is reported on its own.
#include <chrono>
#include <map>
#include <string>
#include <benchmark/benchmark.h>
#include <Overlay/OgreUTFString.h>
#include "GUI/text/TextWrap.h"

namespace {

using Clock = std::chrono::steady_clock;

// Latin-1 glyphs with made-up widths between 0.3 and 0.9 of the character height.
const std::map<Ogre::uint32, float>& GlyphAspects()
{
    static const std::map<Ogre::uint32, float> aspects = [] {
        std::map<Ogre::uint32, float> m;
        for (Ogre::uint32 c = 33; c < 256; ++c)
            if (c < 127 || c > 160)
                m[c] = 0.3f + 0.6f * float((c * 37) % 61) / 60.0f;
        return m;
    }();
    return aspects;
}

st_TextMetrics FontMetrics()
{
    const float scale = 0.03375f * 2.0f * 0.75f;  // HUD font size, 4:3 viewport
    const auto* aspects = &GlyphAspects();
    st_TextMetrics m;
    m.advance = [aspects, scale](char32_t c) {
        auto it = aspects->find(c);
        return (it != aspects->end() ? it->second : 1.0f) * scale;
    };
    m.spaceWidth = m.advance(U'0');
    m.spacingOffset = -0.002f;
    return m;
}

// 200 characters of the given kind, UTF-8.
std::string Subtitle(int shape)
{
    const char* pieces[] = {
        "ab cd ef gh ij kl mn op qr st uv wx yz ",                          // short words
        "Donaudampfschifffahrtsgesellschaftskapitaensmuetze ",              // long words
        "Wer da?\nNur ich.\nUnd du?\n",                                     // many line breaks
        "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln, sch\xc3\xb6ne Stra\xc3\x9f" "en \xc3\xbc" "ber Fl\xc3\xbc" "sse. ",  // umlauts
    };
    Ogre::UTFString text;
    while (text.length_Characters() < 200)
        text.append(Ogre::UTFString(pieces[shape]));
    return text.substr(0, 200).asUTF8();
}

// One wrap as the text element does it: display string to code points, wrap, back.
void WrapAsTheElement(const std::string& caption, const st_TextMetrics& metrics)
{
    const Ogre::UTFString display(caption);
    const Ogre::UTFString::utf32string& wide = display.asUTF32();
    const std::u32string wrapped = WrapText(std::u32string(wide.begin(), wide.end()), metrics, 0.6075f, false);
    Ogre::UTFString out;
    for (char32_t c : wrapped)
        out.push_back(Ogre::UTFString::unicode_char(c));
    benchmark::DoNotOptimize(out);
}

void BM_SubtitleWrapFirstInProcess(benchmark::State& state)
{
    const std::string caption = Subtitle(3);
    const st_TextMetrics metrics = FontMetrics();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        WrapAsTheElement(caption, metrics);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_SubtitleWrapFirstInProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_SubtitleWrap(benchmark::State& state)
{
    const std::string caption = Subtitle(int(state.range(0)));
    const st_TextMetrics metrics = FontMetrics();
    for (auto _ : state)
        WrapAsTheElement(caption, metrics);
}
BENCHMARK(BM_SubtitleWrap)->ArgName("shape")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The first-line width the HUD asks for to centre a line.
void BM_SubtitleStringWidth(benchmark::State& state)
{
    const std::string caption = Subtitle(int(state.range(0)));
    const st_TextMetrics metrics = FontMetrics();
    for (auto _ : state) {
        const Ogre::UTFString display(caption);
        const Ogre::UTFString::utf32string& wide = display.asUTF32();
        benchmark::DoNotOptimize(MeasureTextLine(std::u32string(wide.begin(), wide.end()), 0, metrics));
    }
}
BENCHMARK(BM_SubtitleStringWidth)->ArgName("shape")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
