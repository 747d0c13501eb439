# Items taken in hand from the inventory bar, combined there and used in the cellar (chapter 2):
# play_combine makes the tinderbox of the flint and the tinder, play_use lights the lantern with it.
#
# The bar opens while the pointer is at the window's bottom edge; its icons stand in one row,
# centred, a sixteenth of the window wide each, and the strip under the bar counts as the bar.
# A click on a carried item with an empty hand takes it in hand (the log's "Hand item '<item>'");
# a click with an item in hand on a thing that accepts it uses it, and the hand is empty again
# ("Hand item dropped"), as after a right click. The pocket's changes are logged too
# ("Inventory of 'characters_hero': '<item>' added" or "removed").

# _items_count TEXT: how many lines of the game's log hold TEXT (taken literally).
_items_count() { grep -cF -- "$1" "$USERDIR/yorv.log" 2>/dev/null || true; }
# _items_more TEXT N: the log holds TEXT in more than N lines.
_items_more() { [ "$(_items_count "$1")" -gt "$2" ]; }

# _items_bar_point SLOT COUNT: the screen point "X Y" of the icon in SLOT (from 0, left to right)
# of a bar of COUNT icons, on the window's bottom edge.
_items_bar_point() {
    awk -v s="$1" -v n="$2" -v w="$WIN_W" -v o="$WIN_X" -v y="$((WIN_Y + WIN_H - 1))" \
        'BEGIN { printf "%d %d", o + (0.5 + (s + 0.5 - n / 2) / 16) * w, y }'
}

# _items_bar_click SLOT COUNT [BUTTON]: a click on an icon of the bar: the pointer to the bottom
# edge opens the bar (left of the icons: a hovered icon grows over its neighbours), then onto
# the icon, which grows in a few frames.
_items_bar_click() {
    local px py i
    read -r px py <<<"$(_items_bar_point "$1" "$2")"
    move_pointer $((WIN_X + WIN_W / 10)) "$py"
    for i in 1 2 3; do next_frame; done
    move_pointer "$px" "$py"
    for i in 1 2 3 4 5; do next_frame; done
    xdotool click "${3:-1}"
    next_frame
}

# _items_leave_bar: the pointer up to the middle of the window, where the bar closes.
_items_leave_bar() {
    move_pointer $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
    next_frame
}

# _items_take ITEM SLOT COUNT: clicks the item's icon until the log shows it taken in hand (a
# click while the hero still says a line only cuts the line short), up to five times.
_items_take() {
    local takes i
    takes=$(_items_count "Hand item '$1'")
    for i in 1 2 3 4 5; do
        _items_bar_click "$2" "$3"
        wait_for 5 _items_more "Hand item '$1'" "$takes" && return 0
    done
    fail "a click on the icon of '$1' did not take it in hand"
}
# _items_drop SLOT COUNT: a right click on an icon of the bar drops the hand item.
_items_drop() {
    local drops
    drops=$(_items_count "Hand item dropped")
    _items_bar_click "$1" "$2" 3
    wait_for 5 _items_more "Hand item dropped" "$drops" || fail "a right click did not drop the hand item"
}
# Pocket changes of the hero, for the log.
_items_pocket() { echo "Inventory of 'characters_hero': '$1' $2"; }

# play_combine: the flint used on the tinder in the inventory bar makes the tinderbox.
# Needs: chapter 2's cellar with the hero free, the hand empty, and the hero carrying the flint
# and the tinder and nothing else (chapter 2's start: the bar holds flint, tinder). Leaves the
# tinderbox alone in the bar, nothing in hand.
play_combine() {
    local made i
    play_step "combine: the flint in hand"
    _items_take items_flint 0 2
    _items_leave_bar
    play_shot flint-in-hand
    play_step "combine: the flint on the tinder"
    made=$(_items_count "$(_items_pocket items_tinderbox added)")
    _items_bar_click 1 2
    wait_for 10 _items_more "$(_items_pocket items_tinderbox added)" "$made" ||
        fail "the flint used on the tinder did not make the tinderbox"
    _items_more "$(_items_pocket items_flint removed)" 0 && _items_more "$(_items_pocket items_tinder removed)" 0 ||
        fail "the flint and the tinder are still in the pocket"
    # The hero's line on the new box shows as a subtitle.
    _items_leave_bar
    for i in 1 2 3; do next_frame; done
    play_shot tinderbox-made
    play_step "combine: the tinderbox in the bar"
    # The box alone in the bar: taking it proves it is there; a right click drops it again.
    _items_take items_tinderbox 0 1
    _items_drop 0 1
    _items_leave_bar
}

# play_use [X Y]: the tinderbox used on the cellar's lantern lights it.
# Needs: chapter 2's cellar with the hero free, the tinderbox alone in the bar (play_combine),
# the hand empty; the lantern at X Y (window fractions; by default where the cellar's overview
# shows it). Leaves the lantern lit (the cellar's light found), the bar empty, nothing in hand.
play_use() {
    local x=${1:-0.585} y=${2:-0.39} used i
    play_step "use: the tinderbox in hand"
    _items_take items_tinderbox 0 1
    _items_leave_bar
    play_step "use: the tinderbox on the lantern"
    used=$(_items_count "$(_items_pocket items_tinderbox removed)")
    for i in 1 2 3 4 5; do
        click "$x" "$y"
        wait_for 10 _items_more "$(_items_pocket items_tinderbox removed)" "$used" && break
    done
    _items_more "$(_items_pocket items_tinderbox removed)" "$used" ||
        fail "a click on the lantern with the tinderbox in hand did not use it up"
    for i in 1 2 3 4 5; do next_frame; done
    play_shot lantern-lit
}
