#!/usr/bin/env bash
# Chapter 1's minigames in the running game, started the way the story starts them: the
# hero's logic hears "character.Interact" (sent here through the debug link, as a click would)
# and starts the door's lockpick; three presses of C (the cheat) count as picked, the story
# ends the game and the door opens. In the hall, the key starts the gate's animation
# game, which plays the gate's "open" to its end, reports "done" and ends by itself.
. "$(dirname "$0")/lib.sh"
copy_bundle
# The test bundle's scripts: e2e lines on standard error; chapter 1 is started through the link.
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
sleep 2

lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_door')"
wait_for 30 log_has "Minigame 'mg_door_lock' starts" || fail "the hero's logic did not start the door's lock"
sleep 1
xdotool key 3  # no event has the digit key 3
sleep 1
log_has "Minigame 'mg_door_lock' ended" && fail "a key without an event ended the game"
xdotool key c c c
wait_for 30 log_has "Minigame 'mg_door_lock' ended" || fail "the cheat did not end the door's lock"
lua "e2e('door open: ' .. tostring(_globals.door_open))"
wait_for 10 e2e_log "door open: true" || fail "the door did not open after the cheat"

lua "sendcmd('scenemanager', 'GoToScene', 'hall')"
wait_for 60 log_has "hall_bg.png" || fail "the hall was not loaded"
sleep 2
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_key_rusty')"
wait_for 30 log_has "Minigame 'mg_hall_gate' starts" || fail "the key did not start the gate's animation game"
wait_for 60 log_has "Minigame 'mg_hall_gate' ended" || fail "the gate's animation game did not end by itself"
lua "e2e('gate swung: ' .. tostring(_globals.hall_gate_swung))"
wait_for 10 e2e_log "gate swung: true" || fail "the story did not hear 'done' from the gate"
log_has "the scene has no entity 'ao_hall_gate'" && fail "the hall has no gate to swing"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the story starts and ends the door's lockpick and the gate's animation game"
