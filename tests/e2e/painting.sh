#!/usr/bin/env bash
# The painting in the studio with real input: the story sends the hero there (the studio's
# logic hears "studio.Visit", sent here through the debug link), entering starts the painting
# game. A click on the green pot and a stroke right of the judged part of the canvas, the key 1
# back to red, then three strokes across the canvas paint the solution's red band; Escape
# leaves the canvas, the game judges the painting and sends "win", and the story stops it.
# Input goes to the game one step a frame (each step waits for an answer of the debug link,
# given in the game's frame loop); every other wait polls the log or the game's globals.
. "$(dirname "$0")/lib.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening

lua "sendcmd('poolmanager', 'SendToAsset', 'studio', 'studio.Visit')"
wait_for 60 log_has "Minigame 'mg_paint' starts" || fail "entering the studio did not start the painting"
log_has "cannot paint" && fail "the painting game found no canvas"
# The curtain rises over the studio in the game's time; a few frames let it start.
for i in 1 2 3 4 5; do next_frame; done

# The studio's camera shows its picture (1024 x 768, studio_bg.dds) at the window's full
# height, centred: picture pixel (px, py) lies at (W/2 + (px - 512) s, H/2 + (py - 384) s),
# s = H / 768. The canvas covers px 52..692 and py 44..684 (texture u = (px - 52) / 640,
# v = (py - 44) / 640); the pots stand at px 852, py 104 (red), 244 (green), 384, 524, 664.
at() { awk -v px="$1" -v py="$2" -v x="$WIN_X" -v y="$WIN_Y" -v w="$WIN_W" -v h="$WIN_H" \
    'BEGIN { s = h / 768; printf "%d %d", x + w / 2 + (px - 512) * s, y + h / 2 + (py - 384) * s }'; }
# stroke PY PX0 PX1: a press at (PX0, PY), moves to PX1 a few pixels of the picture at a time,
# each reaching the game in a frame of its own, and the release.
stroke() {
    local py=$1 px=$2 to=$3
    xdotool mousemove $(at "$px" "$py")
    next_frame
    xdotool mousedown 1
    next_frame
    while [ "$px" -lt "$to" ]; do
        px=$((px + 12))
        xdotool mousemove $(at "$px" "$py")
        next_frame
    done
    xdotool mouseup 1
    next_frame
}

# Green from its pot, painted where the canvas is not judged (right of u 0.72).
xdotool mousemove $(at 852 244)
next_frame
xdotool click 1
next_frame
stroke 100 560 640
# Red again by key, and the band: the brush is 0.12 of the canvas high, the band 0.35..0.65.
xdotool key 1
next_frame
for v in 0.41 0.5 0.59; do
    stroke "$(awk -v v="$v" 'BEGIN { printf "%d", 44 + 640 * v }')" 60 680
done
xdotool key Escape
next_frame
wait_for 30 log_has "Painting judged" || fail "Escape did not judge the painting"
grep "Painting judged" "$USERDIR/yorv.log" | tail -n 1
log_has "Painting judged: .*: win" || fail "the painting did not win ($(grep 'Painting judged' "$USERDIR/yorv.log" | tail -n 1))"
wait_for 30 log_has "Minigame 'mg_paint' ended" || fail "the story did not stop the painting game"
lua "e2e('painted: ' .. tostring(_globals.studio_painted))"
wait_for 10 e2e_log "painted: win" || fail "the story did not hear 'win' ($(grep 'e2e painted' "$WORK/stderr" | tail -n 1))"
[ "$(grep -c 'Painting judged' "$USERDIR/yorv.log")" -eq 1 ] || fail "the painting was judged more than once"
grep -q "ERROR" "$USERDIR/yorv.log" && fail "errors in the log: $(grep ERROR "$USERDIR/yorv.log" | head -n 3)"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the painting in the studio is painted with real input and wins"
