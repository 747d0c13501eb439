/*
 * Drives the base minigame by hand to pin down its cheat counter and the order of its start and
 * end. A table of release times is played in fixed frames, each frame passing its key releases
 * before its update, and the "_cheat" events that reach the caller are compared with the counter
 * left in the game. The lifecycle test then checks through recorded calls when the caller is set,
 * when the counter is cleared and when the caller is let go.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "MinigameTestSupport.h"

namespace {

// A game that never calls the base update, so its cheat period never runs out.
class cl_NoBaseUpdateGame : public cl_Minigame {
public:
    bool Update(float) override { return true; }
};

// One timed run and its outcome: cheats is how often "_cheat" must arrive, countAtEnd what the
// counter still holds when the run stops.
struct st_CheatCase {
    const char* what;
    // Must be ascending, since Play walks through the list once and never goes back.
    std::vector<float> releases;  // seconds after the start
    bool baseUpdate;
    float runFor;
    int cheats;
    int countAtEnd;
};

// Frames of 0.05 s from the start; each release of C comes in the first frame at or after its time.
void Play(cl_Minigame& game, const st_CheatCase& c)
{
    const float frame = 0.05f;
    size_t next = 0;
    // Rounded, not cut off, because a quotient such as 2.0 / 0.05 may land just below 40. The loop
    // includes its last index, so that run has 41 frames, from 0 to 2.0 s.
    const int frames = int(std::lround(c.runFor / frame));
    for (int i = 0; i <= frames; ++i) {
        const float now = i * frame;
        // The small tolerance keeps a release in its own frame when i * frame comes out a little
        // below the written time. A loop is used because several releases may fall into one frame.
        while (next < c.releases.size() && c.releases[next] <= now + 1e-4f) {
            game.KeyReleased(cl_Minigame::kCheatKey);
            ++next;
        }
        game.Update(frame);
    }
}

TEST(MinigameCheat, ThreeReleasesOfCInOnePeriodSendCheatOnce)
{
    // The period runs from the start and not from the first release: 2.0, 2.4 and 2.7 lie within
    // 0.7 s and still send nothing, because the first two are dropped before the third, which
    // leaves a count of 1. With 2.5, 2.7 and 2.8 only the first is dropped, which leaves 2.
    const st_CheatCase cases[] = {
        {"three quick releases", {0.5f, 1.0f, 1.5f}, true, 2.0f, 1, 0},
        {"a fourth release starts a new count", {0.5f, 1.0f, 1.5f, 1.6f}, true, 1.7f, 1, 1},
        {"the period ends between the first and second release", {2.5f, 2.7f, 2.8f}, true, 3.0f, 0, 2},
        {"releases in two periods do not add up", {2.0f, 2.4f, 2.7f}, true, 3.0f, 0, 1},
        {"six quick releases", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, true, 1.0f, 2, 0},
        {"without the base update any three releases count", {1.0f, 30.0f, 60.0f}, false, 61.0f, 1, 0},
    };
    for (const st_CheatCase& c : cases) {
        SCOPED_TRACE(c.what);
        cl_CapturingLogger log;
        st_EventCaller caller{log};
        // Both arms of the conditional must have the same type, so the derived game is wrapped in
        // a pointer to the base explicitly.
        std::unique_ptr<cl_Minigame> game =
            c.baseUpdate ? std::make_unique<cl_Minigame>() : std::unique_ptr<cl_Minigame>(new cl_NoBaseUpdateGame);
        game->Start("cheats", &caller.logic);
        Play(*game, c);
        EXPECT_EQ(caller.Count("_cheat"), c.cheats);
        EXPECT_EQ(game->GetCheatCount(), c.countAtEnd);
    }
}

TEST(MinigameCheat, OtherKeysAndPressesDoNotCountAndNobodyHearsAGameWithoutCaller)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_Minigame game;
    game.Start("keys", &caller.logic);
    for (int i = 0; i < 3; ++i) {
        game.KeyPressed(cl_Minigame::kCheatKey);
        // Each pass presses the right key and releases a wrong one, so a count above 0 would mean
        // that presses or other keys are counted.
        game.KeyReleased(45);
    }
    EXPECT_EQ(game.GetCheatCount(), 0);

    game.Abort();
    game.Start("keys", nullptr);
    for (int i = 0; i < 3; ++i)
        game.KeyReleased(cl_Minigame::kCheatKey);
    EXPECT_EQ(game.GetCheatCount(), 0);  // counted and cleared, sent nowhere
    // The caller of the first run must hear nothing from the second, which was started with a null
    // caller.
    EXPECT_TRUE(caller.Events().empty());
}

TEST(MinigameLifecycle, StartGivesTheCallerFirstAndClearsTheCheatAfterOnStart)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    std::vector<std::string> calls;
    cl_RecordingGame game(calls);
    // Releases during OnStart would count without the reset that follows it.
    game.onStart = [&] {
        // These two releases and the one after Start make three. If Start did not clear the
        // counter after OnStart, that later release would send "_cheat".
        game.KeyReleased(cl_Minigame::kCheatKey);
        game.KeyReleased(cl_Minigame::kCheatKey);
        game.Update(1.0f);
    };
    game.Start("riddle", &caller.logic);
    EXPECT_EQ(game.GetCheatCount(), 0);
    EXPECT_EQ(game.GetCheatTimer(), 0.0f);
    game.KeyReleased(cl_Minigame::kCheatKey);
    EXPECT_EQ(caller.Count("_cheat"), 0);

    game.SendToCaller("win");
    game.Abort();
    game.SendToCaller("late");  // after the end the caller is gone
    // The recorded text says whether a caller was set at that moment: it is there already in the
    // start call and still there in the abort call, and is dropped only after that.
    EXPECT_EQ(calls, (std::vector<std::string>{"game start riddle with caller", "game update", "game abort with caller"}));
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"win"}));
    EXPECT_EQ(game.GetCaller(), nullptr);
}

}  // namespace
