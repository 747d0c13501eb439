#!/usr/bin/env bash
# The hall's symbol puzzles in the running game, each started from a script (the puzzle box's
# logic hears "puzzles.Play" through the debug link) and won with real input: the panel's
# circles are turned by right and left clicks and the button is pressed; the stone wheels are
# turned and checked; the lock's rollers are turned to 3, 5, 7 (from 2, 6, 0 set beforehand);
# the wheel of fortune is spun again with the key 2. The story hears each game's win event
# and stops the game.
. "$(dirname "$0")/lib.sh"
copy_bundle
# The test bundle's scripts: e2e lines on standard error; chapter 1 is started through the link.
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }
play() { lua "sendcmd('poolmanager', 'SendToAsset', 'items_puzzlebox', 'puzzles.Play', '$1')"; }
# right_click X Y: as click, with the right button.
right_click() {
    local px py
    px=$(awk -v f="$1" -v w="$WIN_W" -v o="$WIN_X" 'BEGIN { printf "%d", o + f * w }')
    py=$(awk -v f="$2" -v h="$WIN_H" -v o="$WIN_Y" 'BEGIN { printf "%d", o + f * h }')
    xdotool mousemove --sync "$px" "$py"
    sleep 0.3
    xdotool click 3
}
solved() {
    lua "e2e('solved $1: ' .. tostring(_globals.puzzles_solved_$1))"
    wait_for 10 e2e_log "solved $1: true" || fail "the story did not hear the $1 won"
}

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
# The chapter's opening sequences move the camera and take presses: they are ended first,
# so the puzzles are seen and clicked in the hall's overview shot.
lua "for i = 1, 8 do sendcmd('game', 'AbortSequence', -1) end"
lua "sendcmd('scenemanager', 'GoToScene', 'hall')"
wait_for 60 log_has "hall_bg.png" || fail "the hall was not loaded"
sleep 1
lua "for i = 1, 8 do sendcmd('game', 'AbortSequence', -1) end"

# Panel: code 2 4 2 from 1 1 1; each circle needs one turn.
play panel
wait_for 30 log_has "Minigame 'mg_puzzle_panel' starts" || fail "the panel did not start"
sleep 1
right_click 0.20 0.20
click 0.32 0.20
right_click 0.44 0.20
sleep 0.5
click 0.56 0.20
wait_for 30 log_has "Minigame 'mg_puzzle_panel' ended" || fail "the right code did not win the panel"
solved panel

# Stone wheels: 2 and 6 from 1 and 1; a turn must end before the next click counts.
play stones
wait_for 30 log_has "Minigame 'mg_puzzle_stones' starts" || fail "the stone wheels did not start"
sleep 1
click 0.29 0.42
sleep 2
click 0.35 0.42
sleep 2
click 0.56 0.42
wait_for 30 log_has "Minigame 'mg_puzzle_stones' ended" || fail "the right symbols did not open the stone wheels"
solved stones

# Symbol lock: left down to 3, middle up to 5, right up to 7; each turn lasts half a second.
lua "_globals.mg_symbollock_links = 2 _globals.mg_symbollock_mitte = 6 _globals.mg_symbollock_rechts = 0"
play lock
wait_for 30 log_has "Minigame 'mg_puzzle_lock' starts" || fail "the symbol lock did not start"
sleep 1
click 0.90 0.20
sleep 1.5
click 0.70 0.35
sleep 1.5
click 0.70 0.50
wait_for 30 log_has "Minigame 'mg_puzzle_lock' ended" || fail "3, 5, 7 did not open the lock"
solved lock

# Wheel of fortune: spins by itself; the key 2 spins it again, to the second colour.
play fortune
wait_for 30 log_has "Minigame 'mg_puzzle_fortune' starts" || fail "the wheel of fortune did not start"
sleep 0.5
xdotool key 2
wait_for 60 log_has "Minigame 'mg_puzzle_fortune' ended" || fail "the wheel of fortune did not stop"
solved fortune

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the hall's four symbol puzzles start from the story and are won with clicks and keys"
