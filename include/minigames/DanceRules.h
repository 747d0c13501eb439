#pragma once
#include <vector>

// The arithmetic of the dance, apart from its overlays so that it tests on its own.

// Faults a dance allows, growing with the dances the player failed before: 3 below three
// failures, 4 from three to five, 5 from six on.
int DanceFaultAllowance(int earlierFailures);

// OIS codes of the arrow keys; 0 for any other name.
int DanceArrowKey(const char* name);

enum en_DanceJudgement { DANCE_RIGHT = 0, DANCE_WRONG = 1 };

// Judges the oldest move when the second key of a pair goes down: wrong while the move is
// still above the hit zone's top (moveY <= hitTop), wrong when any held key belongs to
// neither arrow of the move, else right.
en_DanceJudgement JudgeDancePair(const std::vector<int>& heldKeys, int key1, int key2, float moveY, float hitTop);

// When the steps of the dance start: the first after the sequence's own wait, each later one
// after its own wait, one at most per call.
class cl_DanceSequencer {
public:
    void Reset(float firstWait);
    // Advances by dt; the index of the step to start now, or -1. waits[i] is step i's wait.
    int Advance(float dt, const std::vector<float>& waits);

    float GetTimer() const { return m_Timer; }
    float GetWait() const { return m_Wait; }
    int GetNext() const { return m_Next; }

private:
    float m_Timer = 0.0f;
    float m_Wait = 0.0f;
    int m_Next = 0;
};
