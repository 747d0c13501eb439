#!/usr/bin/env bash
# The hall's symbol puzzles in the running game, each started the way a player does (a click on
# the puzzle box on the hall's pillar plays the first puzzle not solved yet) and won with real
# input by its player (tests/e2e/play/puzzles.sh): the panel's code 2 4 2, the stone wheels'
# 2 and 6, the lock's rollers to 3 5 7, the wheel of fortune's spin. Chapter 1 is started, its
# opening ended and the hall shown through the debug link; after each game the story's state is
# read through the link: the puzzle solved.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/play/common.sh"
. "$(dirname "$0")/play/puzzles.sh"
copy_bundle
# The test bundle's scripts: e2e lines on standard error.
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }
PLAY_SHOTS=${PLAY_SHOTS:-$WORK/shots}
solved() {
    lua "e2e('solved $1: ' .. tostring(_globals.puzzles_solved_$1))"
    wait_for 10 e2e_log "solved $1: true" || fail "the story did not hear the $1 won"
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
end_the_opening
lua "sendcmd('scenemanager', 'GoToScene', 'hall')"
wait_for 60 log_has "hall_bg.png" || fail "the hall was not loaded"
lua "e2e('scene ' .. tostring(sendcmd('game', 'GetCurrentSceneName')))"
wait_for 30 e2e_log "scene hall" || fail "the hall is not the current scene"
# The follow shot pans to the hero, a few seconds of the game's clock.
for _ in $(seq 60); do next_frame; done

for game in panel stones lock fortune; do
    begin=$SECONDS
    "play_$game"
    echo "play_$game took $((SECONDS - begin)) s"
    solved "$game"
done
lua "e2e('fortune round: ' .. tostring(_globals.gluecksrad.round))"
wait_for 10 e2e_log "fortune round: 2" || fail "the wheel of fortune did not go on to its next round"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the hall's four symbol puzzles start from the puzzle box and are won with clicks"
