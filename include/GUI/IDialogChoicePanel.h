#pragma once
#include "common/Seam.h"

// What the game components ask of the dialogue choice panel when a click lands during a
// dialogue. Reached through cl_Seam<IDialogChoicePanel>; the panel installs itself. Without a
// panel no entry is hovered and the mouse is outside it.
class IDialogChoicePanel {
public:
    // Index of the entry under the mouse; -1 when none.
    virtual int GetSelectedIndex() const = 0;
    // Whether the mouse is inside the panel.
    virtual bool Inside() const = 0;

protected:
    ~IDialogChoicePanel() = default;
};
