/*
 * Rules for a dance minigame: the faults allowed, the key for an arrow name, the verdict on a key
 * pair and the timing of the steps. The sequencer needs Reset before Advance, and one Advance call
 * yields at most one step.
 */
#include "minigames/DanceRules.h"

#include <algorithm>
#include <cstring>

int DanceFaultAllowance(int earlierFailures)
{
    if (earlierFailures < 3)
        return 3;
    if (earlierFailures < 6)
        return 4;
    return 5;
}

int DanceArrowKey(const char* name)
{
    if (!name)
        return 0;
    if (!std::strcmp(name, "left"))
        return 203;
    if (!std::strcmp(name, "right"))
        return 205;
    if (!std::strcmp(name, "up"))
        return 200;
    if (!std::strcmp(name, "down"))
        return 208;
    return 0;
}

en_DanceJudgement JudgeDancePair(const std::vector<int>& heldKeys, int key1, int key2, float moveY, float hitTop)
{
    // Written as a negation so that a NaN position also counts as wrong.
    if (!(moveY > hitTop))
        return DANCE_WRONG;
    // Looks for extra keys only; whether key1 and key2 are held is not tested here.
    const bool stray = std::any_of(heldKeys.begin(), heldKeys.end(),
                                   [&](int key) { return key != key1 && key != key2; });
    return stray ? DANCE_WRONG : DANCE_RIGHT;
}

void cl_DanceSequencer::Reset(float firstWait)
{
    m_Timer = 0.0f;
    m_Wait = firstWait;
    m_Next = 0;
}

int cl_DanceSequencer::Advance(float dt, const std::vector<float>& waits)
{
    m_Timer += dt;
    if (m_Timer < m_Wait)
        return -1;
    // The overshoot carries into the next wait, so steps do not drift: 0.52 against a wait of 0.5
    // leaves 0.02.
    m_Timer -= m_Wait;
    if (m_Next >= static_cast<int>(waits.size()))
        return -1;
    const int step = m_Next++;
    // waits[n] is the pause before step n. The pause before step 0 comes from Reset, so waits[0]
    // is not read here.
    if (m_Next < static_cast<int>(waits.size()))
        m_Wait = waits[m_Next];
    return step;
}
