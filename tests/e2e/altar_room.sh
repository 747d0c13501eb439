#!/usr/bin/env bash
# The room after a scene game: the altar table fades to a scene of its own and, when it has
# ended, back to the room, where the hero stands where he stood before (he walked nowhere), so
# the room's camera, which follows him, shows what it showed before the game, and a click on
# the door where it showed then starts the door's lockpick. Chapter 1 is started and its
# opening ended through the debug link; the room's camera follows the hero (as after every
# load of the room), the altar table is started by a click on the candle and ended by its
# cheat (three presses of C). The points are those of the players in tests/e2e/play, which
# take the hero where the opening leaves him; under the sanitizers the opening's end can leave
# him elsewhere, and then the candle is missed before the altar table starts.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
. "$(dirname "$0")/play/press.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening
run_script "sendcmd('camera', 'ActivateShot', 'pan_follow')"
# The pan to the hero takes a little of the game's time.
for _ in $(seq 40); do next_frame; done

play_step "the altar table from the candle"
play_start "a click on the candle" mg_altar 0.874 0.335
wait_for 60 play_since "Altar table opens in part" || fail "the altar table's scene did not show"
# The three presses count within a period of the game's own time; a slow frame between them
# may end the period, so the three are pressed again until the game has ended.
ended=""
for _ in 1 2 3 4 5; do
    xdotool key c c c
    next_frame
    wait_for 10 play_since "Minigame 'mg_altar' ended" && { ended=1; break; }
done
[ -n "$ended" ] || fail "the cheat did not end the altar table"
# Ended while its own scene still comes in, the game has the room loaded at once, before the
# line of its end.
wait_for 60 play_since "Scene 'room' loaded" || fail "the room did not come back after the altar table"

play_step "the door where it showed before the altar table"
play_start "a click on the door after the altar table" mg_door_lock 0.616 0.285

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: after the altar table the hero stands where he stood, and the door takes clicks where it showed before"
