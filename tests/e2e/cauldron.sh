#!/usr/bin/env bash
# The hall's games, played by the walkthrough's players with real input: the cauldron
# (play/kopftopf.sh), from a click on it to a finished brew (Escape does not end it, the liquid
# turns from light blue to green on the screen, every ingredient at its step, the stirring as
# each step asks), and the gate the rusty key swings (play/hallgate.sh). The hero is taken to
# the hall through the debug link.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
. "$(dirname "$0")/play/maps.sh"
. "$(dirname "$0")/play/kopftopf.sh"
. "$(dirname "$0")/play/hallgate.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
# CAULDRON_SHOTS=<folder> keeps the screenshots for a look after the run.
PLAY_SHOTS="${CAULDRON_SHOTS:-$WORK/shots}"

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening
_pb_mark_scene
run_script "sendcmd('scenemanager', 'GoToScene', 'hall')"
_pb_wait_scene hall

T0=$SECONDS
play_kopftopf
echo "play_kopftopf: $((SECONDS - T0)) s"
run_script "e2e('potion: ' .. tostring(_globals.potion_brewed) .. ' wrong: ' .. tostring(_globals.potion_wrong))"
wait_for 10 e2e_log "potion: true wrong: nil" || fail "the story did not hear the brew right ($(grep 'e2e potion' "$WORK/stderr"))"

T0=$SECONDS
play_hallgate
echo "play_hallgate: $((SECONDS - T0)) s"
run_script "e2e('gate swung: ' .. tostring(_globals.hall_gate_swung))"
wait_for 10 e2e_log "gate swung: true" || fail "the story did not hear 'done' from the gate"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: a click in the hall starts the cauldron, Escape does not end it, the liquid changes colour, the whole recipe brews the potion; the key swings the gate"
