#pragma once
#include <string>
#include <vector>

struct st_HotSpotEntry;

// What every minigame offers the application and the GUI.
class cl_Minigame {
public:
    virtual ~cl_Minigame() = default;
    virtual void KeyPressed(int keyCode) {}
    virtual void KeyReleased(int keyCode) {}
    virtual void MouseUp(float x, float y, int button) {}
    virtual void MouseDown(float x, float y, int button) {}
    virtual void MouseMoved(float x, float y) {}
    // Appends the minigame's own markers for the HUD's hot-spot display.
    virtual void FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots) {}
    virtual void Show() {}
    virtual void Hide() {}
};
