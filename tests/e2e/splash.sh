#!/usr/bin/env bash
# The splash screens in the running program, with real X input: the start splash fades its
# first picture in and holds it (the test bundle holds each picture for 1000 s, so only a key
# can end it); a press of Space once it is shown goes on to the second picture, a second press
# ends the splash and the main menu follows. Ctrl+Q shows the end splash's picture, and the
# program ends with status 0 after it.
. "$(dirname "$0")/lib.sh"
copy_bundle
SPLASH="$APP/gamedata/screensaver/splash.rvd"
[ -f "$SPLASH" ] || fail "the bundle has no splash.rvd"
sed -i 's|maxduration="2.5"|maxduration="1000"|; s|maxduration="1.5"|maxduration="1000"|' "$SPLASH"
grep -c 'maxduration="1000"' "$SPLASH" | grep -q 2 || fail "the splash timing could not be changed"

# colour NAME: the mean colour "r g b" (0..255) of a box in the upper left of the window, where
# every splash picture shows its sky.
colour() {
    import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"
    local box
    box=$(awk -v w="$WIN_W" -v h="$WIN_H" -v x="$WIN_X" -v y="$WIN_Y" \
        'BEGIN { printf "%dx%d+%d+%d", 0.1 * w, 0.1 * h, x + 0.15 * w, y + 0.1 * h }')
    convert "$WORK/$1.png" -crop "$box" +repage -resize '1x1!' -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | awk '{ printf "%d %d %d", $1, $2, $3 }'
}
# shows_sky NAME: the studio picture's warm sky (red well above blue).
warm_sky() { local c; c=$(colour "$1"); echo "  $1: $c"; set -- $c; [ "$1" -gt 150 ] && [ "$1" -gt $(($3 + 60)) ]; }
# night_sky NAME: the engine's or the farewell's dark blue (blue above red, not black).
night_sky() { local c; c=$(colour "$1"); echo "  $1: $c"; set -- $c; [ "$3" -gt 25 ] && [ "$3" -gt $(($1 + 8)) ]; }

start_game
wait_for 60 log_has "First frame rendered" || fail "no frame was rendered"
log_has "Minigame 'startsplash' starts" || fail "the start splash did not start"
find_the_window
wait_for 60 warm_sky first || fail "the start splash's first picture did not show"
sleep 2
log_has "Minigame 'startsplash' ended" && fail "the start splash ended without a key"

# Presses during the fade-in change nothing, so press until the next picture shows; but only
# while the first picture still shows, as a press on the second would end the splash.
next_picture() {
    if warm_sky first_again; then
        xdotool key space
        sleep 0.3
    fi
    night_sky second
}
wait_for 60 next_picture || fail "Space did not bring the start splash's second picture"
wait_for 60 bash -c "xdotool key space; sleep 0.3; grep -q \"Minigame 'startsplash' ended\" '$USERDIR/yorv.log'" \
    || fail "Space did not end the start splash"
exited && fail "the program ended with the start splash"

# Ctrl+Q: the end splash shows its picture, and a key ends it.
xdotool key ctrl+q
wait_for 30 log_has "Minigame 'endsplash' starts" || fail "quitting did not start the end splash"
wait_for 60 night_sky farewell || fail "the end splash's picture did not show"
exited && fail "the program ended before its end splash was over"
wait_for 60 bash -c "xdotool key space; sleep 0.3; ! kill -0 $PID 2>/dev/null" || fail "the end splash did not end on a key"
wait_exit 30
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS after the end splash"
log_has "Minigame 'endsplash' ended" || fail "the end splash did not end"
if grep -q "ERROR\|AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "errors on stderr"; fi
echo "PASS: the start splash shows and skips on keys, the end splash shows on quitting"
