#pragma once

class cl_GameState;

// Stateful components hear when the game-state tree goes, comes or is saved.
class IGameStateListener {
public:
    virtual void NotifyInvalidGameState() = 0;
    virtual void NotifyNewChapter() = 0;
    virtual void NotifyPreNewGameState() = 0;
    virtual void NotifyNewGameState(cl_GameState* state) = 0;
    virtual void NotifyGameStateSaving(cl_GameState* state) = 0;

protected:
    ~IGameStateListener() = default;
};

// A listener that ignores every notification it does not override.
class cl_GameStateListenerBase : public IGameStateListener {
public:
    void NotifyInvalidGameState() override {}
    void NotifyNewChapter() override {}
    void NotifyPreNewGameState() override {}
    void NotifyNewGameState(cl_GameState*) override {}
    void NotifyGameStateSaving(cl_GameState*) override {}

protected:
    ~cl_GameStateListenerBase() = default;
};
