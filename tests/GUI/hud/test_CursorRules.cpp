// The cursor's look: the first rule that holds, from the explicit flags down to the item under
// the mouse.
#include <gtest/gtest.h>
#include "GUI/hud/CursorRules.h"

namespace {

// Each "beats" row sets two neighbouring flags at once, so together the rows fix the chain exit,
// busy, use, take, selected. The later rows turn to the dialogue, the interaction lock and the
// items.
TEST(CursorRules, TheFirstRuleThatHoldsChoosesTheLook)
{
    struct st_Case {
        const char* name;
        st_CursorInputs in;
        const char* material;
    };
    // Starts from default inputs and changes just what the row names. The parameter is auto
    // because each lambda has its own type.
    auto with = [](auto change) {
        st_CursorInputs in;
        change(in);
        return in;
    };
    const st_Case cases[] = {
        {"nothing", st_CursorInputs(), "gui/mp_none"},
        {"exit beats busy", with([](st_CursorInputs& i) { i.exit = i.busy = true; }), "gui/mp_leave"},
        {"busy beats use", with([](st_CursorInputs& i) { i.busy = i.use = true; }), "gui/mp_wait"},
        {"use beats take", with([](st_CursorInputs& i) { i.use = i.take = true; }), "gui/mp_use"},
        {"take beats selected", with([](st_CursorInputs& i) { i.take = i.selected = true; }), "gui/mp_take"},
        {"selected", with([](st_CursorInputs& i) { i.selected = true; }), "gui/mp_selected"},
        {"a dialogue entry under the mouse",
         with([](st_CursorInputs& i) {
             i.dialogActive = true;
             // Index 0 is the first entry and must count as one. It also wins over mayInteract
             // being false.
             i.dialogSelectedIndex = 0;
             i.mayInteract = false;
         }),
         "gui/mp_selected"},
        {"a dialogue without an entry under the mouse",
         with([](st_CursorInputs& i) {
             // The index keeps its default, which stands for no entry under the mouse.
             i.dialogActive = true;
             i.mayInteract = false;
         }),
         "gui/mp_skip"},
        {"no interaction beats the item",
         with([](st_CursorInputs& i) {
             i.mayInteract = false;
             i.hasMouseOverItem = true;
             // Would lead to gui/mp_take if the item were asked before the lock.
             i.mouseOverInteractionMode = "take";
         }),
         "gui/mp_skip"},
        {"the item's own mode",
         with([](st_CursorInputs& i) {
             i.hasMouseOverItem = true;
             i.mouseOverInteractionMode = "talk";
         }),
         "gui/mp_talk"},
        {"a hand item the item takes",
         with([](st_CursorInputs& i) {
             i.hasMouseOverItem = i.hasHandItem = i.handItemAccepted = true;
             // Without a hand item this mode would choose the look; the accepted hand item must
             // override it.
             i.mouseOverInteractionMode = "examine";
         }),
         "gui/mp_used_by"},
        {"a hand item the item refuses",
         with([](st_CursorInputs& i) {
             // handItemAccepted stays at its default. A refusal gives the plain cursor and does
             // not fall back to the item's "examine".
             i.hasMouseOverItem = i.hasHandItem = true;
             i.mouseOverInteractionMode = "examine";
         }),
         "gui/mp_none"},
        {"a hand item over nothing", with([](st_CursorInputs& i) { i.hasHandItem = true; }), "gui/mp_none"},
    };
    for (const st_Case& c : cases)
        EXPECT_EQ(ChooseCursorMaterial(c.in), c.material) << c.name;
}

} // namespace
