#!/usr/bin/env bash
# The sea chart (a scroll map) in the running game, started by the chart's logic ("examine",
# sent through the debug link as a click on it in the inventory would) and played with real
# input: a first click off the harbour is judged wrong, the harbour and the bridge are hit on
# the first screen, the pointer rests at the bottom edge until the map has scrolled to its
# edge, and the tower, below the first screen, completes the route; the story hears each step
# and ends the map. A second reading is put away with Escape.
#
# The hero says a line on each step, a foreground sequence that the next click skips instead
# of reaching the map: so each click is made again until the chart reports its event, and
# every click reaches the game in a frame of its own (click waits for an answer of the debug
# link, given in the game's frame loop).
. "$(dirname "$0")/lib.sh"
copy_bundle
# The test bundle's scripts: e2e lines on standard error.
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }
events() { grep -c "Scroll map 'mg_chart' click [0-9]* sends '$1'" "$USERDIR/yorv.log" 2>/dev/null || true; }
# map_click WHAT EVENT X Y: clicks at a point of the window (fractions) until the chart sends
# EVENT, up to 20 times.
map_click() {
    local before i
    before=$(events "$2")
    for i in $(seq 20); do
        click "$3" "$4"
        [ "$(events "$2")" -gt "$before" ] && return 0
    done
    fail "$1 (log: $(grep "Scroll map" "$USERDIR/yorv.log" | tail -n 3))"
}
# point NAME: the window fractions of a place on the chart. Its tiles are 0.9 screen heights
# square (their width divided by the window's aspect), in whole pixels; circle centres are
# fractions of their tile. After scrolling down the first tile's top is at 1 - the map's
# height, to within a step (at most 0.04 of the screen, the map's circles are larger).
point() {
    awk -v name="$1" -v w="$WIN_W" -v h="$WIN_H" 'BEGIN {
        a = w / h; tw = 0.9 / a; th = 0.9
        pw = int(tw * w + 0.001) / w; ph = int(th * h + 0.001) / h
        if (name == "sea") print 0.5 * tw, 0.2 * th
        if (name == "harbour") print 0.3 * tw, 0.55 * th
        if (name == "bridge") print 0.8 * tw, 0.75 * th
        if (name == "tower") print pw + 0.15 * tw, ph + 0.35 * th + (1 - 2 * ph) + 0.02
    }'
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening

lua "sendcmd('poolmanager', 'SendToAsset', 'items_chart', 'examine', '')"
wait_for 30 log_has "Minigame 'mg_chart' starts" || fail "the chart's logic did not start the scroll map"
log_has "scroll map picture" && fail "a picture of the chart is missing"
settle
map_click "a first click off the harbour was not judged" route_wrong_start $(point sea)
map_click "the harbour was not hit" route_harbour $(point harbour)
map_click "the bridge was not hit" route_bridge $(point bridge)
[ -n "${RUVO_E2E_KEEP:-}" ] && import -window root "$WORK/route.png"
# Resting at the bottom edge scrolls the map down until its last row is on the screen.
read -r bx by <<<"$(awk -v x="$WIN_X" -v y="$WIN_Y" -v w="$WIN_W" -v h="$WIN_H" 'BEGIN { printf "%d %d", x + w / 2, y + h * 0.985 }')"
move_pointer "$bx" "$by"
wait_for 120 log_has "Scroll map 'mg_chart' stops at the map's edge" || fail "the chart did not scroll to its edge"
[ -n "${RUVO_E2E_KEEP:-}" ] && import -window root "$WORK/scrolled.png"
map_click "the tower was not hit" route_tower $(point tower)
wait_for 30 log_has "Minigame 'mg_chart' ended" || fail "the story did not end the chart after the tower"
lua "e2e('chart route: ' .. tostring(_globals.chart_route))"
wait_for 10 e2e_log "chart route: true" || fail "the story did not keep the route"

# Read again: Escape puts the chart away.
lua "sendcmd('poolmanager', 'SendToAsset', 'items_chart', 'examine', '')"
wait_for 30 bash -c "[ \"\$(grep -c \"Minigame 'mg_chart' starts\" '$USERDIR/yorv.log')\" -ge 2 ]" ||
    fail "the chart did not start a second time"
settle
for i in $(seq 10); do
    [ "$(events exit)" -gt 0 ] && break
    xdotool key Escape
    next_frame
done
wait_for 30 bash -c "[ \"\$(grep -c \"Minigame 'mg_chart' ended\" '$USERDIR/yorv.log')\" -ge 2 ]" ||
    fail "Escape did not put the chart away"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the sea chart scrolls, judges the route click by click and the story ends it"
