#include "assets/cl_GameState.h"

cl_GameState::cl_GameState() = default;
cl_GameState::~cl_GameState() = default;

void cl_GameState::RegisterListener(IGameStateListener* listener)
{
    m_Listeners.push_back(listener);
}

void cl_GameState::UnregisterListener(IGameStateListener* listener)
{
    m_Listeners.remove(listener);
}
