#!/usr/bin/env bash
# Chapter 1's opening and the innkeeper's dialogue, with real X input. The game is started from
# the main menu by clicks (the closed book, "New game", "Start"); the test bundle's watcher
# reports, every 0.25 s of the game's time, what plays in the foreground, whether a dialogue is
# open and the story's flags (see tests/data/bundle_opening). Twice:
# - Left alone, the opening plays to its end and the intro and the candle
#   check follow; a click on the innkeeper walks the hero up to him and opens his dialogue, whose
#   choice panel rolls up at the bottom; a click on its second line asks for the rumours (that
#   topic's sequence plays), and Escape picks its way out (back from the rumours, then the
#   goodbye): the goodbye reaches his logic and the dialogue ends.
# - Clicked at all along, the opening's skippable steps are skipped (walks, turns, fades of
#   things and sounds run their course): it ends in less of the game's time than unskipped.
# Closing the window ends the program with status 0 each time.
. "$(dirname "$0")/lib.sh"
FIXTURE="$(cd "$(dirname "$0")/../data/bundle_opening" && pwd)"
copy_bundle
cp -a "$FIXTURE/ruvpdata/." "$APP/ruvpdata/"

# watched NAME=VALUE: the watcher's poll at which it first saw that value; "" when not yet.
watched() { sed -n "s/^e2e watch $1 at \([0-9]*\)$/\1/p" "$WORK/stderr" | head -n 1; }
seen() { [ -n "$(watched "$1")" ]; }

# Starts the program and a new game from its main menu, which shows the room.
enter_the_game() {
    rm -f "$USERDIR/yorv.log"
    start_game
    wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
    start_new_game_from_menu
    wait_for 90 e2e_log "room scene.Enter" || fail "the menu's new game did not show 'room'"
    wait_for 60 seen "opening=true" || fail "the opening did not play"
    seen "caller=tasks_sequence_demo" || fail "the opening is not the chapter task's foreground sequence"
}

shot() { import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"; }

# changed A B X Y W H: true when the screenshots differ in the window's box (fractions 0..1).
changed() {
    local box diff
    box=$(awk -v w="$WIN_W" -v h="$WIN_H" -v x="$3" -v y="$4" -v bw="$5" -v bh="$6" \
        'BEGIN { printf "%dx%d+%d+%d", bw * w, bh * h, x * w + '"$WIN_X"', y * h + '"$WIN_Y"' }')
    convert "$WORK/$1.png" -crop "$box" +repage "$WORK/crop_a.png"
    convert "$WORK/$2.png" -crop "$box" +repage "$WORK/crop_b.png"
    diff=$(compare -metric AE -fuzz 8% "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1 | cut -d' ' -f1)
    echo "  pixels changed in $box between $1 and $2: $diff"
    [ "${diff%%.*}" -gt 20 ] 2>/dev/null
}

# last_watched NAME=VALUE: the watcher's latest poll with that value; 0 when none.
last_watched() { sed -n "s/^e2e watch $1 at \([0-9]*\)$/\1/p" "$WORK/stderr" | tail -n 1 | grep . || echo 0; }

no_errors() {
    if grep -q "ERROR\|AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "errors on stderr"; fi
}

# Screen position of the innkeeper under the room's fixed shot "overview", where the opening
# leaves him (at the tap on the platform right of the window): his chest.
KEEPER_X=0.85 KEEPER_Y=0.32
# A spot of the floor, for the clicks that skip.
FLOOR_X=0.50 FLOOR_Y=0.85

# --- Left alone --------------------------------------------------------------------------------
enter_the_game
# Under AddressSanitizer on a busy machine the game's time runs slower than the wall clock.
wait_for 300 seen "opening=false" || fail "the opening did not end"
FULL_START=$(watched "opening=true") FULL_END=$(watched "opening=false")
FULL=$((FULL_END - FULL_START))
echo "unskipped opening: polls $FULL_START to $FULL_END"
wait_for 60 seen "done=true" || fail "the intro and the candle check did not follow the opening"
wait_for 10 e2e_log "overview again" || fail "the watcher did not show the fixed shot again"
sleep 1

shot before_dialog

# A click on the innkeeper: the talk interaction walks the hero up to him and opens his dialogue.
click "$KEEPER_X" "$KEEPER_Y"
wait_for 30 seen "caller=characters_innkeeper" || fail "the click on the innkeeper played no talk interaction"
wait_for 60 seen "dialog=true" || fail "the innkeeper's dialogue did not open"
DIALOG_AT=$(watched "dialog=true")
sleep 1
seen "goodbyes=1" && fail "the dialogue ended by itself"

# The choice panel: three lines ("Do you have a room?", "Heard any rumours?", "I have to go.")
# in a dark panel that rises from the bottom edge of the picture (above a letterbox bar, if
# any). With the HUD's font size 0.0375 a line is 0.03 high: the panel's inset is 0.02 and its
# lines are 0.01 apart, so the second line's middle lies 0.075 above the panel's bottom edge.
LETTERBOX=$(awk -v w="$WIN_W" -v h="$WIN_H" 'BEGIN { a = w / h; print (a < 4 / 3 ? (1 - a * 3 / 4) / 2 : 0) }')
RUMOURS_Y=$(awk -v l="$LETTERBOX" 'BEGIN { print 1 - l - 0.075 }')
PANEL_MARGIN_Y=$(awk -v l="$LETTERBOX" 'BEGIN { print 1 - l - 0.09 }')
# Its left margin, where no text is drawn, darkens once the panel is up.
move_pointer $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 3))
sleep 1
shot dialog_panel
changed before_dialog dialog_panel 0.054 "$PANEL_MARGIN_Y" 0.012 0.06 || fail "no choice panel was drawn"

# A real click on the second line asks for the rumours: that topic's sequence plays.
asked() { seen "caller=topics_innkeeper_rumours"; }
click 0.3 "$RUMOURS_Y"
# Once more should the first click have come while the panel still moved; the pointer stays
# where it is (a synchronous move to where it already is may wait long).
wait_for 15 asked || xdotool click 1
wait_for 15 asked || fail "the click on the panel's second line did not play the rumours topic"
ASKED_AT=$(watched "caller=topics_innkeeper_rumours")
answered() { [ "$(last_watched "caller=none")" -gt "$ASKED_AT" ]; }
wait_for 60 answered || fail "the rumours topic's sequence did not end"
sleep 1

# Escape picks the dialogue's way out: back from the rumours, then the goodbye plays, his logic
# hears of it, it closes.
xdotool key Escape
sleep 2
seen "goodbyes=1" && fail "the first Escape left the dialogue from within the rumours"
xdotool key Escape
wait_for 30 seen "goodbyes=1" || fail "the goodbye did not reach the innkeeper's logic"
closed_again() { [ "$(sed -n 's/^e2e watch dialog=false at //p' "$WORK/stderr" | tail -n 1)" -gt "$DIALOG_AT" ]; }
wait_for 60 closed_again || fail "the dialogue did not close after the goodbye"
exited && fail "the program ended by itself"
no_errors
close_game

# --- Clicked at all along ----------------------------------------------------------------------
enter_the_game
# The pointer stays where it is: a synchronous move to where it already is may wait long.
click "$FLOOR_X" "$FLOOR_Y"
clicks=1
while ! seen "opening=false"; do
    [ $clicks -lt 600 ] || fail "the opening did not end although it was clicked $clicks times"
    xdotool click 1
    clicks=$((clicks + 1))
    sleep 0.25
done
SKIP_START=$(watched "opening=true") SKIP_END=$(watched "opening=false")
SKIP=$((SKIP_END - SKIP_START))
echo "skipped opening ($clicks clicks): polls $SKIP_START to $SKIP_END"
# Poll k comes 0.25 * k to 0.25 * k + 0.1 s of the game's time after the start, and a change is
# seen at the first poll after it: unskipped the opening took more than (FULL - 1) * 0.25 - 0.1 s,
# skipped less than (SKIP + 1) * 0.25 + 0.1 s.
awk -v f="$FULL" -v s="$SKIP" 'BEGIN {
    full = (f - 1) * 0.25 - 0.1; skipped = (s + 1) * 0.25 + 0.1
    printf "the game'"'"'s time: unskipped over %.2f s, skipped under %.2f s\n", full, skipped
    exit !(skipped < full) }' || fail "skipping did not shorten the opening"
wait_for 60 seen "done=true" || fail "the chapter's sequences did not end after the skipped opening"
exited && fail "the program ended by itself"
no_errors
close_game
echo "PASS: the opening plays at the chapter start and skips when clicked; the innkeeper's dialogue opens on a click, shows its choices, a click on one plays its topic, and Escape says goodbye"
