/*
 * Forwards listener registration and removal to the game state singleton, and silently does
 * nothing while no such singleton exists.
 */
#include "assets/GameStateRegistration.h"
#include "assets/cl_GameState.h"

void RegisterGameStateListenerIfAny(IGameStateListener* listener)
{
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->RegisterListener(listener);
}

void UnregisterGameStateListenerIfAny(IGameStateListener* listener)
{
    if (cl_GameState* state = cl_GameState::GetSingleton())
        state->UnregisterListener(listener);
}
