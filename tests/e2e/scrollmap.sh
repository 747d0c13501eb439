#!/usr/bin/env bash
# The papers the hero carries, read from the inventory bar with real input by the
# walkthrough's players (play/inventory.sh): the sea chart as a scroll map, its route traced
# (a first click off the harbour judged wrong, harbour, bridge, the map scrolled to its edge,
# the tower) until the story ends it; read again, Escape puts it away. The task list shows its
# sheet and a click puts it away.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
. "$(dirname "$0")/play/maps.sh"
. "$(dirname "$0")/play/inventory.sh"
copy_bundle
# The test bundle's scripts: e2e lines on standard error.
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
PLAY_SHOTS="$WORK/shots"
lua() { run_script "$1"; }

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening

T0=$SECONDS
play_map
echo "play_map: $((SECONDS - T0)) s"
lua "e2e('chart route: ' .. tostring(_globals.chart_route))"
wait_for 10 e2e_log "chart route: true" || fail "the story did not keep the route"

# Read again: Escape puts the chart away.
step "the chart read again"
ends=$(_pb_count "Minigame 'mg_chart' ended")
_pb_inventory_open 3 4 mg_chart || fail "the chart did not start a second time"
_pb_leave_bar
for i in $(seq 10); do
    [ "$(_pb_chart_events exit)" -gt 0 ] && break
    xdotool key Escape
    next_frame
done
wait_for 30 _pb_more "Minigame 'mg_chart' ended" "$ends" || fail "Escape did not put the chart away"

T0=$SECONDS
play_sheet
echo "play_sheet: $((SECONDS - T0)) s"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the sea chart and the task list open from the inventory bar; the chart scrolls, judges the route click by click and the story ends it"
