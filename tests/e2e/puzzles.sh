#!/usr/bin/env bash
# The hall's symbol puzzles in the running game, each started from a script (the puzzle box's
# logic hears "puzzles.Play" through the debug link) and won with real input: the panel's
# circles are turned by right and left clicks and the button is pressed; the stone wheels are
# turned and checked; the lock's rollers are turned to 3, 5, 7 (from 2, 6, 0 set beforehand);
# the wheel of fortune is spun again with the key 2. The story hears each game's win event
# and stops the game.
#
# Chapter 1's opening is ended first: it plays from the game's start, moves the camera and
# takes the lock's presses to skip its steps. A puzzle ignores clicks while it turns (and
# before its scene is shown), for a time of the game's clock that a slow machine stretches:
# so each click is made again until the puzzle shows it took it (a turn in its log, a changed
# global), and every click reaches the game in a frame of its own (it waits for an answer of
# the debug link, given in the game's frame loop).
. "$(dirname "$0")/lib.sh"
copy_bundle
# The test bundle's scripts: e2e lines on standard error; chapter 1 is started through the link.
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }
play() { lua "sendcmd('poolmanager', 'SendToAsset', 'items_puzzlebox', 'puzzles.Play', '$1')"; }
# press BUTTON X Y: a click of the mouse button (1 left, 3 right) at a point of the window given
# in fractions of its size, the move and the click each in a frame of their own.
press() {
    local px py
    px=$(awk -v f="$2" -v w="$WIN_W" -v o="$WIN_X" 'BEGIN { printf "%d", o + f * w }')
    py=$(awk -v f="$3" -v h="$WIN_H" -v o="$WIN_Y" 'BEGIN { printf "%d", o + f * h }')
    # No --sync: it waits for ever when the pointer is at the point already (a press made again).
    xdotool mousemove "$px" "$py"
    next_frame
    xdotool click "$1"
    next_frame
}
# until_taken WHAT CHECK BUTTON X Y: presses until CHECK (a command) holds, up to 50 times.
until_taken() {
    local what=$1 check=$2 i
    shift 2
    for i in $(seq 50); do
        $check && return 0
        press "$@"
        $check && return 0
    done
    fail "$what"
}
# press_until WHAT CHECK BUTTON X Y: presses, then waits for CHECK (a command that polls the log)
# a little longer after each press that went unheard. For presses that start something the
# game takes a while to answer (a check of the code), where a press made again too soon would
# start it anew: a press while a wheel still turns is dropped, so the first wait is short.
press_until() {
    local what=$1 check=$2 i
    shift 2
    for i in 1 2 3 4 5 6 7 8; do
        press "$@"
        wait_for $((3 * i)) $check && return 0
    done
    fail "$what"
}
ended() { log_has "Minigame '$1' ended"; }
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

# Panel: code 2 4 2 from 1 1 1; each circle needs one turn, right clicks turn clockwise.
echo "[$SECONDS s] panel"
play panel
wait_for 30 log_has "Minigame 'mg_puzzle_panel' starts" || fail "the panel did not start"
turned() { log_has "Panel circle '$1' turns to symbol $2"; }
until_taken "the left circle did not turn" "turned left 2" 3 0.20 0.20
until_taken "the middle circle did not turn" "turned middle 4" 1 0.32 0.20
until_taken "the right circle did not turn" "turned right 2" 3 0.44 0.20
press_until "the right code did not win the panel" "ended mg_puzzle_panel" 1 0.56 0.20
solved panel

# Stone wheels: 2 and 6 from 1 and 1; a wheel takes no click while one turns.
echo "[$SECONDS s] stones"
play stones
wait_for 30 log_has "Minigame 'mg_puzzle_stones' starts" || fail "the stone wheels did not start"
wheel_at() { log_has "Stone wheel '$1' turns to symbol $2"; }
until_taken "the first wheel did not turn" "wheel_at first 2" 1 0.29 0.42
until_taken "the second wheel did not turn" "wheel_at second 6" 1 0.35 0.42
press_until "the right symbols did not open the stone wheels" "ended mg_puzzle_stones" 1 0.56 0.42
solved stones

# Symbol lock: left down to 3, middle up to 5, right up to 7; a roller takes no click while one
# turns. The lock keeps its rollers in globals.
lua "_globals.mg_symbollock_links = 2 _globals.mg_symbollock_mitte = 6 _globals.mg_symbollock_rechts = 0"
echo "[$SECONDS s] lock"
play lock
wait_for 30 log_has "Minigame 'mg_puzzle_lock' starts" || fail "the symbol lock did not start"
query=0
roller() {
    query=$((query + 1))
    lua "e2e('roller $query ' .. tostring(_globals.mg_symbollock_$1))"
    wait_for 10 e2e_log "roller $query " || fail "the lock's globals could not be read"
    grep -qx "e2e roller $query $2" "$WORK/stderr"
}
until_taken "the left roller did not turn" "roller links 3" 1 0.90 0.20
until_taken "the middle roller did not turn" "roller mitte 5" 1 0.70 0.35
until_taken "the right roller did not turn" "roller rechts 7" 1 0.70 0.50
wait_for 60 ended mg_puzzle_lock || fail "3, 5, 7 did not open the lock"
solved lock

# Wheel of fortune: spins by itself; the key 2 spins it again, to the second colour.
echo "[$SECONDS s] fortune"
play fortune
wait_for 30 log_has "Minigame 'mg_puzzle_fortune' starts" || fail "the wheel of fortune did not start"
# The story's answer for the first round is colour 3, so a spin to colour 2 is the key's.
keyed() { log_has "Wheel of fortune spins to colour 2"; }
for i in $(seq 20); do
    keyed && break
    xdotool key 2
    next_frame
done
keyed || fail "the key 2 did not spin the wheel of fortune again"
wait_for 60 ended mg_puzzle_fortune || fail "the wheel of fortune did not stop"
solved fortune

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the hall's four symbol puzzles start from the story and are won with clicks and keys"
