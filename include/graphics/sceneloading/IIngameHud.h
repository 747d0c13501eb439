#pragma once
#include <string>
#include "common/Seam.h"

// What scene changes ask of the in-game HUD, which sits above the scenes. Reached through
// cl_Seam<IIngameHud>; the GUI installs it. Without a HUD these calls are skipped.
class IIngameHud {
public:
    // Shows or hides the busy cursor.
    virtual void SetBusy(bool busy) = 0;
    // Closes the panels, hides the subtitles and clears the mouse-over text and the hints.
    virtual void Reset() = 0;
    // The centred text line at the bottom of the screen.
    virtual void SetMouseOverText(const std::string& text) = 0;
    // Hides every on-screen text whose key begins with "st_".
    virtual void RemoveSpokenTexts() = 0;

protected:
    ~IIngameHud() = default;
};
