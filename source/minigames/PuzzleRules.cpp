/*
 * The calculations behind several minigames: scoring a symbol panel, stepping lamps, wheels and
 * locks, spinning a fortune wheel and quoting text for Lua. The functions work on their arguments
 * alone and keep nothing between calls. The state of a running spin therefore belongs to the
 * caller, who passes the same st_FortuneSpin to FortuneAdvance for each frame until it reports the
 * end.
 */
#include "minigames/PuzzleRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

st_PanelScore ScorePanel(const std::vector<int>& rightSymbols, const std::vector<int>& shownSymbols)
{
    st_PanelScore score;
    // Entries beyond the shorter list are not scored.
    const size_t count = std::min(rightSymbols.size(), shownSymbols.size());
    // Holds the right symbols not yet placed. Each can justify one yellow only, so repeated
    // guesses are not counted twice. With 1 2 3 3 as the answer and 1 3 2 2 shown, the result is
    // one green, two yellow (3 and the first 2) and one red (the second 2).
    std::vector<int> missing;
    for (size_t i = 0; i < count; ++i) {
        if (shownSymbols[i] == rightSymbols[i])
            ++score.green;
        else
            missing.push_back(rightSymbols[i]);
    }
    // A second pass is needed because missing must be complete before any misplaced symbol is
    // looked up.
    for (size_t i = 0; i < count; ++i) {
        if (shownSymbols[i] == rightSymbols[i])
            continue;
        const auto it = std::find(missing.begin(), missing.end(), shownSymbols[i]);
        if (it != missing.end()) {
            ++score.yellow;
            missing.erase(it);
        } else {
            ++score.red;
        }
    }
    // The lamps are grouped by colour, so their order does not tell which position was right.
    score.lamps.insert(score.lamps.end(), static_cast<size_t>(score.green), LAMPCOLOUR_GREEN);
    score.lamps.insert(score.lamps.end(), static_cast<size_t>(score.yellow), LAMPCOLOUR_YELLOW);
    score.lamps.insert(score.lamps.end(), static_cast<size_t>(score.red), LAMPCOLOUR_RED);
    return score;
}

int NextLampColour(int colour)
{
    switch (colour) {
    case LAMPCOLOUR_RED:
        return LAMPCOLOUR_YELLOW;
    case LAMPCOLOUR_YELLOW:
        return LAMPCOLOUR_GREEN;
    default:
        return LAMPCOLOUR_RED;
    }
}

const char* LampAnimation(int arrivingColour)
{
    // The animation starts from the colour that precedes the arriving one in the cycle of
    // NextLampColour, so the two must stay in step.
    switch (arrivingColour) {
    case LAMPCOLOUR_YELLOW:
        return "r_to_y";
    case LAMPCOLOUR_GREEN:
        return "y_to_g";
    default:
        return "g_to_r";
    }
}

int WrapIndex(int index, int delta, int count)
{
    if (count <= 0)
        return 0;
    // The remainder keeps the sign of the dividend in C++: index 0, delta -1, count 5 gives -1,
    // which is lifted to 4.
    const int moved = (index + delta) % count;
    return moved < 0 ? moved + count : moved;
}

int LastIndexOf(const std::vector<int>& symbols, int value)
{
    // Testing before decrementing lets the unsigned index run down to 0 without wrapping in the
    // body.
    for (size_t i = symbols.size(); i-- > 0;) {
        if (symbols[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

bool TurnStoneWheel(const std::vector<int>& symbols, int symbol, int direction, int& turnedSymbol)
{
    const int at = LastIndexOf(symbols, symbol);
    if (at < 0)
        return false;
    const int count = static_cast<int>(symbols.size());
    // Direction 1 takes the preceding symbol, any other value the following one, around the ends:
    // from 4 in the list 4 7 9, direction 1 gives 9. A repeated symbol is taken at its last place.
    turnedSymbol = symbols[static_cast<size_t>(WrapIndex(at, direction == 1 ? -1 : 1, count))];
    return true;
}

int MatchCombination(const std::vector<st_WheelCombination>& combinations,
                     const std::vector<std::pair<std::string, int>>& wheels)
{
    // The first match wins, so order matters. Wheels a combination does not name are ignored, and
    // a combination without entries matches at once.
    for (size_t c = 0; c < combinations.size(); ++c) {
        bool matches = true;
        for (const auto& entry : combinations[c].entries) {
            const auto wheel = std::find_if(wheels.begin(), wheels.end(),
                                            [&](const std::pair<std::string, int>& w) { return w.first == entry.first; });
            if (wheel == wheels.end() || wheel->second != entry.second) {
                matches = false;
                break;
            }
        }
        if (matches)
            return static_cast<int>(c);
    }
    return -1;
}

int MoveLockPosition(int position, int delta)
{
    // Passing either end lands on the opposite end however large the step, so only single steps
    // wrap exactly.
    const int moved = position + delta;
    if (moved < 0)
        return kLockPositions - 1;
    if (moved >= kLockPositions)
        return 0;
    return moved;
}

bool IsLockSolution(int left, int middle, int right)
{
    return left == 3 && middle == 5 && right == 7;
}

int FortuneSelectedColour(float angle, float fieldAngle, int colours)
{
    // The negated comparison also turns away a NaN field angle, which would make the division and
    // the cast below meaningless.
    if (colours <= 0 || !(fieldAngle > 0.0f) || !std::isfinite(angle))
        return 0;
    // Counts whole fields towards zero, then folds them into the colours. With fields of 30 and 4
    // colours, an angle of 100 gives field 3 and colour 3, while -100 gives -3 and so colour 1.
    const int field = static_cast<int>(std::trunc(angle / fieldAngle));
    const int colour = field % colours;
    return colour < 0 ? colour + colours : colour;
}

int FortuneFieldsToGo(int colours, int rounds, int repeats, int targetColour, int selectedColour)
{
    // Full turns plus the offset to the target: 6 colours, 2 rounds, 3 repeats, from colour 4 to
    // colour 1 gives 36 + 1 - 4 = 33, and 33 fields on from 4 is 1 again.
    return colours * rounds * repeats + targetColour - selectedColour;
}

st_FortuneFrame FortuneAdvance(st_FortuneSpin& spin, float fieldAngle, float maxFieldSpeed, float speed,
                               float seconds)
{
    st_FortuneFrame frame;
    if (!spin.spinning || spin.fieldsToGo <= 0)
        return frame;
    // The step shrinks with the fields left, so the wheel slows down towards the end.
    // maxFieldSpeed limits the fields turned in one call and is not scaled by the frame time.
    frame.step = std::min(maxFieldSpeed * fieldAngle, spin.fieldsToGo * fieldAngle * seconds * speed);
    const float remaining = spin.fieldsToGo * fieldAngle;
    if (frame.step >= remaining) {
        // Speed x frame time has reached 1: the step would take up the whole count without the
        // click that ends the spin. The wheel turns to the end of its last field and stops.
        frame.step = std::max(0.0f, remaining - spin.inFieldAngle);
        spin.inFieldAngle = 0.0f;
        spin.fieldsToGo = 0;
        spin.spinning = false;
        frame.clicked = true;
        frame.ended = true;
        return frame;
    }
    // Still inside the current field: only the angle within it grows, with no click.
    if (frame.step + spin.inFieldAngle < fieldAngle) {
        spin.inFieldAngle += frame.step;
        return frame;
    }
    // Splits the step into whole fields and a rest, keeping inFieldAngle below one field. With
    // fields of 30, 20 already turned and a step of 45, one whole field and 15 remain; 20 + 15 =
    // 35 crosses once more, leaving 5 and taking two fields off the count.
    const int whole = static_cast<int>(std::trunc(frame.step / fieldAngle));
    spin.fieldsToGo -= whole;
    spin.inFieldAngle += frame.step - whole * fieldAngle;
    if (spin.inFieldAngle >= fieldAngle) {
        spin.inFieldAngle -= fieldAngle;
        frame.clicked = true;
        --spin.fieldsToGo;
    }
    // Rounding may take the count to 0 with whole fields alone; the spin ends there as well.
    if (spin.fieldsToGo <= 0) {
        spin.fieldsToGo = 0;
        spin.spinning = false;
        frame.ended = true;
    }
    return frame;
}

std::string LuaQuote(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // As unsigned, bytes from 128 up do not look like control characters, so UTF-8 text passes
        // through unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (u < 32 || u == 127) {
            // Decimal escapes keep line breaks and NULs inside the literal.
            char escape[8];
            // Always three digits, so a digit that follows is not drawn into the escape: a line
            // feed before "5" becomes \0105, which Lua reads as the line feed and then 5.
            std::snprintf(escape, sizeof escape, "\\%03u", u);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}
