/*
 * Picks the cursor material by fixed priority: the first matching test wins, so exit outranks busy
 * and busy outranks use.
 */
#include "GUI/hud/CursorRules.h"

std::string ChooseCursorMaterial(const st_CursorInputs& in)
{
    if (in.exit)
        return "gui/mp_leave";
    if (in.busy)
        return "gui/mp_wait";
    if (in.use)
        return "gui/mp_use";
    if (in.take)
        return "gui/mp_take";
    if (in.selected)
        return "gui/mp_selected";
    if (in.dialogActive && in.dialogSelectedIndex >= 0)
        return "gui/mp_selected";
    if (!in.mayInteract)
        return "gui/mp_skip";
    if (in.hasMouseOverItem && !in.hasHandItem)
        return "gui/mp_" + in.mouseOverInteractionMode;
    // A held item that is not accepted falls through to the neutral cursor.
    if (in.hasMouseOverItem && in.handItemAccepted)
        return "gui/mp_used_by";
    return "gui/mp_none";
}
