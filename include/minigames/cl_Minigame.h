#pragma once
#include <string>

// What every minigame offers the application and the GUI.
class cl_Minigame {
public:
    virtual ~cl_Minigame() = default;
    virtual void KeyPressed(int keyCode) {}
    virtual void KeyReleased(int keyCode) {}
    virtual void MouseUp(float x, float y, int button) {}
    virtual void Show() {}
    virtual void Hide() {}
};
