// The painting game without a window: judging two pictures, the colours, the data, and the
// bookkeeping of strokes and clicks with a stand-in scene.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include <tinyxml.h>
#include "minigames/MinigameTestSupport.h"
#include "minigames/paint/PaintRules.h"
#include "minigames/paint/cl_MGPaint.h"

namespace {

using namespace PaintRules;

// Tests the painting game in layers. The PaintRules tests judge pixel arrays, map keys and pots to
// colours, read numbers and follow the stroke list. The PaintGameTest tests then send mouse and
// key input to cl_StandInPaint, which overrides the scene hooks of cl_MGPaint with fixed screen
// regions and records draws, commits and the cursor. In that game a press on the canvas starts
// painting, moves add strokes, and an overfull list, a release or Escape commits them; Escape then
// has the picture judged and sends an event. The last tests cover data reading and games that find
// no canvas.
constexpr std::uint32_t kGrey = 0xff808080u;

// A pixel of kGrey moved by (dr, dg, db) in its colour bytes, with another alpha.
std::uint32_t Shifted(int dr, int dg, int db, std::uint32_t alpha = 0x10u)
{
    // Each channel must stay within 0 to 255 after the move, or it spills into the next byte. The
    // default alpha of 0x10 differs from the 0xff of kGrey, so a match also shows that alpha is
    // ignored.
    return alpha << 24 | std::uint32_t(0x80 + dr) << 16 | std::uint32_t(0x80 + dg) << 8 | std::uint32_t(0x80 + db);
}

TEST(PaintRules, PixelsMatchBySumOfColourDifferences)
{
    // The limit of 50 is inclusive and taken over the sum of absolute differences: 10, 20 and -20
    // make 50 and match, while 20 in each channel makes 60 and does not.
    struct {
        const char* what;
        std::uint32_t pixel;
        bool match;
    } cases[] = {
        {"the same colour, another alpha", Shifted(0, 0, 0), true},
        {"10, 20 and 20: a sum of 50", Shifted(10, 20, -20), true},
        {"20 in each channel: a sum of 60", Shifted(20, 20, 20), false},
        {"51 in one channel", Shifted(0, 51, 0), false},
        {"50 in one channel", Shifted(0, 0, -50), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelsMatch(c.pixel, kGrey), c.match) << c.what;
}

// A canvas-sized pair of pictures: the solution grey all over, the painting as given.
struct st_Pictures {
    int width, height;
    std::vector<std::uint32_t> painting, solution;
    // Without a paint value the painting starts equal to the solution, and a test then spoils
    // single pixels.
    st_Pictures(int w, int h, std::uint32_t paint = kGrey)
        : width(w), height(h), painting(size_t(w) * size_t(h), paint), solution(size_t(w) * size_t(h), kGrey)
    {
    }
    std::uint32_t& At(int x, int y) { return painting[size_t(y) * size_t(width) + size_t(x)]; }
    // The rows are packed, so the pitch, counted in pixels, is the width.
    st_PaintScore Score() const { return ScorePainting(painting.data(), solution.data(), width, height, width); }
};

TEST(PaintRules, OnlyTheCheckAreaCounts)
{
    st_Pictures pictures(1024, 1024);
    // Everything right of column 739 and below row 909 is wrong.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            if (x >= kCheckColumns || y >= kCheckRows)
                pictures.At(x, y) = 0xff000000u;
    st_PaintScore score = pictures.Score();
    EXPECT_EQ(score.matches, 740L * 910L);
    EXPECT_EQ(score.mismatches, 0L);
    EXPECT_TRUE(CheckPainting(pictures.painting.data(), pictures.solution.data(), 1024, 1024, 0.99f));
    // The last counted column and row do count.
    pictures.At(739, 0) = 0xff000000u;
    pictures.At(0, 909) = 0xff000000u;
    score = pictures.Score();
    EXPECT_EQ(score.mismatches, 2L);
}

TEST(PaintRules, StrictlyMoreThanTheAccuracyWins)
{
    // 10 x 10 judged pixels, all inside the check area.
    struct {
        int matching;
        float accuracy;
        bool win;
    } cases[] = {{80, 0.8f, false}, {81, 0.8f, true}, {79, 0.8f, false}, {100, 1.0f, false},
                 {1, 0.0f, true},   {0, 0.0f, false}, {100, 0.99f, true}};
    // 80 of 100 is exactly 0.8 and loses, 81 wins. An accuracy of 1 can therefore not be beaten
    // even by a perfect picture, and at 0 one matching pixel is enough.
    for (const auto& c : cases) {
        st_Pictures pictures(10, 10, 0xff000000u);
        for (int i = 0; i < c.matching; ++i)
            pictures.At(i % 10, i / 10) = kGrey;
        EXPECT_EQ(PaintingWins(pictures.Score(), c.accuracy), c.win) << c.matching << " at " << c.accuracy;
    }
    EXPECT_FALSE(PaintingWins(st_PaintScore(), 0.0f)) << "nothing judged";
}

TEST(PaintRules, RowsFollowThePitchAndBadPicturesScoreNothing)
{
    // Two rows of 3 pixels, 4 apart; the fourth of each row is padding that never counts.
    std::vector<std::uint32_t> painting = {kGrey, kGrey, kGrey, 0, kGrey, 0, kGrey, 0};
    std::vector<std::uint32_t> solution(8, kGrey);
    // The first row gives 3 matches; in the second the middle pixel is 0 and misses, which leaves
    // 2 more, 5 in all. The zeros in the fourth places are skipped because the pitch is 4 and the
    // width 3.
    const st_PaintScore score = ScorePainting(painting.data(), solution.data(), 3, 2, 4);
    EXPECT_EQ(score.matches, 5L);
    EXPECT_EQ(score.mismatches, 1L);
    // A null picture, a pitch of 3 below the width of 4, and a width of 0 each give a score
    // without matches.
    EXPECT_EQ(ScorePainting(nullptr, solution.data(), 3, 2, 4).matches, 0L);
    EXPECT_EQ(ScorePainting(painting.data(), solution.data(), 4, 2, 3).matches, 0L);
    EXPECT_EQ(ScorePainting(painting.data(), solution.data(), 0, 2, 4).matches, 0L);
}

TEST(PaintRules, ColoursByKeyAndByPot)
{
    // The index is the key code: 2 to 6 choose a colour, and the other codes tried give an empty
    // name.
    const char* byKey[] = {"", "", "red", "green", "white", "orange", "purple", ""};
    for (int key = 0; key < 8; ++key)
        EXPECT_EQ(ColourForKey(key), byKey[key]) << "key " << key;
    EXPECT_EQ(ColourForClickObject("co_orange"), "orange");
    EXPECT_EQ(ColourForClickObject("co_purple"), "purple");
    EXPECT_EQ(ColourForClickObject("orange"), "");
    EXPECT_EQ(ColourForClickObject("co_blue"), "");
    EXPECT_EQ(ColourForClickObject("ao_leinwand_malen_minigame"), "");
}

TEST(PaintRules, NumbersOfTheData)
{
    struct {
        const char* text;
        bool ok;
        float value;
    } cases[] = {{"0.75", true, 0.75f}, {" 0.5 \n", true, 0.5f}, {"1", true, 1.0f}, {"0", true, 0.0f},
                 {nullptr, false, 0.8f}, {"", false, 0.8f},     {"viel", false, 0.8f}, {"0.7x", false, 0.8f},
                 {"1.5", false, 0.8f},  {"-0.1", false, 0.8f}, {"nan", false, 0.8f}, {"1e999", false, 0.8f}};
    for (const auto& c : cases) {
        // -1 is no expected result, so the comparison also shows that a refused text writes the
        // fallback of 0.8. The limits 0 and 1 are themselves allowed, as is white space around the
        // number, but not trailing letters.
        float value = -1.0f;
        EXPECT_EQ(ReadNumber(c.text, 0.0f, 1.0f, 0.8f, value), c.ok) << (c.text ? c.text : "(none)");
        EXPECT_FLOAT_EQ(value, c.value) << (c.text ? c.text : "(none)");
    }
}

TEST(PaintRules, StrokesAreCentredAndTheEleventhAsksForACommit)
{
    cl_PaintStrokes strokes;
    EXPECT_EQ(strokes.GetColour(), "red");
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(strokes.Add(0.5f, 0.5f, 0.1f)) << "stroke " << i + 1;
    // Add stores the stroke and returns true once more than ten are pending; it does not empty the
    // list, which is left to the caller. The point given is the centre, so the upper left corner
    // lies half a size before it: 0.2 - 0.05 = 0.15 and 0.3 - 0.05 = 0.25.
    EXPECT_TRUE(strokes.Add(0.2f, 0.3f, 0.1f));
    EXPECT_EQ(strokes.Count(), 11u);
    EXPECT_FLOAT_EQ(strokes.Get().back().left, 0.15f);
    EXPECT_FLOAT_EQ(strokes.Get().back().top, 0.25f);
    EXPECT_FLOAT_EQ(strokes.Get().back().size, 0.1f);
    EXPECT_FALSE(strokes.SetColour("blue"));
    EXPECT_EQ(strokes.GetColour(), "red");
    EXPECT_TRUE(strokes.SetColour("white"));
    EXPECT_EQ(strokes.GetColour(), "white");
}

// The game over a stand-in scene: the canvas fills the left three quarters of the screen, the
// pots stand in a row at the bottom right, the right edge is the exit border; what would be
// drawn is written down.
class cl_StandInPaint : public cl_MGPaint {
public:
    bool sequence = false;
    int skipped = 0;
    int commits = 0;
    std::vector<size_t> committedCounts;  // pending strokes at each commit
    std::vector<std::string> drawnColours;
    std::string cursor;
    bool ready = true;

protected:
    bool sequenceRuns() override { return sequence; }
    // Skipping ends the sequence, so a test sets the flag again before each further click.
    void skipSequence() override
    {
        ++skipped;
        sequence = false;
    }
    bool hitTest(float x, float y, std::string& name) override
    {
        if (x < 0.75f) {
            name = kCanvasEntity;
            return true;
        }
        if (y > 0.8f && x < 0.95f) {
            // Each pot is 0.04 wide from 0.75 on: at x = 0.8 the quotient is 1.25, the pot with
            // index 1. Below 0.95 the quotient stays under 5, so the palette must hold at least
            // five colours.
            const int pot = int((x - 0.75f) / 0.04f);
            name = "co_" + PaintRules::Colours()[size_t(pot)];
            return true;
        }
        return false;
    }
    bool inExitArea(float x, float y) override { return x >= 0.95f; }
    // Stretches the canvas's part of the screen to the whole texture, so x = 0.375 becomes 0.5; y
    // already runs from 0 to 1.
    Ogre::Vector2 getPictureCoordiantes(float x, float y) override { return Ogre::Vector2(x / 0.75f, y); }
    // Use goes before exit. The string stays empty until the first call, which lets a test tell no
    // call from "none".
    void setCursor(bool use, bool exitCursor) override { cursor = use ? "use" : exitCursor ? "exit" : "none"; }
    void draw() override { drawnColours.push_back(GetColour()); }
    void renderCommit() override
    {
        ++commits;
        // The game must call this while its list is still full, so the count is the number of
        // strokes being committed.
        committedCounts.push_back(GetPendingStrokes());
    }
    bool prepareScene() override { return ready; }
};

class PaintGameTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the logger and the clock exist
    // before the caller and the game and outlive them.
    cl_CapturingLogger log;
    cl_HandClock clock;
    st_EventCaller caller{log};
    cl_StandInPaint game;

    void SetUp() override
    {
        TiXmlDocument doc;
        doc.Parse("<minigame name=\"mg_paint\" type=\"paint\"><accuracy>0.9</accuracy><brush>0.1</brush></minigame>");
        game.FromXml(doc.RootElement());
        game.Start("mg_paint", &caller.logic);
    }
    // A press on the canvas, moves to the right, one a point, and no release.
    void Drag(int moves)
    {
        // The press itself adds a stroke, so Drag(n) leaves n + 1 pending ones, as long as that is
        // at most ten.
        game.MouseDown(0.1f, 0.5f, 0);
        for (int i = 1; i <= moves; ++i)
            game.MouseMoved(0.1f + 0.01f * float(i), 0.5f);
    }
};

TEST_F(PaintGameTest, TheEleventhPendingStrokeCommitsAllAtOnce)
{
    Drag(9);
    EXPECT_EQ(game.GetPendingStrokes(), 10u);
    EXPECT_EQ(game.commits, 0);
    game.MouseMoved(0.3f, 0.5f);  // the press and ten moves
    EXPECT_EQ(game.commits, 1);
    EXPECT_EQ(game.committedCounts, std::vector<size_t>{11u});
    EXPECT_EQ(game.GetPendingStrokes(), 0u);
    EXPECT_TRUE(game.IsPainting());
    game.MouseMoved(0.31f, 0.5f);
    game.MouseUp(0.31f, 0.5f, 0);
    EXPECT_EQ(game.committedCounts, (std::vector<size_t>{11u, 1u}));
    EXPECT_FALSE(game.IsPainting());
    // Moves without a press paint nothing; a release without painting commits nothing.
    game.MouseMoved(0.2f, 0.5f);
    game.MouseUp(0.2f, 0.5f, 0);
    EXPECT_EQ(game.GetPendingStrokes(), 0u);
    EXPECT_EQ(game.commits, 2);
}

TEST_F(PaintGameTest, EscapeDuringADragCommitsItsStrokesBeforeTheJudging)
{
    Drag(3);
    game.KeyPressed(cl_MGPaint::kKeyEscape);
    EXPECT_EQ(game.committedCounts, std::vector<size_t>{4u});
    EXPECT_FALSE(game.IsPainting());
    // Without a window there is no painting to judge: it loses, with an error.
    EXPECT_EQ(caller.Events(), std::vector<std::string>{"lose"});
    EXPECT_EQ(log.Count("there is no painting to judge"), 1) << log.All();
    // Escape has already ended the stroke, so the late release must not commit again.
    game.MouseUp(0.2f, 0.5f, 0);
    EXPECT_EQ(game.commits, 1);
}

TEST_F(PaintGameTest, StrokesSitAtTheTextureCoordinateUnderTheCursor)
{
    game.MouseDown(0.375f, 0.4f, 0);
    ASSERT_EQ(game.GetStrokes().size(), 1u);
    // x = 0.375 lies at 0.5 of the canvas width; less half the brush of 0.1 that is 0.45, and 0.4
    // - 0.05 gives the top of 0.35.
    EXPECT_FLOAT_EQ(game.GetStrokes()[0].left, 0.45f);
    EXPECT_FLOAT_EQ(game.GetStrokes()[0].top, 0.35f);
    EXPECT_FLOAT_EQ(game.GetStrokes()[0].size, 0.1f);
    // Leaving the canvas while the button is held paints nothing there.
    game.MouseMoved(0.8f, 0.5f);
    EXPECT_EQ(game.GetStrokes().size(), 1u);
}

TEST_F(PaintGameTest, KeysAndPotsChooseTheColour)
{
    EXPECT_EQ(game.GetColour(), "red");
    game.KeyPressed(4);  // the digit 3
    EXPECT_EQ(game.GetColour(), "white");
    Drag(0);
    EXPECT_EQ(game.drawnColours.back(), "white") << "the stroke is painted in white";
    game.MouseUp(0.1f, 0.5f, 0);
    game.MouseDown(0.75f + 0.04f * 1 + 0.01f, 0.9f, 0);  // the green pot
    EXPECT_EQ(game.GetColour(), "green");
    EXPECT_FALSE(game.IsPainting());
    Drag(1);
    EXPECT_EQ(game.drawnColours.back(), "green");
    const struct {
        int key;
        const char* colour;
    } keys[] = {{2, "red"}, {6, "purple"}, {5, "orange"}, {7, "orange"}, {11, "orange"}, {3, "green"}};
    // The rows build on each other: 7 and 11 stand for no colour, so the orange chosen by 5 stays.
    for (const auto& k : keys) {
        game.KeyPressed(k.key);
        EXPECT_EQ(game.GetColour(), k.colour) << "key " << k.key;
    }
    EXPECT_TRUE(caller.Events().empty());
}

TEST_F(PaintGameTest, AClickDuringASequenceOnlySkipsIt)
{
    game.sequence = true;
    game.MouseDown(0.1f, 0.5f, 0);
    EXPECT_EQ(game.skipped, 1);
    EXPECT_EQ(game.GetPendingStrokes(), 0u);
    EXPECT_FALSE(game.IsPainting());
    game.sequence = true;
    game.MouseDown(0.79f, 0.9f, 0);  // the green pot
    EXPECT_EQ(game.GetColour(), "red");
    game.sequence = true;
    game.MouseDown(0.99f, 0.5f, 0);  // the exit border
    EXPECT_TRUE(caller.Events().empty());
    // Moves while it runs change nothing, not even the cursor.
    game.sequence = true;
    game.MouseMoved(0.79f, 0.9f);
    EXPECT_EQ(game.cursor, "");
    // One skip for each of the three clicks; the move while the sequence ran added none.
    EXPECT_EQ(game.skipped, 3);
}

TEST_F(PaintGameTest, TheCursorShowsPotsAndTheExit)
{
    const struct {
        float x, y;
        const char* cursor;
    } points[] = {{0.79f, 0.9f, "use"}, {0.99f, 0.5f, "exit"}, {0.1f, 0.5f, "none"}, {0.9f, 0.1f, "none"}};
    for (const auto& p : points) {
        game.MouseMoved(p.x, p.y);
        EXPECT_EQ(game.cursor, p.cursor) << p.x << ", " << p.y;
    }
    // Painting clears the pot's use cursor.
    game.MouseMoved(0.79f, 0.9f);
    Drag(1);
    EXPECT_EQ(game.cursor, "none");
}

TEST_F(PaintGameTest, AClickOutsideTheCanvasAndPotsDoesNothingButInTheExitBorder)
{
    // Right of the canvas, above the pots and left of the exit border, so hitTest finds nothing
    // and no exit is asked for.
    game.MouseDown(0.9f, 0.1f, 0);
    EXPECT_TRUE(caller.Events().empty());
    EXPECT_EQ(game.GetPendingStrokes(), 0u);
}

TEST(PaintGameData, MissingOrBadNumbersGetSaneDefaultsWithAWarning)
{
    struct {
        const char* xml;
        float accuracy, brush;
        int warnings;
    } cases[] = {
        {"<minigame><accuracy>0.7</accuracy><brush>0.2</brush></minigame>", 0.7f, 0.2f, 0},
        {"<minigame><brush>0.2</brush></minigame>", kDefaultAccuracy, 0.2f, 1},
        {"<minigame><accuracy>most</accuracy><brush>0.2</brush></minigame>", kDefaultAccuracy, 0.2f, 1},
        {"<minigame><accuracy>2</accuracy><brush>0</brush></minigame>", kDefaultAccuracy, kDefaultBrush, 2},
        {"<minigame/>", kDefaultAccuracy, kDefaultBrush, 2},
    };
    for (const auto& c : cases) {
        // A new logger for each row, so that the warnings counted are those of one document; each
        // missing or bad number gives one.
        cl_CapturingLogger log;
        cl_MGPaint game;
        TiXmlDocument doc;
        doc.Parse(c.xml);
        game.FromXml(doc.RootElement());
        EXPECT_FLOAT_EQ(game.GetAccuracy(), c.accuracy) << c.xml;
        EXPECT_FLOAT_EQ(game.GetBrush(), c.brush) << c.xml;
        EXPECT_EQ(log.CountType(LOGTYPE_WARNING), c.warnings) << c.xml;
    }
}

TEST(PaintGameSetUp, AGameWithoutItsCanvasPaintsNothingAndLosesOnEscape)
{
    cl_CapturingLogger log;
    cl_HandClock clock;
    st_EventCaller caller{log};
    cl_StandInPaint game;
    // Must be set before Start, which is where the game learns from prepareScene whether it can
    // paint.
    game.ready = false;
    game.Start("mg_paint", &caller.logic);
    EXPECT_FALSE(game.IsReady());
    EXPECT_EQ(log.Count("cannot paint"), 1) << log.All();
    game.MouseDown(0.1f, 0.5f, 0);
    game.MouseMoved(0.2f, 0.5f);
    game.MouseUp(0.2f, 0.5f, 0);
    EXPECT_EQ(game.GetPendingStrokes(), 0u);
    EXPECT_EQ(game.commits, 0);
    EXPECT_TRUE(game.drawnColours.empty());
    game.KeyPressed(cl_MGPaint::kKeyEscape);
    EXPECT_EQ(caller.Events(), std::vector<std::string>{"lose"});
    game.Abort();
}

// Without OGRE the real game finds nothing to paint on: an error, no crash.
TEST(PaintGameSetUp, WithoutAnyScene)
{
    cl_CapturingLogger log;
    cl_HandClock clock;
    st_EventCaller caller{log};
    cl_MGPaint game;
    game.Start("mg_paint", &caller.logic);
    EXPECT_FALSE(game.IsReady());
    EXPECT_GE(log.Errors(), 1);
    game.MouseDown(0.5f, 0.5f, 0);
    game.MouseMoved(0.5f, 0.6f);
    game.MouseUp(0.5f, 0.6f, 0);
    game.KeyPressed(cl_MGPaint::kKeyEscape);
    EXPECT_EQ(caller.Events(), std::vector<std::string>{"lose"});
    game.Abort();
}

}  // namespace
