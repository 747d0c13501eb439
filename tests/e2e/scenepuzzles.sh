#!/usr/bin/env bash
# The lockpick and the dance in the running game, started the way the story starts them (the
# hero's logic hears "character.Interact", sent here through the debug link as a click would)
# and each won once with real input. The door's lock: the pick is dragged straight through
# both tumblers' holes in strokes of the mouse to the lock's far end; "win" opens the door.
# The dance: once the second pair of arrows has entered the hit zone both pairs are pressed,
# and the hero's last wave ends it with "win". Every wait polls the log or the game's globals.
. "$(dirname "$0")/lib.sh"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
lua() { run_script "$1"; }

start_game_with_debug_link
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
start_chapter_by_link
leave_the_menu
sleep 2

# The lock lies over the middle of the room's picture; the pick's tip starts at its keyhole
# and follows the mouse's motion, one lock width per window width.
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_door')"
wait_for 30 log_has "Minigame 'mg_door_lock' starts" || fail "the hero's logic did not start the lockpick"
sleep 1
y=$((WIN_Y + WIN_H / 2))
x0=$((WIN_X + WIN_W / 2))
# Strokes stay on the screen, which may be narrower than the window.
eval "$(xdotool getdisplaygeometry --shell)"
room=$((WIDTH - 8 - x0))
stroke=$((WIN_W * 35 / 100))
[ "$stroke" -gt "$room" ] && stroke=$room
step=$((stroke / 8))
[ "$step" -ge 1 ] || fail "no room on the screen to drag the pick"
for n in $(seq 1 12); do
    log_has "Minigame 'mg_door_lock' ended" && break
    xdotool mousemove --sync "$x0" "$y"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    # Without --sync: a pointer that cannot move further would keep xdotool waiting.
    # A few large steps: each xdotool call is slow on a busy machine.
    for i in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- "$step" 0; sleep 0.05; done
    sleep 0.3
    xdotool mouseup 1
    # The way back to the keyhole must not reach the game in the frame of the release, or
    # it drags the pick back; a loaded machine draws few frames a second.
    sleep 1
done
wait_for 30 log_has "Minigame 'mg_door_lock' ended" || fail "the pick did not open the lock"
lua "e2e('door open: ' .. tostring(_globals.door_open))"
wait_for 10 e2e_log "door open: true" || fail "the door did not open after 'win'"

# The first pair falls at once, the second a second later; each stays inside the zone from
# the moment the dance logs its entry until 30 s later in the game's time, and the hero waves
# six times (9 s). The second key of a pair goes down while the first is held.
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_coins')"
wait_for 30 log_has "Minigame 'mg_dance' starts" || fail "the hero's logic did not start the dance"
xdotool mousemove --sync $((WIN_X + WIN_W / 2)) "$y"
wait_for 60 log_has "Dance step 2 enters the hit zone" || fail "the dance's second pair did not reach the hit zone"
xdotool keydown --delay 120 Left keydown Right keyup Left keyup Right keydown Up keydown Down keyup Up keyup Down
wait_for 60 log_has "Minigame 'mg_dance' ended" || fail "the dance did not end"
lua "e2e('danced: ' .. tostring(_globals.coins_danced) .. ' ' .. tostring(_globals.mg_dance_steps))"
wait_for 10 e2e_log "danced: win 1" || fail "the dance did not end with 'win' ($(grep 'e2e danced' "$WORK/stderr"))"
log_has "Minigame/Tanzen" && fail "the dance's overlay is missing"


close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the lockpick opens the door and the dance is won, both with real input"
