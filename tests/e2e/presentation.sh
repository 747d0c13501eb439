#!/usr/bin/env bash
# The presentation screens in the running program. The screensaver: with the preference
# "screensaver" set to 4 seconds, the main menu left alone falls into the slide show, whose
# first picture shows; a mouse move brings the menu back. The credits: the end of the demo
# (the cellar of chapter 2 explored: lantern lit and barrel opened, sent through the debug link
# as the items' logics would) rolls the credits with their music; the text column shows white
# letters over the dark background; Escape reports "cancel" and the story ends the roll.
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
xdotool mousemove --sync $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 3))
xdotool mousemove --sync $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2))
wait_for 30 log_has "Minigame 'screensaver' ended" || fail "a mouse move did not end the screensaver"
echo "[$SECONDS s] screensaver ended"
close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi

# The credits, with the shipped idle time. The game starts in chapter 2, where the demo ends
# (started through the debug link).
cp "$SHIPPED_CONFIG" "$APP/config.xml"
rm -f "$USERDIR/config.xml" "$USERDIR/yorv.log"
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link chapter2
echo "[$SECONDS s] first frame"
# The cellar has no picture of its own: the book stays up while the chapter's story runs.
find_the_window

# The end of the demo.
# One link for both: a second connection to the game's debug link is served only much later.
lua "sendcmd('poolmanager', 'SendToAsset', 'cellar', 'lantern.Lit', 'items_lantern')
     sendcmd('poolmanager', 'SendToAsset', 'cellar', 'barrel.Opened', 'items_barrel')"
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
