#pragma once

class IGameStateListener;

// Game-state listeners register in their constructors and unregister in their
// destructors; each call does nothing when there is no game state (tests that
// build a component alone).
void RegisterGameStateListenerIfAny(IGameStateListener* listener);
void UnregisterGameStateListenerIfAny(IGameStateListener* listener);
