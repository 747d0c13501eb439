#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The painting game's rules apart from OGRE, so that they test and measure on their own.
namespace PaintRules {

// Only the upper left part of the canvas is judged: the rest lies under the easel's frame.
constexpr int kCheckColumns = 740;
constexpr int kCheckRows = 910;
// Largest sum of the three colour bytes' differences that still counts as the same colour.
constexpr int kColourTolerance = 50;
// Strokes wait in a list until the button is released or more than this many are pending.
constexpr size_t kMaxPendingStrokes = 10;
// A painting whose data gives no share to reach: without one, a single matching pixel would win.
constexpr float kDefaultAccuracy = 0.8f;
// A brush the data does not size paints nothing at all; this one is a twentieth of the canvas.
constexpr float kDefaultBrush = 0.05f;

struct st_PaintScore {
    long matches = 0;
    long mismatches = 0;
};

// Whether two 32-bit pixels of the same packed format show the same colour; the top byte
// (alpha in A8R8G8B8 and A8B8G8R8) is ignored.
bool PixelsMatch(std::uint32_t a, std::uint32_t b);
// Compares the check area of two pictures of width x height pixels whose rows are pitch pixels
// apart; pixels outside the pictures are not counted.
st_PaintScore ScorePainting(const std::uint32_t* painting, const std::uint32_t* solution, int width, int height,
                            int pitch);
// Strictly more than accuracy of the judged pixels must match; nothing judged never wins.
bool PaintingWins(const st_PaintScore& score, float accuracy);
// Both at once, over two pictures of the same size.
bool CheckPainting(const std::uint32_t* painting, const std::uint32_t* solution, int width, int height,
                   float accuracy);

// The five colours in the order of their keys 1 to 5.
const std::vector<std::string>& Colours();
// The colour the OIS key code chooses (2..6 for the digit keys 1..5); "" for any other key.
std::string ColourForKey(int key);
// The colour whose pot is this click object ("co_" + colour); "" for any other name.
std::string ColourForClickObject(const std::string& name);

// A number of the game data: false (and fallback in value) when the text is missing, no number
// or outside [low, high].
bool ReadNumber(const char* text, float low, float high, float fallback, float& value);

// A brush stamp in texture fractions: its upper left corner and its size.
struct st_Stroke {
    float left = 0.0f;
    float top = 0.0f;
    float size = 0.0f;
};

// The strokes painted since the last commit and the colour they are shown in.
class cl_PaintStrokes {
public:
    // Adds a stamp centred on (x, y); true when more strokes are pending than may wait.
    bool Add(float x, float y, float brush);
    void Clear() { m_Strokes.clear(); }
    const std::vector<st_Stroke>& Get() const { return m_Strokes; }
    size_t Count() const { return m_Strokes.size(); }

    const std::string& GetColour() const { return m_Colour; }
    // False for a name that is none of the five colours.
    bool SetColour(const std::string& colour);

private:
    std::vector<st_Stroke> m_Strokes;
    std::string m_Colour = "red";
};

}  // namespace PaintRules
