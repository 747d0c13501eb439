#!/usr/bin/env bash
# The lockpick and the dance in the running game, started the way the story starts them (the
# hero's logic hears "character.Interact", sent here through the debug link as a click would)
# and won with real input. The door's lock: the pick is dragged straight through both
# tumblers' holes in strokes of the mouse to the lock's far end; "win" opens the door.
# The dance: the two pairs of arrows are pressed while they fall through the hit zone, and
# the hero's last wave ends it with "win".
. "$(dirname "$0")/lib.sh"
CLIENT="$BUILD_DIR/ruvo-debuglink"
[ -x "$CLIENT" ] || fail "the client $CLIENT is not built"
copy_bundle
cp "$(dirname "$0")/../data/bundle_room/ruvpdata/Functions.lua" "$APP/ruvpdata/Functions.lua"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
lua() { "$CLIENT" --port "$PORT" exec "$1" >/dev/null 2>&1 || fail "the debug link did not run: $1"; }

(cd "$APP" && exec ./drelmo_demo --debug-link="$PORT" >"$WORK/stdout" 2>"$WORK/stderr") &
PID=$!
wait_for 90 log_has "First frame rendered" || fail "no frame was rendered"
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
    sleep 0.3
done
wait_for 30 log_has "Minigame 'mg_door_lock' ended" || fail "the pick did not open the lock"
lua "e2e('door open: ' .. tostring(_globals.door_open))"
wait_for 10 e2e_log "door open: true" || fail "the door did not open after 'win'"

# The first pair falls at once, the second a second later; both are inside the zone from
# 1.7 s after they appear until 31 s after, in the game's time, and the hero waves 20 times.
lua "sendcmd('poolmanager', 'SendToAsset', 'characters_hero', 'character.Interact', 'items_coins')"
wait_for 30 log_has "Minigame 'mg_dance' starts" || fail "the hero's logic did not start the dance"
xdotool mousemove --sync $((WIN_X + WIN_W / 2)) "$y"
sleep 3
# One call: each start of xdotool is slow on a busy machine. The second key of a pair goes
# down while the first is held.
xdotool keydown --delay 120 Left keydown Right keyup Left keyup Right keydown Up keydown Down keyup Up keyup Down
wait_for 60 log_has "Minigame 'mg_dance' ended" || fail "the dance did not end"
lua "e2e('danced: ' .. tostring(_globals.coins_danced) .. ' ' .. tostring(_globals.mg_dance_steps))"
wait_for 10 e2e_log "danced: win 1" || fail "the dance did not end with 'win' ($(grep 'e2e danced' "$WORK/stderr"))"
log_has "Minigame/Tanzen" && fail "the dance's overlay is missing"

close_game
if grep -q "AddressSanitizer\|runtime error" "$WORK/stderr"; then fail "sanitizer reports on stderr"; fi
echo "PASS: the lockpick opens the door and the dance is won, both with real input"
