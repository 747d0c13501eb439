#!/usr/bin/env bash
# The painting in the studio, played by the walkthrough's player (play/painting.sh) with real
# input: the world map on the room's wall leads to the studio, entering starts the painting
# game, the red band is painted and Escape has it judged: "win", and the story stops the game.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
. "$(dirname "$0")/play/maps.sh"
. "$(dirname "$0")/play/painting.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
PLAY_SHOTS="$WORK/shots"
lua() { run_script "$1"; }

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening

T0=$SECONDS
play_painting
echo "play_painting: $((SECONDS - T0)) s"
lua "e2e('painted: ' .. tostring(_globals.studio_painted))"
wait_for 10 e2e_log "painted: win" || fail "the story did not hear 'win' ($(grep 'e2e painted' "$WORK/stderr" | tail -n 1))"
grep -q "ERROR" "$USERDIR/yorv.log" && fail "errors in the log: $(grep ERROR "$USERDIR/yorv.log" | head -n 3)"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the painting in the studio is painted with real input and wins"
