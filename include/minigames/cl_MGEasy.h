/*
 * Splits leaving into two steps: KeyPressed only raises m_ExitRequested and Update acts on it,
 * outside the key handler; mouse input is swallowed, and Exit is an empty hook for derived
 * screens.
 */
#pragma once
#include "minigames/cl_FullscreenMinigame.h"

// An empty full-screen screen that Escape ends (at the next frame).
class cl_MGEasy : public cl_FullscreenMinigame {
public:
    static constexpr int kKeyEscape = 1;

    bool Update(float seconds) override;
    void MouseMoved(float x, float y) override {}
    void MouseDown(float x, float y, int button) override {}
    void MouseUp(float x, float y, int button) override {}
    void KeyPressed(int key) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;
    virtual void Exit() {}

private:
    bool m_ExitRequested = false;
};
