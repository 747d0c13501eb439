#!/usr/bin/env bash
# The presentation screens in the running program. The screensaver: with the preference
# "screensaver" set to 4 seconds, the main menu left alone falls into the slide show, whose
# first picture shows; a mouse move brings the menu back. The credits: chapter 2 starts behind
# the menu, Escape leaves the menu for its cellar, and real clicks on the lantern (which lights
# it, its glow shows) and on the barrel (which opens it) explore the cellar: the end of the
# demo rolls the credits with their music; the text column shows white letters over the dark
# background; Escape reports "cancel" and the story ends the roll.
# Each runs in a start of its own: a menu that idles 4 seconds would fall into the screensaver
# while a slow machine is still setting up the credits' chapter.
. "$(dirname "$0")/lib.sh"
copy_bundle
SHIPPED_CONFIG="$WORK/config.xml"
cp "$APP/config.xml" "$SHIPPED_CONFIG"
lua() { run_script "$1"; }

# brightest NAME X0 X1 Y0 Y1: the largest channel value (0..255) in that part of the window
# (fractions of its size) in a new screenshot.
brightest() {
    import -window root "$WORK/$1.png" 2>/dev/null || fail "no screenshot '$1' could be taken"
    local box
    box=$(awk -v w="$WIN_W" -v h="$WIN_H" -v x="$WIN_X" -v y="$WIN_Y" -v x0="$2" -v x1="$3" -v y0="$4" -v y1="$5" \
        'BEGIN { printf "%dx%d+%d+%d", (x1 - x0) * w, (y1 - y0) * h, x + x0 * w, y + y0 * h }')
    convert "$WORK/$1.png" -crop "$box" +repage -format '%[fx:int(255 * maxima)]' info:
}
# lit NAME X0 X1 Y0 Y1 LEVEL: the brightest value in that part of a new screenshot is above LEVEL.
lit() { local b; b=$(brightest "$1" "$2" "$3" "$4" "$5"); echo "  $1: $b"; [ "$b" -gt "$6" ]; }

# The screensaver: the start splash ends by itself and the menu is then left alone.
sed -i 's|</config>|    <screensaver>4</screensaver>\n</config>|' "$APP/config.xml"
grep -q '<screensaver>4</screensaver>' "$APP/config.xml" || fail "the idle time could not be set"
start_game
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
wait_for 180 log_has "Minigame 'screensaver' starts" || fail "the screensaver did not start when the menu was left alone"
[ "$(grep -c "Minigame 'screensaver' starts" "$USERDIR/yorv.log")" -eq 1 ] || fail "the screensaver started more than once"
echo "[$SECONDS s] screensaver started"
find_the_window
wait_for 60 lit screensaver 0.2 0.8 0.1 0.5 60 || fail "the screensaver shows no picture"
move_pointer $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 3))
move_pointer $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
wait_for 30 log_has "Minigame 'screensaver' ended" || fail "a mouse move did not end the screensaver"
echo "[$SECONDS s] screensaver ended"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi

# The credits, with the shipped idle time. Chapter 2, where the demo ends, is started through the
# debug link; everything after that is the player's input.
cp "$SHIPPED_CONFIG" "$APP/config.xml"
rm -f "$USERDIR/config.xml" "$USERDIR/yorv.log"
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link chapter2
echo "[$SECONDS s] first frame"
leave_the_menu
# ask NAME LUA: true once the game answers the expression with "true" (through the debug link).
ask() { run_script "e2e('$1 ' .. tostring($2))"; e2e_log "$1 true"; }
wait_for 60 ask in_cellar "sendcmd('game', 'GetCurrentSceneName') == 'cellar'" || fail "the cellar is not shown"
echo "[$SECONDS s] in the cellar"
# Its layout, meshes and pictures are all there.
if grep -q ">>> ERROR" "$WORK/stderr"; then fail "the cellar loaded with errors: $(grep -m 3 '>>> ERROR' "$WORK/stderr")"; fi

# Where the cellar's picture shows the lantern on the back wall and the barrel in the corner
# (fractions of the window; the cellar keeps its overview shot).
LANTERN_X=0.585 LANTERN_Y=0.39
BARREL_X=0.27 BARREL_Y=0.47
# use NAME X Y LUA: clicks there until the game says LUA is true. A click while the curtain is
# still rising or the hero still walks is taken by those; the next one is the player's again.
# The click has been handled once click returns (it waits for the game's next frame), so each
# is asked about a few times only: asking through the debug link is slow under the sanitizers.
use() {
    local attempt
    for attempt in 1 2 3 4 5 6 7 8; do
        click "$2" "$3"
        wait_for 1 ask "$1_$attempt" "$4" && return 0
    done
    fail "clicks on the $1 did not use it"
}
use lantern "$LANTERN_X" "$LANTERN_Y" "sendcmd('poolmanager', 'AssetInState', 'items_lantern', 'lit')"
wait_for 10 ask glow "sendcmd('scenemanager', 'GetPatchVisible', 'cellar_lantern_glow')" ||
    fail "the lit lantern does not glow"
echo "[$SECONDS s] lantern lit"
use barrel "$BARREL_X" "$BARREL_Y" "sendcmd('poolmanager', 'AssetInState', 'items_barrel', 'open')"
echo "[$SECONDS s] cellar explored"
wait_for 30 log_has "Minigame 'credits' starts" || fail "the explored cellar did not start the credits"
wait_for 30 log_has "Credits music 'credits_music' starts" || fail "the credits music did not start"
# Letters are white; the backgrounds are dark purple and blue.
wait_for 60 lit credits 0.3 0.7 0 1 200 || fail "the credits show no text"
echo "[$SECONDS s] credits shown"
xdotool key Escape
wait_for 30 log_has "Minigame 'credits' ended" || fail "Escape did not end the credits through the story"
echo "[$SECONDS s] credits ended"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the screensaver follows the idle time and the credits roll with their music at the demo's end"
