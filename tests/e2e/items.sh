#!/usr/bin/env bash
# Items in hand, combined and used, with real input (play/items.sh): in chapter 2's cellar the
# hero carries a flint and some tinder. A click on an icon of the inventory bar takes that item
# in hand and a right click drops it; the flint used on the tinder makes the tinderbox
# (play_combine), and the tinderbox used on the lantern lights it and is used up (play_use).
# Chapter 2 is started through the debug link; what the story did is read through it and from
# a quick save made through it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
. "$(dirname "$0")/play/items.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
# ITEMS_SHOTS=<folder> keeps the screenshots for a look after the run.
PLAY_SHOTS="${ITEMS_SHOTS:-$WORK/shots}"

# ask NAME LUA: true once the game answers the expression with "true".
ask() { run_script "e2e('$1 ' .. tostring($2))"; e2e_log "$1 true"; }
# pocket: the items of the hero's pocket in a quick save made now, joined with " ".
QUICKSAVE="$USERDIR/savegames/_system.rsg"
quicksaved() { [ -f "$QUICKSAVE" ] && grep -q '</inventory>' "$QUICKSAVE"; }
pocket() {
    rm -f "$QUICKSAVE"
    run_script "sendcmd('ruvo', 'quicksave')"
    wait_for 30 quicksaved || fail "no quick save was written"
    sed -n '/<inventory>/,/<\/inventory>/p' "$QUICKSAVE" | grep -o 'itemid="[a-z_]*"' | sed 's/itemid="\(.*\)"/\1/' |
        tr '\n' ' ' | sed 's/ $//'
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link chapter2
leave_the_menu
wait_for 60 ask in_cellar "sendcmd('game', 'GetCurrentSceneName') == 'cellar'" || fail "the cellar is not shown"
for _ in 1 2 3 4 5; do next_frame; done
[ "$(pocket)" = "items_flint items_tinder" ] || fail "the hero does not carry the flint and the tinder: $(pocket)"

# A right click drops the hand item: the next click on the tinder takes it, rather than using
# the flint on it.
play_step "drop: the flint in hand"
_items_take items_flint 0 2
play_step "drop: a right click"
_items_drop 0 2
play_step "drop: the tinder taken"
_items_take items_tinder 1 2
_items_more "$(_items_pocket items_tinderbox added)" 0 && fail "the dropped flint was used on the tinder"
_items_drop 1 2
_items_leave_bar

T0=$SECONDS
play_combine
echo "play_combine: $((SECONDS - T0)) s"
wait_for 10 ask made "_globals.tinderbox_made" || fail "the story did not make the tinderbox"
[ "$(pocket)" = "items_tinderbox" ] || fail "the pocket does not hold the tinderbox alone: $(pocket)"

T0=$SECONDS
play_use
echo "play_use: $((SECONDS - T0)) s"
wait_for 10 ask lit_with "_globals.lantern_lit_with == 'items_tinderbox'" || fail "the lantern did not hear of the tinderbox"
wait_for 10 ask lit "sendcmd('poolmanager', 'AssetInState', 'items_lantern', 'lit')" || fail "the lantern is not lit"
wait_for 10 ask glow "sendcmd('scenemanager', 'GetPatchVisible', 'cellar_lantern_glow')" ||
    fail "the lit lantern does not glow"
[ -z "$(pocket)" ] || fail "the tinderbox was not used up: $(pocket)"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: an item is taken in hand from the inventory bar and dropped with a right click; the flint on the tinder makes the tinderbox; the tinderbox on the lantern lights it and is used up"
