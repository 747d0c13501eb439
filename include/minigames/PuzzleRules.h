#pragma once
#include <string>
#include <utility>
#include <vector>

// The rules of the symbol puzzles (mastermind panel, stone wheels, symbol lock, wheel of
// fortune), apart from OGRE, the scene and the script system.

// Lamp colours of the mastermind panel's scoreboard.
enum en_LampColour { LAMPCOLOUR_RED = 0, LAMPCOLOUR_YELLOW = 1, LAMPCOLOUR_GREEN = 2 };

// One evaluation of the panel: how many circles are right, how many show a symbol that
// another circle still needs (each needed symbol counted once), how many are wrong; and the
// lamps' targets: greens first, then yellows, then reds.
struct st_PanelScore {
    int green = 0;
    int yellow = 0;
    int red = 0;
    std::vector<int> lamps;
};
st_PanelScore ScorePanel(const std::vector<int>& rightSymbols, const std::vector<int>& shownSymbols);
// The colour after one step of the lamp cycle red -> yellow -> green -> red.
int NextLampColour(int colour);
// The patch animation that shows a lamp arriving at that colour.
const char* LampAnimation(int arrivingColour);
// An index moved by delta within count places, wrapping at both ends (0 for count <= 0).
int WrapIndex(int index, int delta, int count);

// The last place of value in symbols, -1 when it is not there: a wheel that lists a symbol
// twice is positioned by the later one.
int LastIndexOf(const std::vector<int>& symbols, int value);
// The symbol a stone wheel shows after one turn left (direction 1) or right (any other);
// false when its present symbol is not on the wheel.
bool TurnStoneWheel(const std::vector<int>& symbols, int symbol, int direction, int& turnedSymbol);

// A coded setting of the stone wheels: wheel ids with their symbols, the Lua condition that
// must hold too, and the event it sends.
struct st_WheelCombination {
    std::string condition;
    std::string event;
    std::vector<std::pair<std::string, int>> entries;
};
// The first combination whose every entry names a wheel (the first of that id) showing the
// entry's symbol; -1 when none does. wheels: id and shown symbol, in order.
int MatchCombination(const std::vector<st_WheelCombination>& combinations,
                     const std::vector<std::pair<std::string, int>>& wheels);

// The symbol lock: eight positions per roller; the lock opens at 3, 5 and 7.
constexpr int kLockPositions = 8;
int MoveLockPosition(int position, int delta);
bool IsLockSolution(int left, int middle, int right);

// The wheel of fortune. Fields are counted in the direction of rotation; field k shows the
// colour k modulo colours.
int FortuneSelectedColour(float angle, float fieldAngle, int colours);
int FortuneFieldsToGo(int colours, int rounds, int repeats, int targetColour, int selectedColour);
struct st_FortuneSpin {
    int fieldsToGo = 0;
    float inFieldAngle = 0.0f;
    bool spinning = false;
};
// What one frame of a spin did: how far the wheel turned, whether a field boundary clicked,
// and whether the spin ended in this frame.
struct st_FortuneFrame {
    float step = 0.0f;
    bool clicked = false;
    bool ended = false;
};
// One frame: the wheel slows in proportion to the fields it still has to pass and never
// turns more than maxFieldSpeed fields per frame.
st_FortuneFrame FortuneAdvance(st_FortuneSpin& spin, float fieldAngle, float maxFieldSpeed, float speed,
                               float seconds);

// A Lua string literal of any text, so that an id from the data can only ever be a key.
std::string LuaQuote(const std::string& text);
