#!/usr/bin/env bash
# The main menu's book in the running program, driven by real X input: after the start splash
# the closed book shows (the screen is not black and the book's middle has detail); a click
# opens it; the mouse over "New game" colours that entry; "New game" and "Start" begin chapter 1
# in the room. In the game, Escape brings the book back as the pause menu, where "Save" with the
# free slot writes a save game, "Load" lists it (its row is selected) and loading it works.
# "Quit" in the pause menu ends the program (after the end splash) with status 0.
# Entry positions: tests/e2e/menu_positions.txt (a 1280 x 1024 window).
. "$(dirname "$0")/lib.sh"
FIXTURE="$(cd "$(dirname "$0")/../data/bundle_room" && pwd)"
copy_bundle
cp -a "$FIXTURE/ruvpdata/." "$APP/ruvpdata/"
SAVES="$USERDIR/savegames"

# MENU_SHOTS=<folder> keeps the screenshots for a look after the run.
shot() {
    import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"
    if [ -n "${MENU_SHOTS:-}" ]; then mkdir -p "$MENU_SHOTS" && cp "$WORK/$1.png" "$MENU_SHOTS/"; fi
}
# box X Y W H: an ImageMagick geometry of a part of the window given in fractions of its size.
box() {
    awk -v w="$WIN_W" -v h="$WIN_H" -v ox="$WIN_X" -v oy="$WIN_Y" -v x="$1" -v y="$2" -v bw="$3" -v bh="$4" \
        'BEGIN { printf "%dx%d+%d+%d", bw * w, bh * h, ox + x * w, oy + y * h }'
}
# measure NAME FX X Y W H: an ImageMagick fx value (mean, standard_deviation ...) of a screenshot's part.
measure() { convert "$WORK/$1.png" -crop "$(box "$3" "$4" "$5" "$6")" +repage -colorspace Gray -format "%[fx:$2]" info:; }
# changed A B X Y W H: the number of pixels that differ between two screenshots in the part.
changed() {
    convert "$WORK/$1.png" -crop "$(box "$3" "$4" "$5" "$6")" +repage "$WORK/crop_a.png"
    convert "$WORK/$2.png" -crop "$(box "$3" "$4" "$5" "$6")" +repage "$WORK/crop_b.png"
    compare -metric AE -fuzz 8% "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}
# at NAME DX DY W H: the part of the window around the menu position NAME, moved by DX, DY.
at() {
    local var="MENU_$1" x y
    read -r x y <<<"${!var}"
    awk -v x="$x" -v y="$y" -v dx="$2" -v dy="$3" -v w="$4" -v h="$5" 'BEGIN { printf "%f %f %f %f", x + dx, y + dy, w, h }'
}
away() { move_pointer $((WIN_X + 5)) $((WIN_Y + WIN_H / 2)); settle; }

# What the screen must show, polled: the menu draws on the game's clock, which a loaded machine
# slows down.
book_shown() {
    shot closed
    mean=$(measure closed mean 0 0 1 1)
    detail=$(measure closed standard_deviation 0.3 0.3 0.4 0.4)
    awk -v m="$mean" -v d="$detail" 'BEGIN { exit !(m > 0.05 && d > 0.02) }'
}
book_open() { shot open; n=$(changed closed open 0.2 0.2 0.6 0.6); [ "${n:-0}" -gt 20000 ]; }
entry_coloured() { shot hover; n=$(changed open hover "$bx" "$by" "$bw" "$bh"); [ "${n:-0}" -gt 30 ]; }

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
find_the_window
[ "$WIN_W" -eq 1280 ] && [ "$WIN_H" -eq 1024 ] || echo "note: the window is $WIN_W x $WIN_H, the menu positions are for 1280 x 1024"
move_pointer $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
skip_the_splash
wait_for 60 log_has "Application state 1" || fail "the main menu did not show"
# The closed book stands in front of the study.
away
wait_for 60 book_shown || fail "the menu shows no book (mean $mean, detail $detail)"
echo "closed book: mean $mean, detail in the middle $detail"

# A click opens the book and zooms towards it.
step "open the book"
menu_turn menu_click OPEN
away
wait_for 30 book_open || fail "the book did not open ($n pixels changed)"
echo "pixels changed by the opening: $n"

step "hover over New game"
# The mouse over "New game" colours it: the entry's text left of the pointer changes.
read -r bx by bw bh <<<"$(at NEW_GAME -0.045 -0.012 0.04 0.024)"
read -r hx hy <<<"$MENU_NEW_GAME"
move_pointer "$(awk -v x="$hx" -v w="$WIN_W" -v o="$WIN_X" 'BEGIN { printf "%d", o + x * w }')" \
    "$(awk -v y="$hy" -v h="$WIN_H" -v o="$WIN_Y" 'BEGIN { printf "%d", o + y * h }')"
wait_for 30 entry_coloured || fail "the entry under the mouse was not highlighted ($n pixels changed)"
echo "pixels of 'New game' changed by the hover: $n"

# "New game", then "Start": chapter 1 begins in the room.
step "New game, Start"
menu_turn menu_click NEW_GAME
menu_click START
wait_for 90 e2e_log "room scene.Enter from  hero in room" || fail "the menu's new game did not show 'room'"

# Escape: the pause menu. "Save", the free slot, "Save": a save game is written.
step "pause menu"
pause_menu
step "save"
shot paused
menu_turn menu_click SAVE_PAGE
shot save_page
menu_click FREE_SLOT
# Saving turns back to the pause page.
menu_turn menu_click SAVE
wait_for 30 bash -c "ls '$SAVES'/savegame*.rsg >/dev/null 2>&1" || fail "no save game was written"
grep -q '<currentscene sceneid="room"' "$SAVES"/savegame*.rsg || fail "the save game is not of the room"

# "Load" lists it (the first row, selected) and loads it.
step "load"
menu_turn menu_click LOAD_PAGE
shot load_page
menu_click LOAD
wait_for 30 log_has "LoadEntry" || { shot not_loaded; fail "the listed save game was not loaded"; }
exited && fail "the program ended by itself"

# Escape and "Quit": the program ends with status 0.
step "quit"
pause_menu
menu_click QUIT_INGAME
wait_exit 60
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS after quitting from the menu"
if grep -q "ERROR\|AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "errors on stderr"; fi
echo "PASS: the closed book, its opening, a highlighted entry, a new game, a save and its load, quitting"
