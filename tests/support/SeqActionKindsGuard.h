#pragma once
#include "gamecomponents/sequenceactions/MovementSeqActions.h"
#include "gamecomponents/sequenceactions/PresentationSeqActions.h"

// The sequence action kinds the game components register while they live; tests that read the
// demo's sequences without the game components hold one of these.
struct SeqActionKindsGuard {
    SeqActionKindsGuard()
    {
        RegisterMovementSeqActions();
        RegisterPresentationSeqActions();
    }
    ~SeqActionKindsGuard()
    {
        UnregisterPresentationSeqActions();
        UnregisterMovementSeqActions();
    }
    SeqActionKindsGuard(const SeqActionKindsGuard&) = delete;
    SeqActionKindsGuard& operator=(const SeqActionKindsGuard&) = delete;
};
