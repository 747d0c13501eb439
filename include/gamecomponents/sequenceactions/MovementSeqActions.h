#pragma once

// The sequence action kinds that walk, place, animate, turn and focus characters and items,
// made available to the sequence pool's factory while the game components live.
void RegisterMovementSeqActions();
void UnregisterMovementSeqActions();
