#pragma once
#include <string>

// What the cursor's look depends on, gathered by the HUD each time it may change.
struct st_CursorInputs {
    bool exit = false;
    bool busy = false;
    bool use = false;
    bool take = false;
    bool selected = false;
    bool dialogActive = false;
    // The dialogue panel's entry under the mouse; -1 when none.
    int dialogSelectedIndex = -1;
    bool mayInteract = true;
    bool hasMouseOverItem = false;
    std::string mouseOverInteractionMode;
    bool hasHandItem = false;
    // Whether the mouse-over item's logic takes the hand item.
    bool handItemAccepted = false;
};

// The cursor material: the first rule that holds, from the explicit flags down to the item
// under the mouse.
std::string ChooseCursorMaterial(const st_CursorInputs& in);
