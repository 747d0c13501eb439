/*
 * Judges a painting against its solution and keeps the brush strokes that are not yet merged into
 * it, working on plain pixels and numbers without the graphics engine. Scoring counts matching
 * pixels and a separate step turns the counts into a win, so a caller can log the score as well.
 */
#include "minigames/paint/PaintRules.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace PaintRules {

// Adds up the differences of the three low bytes and ignores the top one: 0xFF102030 against
// 0x00122033 gives 0 + 3 + 2 = 5.
bool PixelsMatch(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(int((a >> shift) & 0xffu) - int((b >> shift) & 0xffu));
    return sum <= kColourTolerance;
}

st_PaintScore ScorePainting(const std::uint32_t* painting, const std::uint32_t* solution, int width, int height,
                            int pitch)
{
    st_PaintScore score;
    if (!painting || !solution || width <= 0 || height <= 0 || pitch < width)
        return score;
    // At most this top left part is judged. The pitch counts pixels, not bytes, and may exceed the
    // width.
    const int columns = std::min(width, kCheckColumns);
    const int rows = std::min(height, kCheckRows);
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t* a = painting + size_t(y) * size_t(pitch);
        const std::uint32_t* b = solution + size_t(y) * size_t(pitch);
        long matches = 0;
        for (int x = 0; x < columns; ++x)
            matches += PixelsMatch(a[x], b[x]);
        score.matches += matches;
        score.mismatches += columns - matches;
    }
    return score;
}

bool PaintingWins(const st_PaintScore& score, float accuracy)
{
    const long judged = score.matches + score.mismatches;
    if (judged <= 0)
        return false;
    // Strictly more is needed: 3 of 4 matches do not win at an accuracy of 0.75.
    return double(score.matches) / double(judged) > double(accuracy);
}

bool CheckPainting(const std::uint32_t* painting, const std::uint32_t* solution, int width, int height,
                   float accuracy)
{
    return PaintingWins(ScorePainting(painting, solution, width, height, width), accuracy);
}

const std::vector<std::string>& Colours()
{
    static const std::vector<std::string> colours = {"red", "green", "white", "orange", "purple"};
    return colours;
}

std::string ColourForKey(int key)
{
    // OIS: the digit key 1 is code 2.
    const int index = key - 2;
    // Code 2 gives "red" and 6 gives "purple"; 1 and 7 fall outside and give an empty string.
    if (index < 0 || index >= int(Colours().size()))
        return "";
    return Colours()[size_t(index)];
}

std::string ColourForClickObject(const std::string& name)
{
    for (const std::string& colour : Colours())
        if (name == "co_" + colour)
            return colour;
    return "";
}

bool ReadNumber(const char* text, float low, float high, float fallback, float& value)
{
    // Set first, so that the value is usable after every failure.
    value = fallback;
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(read))
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // Both bounds are allowed, and only white space may follow the number: "0.5 " passes, "0.5x"
    // does not.
    if (*end != '\0' || read < low || read > high)
        return false;
    value = float(read);
    return true;
}

bool cl_PaintStrokes::Add(float x, float y, float brush)
{
    // The point is the brush's centre: 0.5 with a brush of 0.25 is stored as 0.375. The stroke is
    // kept even when the result reports a full list.
    m_Strokes.push_back({x - brush / 2.0f, y - brush / 2.0f, brush});
    return m_Strokes.size() > kMaxPendingStrokes;
}

bool cl_PaintStrokes::SetColour(const std::string& colour)
{
    if (std::find(Colours().begin(), Colours().end(), colour) == Colours().end())
        return false;
    m_Colour = colour;
    return true;
}

}  // namespace PaintRules
